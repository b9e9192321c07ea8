#!/usr/bin/env bash
# vantelle-rates side by side with nginx answering the same reply bytes, and
# under the crowds and hostile clients its bounds are for. Prints the figures
# that BENCHMARKS.md records; each is a ratio or a bound met in this one run,
# so that the machine's state of the moment weighs on both sides. Not a test:
# its numbers depend on the machine.
#
#   benchmarks/rates/compare.sh [ROUNDS]      (default 3 rounds of wrk a row)
#
# As root it installs Debian's nginx-light and wrk. The servers run on the
# lower half of the cores, the clients (wrk, hostile_load.py) on the upper
# half (taskset). Throughput is measured at 1, 2 and 4 threads, as far as the
# lower half has cores: vantelle-rates --threads N, then nginx with N workers
# (worker_processes N), each alone on the same N cores. The other figures
# are of one instance with one thread on the first core.
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/deps.sh
vantelle_install_missing nginx-light wrk python3 procps util-linux

rounds=${1:-3}
load=benchmarks/rates/hostile_load.py
ulimit -n "$(ulimit -Hn)"

. benchmarks/rates/bench_support.sh

# Prefixes of the commands (not functions, so that $! is the server's own pid).
total=$(nproc)
half=$((total / 2))
on_server=()
on_client=()
wrk_threads=2
if [ "$total" -ge 2 ]; then
  on_server=(taskset -c 0)
  on_client=(taskset -c "$(cores "$half" $((total - half)))")
  wrk_threads=$((total - half < 4 ? total - half : 4))
  [ "$wrk_threads" -ge 2 ] || wrk_threads=2
fi

rss() { awk '/^VmRSS/ { print $2 }' "/proc/$1/status"; }

# Starts vantelle-rates with THREADS threads on CORES, logging to LOG; its
# pid in rates_pid, its port in rates_port.
start_rates() {
  rates_port=$(free_port)
  taskset -c "$2" "$server" --listen "127.0.0.1:$rates_port" --threads "$1" --source none \
    --data-dir "$work/data" 2>"$3" &
  rates_pid=$!
  pids+=($rates_pid)
  for _ in $(seq 100); do
    grep -q 'listening on' "$3" && return 0
    sleep 0.1
  done
  cat "$3" >&2
  return 1
}

# Starts nginx with WORKERS workers on CORES, answering every request with
# the reply of the instance on REPLY_PORT (nginx_answer), with the same
# keep-alive time (5 s) and request count (100), and logging each request to
# a file; its pid in nginx_pid, its port in nginx_port.
start_nginx() {
  nginx_port=$(free_port)
  local conf=$work/nginx-$1.conf answer
  answer=$(nginx_answer "$3")
  mkdir -p "$work/nginx-$1"
  cat >"$conf" <<CONF
worker_processes $1;
daemon off;
pid $work/nginx-$1/nginx.pid;
error_log $work/nginx-$1/error.log;
events { worker_connections 16384; }
http {
  access_log $work/nginx-$1/access.log;
  server_tokens off;
  keepalive_timeout 5s 5s;
  keepalive_requests 100;
  client_body_temp_path $work/nginx-$1;
  proxy_temp_path $work/nginx-$1;
  fastcgi_temp_path $work/nginx-$1;
  uwsgi_temp_path $work/nginx-$1;
  scgi_temp_path $work/nginx-$1;
  server {
    listen 127.0.0.1:$nginx_port;
    location / {
      $answer
    }
  }
}
CONF
  taskset -c "$2" nginx -c "$conf" -p "$work/nginx-$1" -e "$work/nginx-$1/error.log" &
  nginx_pid=$!
  pids+=($nginx_pid)
  wait_for_port "$nginx_port"
}

# The instance of the figures after throughput, one thread on the first core.
start_rates 1 0 "$work/rates.log"
single_pid=$rates_pid
single_port=$rates_port

echo "machine: $total cores ($(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //')), load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "wrk $(wrk --version 2>&1 | head -1 | awk '{print $2}'), $(nginx -v 2>&1 | sed 's/.*: //'), vantelle-rates Release"
echo
echo "== start-up: vantelle-rates --check (the whole history), beside gzip -dc of the same file"
time_of() { python3 - "$@" <<'PY'
import statistics, subprocess, sys, time
runs = []
for _ in range(11):
    start = time.perf_counter()
    subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    runs.append((time.perf_counter() - start) * 1000)
print("%.1f" % statistics.median(runs))
PY
}
check_ms=$(time_of "$server" --check --source none --data-dir "$work/data")
gzip_ms=$(time_of gzip -dc "$(dirname "$server")/eurofxref-hist.csv.gz")
echo "median of 11: vantelle-rates --check $check_ms ms, gzip -dc $gzip_ms ms, ratio $(divide "$check_ms" "$gzip_ms")"

