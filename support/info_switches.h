// The information switches every Linux tool answers: --help (also -h and
// -?) and --version. They are looked at before anything else starts, so
// that asking for help opens no window, writes no trace file and prints no
// banner.
#pragma once

#include <cstdio>
#include <optional>

namespace vek {

enum class InfoRequest { kHelp, kVersion };

/// The first information switch among the arguments before "--"; none
/// when there is none. argv[0] is the program and is not looked at.
std::optional<InfoRequest> FindInfoRequest(int argc, const char* const* argv);

/// When the arguments ask for help or the version, prints the help (the
/// program's `helpHead`, the switches every program has, `helpTail`) or
/// "<program> (vek) <version>" to `out` and returns the exit status: 0, or
/// 1 when the text could not be written (the reason goes to standard
/// error). Returns none when the arguments ask for neither.
std::optional<int> AnswerInfoRequest(int argc, const char* const* argv, const char* program,
                                     const char* helpHead, const char* helpTail,
                                     std::FILE* out = stdout);

}  // namespace vek
