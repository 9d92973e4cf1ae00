#!/usr/bin/env bash
# Plays the stream the demo is pushing: asks the platform simulator for the newest living broadcast's
# push address and opens it with ffplay.   Usage: demo-watch.sh <simulator-port>
set -euo pipefail
port=${1:?usage: $0 <simulator-port>}
[[ "$port" =~ ^[0-9]+$ ]] || { echo "usage: $0 <simulator-port>" >&2; exit 2; }

# A plain HTTP/1.0 GET through bash, so that no HTTP client needs to be installed.
exec 3<>"/dev/tcp/127.0.0.1/$port" || { echo "no simulator on port $port" >&2; exit 1; }
printf 'GET /__sim/push_url HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' >&3
reply=$(cat <&3)
exec 3<&-
status=$(printf '%s\n' "$reply" | head -n 1 | awk '{print $2}')
url=$(printf '%s\n' "$reply" | tail -n 1 | tr -d '\r')
if [ "$status" != "200" ] || [ -z "$url" ]; then
  echo "No broadcast is living yet: press Start in LumoraAssistant first." >&2
  exit 1
fi
echo "Playing $url"
exec ffplay -loglevel warning -fflags nobuffer -window_title "Lumora demo stream" "$url"
