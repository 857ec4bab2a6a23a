// What the benchmarks share: timing a program run and the median of runs.
#pragma once

#include <string>
#include <vector>

namespace vek::bench {

/// Seconds one run of a program (found on PATH) takes in `directory`, its
/// standard output thrown away; negative when it fails.
double TimeProgram(const std::vector<std::string>& words, const std::string& directory);

/// The middle value (the upper one of an even count).
double Median(std::vector<double> values);

}  // namespace vek::bench
