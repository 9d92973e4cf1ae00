#!/usr/bin/env bash
# Whole-program benchmark (not a test): runs the real LumoraAssistant under its own Xvfb against the
# platform simulator and a local RTMP server (both on 127.0.0.1), signed in, and prints
#   - memory at rest after sign-in (peak and steady resident),
#   - then live with its preview (Start pressed with xdotool, pushing to the local server):
#     CPU seconds per frame, peak and steady resident memory, the frames the server received, the
#     frames libobs logged as lagged and the x264 preset the engine picked;
#     a live run of 2 minutes or more also prints the memory after 1 minute and at its end, and the
#     growth between them (the flat-memory check: --live 1800 is the 30-minute one).
#
#   bench-program.sh [--rest S] [--live S] [--fps N] [--bitrate K] [--size WxH] [--scene typical|empty]
# Defaults: 30 s at rest, 60 s live, 1280x720 at 30 fps, 2500 kbit/s (the custom output parameters), and
# lmr_bench's typical scene (a looping clip over the canvas, a picture and a line of text), saved by
# "lmr_bench --save-scene" as the program's scene file before it starts; --scene empty starts without.
# --live 0 measures at rest only. LMR_BENCH_MAPPINGS=N also lists the N largest mappings (resident, from
# /proc/<pid>/smaps) at the end of the rest and of the live run.
# Needs xdotool and ImageMagick (scripts/install-deps.sh). LMR_BUILD_DIR picks the build (default build);
# LMR_BENCH_KEEP=1 keeps the run folder (logs, last screenshot). Each run starts with an empty cache
# folder, as a first launch does: the GL driver compiles every shader then, and holds about 10 MB more.
# LMR_BENCH_CACHE=DIR keeps the cache folder in DIR instead, so a second run measures a later launch.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${LMR_BUILD_DIR:-$root/build}
app="$build/bin/LumoraAssistant"
sim="$build/bin/lumora-platform-sim"
bench="$build/bin/lmr_bench"
rest=30 live=60 fps=30 bitrate=2500 size=1280x720 scene=typical
while [ $# -gt 0 ]; do
  case "$1" in
    --rest) rest=$2; shift 2 ;;
    --live) live=$2; shift 2 ;;
    --fps) fps=$2; shift 2 ;;
    --bitrate) bitrate=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --scene) scene=$2; shift 2 ;;
    *) echo "usage: $0 [--rest S] [--live S] [--fps N] [--bitrate K] [--size WxH] [--scene typical|empty]" >&2
       exit 2 ;;
  esac
done
case "$scene" in typical|empty) ;; *) echo "--scene is typical or empty" >&2; exit 2 ;; esac
for f in "$app" "$sim" "$bench"; do [ -x "$f" ] || { echo "missing $f (build it first)" >&2; exit 1; }; done
for t in xdotool import convert Xvfb python3; do
  command -v "$t" >/dev/null || { echo "missing $t" >&2; exit 1; }
done

