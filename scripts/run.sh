#!/usr/bin/env bash
# Demo run: installs what is missing, builds, starts the platform simulator and a local RTMP server,
# opens LumoraAssistant against them and stops both when the program exits.
#
# Environment (all optional):
#   LMR_BUILD_DIR  build folder (default: build)
#   LMR_SIM_PORT   simulator port (default: any free port)
#   LMR_RTMP_PORT  RTMP port (default: 1935, or the next free one)
#   LMR_QR_POLLS   polls before the QR code confirms itself (default: 2)
# Arguments are passed on to LumoraAssistant.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
build=${LMR_BUILD_DIR:-$root/build}
app="$build/bin/LumoraAssistant"
sim="$build/bin/lumora-platform-sim"
for f in "$app" "$sim"; do
  [ -x "$f" ] || { echo "missing $f (build failed?)" >&2; exit 1; }
done

run_dir=$(mktemp -d "${TMPDIR:-/tmp}/lumora-demo-XXXXXX")
sim_pid="" xvfb_pid="" shot_pid=""

cleanup() {
  trap - EXIT INT TERM
  [ -n "$shot_pid" ] && kill "$shot_pid" 2>/dev/null || true
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null || true
  "$root/scripts/rtmp-server.sh" stop "$run_dir/rtmp" || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  echo "Stopped the simulator and the RTMP server. Recordings of the pushed streams: $run_dir/rtmp/record"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# RTMP server (nginx with the RTMP module; every pushed stream is also recorded).
rtmp_port=${LMR_RTMP_PORT:-1935}
while port_open "$rtmp_port"; do rtmp_port=$((rtmp_port + 1)); done
rtmp_base=$("$root/scripts/rtmp-server.sh" start "$rtmp_port" "$run_dir/rtmp")

# Platform simulator: its first output line is the port it listens on.
"$sim" --port "${LMR_SIM_PORT:-0}" --rtmp-base "$rtmp_base" --qr-polls "${LMR_QR_POLLS:-2}" \
  --data-dir "$run_dir/platform" >"$run_dir/simulator.log" 2>&1 &
sim_pid=$!
sim_port=""
for _ in $(seq 1 150); do
  sim_port=$(head -n 1 "$run_dir/simulator.log" 2>/dev/null | tr -dc '0-9')
  [ -n "$sim_port" ] && break
  kill -0 "$sim_pid" 2>/dev/null || { cat "$run_dir/simulator.log" >&2; exit 1; }
  sleep 0.1
done
[ -n "$sim_port" ] || { echo "the simulator did not start" >&2; exit 1; }
api="http://127.0.0.1:$sim_port"

# Display: the user's own, or a virtual one with a screenshot refreshed every few seconds.
view_note=""
if [ -z "${DISPLAY:-}" ]; then
  n=90
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1600x900x24 -nolisten tcp >"$run_dir/xvfb.log" 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$n"
  for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  (
    while sleep 5; do
      ffmpeg -loglevel error -y -f x11grab -video_size 1600x900 -i "$DISPLAY" -frames:v 1 \
        "$run_dir/screen.tmp.png" && mv -f "$run_dir/screen.tmp.png" "$run_dir/screen.png"
    done
  ) &
  shot_pid=$!
  view_note="No display found: running on the virtual display $DISPLAY.
  A screenshot is written every 5 s to $run_dir/screen.png
  (or look live: x11vnc -display $DISPLAY, if you have it)."
fi

polls=${LMR_QR_POLLS:-2}
cat <<EOF
----------------------------------------------------------------------------------------------
LumoraAssistant demo
  platform simulator: $api   (state: $api/__sim/state, log: $run_dir/simulator.log)
  RTMP server:        $rtmp_base
  Sign in: the QR code confirms itself after $polls poll(s) (about $((polls * 3 + 1)) s) as the demo
           account "Lumora Demo" (member 10001). The Weibo button opens a sign-in page with an
           "Authorize as Lumora Demo" button.
  Go live: add a source (e.g. Screen), press Start, type a title and Save.
  Watch:   $root/scripts/demo-watch.sh $sim_port      (runs ffplay on the live push address)
  Stop:    press Stop in the program; closing the program stops the simulator and the RTMP server.
  Stall:   $api/__sim/pause makes the platform stop answering (the broadcast goes on); $api/__sim/resume
${view_note:+  $view_note
}----------------------------------------------------------------------------------------------
EOF

# Chromium (the web pages of the sign-in and the message viewer) refuses to run its sandbox as root.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi

status=0
"$app" --apihost "$api" "$@" || status=$?
exit "$status"
