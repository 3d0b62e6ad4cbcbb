// The fuzz targets' assertion: a broken rule must end the run with the input
// saved, just as a crash does, and say which rule it was.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace ostrel::fuzz {

[[noreturn]] inline void Fail(const char* rule, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: rule broken: %s\n", file, line, rule);
  std::abort();
}

}  // namespace ostrel::fuzz

// A macro so that the message can quote the rule and its place.
#define FUZZ_CHECK(rule) ((rule) ? void() : ::ostrel::fuzz::Fail(#rule, __FILE__, __LINE__))
