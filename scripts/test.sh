#!/usr/bin/env bash
# Sets up, builds and runs every test. Usage: scripts/test.sh [release|debug]
# (debug = AddressSanitizer + UndefinedBehaviorSanitizer build, unit tests only).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
if [ "$preset" = debug ]; then
  scripts/setup.sh debug unit-tests
else
  scripts/setup.sh "$preset"
fi
ctest --preset "$preset" -j 2
