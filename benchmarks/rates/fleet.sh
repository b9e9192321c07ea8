#!/usr/bin/env bash
# Requests per second and p99 through nginx before one instance of
# vantelle-rates and before three (one fetching, two following: the
# repository's deploy/nginx/vantelle-rates.conf with loopback ports), beside
# nginx answering the same bytes itself, in one run. Prints the figures that
# BENCHMARKS.md records. Not a test: its numbers depend on the machine.
#
#   benchmarks/rates/fleet.sh [ROUNDS]      (default 3 rounds of wrk)
#
# As root it installs Debian's nginx-light and wrk. nginx has one worker, as
# in compare.sh, and each instance one thread; with six or more cores nginx,
# the instances and wrk each get cores of their own (taskset).
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/deps.sh
vantelle_install_missing nginx-light wrk python3 util-linux

rounds=${1:-3}
build=build/bench-fleet
cmake --preset linux -B "$build" -DCMAKE_BUILD_TYPE=Release -DVANTELLE_FLEET_TEST=OFF >/dev/null
cmake --build "$build" -j 2 --target vantelle-rates >/dev/null
server=$(pwd)/$build/tools/rates/vantelle-rates

on_nginx=()
on_instance=()
on_client=()
if [ "$(nproc)" -ge 6 ]; then
  on_nginx=(taskset -c 0)
  on_instance=(taskset -c 1-3)
  on_client=(taskset -c 4,5)
fi
ulimit -n "$(ulimit -Hn)"

. benchmarks/rates/bench_support.sh


# Three instances on one data directory, each on one thread.
ports=()
for role in fetcher follower follower; do
  port=$(free_port)
  if [ "$role" = fetcher ]; then
    extra=(--source none)
  else
    extra=(--source none --follow)
  fi
  "${on_instance[@]}" "$server" --listen "127.0.0.1:$port" --threads 1 --data-dir "$work/data" \
    "${extra[@]}" 2>/dev/null &
  pids+=($!)
  ports+=("$port")
done
for port in "${ports[@]}"; do wait_for_port "$port"; done

target="/microservice/currency?fromCurrency=CNY&toCurrency=USD&amount=100"
body=$(curl -s "http://127.0.0.1:${ports[0]}$target" 2>/dev/null ||
  python3 -c 'import sys, urllib.request; print(urllib.request.urlopen(sys.argv[1]).read().decode())' \
    "http://127.0.0.1:${ports[0]}$target")

# The repository's file with the ports of this run, then one upstream of a
# single instance and nginx's own answer, each on a port of its own.
three=$(free_port)
one=$(free_port)
own=$(free_port)
mkdir -p "$work/temp"
sed -e "s/server 127.0.0.1:8631 /server 127.0.0.1:${ports[0]} /" \
    -e "s/server 127.0.0.1:8632 /server 127.0.0.1:${ports[1]} /" \
    -e "s/server 127.0.0.1:8633 /server 127.0.0.1:${ports[2]} /" \
    -e "s/listen 80;/listen 127.0.0.1:$three;/" -e "/listen \[::\]:80;/d" \
    deploy/nginx/vantelle-rates.conf >"$work/fleet.conf"
user=
[ "$(id -u)" -eq 0 ] && user="user $(id -un);"
cat >"$work/nginx.conf" <<CONF
$user
worker_processes 1;
daemon off;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 16384; }
http {
  access_log off;
  server_tokens off;
  client_body_temp_path $work/temp;
  proxy_temp_path $work/temp;
  fastcgi_temp_path $work/temp;
  uwsgi_temp_path $work/temp;
  scgi_temp_path $work/temp;
  include $work/fleet.conf;
  upstream vantelle_rates_one {
    server 127.0.0.1:${ports[0]};
    keepalive 32;
    keepalive_timeout 4s;
    keepalive_requests 100;
  }
  server {
    listen 127.0.0.1:$one;
    location / {
      proxy_pass http://vantelle_rates_one;
      proxy_http_version 1.1;
      proxy_set_header Connection "";
      proxy_next_upstream error timeout;
    }
  }
  server {
    listen 127.0.0.1:$own;
    keepalive_timeout 5s 5s;
    location / {
      default_type "application/json; charset=utf-8";
      return 200 '$body';
    }
  }
}
CONF
"${on_nginx[@]}" nginx -p "$work" -c "$work/nginx.conf" -e "$work/nginx-error.log" &
pids+=($!)
for port in "$three" "$one" "$own"; do wait_for_port "$port"; done

echo "machine: $(nproc) cores, load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "wrk $(wrk --version 2>&1 | head -1 | awk '{print $2}'), $(nginx -v 2>&1 | sed 's/.*: //'), vantelle-rates Release, one thread each, nginx one worker"
echo
echo "== wrk -t2 -c64 -d10s --latency, $rounds rounds: nginx's own answer, nginx before one instance, before three"
for port in "$own" "$one" "$three"; do
  "${on_client[@]}" wrk -t2 -c64 -d2s "http://127.0.0.1:$port$target" >/dev/null
done
for round in $(seq "$rounds"); do
  line="round $round:"
  for pair in "own:$own" "one:$one" "three:$three"; do
    name=${pair%%:*}
    port=${pair#*:}
    "${on_client[@]}" wrk -t2 -c64 -d10s --latency "http://127.0.0.1:$port$target" >"$work/$name.wrk"
    read -r rps p99 non sock < <(figures "$work/$name.wrk")
    line="$line $name $rps req/s p99 $p99 (non-2xx $non, socket errors $sock);"
  done
  echo "$line"
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
