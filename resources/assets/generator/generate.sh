#!/usr/bin/env bash
# Rebuilds the PNGs in resources/assets from makeassets.cpp.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++17 -fPIC -O1 "$here/makeassets.cpp" -o "$tmp/makeassets" $(pkg-config --cflags --libs Qt5Gui)
"$tmp/makeassets" "$here/.."
