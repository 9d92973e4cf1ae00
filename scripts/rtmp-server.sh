#!/usr/bin/env bash
# A throw-away RTMP server on 127.0.0.1 for tests and demo runs (nginx with Debian's RTMP module).
#
#   rtmp-server.sh start <port> <run-dir>   start in the background; returns once the port accepts connections
#   rtmp-server.sh run   <port> <run-dir>   run in the foreground as this very process (exec), for a caller
#                                           that owns it as a child: it ends when the caller stops it
#   rtmp-server.sh stop  <run-dir>          stop the server started with that run folder
#
# nginx runs as one process (no daemon, no master), so nothing of it is left once that process ends.
# A server that could not bind its port exits; <run-dir>/nginx.pid appears only once the port is bound.
#
# Push to rtmp://127.0.0.1:<port>/live/<key>. Every published stream is also written to
# <run-dir>/record/<key>.flv, so its content can be checked with ffprobe after the push ends.
# Everything (config, pid, logs, temp files) stays inside <run-dir>.
set -euo pipefail

usage() {
  echo "usage: $0 start|run <port> <run-dir> | stop <run-dir>" >&2
  exit 2
}

find_module() {
  for m in /usr/lib/nginx/modules/ngx_rtmp_module.so /usr/lib64/nginx/modules/ngx_rtmp_module.so; do
    if [ -f "$m" ]; then
      echo "$m"
      return 0
    fi
  done
  return 1
}

port_open() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# Writes <run-dir>/nginx.conf; sets $dir to the absolute run folder.
prepare() {
  local port=$1
  dir=$2
  [[ "$port" =~ ^[0-9]+$ ]] || usage
  command -v nginx >/dev/null || { echo "nginx is not installed" >&2; exit 1; }
  local module
  module=$(find_module) || { echo "nginx RTMP module (libnginx-mod-rtmp) is not installed" >&2; exit 1; }
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  mkdir -p "$dir/record" "$dir/logs" "$dir/tmp"
  if [ -f "$dir/nginx.pid" ] && kill -0 "$(cat "$dir/nginx.pid")" 2>/dev/null; then
    echo "a server already runs for $dir" >&2
    exit 1
  fi
  rm -f "$dir/nginx.pid"
  cat >"$dir/nginx.conf" <<EOF
load_module $module;
daemon off;
master_process off;
pid $dir/nginx.pid;
error_log $dir/logs/error.log info;
events { worker_connections 64; }
rtmp {
  server {
    listen 127.0.0.1:$port;
    chunk_size 4096;
    application live {
      live on;
      record all;
      record_path $dir/record;
      record_unique off;
    }
  }
}
http {
  access_log off;
  client_body_temp_path $dir/tmp/body;
  proxy_temp_path $dir/tmp/proxy;
  fastcgi_temp_path $dir/tmp/fastcgi;
  uwsgi_temp_path $dir/tmp/uwsgi;
  scgi_temp_path $dir/tmp/scgi;
}
EOF
}

# -p keeps nginx away from its system prefix; -e sends start-up errors into the run folder.
run() {
  local dir
  prepare "$1" "$2"
  exec nginx -p "$dir" -e "$dir/logs/error.log" -c "$dir/nginx.conf"
}

start() {
  local port=$1 dir
  if port_open "$port"; then
    echo "port $port on 127.0.0.1 is already in use" >&2
    exit 1
  fi
  prepare "$port" "$2"
  nginx -p "$dir" -e "$dir/logs/error.log" -c "$dir/nginx.conf" </dev/null >/dev/null 2>"$dir/logs/start.log" &
  local pid=$!
  for _ in $(seq 1 100); do
    if [ -s "$dir/nginx.pid" ] && port_open "$port"; then
      echo "rtmp://127.0.0.1:$port/live"
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "server did not start listening on port $port" >&2
  cat "$dir/logs/start.log" >&2 2>/dev/null || true
  tail -n 20 "$dir/logs/error.log" >&2 2>/dev/null || true
  kill -KILL "$pid" 2>/dev/null || true
  exit 1
}

stop() {
  local dir=$1
  [ -f "$dir/nginx.pid" ] || return 0
  local pid
  pid=$(cat "$dir/nginx.pid")
  if kill -0 "$pid" 2>/dev/null; then
    # QUIT lets nginx finish its recordings; a publisher that stays connected keeps it waiting,
    # so fall back to TERM (drops the connections) and finally KILL.
    for sig in QUIT TERM KILL; do
      kill -"$sig" "$pid" 2>/dev/null || true
      for _ in $(seq 1 30); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
      done
      kill -0 "$pid" 2>/dev/null || break
    done
  fi
  rm -f "$dir/nginx.pid"
}

case "${1:-}" in
  start) [ $# -eq 3 ] || usage; start "$2" "$3" ;;
  run) [ $# -eq 3 ] || usage; run "$2" "$3" ;;
  stop) [ $# -eq 2 ] || usage; stop "$2" ;;
  *) usage ;;
esac
