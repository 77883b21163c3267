#!/usr/bin/env bash
# Builds everything and runs every test: each test on its own (ctest), then every test program
# whole, in shards that each run many of its tests in one process in a shuffled order, so that no
# test passes only alone or only after another.
# Usage: scripts/test.sh [build-dir] [extra cmake args...]
# Environment:
#   ORVANDEL_BUILD_ONLY=1           only build
#   ORVANDEL_TEST_SEED=<n>          the seed of the shuffled order (default: a new one; it is
#                                   printed, and the same seed gives the same shards and order)
#   ORVANDEL_LONG_TESTS=alone|whole|both
#                                   which pass runs the end-to-end tests, the worlds that wait on
#                                   the simulated or the real clock (default both); CI runs them
#                                   alone in one build and whole in another, not four times
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
build=${1:-build}
shift || true
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" -j "$(scripts/build_jobs.sh)"
[ -n "${ORVANDEL_BUILD_ONLY:-}" ] && exit 0
export QT_QPA_PLATFORM=offscreen

long=${ORVANDEL_LONG_TESTS:-both}
case "$long" in alone|whole|both) ;; *) echo "ORVANDEL_LONG_TESTS: alone, whole or both" >&2; exit 2;; esac
# The end-to-end tests: the whole system's worlds (tools_tests) and the scenarios that run the
# real programs (EndToEnd*). The same set twice: as ctest's regular expression and as gtest's
# filter.
long_regex='EndToEnd|Orvandel[A-Za-z]*Test|RecordingDayTest|SystemWorldTest'
long_filter='*EndToEnd*:*Orvandel*Test*:RecordingDayTest.*:SystemWorldTest.*'

started=$SECONDS
if [ "$long" = whole ]; then
  ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -E "$long_regex"
else
  ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
fi
echo "alone: $((SECONDS - started)) s"

# The whole pass: every program is cut into shards of about four end-to-end tests and at most 60
# tests each, all shards in a pool of one per core, the programs with the most end-to-end tests
# first. A shard runs its share of the program's tests (every n-th of the list) in a shuffled
# order in one process, each shard in a private runtime folder and namespace of its own.
seed=${ORVANDEL_TEST_SEED:-$((RANDOM * 32768 + RANDOM))}
echo "whole: shuffled with seed $seed (ORVANDEL_TEST_SEED=$seed repeats it)"
filter='*'
[ "$long" = alone ] && filter="-$long_filter"
logs="$build/whole"
rm -rf "$logs"
mkdir -p "$logs"
count_tests() {  # program filter
  "$1" --gtest_list_tests --gtest_filter="$2" 2>/dev/null | grep -c '^  ' || true
}
jobs=()
for program in "$build"/bin/*_tests; do
  all=$(count_tests "$program" "$filter")
  ends=0
  [ "$long" = alone ] || ends=$(count_tests "$program" "$long_filter")
  shards=$(( (ends + 3) / 4 ))
  [ "$shards" -ge $(( (all + 59) / 60 )) ] || shards=$(( (all + 59) / 60 ))
  [ "$shards" -ge 1 ] || shards=1
  for ((i = 0; i < shards; i++)); do
    jobs+=("$ends $all $program $shards $i")
  done
done
run_shard() {
  local program=$1 shards=$2 index=$3 name log
  name=$(basename "$program")
  log="$logs/$name-$index.log"
  local start=$SECONDS
  if GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$index "$program" --gtest_shuffle \
       --gtest_random_seed="$seed" --gtest_filter="$filter" >"$log" 2>&1; then
    echo "passed $name shard $((index + 1))/$shards ($((SECONDS - start)) s)"
  else
    echo "FAILED $name shard $((index + 1))/$shards (seed $seed):"
    grep -E '^\[  FAILED  \]|Failure|changed the environment| left ' "$log" || tail -n 40 "$log"
    return 1
  fi
}
export -f run_shard
export logs seed filter
started=$SECONDS
status=0
printf '%s\n' "${jobs[@]}" | sort -k1,1rn -k2,2rn | cut -d' ' -f3- |
  xargs -P "$(nproc)" -L 1 bash -c 'run_shard "$@"' _ >"$logs/summary" || status=1
cat "$logs/summary"
echo "whole: $(grep -c '^passed' "$logs/summary") shards passed, $(grep -c '^FAILED' "$logs/summary") failed, $((SECONDS - started)) s"
exit $status
