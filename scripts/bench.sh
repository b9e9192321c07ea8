#!/usr/bin/env bash
# Runs the benchmarks side by side and prints each figure as a ratio measured
# in the same run (BENCHMARKS.md records them). As root it installs what is
# missing. `bash scripts/bench.sh [native|windows|all]`, all by default:
#   native   JSON reading, one exchange, 16 MiB replies (Google Benchmark),
#            and a 15 MiB reply through vantelle-convert against curl
#   windows  the window's cost per conversion against the bare yardstick, the
#            results area, start-up against its floor, and the window
#            opened through the starter against Vantelle.exe alone, under
#            Wine on a virtual display when there is no display
# Extra arguments go to the native benchmark program.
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
  # The conversion benchmark answers the programs' queries itself, on this port.
  cmake --preset windows -B "$windows" -DVANTELLE_BENCHMARKS=ON \
    -DConversionServiceHost=127.0.0.1:18631 >/dev/null
  cmake --build "$windows" -j 2 --target Vantelle results_area_bench bare_window startup_floor \
    startup_bench conversion_yardstick conversion_click_bench vantelle-start vantelle-rates \
    bare_starter
  VANTELLE_XVFB_PID=
    vantelle_start_display
  trap '[ -n "$VANTELLE_XVFB_PID" ] && kill "$VANTELLE_XVFB_PID" 2>/dev/null; true' EXIT
  export WINEPREFIX=$PWD/$windows/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  . cmake/wine-prefix-version.sh
  vantelle_prefix_ready "$WINEPREFIX" || cmake/wine-prefix.sh "$WINEPREFIX"
  # No window manager on the virtual display: every program's windows are
  # unmanaged, so that no close waits two seconds for one (cmake/wine-prefix.sh).
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  winpath() { printf 'Z:%s' "$(realpath "$1" | tr / '\\')"; }
  vantelle=$(winpath "$windows/app/Vantelle.exe")
  echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
  cmake/wine-run.sh "$windows/benchmarks/conversion_click_bench.exe" 3 150 "$vantelle" \
    "$(winpath "$windows/benchmarks/conversion_yardstick.exe")"
  echo "start-up against the floor (the program's manifest, icon, COM and its 16 stock controls):"
  cmake/wine-run.sh "$windows/benchmarks/startup_bench.exe" 15 "$vantelle" \
    "$(winpath "$windows/benchmarks/startup_floor.exe")" 1.2 1.1
  echo "for reference, against the bare window and the conversion yardstick:"
  cmake/wine-run.sh "$windows/benchmarks/startup_bench.exe" 15 "$vantelle" \
    "$(winpath "$windows/benchmarks/bare_window.exe")" - - | sed -n '3,6p'
  cmake/wine-run.sh "$windows/benchmarks/startup_bench.exe" 15 "$vantelle" \
    "$(winpath "$windows/benchmarks/conversion_yardstick.exe")" - - | sed -n '3,6p'
  # The window through the starter while the service answers, against the
  # same Vantelle.exe started alone: the starter finds its programs beside
  # itself, as in an installation. The service serves the shipped history
  # and fetches nothing (only loopback traffic here).
  started=$windows/starter-bench
  mkdir -p "$started"
  cp "$windows/app/Vantelle.exe" "$windows/tools/start/vantelle-start.exe" \
    "$windows/tools/rates/vantelle-rates.exe" "$windows/tools/rates/eurofxref-hist.csv.gz" \
    "$windows/benchmarks/bare_starter.exe" "$started/"
  wine "$started/vantelle-rates.exe" --windowless --listen 127.0.0.1:18631 --source none \
    </dev/null >/dev/null 2>&1 &
  service_answers() {
    timeout 5 bash -c 'exec 3<>/dev/tcp/127.0.0.1/18631 &&
      printf "GET /healthz HTTP/1.0\r\n\r\n" >&3 && grep -q "^ok" <&3' 2>/dev/null
  }
  for _ in $(seq 300); do service_answers && break; sleep 0.1; done
  service_answers || { echo "the rates service does not answer on 127.0.0.1:18631" >&2; exit 1; }
  echo "the window through the starter (the service answering) against Vantelle.exe alone:"
  cmake/wine-run.sh "$windows/benchmarks/startup_bench.exe" 15 "$(winpath "$started/vantelle-start.exe")" \
    "$(winpath "$started/Vantelle.exe")" 1.1 -
  echo "the least any starter costs (it opens Vantelle.exe and nothing else), against Vantelle.exe alone:"
  cmake/wine-run.sh "$windows/benchmarks/startup_bench.exe" 15 "$(winpath "$started/bare_starter.exe")" \
    "$(winpath "$started/Vantelle.exe")" - - | sed -n '2,4p'
  wine "$started/vantelle-rates.exe" --stop </dev/null >/dev/null 2>&1
  cmake/wine-run.sh "$windows/benchmarks/results_area_bench.exe"
  echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
  wineserver -k 2>/dev/null || true
fi
