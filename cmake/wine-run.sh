#!/usr/bin/env bash
# Runs a Windows program of the cross build under Wine, in a prefix kept in the
# build tree (made on first use, with the CJK font replacement the window needs).
set -euo pipefail
exe=$1
shift
build_dir=${VANTELLE_WINE_BUILD_DIR:-$(cd "$(dirname "$exe")" && while [ ! -f CMakeCache.txt ] && [ "$PWD" != / ]; do cd ..; done; pwd)}
export WINEPREFIX=${WINEPREFIX:-$build_dir/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/wine-prefix-version.sh"
(
  flock 9
  if ! vantelle_prefix_ready "$WINEPREFIX"; then
    "$here/wine-prefix.sh" "$WINEPREFIX"
  fi
) 9>"$build_dir/.wineprefix.lock"
# The program's output goes through a file of its own, shown once it ends.
# The first program of a Wine server's session to need the desktop makes Wine
# start the desktop process, which inherits that program's output and holds
# it for as long as it lives: on CTest's pipe, the test would never end.
output=$(mktemp "${TMPDIR:-/tmp}/vantelle-wine-run.XXXXXX")
pid=
show_output() {
  cat "$output"
  rm -f "$output"
}
trap show_output EXIT
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; exit 143' TERM INT
# A background command would read /dev/null: the program keeps this input.
exec 3<&0
wine "$exe" "$@" <&3 3<&- >"$output" 2>&1 &
pid=$!
status=0
wait "$pid" || status=$?
exit $status
