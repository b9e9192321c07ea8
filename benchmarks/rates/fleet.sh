#!/usr/bin/env bash
# Requests per second and p99 through nginx before one, two and three
# instances of vantelle-rates (one fetching, two following), before the
# three as the repository's deploy/nginx/vantelle-rates.conf puts them (with
# loopback ports and a cache folder of the run's own: nginx's cache in
# front), and beside nginx answering the same bytes itself, in one run.
# Prints the figures that BENCHMARKS.md records. Not a test: its numbers
# depend on the machine.
#
#   benchmarks/rates/fleet.sh [ROUNDS]      (default 3 rounds of wrk)
#
# As root it installs Debian's nginx-light and wrk. Each instance has one
# thread (--threads 1). With six or more cores the instances, nginx and wrk
# each get cores of their own (taskset): an instance each on cores 0 to 2,
# wrk on the last two, nginx on those between with as many workers as it has
# cores; with fewer, nothing is pinned and nginx has one worker.
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/deps.sh
vantelle_install_missing nginx-light wrk python3 util-linux

rounds=${1:-3}
ulimit -n "$(ulimit -Hn)"

. benchmarks/rates/bench_support.sh

total=$(nproc)
on_instance=(env)
on_nginx=()
on_client=()
workers=1
if [ "$total" -ge 6 ]; then
  workers=$((total - 5))
  on_nginx=(taskset -c "$(cores 3 "$workers")")
  on_client=(taskset -c "$(cores $((total - 2)) 2)")
fi

# Three instances on one data directory, each on one thread and a core of its own.
ports=()
for index in 0 1 2; do
  port=$(free_port)
  if [ "$index" -eq 0 ]; then
    extra=(--source none)
  else
    extra=(--source none --follow)
  fi
  [ "$total" -ge 6 ] && on_instance=(taskset -c "$index")
  "${on_instance[@]}" "$server" --listen "127.0.0.1:$port" --threads 1 --data-dir "$work/data" \
    "${extra[@]}" 2>/dev/null &
  pids+=($!)
  ports+=("$port")
done
for port in "${ports[@]}"; do wait_for_port "$port"; done
answer=$(nginx_answer "${ports[0]}")

# The repository's file with the ports of this run and a cache folder of
# its own; upstreams of the same settings, without the cache, for one, two
# and three; nginx's own answer. Each on a port of its own. The probe is the
# repository's cache with its verdict in a header, looked at once before the
# rounds.
declare -A listen
for name in own one two three cached probe; do listen[$name]=$(free_port); done
mkdir -p "$work/temp" "$work/cache"
sed -e "s/server 127.0.0.1:8631 /server 127.0.0.1:${ports[0]} /" \
    -e "s/server 127.0.0.1:8632 /server 127.0.0.1:${ports[1]} /" \
    -e "s/server 127.0.0.1:8633 /server 127.0.0.1:${ports[2]} /" \
    -e "s|proxy_cache_path /var/cache/nginx/vantelle-rates |proxy_cache_path $work/cache |" \
    -e "s/listen 80;/listen 127.0.0.1:${listen[cached]};/" -e "/listen \[::\]:80;/d" \
    deploy/nginx/vantelle-rates.conf >"$work/fleet.conf"
grep -q "proxy_cache_path $work/cache " "$work/fleet.conf" ||
  { echo "deploy/nginx/vantelle-rates.conf has no cache path this script knows" >&2; exit 1; }
