#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with ctest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
build=${LMR_BUILD_DIR:-$root/build}
cd "$build"
# No test may touch the developer's own settings or display. Their home and temporary files live in
# one folder of this run, removed at the end whatever the tests left there.
run_dir=$(mktemp -d "${TMPDIR:-/tmp}/lumora-test-XXXXXX")
trap 'rm -rf "$run_dir"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
mkdir -p "$run_dir/home" "$run_dir/tmp"
# The runtime folder holds the running copies' marks and the viewer's command socket: the developer's
# own running program keeps its own.
mkdir -m 700 "$run_dir/runtime"
export HOME_BEFORE_TESTS="$HOME"
# Tests that build (the fuzz targets) keep using the developer's compiler cache.
if command -v ccache >/dev/null; then export CCACHE_DIR=${CCACHE_DIR:-$(ccache -k cache_dir)}; fi
export HOME="$run_dir/home" TMPDIR="$run_dir/tmp" XDG_RUNTIME_DIR="$run_dir/runtime"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
unset DISPLAY WAYLAND_DISPLAY
ctest --output-on-failure -j"$(nproc)" "$@"
