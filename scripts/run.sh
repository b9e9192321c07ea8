#!/usr/bin/env bash
# Runs the tool on a fresh Debian machine: installs what is missing (as root),
# builds the native and the Windows preset, starts the rates service
# vantelle-rates on 127.0.0.1:8631 and Vantelle.exe under Wine on the current
# display. Without a display it uses a virtual one, converts once with the
# default choices, writes a screenshot into build/, says where, and closes the
# tool. The service stops when the tool has closed.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
vantelle_install_missing x11-utils xdotool

jobs=$(nproc)
echo "=== build: linux"
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$jobs" --target vantelle-rates vantelle-convert
echo "=== build: windows"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs" --target Vantelle vantelle-convert

server=build/linux/tools/rates/vantelle-rates
tool=build/windows/app/Vantelle.exe
server_log=build/vantelle-rates.log
server_pid=
VANTELLE_XVFB_PID=
finish() {
  if [ -n "$server_pid" ]; then
    kill -TERM "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  if [ -n "$VANTELLE_XVFB_PID" ]; then
    kill "$VANTELLE_XVFB_PID" 2>/dev/null || true
  fi
}
trap finish EXIT

"$server" --listen 127.0.0.1:8631 2>"$server_log" &
server_pid=$!
until grep -q 'listening on' "$server_log"; do
  if ! kill -0 "$server_pid" 2>/dev/null; then
    server_pid=
    echo "vantelle-rates did not start:" >&2
    cat "$server_log" >&2
    exit 1
  fi
  sleep 0.1
done
grep 'rates of' "$server_log"
echo "vantelle-rates: http://127.0.0.1:8631/ (access log: $server_log)"

virtual=yes
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  virtual=no
fi
vantelle_ensure_display

export WINEPREFIX=$PWD/build/windows/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
. cmake/wine-prefix-version.sh
vantelle_prefix_ready "$WINEPREFIX" || cmake/wine-prefix.sh "$WINEPREFIX"

wine "$tool" &
tool_pid=$!

if [ "$virtual" = yes ]; then
  # The window's caption is the title followed by the version text.
  for _ in $(seq 600); do
    xwininfo -root -tree 2>/dev/null | grep -q '"Vantelle1\.' && break
    kill -0 "$tool_pid" 2>/dev/null || break
    sleep 0.1
  done
  sleep 2
  # One conversion with the default choices, so the picture shows real figures:
  # the exit button has the focus at start, and four tabs reach "兑换".
  window=$(xdotool search --name '^Vantelle1\.' 2>/dev/null | head -n 1 || true)
  if [ -n "$window" ]; then
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    xdotool key --delay 100 Tab Tab Tab Tab space
    sleep 3
  fi
  screenshot=$PWD/build/vantelle-screenshot.png
  import -window root "$screenshot"
  echo "screenshot of the virtual display: $screenshot"
  kill "$tool_pid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
fi
wait "$tool_pid" 2>/dev/null || true
