#!/usr/bin/env bash
# clang-tidy with the repository's .clang-tidy, and the coroutine reference-parameter check.
# Usage: scripts/tidy.sh [--all] [BUILD_DIR]
#   without --all: the C++ files changed since main (committed, staged or not, and new ones);
#   --all:         every C++ file of src, tests, tools and bench.
# BUILD_DIR (default build/release) must be configured: clang-tidy reads its
# compile_commands.json. TIDY_JOBS sets the parallel runs (default 2). Exit status 1 on findings.
set -euo pipefail
cd "$(dirname "$0")/.."
all=0
if [ "${1:-}" = --all ]; then all=1; shift; fi
build="${1:-build/release}"
[ -f "$build/compile_commands.json" ] || { echo "tidy: configure $build first" >&2; exit 2; }
# Version 16: clang-tidy 14 cannot read std::source_location of GCC 12's library.
command -v clang-tidy-16 >/dev/null ||
  { echo "tidy: clang-tidy-16 is missing (scripts/setup.sh installs it)" >&2; exit 2; }
# The compile commands are GCC's: clang does not know -fcoroutines (C++20 has coroutines anyway).
database=$(mktemp -d)
trap 'rm -rf "$database"' EXIT
sed 's/ -fcoroutines\b//g' "$build/compile_commands.json" > "$database/compile_commands.json"

if [ "$all" = 1 ]; then
  mapfile -t files < <(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' \
                                     'tools/*.cpp' 'tools/*.h' 'bench/*.cpp' 'bench/*.h')
  # The Windows sources are not built here and name windows.h.
  [ "$(uname -s)" = Linux ] && mapfile -t files < <(printf '%s\n' "${files[@]}" | grep -v '^src/platform/windows/')
else
  base=$(git merge-base HEAD main 2>/dev/null || echo main)
  mapfile -t files < <({ git diff --name-only --diff-filter=d "$base" -- '*.cpp' '*.h'
                         git ls-files --others --exclude-standard -- '*.cpp' '*.h'; } | sort -u)
fi
[ "${#files[@]}" -gt 0 ] || { echo "tidy: no C++ files to check"; exit 0; }

status=0
scripts/coroutine-params.py "${files[@]}" || status=1
# Headers are checked through the sources that include them (HeaderFilterRegex).
sources=()
for f in "${files[@]}"; do [[ "$f" == *.cpp ]] && sources+=("$PWD/$f"); done
if [ "${#sources[@]}" -gt 0 ]; then
  # Anchored file names: run-clang-tidy takes its arguments as patterns.
  patterns=()
  for f in "${sources[@]}"; do patterns+=("^$(printf '%s' "$f" | sed 's/[].[^$*+?(){}|\\]/\\&/g')\$"); done
  out=$(run-clang-tidy-16 -quiet -clang-tidy-binary clang-tidy-16 -p "$database" -j "${TIDY_JOBS:-2}" "${patterns[@]}" 2>/dev/null || true)
  findings=$(printf '%s\n' "$out" | grep -E '^/.*: (warning|error): ' | sort -u || true)
  if [ -n "$findings" ]; then
    printf '%s\n' "$findings"
    status=1
  fi
fi
exit "$status"
