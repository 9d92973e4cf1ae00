#!/usr/bin/env bash
# A throw-away RTMP server on 127.0.0.1 for tests and demo runs (nginx with Debian's RTMP module).
#
#   rtmp-server.sh start <port> <run-dir>   start; returns once the port accepts connections
#   rtmp-server.sh stop  <run-dir>          stop the server started with that run folder
#
# Push to rtmp://127.0.0.1:<port>/live/<key>. Every published stream is also written to
# <run-dir>/record/<key>.flv, so its content can be checked with ffprobe after the push ends.
# Everything (config, pid, logs, temp files) stays inside <run-dir>.
set -euo pipefail

usage() {
  echo "usage: $0 start <port> <run-dir> | stop <run-dir>" >&2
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

start() {
  local port=$1 dir=$2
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
  if port_open "$port"; then
    echo "port $port on 127.0.0.1 is already in use" >&2
    exit 1
  fi
  # Workers of a root master would switch to "nobody" and could not write the recordings.
  local user_line=""
  if [ "$(id -u)" -eq 0 ]; then user_line="user root $(id -gn);"; fi
  cat >"$dir/nginx.conf" <<EOF
load_module $module;
$user_line
worker_processes 1;
daemon on;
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
  # -p keeps nginx away from its system prefix; -e sends start-up errors into the run folder.
  if ! nginx -p "$dir" -e "$dir/logs/error.log" -c "$dir/nginx.conf" 2>"$dir/logs/start.log"; then
    cat "$dir/logs/start.log" >&2
    tail -n 20 "$dir/logs/error.log" >&2 2>/dev/null || true
    exit 1
  fi
  for _ in $(seq 1 100); do
    if port_open "$port"; then
      echo "rtmp://127.0.0.1:$port/live"
      return 0
    fi
    sleep 0.1
  done
  echo "server did not start listening on port $port" >&2
  tail -n 20 "$dir/logs/error.log" >&2 2>/dev/null || true
  stop "$dir"
  exit 1
}

stop() {
  local dir=$1
  [ -f "$dir/nginx.pid" ] || return 0
  local pid
  pid=$(cat "$dir/nginx.pid")
  if kill -0 "$pid" 2>/dev/null; then
    local workers
    workers=$(pgrep -P "$pid" 2>/dev/null || true)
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
    for w in $workers; do
      kill -0 "$w" 2>/dev/null && kill -KILL "$w" 2>/dev/null || true
    done
  fi
  rm -f "$dir/nginx.pid"
}

case "${1:-}" in
  start) [ $# -eq 3 ] || usage; start "$2" "$3" ;;
  stop) [ $# -eq 2 ] || usage; stop "$2" ;;
  *) usage ;;
esac
