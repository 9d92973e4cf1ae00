#!/usr/bin/env bash
# Runs one QtTest program for ctest and makes its skips visible: a run that passed but skipped a check
# exits 77 (ctest reports it as skipped), and under CI=true a skip fails, so a missing tool or library
# cannot pass unnoticed there.
#   run-qtest.sh [--xvfb] <test program> [arguments...]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
runner=()
if [ "${1:-}" = --xvfb ]; then
  runner=("$here/with-xvfb.sh")
  shift
fi
# The test's stderr joins its stdout so that skip lines are seen whichever stream they use.
setpriv --pdeathsig TERM -- ${runner[@]+"${runner[@]}"} "$@" 2>&1 |
  awk '{ print; fflush() } /^SKIP +: / { skipped = 1 } END { exit skipped ? 77 : 0 }'
status=("${PIPESTATUS[@]}")
if [ "${status[0]}" -ne 0 ]; then
  exit "${status[0]}"
fi
if [ "${status[1]}" -eq 77 ]; then
  if [ "${CI:-}" = true ]; then
    echo "FAIL: a check was skipped, and under CI=true every check must run (install what it names)" >&2
    exit 1
  fi
  exit 77
fi
exit "${status[1]}"
