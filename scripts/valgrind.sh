#!/usr/bin/env bash
# Runs every native test program once under valgrind's memcheck, with full
# leak checking, and fails on any error or leak. Builds the linux preset
# (RelWithDebInfo) first, in build/linux or the folder given as $1.
#
# The hostile-peer tests measure time against their limits; under valgrind the
# client runs some fifty times slower, so the cases that push 16 MiB through
# the client exceed the reply time-out those tests set. They run here without
# their timed cases, which the sanitizer preset runs in full. scripts/valgrind.supp
# holds the one suppression, a report inside the dynamic loader, and says why.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
vantelle_install_missing valgrind

build=${1:-build/linux}
cmake --preset linux -B "$build" >/dev/null
cmake --build "$build" -j 2

logs=$build/valgrind
mkdir -p "$logs"
status=0
while IFS= read -r program; do
  name=$(basename "$program")
  args=()
  case $name in
    hostile_peer_test) args=(--gtest_filter=-*Bodies*:*Garbage*) ;;
    *_replay) args=("fuzz/corpus/${name%_replay}") ;;
  esac
  printf '%-34s' "$name"
  if valgrind --error-exitcode=1 --suppressions=scripts/valgrind.supp --leak-check=full \
       --show-leak-kinds=definite,indirect,possible \
       --errors-for-leak-kinds=definite,indirect,possible --track-origins=yes \
       --log-file="$logs/$name.log" "$program" "${args[@]}" >"$logs/$name.out" 2>&1; then
    echo "clean"
  else
    echo "FAILED (see $logs/$name.log)"
    status=1
  fi
done < <(find "$build/tests" "$build/fuzz" -type f -perm -u+x \( -name '*_test' -o -name '*_replay' \) | sort)
exit $status
