#!/usr/bin/env bash
# Checks the Debian package of the display where nothing else is installed.
#
#   scripts/package-check.sh [--host] [FILE.deb]     (builds the package when no file is given)
#
# 1. lintian on the package: an error fails the check, warnings are listed.
# 2. A clean Debian 12: a minimal root (mmdebstrap --variant=apt: the essential packages and
#    apt, nothing more) made once and cached as build/clean-root/bookworm.tar, unpacked afresh
#    for every run. The package is installed there with apt-get, so only its declared
#    dependencies come in (the downloaded packages are cached in build/clean-root/archives),
#    and run there: --version, --self-check, the first frame from /usr/bin and through the
#    session launcher, the README's installation steps; the user unit is checked with
#    `systemd-analyze verify`. The root is deleted afterwards.
#    The first run needs Debian's mirror for the image (about 4 min, 208 MB); a run takes
#    about 4.5 min on two cores, mostly apt-get unpacking the dependencies (see the README).
# --host: instead of 2., installs the package on this machine with apt-get, runs the same
#    checks and removes it again (it refuses where the package is installed).
#
# Needs root (or sudo). Prints the package's size and dependencies and each step's result.
set -euo pipefail
cd "$(dirname "$0")/.."
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

mode=clean
if [ "${1:-}" = --host ]; then
  mode=host
  shift
fi
deb="${1:-}"
[ -n "$deb" ] || deb="$(scripts/package.sh)"
deb="$(realpath "$deb")"

# The clean system's mounts (proc, dev, the package cache) live in a mount namespace of this
# script's own: whatever happens, they end with it.
if [ "$mode" = clean ] && [ -z "${VITREL_PACKAGE_CHECK_INSIDE:-}" ]; then
  exec "${sudo_cmd[@]}" env VITREL_PACKAGE_CHECK_INSIDE=1 unshare --mount --propagation private \
    "$0" "$deb"