run_dir=$(mktemp -d "${TMPDIR:-/tmp}/lumora-bench-XXXXXX")
sim_pid="" xvfb_pid="" app_pid=""
cleanup() {
  trap - EXIT INT TERM
  for p in $app_pid $sim_pid $xvfb_pid; do kill "$p" 2>/dev/null && wait "$p" 2>/dev/null || true; done
  "$root/scripts/rtmp-server.sh" stop "$run_dir/rtmp" >/dev/null 2>&1 || true
  if [ -n "${LMR_BENCH_KEEP:-}" ]; then echo "kept $run_dir" >&2; else rm -rf "$run_dir"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
http_get() { # port path: the body of a plain HTTP/1.0 GET
  exec 3<>"/dev/tcp/127.0.0.1/$1"
  printf 'GET %s HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' "$2" >&3
  sed '1,/^\r$/d' <&3
  exec 3<&-
}

rtmp_port=$((21000 + $$ % 20000))
while port_open "$rtmp_port"; do rtmp_port=$((rtmp_port + 1)); done
rtmp_base=$("$root/scripts/rtmp-server.sh" start "$rtmp_port" "$run_dir/rtmp")

"$sim" --port 0 --rtmp-base "$rtmp_base" --data-dir "$run_dir/platform" >"$run_dir/sim.log" 2>&1 &
sim_pid=$!
sim_port=""
for _ in $(seq 1 300); do
  sim_port=$(head -n 1 "$run_dir/sim.log" 2>/dev/null | tr -dc '0-9')
  [ -n "$sim_port" ] && break
  sleep 0.1
done
[ -n "$sim_port" ] || { echo "the simulator did not start" >&2; exit 1; }
token=$(http_get "$sim_port" /__sim/state | python3 -c '
import json, sys
for a in json.load(sys.stdin)["accounts"]:
    if str(a["memberid"]) == "10001": print(a["token"])')

n=120
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1600x900x24 -nolisten tcp >"$run_dir/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=":$n"
for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done

# A home of its own, signed in before (the stored session the program checks at start), recording on,
# the custom output parameters set to the benchmark's.
home="$run_dir/home"
cache=${LMR_BENCH_CACHE:-$home/cache}
cache_state="empty (a first launch)"
[ -z "$(ls -A "$cache" 2>/dev/null)" ] || cache_state="kept (a later launch)"
mkdir -p "$home/data/LMRToolApp" "$home/config" "$cache" "$home/videos" "$home/tmp"
mkdir -m 700 "$home/runtime"
cat >"$home/data/LMRToolApp/app.ini" <<EOF
[LMRGeneral]
UserSession="{\"login_member_id\":10001,\"login_nickname\":\"Demo\",\"login_avatar\":\"\",\"accesstoken\":\"$token\"}"

[Output]
Record=true
SavePath=$home/videos

[OutputAdv]
Adv_VBitrate=$bitrate
Adv_VFPS=$fps
Adv_OutputSize=${size/x/*}
EOF
if [ "$scene" = typical ]; then
  XDG_DATA_HOME="$home/data" TMPDIR="$home/tmp" "$bench" --save-scene "$home/media" >"$run_dir/scene.log" 2>&1 ||
    { cat "$run_dir/scene.log" >&2; echo "the scene could not be saved" >&2; exit 1; }
fi
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$cache" \
  TMPDIR="$home/tmp" XDG_RUNTIME_DIR="$home/runtime" LMR_OBS_LOG=info \
  "$app" --apihost "http://127.0.0.1:$sim_port" --advconfig 1 >"$run_dir/app.log" 2>&1 &
app_pid=$!

kib() { awk -v k="$1" '$1 == k":" {print $2}' "/proc/$app_pid/status"; }
cpu_ticks() { awk '{print $14 + $15 + $16 + $17}' "/proc/$app_pid/stat"; }
# Resident memory sampled each second for $1 seconds into the file $2 (one kB figure a line): prints
# "steady-MB peak-MB" (steady: the mean of the last half of the samples).
sample_memory() {
  : >"$2"
  for _ in $(seq 1 "$1"); do
    kib VmRSS >>"$2"
    sleep 1
  done
  awk -v peak="$(kib VmHWM)" '
    { v[NR] = $1 } END { s = 0; c = 0; for (i = int(NR / 2) + 1; i <= NR; i++) { s += v[i]; c++ }
                         printf "%.1f %.1f\n", s / c / 1024, peak / 1024 }' "$2"
}
# The largest mappings by resident size, summed per file ([heap], [anon] for anonymous ones).
largest_mappings() {
  awk '/^[0-9a-f]+-[0-9a-f]+ / { name = (NF >= 6 ? $6 : "[anon]") } $1 == "Rss:" { rss[name] += $2 }
       END { for (n in rss) printf "%8.1f MB  %s\n", rss[n] / 1024, n }' "/proc/$app_pid/smaps" |
    sort -rn | awk -v n="$1" 'NR <= n' # reads to the end: no broken pipe under pipefail
}

window=""
for _ in $(seq 1 180); do
  window=$(xdotool search --onlyvisible --pid "$app_pid" --name '^LumoraAssistant$' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  kill -0 "$app_pid" 2>/dev/null || { cat "$run_dir/app.log" >&2; exit 1; }
  sleep 0.5
done
[ -n "$window" ] || { echo "the main window did not appear" >&2; exit 1; }
read -r rest_steady rest_peak < <(sample_memory "$rest" "$run_dir/rest-rss.txt")
if [ -n "${LMR_BENCH_MAPPINGS:-}" ]; then
  echo "largest mappings at rest:"
  largest_mappings "$LMR_BENCH_MAPPINGS"
fi
if [ "$live" -eq 0 ]; then
  echo "shader cache         $cache_state"
  printf 'at rest, signed in   steady %.1f MB, peak %.1f MB\n' "$rest_steady" "$rest_peak"
  exit 0
fi

# Orange buttons on the screen, largest first, as "x y w h" (ImageMagick's connected components).
orange_buttons() {
  import -window root "$run_dir/screen.png"
  convert "$run_dir/screen.png" -fill black -fuzz 3% +opaque '#F9743A' -fill white -opaque '#F9743A' \
    -define connected-components:verbose=true -connected-components 8 null: |
    awk '$NF == "srgb(255,255,255)" || $NF == "gray(255)" {
           split($2, g, /[x+]/); if (g[1] >= 40 && g[2] >= 20 && $4 >= 0.7 * g[1] * g[2]) print g[3], g[4], g[1], g[2] }' |
    sort -k1,1n
}
click() { xdotool mousemove --sync "$1" "$2" click 1; }

read -r x y w h < <(orange_buttons | tail -n 1) || { echo "no Start button" >&2; exit 1; }
click $((x + w / 2)) $((y + h / 2))
# The custom push settings (the custom output parameters are on): the server and the key, then Save,
# the left one of its two buttons.
answer=""
for _ in $(seq 1 60); do
  sleep 1
  answer=$(orange_buttons | awk -v s="$x $y" '($1 " " $2) != s' | head -n 1)
  [ -n "$answer" ] && break
done
[ -n "$answer" ] || { echo "no push settings after Start" >&2; exit 1; }
read -r ax ay aw ah <<<"$answer"
xdotool type --delay 5 "$rtmp_base"
xdotool key Tab type --delay 5 bench
click $((ax + aw / 2)) $((ay + ah / 2))
for _ in $(seq 1 120); do
  ls "$run_dir/rtmp/record/"*.flv >/dev/null 2>&1 && break
  sleep 0.5
done
ls "$run_dir/rtmp/record/"*.flv >/dev/null 2>&1 || { echo "nothing arrived at the RTMP server" >&2; exit 1; }

sleep 5 # past the start-up
hz=$(getconf CLK_TCK)
ticks0=$(cpu_ticks)
t0=$(date +%s.%N)
read -r live_steady live_peak < <(sample_memory "$live" "$run_dir/live-rss.txt")
if [ -n "${LMR_BENCH_MAPPINGS:-}" ]; then
  echo "largest mappings live:"
  largest_mappings "$LMR_BENCH_MAPPINGS"
fi
ticks1=$(cpu_ticks)
t1=$(date +%s.%N)
helper=0
# libobs starts the recording helper through a shell: it is a child's child.
for p in $(pgrep -x obs-ffmpeg-mux || true); do
  parent=$(awk '{print $4}' "/proc/$p/stat" 2>/dev/null || echo 0)
  grandparent=$(awk '{print $4}' "/proc/$parent/stat" 2>/dev/null || echo 0)
  if [ "$parent" = "$app_pid" ] || [ "$grandparent" = "$app_pid" ]; then
    helper=$(awk '{print $14 + $15}' "/proc/$p/stat")
  fi
done
received=$(ffprobe -v error -select_streams v -count_packets -show_entries stream=nb_read_packets \
  -of csv=p=0 "$(ls "$run_dir/rtmp/record/"*.flv | head -n 1)" 2>/dev/null || echo "?")

awk -v t0="$t0" -v t1="$t1" -v c0="$ticks0" -v c1="$ticks1" -v hz="$hz" -v fps="$fps" -v h="$helper" \
  -v rs="$rest_steady" -v rp="$rest_peak" -v ls="$live_steady" -v lp="$live_peak" -v n="$received" \
  -v size="$size" -v br="$bitrate" -v sc="$scene" 'BEGIN {
    secs = t1 - t0; frames = secs * fps
    printf "output               %s @ %d fps, %d kbit/s, stream + record, preview shown, %s scene\n", size, fps, br, sc
    printf "at rest, signed in   steady %.1f MB, peak %.1f MB\n", rs, rp
    printf "live for             %.1f s\n", secs
    printf "cpu seconds / frame  %.4f (program %.2f s over %d frames due; recording helper %.2f s in all)\n",
           (c1 - c0) / hz / frames, (c1 - c0) / hz, frames, h / hz
    printf "live memory          steady %.1f MB, peak %.1f MB\n", ls, lp
    printf "server received      %s video frames in all\n", n
  }'
# Flatness: the mean of the second half of the first minute against the mean of the last 30 s.
awk 'NR >= 31 && NR <= 60 { a += $1; na++ } { v[NR] = $1 }
     END { if (NR < 120) exit
           for (i = NR - 29; i <= NR; i++) { b += v[i]; nb++ }
           printf "live memory at 1 min %.1f MB, at %.0f min %.1f MB (%+.1f %%)\n",
                  a / na / 1024, NR / 60, b / nb / 1024, (b / nb - a / na) * 100 / (a / na) }' \
  "$run_dir/live-rss.txt"

# Stop (the same button) and answer its question, if any: libobs logs the lagged frames as the stream
# ends.
click $((x + w / 2)) $((y + h / 2))
lagged=""
for _ in $(seq 1 40); do
  sleep 1
  lagged=$(sed -n "s/.*Output 'lmr_stream': Number of lagged frames due to rendering lag\/stalls: //p" \
    "$run_dir/app.log" | tail -n 1)
  [ -n "$lagged" ] && break
  question=$(orange_buttons | awk -v s="$x $y" '($1 " " $2) != s' | head -n 1)
  if [ -n "$question" ]; then
    read -r qx qy qw qh <<<"$question"
    click $((qx + qw / 2)) $((qy + qh / 2))
  fi
done
echo "frames lagged        ${lagged:-not logged (the stream did not stop)} over the whole broadcast"
if [ -z "$lagged" ]; then
  # What the screen and the log showed is the only trace of why: keep them.
  import -window root "$run_dir/after-stop.png" 2>/dev/null || true
  LMR_BENCH_KEEP=1
fi
# The engine picks x264's preset from the render time when the outputs start (veryfast, or superfast
# when rendering is tight); the two differ in CPU and in memory, so each run says which it had.
preset=$(sed -n "s/.*\[x264 encoder: 'lmr_video'\] preset: //p" "$run_dir/app.log" | tail -n 1)
echo "x264 preset          ${preset:-not logged}"
echo "shader cache         $cache_state"
