#!/usr/bin/env bash
# The engine's C interface under seeded random calls (lmr_stress, every entry of lmr.h with valid
# and hostile values) on a sanitizer build of liblmr (clang-14, address + undefined behaviour),
# each run on its own X server. scripts/fuzz.sh runs this with its seconds.
#
#   scripts/fuzz.d/engine-stress.sh [seconds]
#
# FUZZ_SEEDS="1 2 3" runs once per seed (default: one random seed). The sanitizer build lives in
# $LMR_STRESS_BUILD_DIR (default build/fuzz-engine); each run's call sequence (replayable with
# lmr_stress --replay) and log go to its stress-out/ folder. Exit status 1 when a run crashed,
# reported a sanitizer error or a call that did not return within 30 s.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-60}
build=${LMR_STRESS_BUILD_DIR:-$root/build/fuzz-engine}
out=$build/stress-out

export ASAN_OPTIONS=${LMR_STRESS_ASAN_OPTIONS:-abort_on_error=1:detect_leaks=0:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

if [ ! -f "$build/CMakeCache.txt" ]; then
  mkdir -p "$build"
  flags="-fsanitize=address,undefined -fno-omit-frame-pointer"
  CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >"$build/configure.log" 2>&1 ||
    { cat "$build/configure.log" >&2; exit 2; }
fi
nice cmake --build "$build" -j2 --target lmr_stress >"$build/build.log" 2>&1 || { tail -40 "$build/build.log"; exit 2; }
mkdir -p "$out"

failed=0
for seed in ${FUZZ_SEEDS:-$RANDOM}; do
  calls="$out/seed-$seed.calls"
  log="$out/seed-$seed.log"
  start=$(date +%s)
  "$root/scripts/with-xvfb.sh" "$build/bin/lmr_stress" --seed "$seed" --seconds "$seconds" \
    --call-timeout 30 --log "$calls" >"$log" 2>&1
  rc=$?
  count=$(grep -vc '^#' "$calls" 2>/dev/null)
  echo "engine stress seed $seed: exit $rc, $count calls in $(($(date +%s) - start)) s"
  if [ $rc -ne 0 ] || grep -qE "ERROR: AddressSanitizer|runtime error:|HANG:" "$log"; then
    grep -E "ERROR: AddressSanitizer|runtime error:|HANG:" "$log" | head -5
    echo "  sequence: $calls (replay: lmr_stress --replay $calls); log: $log"
    failed=1
  fi
done
exit $failed