upstream() {
  local name=$1 port
  shift
  echo "upstream $name {"
  for port in "$@"; do echo "  server 127.0.0.1:$port max_fails=1 fail_timeout=5s;"; done
  echo "  keepalive 32; keepalive_timeout 4s; keepalive_requests 100;"
  echo "}"
}
# A location that passes to UPSTREAM as the repository's file does.
proxied() {
  cat <<CONF
    location / {
      proxy_pass http://$1;
      proxy_http_version 1.1;
      proxy_set_header Connection "";
      proxy_next_upstream error timeout;
      ${2:-}
    }
CONF
}
probe="proxy_cache vantelle_rates; add_header X-Cache-Status \$upstream_cache_status always;"
user=
[ "$(id -u)" -eq 0 ] && user="user $(id -un);"
cat >"$work/nginx.conf" <<CONF
$user
worker_processes $workers;
daemon off;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 16384; }
http {
  access_log off;
  server_tokens off;
  keepalive_timeout 5s 5s;
  keepalive_requests 100;
  client_body_temp_path $work/temp;
  proxy_temp_path $work/temp;
  fastcgi_temp_path $work/temp;
  uwsgi_temp_path $work/temp;
  scgi_temp_path $work/temp;
  include $work/fleet.conf;
  $(upstream vantelle_rates_one "${ports[0]}")
  $(upstream vantelle_rates_two "${ports[0]}" "${ports[1]}")
  $(upstream vantelle_rates_three "${ports[@]}")
  server {
    listen 127.0.0.1:${listen[one]};
$(proxied vantelle_rates_one)
  }
  server {
    listen 127.0.0.1:${listen[two]};
$(proxied vantelle_rates_two)
  }
  server {
    listen 127.0.0.1:${listen[three]};
$(proxied vantelle_rates_three)
  }
  server {
    listen 127.0.0.1:${listen[probe]};
$(proxied vantelle_rates "$probe")
  }
  server {
    listen 127.0.0.1:${listen[own]};
    location / {
      $answer
    }
  }
}
CONF
"${on_nginx[@]}" nginx -p "$work" -c "$work/nginx.conf" -e "$work/nginx-error.log" &
pids+=($!)
for name in "${!listen[@]}"; do wait_for_port "${listen[$name]}"; done

cache_status() {
  python3 - "${listen[probe]}" "$target" <<'PY'
import http.client, sys
status = "-"
for _ in range(3):
    connection = http.client.HTTPConnection("127.0.0.1", int(sys.argv[1]), timeout=10)
    connection.request("GET", sys.argv[2])
    reply = connection.getresponse()
    reply.read()
    status = reply.getheader("X-Cache-Status") or "-"
print(status)
PY
}

echo "machine: $total cores ($(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //')), load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "wrk $(wrk --version 2>&1 | head -1 | awk '{print $2}'), $(nginx -v 2>&1 | sed 's/.*: //'), vantelle-rates Release, one thread each"
instance_cores=any
[ "$total" -ge 6 ] && instance_cores="0, 1, 2"
echo "cores: instances $instance_cores, nginx ${on_nginx[2]:-any} ($workers workers), wrk ${on_client[2]:-any}"
echo "the cache's verdict on a third request: $(cache_status) (HIT: the service's headers let nginx keep its replies)"
echo
echo "== wrk -t2 -c64 -d10s --latency, $rounds rounds: nginx's own answer, nginx before one, two and three instances, before three with the repository's cache"
names=(own one two three cached)
for name in "${names[@]}"; do
  "${on_client[@]}" wrk -t2 -c64 -d2s "http://127.0.0.1:${listen[$name]}$target" >/dev/null
done
declare -A rps_of
two_ratios=()
three_ratios=()
cache_ratios=()
for round in $(seq "$rounds"); do
  line="round $round:"
  for name in "${names[@]}"; do
    "${on_client[@]}" wrk -t2 -c64 -d10s --latency "http://127.0.0.1:${listen[$name]}$target" >"$work/$name.wrk"
    read -r rps p99 non sock < <(figures "$work/$name.wrk")
    rps_of[$name]=$rps
    line="$line $name $rps req/s p99 $p99 (non-2xx $non, socket errors $sock);"
  done
  two_ratios+=("$(divide "${rps_of[two]}" "${rps_of[one]}")")
  three_ratios+=("$(divide "${rps_of[three]}" "${rps_of[one]}")")
  cache_ratios+=("$(divide "${rps_of[cached]}" "${rps_of[own]}")")
  echo "$line"
  echo "  two / one ${two_ratios[-1]}, three / one ${three_ratios[-1]}, cached / own ${cache_ratios[-1]}"
done
echo "medians: two / one $(median "${two_ratios[@]}"), three / one $(median "${three_ratios[@]}") (at least 2.5)," \
     "cached / own $(median "${cache_ratios[@]}") (at least 0.9)"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
