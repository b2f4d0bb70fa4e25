#include "platform/PrivateData.h"

#ifdef _WIN32

#include "platform/windows/DpapiSecretCipher.h"

namespace vitrel::platform {

// The user profile's access rules keep the data folder private; nothing to change.
void restrictNewFiles() {}

int tightenPrivateFolder(const std::filesystem::path&) {
    return 0;
}

// Windows commits a rename with the file.
void syncFolder(const std::filesystem::path&) {}

std::unique_ptr<support::secrets::SecretCipher> userSecretCipher(const std::filesystem::path&) {
    return std::make_unique<windows::DpapiSecretCipher>();
}

}  // namespace vitrel::platform

#endif  // _WIN32
