// The page preview as the viewer runs it: its keys, its input loop with
// the live reload, and the hand-offs to the step view and the editor.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "screen/editor_launch.h"
#include "screen/file_watch.h"
#include "screen/page_preview.h"
#include "screen/preview_window.h"
#include "screen/source_link.h"
#include "screen/wake_sources.h"

namespace vek {

struct Context;
class ScreenDevice;

enum class PreviewAction {
  kNone, kNext, kPrevious, kFirst, kLast, kZoomIn, kZoomOut, kFit, kEdit, kStepView, kHelp,
  kQuit, kDiagramView
};

/// What a key does in the preview (characters in either case).
PreviewAction ActionForKey(int key);

enum class PreviewExit { kQuit, kStepView, kEdit, kHelp };

/// What the preview's loop does besides showing pages and following the
/// watch; by default nothing.
struct PreviewLoopExtras {
  /// Further descriptors the loop waits on with the window and the watch;
  /// the handler of each readable one runs, and a true answer redraws.
  WakeSources wake;
  /// After every conversion the loop made on a save.
  std::function<void()> afterReload;
  /// The links between picture and source: it draws the view (the
  /// outline, the diagram view), takes D and the diagram view's keys and
  /// the lines of its channel; a click on a diagram ends the loop with
  /// kEdit and the place in link->TakeEditTarget. Null: a link of the
  /// loop's own, without a channel.
  SourceLink* link = nullptr;
};

/// Shows `preview` in the window until a key leaves it: redraws after every
/// change of page, zoom or window size, and converts again (same page and
/// zoom) as soon as `watch` reports a saved file whole. Between inputs it
/// waits on the window's events, the watch and the extras' descriptors
/// together, without a timeout. The title names `path`, the page and zoom.
PreviewExit RunPreview(PreviewWindow& window, PagePreview& preview, const std::string& path,
                       FileWatch& watch, PreviewLoopExtras* extras = nullptr);
/// The same with `link` and no further extras.
PreviewExit RunPreview(PreviewWindow& window, PagePreview& preview, const std::string& path,
                       FileWatch& watch, SourceLink& link);

/// The files to watch for a conversion of `path`: `path` itself first (the
/// name the user gave, whatever the conversion made of a missing one),
/// then every file the conversion read, then those of `kept` not among
/// them (after a failed conversion the files watched before: an include
/// that was not found is read again when it is back).
std::vector<std::string> FilesToWatch(const std::string& path,
                                      const std::vector<std::string>& inputFiles,
                                      const std::vector<std::string>& kept = {});
/// Watches the files of the conversion `preview` shows of `path`.
void WatchConversion(FileWatch& watch, const PagePreview& preview, const std::string& path);

/// The error lines "FILE:LINE:COLUMN: error: TEXT" of `errors` to `out`.
void WriteErrorLines(std::FILE* out, const std::vector<Diagnostic>& errors);

/// The viewer's preview of one description, kept between visits so that
/// page and zoom stay when the user goes to the step view and back.
class PreviewMode {
 public:
  PreviewMode(Context& c, ScreenDevice& screen, PreviewWindow& window, std::string path,
              DocumentSource source, long startLine = 0);
  /// `startLine` (0: none) is shown, outlined, at the first visit.
  /// Converts the description again and shows it, at the page of diagram
  /// `diagram` when that is above 0; a click on a diagram or E starts the editor at the first error
  /// (the description's first line when there is none) and goes on. True
  /// when the user asked for the step view, false on quit.
  bool Show(int diagram = 0);

  /// What the loop waits on besides the window and the watch.
  PreviewLoopExtras& extras() { return extras_; }

 private:
  void Reload();
  /// The errors of the latest conversion to standard error, and whether
  /// there were any for the program's exit.
  void ReportErrors();
  /// The editor started at the place a click chose, else at the first
  /// error, not waited for.
  void Edit();
  /// Listens on the description's line channel (at the first visit).
  void OpenChannel();

  Context& c_;
  ScreenDevice& screen_;
  PreviewWindow& window_;
  std::string path_;
  PagePreview preview_;
  FileWatch watch_;
  EditorLauncher editors_;
  PreviewLoopExtras extras_;
  SourceLink link_;
  long startLine_ = 0;
  bool visited_ = false;
};

/// Gives the viewer its preview (key P, and the start in it when
/// screen.viewer().startInPreview is set): the description is converted
/// with the vektops `switches` each time it is shown and saved. Nothing
/// happens on a screen without a preview window. `startLine` (0: none)
/// is the line of the description the preview shows first, its diagram
/// outlined.
void InstallPagePreview(Context& c, ScreenDevice& screen, std::vector<std::string> switches,
                        long startLine = 0);

}  // namespace vek
