#!/usr/bin/env bash
# Makes a Wine prefix ready for the tests and the tool: booted once, with the
# window font "微软雅黑" replaced by a CJK font that Debian ships, and the
# window test programs' windows left unmanaged (see below). The marker file
# holds the version of these settings; a prefix of an older one is made
# ready again.
set -euo pipefail
export WINEPREFIX=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/wine-prefix-version.sh"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
wineboot -i >/dev/null 2>&1 || true
reg=$(mktemp --suffix=.reg)
# The system's own UI font (the status bar's) has no CJK letters; a font link
# lends it those of the CJK font, as Windows links its UI fonts. REG_MULTI_SZ
# is written as hex(7): the UTF-16LE units of the list, ending in two NULs.
cjk_link=$(printf 'wqy-zenhei.ttc,WenQuanYi Zen Hei\0\0' | iconv -f UTF-8 -t UTF-16LE |
  od -An -v -tx1 | tr -s ' \n' ',' | sed 's/^,//; s/,$//')
# regedit wants UTF-16 with the version 5 header; the old ANSI form mangles the name.
{
  printf 'Windows Registry Editor Version 5.00\r\n\r\n'
  printf '[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n"微软雅黑"="WenQuanYi Zen Hei"\r\n\r\n'
  printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink]\r\n'
  printf '"Tahoma"=hex(7):%s\r\n' "$cjk_link"
  # The virtual display of the tests has no window manager. For a managed
  # window Wine waits for one, up to two seconds each time a window is
  # hidden or destroyed, and leaves activation and focus to X, which moves
  # them as it likes; unmanaged windows are shown, activated and focused by
  # Wine itself, at once. Only the test programs: the tool stays managed.
  for program in ui_window_test.exe app_startup_test.exe app_missing_style_test.exe; do
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\AppDefaults\\%s\\X11 Driver]\r\n"Managed"="N"\r\n\r\n' "$program"
  done
} | iconv -f UTF-8 -t UTF-16 >"$reg"
wine regedit /S "$(winepath -w "$reg")" >/dev/null 2>&1
rm -f "$reg"
wineserver -w
echo "$VANTELLE_PREFIX_VERSION" >"$WINEPREFIX/.vantelle-ready"
