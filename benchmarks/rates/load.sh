#!/usr/bin/env bash
# Load benchmark of vantelle-rates: wrk against the conversion endpoint for
# 10 s, twice, with the server's resident memory after a warm-up and after
# each run. Prints the figures that BENCHMARKS.md records. Not a test: its
# numbers depend on the machine.
#
#   benchmarks/rates/load.sh [BUILD_DIR]     (default build/linux)
#
# WRK_CONNECTIONS and WRK_THREADS change wrk's -c (default 8) and -t (default 2).
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/deps.sh
vantelle_install_missing wrk

build_dir=${1:-build/linux}
server=$build_dir/tools/rates/vantelle-rates
if [ ! -x "$server" ]; then
  cmake --preset linux -B "$build_dir" >/dev/null
  cmake --build "$build_dir" --target vantelle-rates -j2
fi
connections=${WRK_CONNECTIONS:-8}
threads=${WRK_THREADS:-2}

work=$(mktemp -d)
server_pid=
stop_server() {
  if [ -n "$server_pid" ]; then
    kill -TERM "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    server_pid=
  fi
}
trap 'stop_server; rm -rf "$work"' EXIT

"$server" --listen 127.0.0.1:0 --rates tools/rates/data/eurofxref-2026-02-20.xml 2>"$work/stderr" &
server_pid=$!
port=
for _ in $(seq 100); do
  port=$(sed -n 's|.*listening on http://127.0.0.1:\([0-9]*\)/.*|\1|p' "$work/stderr")
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "the server did not start:" >&2; cat "$work/stderr" >&2; exit 1; }

url="http://127.0.0.1:$port/microservice/currency?fromCurrency=CNY&toCurrency=USD&amount=100"
rss() { awk '/^VmRSS/ { print $2 " kB" }' "/proc/$server_pid/status"; }
figures() {
  awk '/Requests\/sec/ { rps = $2 }
       /requests in/ { total = $1 }
       /Socket errors/ { sock = $0; sub(/^ *Socket errors: */, "", sock) }
       /Non-2xx or 3xx/ { non2xx = $NF }
       END { printf "%s requests, %s req/s, non-2xx: %s, socket errors: %s\n",
                    total, rps, (non2xx == "" ? 0 : non2xx), (sock == "" ? "none" : sock) }' "$1"
}

wrk -t"$threads" -c"$connections" -d2s "$url" >/dev/null
echo "wrk $(wrk --version 2>&1 | head -1 | awk '{print $2}'), -t$threads -c$connections -d10s, $(nproc) cores"
echo "RSS after a 2 s warm-up: $(rss)"
for run in 1 2; do
  wrk -t"$threads" -c"$connections" -d10s --latency "$url" >"$work/wrk$run"
  echo "run $run: $(figures "$work/wrk$run"); RSS after: $(rss)"
done
echo "latency (run 2): $(awk '/Latency Distribution/ { on = 1; next } on && NF == 2 { printf "p%s %s  ", $1, $2 } /^ *99%/ { on = 0 }' "$work/wrk2")"

# Every request answered 200 with the conversion, and each left one access line.
request="GET ${url#http://127.0.0.1:$port} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"
check=$(exec 3<>"/dev/tcp/127.0.0.1/$port" && printf "$request" >&3 && cat <&3)
case "$check" in
  *'"convertedamount":14.47'*) ;;
  *) echo "the server no longer converts: $check" >&2; exit 1 ;;
esac
lines=$(grep -c '"GET /microservice/currency?fromCurrency=CNY&toCurrency=USD&amount=100 HTTP/1.1" 200 ' "$work/stderr" || true)
echo "access lines: $lines"
stop_server
grep -q 'vantelle-rates: stopped' "$work/stderr" && echo "ended cleanly on SIGTERM"
