#!/bin/sh
# Times the repair run (BM_RepairRun) against its three floors at 300 and 1,200 employees (and
# 5,000 with BENCH_LARGE_CLIENT=1), on the client's database without forced writes (as the tests
# make it) and with them (as the engine makes a database, and a client most likely has it):
# FORCED="0 1" unless set. Per employee the run sends one view row and one edit row by key, one
# UPDATE, in one snapshot and one write transaction; the floors send, straight to the engine on one attachment:
# BM_RepairDesignFloor the key at his place in the view (a positional read, which the run does
# not send), his two rows by that key in one snapshot and the update of the two codes in a write
# transaction; BM_RepairFloorKeysOnce the view's keys read once by one cursor, then the same two
# rows and update by his key; BM_RepairFloorPreparedUpdate only the update of the two codes, by
# one statement prepared once through the data-access layer.
# Each benchmark runs in a process of its own, the four taken in turn, the first of them moving
# on by one each round, so that the load of a shared machine falls on all alike; ROUNDS rounds
# a size (3 unless set). Each argument is a benchmark program (out/bench-build/bench/benchmarks
# when none); with several, such as the trees before and after a change, each round runs every
# program in turn. Prints each round's wall time and CPU time (user and system of every thread
# during the timed work; at 300 the medians of the benchmark's own three runs), the run's ratio
# to each floor in both and the one-minute load average as the round began, then each program's
# median ratios per size and setting.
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
# "wall cpu" in milliseconds of one benchmark at one size and setting.
time_of() {
  "$1" --benchmark_filter="^$2/$3/$4/" --benchmark_format=csv | awk -F , -v which="$2" '
    $1 == "name" { for (i = 1; i <= NF; ++i) { gsub(/"/, "", $i); column[$i] = i }; next }
    $1 ~ /_(mean|stddev|cv)"$/ { next }
    $column["error_occurred"] == "true" { print which ": " $column["error_message"] > "/dev/stderr"; exit 1 }
    { print $column["real_time"], $column["work_cpu_ms"] }'
}
results=$(mktemp)
trap 'rm -f "$results"' EXIT
printf '%-36s %5s %2s %3s %5s %15s %15s %15s %15s %11s %11s %11s\n' program employees fw round load \
  'run wall/cpu' 'design' 'keys' 'update' ':design' ':keys' ':update'
for size in $sizes; do
  for forced in ${FORCED:-0 1}; do
    for round in $(seq "${ROUNDS:-3}"); do
      for program in "$@"; do
        load=$(cut -d ' ' -f 1 /proc/loadavg)
        for which in $(rotated "$round"); do
          t=$(time_of "$program" "$which" "$size" "$forced")
          eval "t_$which=\$t"
        done
        echo "$program $size $forced $round $load $t_BM_RepairRun $t_BM_RepairDesignFloor $t_BM_RepairFloorKeysOnce $t_BM_RepairFloorPreparedUpdate" |
          tee -a "$results" | awk '{ printf "%-36s %5d %2d %3d %5s %7.0f/%-7.0f %7.0f/%-7.0f %7.0f/%-7.0f %7.0f/%-7.0f %5.2f/%-5.2f %5.2f/%-5.2f %5.1f/%-5.1f\n",
            $1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $6 / $8, $7 / $9, $6 / $10, $7 / $11, $6 / $12, $7 / $13 }'
      done
    done
  done
done
echo
printf '%-36s %5s %2s %15s %11s %11s %11s\n' program employees fw 'run wall/cpu' ':design' ':keys' ':update'
sort -k1,1 -k2,2n -k3,3n "$results" | awk '
  function median(list, n,   i, j, t) {
    for (i = 2; i <= n; ++i) for (j = i; j > 1 && list[j - 1] > list[j]; --j) { t = list[j]; list[j] = list[j - 1]; list[j - 1] = t }
    return n % 2 ? list[(n + 1) / 2] : (list[n / 2] + list[n / 2 + 1]) / 2
  }
  function flush() {
    if (n == 0) return
    printf "%-36s %5d %2d %7.0f/%-7.0f %5.2f/%-5.2f %5.2f/%-5.2f %5.1f/%-5.1f\n", program, size, forced, median(wall, n), median(cpu, n),
      median(dw, n), median(dc, n), median(kw, n), median(kc, n), median(uw, n), median(uc, n)
    n = 0
  }
  $1 != program || $2 != size || $3 != forced { flush(); program = $1; size = $2; forced = $3 }
  { ++n; wall[n] = $6; cpu[n] = $7; dw[n] = $6 / $8; dc[n] = $7 / $9; kw[n] = $6 / $10; kc[n] = $7 / $11; uw[n] = $6 / $12; uc[n] = $7 / $13 }
  END { flush() }'
