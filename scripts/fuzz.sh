#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset: clang 16, ASan + UBSan) and runs each of them:
# first once over its seeds and the inputs that once failed (tests/fuzz/corpus/<target>,
# tests/fuzz/regressions/<target>), then fuzzing for SECONDS from a working corpus in
# build/fuzz/corpus/<target>. Two targets run at a time, at the lowest priority.
#
# Usage: scripts/fuzz.sh [SECONDS] [target...]      (SECONDS defaults to 60; 0 only replays)
#
# A failing input is written to build/fuzz/findings/<target>/; once the parser is fixed it goes
# into tests/fuzz/regressions/<target>/. The output of each run is in build/fuzz/logs/<target>.log;
# the summary line of each target gives its executions, coverage (cov: edges, ft: features) and
# executions per second.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
all=(fuzz_outside_json fuzz_context fuzz_queue_message fuzz_design_config fuzz_build_config
     fuzz_rich_text fuzz_translation fuzz_log_line fuzz_price)
targets=("$@")
((${#targets[@]})) || targets=("${all[@]}")

if ! command -v clang++-16 >/dev/null || ! compgen -G "/usr/lib/llvm-16/lib/clang/16/lib/linux/libclang_rt.fuzzer-*.a" >/dev/null; then
  echo "fuzz: needs clang-16 and libclang-rt-16-dev (scripts/setup.sh installs them)" >&2
  exit 2
fi
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
# Stack traces with function names and lines.
symbolizer="$(command -v llvm-symbolizer-16 || command -v llvm-symbolizer || true)"
[ -n "$symbolizer" ] && export ASAN_SYMBOLIZER_PATH="$symbolizer"
[ -f build/fuzz/build.ninja ] || cmake --preset fuzz >/dev/null
nice -n 19 cmake --build --preset fuzz -j "$(nproc)"

dict_of() {
  case "$1" in
    fuzz_rich_text) echo tests/fuzz/rich_text.dict ;;
    fuzz_log_line) echo tests/fuzz/log_line.dict ;;
    fuzz_translation | fuzz_price) ;;
    *) echo tests/fuzz/json.dict ;;
  esac
}

run_one() {
  local target="$1" bin="build/fuzz/tests/fuzz/$1" log="build/fuzz/logs/$1.log"
  local seeds=(tests/fuzz/corpus/"$target")
  [ -d tests/fuzz/regressions/"$target" ] && seeds+=(tests/fuzz/regressions/"$target")
  mkdir -p build/fuzz/corpus/"$target" build/fuzz/findings/"$target"
  local options=(-artifact_prefix=build/fuzz/findings/"$target"/ -timeout=10 -rss_limit_mb=2048
                 -print_final_stats=1)
  local dict
  dict="$(dict_of "$target")"
  [ -n "$dict" ] && options+=(-dict="$dict")
  # The replay: every seed and every former failure must pass.
  if ! nice -n 19 "$bin" "${options[@]}" -runs=0 "${seeds[@]}" >"$log" 2>&1; then
    echo "$target: FAILED on a seed or regression input (see $log)"
    return 1
  fi
  if ((seconds > 0)); then
    if ! nice -n 19 "$bin" "${options[@]}" -max_total_time="$seconds" \
        build/fuzz/corpus/"$target" "${seeds[@]}" >>"$log" 2>&1; then
      echo "$target: FOUND A FAILURE (input in build/fuzz/findings/$target/, see $log)"
      return 1
    fi
  fi
  local done_line
  done_line="$(grep -E '^#[0-9]+[[:space:]]+(DONE|INITED)' "$log" | tail -1 || true)"
  echo "$target: ${done_line:-no statistics}"
}

mkdir -p build/fuzz/logs
status=0
running=0
for target in "${targets[@]}"; do
  if ((running == 2)); then
    wait -n || status=1
    running=$((running - 1))
  fi
  run_one "$target" &
  running=$((running + 1))
done
while ((running > 0)); do
  wait -n || status=1
  running=$((running - 1))
done
exit "$status"
