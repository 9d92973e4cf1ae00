#!/usr/bin/env bash
# Proves that a minimal Debian 12 can run the README's two commands from nothing: builds a fresh
# root with debootstrap (--variant=minbase) from Debian's packages, copies this checkout's HEAD into
# it (git archive: no build tree, nothing uncommitted), then inside it
#   1. a user without root is told what to install (and the command fails cleanly),
#   2. scripts/install-deps.sh installs, and no system web server is left listening on port 80,
#   3. ./scripts/run.sh (no display: its own virtual one) until the main window is up,
#   4. ./scripts/test.sh with CI=true (a missing tool fails instead of skipping),
#   5. nothing of ours is left running and no temporary folder remains,
#   6. the user without root can now run scripts/install-deps.sh (nothing is missing).
# Steps 3-5 run without network (a private network namespace whose only link leads nowhere), which
# also keeps their ports and X displays apart from the host's.
#
#   scripts/fresh-root-check.sh [--ccache DIR] [--apt-cache DIR] [--keep] [--skip-tests] [--reuse DIR]
#     --ccache DIR     share a ccache folder (compiles still run against the fresh root's headers:
#                      ccache preprocesses again whenever a header it recorded is missing or differs)
#     --apt-cache DIR  keep downloaded .deb files there between runs (apt still verifies them)
#     --keep           leave the root in place afterwards (it is printed)
#     --skip-tests     stop after the demo's main window came up
#     --reuse DIR      not a fresh check: take the root a --keep run left in DIR, copy HEAD over its
#                      checkout (its build folder stays) and go on from the installation
# Environment: LMR_FRESH_DIR (empty folder for the root; default a new one under /var/tmp),
# LMR_DEBIAN_MIRROR (default http://deb.debian.org/debian). Needs root (debootstrap, chroot, mounts).
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
ccache_dir="" apt_cache="" keep=0 skip_tests=0 reuse=""
while [ $# -gt 0 ]; do
  case "$1" in
    --ccache) ccache_dir=$(realpath "$2"); shift 2 ;;
    --apt-cache) mkdir -p "$2"; apt_cache=$(realpath "$2"); shift 2 ;;
    --keep) keep=1; shift ;;
    --skip-tests) skip_tests=1; shift ;;
    --reuse) reuse=$(realpath "$2"); keep=1; shift 2 ;;
    *) sed -n '2,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2 ;;
  esac
done
if [ "$(id -u)" -ne 0 ]; then
  echo "$0 needs root (debootstrap, chroot and bind mounts)." >&2
  exit 1
