// The converter VekToPs as one call (module VekToPs): reads one diagram
// description file and draws it through a page device onto its canvas (the
// PostScript document named after it, or an export).
// Everything it has to say goes to the console stream; the exit status is
// 0 for a complete document, 1 when the header was rejected, the
// conversion stopped after too many errors or -strict found one, 255 from
// the fatal stop (among others for a missing description file or exhausted
// memory).
#pragma once

#include <cstdio>

namespace vek {

struct Context;
class PageDevice;

/// Runs the whole conversion for a command line (argv[0] the program name)
/// into the caller's fresh context and page device, whose canvas is set,
/// and returns the exit status; `console` takes what the program says
/// (`c.io.out`), `errorLines` the file:line:column lines of its errors
/// (`c.io.err`). Leaves no temporary file behind on any way out but a
/// signal (for which see CleanUpTemporaryPathsOnSignals).
int RunPageConversion(Context& c, PageDevice& device, int argc, const char* const* argv,
                      std::FILE* console, std::FILE* errorLines);

}  // namespace vek
