#!/usr/bin/env bash
# Downloads the ECB's current euro reference rates (eurofxref-daily.xml) and
# puts the file beside every built vantelle-rates (build/*/tools/rates/),
# where the service finds it beside the history it ships and serves whichever
# date is newer. Offline, or when the download is not a rates file, the rates
# stay as they were.
set -euo pipefail
cd "$(dirname "$0")/.."

# VANTELLE_RATES_URL points elsewhere, such as a file:// copy.
url=${VANTELLE_RATES_URL:-https://www.ecb.europa.eu/stats/eurofxref/eurofxref-daily.xml}
name=eurofxref-daily.xml
max_bytes=1048576

folders=()
for program in build/*/tools/rates/vantelle-rates build/*/tools/rates/vantelle-rates.exe; do
  [ -f "$program" ] && folders+=("$(dirname "$program")")
done
if [ ${#folders[@]} -eq 0 ]; then
  echo "update-rates: no vantelle-rates is built yet (cmake --build --preset linux)" >&2
  exit 1
fi

download=$(mktemp)
trap 'rm -f "$download"' EXIT

if command -v curl >/dev/null; then
  fetched() { curl -fsSL --max-time 60 --max-filesize "$max_bytes" -o "$download" "$url"; }
elif command -v wget >/dev/null; then
  fetched() { wget -q --timeout=60 -O "$download" "$url"; }
else
  echo "update-rates: neither curl nor wget is installed" >&2
  exit 1
fi
if ! fetched; then
  echo "update-rates: cannot download $url (offline?); the rates stay as they were" >&2
  exit 1
fi
if [ "$(stat -c %s "$download")" -gt "$max_bytes" ]; then
  echo "update-rates: the download is larger than any daily rates file; not used" >&2
  exit 1
fi

# The service itself checks the file, when a native build of it is there;
# else a rough look must do.
checker=
for candidate in build/*/tools/rates/vantelle-rates; do
  if [ -x "$candidate" ]; then
    checker=$candidate
    break
  fi
done
if [ -n "$checker" ]; then
  if ! "$checker" --rates "$download" --check; then
    echo "update-rates: the download is not a rates file; not used" >&2
    exit 1
  fi
elif ! grep -q "<Cube time=" "$download"; then
  echo "update-rates: the download is not a rates file; not used" >&2
  exit 1
fi

chmod 644 "$download"
for folder in "${folders[@]}"; do
  cp "$download" "$folder/$name.tmp"
  mv -f "$folder/$name.tmp" "$folder/$name"
  echo "update-rates: $folder/$name updated"
done
