// The main of the benchmarks: the platform started as the programs start it, forms on the
// headless backend, then the benchmarks asked for on the command line.

#include <benchmark/benchmark.h>

#include "platform/libs/StartPlatform.h"
#include "platform/vcl/backend/Backend.h"

int main(int argc, char** argv) {
  StartPlatform();
  SetDefaultBackend(TDefaultBackend::dbHeadless);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
