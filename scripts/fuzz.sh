#!/usr/bin/env bash
# Fuzzes every parser that reads outside data, each for the given seconds (default 60), with clang's
# libFuzzer and the address and undefined-behaviour sanitizers. Inputs that crash are saved beside the
# target's corpus as crash-*; new interesting inputs found during the run are kept in a scratch folder,
# not in the repository's corpus.
#   scripts/fuzz.sh [seconds] [target...]
# Extra runners (e.g. the engine stress driver) live in scripts/fuzz.d/*.sh and get the seconds too.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
build=${LMR_FUZZ_BUILD_DIR:-$root/build/fuzz}
cxx=${LMR_FUZZ_CXX:-clang++-14}
if ! command -v "$cxx" >/dev/null; then
  "$root/scripts/install-deps.sh"
fi
cmake -S "$root/tests/fuzz" -B "$build" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=($(sed -n 's/^set(LMR_FUZZ_TARGETS \(.*\))$/\1/p' "$root/tests/fuzz/CMakeLists.txt"))
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/fuzz/lsan.supp}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
failed=0
for t in "${targets[@]}"; do
  corpus="$root/tests/fuzz/corpus/$t"
  scratch=$(mktemp -d)
  echo "== $t (${seconds}s)"
  if ! "$build/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
       -artifact_prefix="$corpus/crash-" -print_final_stats=1 "$scratch" "$corpus" 2>"$build/$t.log"; then
    echo "FAILED: $t (see $build/$t.log)"; tail -40 "$build/$t.log"; failed=1
  else
    grep -E "stat::number_of_executed_units|Done [0-9]+ runs" "$build/$t.log" | tail -1 || true
  fi
  rm -rf "$scratch"
done
# The test run fuzzes only the parsers; it runs the engine stress driver on its own (lmr_stress_short).
for runner in "$root"/scripts/fuzz.d/*.sh; do
  [ "${LMR_FUZZ_PARSERS_ONLY:-0}" = 1 ] && break
  [ -e "$runner" ] || continue
  echo "== $(basename "$runner") (${seconds}s)"
  bash "$runner" "$seconds" || { echo "FAILED: $runner"; failed=1; }
done
[ $failed -eq 0 ] && echo "fuzzing: no crash" || exit 1
