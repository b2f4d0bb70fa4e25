#!/usr/bin/env bash
# Sets up, builds and starts the display. Extra arguments go to the program, e.g.
#   scripts/run.sh --config my-settings.json --data-dir /tmp/vitrel
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh release
data_dir="${VITREL_DATA_DIR:-$HOME/.local/share/vitrel-display}"
exec build/release/src/vitrel-display --data-dir "$data_dir" --log-stderr "$@"
