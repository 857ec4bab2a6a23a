// The page preview as the viewer runs it: its keys, its input loop with
// the live reload, and the hand-offs to the step view and the editor.
#pragma once

#include <string>
#include <vector>

#include "screen/file_watch.h"
#include "screen/page_preview.h"
#include "screen/preview_window.h"
#include "screen/source_link.h"

namespace vek {

struct Context;
class ScreenDevice;

enum class PreviewAction {
  kNone, kNext, kPrevious, kFirst, kLast, kZoomIn, kZoomOut, kFit, kEdit, kStepView, kQuit,
  kDiagramView
};

/// What a key does in the preview (characters in either case).
PreviewAction ActionForKey(int key);

enum class PreviewExit { kQuit, kStepView, kEdit };

/// Shows `preview` in the window until a key leaves it: redraws after every
/// change of page, zoom or window size, and converts again (same page and
/// zoom) as soon as `watch` reports a saved file whole, looking at it fifty
/// times a second. The title names `path` and the page.
PreviewExit RunPreview(PreviewWindow& window, PagePreview& preview, const std::string& path,
                       FileWatch& watch);
/// The same with the links between picture and source: `link` draws the
/// view (the outline, the diagram view), takes D and the diagram view's
/// keys, and the lines of its channel; a click on a diagram ends the loop
/// with kEdit and the place in link.TakeEditTarget.
PreviewExit RunPreview(PreviewWindow& window, PagePreview& preview, const std::string& path,
                       FileWatch& watch, SourceLink& link);

/// The viewer's preview of one description, kept between visits so that
/// page and zoom stay when the user goes to the step view and back.
class PreviewMode {
 public:
  /// `startLine` (0: none) is shown, outlined, at the first visit.
  PreviewMode(Context& c, ScreenDevice& screen, PreviewWindow& window, std::string path,
              DocumentSource source, long startLine = 0);
  /// Converts the description again and shows it; E runs the editor at the
  /// first error (the description's first line when there is none) and
  /// comes back. True when the user asked for the step view, false on quit.
  bool Show();

 private:
  void Reload();
  /// The editor at the place a click chose, else at the first error, then
  /// the file converted again.
  void Edit();
  /// Listens on the description's line channel (at the first visit).
  void OpenChannel();

  Context& c_;
  ScreenDevice& screen_;
  PreviewWindow& window_;
  std::string path_;
  PagePreview preview_;
  FileWatch watch_;
  SourceLink link_;
  long startLine_ = 0;
  bool visited_ = false;
};

/// Gives the viewer its preview (key P, and the start in it when
/// screen.viewer().startInPreview is set): the description is converted
/// with the vektops `switches` each time it is shown and saved. Nothing
/// happens on a screen without a preview window.
/// `startLine` (0: none) is the line of the description the preview
/// shows first, its diagram outlined.
void InstallPagePreview(Context& c, ScreenDevice& screen, std::vector<std::string> switches,
                        long startLine = 0);

}  // namespace vek
