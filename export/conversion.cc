#include "export/conversion.h"

#include <sys/stat.h>

#include <cstdio>

#include "device/status_dump.h"
#include "interpreter/command_loop.h"
#include "interpreter/includes_macros.h"
#include "interpreter/parameters.h"
#include "support/paths.h"
#include "support/prog_io.h"

namespace vek {

namespace {

constexpr const char* kModule = "VekToPs";
constexpr int kLevel = trace_level::kMain;

void InitializeVekToPs(Conversion& run, int argc, const char* const* argv) {
  Context& c = run.c;
  c.ProgramName.Set("VekToPs");
  c.device = run.device.get();
  InitializeVekLGlbl(c, argc, argv);
  c.io.Trace(kModule, "InitializeVekToPs", 1, kLevel);
  c.io.ProgramHeader(c.io.out);
  c.DumpFileName.Set(&c.io, "vektops_.dmp");
}

// A file that is there but cannot be read is not "absent".
bool IsRegularFile(const char* name) {
  struct stat status {};
  return stat(name, &status) == 0 && S_ISREG(status.st_mode);
}

void StartFiles(Conversion& run) {
  Context& c = run.c;
  c.io.Trace(kModule, "StartFiles", 1, kLevel);
  TextFile& file = c.mainFile;
  if (!PathExist(c.io, file.name.c_str()) && !IsRegularFile(file.name.c_str())) {
    file.name.Append(&c.io, ".vek");
    if (!PathExist(c.io, file.name.c_str()) && !IsRegularFile(file.name.c_str())) {
      c.io.StopProgram("File %s absent", file.name.c_str());
    }
  }
  // Files named in another letter case are found under their real name.
  char found[260] = "";
  if (ResolvePath(c.io, file.name.c_str(), found)) file.name.Set(&c.io, found);
  std::fprintf(c.io.out, "Open file: %s\n", file.name.c_str());
  ResetDefaults(c, 1);
  c.NoDiagramOpen = 1;
  file.stream = std::fopen(file.name.c_str(), "r");
  if (file.stream == nullptr) c.io.StopProgram("Can't open file %s", file.name.c_str());
  if (!StartGlobalDataFileOk(c)) throw ProgramExit{1};
  run.device->writer().PsOpenFile(file.name.c_str());
  CopyStatus(run.runStart, c.source);
}

void StopVekToPs(Conversion& run) {
  Context& c = run.c;
  c.io.Trace(kModule, "StopVekToPs", 1, kLevel);
  NextDiagram(c, c.mainFile, 0);
  if (c.mainFile.stream != nullptr) std::fclose(c.mainFile.stream);
  c.mainFile.stream = nullptr;
  std::fprintf(c.io.out, "\n");
  ShowStatistics(c);
  const char* paper = c.PaperSize == 0 ? "A4" : c.PaperSize == 1 ? "A5" : "";
  std::fprintf(c.io.out, "%10s paper\n", paper);
  if (c.ColorSaturation < 0.5) {
    std::fprintf(c.io.out, "%10s Print in black and white\n", " ");
  } else {
    std::fprintf(c.io.out, "%10s Print in color (saturation=%3.2f)\n", " ", c.ColorSaturation);
  }
  std::fflush(c.io.out);
  run.device->writer().PsCloseFile();
  if (c.DumpAtEnd) run.device->DumpStatus();
  DeleteMacroFiles(c);
  c.io.ProgramTrailer(c.io.out);
}

}  // namespace

Conversion::Conversion(bool drawn, bool writeDocument, const std::string& outputName) {
  if (drawn) {
    device = std::make_unique<ExportDevice>(c, drawing, writeDocument);
  } else {
    device = std::make_unique<PostScriptDevice>(c);
    device->writer().SetWriteDocument(writeDocument);
  }
  device->writer().SetOutputName(outputName);
}

int RunConversion(Conversion& run, int argc, const char* const* argv) {
  try {
    InitializeVekToPs(run, argc, argv);
    ScanProgramParameters(run.c, argc, argv);
    StartFiles(run);
    InterpretCommands(run.c, run.c.mainFile);
    StopVekToPs(run);
  } catch (const ProgramExit& exit) {
    std::fflush(run.c.io.out);
    // A private macro directory would otherwise stay behind in $TMPDIR
    // (in test mode it stays, and the line says where).
    DeleteMacroFiles(run.c);
    if (run.c.mainFile.stream != nullptr) std::fclose(run.c.mainFile.stream);
    run.c.mainFile.stream = nullptr;
    return exit.status;
  }
  return 0;
}

}  // namespace vek
