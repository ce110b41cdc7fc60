#!/bin/sh
# Pages the data-aware grid over 100,000 rows from the depths 0, 10,000, 50,000 and 99,000,
# twenty pages a run, five runs per fetch mode and depth, in three orders: by the primary key,
# by NAME (no index serves it) and by the key descending (its index is ascending). Each order
# and mode runs in a process of its own, so that each one's peak resident memory (PeakRSS) is
# its own. The benchmark program is the first argument (out/bench-build/bench/benchmarks when
# none); further arguments go to it and win over these (--benchmark_repetitions=3 for a
# shorter run).
set -e
program=${1:-out/bench-build/bench/benchmarks}
[ $# -gt 0 ] && shift
for order in "ID" "NAME" "ID desc"; do
  for mode in fmAll fmOnDemand; do
    BENCH_GRID_ORDER=$order "$program" --benchmark_filter="^BM_DBGridPaging_$mode/" --benchmark_repetitions=5 "$@"
  done
done
