#!/usr/bin/env bash
# Makes a Wine prefix ready for the tests and the tool: booted once, with the
# window font "微软雅黑" replaced by a CJK font that Debian ships.
set -euo pipefail
export WINEPREFIX=$1
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
wineboot -i >/dev/null 2>&1 || true
reg=$(mktemp --suffix=.reg)
# regedit wants UTF-16 with the version 5 header; the old ANSI form mangles the name.
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n"微软雅黑"="WenQuanYi Zen Hei"\r\n' |
  iconv -f UTF-8 -t UTF-16 >"$reg"
wine regedit /S "$(winepath -w "$reg")" >/dev/null 2>&1
rm -f "$reg"
wineserver -w
touch "$WINEPREFIX/.vantelle-ready"
