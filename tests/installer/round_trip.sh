#!/usr/bin/env bash
# The packages' round trip under Wine, in a fresh prefix and on a display of
# its own: silent install (twice, the second over the first while its
# service runs), what it wrote, the service answering, the installed window
# converting once, the Start-menu shortcut's command starting the stopped
# service and a converting window, silent uninstall and nothing left; then
# the zip: its contents, its starter starting the service and opening the
# window, and opening the window when the service cannot be started.
# Every wait looks for a state, with a time-out. The service listens on
# 127.0.0.1:8631 (the window's build setting), in the network namespace of
# this test alone (below), so that no other program's port is ever met. The
# prefix and everything else the test writes are in a folder of this run's
# own in the build tree, removed when the test passes and kept, for a look,
# when it fails.
#   round_trip.sh SOURCE_DIR BUILD_DIR SETUP_EXE ZIP WINDOW_CHECK_EXE
set -euo pipefail
# The installed service fetches the ECB's rates as a user's would. Nothing of
# this test may leave the machine, so it runs in a network namespace of its
# own, which has nothing but a loopback interface (this needs root, as the
# test command has to install its packages).
# Its display is started first, outside that namespace: a display server
# looks for a free number by the sockets it can bind, and inside the
# namespace it would take the number of a display outside it, whose socket
# file it would then replace.
source_dir=$1 build_dir=$2 setup=$3 zip=$4 window_check=$5
if [ -z "${VANTELLE_ROUND_TRIP_NETWORK:-}" ]; then
  . "$source_dir/scripts/deps.sh"
  VANTELLE_XVFB_PID=
  trap '[ -n "$VANTELLE_XVFB_PID" ] && kill "$VANTELLE_XVFB_PID" 2>/dev/null; true' EXIT
  vantelle_start_display
  status=0
  VANTELLE_ROUND_TRIP_NETWORK=own unshare --net -- bash "$0" "$@" || status=$?
  exit $status
fi
ip link set lo up
version_dir=$(basename "$zip" .zip)
port=8631

fail() {
  echo "FAILED: $*" >&2
  exit 1
}
step() { echo "--- $*"; }

for file in "$setup" "$zip"; do
  [ -f "$file" ] || fail "$file is missing: build it with 'cmake --build --preset windows --target package'"
done

. "$source_dir/scripts/deps.sh"
work=$(mktemp -d "$build_dir/installer-round-trip.XXXXXX")
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  # Only what this test started: the service by its own stop request, then
  # this prefix's Wine server (the display is ended outside the namespace).
  if [ -n "${installed:-}" ] && [ -f "$installed/vantelle-rates.exe" ]; then
    wine "$installed/vantelle-rates.exe" --stop </dev/null >/dev/null 2>&1 || true
  fi
  if [ -n "${unpacked:-}" ] && [ -f "$unpacked/vantelle-rates.exe" ]; then
    wine "$unpacked/vantelle-rates.exe" --stop </dev/null >/dev/null 2>&1 || true
  fi
  wineserver -k 2>/dev/null || true
  if [ "$passed" = yes ]; then
    wineserver -w 2>/dev/null || true
    rm -rf "$work"
  else
    echo "the round trip's files are kept in $work" >&2
  fi
}
passed=no
trap cleanup EXIT
"$source_dir/cmake/wine-prefix.sh" "$WINEPREFIX"

