// One target of the benchmark and how a run fared against it.
#pragma once

#include <optional>
#include <string>

namespace ostrel::bench {

struct Check {
  std::string target;
  std::string measured;       // empty when not measured
  std::optional<bool> meets;  // std::nullopt: not measured
};

}  // namespace ostrel::bench