fi
[ "$mode" = host ] || sudo_cmd=()
apt_host() { "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "$@"; }
need_tool() {  # command package
  command -v "$1" >/dev/null 2>&1 ||
    apt_host install -y -qq --no-install-recommends "$2" >/dev/null ||
    { apt_host update -qq && apt_host install -y -qq --no-install-recommends "$2" >/dev/null; }
}

started=$SECONDS
echo "package: $deb ($(du -k "$deb" | cut -f1) KiB)"
echo "depends: $(dpkg-deb -f "$deb" Depends)"
echo "recommends: $(dpkg-deb -f "$deb" Recommends)"

# 1. lintian
need_tool lintian lintian
lintian_out="$(lintian --tag-display-limit 0 "$deb" 2>&1 || true)"
if grep -q '^E: ' <<<"$lintian_out"; then
  echo "package-check: lintian reports errors:" >&2
  grep '^E: ' <<<"$lintian_out" >&2
  exit 1
fi
if grep -q '^W: ' <<<"$lintian_out"; then
  echo "lintian: no errors; warnings:"
  grep '^W: ' <<<"$lintian_out" | sed 's/^/  /'
else
  echo "lintian: no errors, no warnings"
fi

work="$(mktemp -d)"
root=""
cleanup() {
  if [ "$mode" = host ]; then
    apt_host remove -y -qq vitrel-display >/dev/null 2>&1 || true
  fi
  if [ -n "$root" ]; then
    if [ -n "${unit_folder_bound:-}" ]; then umount /usr/lib/vitrel-display 2>/dev/null || true; fi
    umount -R "$root/dev" 2>/dev/null || true
    umount "$root/proc" "$root/var/cache/apt/archives" 2>/dev/null || true
    # Never beyond the root's own file system, should a mount have stayed.
    rm -rf --one-file-system "$root" 2>/dev/null || true
  fi
  [ -z "${made_unit_folder:-}" ] || rmdir /usr/lib/vitrel-display 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# in_target COMMAND...: runs in the system under test with a clean environment.
in_target() {
  local environment=(env -i HOME=/home/kiosk PATH=/usr/sbin:/usr/bin:/sbin:/bin
                     XDG_RUNTIME_DIR=/run/user/kiosk LANG=C.UTF-8)
  if [ -n "$root" ]; then
    chroot "$root" "${environment[@]}" "$@"
  else
    (cd / && "${environment[@]}" HOME="$work/home" XDG_RUNTIME_DIR="$work/run" "$@")
  fi
}
target_path() { echo "${root}$1"; }
target_home() { if [ -n "$root" ]; then echo "$root/home/kiosk"; else echo "$work/home"; fi; }

if [ "$mode" = host ]; then
  # A kiosk's own installation is never touched: the check needs a machine without it.
  if dpkg-query -W -f='${Status}' vitrel-display 2>/dev/null | grep -q "install ok installed"; then
    echo "package-check: vitrel-display is installed here; remove it first (apt-get remove vitrel-display)" >&2
    exit 1
  fi
  # apt-get install ./file.deb installs the declared dependencies too; the package list is
  # only refreshed when a dependency cannot be found.
  apt_host install -y -qq --no-install-recommends "$deb" >/dev/null ||
    { apt_host update -qq && apt_host install -y -qq --no-install-recommends "$deb" >/dev/null; }
  mkdir -p "$work/home" "$work/run"
  chmod 700 "$work/run"
else
  # 2. The clean root, from Debian's packages only.
  cache="$PWD/build/clean-root"
  mkdir -p "$cache/archives/partial"
  if [ ! -s "$cache/bookworm.tar" ]; then
    need_tool mmdebstrap mmdebstrap
    echo "clean root: making $cache/bookworm.tar (mmdebstrap, Debian 12, essential packages and apt)"
    made=$SECONDS
    # The package lists stay in the image: later runs install without downloading them.
    mmdebstrap --quiet --variant=apt --skip=cleanup/apt/lists bookworm "$cache/bookworm.part.tar" \
      "deb http://deb.debian.org/debian bookworm main" \
      "deb http://deb.debian.org/debian bookworm-updates main" \
      "deb http://deb.debian.org/debian-security bookworm-security main"
    mv "$cache/bookworm.part.tar" "$cache/bookworm.tar"
    echo "clean root: made in $((SECONDS - made)) s ($(du -m "$cache/bookworm.tar" | cut -f1) MB)"
  fi
  root="$(mktemp -d "$cache/root.XXXXXX")"
  tar -C "$root" -xf "$cache/bookworm.tar"
  cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
  mount -t proc proc "$root/proc"
  mount --rbind /dev "$root/dev"
  mount --bind "$cache/archives" "$root/var/cache/apt/archives"
  mkdir -p "$root/home/kiosk" "$root/run/user/kiosk"
  chmod 700 "$root/run/user/kiosk"
  before="$(chroot "$root" dpkg-query -W -f='${Package}\n' | sort)"
  install -m 644 "$deb" "$root/tmp/$(basename "$deb")"
  # Only what the package declares (no recommends); the cached lists first, fresh ones when a
  # package has moved on since the image was made.
  apt_root() { chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get -o APT::Sandbox::User=root "$@"; }
  installed=$SECONDS
  apt_root install -y -qq --no-install-recommends "/tmp/$(basename "$deb")" >"$work/apt.log" 2>&1 ||
    { apt_root update -qq >>"$work/apt.log" 2>&1 &&
      apt_root install -y -qq --no-install-recommends "/tmp/$(basename "$deb")" >>"$work/apt.log" 2>&1; } ||
    { echo "package-check: apt-get install failed in the clean root" >&2; tail -n 30 "$work/apt.log" >&2; exit 1; }
  after="$(chroot "$root" dpkg-query -W -f='${Package}\n' | sort)"
  echo "clean root: installed with $(comm -13 <(echo "$before") <(echo "$after") | grep -vc '^vitrel-display$') dependencies in $((SECONDS - installed)) s"
fi
echo "installed: $(in_target dpkg-query -W -f='${Package} ${Version}' vitrel-display)"

for path in /usr/bin/vitrel-display /usr/lib/vitrel-display/vitrel-display \
            /usr/lib/vitrel-display/assets/build_config.json /usr/lib/vitrel-display/vitrel-display-kiosk \
            /usr/share/applications/vitrel-display.desktop \
            /usr/share/icons/hicolor/scalable/apps/vitrel-display.svg \
            /usr/lib/systemd/user/vitrel-display.service \
            /usr/share/vitrel-display/autostart/vitrel-display.desktop \
            /usr/share/doc/vitrel-display/config.example.json \
            /usr/share/doc/vitrel-display/changelog.Debian.gz /usr/share/man/man1/vitrel-display.1.gz; do
  [ -e "$(target_path "$path")" ] || { echo "package-check: $path is missing" >&2; exit 1; }
done
if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$(target_path /usr/share/applications/vitrel-display.desktop)" \
    "$(target_path /usr/share/vitrel-display/autostart/vitrel-display.desktop)"
fi

# The user unit: systemd's own check, against the installed launcher.
need_tool systemd-analyze systemd
mkdir -p "$work/xdg"
chmod 700 "$work/xdg"
unit="$(target_path /usr/lib/systemd/user/vitrel-display.service)"
verify=(env XDG_RUNTIME_DIR="$work/xdg" systemd-analyze verify --user "$unit")
if [ -n "$root" ]; then
  # Seen from here the unit's ExecStart is the clean root's launcher.
  [ -d /usr/lib/vitrel-display ] || { mkdir /usr/lib/vitrel-display; made_unit_folder=1; }
  mount --bind "$root/usr/lib/vitrel-display" /usr/lib/vitrel-display
  unit_folder_bound=1
fi
if ! verify_out="$("${verify[@]}" 2>&1)" || [ -n "$verify_out" ]; then
  echo "package-check: systemd-analyze verify: ${verify_out:-failed}" >&2
  exit 1
fi
if [ -n "$root" ]; then
  umount /usr/lib/vitrel-display
  unit_folder_bound=""
fi
echo "systemd-analyze verify: clean"

# The program, as an installer or staff run it.
echo "version: $(in_target vitrel-display --version 2>&1 | tail -n 1)"
if ! in_target vitrel-display --self-check >"$work/self-check" 2>"$work/stderr"; then
  echo "package-check: vitrel-display --self-check failed:" >&2
  grep -v '^ok ' "$work/self-check" >&2 || true
  tail -n 20 "$work/stderr" >&2
  exit 1
fi
echo "self-check: $(tail -n 1 "$work/self-check")"

# The installed program must draw its first frame from the bundled brand beside it.
run_first_frame() {
  local label="$1"; shift
  local output
  if ! output="$(in_target env QT_QPA_PLATFORM=offscreen timeout 60 "$@" 2>"$work/stderr")"; then
    echo "package-check: $label failed" >&2
    tail -n 40 "$work/stderr" >&2
    exit 1
  fi
  # The application root, not the start-up failure screen: the brand beside the program was read.
  grep -q "first frame shown after .*(shell/AppRoot.qml)" <<<"$output" ||
    { echo "package-check: $label: $output" >&2; tail -n 40 "$work/stderr" >&2; exit 1; }
  echo "$label: $output"
}
home="$(target_home)"
mkdir -p "$home"
run_first_frame "vitrel-display" vitrel-display --exit-after-first-frame

# The launcher the unit runs passes the user's settings file on: a broken one stops the start
# with one line that names it.
mkdir -p "$home/.config/vitrel-display"
echo '{' >"$home/.config/vitrel-display/config.json"
if in_target env QT_QPA_PLATFORM=offscreen timeout 60 /usr/lib/vitrel-display/vitrel-display-kiosk \
     --exit-after-first-frame >/dev/null 2>"$work/stderr" ||
   ! grep -q "is not valid JSON" "$work/stderr"; then
  echo "package-check: the launcher did not pass the user's settings file on" >&2
  cat "$work/stderr" >&2
  exit 1
fi
if [ "$(grep -c "settings file" "$work/stderr")" -ne 1 ] ||
   [ "$(grep -o "vitrel-display: " "$work/stderr" | wc -l)" -ne "$(wc -l <"$work/stderr")" ]; then
  echo "package-check: the settings file's error is not one line of its own:" >&2
  cat "$work/stderr" >&2
  exit 1
fi
echo "broken settings file: $(cat "$work/stderr")"

# The README's installation steps 2 and 3, as the kiosk user would type them.
in_target sh -ec '
  mkdir -p ~/.config/vitrel-display
  install -m 600 /usr/share/doc/vitrel-display/config.example.json ~/.config/vitrel-display/config.json
  mkdir -p ~/.config/autostart
  ln -sf /usr/share/vitrel-display/autostart/vitrel-display.desktop ~/.config/autostart/
  test -r ~/.config/autostart/vitrel-display.desktop'
run_first_frame "vitrel-display-kiosk --service (README settings example)" \
  /usr/lib/vitrel-display/vitrel-display-kiosk --service --exit-after-first-frame
[ -s "$work/stderr" ] || { echo "package-check: no log lines on stderr" >&2; exit 1; }
echo "default data folder: $(cd "$home" && find . -name preferences.json -printf '%h\n' | head -n 1)"

if [ "$mode" = host ]; then
  apt_host remove -y -qq vitrel-display >/dev/null
  [ ! -e /usr/bin/vitrel-display ] || { echo "package-check: /usr/bin/vitrel-display left behind" >&2; exit 1; }
  echo "removed: ok"
fi
echo "package-check: passed in $((SECONDS - started)) s"
