#!/usr/bin/env bash
# Builds the libFuzzer programs (preset linux-fuzz: clang with AddressSanitizer
# and UndefinedBehaviorSanitizer) and runs each for SECONDS (default 60) from
# its seed corpus. The corpus grows in a scratch copy under build/, so the
# committed seeds stay as they are. Fails when any target finds a crash, a
# sanitizer report, a leak or an input that runs longer than 10 seconds; the
# input is kept under build/linux-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
vantelle_install_missing libclang-rt-14-dev

seconds=${1:-60}
targets=(fuzz_reply_reader fuzz_json_reader fuzz_text_decoder fuzz_split_to_list fuzz_conversion_reply
         fuzz_ecb_rates_file fuzz_norges_bank_file fuzz_bank_of_russia_file
         fuzz_central_bank_of_uzbekistan_reply fuzz_monetary_authority_of_macao_reply
         fuzz_request_head fuzz_request_line fuzz_answer_target fuzz_cross_check)
build=build/linux-fuzz

cmake --preset linux-fuzz >/dev/null
cmake --build --preset linux-fuzz -j 2 --target "${targets[@]}"

mkdir -p "$build/findings"
status=0
for target in "${targets[@]}"; do
  scratch=$build/corpus/$target
  rm -rf "$scratch"
  mkdir -p "$scratch"
  cp fuzz/corpus/"$target"/* "$scratch"/
  echo "=== $target: $seconds s"
  if "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="$build/findings/$target-" "$scratch" \
       >"$build/findings/$target.log" 2>&1; then
    grep -E '^(stat::number_of_executed_units|Done)' "$build/findings/$target.log" || true
  else
    echo "$target: finding, see $build/findings/$target.log" >&2
    tail -40 "$build/findings/$target.log" >&2
    status=1
  fi
done
exit $status