# Whether the rates service answers its health page on the port.
answers() {
  local reply
  reply=$(timeout 5 bash -c "exec 3<>/dev/tcp/127.0.0.1/$port &&
    printf 'GET /healthz HTTP/1.0\r\n\r\n' >&3 && cat <&3" 2>/dev/null) || return 1
  [[ $reply == "HTTP/1.1 200"* && $reply == *$'\r\n\r\nok '* ]]
}
# wait_until SECONDS COMMAND...: true once COMMAND succeeds.
wait_until() {
  local limit=$1 started=$SECONDS
  shift
  until "$@"; do
    ((SECONDS - started < limit)) || return 1
    sleep 0.2
  done
}
not() { ! "$@"; }
win() { wine "$@" </dev/null 2>>"$work/wine.log"; }
reg_value() { win reg query "$1" /v "$2" | tr -d '\r' | awk -v name="$2" '$1 == name { $1 = ""; $2 = ""; sub(/^  /, ""); print }'; }
check_equal() {
  [ "$2" = "$3" ] || fail "$1: '$2', expected '$3'"
}

answers && fail "something answers on 127.0.0.1:$port already"

local_appdata=$(winepath -u "$(win cmd /c echo %LOCALAPPDATA% | tr -d '\r')")
appdata=$(winepath -u "$(win cmd /c echo %APPDATA% | tr -d '\r')")
installed=$local_appdata/Programs/Vantelle
installed_win=$(winepath -w "$installed")
data_dir=$local_appdata/Vantelle
shortcut="$appdata/Microsoft/Windows/Start Menu/Programs/Vantelle.lnk"
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantelle'
files=(Vantelle.exe vantelle-rates.exe vantelle-convert.exe vantelle-start.exe eurofxref-hist.csv.gz
       currency-snapshots.csv.gz README.txt)

step "silent install"
win "$setup" /S
wait_until 30 answers || fail "the service does not answer after the install"
step "silent install over the running installation"
win "$setup" /S
wait_until 30 answers || fail "the service does not answer after the second install"
# The earlier installation's service ended cleanly before its files went,
# and the new one was started.
check_equal "starts and stops in the log" \
  "$(grep -E '^vantelle-rates: (listening on|stopped)' "$data_dir/vantelle-rates.log" | tr -d '\r' | cut -c17-)" \
  "$(printf 'listening on http://127.0.0.1:%s/\nstopped\nlistening on http://127.0.0.1:%s/' $port $port)"

step "files, shortcut, logon value, Apps & Features entry"
for file in "${files[@]}" Uninstall.exe; do
  [ -f "$installed/$file" ] || fail "$installed/$file is missing"
done
for shipped in eurofxref-hist.csv.gz currency-snapshots.csv.gz; do
  cmp -s "$installed/$shipped" "$source_dir/tools/rates/data/$shipped" ||
    fail "the installed $shipped is not the shipped one"
done
[ -f "$shortcut" ] || fail "no Start-menu shortcut $shortcut"
check_equal "logon value" "$(reg_value "$run_key" Vantelle)" "\"$installed_win\\vantelle-start.exe\" --service"
expected_version=${version_dir#Vantelle-}
expected_version=${expected_version%-win64}
check_equal DisplayName "$(reg_value "$uninstall_key" DisplayName)" Vantelle
check_equal DisplayVersion "$(reg_value "$uninstall_key" DisplayVersion)" "$expected_version"
check_equal Publisher "$(reg_value "$uninstall_key" Publisher)" Vantelle
check_equal DisplayIcon "$(reg_value "$uninstall_key" DisplayIcon)" "$installed_win\\Vantelle.exe,0"
check_equal UninstallString "$(reg_value "$uninstall_key" UninstallString)" "\"$installed_win\\Uninstall.exe\""
check_equal QuietUninstallString "$(reg_value "$uninstall_key" QuietUninstallString)" \
  "\"$installed_win\\Uninstall.exe\" /S"
check_equal NoModify "$(reg_value "$uninstall_key" NoModify)" 0x1
check_equal NoRepair "$(reg_value "$uninstall_key" NoRepair)" 0x1
size=$(reg_value "$uninstall_key" EstimatedSize)
((size > 1000)) || fail "EstimatedSize is $size KB"
[ -s "$data_dir/vantelle-rates.log" ] || fail "the windowless service wrote no log in $data_dir"

step "a second start finds the service answering and starts none"
win "$installed/vantelle-start.exe" --service || fail "the starter failed while the service answers"
grep -q "another windowless" "$data_dir/vantelle-rates.log" && fail "the starter started a second service"
win "$installed/vantelle-rates.exe" --windowless --listen 127.0.0.1:0 &&
  fail "a second windowless service started"
grep -q "another windowless vantelle-rates runs already" "$data_dir/vantelle-rates.log" ||
  fail "the second windowless service did not say why it ended"

step "the service ends with the session, and the logon command starts it again"
win "$window_check" end-session || fail "the service did not take the end of the session"
wait_until 30 not answers || fail "the service still answers after the end of the session"
[ "$(tail -n 1 "$data_dir/vantelle-rates.log" | tr -d '\r')" = "vantelle-rates: stopped" ] ||
  fail "the service's log does not end with its clean stop"
logon_command=$(reg_value "$run_key" Vantelle)
logon_program=${logon_command#\"}
logon_program=${logon_program%%\"*}
win "$logon_program" "${logon_command##*\" }" || fail "the logon command failed"
answers || fail "the logon command did not start the service"

step "the installed window converts once"
win "$window_check" convert "$installed_win\\Vantelle.exe" || fail "the installed window did not convert"
# The window's default query: 100 yuan into US dollars.
grep -Eq '^results area: 100人民币 可兑换[0-9]+(\.[0-9]+)?美元' "$work/wine.log" ||
  fail "the results area does not show 100 yuan in US dollars"

step "the Start-menu shortcut starts the stopped service, and its window converts"
shortcut_fields=$(win "$window_check" shortcut "$(winepath -w "$shortcut")" | tr -d '\r') ||
  fail "the shortcut cannot be read"
shortcut_field() { sed -n "s/^$1: //p" <<<"$shortcut_fields"; }
check_equal "shortcut target" "$(shortcut_field target)" "$installed_win\\vantelle-start.exe"
check_equal "shortcut arguments" "$(shortcut_field arguments)" ""
check_equal "shortcut icon" "$(shortcut_field icon)" "$installed_win\\Vantelle.exe,0"
win "$installed/vantelle-rates.exe" --stop || fail "the installed service did not stop"
answers && fail "the installed service still answers after --stop"
win "$window_check" convert "$(shortcut_field target)" ||
  fail "the shortcut's command gave no converting window"
answers || fail "the shortcut's command did not start the service"

step "silent uninstall, with the window open"
win "$window_check" open "$installed_win\\Vantelle.exe" || fail "the installed window did not open"
quiet_uninstall=$(reg_value "$uninstall_key" QuietUninstallString)
win "$installed_win\\Uninstall.exe" /S
# The uninstaller runs on after the command returns (NSIS copies it away
# first); the data directory is the last thing it removes.
wait_until 30 not test -e "$installed" || fail "$installed is still there"
# The uninstaller runs on as a copy of itself; the data directory is the last
# thing it removes, after the shortcut and the registry values.
wait_until 30 not test -e "$data_dir" || fail "the data directory $data_dir is still there"
wait_until 30 not answers || fail "the service still answers after the uninstall"
wait_until 30 not test -e "$data_dir" || fail "the data directory $data_dir is still there"
[ -e "$shortcut" ] && fail "the shortcut is still there"
win reg query "$run_key" /v Vantelle >/dev/null 2>&1 && fail "the logon value is still there"
win reg query "$uninstall_key" >/dev/null 2>&1 && fail "the Apps & Features entry is still there"
win "$window_check" absent vantelle-rates.exe || fail "vantelle-rates.exe still runs"
win "$window_check" absent Vantelle.exe || fail "the window still runs"
[ -n "$quiet_uninstall" ] || fail "there was no quiet uninstall command"

step "the zip's contents"
listed=$(unzip -Z1 "$zip" | grep -v '/$' | sort)
expected=$(printf "$version_dir/%s\n" "${files[@]}" | sort)
check_equal "zip contents" "$listed" "$expected"
unzip -q "$zip" -d "$work/unpacked"
unpacked=$work/unpacked/$version_dir
cmp -s "$unpacked/vantelle-rates.exe" "$build_dir/tools/rates/vantelle-rates.exe" ||
  fail "the zip's vantelle-rates.exe is not the one built"
step "the zip's starter starts the service and opens the window"
win "$window_check" convert "$(winepath -w "$unpacked/vantelle-start.exe")" ||
  fail "the zip's starter gave no converting window"
answers || fail "the zip's service does not answer"
win "$unpacked/vantelle-rates.exe" --stop || fail "the zip's service did not stop"
answers && fail "the zip's service still answers after --stop"
step "the zip's starter opens the window when the service cannot be started"
mv "$unpacked/vantelle-rates.exe" "$work/vantelle-rates.exe.aside"
win "$window_check" opens "$(winepath -w "$unpacked/vantelle-start.exe")" ||
  fail "the zip's starter opened no window without its service"
mv "$work/vantelle-rates.exe.aside" "$unpacked/vantelle-rates.exe"
answers && fail "something answers although the service could not be started"
passed=yes
echo "round trip passed"
