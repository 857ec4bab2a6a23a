/*
 * Scans the arguments for a help or version switch and, when one is found, prints the answer and
 * gives an exit status; an empty optional means there was nothing to answer. AnswerInfoRequest
 * leaves the search to FindInfoRequest, and both kinds of answer pass through one flush and error
 * check that decides the status.
 */
#include "support/info_switches.h"

#include <cerrno>
#include <cstring>

#include "support/installation.h"

namespace vek {

namespace {

constexpr const char* kEndOfSwitches = "--";

// The switches of the support library, the same in both programs.
constexpr const char* kCommonSwitchHelp =
    "  -no-error-lines       no FILE:LINE:COLUMN: error: lines on standard error\n"
    "  -trace, -trace2 ... -trace9  write a trace of that level (file trace.tmp)\n"
    "  -batch                batch mode: console messages also on standard error\n"
    "  -checkstrings         check every string operation (a fault stops the run)\n"
    "  -h, -?, --help        show this help and exit\n"
    "  --version             show the version and exit\n";

// Whole arguments are compared, so "-help" or "-hx" is no match and the scan goes on.
bool IsHelpSwitch(const char* argument) {
  return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0 ||
         std::strcmp(argument, "-?") == 0;
}

}  // namespace

std::optional<InfoRequest> FindInfoRequest(int argc, const char* const* argv) {
  // A null argv or a null entry ends the scan like the end of the arguments. The first match wins:
  // "--version -h" asks for the version, "-- -h" for nothing.
  for (int i = 1; i < argc && argv != nullptr && argv[i] != nullptr; ++i) {
    const char* argument = argv[i];
    if (std::strcmp(argument, kEndOfSwitches) == 0) break;
    if (IsHelpSwitch(argument)) return InfoRequest::kHelp;
    if (std::strcmp(argument, "--version") == 0) return InfoRequest::kVersion;
  }
  return std::nullopt;
}

std::optional<int> AnswerInfoRequest(int argc, const char* const* argv, const char* program,
                                     const char* helpHead, const char* helpTail,
                                     std::FILE* out) {
  const std::optional<InfoRequest> request = FindInfoRequest(argc, argv);
  if (!request) return std::nullopt;
  if (*request == InfoRequest::kHelp) {
    // fputs, not a printf format, so a percent sign in the help texts is printed as it stands.
    std::fputs(helpHead, out);
    std::fputs(kCommonSwitchHelp, out);
    std::fputs(helpTail, out);
  } else {
    std::fprintf(out, "%s (vek) %s\n", program, ProjectVersion());
    std::fputs("Copyright (c) 2026 the vek authors. MIT License.\n", out);
  }
  // A full disk or a closed pipe must not pass for a printed text.
  if (std::fflush(out) != 0 || std::ferror(out) != 0) {
    std::fprintf(stderr, "%s: cannot write: %s\n", program, std::strerror(errno));
    return 1;
  }
  return 0;
}

}  // namespace vek
