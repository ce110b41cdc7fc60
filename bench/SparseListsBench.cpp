// The sparse lists under the string grid: filling and reading a column's texts on a grid of
// many rows of which few are filled (with the memory that the sections take, as a counter),
// a read repeated at one index (the one-entry cache), and an insert at the front, whose cost
// grows with the positions after it.

#include <benchmark/benchmark.h>

#include "screen/grids/ssSparseLists.h"

namespace {

// One filled row in every `stride` of `rows`.
void FillEvery(TStringSparseList& strings, Integer rows, Integer stride) {
  for (Integer row = 0; row < rows; row += stride) strings.Put(row, u"セル");
}

double DirectoryBytes(const TSparsePointerArray& array) {
  return static_cast<double>(array.SlotsInDir() * sizeof(void*) +
                             static_cast<size_t>(array.SectionCount()) * array.SectionSize() * sizeof(void*));
}

void BM_FillAndReadSparseColumn(benchmark::State& state) {
  const Integer rows = 1000000;
  const Integer stride = static_cast<Integer>(state.range(0));
  const TSPAQuantum quantum = state.range(1) == 0 ? SPASmall : SPALarge;
  double bytes = 0;
  for (auto _ : state) {
    TStringSparseList strings(quantum);
    FillEvery(strings, rows, stride);
    Integer filled = 0;
    for (Integer row = 0; row < rows; row += stride) filled += strings.Get(row).empty() ? 0 : 1;
    benchmark::DoNotOptimize(filled);
    bytes = DirectoryBytes(strings.List().Array());
  }
  state.counters["directory_and_section_bytes"] = bytes;
}
BENCHMARK(BM_FillAndReadSparseColumn)
    ->ArgsProduct({{10, 1000}, {0, 1}})
    ->ArgNames({"stride", "large"})
    ->Unit(benchmark::kMillisecond);

void BM_RepeatedRead(benchmark::State& state) {
  TStringSparseList strings(SPALarge);
  FillEvery(strings, 100000, 7);
  for (auto _ : state) benchmark::DoNotOptimize(strings.Get(70000));
}
BENCHMARK(BM_RepeatedRead);

void BM_InsertAtFront(benchmark::State& state) {
  TSparseList list(SPALarge);
  for (Integer i = 0; i < state.range(0); ++i) list.Put(i, &list);
  for (auto _ : state) {
    list.Insert(0, &list);
    list.Delete(0);
  }
}
BENCHMARK(BM_InsertAtFront)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
