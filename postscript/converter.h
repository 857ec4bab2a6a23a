// The converter VekToPs as one call (module VekToPs): reads one diagram
// description file and writes the PostScript document named after it.
// Everything it has to say goes to the console stream; the exit status is
// 0 for a complete document, 1 when the header was rejected, the
// conversion stopped after too many errors or -strict found one, 255 from
// the fatal stop (among others for a missing description file or exhausted
// memory).
#pragma once

#include <cstdio>

namespace vek {

struct Context;
class PostScriptDevice;

/// Runs the whole conversion for a command line (argv[0] the program name)
/// and returns the exit status; `console` takes what the program says,
/// `errorLines` the file:line:column lines of its errors. Leaves no
/// temporary file behind on any way out but a signal (for which see
/// CleanUpTemporaryPathsOnSignals).
int RunVekToPs(int argc, const char* const* argv, std::FILE* console, std::FILE* errorLines);

/// The same conversion into the caller's fresh context and device (the
/// export formats give their own PostScript device); `c.io.out` and
/// `c.io.err` are set to `console` and `errorLines`.
int RunVekToPsWith(Context& c, PostScriptDevice& device, int argc, const char* const* argv,
                   std::FILE* console, std::FILE* errorLines);

}  // namespace vek
