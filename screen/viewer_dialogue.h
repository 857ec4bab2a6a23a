// The viewer's dialogue (module VekLxint): the key loop between diagrams,
// the prompt for a diagram number, help during drawing, the error message
// area, the page overview and the hand-off to the editor. It decides what
// happens next; the screen device it talks to only draws and reads keys.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "state/text_file.h"

namespace vek {

struct Context;
class HelpBrowser;
class ScreenDevice;

/// State of the viewer program shared by the dialogue and the program.
struct ViewerState {
  int16_t EditRequested = 0;
  int16_t FirstRowY = 40;
  /// Reader position when the run started, and the position the editor is
  /// sent to.
  SourcePosition runStart;
  SourcePosition editPosition;
  /// The latest error report; empty when none is pending.
  std::string lastError;
  /// Help file name handed to the help browser.
  std::string helpFile = "vekdraw.hlp";
  /// The page preview, when the program has one: key P of the dialogue
  /// shows it; it returns false when the user quit there.
  std::function<bool()> showPreview;
  /// The program starts in the preview (after the file was found).
  bool startInPreview = false;
  /// The preview's latest conversion, when the user left it, had errors.
  bool previewHadErrors = false;
};

class ViewerDialogue {
 public:
  ViewerDialogue(Context& c, ScreenDevice& screen);
  ~ViewerDialogue();
  ViewerDialogue(const ViewerDialogue&) = delete;
  ViewerDialogue& operator=(const ViewerDialogue&) = delete;

  /// The pause after a diagram: keys until one that goes on (wait: even in
  /// fast mode); sets the run-control flags of the context.
  void Interaction(int wait);
  /// A description error: shown in the message area until a key is pressed.
  void ReportError(const char* message);
  /// The prompt for the diagram to skip to.
  void AskNewNumber();
  void ShowHelp();
  /// Help opened at the topic titled `topic`, then its menu.
  void ShowHelpTopic(const char* topic);
  /// Help in the middle of a run, then how to get the diagram back.
  void ShowHelpNow();
  void ShowLastError();
  /// The error with its source line and caret in the message area.
  void ShowVekErrorMessage(const char* message);
  /// The whole message area (full), else only the number prompt's field.
  void ClearErrorMessageArea(int full);
  /// Each page as a map at an eighth of the paper coordinates.
  void ShowPages();
  /// Runs the editor on the edit position; returns when it has ended.
  void EditVekFile();

  ViewerState& state() { return state_; }

 private:
  Context& c_;
  ScreenDevice& screen_;
  ViewerState state_;
  std::unique_ptr<HelpBrowser> help_;
};

}  // namespace vek
