#!/usr/bin/env bash
# Builds the Debian package, installs it on this machine with apt-get, starts the installed
# program offscreen until its first frame (from /usr/bin, the way an operator starts it, and
# through the session launcher), checks the installed files, and removes the package again.
# Needs root (or sudo) and apt-get, and a machine where the package is not installed yet;
# dependencies that apt-get pulled in stay (apt-get autoremove takes them away). Prints the
# package's size and its dependencies.
#
#   scripts/package-check.sh [FILE.deb]     (builds the package when no file is given)
set -euo pipefail
cd "$(dirname "$0")/.."
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
apt() { "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "$@"; }

deb="${1:-}"
[ -n "$deb" ] || deb="$(scripts/package.sh)"
deb="$(realpath "$deb")"
echo "package: $deb ($(du -k "$deb" | cut -f1) KiB)"
echo "depends: $(dpkg-deb -f "$deb" Depends)"
echo "recommends: $(dpkg-deb -f "$deb" Recommends)"

# A kiosk's own installation is never touched: the check needs a machine without the package.
if dpkg-query -W -f='${Status}' vitrel-display 2>/dev/null | grep -q "install ok installed"; then
  echo "package-check: vitrel-display is installed here; remove it first (apt-get remove vitrel-display)" >&2
  exit 1
fi

work="$(mktemp -d)"
cleanup() {
  apt remove -y -qq vitrel-display >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

# apt-get install ./file.deb installs the declared dependencies too; the package list is only
# refreshed when a dependency cannot be found.
apt install -y -qq --no-install-recommends "$deb" >/dev/null ||
  { apt update -qq && apt install -y -qq --no-install-recommends "$deb" >/dev/null; }
echo "installed: $(dpkg-query -W -f='${Package} ${Version}' vitrel-display)"

for path in /usr/bin/vitrel-display /usr/lib/vitrel-display/vitrel-display \
            /usr/lib/vitrel-display/assets/build_config.json /usr/lib/vitrel-display/vitrel-display-kiosk \
            /usr/share/applications/vitrel-display.desktop \
            /usr/share/icons/hicolor/scalable/apps/vitrel-display.svg \
            /usr/lib/systemd/user/vitrel-display.service \
            /usr/share/vitrel-display/autostart/vitrel-display.desktop \
            /usr/share/doc/vitrel-display/config.example.json; do
  [ -e "$path" ] || { echo "package-check: $path is missing" >&2; exit 1; }
done
if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate /usr/share/applications/vitrel-display.desktop \
    /usr/share/vitrel-display/autostart/vitrel-display.desktop
fi

# The installed program, started as an operator would, in a clean home; it must draw its first
# frame from the bundled brand it finds beside itself.
run_first_frame() {
  local label="$1"; shift
  local output
  if ! output="$(cd / && env -i HOME="$work/home" PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen \
                 XDG_RUNTIME_DIR="$work/run" timeout 60 "$@" 2>"$work/stderr")"; then
    echo "package-check: $label failed" >&2
    tail -n 40 "$work/stderr" >&2
    exit 1
  fi
  # The application root, not the start-up failure screen: the brand beside the program was read.
  grep -q "first frame shown after .*(shell/AppRoot.qml)" <<<"$output" ||
    { echo "package-check: $label: $output" >&2; tail -n 40 "$work/stderr" >&2; exit 1; }
  echo "$label: $output"
}
mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"
# From /usr/bin, as an operator starts it.
run_first_frame "vitrel-display" vitrel-display --exit-after-first-frame
# The launcher the unit runs: passes the user's settings file on (a broken one stops the start)
# and mirrors the log to stderr.
mkdir -p "$work/home/.config/vitrel-display"
echo '{' >"$work/home/.config/vitrel-display/config.json"
if env -i HOME="$work/home" PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/run" \
     timeout 60 /usr/lib/vitrel-display/vitrel-display-kiosk --exit-after-first-frame \
     >/dev/null 2>"$work/stderr" || ! grep -q "is not JSON" "$work/stderr"; then
  echo "package-check: the launcher did not pass the user's settings file on" >&2
  exit 1
fi
echo '{}' >"$work/home/.config/vitrel-display/config.json"
run_first_frame "vitrel-display-kiosk --service" /usr/lib/vitrel-display/vitrel-display-kiosk \
  --service --exit-after-first-frame
[ -s "$work/stderr" ] || { echo "package-check: no log lines on stderr" >&2; exit 1; }
echo "default data folder: $(cd "$work/home" && find . -name preferences.json -printf '%h\n' | head -n 1)"

apt remove -y -qq vitrel-display >/dev/null
[ ! -e /usr/bin/vitrel-display ] || { echo "package-check: /usr/bin/vitrel-display left behind" >&2; exit 1; }
echo "removed: ok"