echo "vantelle-rates resident memory after start-up: $(rss "$single_pid") kB"

echo
echo "== throughput: wrk -t$wrk_threads -c64 -d10s --latency on cores ${on_client[2]:-any}, $rounds rounds a row;" \
     "vantelle-rates --threads N, then nginx with N workers, each on cores 0 to N-1"
for threads in 1 2 4; do
  [ "$threads" -le "$half" ] || [ "$threads" -eq 1 ] || continue
  server_cores=$(cores 0 "$threads")
  start_rates "$threads" "$server_cores" "$work/rates-$threads.log"
  start_nginx "$threads" "$server_cores" "$rates_port"
  for port in "$rates_port" "$nginx_port"; do
    "${on_client[@]}" wrk -t"$wrk_threads" -c64 -d2s "http://127.0.0.1:$port$target" >/dev/null
  done
  ratios=()
  p99ratios=()
  for round in $(seq "$rounds"); do
    "${on_client[@]}" wrk -t"$wrk_threads" -c64 -d10s --latency "http://127.0.0.1:$rates_port$target" >"$work/rates.wrk"
    "${on_client[@]}" wrk -t"$wrk_threads" -c64 -d10s --latency "http://127.0.0.1:$nginx_port$target" >"$work/nginx.wrk"
    read -r n_rps n_p99 n_non n_sock < <(figures "$work/nginx.wrk")
    read -r r_rps r_p99 r_non r_sock < <(figures "$work/rates.wrk")
    ratio=$(divide "$r_rps" "$n_rps")
    p99ratio=$(divide "$(ms "$r_p99")" "$(ms "$n_p99")")
    ratios+=("$ratio")
    p99ratios+=("$p99ratio")
    echo "$threads threads, round $round: vantelle-rates $r_rps req/s p99 $r_p99 (non-2xx $r_non, socket errors $r_sock);" \
         "nginx $n_rps req/s p99 $n_p99 (non-2xx $n_non, socket errors $n_sock);" \
         "req/s ratio $ratio, p99 ratio $p99ratio"
  done
  echo "$threads threads, median of the rounds: req/s ratio $(median "${ratios[@]}") (at least 0.9)," \
       "p99 ratio $(median "${p99ratios[@]}") (at most 1.5)"
  stop_processes "$rates_pid" "$nginx_pid"
done
rates_pid=$single_pid
rates_port=$single_port

echo
echo "== 1000 idle connections holding half a request head, a normal request beside them"
"${on_client[@]}" python3 "$load" idle-heads "$rates_port" 1000
echo "resident memory after: $(rss "$rates_pid") kB"

echo
echo "== 5000 open keep-alive connections"
"${on_client[@]}" python3 "$load" keep-alive "$rates_port" 5000
echo "resident memory after: $(rss "$rates_pid") kB"

echo
echo "== a 256 MB stream of header lines"
"${on_client[@]}" python3 "$load" header-stream "$rates_port" "$rates_pid" 256

echo
echo "== 60 s soak: wrk -t2 -c64 -d60s, resident memory every 5 s"
"${on_client[@]}" wrk -t2 -c64 -d2s "http://127.0.0.1:$rates_port$target" >/dev/null
samples=()
"${on_client[@]}" wrk -t2 -c64 -d60s --latency "http://127.0.0.1:$rates_port$target" >"$work/soak.wrk" &
soak=$!
for _ in $(seq 12); do
  sleep 5
  samples+=("$(rss "$rates_pid")")
done
wait "$soak"
read -r s_rps s_p99 s_non s_sock < <(figures "$work/soak.wrk")
lowest=$(printf '%s\n' "${samples[@]}" | sort -n | head -1)
highest=$(printf '%s\n' "${samples[@]}" | sort -n | tail -1)
echo "$(awk '/requests in/ { print $1 }' "$work/soak.wrk") requests, $s_rps req/s, p99 $s_p99, non-2xx $s_non, socket errors $s_sock"
echo "resident memory (kB): ${samples[*]}; spread $((highest - lowest)) kB (at most 1024)"

echo
lines=$(grep -c '" 200 ' "$work/rates.log" || true)
echo "access lines written by vantelle-rates: $lines"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
