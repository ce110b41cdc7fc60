#pragma once
// The files of a client's data folder as the benchmarks make them: database pages (a header,
// fixed-width records of numbers, names and zeros, some noise) and lines of code-page-932 text.

#include <cstddef>
#include <string>

namespace bench {

std::string DatabaseFile(std::size_t size, unsigned seed);
std::string TextFile(std::size_t size, unsigned seed);

}  // namespace bench
