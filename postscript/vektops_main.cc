// VekToPs: converts one diagram description file into a PostScript
// document named after it. Everything it has to say goes to standard
// output; the exit status is 0 for a complete document, 1 when the header
// was rejected or the conversion stopped after too many errors, 255 from
// the fatal stop (among others for a missing description file).
// SIGINT, SIGTERM and SIGHUP remove the half-written document and the
// macro files before they end the program.
#include <cstdio>

#include "postscript/converter.h"
#include "support/temporary_paths.h"

int main(int argc, char** argv) {
  vek::CleanUpTemporaryPathsOnSignals();
  return vek::RunVekToPs(argc, argv, stdout);
}
