#!/usr/bin/env bash
# Runs a command on its own virtual X server, so tests never touch the user's display.
# Xvfb picks a free display number itself (-displayfd), so parallel tests cannot race for one.
set -uo pipefail
dir=$(mktemp -d)
fifo="$dir/display"
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$fifo" >"$dir/xvfb.log" 2>&1 &
xvfb_pid=$!
cleanup() {
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
if ! read -r -t 30 num <"$fifo"; then
  echo "Xvfb did not start:" >&2
  cat "$dir/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$num"
unset WAYLAND_DISPLAY
"$@"
exit $?
