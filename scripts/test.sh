#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with ctest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
build=${LMR_BUILD_DIR:-$root/build}
cd "$build"
# No test may touch the developer's own settings or display.
export HOME_BEFORE_TESTS="$HOME"
export HOME=$(mktemp -d)
export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
unset DISPLAY WAYLAND_DISPLAY
ctest --output-on-failure -j"$(nproc)" "$@"
