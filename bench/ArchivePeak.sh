#!/bin/sh
# Packs one file of 1 GiB and unpacks it again with the LHA archive component, each in a
# process of its own, so that each one's peak resident memory (PeakRSS) is its own. The
# benchmark program is the first argument (out/bench-build/bench/benchmarks when none);
# further arguments go to it.
set -e
program=${1:-out/bench-build/bench/benchmarks}
[ $# -gt 0 ] && shift
for which in BM_CompressOneGiBFile BM_ExtractOneGiBMember; do
  "$program" --benchmark_filter="^$which/" "$@"
done
