#!/usr/bin/env bash
# Checks the C++ files against .clang-format; prints the files that differ and exits 1.
# Usage: scripts/format-check.sh [--all] [--fix]
#   without --all: the C++ files changed since main; --all: every C++ file of src, tests, tools
#   and bench (what CI runs). --fix rewrites the files instead of checking them.
set -euo pipefail
cd "$(dirname "$0")/.."
all=0
fix=0
for arg in "$@"; do
  case "$arg" in
    --all) all=1 ;;
    --fix) fix=1 ;;
    *) echo "usage: $0 [--all] [--fix]" >&2; exit 2 ;;
  esac
done
if [ "$all" = 1 ]; then
  mapfile -t files < <(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' \
                                     'tools/*.cpp' 'tools/*.h' 'bench/*.cpp' 'bench/*.h')
else
  base=$(git merge-base HEAD main 2>/dev/null || echo main)
  mapfile -t files < <({ git diff --name-only --diff-filter=d "$base" -- '*.cpp' '*.h'
                         git ls-files --others --exclude-standard -- '*.cpp' '*.h'; } | sort -u)
fi
[ "${#files[@]}" -gt 0 ] || exit 0
if [ "$fix" = 1 ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
differ=()
for f in "${files[@]}"; do
  clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || differ+=("$f")
done
if [ "${#differ[@]}" -gt 0 ]; then
  printf 'not formatted: %s\n' "${differ[@]}"
  echo "format-check: ${#differ[@]} file(s) differ from .clang-format (scripts/format-check.sh --fix)" >&2
  exit 1
fi
