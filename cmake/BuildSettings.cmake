# Build settings that are addresses or secrets. The defaults are harmless placeholders; real
# values come from -D options at configure time or from a --config file at run time.
# Nothing real is committed.
set(VITREL_AUTH_BASE_URL "https://auth.vitrel.invalid" CACHE STRING "Base URL of the auth service")
set(VITREL_PAYLOADS_BASE_URL "https://payloads.vitrel.invalid" CACHE STRING "Base URL of the payloads service")
set(VITREL_TERMINALS_BASE_URL "https://terminals.vitrel.invalid" CACHE STRING "Base URL of the terminals service")
set(VITREL_SERVICE_ACCOUNT_USERNAME "vitrel-app" CACHE STRING "Service account user name")
set(VITREL_SERVICE_ACCOUNT_PASSWORD "" CACHE STRING "Service account password (secret)")
set(VITREL_SENTRY_DSN "" CACHE STRING "Error-reporting DSN; empty disables reporting")
set(VITREL_DEFAULT_SETTINGS_PIN "0000" CACHE STRING "Default settings PIN (override per deployment)")
set(VITREL_FIGMA_API_BASE_URL "https://api.figma.com" CACHE STRING "Figma API base URL")
set(VITREL_FIGMA_TOKEN "" CACHE STRING "Figma access token (secret)")
set(VITREL_DEBUG_CONFIG_URL "" CACHE STRING "Configuration backend of the debug source")
set(VITREL_DEBUG_CONFIG_SECRET "" CACHE STRING "API key of the configuration backend (secret)")
set(VITREL_DEV_SERVER_URL "" CACHE STRING "Development server URL")
set(VITREL_BROKER_CA_FILE "" CACHE STRING "PEM file of private CAs trusted for the broker over TLS")

configure_file(${PROJECT_SOURCE_DIR}/cmake/BuildSettings.h.in
               ${PROJECT_BINARY_DIR}/generated/BuildSettings.h @ONLY)
