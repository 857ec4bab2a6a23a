// The converter VekToPs as one call: reads one diagram description file and
// writes the PostScript document named after it (see page/page_conversion.h
// for what the run says and the exit statuses).
#pragma once

#include <cstdio>
#include <string>

namespace vek {

/// Runs the whole conversion for a command line (argv[0] the program name)
/// and returns the exit status; `console` takes what the program says,
/// `errorLines` the file:line:column lines of its errors. The document goes
/// under `outputName` when not "" ("-": standard output).
int RunVekToPs(int argc, const char* const* argv, std::FILE* console, std::FILE* errorLines,
               const std::string& outputName = "");

}  // namespace vek
