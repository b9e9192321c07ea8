#!/usr/bin/env bash
# Runs every test: installs what is missing (as root), builds the native, the
# sanitizer and the Windows preset and the Windows packages, and runs all
# their tests, the Windows ones under Wine on a virtual display of their own.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
vantelle_install_missing x11-utils clang-format

status=0
echo "=== formatting"
bash scripts/check-format.sh || status=1

jobs=$(nproc)
for preset in linux linux-asan windows; do
  echo "=== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done
echo "=== packages: windows"
# The setup program and the zip, which the install round trip test takes.
cmake --build --preset windows --target package -j "$jobs"

for preset in linux linux-asan; do
  echo "=== tests: $preset"
  ctest --preset "$preset" -j "$jobs" || status=1
done

echo "=== tests: windows (Wine)"
. scripts/windows-tests.sh
vantelle_windows_tests -j "$jobs" || status=1
exit $status
