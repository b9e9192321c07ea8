#!/usr/bin/env bash
# systemd-analyze verify of the units in UNIT_DIR, with their ExecStart
# pointed at PROGRAM (the built vantelle-rates: verify wants the program to be
# there) and a follower instance for the template. Any word of it fails the
# check, since verify only warns of unknown or malformed settings.
#
#   verify_units.sh UNIT_DIR PROGRAM
set -euo pipefail
units=$1
program=$2
if ! command -v systemd-analyze >/dev/null 2>&1; then
  echo "systemd-analyze is not installed: the units are not verified here"
  exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for unit in "$units"/*.service; do
  sed "s|^ExecStart=/usr/bin/vantelle-rates |ExecStart=$program |" "$unit" >"$scratch/$(basename "$unit")"
  grep -q "^ExecStart=$program " "$scratch/$(basename "$unit")" || {
    echo "$(basename "$unit"): no ExecStart=/usr/bin/vantelle-rates" >&2
    exit 1
  }
done
cd "$scratch"
status=0
said=$(systemd-analyze verify --man=no ./vantelle-rates.service ./vantelle-rates-follower@.service \
  ./vantelle-rates-follower@8632.service 2>&1) || status=$?
if [ "$status" -ne 0 ] || [ -n "$said" ]; then
  echo "systemd-analyze verify (status $status):" >&2
  echo "$said" >&2
  exit 1
fi
echo "the units verify: $(ls "$units" | tr '\n' ' ')"
