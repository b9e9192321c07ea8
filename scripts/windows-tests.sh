#!/usr/bin/env bash
# Sourced after scripts/deps.sh by the test command and by
# scripts/check-parallel.sh. vantelle_windows_tests CTEST_ARGUMENTS... runs
# the Windows build's tests under Wine with `ctest --preset windows` and
# those arguments, on a virtual display of their own, in the two prefixes
# the tests use on purpose, and returns CTest's status.
# Called where a failure is looked at (`|| status=1`), the body runs without
# `set -e`: each step that must work says so itself.
vantelle_windows_tests() (
  VANTELLE_XVFB_PID=
  server_log=$(mktemp)
  # A display of their own: the window tests activate windows and take the
  # keyboard focus, which must not meet a user's desktop or another run's.
  vantelle_start_display || return 1
  trap '[ -n "$VANTELLE_XVFB_PID" ] && kill "$VANTELLE_XVFB_PID" 2>/dev/null; rm -f "$server_log"; true' EXIT
  export WINEPREFIX=$PWD/build/windows/wineprefix
  . cmake/wine-prefix-version.sh
  vantelle_prefix_ready "$WINEPREFIX" || cmake/wine-prefix.sh "$WINEPREFIX" || return 1
  # The rates program's tests make consoles and run without a display, in a
  # prefix of their own, so that a desktop they start never serves the window
  # tests (tests/rates/CMakeLists.txt).
  local console_prefix=$PWD/build/windows/wineprefix-console
  vantelle_prefix_ready "$console_prefix" || DISPLAY= cmake/wine-prefix.sh "$console_prefix" ||
    return 1
  # Start each prefix's Wine server and Wine's own services now, outside CTest:
  # started by the first test, they would inherit its output pipe and CTest
  # would wait for them to end. A Wine server writes, as it ends, a line for
  # each of its objects that something still held (`0x...:1: Thread id=...`):
  # Wine's own bookkeeping of processes that ended while a socket call of
  # theirs was still under way, no error of a test. What the servers say
  # goes to a log, shown after the tests without those lines.
  start_wine() {
    wineserver -p 60 2>>"$server_log" || cat "$server_log" >&2
    WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" wine cmd /c exit </dev/null >/dev/null 2>&1 || true
  }
  start_wine
  DISPLAY= WINEPREFIX=$console_prefix start_wine
  local status=0
  ctest --preset windows "$@" || status=$?
  local prefix
  for prefix in "$WINEPREFIX" "$console_prefix"; do
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    WINEPREFIX=$prefix wineserver -w 2>/dev/null || true
  done
  grep -Ev '^0x[0-9a-f]+:[0-9]+: ' "$server_log" >&2 || true
  return $status
)
