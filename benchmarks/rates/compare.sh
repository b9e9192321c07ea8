#!/usr/bin/env bash
# vantelle-rates side by side with nginx answering the same reply bytes, and
# under the crowds and hostile clients its bounds are for. Prints the figures
# that BENCHMARKS.md records; each is a ratio or a bound met in this one run,
# so that the machine's state of the moment weighs on both sides. Not a test:
# its numbers depend on the machine.
#
#   benchmarks/rates/compare.sh [ROUNDS]      (default 3 rounds of wrk)
#
# As root it installs Debian's nginx-light and wrk. With two or more cores
# the servers run on core 0 and the clients on core 1 (taskset); the server
# has one thread (--threads 1), as nginx has one worker.
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/deps.sh
vantelle_install_missing nginx-light wrk python3 procps util-linux

rounds=${1:-3}
build=build/bench-linux
cmake --preset linux -B "$build" -DCMAKE_BUILD_TYPE=Release -DVANTELLE_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j 2 --target vantelle-rates >/dev/null
server=$build/tools/rates/vantelle-rates
load=benchmarks/rates/hostile_load.py

# Prefixes of the commands (not functions, so that $! is the server's own pid).
on_server=()
on_client=()
if [ "$(nproc)" -ge 2 ]; then
  on_server=(taskset -c 0)
  on_client=(taskset -c 1)
fi
ulimit -n "$(ulimit -Hn)"

. benchmarks/rates/bench_support.sh

divide() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f\n", a / b }'; }
rss() { awk '/^VmRSS/ { print $2 }' "/proc/$1/status"; }

target="/microservice/currency?fromCurrency=CNY&toCurrency=USD&amount=100"
body='{"errNum":0,"errMsg":"success","retData":{"date":"2026-02-20","time":"16:00:00","fromCurrency":"CNY","amount":100,"toCurrency":"USD","currency":0.144746,"convertedamount":14.47}}'

# nginx: one worker, the same body, Content-Type, keep-alive time and request
# count; it adds Server and Date, which it cannot leave out. Both servers log
# every request to a file.
nginx_port=$(free_port)
cat >"$work/nginx.conf" <<CONF
worker_processes 1;
daemon off;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 16384; }
http {
  access_log $work/nginx-access.log;
  server_tokens off;
  keepalive_timeout 5s 5s;
  keepalive_requests 100;
  server {
    listen 127.0.0.1:$nginx_port;
    location / {
      default_type "application/json; charset=utf-8";
      return 200 '$body';
    }
  }
}
CONF
"${on_server[@]}" nginx -c "$work/nginx.conf" -p "$work" &
pids+=($!)

rates_port=$(free_port)
"${on_server[@]}" "$server" --listen "127.0.0.1:$rates_port" --threads 1 --source none --data-dir "$work/data" 2>"$work/rates.log" &
rates_pid=$!
pids+=($rates_pid)
for _ in $(seq 100); do
  grep -q 'listening on' "$work/rates.log" && (exec 3<>"/dev/tcp/127.0.0.1/$nginx_port") 2>/dev/null && break
  sleep 0.1
done
grep -q 'listening on' "$work/rates.log" || { cat "$work/rates.log" >&2; exit 1; }

echo "machine: $(nproc) cores, load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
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

echo "vantelle-rates resident memory after start-up: $(rss "$rates_pid") kB"

echo
echo "== throughput: wrk -t2 -c64 -d10s --latency, $rounds rounds, nginx then vantelle-rates"
for port in "$nginx_port" "$rates_port"; do
  "${on_client[@]}" wrk -t2 -c64 -d2s "http://127.0.0.1:$port$target" >/dev/null
done
# wrk writes latencies as 850.00us, 2.61ms or 1.02s.
ms() { case "$1" in *us) divide "${1%us}" 1000 ;; *ms) echo "${1%ms}" ;; *s) divide "${1%s}" 0.001 ;; esac; }
ratios=()
p99ratios=()
for round in $(seq "$rounds"); do
  "${on_client[@]}" wrk -t2 -c64 -d10s --latency "http://127.0.0.1:$nginx_port$target" >"$work/nginx.wrk"
  "${on_client[@]}" wrk -t2 -c64 -d10s --latency "http://127.0.0.1:$rates_port$target" >"$work/rates.wrk"
  read -r n_rps n_p99 n_non n_sock < <(figures "$work/nginx.wrk")
  read -r r_rps r_p99 r_non r_sock < <(figures "$work/rates.wrk")
  ratio=$(divide "$r_rps" "$n_rps")
  p99ratio=$(divide "$(ms "$r_p99")" "$(ms "$n_p99")")
  ratios+=("$ratio")
  p99ratios+=("$p99ratio")
  echo "round $round: nginx $n_rps req/s p99 $n_p99 (non-2xx $n_non, socket errors $n_sock);" \
       "vantelle-rates $r_rps req/s p99 $r_p99 (non-2xx $r_non, socket errors $r_sock);" \
       "req/s ratio $ratio, p99 ratio $p99ratio"
done
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "median of the rounds: req/s ratio $(median "${ratios[@]}") (at least 0.8), p99 ratio $(median "${p99ratios[@]}") (at most 2)"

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
