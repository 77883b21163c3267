#!/usr/bin/env bash
# Prints how many compile jobs a build runs at once: two per core, so that a build keeps its share
# of the processors beside other busy work (a compile that waits on the disk leaves its core to
# the other), but no more than the memory holds at about 700 MB a job.
set -euo pipefail
cores=$(nproc)
available_kb=$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo)
by_memory=$(( ${available_kb:-0} / (700 * 1024) ))
jobs=$(( 2 * cores ))
[ "$by_memory" -lt "$jobs" ] && jobs=$by_memory
[ "$jobs" -ge 1 ] || jobs=1
echo "$jobs"
