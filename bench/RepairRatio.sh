#!/bin/sh
# Times the repair run (BM_RepairRun) against the statements its design needs per employee
# (BM_RepairDesignFloor) at 300 and 1,200 employees, in processes taken in turn, run then
# floor, three pairs a size (PAIRS=n for more), so that the load of a shared machine falls on
# both alike. Prints each pair's times (at 300 the median of the benchmark's own three runs),
# run : floor, each one's peak resident memory and the one-minute load average as the pair
# began. The benchmark program is the first argument (out/bench-build/bench/benchmarks when
# none); further arguments go to it.
set -e
program=${1:-out/bench-build/bench/benchmarks}
[ $# -gt 0 ] && shift
printf '%9s %4s %5s %10s %10s %6s %19s\n' employees pair load run/ms floor/ms ratio 'PeakRSS run/floor'
for size in 300 1200; do
  for pair in $(seq "${PAIRS:-3}"); do
    load=$(cut -d ' ' -f 1 /proc/loadavg)
    for which in BM_RepairRun BM_RepairDesignFloor; do
      "$program" --benchmark_filter="^$which/$size/" --benchmark_format=csv "$@"
    done | awk -F , -v size="$size" -v pair="$pair" -v load="$load" '
      $1 == "name" { for (i = 1; i <= NF; ++i) column[$i] = i; next }
      $1 ~ /_(mean|stddev|cv)"$/ { next }
      $column["error_occurred"] == "true" { print $1 ": " $column["error_message"] > "/dev/stderr"; exit 1 }
      { time[++n] = $column["real_time"]; peak[n] = $column["\"PeakRSS\""] / 1048576 }
      END {
        if (n != 2) exit 1
        printf "%9d %4d %5s %10.0f %10.0f %6.2f %8.1f / %5.1f MiB\n", size, pair, load, time[1], time[2], time[1] / time[2], peak[1], peak[2]
      }'
  done
done
