// The page preview as the viewer runs it: its keys, its input loop with
// the live reload, and the hand-offs to the step view and the editor.
#pragma once

#include <string>
#include <vector>

#include "screen/file_watch.h"
#include "screen/page_preview.h"
#include "screen/preview_window.h"

namespace vek {

struct Context;
class ScreenDevice;

enum class PreviewAction {
  kNone, kNext, kPrevious, kFirst, kLast, kZoomIn, kZoomOut, kFit, kEdit, kStepView, kQuit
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

/// The viewer's preview of one description, kept between visits so that
/// page and zoom stay when the user goes to the step view and back.
class PreviewMode {
 public:
  PreviewMode(Context& c, ScreenDevice& screen, PreviewWindow& window, std::string path,
              DocumentSource source);
  /// Converts the description again and shows it; E runs the editor at the
  /// first error (the description's first line when there is none) and
  /// comes back. True when the user asked for the step view, false on quit.
  bool Show();

 private:
  void Reload();
  /// The editor at the first error, then the file converted again.
  void Edit();

  Context& c_;
  ScreenDevice& screen_;
  PreviewWindow& window_;
  std::string path_;
  PagePreview preview_;
  FileWatch watch_;
};

/// Gives the viewer its preview (key P, and the start in it when
/// screen.viewer().startInPreview is set): the description is converted
/// with the vektops `switches` each time it is shown and saved. Nothing
/// happens on a screen without a preview window.
void InstallPagePreview(Context& c, ScreenDevice& screen, std::vector<std::string> switches);

}  // namespace vek
