#!/usr/bin/env bash
# Sets up, builds and starts the display. Extra arguments go to the program, e.g.
#   scripts/run.sh --config my-settings.json --data-dir /tmp/vitrel
# The window needs a display: a desktop session, or Xvfb (xvfb-run) on a headless machine.
# Without either the program runs offscreen (it works, but nobody sees the window).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh release
data_dir="${VITREL_DATA_DIR:-$HOME/.local/share/vitrel-display}"
program=(build/release/src/vitrel-display --data-dir "$data_dir" --log-stderr "$@")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  if command -v xvfb-run >/dev/null 2>&1; then
    echo "run: no display; starting under xvfb-run" >&2
    exec xvfb-run -a -s "-screen 0 1024x768x24" "${program[@]}"
  fi
  echo "run: no display and no xvfb-run; running offscreen (install xvfb to see the window)" >&2
  export QT_QPA_PLATFORM=offscreen
fi
exec "${program[@]}"
