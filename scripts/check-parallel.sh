#!/usr/bin/env bash
# The check that every test passes at any parallelism, every time. Not part
# of the test command (it takes long): builds each preset asked for and runs
# its tests
#   - native presets: five times over in a random order, at -j 16 and at -j 2
#     (`--repeat until-fail:5`: a test that fails once fails the check; no
#     test is ever run again after a failure);
#   - windows: once at -j 16 under Wine, as the test command runs them (with
#     the packages, which the install round trip takes).
# Every run's result is written under build/check-parallel/, one log each,
# and summed up at the end.
#   check-parallel.sh [PRESET...]        default: linux linux-asan windows
# VANTELLE_BUILD_JOBS sets the build's parallelism (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
vantelle_install_missing x11-utils

presets=("$@")
[ ${#presets[@]} -ne 0 ] || presets=(linux linux-asan windows)
build_jobs=${VANTELLE_BUILD_JOBS:-$(nproc)}
logs=build/check-parallel
mkdir -p "$logs"
summary=()
status=0

# run NAME COMMAND...: runs the command with its output in NAME's log.
run() {
  local name=$1 result=passed
  shift
  echo "=== $name: $*"
  "$@" >"$logs/$name.log" 2>&1 || result=FAILED
  [ "$result" = passed ] || status=1
  summary+=("$result  $name  ($(grep -aE '^[0-9]+% tests passed' "$logs/$name.log" | tail -n 1))")
  echo "${summary[-1]}"
}

for preset in "${presets[@]}"; do
  echo "=== build: $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$build_jobs"
  case $preset in
    windows)
      cmake --build --preset windows --target package -j "$build_jobs"
      . scripts/windows-tests.sh
      run windows-j16 vantelle_windows_tests -j 16
      ;;
    *)
      for jobs in 16 2; do
        run "$preset-j$jobs" ctest --preset "$preset" -j "$jobs" --repeat until-fail:5 --schedule-random
      done
      ;;
  esac
done

echo "=== summary (logs in $logs)"
printf '%s\n' "${summary[@]}"
exit $status
