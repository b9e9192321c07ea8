#!/usr/bin/env bash
# Runs the benchmarks side by side and prints each figure as a ratio measured
# in the same run (BENCHMARKS.md records them). As root it installs what is
# missing. `bash scripts/bench.sh [native|windows|all]`, all by default:
#   native   JSON reading, one exchange, 16 MiB replies (Google Benchmark),
#            and a 15 MiB reply through vantelle-convert against curl
#   windows  the results area and start-up, under Wine on a virtual display
# when there is no display. Extra arguments go to the native benchmark program.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
vantelle_install_missing libbenchmark-dev rapidjson-dev libcurl4-openssl-dev curl x11-utils

part=${1:-all}
[ $# -gt 0 ] && shift
native=build/bench-linux
windows=build/bench-windows

if [ "$part" = native ] || [ "$part" = all ]; then
  cmake --preset linux -B "$native" -DCMAKE_BUILD_TYPE=Release -DVANTELLE_BENCHMARKS=ON >/dev/null
  cmake --build "$native" -j 2 --target native_bench canned_reply_server vantelle-convert
  echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
  "$native/benchmarks/native_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_min_time=0.5 --benchmark_color=false "$@"
  bash benchmarks/large_reply_process.sh "$native"
  echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
fi

if [ "$part" = windows ] || [ "$part" = all ]; then
  cmake --preset windows -B "$windows" -DVANTELLE_BENCHMARKS=ON >/dev/null
  cmake --build "$windows" -j 2 --target Vantelle results_area_bench bare_window startup_bench
  VANTELLE_XVFB_PID=
  vantelle_ensure_display
  trap '[ -n "$VANTELLE_XVFB_PID" ] && kill "$VANTELLE_XVFB_PID" 2>/dev/null; true' EXIT
  export WINEPREFIX=$PWD/$windows/wineprefix
  winpath() { printf 'Z:%s' "$(realpath "$1" | tr / '\\')"; }
  cmake/wine-run.sh "$windows/benchmarks/results_area_bench.exe"
  cmake/wine-run.sh "$windows/benchmarks/startup_bench.exe" 15 \
    "$(winpath "$windows/app/Vantelle.exe")" "$(winpath "$windows/benchmarks/bare_window.exe")"
  wineserver -k 2>/dev/null || true
fi
