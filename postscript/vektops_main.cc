// VekToPs: converts one diagram description file into a PostScript
// document named after it. Everything it has to say goes to standard
// output; the exit status is 0 for a complete document, 1 when the header
// was rejected or the conversion stopped after too many errors, 255 from
// the fatal stop (among others for a missing description file).
// SIGINT, SIGTERM and SIGHUP remove the half-written document and the
// macro files before they end the program.
#include <cstdio>

#include "postscript/converter.h"
#include "support/info_switches.h"
#include "support/temporary_paths.h"

namespace {

constexpr const char* kHelpHead =
    "Usage: vektops [SWITCH]... FILE\n"
    "Convert the origami diagram description FILE (or FILE.vek) into the\n"
    "PostScript document FILE.ps, several diagrams a page.\n"
    "\n"
    "Switches (letter case does not matter):\n"
    "  -lang=L, -language=L  captions of language L; the key LANGISL is set (default E)\n"
    "  -def=KEY, -define=KEY make KEY true for ?IFDEF (several keys: separate by blanks)\n"
    "  -A4, -A5              paper size (default A4)\n"
    "  -color=N              print in colour (default black and white)\n"
    "  -dumpatend            write the state dump vektops_.dmp at the end\n"
    "  -testmode             test mode: keep the macro files\n"
    "  -strict               any reported error fails the run (status 1)\n"
    "  --                    what follows are file names, also one that begins with -\n";

// After the switches both programs share.
constexpr const char* kHelpTail =
    "\n"
    "Each error is reported on standard output with its source line and also\n"
    "as one line FILE:LINE:COLUMN: error: TEXT on standard error.\n"
    "\n"
    "Exit status: 0 the document is complete; 1 rejected header, the sixth\n"
    "error, any error under -strict, or the document could not be written (a\n"
    "previous document of that name is kept); 255 FILE is missing or no regular\n"
    "file, a macro file could not be written, memory ran out or another fatal\n"
    "condition stopped the run.\n"
    "\n"
    "Environment: TRACEFILE (trace file name), BATCH=yes (as -batch),\n"
    "SOURCE_DATE_EPOCH (creation date of the document), TMPDIR (macro files).\n"
    "\n"
    "See vektops(1) and the language reference vek(5).\n";

}  // namespace

int main(int argc, char** argv) {
  if (auto status = vek::AnswerInfoRequest(argc, argv, "vektops", kHelpHead, kHelpTail)) return *status;
  vek::CleanUpTemporaryPathsOnSignals();
  return vek::RunVekToPs(argc, argv, stdout, stderr);
}
