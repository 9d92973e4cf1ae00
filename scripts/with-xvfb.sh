#!/usr/bin/env bash
# Runs a command on its own virtual X server, so tests never touch the user's display.
# Xvfb picks a free display number itself (-displayfd), so parallel tests cannot race for one.
# Nothing outlives this script: both Xvfb and the command get SIGTERM when it dies, even by SIGKILL
# (a ctest time-out), and a TERM or INT to it ends them at once.
set -uo pipefail
dir=$(mktemp -d "${TMPDIR:-/tmp}/lumora-xvfb-XXXXXX")
fifo="$dir/display"
mkfifo "$fifo"
xvfb_pid="" command_pid=""
stop() { # stop <pid>: TERM, then KILL if it does not go within 5 s
  [ -n "$1" ] && kill -0 "$1" 2>/dev/null || return 0
  kill -TERM "$1" 2>/dev/null
  for _ in $(seq 1 50); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}
cleanup() {
  stop "$command_pid"
  stop "$xvfb_pid"
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP
setpriv --pdeathsig TERM -- Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset \
  3>"$fifo" >"$dir/xvfb.log" 2>&1 &
xvfb_pid=$!
if ! read -r -t 30 num <"$fifo"; then
  echo "Xvfb did not start:" >&2
  cat "$dir/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$num"
unset WAYLAND_DISPLAY
# In the background so that a signal to this script is handled at once, not after the command ends.
setpriv --pdeathsig TERM -- "$@" <&0 &
command_pid=$!
wait "$command_pid"
status=$?
command_pid=""
exit $status
