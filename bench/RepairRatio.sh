#!/bin/sh
# Times the repair run (BM_RepairRun) against its three floors at 300 and 1,200 employees (and
# 5,000 with BENCH_LARGE_CLIENT=1): BM_RepairDesignFloor (the statements the repair must send per employee:
# the key at his place, his two rows, the update), BM_RepairFloorKeysOnce (the view's keys read
# once, each employee then by his key) and BM_RepairFloorPreparedUpdate (one prepared update).
# Each benchmark runs in a process of its own, the four taken in turn, the first of them moving
# on by one each round, so that the load of a shared machine falls on all alike; ROUNDS rounds
# a size (3 unless set). Each argument is a benchmark program (out/bench-build/bench/benchmarks
# when none); with several, such as the trees before and after a change, each round runs every
# program in turn. Prints each round's times (at 300 the median of the benchmark's own three
# runs), the run's ratio to each floor and the one-minute load average as the round began, then
# each program's median ratios per size.
set -e
[ $# -gt 0 ] || set -- out/bench-build/bench/benchmarks
sizes="300 1200"
[ -n "$BENCH_LARGE_CLIENT" ] && sizes="$sizes 5000"
benchmarks="BM_RepairRun BM_RepairDesignFloor BM_RepairFloorKeysOnce BM_RepairFloorPreparedUpdate"
# The four benchmarks, the first Round (mod 4) of them moved to the end.
rotated() {
  n=$(($1 % 4))
  set -- $benchmarks
  while [ "$n" -gt 0 ]; do
    first=$1
    shift
    set -- "$@" "$first"
    n=$((n - 1))
  done
  echo "$@"
}
time_of() {
  "$1" --benchmark_filter="^$2/$3/" --benchmark_format=csv | awk -F , -v which="$2" '
    $1 == "name" { for (i = 1; i <= NF; ++i) column[$i] = i; next }
    $1 ~ /_(mean|stddev|cv)"$/ { next }
    $column["error_occurred"] == "true" { print which ": " $column["error_message"] > "/dev/stderr"; exit 1 }
    { print $column["real_time"] }'
}
results=$(mktemp)
trap 'rm -f "$results"' EXIT
printf '%-40s %5s %5s %5s %10s %10s %10s %10s %7s %7s %7s\n' program employees round load run/ms design/ms keys/ms update/ms :design :keys :update
for size in $sizes; do
  for round in $(seq "${ROUNDS:-3}"); do
    for program in "$@"; do
      load=$(cut -d ' ' -f 1 /proc/loadavg)
      for which in $(rotated "$round"); do
        t=$(time_of "$program" "$which" "$size")
        eval "t_$which=\$t"
      done
      echo "$program $size $round $load $t_BM_RepairRun $t_BM_RepairDesignFloor $t_BM_RepairFloorKeysOnce $t_BM_RepairFloorPreparedUpdate" |
        tee -a "$results" | awk '{ printf "%-40s %5d %5d %5s %10.0f %10.0f %10.0f %10.0f %7.2f %7.2f %7.1f\n", $1, $2, $3, $4, $5, $6, $7, $8, $5 / $6, $5 / $7, $5 / $8 }'
    done
  done
done
echo
printf '%-40s %5s %12s %9s %9s %9s\n' program employees 'run/ms' ':design' ':keys' ':update'
sort -k1,1 -k2,2n "$results" | awk '
  function median(list, n,   i, j, t) {
    for (i = 2; i <= n; ++i) for (j = i; j > 1 && list[j - 1] > list[j]; --j) { t = list[j]; list[j] = list[j - 1]; list[j - 1] = t }
    return n % 2 ? list[(n + 1) / 2] : (list[n / 2] + list[n / 2 + 1]) / 2
  }
  function flush() {
    if (n == 0) return
    printf "%-40s %5d %12.0f %9.2f %9.2f %9.1f\n", program, size, median(run, n), median(design, n), median(keys, n), median(update, n)
    n = 0
  }
  $1 != program || $2 != size { flush(); program = $1; size = $2 }
  { ++n; run[n] = $5; design[n] = $5 / $6; keys[n] = $5 / $7; update[n] = $5 / $8 }
  END { flush() }'
