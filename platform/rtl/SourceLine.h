#pragma once
// The line of a call, for the messages that name where they were raised. As a defaulted
// parameter, `TSourceLine Where = TSourceLine()`, it holds the line of the caller. It stands on
// std::source_location where the standard library has it, else on the compiler's own
// __builtin_LINE (clang before its library's source_location).

#include <version>
#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

class TSourceLine {
 public:
#if defined(__cpp_lib_source_location)
  explicit constexpr TSourceLine(std::source_location Where = std::source_location::current())
      : FLine(Where.line()) {}
#else
  explicit constexpr TSourceLine(unsigned Line = __builtin_LINE()) : FLine(Line) {}
#endif

  constexpr unsigned Line() const { return FLine; }

 private:
  unsigned FLine;
};
