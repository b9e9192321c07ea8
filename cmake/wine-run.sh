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
exec wine "$exe" "$@"
