#!/usr/bin/env bash
# systemd-analyze verify of the units in UNIT_DIR, with their ExecStart
# pointed at PROGRAM (the built vantelle-rates: verify wants the program to be
# there) and a follower instance for the template. Any word of it fails the
# check, since verify only warns of unknown or malformed settings. README
# must show each unit as it is.
#
#   verify_units.sh UNIT_DIR PROGRAM README
set -euo pipefail
units=$(realpath "$1")
program=$(realpath "$2")
readme=$3
for unit in "$units"/*.service; do
  python3 - "$unit" "$readme" <<'PY' || exit 1
import sys
unit, readme = (open(path, encoding="utf-8").read() for path in sys.argv[1:])
if "```ini\n" + unit + "```" not in readme:
    sys.exit(sys.argv[1] + ": not shown as it is in " + sys.argv[2])
PY
done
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
