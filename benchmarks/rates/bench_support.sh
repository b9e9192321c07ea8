# What the rates benchmarks share, sourced by compare.sh and fleet.sh: a
# scratch folder and the processes started, both gone at the end; free
# loopback ports; and the figures of a wrk report.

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

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

wait_for_port() {
  for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
    sleep 0.1
  done
  echo "nothing listens on $1" >&2
  return 1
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
