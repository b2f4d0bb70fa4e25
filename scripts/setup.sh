#!/usr/bin/env bash
# Installs the Debian packages the display needs (only those that are missing), then configures
# and builds the given preset incrementally. Usage: scripts/setup.sh [release|debug] [target]
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"

# What the build needs, and what the display loads at run time (the demo runs from the build
# tree): the QML modules, the non-native save-as dialog's folder model, the image plugins.
packages=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-declarative-dev qt6-declarative-dev-tools qt6-svg-dev qt6-httpserver-dev qt6-image-formats-plugins
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-dialogs
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
  qml6-module-qtquick-window qml6-module-qtquick-templates
  qml6-module-qtquick-shapes qml6-module-qt-labs-folderlistmodel qml6-module-qttest qt6-qpa-plugins
  qcoro-qt6-dev librabbitmq-dev libssl-dev libzxing-dev libsodium-dev nlohmann-json3-dev libboost-dev
  libbenchmark-dev rabbitmq-server libgl-dev fonts-roboto clang-format clang-tidy-16
  clang-16 libclang-rt-16-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  # Installing the broker package may start Debian's own broker on 5672; ours uses other ports.
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Paths inside the tree are hashed relative to it, so clean clones reuse the compiler cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

# VITREL_WARNINGS_AS_ERRORS=ON (CI's release build) is passed on to the configuration.
extra=()
if [ -n "${VITREL_WARNINGS_AS_ERRORS:-}" ]; then
  extra+=("-DVITREL_WARNINGS_AS_ERRORS=${VITREL_WARNINGS_AS_ERRORS}")
fi
if [ ! -f "build/$preset/build.ninja" ] || ((${#extra[@]})); then
  cmake --preset "$preset" "${extra[@]}" >/dev/null
fi
if [ -n "${2:-}" ]; then
  cmake --build --preset "$preset" -j "$(nproc)" --target "$2"
else
  cmake --build --preset "$preset" -j "$(nproc)"
fi
