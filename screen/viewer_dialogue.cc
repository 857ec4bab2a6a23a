// The viewer's key dialogue between diagrams, the prompt for a diagram
// number, help during drawing and the hand-off to the editor.
#include "screen/viewer_dialogue.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "state/state.h"
#include "screen/editor_launch.h"
#include "screen/help_browser.h"
#include "screen/screen_device.h"
#include "support/conversions.h"

namespace vek {

namespace {

constexpr const char* kModule = "VekLxint";
constexpr int kLevel = trace_level::kDevice;

constexpr char kCtrlC = 3;
/// The number prompt: its row and the x of its input field.
constexpr int kPromptY = 16;
constexpr int kNumberFieldX = 280;
constexpr int kMaxDigits = 6;
/// An editor that comes back sooner than this was not really started.
constexpr double kMinimumEditorSeconds = 2.0;
/// Runs the command (no shell) and waits for it; its exit status, 127 when
/// it could not be started, 128 + the signal that ended it.
int RunCommand(Context& c, const std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    std::fprintf(c.io.out, "Can't start %s: %s\n", argv[0], std::strerror(errno));
    return 127;
  }
  if (child == 0) {
    execvp(argv[0], argv.data());
    std::fprintf(stderr, "Can't start %s: %s\n", argv[0], std::strerror(errno));
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return 127;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 127;
}

/// Runs a command in the foreground; nonzero only when it succeeded and
/// took at least two seconds (and not in test mode), so that the caller
/// keeps the output of a quick failure on the screen.
int SpawnOk(Context& c, const std::vector<std::string>& words) {
  c.io.Trace(kModule, "SpawnOk", 1, kLevel);
  std::fprintf(c.io.out, "Command:<%s>\n", JoinWords(words).c_str());
  if (words.empty()) {
    std::fprintf(c.io.out, "No editor: put %s beside VekDraw or on PATH, or set VISUAL or EDITOR\n",
                 kEditorProgram);
    return 0;
  }
  const auto start = std::chrono::steady_clock::now();
  const int status = RunCommand(c, words);
  if (status != 0 || c.io.TestMode != 0) std::fprintf(c.io.out, "Error=%d\n", status);
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (c.io.TestMode != 0) std::fprintf(c.io.out, "%5.2f seconds\n", elapsed);
  std::fflush(c.io.out);
  return status == 0 && elapsed >= kMinimumEditorSeconds && c.io.TestMode == 0 ? 1 : 0;
}

int16_t AbsoluteDiagramNumber(const Context& c) {
  // Saturates: the absolute value of -32768 does not fit 16 bits.
  return static_cast<int16_t>(
      std::min(std::abs(static_cast<int32_t>(c.diagrams.DiagramNumber)), INT16_MAX + 0));
}

}  // namespace

ViewerDialogue::ViewerDialogue(Context& c, ScreenDevice& screen) : c_(c), screen_(screen) {}

ViewerDialogue::~ViewerDialogue() = default;

void ViewerDialogue::Interaction(int wait) {
  c_.io.Trace(kModule, "Interaction", 1, kLevel, "%d", wait);
  c_.run.TargetDiagram = -1;
  const int16_t mirrorOn = c_.unit.MirrorOn;
  c_.unit.MirrorOn = 0;
  // In fast mode no key is awaited, yet each finished diagram must appear.
  screen_.Present();
  // A macro's lines lie in a temporary file: the editor gets the
  // description file where the run started instead.
  CopyStatus(state_.editPosition,
             c_.macros.ActiveMacros.empty() ? c_.reader.source : state_.runStart);

  char key = ' ';
  for (;;) {
    key = ' ';
    screen_.Beep();
    if (screen_.KeyPressed() != 0 || c_.options.FastMode == 0 || wait != 0) key = screen_.GetKey();
    if (key == key::kEscape) key = 'Q';
    if (key == '?' || key == 'H') {
      ShowHelpNow();
    } else if (key == 'D') {
      screen_.DumpStatus();
    } else if (key == 'M') {
      if (c_.run.markPointsHook) c_.run.markPointsHook();
    } else if (key == 'T') {
      c_.io.TestMode = c_.io.TestMode != 0 ? 0 : 1;
    } else if (key == 'P' && state_.showPreview) {
      // Back from the preview the same diagram waits for its key again.
      if (!state_.showPreview()) {
        key = 'Q';
        c_.io.QuitRequested = 1;
        break;
      }
    } else {
      break;
    }
  }

  bool redraw = false;
  switch (key) {
    case 'E':
      state_.EditRequested = 1;
      break;
    case 'F':
      c_.options.FastMode = 1;
      break;
    case 'N':
      c_.options.FastMode = 0;
      break;
    case 'Q':
      c_.run.QuitRunRequested = 1;
      break;
    case 'R':
      redraw = true;
      break;
    case 'S':
      AskNewNumber();
      break;
    default:
      break;
  }
  if (c_.run.QuitRunRequested != 0) {
    c_.run.RestartRequested = 1;
    c_.options.FastMode = 0;
  }
  // The run starts again and draws nothing up to the current diagram (in
  // fast mode up to the first one).
  if (state_.EditRequested != 0 || redraw) {
    c_.run.RestartRequested = 1;
    if (c_.options.FastMode != 0) c_.diagrams.DiagramNumber = 1;
    c_.run.TargetDiagram = AbsoluteDiagramNumber(c_);
  } else if (c_.run.QuitRunRequested == 0) {
    state_.lastError.clear();
  }
  c_.unit.MirrorOn = mirrorOn;
}

void ViewerDialogue::AskNewNumber() {
  c_.io.Trace(kModule, "AskNewNumber", 1, kLevel);
  // Up to six digits and the cursor mark in a checked string of 10.
  CheckedString<10> number("0");
  char* text = number.data();
  int kept = 1;
  ClearErrorMessageArea(1);
  screen_.DrawTextXY(0, kPromptY, "Type number of diagram to skip to: ", 1);
  char key = 0;
  for (;;) {
    text[kept] = '_';
    text[kept + 1] = '\0';
    ClearErrorMessageArea(0);
    screen_.DrawTextXY(kNumberFieldX, kPromptY, text, 1);
    key = screen_.GetKey();
    if (key == 'Q' || key == kCtrlC || key == '\n' || key == '\r') break;
    if (IsDigit(key) && kept < kMaxDigits) {
      // The proposed "0" gives way to the first digit typed.
      if (kept == 1 && text[0] == '0') {
        text[0] = key;
      } else {
        ++kept;
        text[kept - 1] = key;
      }
    } else if (key == key::kBackspace && kept > 0) {
      --kept;
    } else if (key == key::kEscape) {
      kept = 0;
    } else {
      screen_.Beep();
    }
  }
  if (key == 'Q' || key == kCtrlC) throw ProgramExit{1};

  text[kept] = '\0';
  if (kept == 0 || number == "0") {
    c_.run.TargetDiagram =
        static_cast<int16_t>(std::min(c_.diagrams.DiagramNumber + 1, INT16_MAX + 0));
  } else {
    const int32_t value = LongFromString(c_.io, text, nullptr);
    c_.run.TargetDiagram = static_cast<int16_t>(value > INT16_MAX ? INT16_MAX : value);
  }
  // A diagram at or before the current one is reached by running the
  // description again from its start.
  if (c_.run.TargetDiagram <= AbsoluteDiagramNumber(c_) && c_.run.TargetDiagram >= 0) {
    c_.run.RestartRequested = 1;
  }
}

void ViewerDialogue::ShowHelp() {
  c_.io.Trace(kModule, "ShowHelp", 1, kLevel);
  if (!help_) help_ = std::make_unique<HelpBrowser>(c_, screen_);
  help_->ShowVekDrawHelp(c_.program.ProgramName.c_str(), state_.helpFile.c_str());
}

void ViewerDialogue::ShowHelpTopic(const char* topic) {
  c_.io.Trace(kModule, "ShowHelpTopic", 1, kLevel, "%s", topic);
  if (!help_) help_ = std::make_unique<HelpBrowser>(c_, screen_);
  help_->ShowVekDrawHelp(c_.program.ProgramName.c_str(), state_.helpFile.c_str(), topic);
}

void ViewerDialogue::ShowHelpNow() {
  c_.io.Trace(kModule, "ShowHelpNow", 1, kLevel);
  ShowHelp();
  // The diagram is gone from the screen; tell the user how to get it back.
  screen_.ClearWindow();
  screen_.setTextLineY(c_.screen.DeviceMaxY - 48);
  screen_.ShowTextLine("Press R to redraw the last diagram");
  screen_.ShowTextLine("Press E to edit the .VEK file");
}

void ViewerDialogue::EditVekFile() {
  c_.io.Trace(kModule, "EditVekFile", 1, kLevel);
  screen_.ClearWindow();
  screen_.ResetTextModeAndColors();
  // Before any position was recorded the editor opens the description.
  const bool known = !state_.editPosition.fileName.empty();
  const char* fileName =
      known ? state_.editPosition.fileName.c_str() : c_.files.mainFile.name.c_str();
  const int line =
      known && state_.editPosition.lineNumber > 0 ? state_.editPosition.lineNumber : 1;
  if (SpawnOk(c_, EditorCommand(c_, fileName, line)) == 0) PressEnter(c_.io);
  screen_.StartDiagramGraphics();
}

}  // namespace vek
