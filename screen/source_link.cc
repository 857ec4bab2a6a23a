/*
 * Ties the page preview to the source text in both directions, around one shared index, outlined_.
 * Lines arriving on the channel go through ShowLine, which matches the file name, finds the
 * diagram, sets outlined_ and turns the page; a click runs the other way, from a view pixel to a
 * page point to a file and line kept until TakeEditTarget collects them. HandleKey switches
 * between the pages and the single-diagram view, and Draw and Title follow whichever is active.
 * Since outlined_ indexes the current document's diagrams, Reloaded has to run after the document
 * is replaced.
 */
#include "screen/source_link.h"

#include <algorithm>
#include <cmath>

#include "screen/backend.h"
#include "screen/preview_session.h"
#include "support/preview_channel.h"

namespace vek {

namespace {

/// The outline: a colour no diagram is printed in, drawn without
/// smoothing so that its pixels are exactly that colour.
constexpr double kOutlineRed = 1.0, kOutlineGreen = 128.0 / 255, kOutlineBlue = 0.0;
// The stroke is centred on its path, so half of this width, 1.5 pixels, reaches back into the gap
// of 3.
constexpr double kOutlineWidth = 3;
/// Room between the diagram and its outline, in view pixels.
constexpr double kOutlineGap = 3;

}  // namespace

bool SourceLink::OpenChannel(const std::string& path, const char* runtimeDir, const char* tmpDir,
                             std::string& reason) {
  const std::string folder = ChannelFolder(runtimeDir, tmpDir, true, reason);
  if (folder.empty()) return false;
  return channel_.Listen(ChannelSocketPath(folder, ChannelDescriptionPath(path)), reason);
}

std::string SourceLink::DocumentName(const RenderedDocument& document, const std::string& file) {
  const std::string wanted = ChannelDescriptionPath(file);
  for (const DiagramOnPage& diagram : document.diagrams) {
    if (diagram.file.empty()) continue;
    // Each distinct name is resolved once and then served from the map until Reloaded empties it.
    auto known = resolved_.find(diagram.file);
    if (known == resolved_.end()) {
      known = resolved_.emplace(diagram.file, ChannelDescriptionPath(diagram.file)).first;
    }
    // Returns the spelling the diagram carries, not the caller's, because ShowLine searches the
    // diagrams by that name.
    if (known->second == wanted) return diagram.file;
  }
  return "";
}

bool SourceLink::ShowLine(PagePreview& preview, const std::string& file, long line) {
  const RenderedDocument& document = preview.document();
  const std::string name = DocumentName(document, file);
  if (name.empty()) return false;
  const int index = DiagramHoldingLine(document.diagrams, name, line);
  if (index < 0) return false;
  outlined_ = index;
  preview.GoToPage(document.diagrams[static_cast<size_t>(index)].page);
  if (view_.active()) view_.Open(index);
  return true;
}

bool SourceLink::ShowChannelLines(PagePreview& preview) {
  bool changed = false;
  for (const ChannelLine& line : channel_.Poll()) {
    // ShowLine stands left of || so that it runs for every line; the other way round, the first
    // success would skip the later ones.
    changed = ShowLine(preview, line.path, line.line) || changed;
  }
  return changed;
}

int SourceLink::DiagramOfPage(const PagePreview& preview) const {
  const std::vector<DiagramOnPage>& diagrams = preview.document().diagrams;
  // The range test comes first, as it guards the index into the vector.
  if (outlined_ >= 0 && outlined_ < static_cast<int>(diagrams.size()) &&
      diagrams[static_cast<size_t>(outlined_)].page == preview.page()) {
    return outlined_;
  }
  for (size_t i = 0; i < diagrams.size(); ++i) {
    if (diagrams[i].page == preview.page()) return static_cast<int>(i);
  }
  return -1;
}

bool SourceLink::HandleKey(int key, PagePreview& preview) {
  const PreviewAction action = ActionForKey(key);
  const int count = static_cast<int>(preview.document().diagrams.size());
  if (!view_.active()) {
    if (action != PreviewAction::kDiagramView) return false;
    const int index = DiagramOfPage(preview);
    if (index >= 0) view_.Open(index);
    // The key counts as taken even when the page has no diagram to open.
    return true;
  }
  // Back to the pages: the page of the diagram shown, which is outlined.
  if (action == PreviewAction::kDiagramView || key == key::kEscape) {
    outlined_ = view_.diagram();
    preview.GoToPage(preview.document().diagrams.at(static_cast<size_t>(outlined_)).page);
    view_.Close();
    return true;
  }
  switch (action) {
    case PreviewAction::kNext:
      view_.Next(count);
      return true;
    case PreviewAction::kPrevious:
      view_.Previous();
      return true;
    case PreviewAction::kFirst:
      view_.First();
      return true;
    case PreviewAction::kLast:
      view_.Last(count);
      return true;
    case PreviewAction::kZoomIn:
    case PreviewAction::kZoomOut:
    case PreviewAction::kFit:
      return true;  // the view is always fitted
    default:
      return false;
  }
}

bool SourceLink::Click(const PagePreview& preview, double x, double y) {
  const RenderedDocument& document = preview.document();
  const DiagramOnPage* diagram = nullptr;
  double u = 0;
  double v = 0;
  if (view_.active()) {
    if (!view_.PagePoint(document, preview.width(), preview.height(), x, y, u, v)) return false;
    diagram = &document.diagrams.at(static_cast<size_t>(view_.diagram()));
  } else {
    if (preview.pageCount() == 0) return false;
    // Inverse of the mapping in Draw: with PageLeft 40 and scale 2, x = 140 gives u = 50.
    u = (x - preview.PageLeft()) / preview.Scale();
    v = (y - preview.PageTop()) / preview.Scale();
    diagram = DiagramAt(document.diagrams, preview.page(), u, v);
  }
  if (diagram == nullptr || diagram->file.empty()) return false;
  editFile_ = diagram->file;
  editLine_ = LineAt(*diagram, u, v);
  if (editLine_ <= 0) editLine_ = 1;
  // The pointer difference is the index, which holds only while diagram points into this same
  // vector.
  outlined_ = static_cast<int>(diagram - document.diagrams.data());
  return true;
}

bool SourceLink::TakeEditTarget(std::string& file, long& line) {
  // An empty name means nothing is waiting; Click refuses diagrams without a file, so a stored
  // name is never empty. A second click before collection replaces the first.
  if (editFile_.empty()) return false;
  file = editFile_;
  line = editLine_;
  editFile_.clear();
  return true;
}

void SourceLink::Draw(cairo_surface_t* picture, const PagePreview& preview) const {
  if (view_.active()) {
    view_.Draw(picture, preview.document(), preview.width(), preview.height());
    return;
  }
  preview.Draw(picture);
  const std::vector<DiagramOnPage>& diagrams = preview.document().diagrams;
  if (outlined_ < 0 || outlined_ >= static_cast<int>(diagrams.size())) return;
  const DiagramOnPage& diagram = diagrams[static_cast<size_t>(outlined_)];
  if (diagram.page != preview.page() || preview.pageCount() == 0) return;
  const double scale = preview.Scale();
  const double left = std::round(preview.PageLeft() + diagram.box.left * scale - kOutlineGap);
  const double top = std::round(preview.PageTop() + diagram.box.top * scale - kOutlineGap);
  const double right = std::round(preview.PageLeft() + diagram.box.right * scale + kOutlineGap);
  const double bottom = std::round(preview.PageTop() + diagram.box.bottom * scale + kOutlineGap);
  cairo_t* cr = cairo_create(picture);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_source_rgb(cr, kOutlineRed, kOutlineGreen, kOutlineBlue);
  cairo_set_line_width(cr, kOutlineWidth);
  // The half pixel puts the edges of the 3-wide stroke on whole pixels: PageLeft 40, box.left 10
  // and scale 2 give left = 57, a path at 57.5 and a stroke from 56 to 59.
  cairo_rectangle(cr, left + 0.5, top + 0.5, right - left, bottom - top);
  cairo_stroke(cr);
  cairo_destroy(cr);
  cairo_surface_flush(picture);
}

std::string SourceLink::Title(const PagePreview& preview, const std::string& path) const {
  return view_.active() ? view_.Title(path, preview.document()) : preview.Title(path);
}

void SourceLink::Reloaded(const PagePreview& preview) {
  const int count = static_cast<int>(preview.document().diagrams.size());
  // With 4 diagrams the valid indexes are 0 to 3, so an outline at 4 is dropped.
  if (outlined_ >= count) outlined_ = -1;
  view_.Keep(count);
  resolved_.clear();
}

}  // namespace vek
