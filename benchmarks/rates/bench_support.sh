# What the rates benchmarks share, sourced by compare.sh and fleet.sh from the
# repository's root: the Release build of the server; a scratch folder and the
# processes started, both gone at the end; free loopback ports; cores of
# their own for each side; the reply that nginx is to answer itself; and the
# figures of a wrk report.

# The server, Release, in a build folder of the rates benchmarks' own.
rates_build=build/bench-rates
cmake --preset linux -B "$rates_build" -DCMAKE_BUILD_TYPE=Release -DVANTELLE_FLEET_TEST=OFF >/dev/null
cmake --build "$rates_build" -j 2 --target vantelle-rates >/dev/null
server=$(pwd)/$rates_build/tools/rates/vantelle-rates

work=$(mktemp -d)
pids=()
finish() {
  for pid in "${pids[@]}"; do
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap finish EXIT

# Ends the processes given, started earlier into pids, and waits for them.
stop_processes() {
  local pid
  for pid in "$@"; do
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

wait_for_port() {
  for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
    sleep 0.1
  done
  echo "nothing listens on $1" >&2
  return 1
}

# "FIRST-LAST" of COUNT cores from FIRST, for taskset -c.
cores() { echo "$1-$(($1 + $2 - 1))"; }

target="/microservice/currency?fromCurrency=CNY&toCurrency=USD&amount=100"

# The reply of an instance listening on PORT to the target, as nginx
# directives that answer it with the same bytes: its body in a return, and
# each header line that nginx does not write itself as an add_header. nginx
# writes Connection, Content-Length, Keep-Alive, Date and (default_type)
# Content-Type itself, and adds Server, which it cannot leave out.
nginx_answer() {
  python3 - "$1" "$target" <<'PY'
import http.client, sys
connection = http.client.HTTPConnection("127.0.0.1", int(sys.argv[1]), timeout=10)
connection.request("GET", sys.argv[2])
reply = connection.getresponse()
body = reply.read().decode()
if "'" in body or "\\" in body:
    sys.exit("the reply's body cannot be written as an nginx string: " + body)
own = {"connection", "content-length", "keep-alive", "content-type", "date"}
print('default_type "%s";' % reply.getheader("Content-Type"))
for name, value in reply.getheaders():
    if name.lower() not in own:
        print('add_header %s "%s" always;' % (name, value.replace('"', '\\"')))
print("return %d '%s';" % (reply.status, body))
PY
}

# A wrk --latency report as "REQ_PER_S P99 NON_2XX SOCKET_ERRORS".
figures() {
  awk 'BEGIN { p99 = "-" }
       /Requests\/sec/ { rps = $2 }
       /^ +99%/ { p99 = $2 }
       /Socket errors/ { sock = $0; sub(/^ *Socket errors: */, "", sock) }
       /Non-2xx or 3xx/ { non2xx = $NF }
       END { printf "%s %s %s %s\n", rps, p99, (non2xx == "" ? 0 : non2xx), (sock == "" ? "none" : sock) }' "$1"
}

divide() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f\n", a / b }'; }
# wrk writes latencies as 850.00us, 2.61ms or 1.02s.
ms() { case "$1" in *us) divide "${1%us}" 1000 ;; *ms) echo "${1%ms}" ;; *s) divide "${1%s}" 0.001 ;; esac; }
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
