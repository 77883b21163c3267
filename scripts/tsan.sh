#!/usr/bin/env bash
# Builds the test programs of the threaded folders with ThreadSanitizer and runs them; any race
# reported by a test program or by a process it starts (the viewer, helpers) fails the run.
# Usage: scripts/tsan.sh [build-dir] [extra cmake args...]
# With ORVANDEL_BUILD_ONLY=1 it only builds.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
build=${1:-build-tsan}
shift || true
folders=(platform shared timer_core timer_ui capture_plugin viewer ui)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANDEL_TSAN=ON \
  -DORVANDEL_BENCH=OFF "$@" >/dev/null
cmake --build "$build" -j "$(scripts/build_jobs.sh)" --target "${folders[@]/%/_tests}"
[ -n "${ORVANDEL_BUILD_ONLY:-}" ] && exit 0

reports=$(mktemp -d)
trap 'rm -rf "$reports"' EXIT
export QT_QPA_PLATFORM=offscreen
export TSAN_OPTIONS="suppressions=$PWD/scripts/tsan_suppressions.txt log_path=$reports/race second_deadlock_stack=1"
status=0
# Only the threaded folders' programs are built: the others' tests stand as "_NOT_BUILT" in ctest.
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -E 'EndToEnd|_NOT_BUILT' || status=1
# The end-to-end tests run viewer processes against a broadcast paced in real time; slowed down
# by ThreadSanitizer and crowded by every other test they could fall behind the stream, so they run
# after the others, four at a time.
ctest --test-dir "$build" --output-on-failure -j 4 -R EndToEnd -E _NOT_BUILT || status=1
if compgen -G "$reports/race.*" >/dev/null; then
  cat "$reports"/race.*
  echo "ThreadSanitizer: $(cat "$reports"/race.* | grep -c '^WARNING: ThreadSanitizer') report(s)"
  status=1
fi
exit $status
