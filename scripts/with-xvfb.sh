#!/usr/bin/env bash
# Runs a command on its own virtual X server, so tests never touch the user's display.
set -euo pipefail
exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$@"
