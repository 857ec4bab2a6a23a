/*
 * Drives the viewer from start-up to exit status: it finds or creates the description, then runs
 * over it until the user quits. Each pass of the loop in RunVekDraw opens the file, checks the
 * header, interprets the commands, closes the file, and may then start the editor or show the
 * closing menu. The steps talk through flags in the Context and the ViewerState: a quit request
 * ends the loop, a restart request skips the menu and goes round again, and an edit request calls
 * the editor between two passes. Ways out from deeper calls arrive as ProgramExit, which
 * RunVekDrawToTheEnd turns into a status.
 */
#include "screen/viewer.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>

#include "state/state.h"
#include "device/status_dump.h"
#include "interpreter/command_loop.h"
#include "interpreter/includes_macros.h"
#include "interpreter/parameters.h"
#include "screen/screen_device.h"
#include "support/conversions.h"
#include "support/paths.h"

namespace vek {

namespace {

constexpr const char* kModule = "VekDraw";
constexpr int kLevel = trace_level::kMain;

/// Opening the description is tried this many times more, a second apart
/// (an editor may still hold the file).
constexpr int kOpenRetries = 10;
/// Paper height of the first row below the heading.
constexpr int kFirstRowY = 40;

constexpr char kCtrlC = 3;

void Trace(Context& c, const char* operation) { c.io.Trace(kModule, operation, 1, kLevel); }

void ShowClosingMenu(Context& c, ScreenDevice& screen) {
  screen.ClearWindow();
  screen.ShowTextLine(c.io.ProgramHeaderString());
  screen.ShowTextLine("");
  ShowStatistics(c);
  screen.ShowTextLine("");
  screen.ShowTextLine("Make a choice from one of these actions:");
  screen.ShowTextLine("");
  screen.ShowTextLine("   H   Help: show help information");
  ShowTextLine(c, "   E   Edit %s", c.files.mainFile.name.c_str());
  screen.ShowTextLine("   Q   Quit VekDraw");
  screen.ShowTextLine("   R   Repeat model");
  ShowTextLine(c, "   S   Show pages (%d)", c.paper.PageNumber);
  screen.ShowTextLine("");
  screen.ShowTextLine("What do you want? ");
}

}  // namespace

void InitializeVekDraw(Context& c, ScreenDevice& screen, int argc, const char* const* argv) {
  c.program.ProgramName.Set("VekDraw");
  c.device = &screen;
  InitializeVekLGlbl(c, argc, argv);
  Trace(c, "InitializeVekDraw");
  c.statistics.DumpFileName.Set(&c.io, "vekdraw_.dmp");
  c.io.ProgramHeader(c.io.out);
}

void StartVekDraw(Context& c, ScreenDevice& /*screen*/) {
  Trace(c, "StartVekDraw");
  TextFile& file = c.files.mainFile;
  const std::string given = file.name.c_str();
  if (!PathExist(c.io, file.name.c_str())) file.name.Append(&c.io, ".vek");
  if (PathExist(c.io, file.name.c_str())) {
    // A name found in another letter case is opened under its real spelling.
    CheckedString<kDefaultCapacity> found;
    if (ResolvePath(c.io, file.name.c_str(), found.data())) file.name.Set(&c.io, found.c_str());
    return;
  }
  // A folder or a FIFO is no description, and no new one is made over it.
  for (const std::string& name : {given, std::string(file.name.c_str())}) {
    // Both spellings are tested: for "crane", a folder named crane stops the program here, before
    // the question whether to create crane.vek.
    if (const char* what = NotARegularFile(name.c_str())) {
      c.io.StopProgram("File %s %s", name.c_str(), what);
    }
  }
  std::fprintf(c.io.out, "\aFile <%s> doesn't exist ...\a\n", file.name.c_str());
  if (AskIf(c.io, "Create file", 1) == 0) throw ProgramExit{1};
  if (!CreateNewFile(c)) c.io.StopProgram("Can't create file %s", file.name.c_str());
}

void Restart(Context& c, ScreenDevice& screen) {
  Trace(c, "Restart");
  TextFile& file = c.files.mainFile;
  std::fprintf(c.io.out, "\r%70s\r", "");
  int attempts = 0;
  for (;;) {
    // The first attempt does not wait; each later one sleeps a second first. With 10 retries the
    // loop gives up after the 11th failure, about ten seconds in.
    if (attempts > 0) {
      if (attempts == 1) {
        std::fprintf(c.io.out, "Try to open file %s again .", file.name.c_str());
      } else {
        std::fprintf(c.io.out, ".");
      }
      std::fflush(c.io.out);
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    file.stream = std::fopen(file.name.c_str(), "r");
    ++attempts;
    if (file.stream != nullptr || attempts > kOpenRetries) break;
  }
  if (file.stream == nullptr) c.io.StopProgram("Couldn't open file within 10 retries");
  if (attempts > 1) std::fprintf(c.io.out, " Ok");

  ResetDefaults(c, 1);
  screen.viewer().lastError.clear();
  screen.StartDiagramGraphics();
  // Both requests are cleared before StartDataFile, which may set them again for a bad header. A
  // restart request left from the previous pass would make RunVekDraw skip the interpretation.
  c.run.RestartRequested = 0;
  screen.viewer().EditRequested = 0;
  StartDataFile(c, screen);
  // Kept for Interaction, which gives the editor this position while a macro is active.
  CopyStatus(screen.viewer().runStart, c.reader.source);
  screen.SetFillColor(2);
}

void StartDataFile(Context& c, ScreenDevice& screen) {
  Trace(c, "StartDataFile");
  ViewerState& viewer = screen.viewer();
  if (StartGlobalDataFileOk(c) == 0) {
    screen.ShowTextLine("");
    screen.ShowTextLine("Press:");
    screen.ShowTextLine("   q <Enter>      to quit and Lifter the file separately");
    screen.ShowTextLine("   <Enter>        to Edit the .VEK file");
    screen.Beep();
    screen.ShowTextLine("");
    const char key = screen.GetKey();
    // The test for '\0' is needed because strchr also finds the terminating zero of its string, so
    // a zero key would otherwise count as quit.
    if (key == kCtrlC || key == 27 || (key != '\0' && std::strchr("qQxX", key) != nullptr)) {
      throw ProgramExit{1};
    }
    // The run does no interpretation; the editor opens the file at line 1
    // and the description is run again afterwards.
    viewer.EditRequested = 1;
    c.run.RestartRequested = 1;
    viewer.editPosition.fileName.Set(&c.io, c.files.mainFile.name.c_str());
    viewer.editPosition.lineNumber = 1;
  }
  int headingLines = 0;
  // Each '/' in the author names adds one heading line, so "A/B/C" moves the first row down by two
  // pitches from 40.
  for (const char* p = c.header.AuthorNames.c_str(); *p != '\0'; ++p) {
    headingLines += *p == '/' ? 1 : 0;
  }
  viewer.FirstRowY = Cut16(kFirstRowY + kHeadingPitch * headingLines);
  c.paper.PaperY = viewer.FirstRowY;
}

void CloseDatafile(Context& c, ScreenDevice& /*screen*/) {
  Trace(c, "CloseDatafile");
  // A quit chosen in Interaction also sets the restart request, so the last diagram is not
  // finished then either.
  if (c.run.RestartRequested == 0) NextDiagram(c, c.files.mainFile, 0);
  if (c.files.mainFile.stream != nullptr) std::fclose(c.files.mainFile.stream);
  // The null pointer keeps RunVekDrawToTheEnd from closing the stream a second time if a later
  // step throws.
  c.files.mainFile.stream = nullptr;
}

// The menu is drawn afresh after every key that neither quits nor repeats. Editing by itself does
// not start a new run: the user comes back to this menu and presses R to see the changes.
void AskClosingAction(Context& c, ScreenDevice& screen) {
  Trace(c, "AskClosingAction");
  while (c.run.QuitRunRequested == 0 && c.run.RestartRequested == 0) {
    ShowClosingMenu(c, screen);
    const char key = screen.GetKey();
    // Without the cast, a key of value 0xFF would be negative where char is signed and miss its
    // case.
    switch (static_cast<unsigned char>(key)) {
      case 'H':
        screen.dialogue().ShowHelp();
        break;
      case 'E':
        screen.dialogue().EditVekFile();
        break;
      case 'Q':
      case 27:
      case 0xFF:
        c.run.QuitRunRequested = 1;
        break;
      case 'R':
        c.run.RestartRequested = 1;
        break;
      case 'S':
        screen.dialogue().ShowPages();
        break;
      case 'D':
        screen.DumpStatus();
        break;
      default:
        screen.Beep();
        break;
    }
  }
}

void ExitProcedure(Context& c, ScreenDevice& screen) {
  Trace(c, "ExitProcedure");
  screen.ResetTextModeAndColors();
  DeleteMacroFiles(c);
  if (c.options.DumpAtEnd != 0) screen.DumpStatus();
  c.io.ProgramTrailer(c.io.out);
}

int RunVekDraw(Context& c, ScreenDevice& screen, int argc, const char* const* argv) {
  InitializeVekDraw(c, screen, argc, argv);
  ScanProgramParameters(c, argc, argv);
  StartVekDraw(c, screen);
  ViewerState& viewer = screen.viewer();
  // The preview is entered once, ahead of the loop. False from showPreview means quit, so the
  // program ends without a run; true goes on to the step view.
  if (viewer.startInPreview && viewer.showPreview && !viewer.showPreview()) {
    std::fprintf(c.io.out, "\n  Finito Basta\n");
    ExitProcedure(c, screen);
    return 0;
  }
  do {
    Restart(c, screen);
    if (c.run.QuitRunRequested == 0 && c.run.RestartRequested == 0) {
      InterpretCommands(c, c.files.mainFile);
    }
    CloseDatafile(c, screen);
    // The editor starts only after CloseDatafile, so the file is not held open while it is
    // changed. Interaction or StartDataFile has already requested the restart, which leads to a
    // new run on the edited text.
    if (viewer.EditRequested != 0 && viewer.editPosition.lineNumber > 0) screen.dialogue().EditVekFile();
    if (c.run.QuitRunRequested == 0 && c.run.RestartRequested == 0) {
      AskClosingAction(c, screen);
      // Drops a target left over from a skip, so that a repeat chosen in the menu does not inherit
      // it; Interaction uses the same -1 for no target.
      c.run.TargetDiagram = -1;
    }
    if (c.run.QuitRunRequested != 0) std::fprintf(c.io.out, "\n  Finito Basta\n");
  } while (c.run.QuitRunRequested == 0);
  ExitProcedure(c, screen);
  return 0;
}

int RunVekDrawToTheEnd(Context& c, ScreenDevice& screen, int argc, const char* const* argv) {
  try {
    // Memory may run out in any container; that is the fatal stop too.
    try {
      return RunVekDraw(c, screen, argc, argv);
    } catch (const std::bad_alloc&) {
      // The stop leaves as a ProgramExit, and a handler cannot catch what its own try block's
      // sibling throws; hence the outer try.
      c.io.StopProgram("Not enough memory");
    }
  } catch (const ProgramExit& exit) {
    std::fflush(c.io.out);
    screen.ResetTextModeAndColors();
    DeleteMacroFilesOnStop(c);
    // A ProgramExit can pass over CloseDatafile, as when the user quits at the header prompt, and
    // the file is then still open.
    if (c.files.mainFile.stream != nullptr) std::fclose(c.files.mainFile.stream);
    c.files.mainFile.stream = nullptr;
    return exit.status;
  }
}

}  // namespace vek
