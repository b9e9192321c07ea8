#!/usr/bin/env bash
# The whole-process figure of a large reply: vantelle-convert reading a
# 15 MiB conversion reply (retData first, then a long history of records)
# from a loopback server, against curl downloading the same reply to
# /dev/null. The two take turns, one run each per round after one warm-up
# each; each time is the median of the rounds, the ratio the median of the
# rounds' ratios. Public tools only: bash's clock and curl.
#
#   benchmarks/large_reply_process.sh [BUILD_DIR [ROUNDS]]   (build/bench-linux, 21)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/bench-linux}
rounds=${2:-21}
convert=$build/tools/convert/vantelle-convert
server=$build/benchmarks/canned_reply_server
body_bytes=$((15 * 1024 * 1024))

coproc SERVER { exec "$server" "$body_bytes"; }
server_in=${SERVER[1]}
read -r -u "${SERVER[0]}" _ port
host=127.0.0.1:$port
url="http://$host/microservice/currency?fromCurrency=CNY&toCurrency=USD&amount=100"

# Both must really do the work: a conversion printed, every byte downloaded.
"$convert" --host "$host" CNY USD 100 | grep -q '可兑换' || { echo "vantelle-convert gave no conversion" >&2; exit 1; }
got=$(curl -s --noproxy '*' -o /dev/null -w '%{size_download}' "$url")
[ "$got" -ge "$body_bytes" ] || { echo "curl downloaded $got bytes" >&2; exit 1; }

elapsed_us() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null
  local end=$EPOCHREALTIME
  echo $(( (${end/./} - ${start/./}) ))
}
pairs=()
for _ in $(seq "$rounds"); do
  ours=$(elapsed_us "$convert" --host "$host" CNY USD 100)
  theirs=$(elapsed_us curl -s --noproxy '*' -o /dev/null "$url")
  pairs+=("$ours $theirs")
done
exec {server_in}>&-
wait "$SERVER_PID" 2>/dev/null || true

printf '%s\n' "${pairs[@]}" | awk -v target=2.0 '
  function median(a, n,   i, j, t) {
    for (i = 2; i <= n; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  { n++; ours[n] = $1; theirs[n] = $2; ratio[n] = $1 / $2 }
  END {
    r = median(ratio, n)
    printf "  Process      15MiB      vantelle-convert %.1f ms / curl %.1f ms = %.2f (target <= %.2f: %s)\n",
           median(ours, n) / 1000, median(theirs, n) / 1000, r, target, r <= target ? "met" : "missed"
  }'
