#!/usr/bin/env bash
# Builds the Debian package of the display from the release build and prints its path:
#   build/release/packages/vitrel-display_<version>-1_<arch>.deb
# Only the program itself is built (not the tests); dpkg-shlibdeps (dpkg-dev) finds the shared
# libraries it needs. The same package comes from `cmake --build --preset release --target package`,
# which builds everything first.
set -euo pipefail
cd "$(dirname "$0")/.."

for tool in dpkg-shlibdeps:dpkg-dev file:file; do
  if ! command -v "${tool%%:*}" >/dev/null 2>&1; then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${tool#*:}"
  fi
done

scripts/setup.sh release vitrel-display >&2
rm -f build/release/packages/*.deb
(cd build/release && cpack -G DEB >&2)
ls build/release/packages/*.deb