fi
mirror=${LMR_DEBIAN_MIRROR:-http://deb.debian.org/debian}
if ! command -v debootstrap >/dev/null; then
  apt-get -o DPkg::Lock::Timeout=600 -y -q install --no-install-recommends debootstrap
fi

fresh=${reuse:-${LMR_FRESH_DIR:-$(mktemp -d /var/tmp/lumora-fresh-XXXXXX)}}
mkdir -p "$fresh"
fresh=$(realpath "$fresh")
chmod 755 "$fresh" # mktemp made it private; the unprivileged user must reach /
[ -n "$reuse" ] || [ -z "$(ls -A "$fresh")" ] || { echo "$fresh is not empty" >&2; exit 1; }
log_dir="$fresh.logs"
mkdir -p "$log_dir"
mounted=()
user=lumora
checkout=/work/lumora

step() { echo "== $(date +%T) $*"; }
fail() { echo "FRESH-ROOT CHECK FAILED: $*" >&2; exit 1; }

# Processes whose root is the fresh one, or that run in a mount namespace of ours (see offline):
# only ever ours.
inside_pids() {
  local p namespaces=""
  [ ! -f "$log_dir/namespaces" ] || namespaces=$(cat "$log_dir/namespaces")
  for p in /proc/[0-9]*; do
    if [ "$(readlink "$p/root" 2>/dev/null)" = "$fresh" ] ||
      { [ -n "$namespaces" ] && grep -qxF "$(readlink "$p/ns/mnt" 2>/dev/null)" <<<"$namespaces"; }; then
      echo "${p#/proc/}"
    fi
  done
  return 0
}

cleanup() {
  local status=$?
  trap - EXIT INT TERM
  local pids
  pids=$(inside_pids)
  if [ -n "$pids" ]; then
    kill -TERM $pids 2>/dev/null || true
    sleep 2
    pids=$(inside_pids)
    [ -z "$pids" ] || kill -KILL $pids 2>/dev/null || true
  fi
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" 2>/dev/null || true
  done
  if [ $keep -eq 1 ]; then
    echo "The fresh root stays at $fresh"
  elif ! grep -q " $fresh[/ ]" /proc/mounts; then
    rm -rf "$fresh"
  else
    echo "Something is still mounted under $fresh; not removing it" >&2
  fi
  echo "Logs: $log_dir"
  exit $status
}
trap cleanup EXIT
trap 'exit 130' INT TERM

bind() { # bind <host path> <path inside> [mount options...]
  mkdir -p "$fresh$2"
  mount --bind "$1" "$fresh$2"
  mounted+=("$fresh$2")
}

in_root() { # in_root <user> <command>: a clean login-like environment inside the fresh root
  local who=$1 home=/root
  shift
  [ "$who" = root ] || home=/home/$who
  chroot --userspec="$who:$who" "$fresh" /usr/bin/env -i HOME="$home" USER="$who" LOGNAME="$who" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 TERM=dumb \
    ${ccache_dir:+CCACHE_DIR=/var/cache/lumora-ccache CCACHE_BASEDIR=/work CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE=20G} \
    CI=true /bin/bash -c "cd $checkout && $*"
}

# offline <user> <command>: in_root in a network namespace of its own. It has loopback and one link
# that leads nowhere (a veth pair): the program sees a network, as on a machine that has one, but
# nothing leaves the namespace. It also runs in a mount namespace whose root IS the fresh root
# (pivot_root), not a chroot inside the host's: the kernel refuses user namespaces to a chrooted
# process, and the suite makes its small file systems in one, as it does on a real machine.
offline() {
  local net="ip link set lo up && ip link add lmr0 type veth peer name lmr1 &&
    ip addr add 10.254.254.1/30 dev lmr0 && ip link set lmr1 up && ip link set lmr0 up &&
    ip route add default via 10.254.254.2"
  local root="readlink /proc/self/ns/mnt >>\"\$namespaces\" && mount --make-rprivate / &&
    mount --rbind \"\$fresh\" \"\$fresh\" && cd \"\$fresh\" && mkdir -p .host-root &&
    pivot_root . .host-root && cd / && umount -l /.host-root && { rmdir /.host-root || true; } && fresh=/"
  unshare --net --mount -- bash -c "$net && $(declare -f in_root); $(declare -p fresh ccache_dir checkout);
    namespaces=$log_dir/namespaces; $root && in_root \"\$@\"" _ "$@"
}

# The names of our processes still running in the fresh root, after giving them 15 s to end.
leftovers() {
  local p
  for _ in $(seq 1 30); do
    [ -n "$(inside_pids)" ] || return 0
    sleep 0.5
  done
  for p in $(inside_pids); do cat "/proc/$p/comm"; done | sort -u | tr '\n' ' '
}

# /tmp of the fresh root without the X servers' shared socket folders.
tmp_listing() { ls -A "$fresh/tmp" | grep -Ev '^\.(X11|ICE|XIM|font|Test)-unix$' | sort; }

port80_open() { (exec 3<>/dev/tcp/127.0.0.1/80) 2>/dev/null; }
port80_before=0
port80_open && port80_before=1

if [ -z "$reuse" ]; then
step "debootstrap --variant=minbase bookworm into $fresh ($mirror)"
[ -z "$apt_cache" ] || debootstrap_cache=(--cache-dir="$apt_cache")
debootstrap --variant=minbase ${debootstrap_cache[@]+"${debootstrap_cache[@]}"} bookworm "$fresh" "$mirror" \
  >"$log_dir/debootstrap.log" 2>&1 || { tail -30 "$log_dir/debootstrap.log"; fail "debootstrap"; }
cat >"$fresh/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
EOF
cp /etc/resolv.conf "$fresh/etc/resolv.conf"
grep -q localhost "$fresh/etc/hosts" 2>/dev/null || echo "127.0.0.1 localhost" >>"$fresh/etc/hosts"
fi

mkdir -p "$fresh/proc" "$fresh/sys" "$fresh/dev/shm"
mount -t proc proc "$fresh/proc" && mounted+=("$fresh/proc")
bind /sys /sys
bind /dev /dev
bind /dev/pts /dev/pts
mount -t tmpfs -o mode=1777 shm "$fresh/dev/shm" && mounted+=("$fresh/dev/shm")
[ -z "$apt_cache" ] || bind "$apt_cache" /var/cache/apt/archives
[ -z "$ccache_dir" ] || bind "$ccache_dir" /var/cache/lumora-ccache

step "copying $(git -C "$src" rev-parse --short HEAD) into $checkout"
mkdir -p "$fresh$checkout"
git -C "$src" archive --format=tar HEAD | tar -x -C "$fresh$checkout"
chroot "$fresh" id "$user" >/dev/null 2>&1 || chroot "$fresh" useradd --create-home --shell /bin/bash "$user"
chroot "$fresh" chown -R "$user:$user" "$checkout"

if [ -z "$reuse" ]; then

step "a user without root or sudo asks for the missing packages"
status=0
in_root "$user" ./scripts/install-deps.sh >"$log_dir/unprivileged.log" 2>&1 || status=$?
cat "$log_dir/unprivileged.log"
[ $status -ne 0 ] || fail "install-deps.sh succeeded for a user who cannot install"
grep -q "apt-get install --no-install-recommends .*libqrencode-dev" "$log_dir/unprivileged.log" ||
  fail "install-deps.sh did not tell the user what to install"
fi

step "installing the packages (scripts/install-deps.sh as root)"
in_root root ./scripts/install-deps.sh >"$log_dir/install.log" 2>&1 || { tail -40 "$log_dir/install.log"; fail "install-deps.sh"; }
echo "packages set up: $(grep -c "^Setting up" "$log_dir/install.log" || true)"
left=$(leftovers)
[ -z "$left" ] || fail "the installation left processes running: $left"
if [ $port80_before -eq 0 ] && port80_open; then fail "something listens on port 80 after the installation"; fi
[ ! -e "$fresh/usr/sbin/policy-rc.d" ] || fail "install-deps.sh left its policy-rc.d behind"

# The rest runs as root, as the README's commands would on a machine where root set it up; the
# build and the suite then see exactly the packages installed above.
chroot "$fresh" chown -R root:root "$checkout"

step "./scripts/run.sh (no display) until the main window is up"
offline root "./scripts/run.sh >/tmp/run.out 2>&1 & echo \$! >/tmp/run.pid; wait" &
runner=$!
display="" window="" netns=""
while kill -0 $runner 2>/dev/null; do
  sleep 5
  [ -n "$display" ] || display=$(sed -n 's/.*running on the virtual display \(:[0-9]*\).*/\1/p' "$fresh/tmp/run.out" 2>/dev/null | head -1)
  [ -n "$display" ] || continue
  # The demo's own network namespace, where its X server's abstract socket is.
  netns="/proc/$(cat "$fresh/tmp/run.pid")/ns/net"
  window=$(nsenter --net="$netns" -- chroot "$fresh" env DISPLAY="$display" \
    xdotool search --onlyvisible --name '^LumoraAssistant$' 2>/dev/null | head -1 || true)
  [ -z "$window" ] || break
done
cp "$fresh/tmp/run.out" "$log_dir/run.log" 2>/dev/null || true
[ -n "$window" ] || { tail -40 "$log_dir/run.log"; fail "run.sh ended before the main window came up"; }
nsenter --net="$netns" -- chroot "$fresh" env DISPLAY="$display" \
  import -window root /tmp/main-window.png && mv "$fresh/tmp/main-window.png" "$log_dir/" || true
app_pid=$(nsenter --net="$netns" -- chroot "$fresh" env DISPLAY="$display" xdotool getwindowpid "$window")
step "main window $window is up (program $app_pid); closing the demo"
kill -TERM "$app_pid"
wait $runner || true
cp "$fresh/tmp/run.out" "$log_dir/run.log"
rm -f "$fresh/tmp/run.out" "$fresh/tmp/run.pid"
rm -rf "$fresh"/tmp/lumora-demo-*
left=$(leftovers)
[ -z "$left" ] || fail "the demo left processes running: $left"

# What the demo leaves in /tmp is its own (its run folder, Qt's runtime folder); the suite adds nothing.
tmp_before=$(tmp_listing)
if [ $skip_tests -eq 0 ]; then
  step "./scripts/test.sh (CI=true)"
  status=0
  offline root ./scripts/test.sh >"$log_dir/test.log" 2>&1 || status=$?
  grep -E "tests passed|tests failed|\*\*\*|Failed|Not Run|Skipped" "$log_dir/test.log" | tail -40
  [ $status -eq 0 ] || fail "test.sh exited with $status"
  left=$(leftovers)
  [ -z "$left" ] || fail "the suite left processes running: $left"
  tmp_after=$(tmp_listing)
  [ "$tmp_before" = "$tmp_after" ] ||
    fail "the suite left in /tmp: $(comm -13 <(echo "$tmp_before") <(echo "$tmp_after") | tr '\n' ' ')"
fi

step "with everything installed, the user without root needs nothing more"
in_root "$user" ./scripts/install-deps.sh || fail "install-deps.sh fails for a user although nothing is missing"

step "fresh-root check passed"
