// VekToPs: converts one diagram description file into a PostScript
// document named after it, or with -o into the file named there, in the
// format its extension asks for (.ps, .pdf, .svg, .png). Everything it has
// to say goes to standard output (to standard error when the document
// itself goes there, with "-o -"); the exit status is 0 for a complete
// document, 1 when the header was rejected, the conversion stopped after
// too many errors or an output could not be written, 255 from the fatal
// stop (among others for a missing description file).
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "export/conversion.h"
#include "export/export_files.h"
#include "export/export_module.h"
#include "postscript/converter.h"
#include "support/info_switches.h"
#include "support/own_files.h"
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
    "  -o OUT                write OUT instead, in the format of its extension:\n"
    "                        .ps, .pdf, .svg or .png (SVG and PNG one file a page);\n"
    "                        - writes the PostScript document to standard output\n"
    "  -split                with -o: one file per diagram, cut to it\n"
    "  -dpi=N                resolution of PNG files (default 150)\n"
    "  -jobs=N               paint PNG files on N threads (default: one a core)\n"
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

/// After a switch that cannot be followed.
constexpr const char* kUsageLine = "Usage: vektops [SWITCH]... FILE (vektops --help lists them)\n";

/// Resolutions -dpi accepts.
constexpr int kMinDpi = 10;
constexpr int kMaxDpi = 2400;
/// Painting threads -jobs accepts.
constexpr int kMaxJobs = 256;

bool IsSwitch(const char* argument, const char* name) {
  return strcasecmp(argument, name) == 0;
}

struct CommandLine {
  std::vector<const char*> rest;  ///< what the converter reads itself
  std::string output;             ///< -o; "" for the default document
  bool haveOutput = false;
  bool split = false;
  int dpi = 150;
  int jobs = 0;                   ///< -jobs; 0: one a core
  std::string error;              ///< what is wrong with the export switches
};

CommandLine ReadExportSwitches(int argc, char** argv) {
  CommandLine line;
  bool names = false;  // after "--" every argument is a file name
  for (int i = 0; i < argc; ++i) {
    const char* argument = argv[i];
    if (names || i == 0) {
      line.rest.push_back(argument);
    } else if (std::strcmp(argument, "--") == 0) {
      names = true;
      line.rest.push_back(argument);
    } else if (std::strcmp(argument, "-o") == 0) {
      if (i + 1 >= argc) {
        line.error = "-o needs a file name";
        break;
      }
      // Which of two names was meant cannot be guessed.
      if (line.haveOutput) {
        line.error = "-o given twice";
        break;
      }
      line.haveOutput = true;
      line.output = argv[++i];
      const std::string error = vek::OutputNameError(line.output);
      if (!error.empty()) {
        line.error = error;
        break;
      }
    } else if (IsSwitch(argument, "-split")) {
      line.split = true;
    } else if (strncasecmp(argument, "-dpi=", 5) == 0) {
      char* end = nullptr;
      const long dpi = std::strtol(argument + 5, &end, 10);
      if (end == argument + 5 || *end != '\0' || dpi < kMinDpi || dpi > kMaxDpi) {
        line.error = "-dpi wants a whole number from 10 to 2400";
      }
      line.dpi = static_cast<int>(dpi);
    } else if (strncasecmp(argument, "-jobs=", 6) == 0) {
      char* end = nullptr;
      const long jobs = std::strtol(argument + 6, &end, 10);
      if (end == argument + 6 || *end != '\0' || jobs < 1 || jobs > kMaxJobs) {
        line.error = "-jobs wants a whole number from 1 to 256";
      }
      line.jobs = static_cast<int>(jobs);
    } else {
      line.rest.push_back(argument);
    }
  }
  if (line.error.empty() && !line.output.empty() && line.output != "-" &&
      !vek::FormatOfName(line.output)) {
    line.error = "Can't write " + line.output + ": the formats written are " +
                 vek::KnownFormats();
  }
  // A PostScript document is one file: it has no diagrams to split into.
  if (line.error.empty() && line.split &&
      (line.output.empty() || line.output == "-" ||
       vek::FormatOfName(line.output) == vek::ExportFormat::kPostScript)) {
    line.error = "-split needs -o with a .pdf, .svg or .png name";
  }
  line.rest.push_back(nullptr);
  return line;
}

// A file of the export that could not be written, with the system's
// reason where it gave one; on standard error as well, where a build
// script looks for what went wrong.
void CantWrite(vek::ExportFormat format, const std::string& name, int error) {
  std::string text = std::string("Can't write ") + vek::FormatName(format) + " file " + name;
  if (error != 0) text += ": " + vek::SystemReason(error);
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (auto status = vek::AnswerInfoRequest(argc, argv, "vektops", kHelpHead, kHelpTail)) {
    return *status;
  }
  vek::CleanUpTemporaryPathsOnSignals();
  const CommandLine line = ReadExportSwitches(argc, argv);
  if (!line.error.empty()) {
    std::printf("%s\n%s", line.error.c_str(), kUsageLine);
    return 1;
  }
  const auto format = line.output.empty() || line.output == "-"
                          ? vek::ExportFormat::kPostScript
                          : *vek::FormatOfName(line.output);
  const bool postscript = format == vek::ExportFormat::kPostScript;
  // The drawing libraries are loaded only for the formats that need them,
  // and before the conversion, so that a missing module costs no time.
  vek::MakeExportPainterEntry makePainter = nullptr;
  if (!postscript) {
    std::string error;
    makePainter = vek::LoadExportModule(error);
    if (makePainter == nullptr) {
      std::printf("Can't write %s files: the export module %s could not be loaded (%s)\n",
                  vek::FormatName(format), vek::kExportModuleName, error.c_str());
      return 1;
    }
  }
  const int restCount = static_cast<int>(line.rest.size()) - 1;
  if (postscript) {
    // The console goes to standard error when the document goes to
    // standard output.
    return vek::RunVekToPs(restCount, line.rest.data(), line.output == "-" ? stderr : stdout,
                           stderr, line.output);
  }
  vek::ExportOptions options;
  options.output = line.output;
  options.format = format;
  options.split = line.split;
  options.dpi = line.dpi;
  options.jobs = line.jobs;
  vek::ExportFiles files(options);
  std::unique_ptr<vek::ExportPainter> painter(makePainter(&options, &files));
  if (painter == nullptr) {
    CantWrite(format, options.output, 0);
    return 1;
  }
  vek::Conversion run;
  const int status = RunConversion(run, *painter, restCount, line.rest.data());
  if (status != 0) return status;
  std::vector<std::string> written;
  std::string failed;
  if (painter->FailedPiece() != 0) {
    CantWrite(format, files.FinalName(painter->FailedPiece(), painter->PieceCount()),
              painter->FailedError());
    return 1;
  }
  int error = 0;
  if (!files.Commit(written, failed, error)) {
    CantWrite(format, failed, error);
    return 1;
  }
  for (const std::string& name : written) std::printf("Written: %s\n", name.c_str());
  return 0;
}
