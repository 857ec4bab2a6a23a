#include "page/page_conversion.h"

#include <sys/stat.h>

#include <cstdio>
#include <new>
#include <string>

#include "state/state.h"
#include "device/status_dump.h"
#include "interpreter/command_loop.h"
#include "interpreter/includes_macros.h"
#include "interpreter/parameters.h"
#include "page/page_device.h"
#include "support/paths.h"
#include "support/prog_io.h"

namespace vek {

namespace {

constexpr const char* kModule = "VekToPs";
constexpr int kLevel = trace_level::kMain;

// One run: the caller's context and device, and where the main file's
// reading began.
struct Converter {
  Context& c;
  PageDevice& device;
  SourcePosition runStart;
};

void InitializeVekToPs(Converter& run, int argc, const char* const* argv) {
  Context& c = run.c;
  c.program.ProgramName.Set("VekToPs");
  c.device = &run.device;
  InitializeVekLGlbl(c, argc, argv);
  c.io.Trace(kModule, "InitializeVekToPs", 1, kLevel);
  c.io.ProgramHeader(c.io.out);
  c.statistics.DumpFileName.Set(&c.io, "vektops_.dmp");
}

// A file that is there but cannot be read is not "absent".
bool IsRegularFile(const char* name) {
  struct stat status {};
  return stat(name, &status) == 0 && S_ISREG(status.st_mode);
}

// Through the context's file system, so that a host can serve the
// description itself from memory (the language server's unsaved text).
bool DescriptionFound(Context& c, const char* name) {
  return c.fileSystem->Find(name, nullptr) || IsRegularFile(name);
}

void StartFiles(Converter& run) {
  Context& c = run.c;
  c.io.Trace(kModule, "StartFiles", 1, kLevel);
  TextFile& file = c.files.mainFile;
  if (!DescriptionFound(c, file.name.c_str())) {
    const std::string given = file.name.c_str();
    file.name.Append(&c.io, ".vek");
    if (!DescriptionFound(c, file.name.c_str())) {
      // A folder or a FIFO is no description; reading a FIFO would wait.
      for (const std::string& name : {given, std::string(file.name.c_str())}) {
        if (const char* what = NotARegularFile(name.c_str())) {
          c.io.StopProgram("File %s %s", name.c_str(), what);
        }
      }
      c.io.StopProgram("File %s absent", file.name.c_str());
    }
  }
  // Files named in another letter case are found under their real name.
  char found[260] = "";
  if (c.fileSystem->Find(file.name.c_str(), found)) file.name.Set(&c.io, found);
  std::fprintf(c.io.out, "Open file: %s\n", file.name.c_str());
  ResetDefaults(c, 1);
  c.run.NoDiagramOpen = 1;
  file.stream = c.fileSystem->OpenForReading(file.name.c_str());
  if (file.stream == nullptr) c.io.StopProgram("Can't open file %s", file.name.c_str());
  if (!StartGlobalDataFileOk(c)) throw ProgramExit{1};
  run.device.OpenDocument(file.name.c_str());
  CopyStatus(run.runStart, c.reader.source);
}

void StopVekToPs(Converter& run) {
  Context& c = run.c;
  c.io.Trace(kModule, "StopVekToPs", 1, kLevel);
  NextDiagram(c, c.files.mainFile, 0);
  if (c.files.mainFile.stream != nullptr) std::fclose(c.files.mainFile.stream);
  c.files.mainFile.stream = nullptr;
  std::fprintf(c.io.out, "\n");
  ShowStatistics(c);
  const char* paper = c.paper.PaperSize == 0 ? "A4" : c.paper.PaperSize == 1 ? "A5" : "";
  std::fprintf(c.io.out, "%10s paper\n", paper);
  if (c.options.ColorSaturation < 0.5) {
    std::fprintf(c.io.out, "%10s Print in black and white\n", " ");
  } else {
    std::fprintf(c.io.out, "%10s Print in color (saturation=%3.2f)\n", " ",
                 c.options.ColorSaturation);
  }
  std::fflush(c.io.out);
  // For build scripts: with -strict any reported error fails the run, and
  // the previous document stays.
  if (c.options.StrictMode != 0 && (run.device.ErrorCount > 0 || c.reader.warningCount > 0)) {
    if (run.device.ErrorCount > 0 || c.reader.warningCount == 0) {
      std::fprintf(c.io.out, "-strict: %d error(s) found; %s not written\n", run.device.ErrorCount,
                   run.device.DocumentName().c_str());
    } else {
      std::fprintf(c.io.out, "-strict: %d warning(s) given; %s not written\n",
                   c.reader.warningCount, run.device.DocumentName().c_str());
    }
    std::fflush(c.io.out);
    run.device.DiscardDocument();
    throw ProgramExit{1};
  }
  run.device.CloseDocument();
  if (c.options.DumpAtEnd) run.device.DumpStatus();
  DeleteMacroFiles(c);
  c.io.ProgramTrailer(c.io.out);
}

}  // namespace

int RunPageConversion(Context& c, PageDevice& device, int argc, const char* const* argv,
                      std::FILE* console, std::FILE* errorLines) {
  Converter run{c, device, {}};
  run.c.io.out = console;
  run.c.io.err = errorLines;
  try {
    // Memory may run out in any container; that is the fatal stop too.
    try {
      InitializeVekToPs(run, argc, argv);
      ScanProgramParameters(run.c, argc, argv);
      StartFiles(run);
      InterpretCommands(run.c, run.c.files.mainFile);
      StopVekToPs(run);
    } catch (const std::bad_alloc&) {
      run.c.io.StopProgram("Not enough memory");
    }
  } catch (const ProgramExit& exit) {
    std::fflush(console);
    // A private macro directory would otherwise stay behind in $TMPDIR
    // (in test mode it stays, and the line says where).
    DeleteMacroFilesOnStop(run.c);
    if (run.c.files.mainFile.stream != nullptr) std::fclose(run.c.files.mainFile.stream);
    run.c.files.mainFile.stream = nullptr;
    return exit.status;
  }
  return 0;
}

}  // namespace vek
