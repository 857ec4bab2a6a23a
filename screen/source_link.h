// The page preview's links between picture and source: a click on a
// diagram leads to its N line (or the caption line under the pointer) in
// the editor; a line of the description, given at start or through the
// line channel, leads to the page holding its diagram, outlined; and the
// diagram view (key D) shows that diagram alone.
#pragma once

#include <cairo.h>

#include <map>
#include <string>

#include "screen/diagram_view.h"
#include "screen/line_channel.h"
#include "screen/page_preview.h"

namespace vek {

class SourceLink {
 public:
  /// Listens on the line channel of the description `path`, in the private
  /// folder that XDG_RUNTIME_DIR or TMPDIR (their values; null when unset)
  /// give. False with `reason` set when it cannot.
  bool OpenChannel(const std::string& path, const char* runtimeDir, const char* tmpDir,
                   std::string& reason);
  LineChannel& channel() { return channel_; }

  /// Shows line `line` of `file` (as opened or absolute): the page holding
  /// its diagram with the diagram outlined, or that diagram in the diagram
  /// view. False when no diagram's N command stands in that file.
  bool ShowLine(PagePreview& preview, const std::string& file, long line);
  /// Takes what the channel received, without waiting, and shows the last
  /// line that names a file of the document; true when the view changed.
  bool ShowChannelLines(PagePreview& preview);

  /// The page keys in the diagram view and D in both views (from the
  /// preview's action for the key); true when the key was taken here.
  bool HandleKey(int key, PagePreview& preview);
  /// A click at view pixel (x, y): true when it hit a diagram, whose file
  /// and line then wait in TakeEditTarget.
  bool Click(const PagePreview& preview, double x, double y);
  /// The place a click chose for the editor, once.
  bool TakeEditTarget(std::string& file, long& line);

  /// Draws the view: the page with the outlined diagram, or the diagram view.
  void Draw(cairo_surface_t* picture, const PagePreview& preview) const;
  std::string Title(const PagePreview& preview, const std::string& path) const;
  /// After a conversion: outline and view kept within the new diagrams.
  void Reloaded(const PagePreview& preview);

  /// The diagram outlined (an index of the document's diagrams); -1: none.
  int outlined() const { return outlined_; }
  const DiagramView& view() const { return view_; }

 private:
  /// The document's name for `file`: the one its diagrams carry that
  /// names the same file; empty when none does.
  std::string DocumentName(const RenderedDocument& document, const std::string& file);
  /// The diagram the view opens at: the outlined one when it stands on the
  /// page shown, else the page's first; -1 when the page has none.
  int DiagramOfPage(const PagePreview& preview) const;

  LineChannel channel_;
  DiagramView view_;
  int outlined_ = -1;
  std::string editFile_;
  long editLine_ = 0;
  /// The absolute, resolved name of each file name the diagrams carry.
  std::map<std::string, std::string> resolved_;
};

}  // namespace vek
