// Just enough JSON writing for the results file.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ostrel::bench::json {

std::string String(std::string_view text);
// NaN (a measurement that was not taken) becomes null.
std::string Number(double value);
std::string Numbers(const std::vector<double>& values);
std::string Strings(const std::vector<std::string>& values);
// Members are already-written JSON values.
std::string Object(const std::vector<std::pair<std::string, std::string>>& members);
std::string Array(const std::vector<std::string>& elements);

}  // namespace ostrel::bench::json
