#!/usr/bin/env bash
# Runs every test: installs what is missing (as root), builds the native, the
# sanitizer and the Windows preset and the Windows packages, and runs all
# their tests, the Windows ones under Wine on a virtual display of their own.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
vantelle_install_missing x11-utils clang-format

status=0
echo "=== formatting"
bash scripts/check-format.sh || status=1

jobs=$(nproc)
for preset in linux linux-asan windows; do
  echo "=== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done
echo "=== packages: windows"
# The setup program and the zip, which the install round trip test takes.
cmake --build --preset windows --target package -j "$jobs"

for preset in linux linux-asan; do
  echo "=== tests: $preset"
  ctest --preset "$preset" -j "$jobs" || status=1
done

echo "=== tests: windows (Wine)"
VANTELLE_XVFB_PID=
# A display of their own: the window tests activate windows and take the
# keyboard focus, which must not meet a user's desktop or another run's.
vantelle_start_display
trap '[ -n "$VANTELLE_XVFB_PID" ] && kill "$VANTELLE_XVFB_PID" 2>/dev/null; true' EXIT
export WINEPREFIX=$PWD/build/windows/wineprefix
. cmake/wine-prefix-version.sh
vantelle_prefix_ready "$WINEPREFIX" || cmake/wine-prefix.sh "$WINEPREFIX"
# The rates program's tests make consoles and run without a display, in a
# prefix of their own, so that a desktop they start never serves the window
# tests (tests/rates/CMakeLists.txt).
console_prefix=$PWD/build/windows/wineprefix-console
vantelle_prefix_ready "$console_prefix" || DISPLAY= cmake/wine-prefix.sh "$console_prefix"
# Start each prefix's Wine server and Wine's own services now, outside CTest:
# started by the first test, they would inherit its output pipe and CTest
# would wait for them to end.
start_wine() {
  wineserver -p 60 || true
  WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}
start_wine
DISPLAY= WINEPREFIX=$console_prefix start_wine
ctest --preset windows -j "$jobs" || status=1
wineserver -k 2>/dev/null || true
WINEPREFIX=$console_prefix wineserver -k 2>/dev/null || true
exit $status
