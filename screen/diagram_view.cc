/*
 * Shows one diagram by painting its whole page through a clip of the diagram's box. The index is
 * the only state: stepping moves it against the caller's count, and -1 means closed. Draw and
 * PagePoint each recompute the same fit, so a click maps back correctly only with the width and
 * height last drawn.
 */
#include "screen/diagram_view.h"

#include <algorithm>
#include <filesystem>

#include "screen/preview_banner.h"

namespace vek {

namespace {

/// Paper around the fitted diagram, in points.
constexpr double kPaperMargin = 6;
constexpr const char* kHint =
    "Space/Bksp diagram  Home End  click: edit  D or Esc pages  E edit  P steps  Q quit";

}  // namespace

bool DiagramView::Next(int count) {
  if (index_ + 1 >= count) return false;
  ++index_;
  return true;
}

bool DiagramView::Previous() {
  if (index_ <= 0) return false;
  --index_;
  return true;
}

bool DiagramView::First() {
  const bool moved = index_ != 0;
  index_ = 0;
  return moved;
}

bool DiagramView::Last(int count) {
  const bool moved = index_ != count - 1;
  index_ = count - 1;
  return moved;
}

// Going from 12 diagrams to 8 turns index 11 into 7; a count of 0 leaves -1, the closed view.
void DiagramView::Keep(int count) {
  if (index_ >= count) index_ = count - 1;
}

// Needs an index in range, or at() throws; both callers test it first.
DiagramView::Fit DiagramView::FitTo(const RenderedDocument& document, int width, int height) const {
  Fit fit;
  const PageBox& box = document.diagrams.at(static_cast<size_t>(index_)).box;
  fit.box = PageBox{box.left - kPaperMargin, box.top - kPaperMargin, box.right + kPaperMargin,
                    box.bottom + kPaperMargin};
  const double areaWidth = std::max(1.0, width - 2 * kPreviewMargin);
  const double areaHeight = std::max(1.0, height - 2 * kPreviewMargin - kHintHeight);
  // The tighter direction decides: a 112 x 168 box in an area of 1120 x 840 gets min(10, 5) = 5.
  // The floors of 1 keep the scale above zero for PagePoint's division.
  fit.scale = std::min(areaWidth / std::max(1.0, fit.box.Width()),
                       areaHeight / std::max(1.0, fit.box.Height()));
  fit.left = (width - fit.box.Width() * fit.scale) / 2;
  fit.top = (height - kHintHeight - fit.box.Height() * fit.scale) / 2;
  return fit;
}

void DiagramView::Draw(cairo_surface_t* picture, const RenderedDocument& document, int width,
                       int height) const {
  cairo_t* cr = cairo_create(picture);
  cairo_set_source_rgb(cr, 0.38, 0.40, 0.43);
  cairo_paint(cr);
  if (index_ >= 0 && index_ < static_cast<int>(document.diagrams.size())) {
    const Fit fit = FitTo(document, width, height);
    const DiagramOnPage& diagram = document.diagrams[static_cast<size_t>(index_)];
    cairo_rectangle(cr, fit.left, fit.top, fit.box.Width() * fit.scale,
                    fit.box.Height() * fit.scale);
    cairo_set_source_rgb(cr, 1, 1, 1);
    // The path outlives the fill to become the clip, which hides the rest of the page.
    cairo_fill_preserve(cr);
    cairo_clip(cr);
    if (diagram.page < document.PageCount()) {
      // Cairo applies the last of these to a point first: box corner to the origin, then scaling,
      // then the shift to the fit's corner.
      cairo_translate(cr, fit.left, fit.top);
      cairo_scale(cr, fit.scale, fit.scale);
      cairo_translate(cr, -fit.box.left, -fit.box.top);
      cairo_set_source_surface(cr, document.Page(diagram.page), 0, 0);
      cairo_paint(cr);
    }
    cairo_reset_clip(cr);
    cairo_identity_matrix(cr);
  }
  DrawHintLine(cr, width, height, kHint);
  cairo_destroy(cr);
  cairo_surface_flush(picture);
}

std::string DiagramView::Title(const std::string& path, const RenderedDocument& document) const {
  const std::string name = std::filesystem::path(path).filename().string();
  const int count = static_cast<int>(document.diagrams.size());
  if (index_ < 0 || index_ >= count) return name + " \u2014 no diagrams";
  const int number = document.diagrams[static_cast<size_t>(index_)].number;
  return name + " \u2014 diagram " + std::to_string(number) + " (" + std::to_string(index_ + 1) +
         " of " + std::to_string(count) + ")";
}

bool DiagramView::PagePoint(const RenderedDocument& document, int width, int height, double x,
                            double y, double& u, double& v) const {
  if (index_ < 0 || index_ >= static_cast<int>(document.diagrams.size())) return false;
  const Fit fit = FitTo(document, width, height);
  // Inverts Draw's transform: with left 40, scale 2 and box.left 94, x = 60 gives 94 + 20 / 2 =
  // 104. The paper margin counts as inside.
  u = fit.box.left + (x - fit.left) / fit.scale;
  v = fit.box.top + (y - fit.top) / fit.scale;
  return fit.box.Contains(u, v);
}

}  // namespace vek
