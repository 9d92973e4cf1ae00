#!/usr/bin/env bash
# The Debian package as a streamer gets it (tests/package/tst_installedpackage.cpp): installed with dpkg
# into a scratch root, started from there by a normal user on a virtual X server with the web pages'
# sandbox on, signed in against the platform simulator, live to a local RTMP server (checked with
# ffprobe); then removed, leaving the user's data folder as it was.
#
#   scripts/package-check.sh [package.deb]    default: the package scripts/package.sh builds
#
# Runs as root: it installs into the scratch root and creates the user "lumora-check" for the run
# (removed again afterwards when it did not exist before). Environment (optional):
#   LMR_BUILD_DIR           build folder of the test program (default: build)
#   LMR_PACKAGE_SCREENSHOT  a PNG file to keep the screen in while the installed program is live
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ "$(id -u)" -ne 0 ]; then
  echo "$0 runs as root (dpkg into a scratch root, a user for the run): sudo $0 $*" >&2
  exit 1
fi
deb=${1:-}
if [ -z "$deb" ]; then
  deb=$("$root/scripts/package.sh" | tail -n 1)
fi
deb=$(realpath "$deb")
build=${LMR_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target tst_installedpackage

user=lumora-check
created=""
cleanup() {
  if [ -n "$created" ]; then userdel "$user" || true; fi
}
trap cleanup EXIT
if ! id "$user" >/dev/null 2>&1; then
  # A normal account (not a system one), without a home of its own: the test gives it a scratch one.
  useradd --user-group --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"
  created=1
fi
echo "Checking $deb as $user (uid $(id -u "$user"))"
env -u QTWEBENGINE_DISABLE_SANDBOX LMR_PACKAGE_DEB="$deb" LMR_PACKAGE_USER="$user" LMR_SOURCE_DIR="$root" \
  LMR_PACKAGE_SCREENSHOT="${LMR_PACKAGE_SCREENSHOT:-}" \
  "$root/scripts/with-xvfb.sh" "$build/tests/bin/tst_installedpackage"
