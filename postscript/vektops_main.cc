// VekToPs: converts one diagram description file into a PostScript
// document named after it. Everything it has to say goes to standard
// output; the exit status is 0 for a complete document, 1 when the header
// was rejected or the conversion stopped after too many errors, 255 from
// the fatal stop (among others for a missing description file).
#include <sys/stat.h>

#include <cstdio>

#include "state/state.h"
#include "device/status_dump.h"
#include "interpreter/command_loop.h"
#include "interpreter/includes_macros.h"
#include "interpreter/parameters.h"
#include "postscript/postscript_device.h"
#include "support/info_switches.h"
#include "support/paths.h"
#include "support/prog_io.h"

namespace {

constexpr const char* kModule = "VekToPs";
constexpr int kLevel = vek::trace_level::kMain;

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
    "  -testmode             test mode: keep the macro files\n";

// After the switches both programs share.
constexpr const char* kHelpTail =
    "\n"
    "Each error is reported on standard output with its source line and also\n"
    "as one line FILE:LINE:COLUMN: error: TEXT on standard error.\n"
    "\n"
    "Exit status: 0 the document is complete; 1 rejected header, the sixth\n"
    "error, or the document could not be written (a previous document of that\n"
    "name is kept); 255 FILE is missing or a fatal condition stopped the run.\n"
    "\n"
    "Environment: TRACEFILE (trace file name), BATCH=yes (as -batch),\n"
    "SOURCE_DATE_EPOCH (creation date of the document), TMPDIR (macro files).\n"
    "\n"
    "See vektops(1) and the language reference vek(5).\n";

struct Converter {
  vek::Context c;
  vek::PostScriptDevice device{c};
  /// Where the main file's reading began.
  vek::SourcePosition runStart;
};

void InitializeVekToPs(Converter& run, int argc, const char* const* argv) {
  vek::Context& c = run.c;
  c.ProgramName.Set("VekToPs");
  c.device = &run.device;
  vek::InitializeVekLGlbl(c, argc, argv);
  c.io.Trace(kModule, "InitializeVekToPs", 1, kLevel);
  c.io.ProgramHeader(c.io.out);
  c.DumpFileName.Set(&c.io, "vektops_.dmp");
}

// A file that is there but cannot be read is not "absent".
bool IsRegularFile(const char* name) {
  struct stat status {};
  return stat(name, &status) == 0 && S_ISREG(status.st_mode);
}

void StartFiles(Converter& run) {
  vek::Context& c = run.c;
  c.io.Trace(kModule, "StartFiles", 1, kLevel);
  vek::TextFile& file = c.mainFile;
  if (!vek::PathExist(c.io, file.name.c_str()) && !IsRegularFile(file.name.c_str())) {
    file.name.Append(&c.io, ".vek");
    if (!vek::PathExist(c.io, file.name.c_str()) && !IsRegularFile(file.name.c_str())) {
      c.io.StopProgram("File %s absent", file.name.c_str());
    }
  }
  // Files named in another letter case are found under their real name.
  char found[260] = "";
  if (vek::ResolvePath(c.io, file.name.c_str(), found)) file.name.Set(&c.io, found);
  std::fprintf(c.io.out, "Open file: %s\n", file.name.c_str());
  vek::ResetDefaults(c, 1);
  c.NoDiagramOpen = 1;
  file.stream = std::fopen(file.name.c_str(), "r");
  if (file.stream == nullptr) c.io.StopProgram("Can't open file %s", file.name.c_str());
  if (!vek::StartGlobalDataFileOk(c)) throw vek::ProgramExit{1};
  run.device.writer().PsOpenFile(file.name.c_str());
  vek::CopyStatus(run.runStart, c.source);
}

void StopVekToPs(Converter& run) {
  vek::Context& c = run.c;
  c.io.Trace(kModule, "StopVekToPs", 1, kLevel);
  vek::NextDiagram(c, c.mainFile, 0);
  if (c.mainFile.stream != nullptr) std::fclose(c.mainFile.stream);
  c.mainFile.stream = nullptr;
  std::fprintf(c.io.out, "\n");
  vek::ShowStatistics(c);
  const char* paper = c.PaperSize == 0 ? "A4" : c.PaperSize == 1 ? "A5" : "";
  std::fprintf(c.io.out, "%10s paper\n", paper);
  if (c.ColorSaturation < 0.5) {
    std::fprintf(c.io.out, "%10s Print in black and white\n", " ");
  } else {
    std::fprintf(c.io.out, "%10s Print in color (saturation=%3.2f)\n", " ", c.ColorSaturation);
  }
  std::fflush(c.io.out);
  run.device.writer().PsCloseFile();
  if (c.DumpAtEnd) run.device.DumpStatus();
  vek::DeleteMacroFiles(c);
  c.io.ProgramTrailer(c.io.out);
}

}  // namespace

int main(int argc, char** argv) {
  if (auto status = vek::AnswerInfoRequest(argc, argv, "vektops", kHelpHead, kHelpTail)) return *status;
  Converter run;
  try {
    InitializeVekToPs(run, argc, argv);
    vek::ScanProgramParameters(run.c, argc, argv);
    StartFiles(run);
    vek::InterpretCommands(run.c, run.c.mainFile);
    StopVekToPs(run);
  } catch (const vek::ProgramExit& exit) {
    std::fflush(stdout);
    // A private macro directory would otherwise stay behind in $TMPDIR
    // (in test mode it stays, and the line says where).
    vek::DeleteMacroFiles(run.c);
    if (run.c.mainFile.stream != nullptr) std::fclose(run.c.mainFile.stream);
    run.c.mainFile.stream = nullptr;
    return exit.status;
  }
  return 0;
}
