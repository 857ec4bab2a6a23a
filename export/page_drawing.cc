/*
 * Records drawing calls as data instead of painting them. Operations gather in open_ until
 * CloseDiagram moves them to the last page, while page texts and the date go to that page at once.
 * Fill colour, line kind and font size outlive a diagram and apply to what follows.
 */
#include "export/page_drawing.h"

#include <cmath>

namespace vek {

DrawnPage& PageDrawing::CurrentPage() {
  if (pages_.empty()) pages_.emplace_back();
  return pages_.back();
}

DrawOp& PageDrawing::Add(DrawOp::Type type) {
  // The reference is valid until the next operation is added, since growing the list can move its
  // elements, so callers fill it in straight away.
  DrawOp& op = open_.ops.emplace_back();
  op.type = type;
  op.kind = kind_;
  return op;
}

int PageDrawing::paperSize() const { return c_.PaperSize == 1 ? 1 : 0; }

double PageDrawing::inColor() const {
  return std::isfinite(c_.ColorSaturation) ? c_.ColorSaturation : 0;
}

// With one page held, page 3 adds two; a page number already reached adds nothing, and the last
// page stays the current one.
void PageDrawing::StartPage(int page) {
  while (static_cast<int>(pages_.size()) < page) pages_.emplace_back();
}

// Lines drawn before a diagram's start (a fill colour, say) stay and belong
// to it, as in the document.
void PageDrawing::StartDiagram() {
  if (open_.ops.empty()) open_.startColor = color_;
}

void PageDrawing::SetLineWidth(double width) { Add(DrawOp::Type::kLineWidth).values = {width}; }

void PageDrawing::SetFillColor(double red, double green, double blue) {
  // The old colour is kept before color_ changes, so that the diagram starts with the colour it
  // inherited and not with its own first fill.
  if (open_.ops.empty()) open_.startColor = color_;
  Add(DrawOp::Type::kFillColor).values = {red, green, blue};
  color_ = Rgb01{red, green, blue};
}

void PageDrawing::Line(double x1, double y1, double x2, double y2, const double* dashes,
                       int count) {
  DrawOp& op = Add(DrawOp::Type::kLine);
  op.values = {x1, y1, x2, y2};
  op.values.insert(op.values.end(), dashes, dashes + count);
}

void PageDrawing::Polygon(const PolyPoint* points, int count, double grey, bool outline,
                          bool fill) {
  DrawOp& op = Add(DrawOp::Type::kPolygon);
  op.kind = fill ? LineKind::kPolygon : kind_;
  // Points count from 1, so points[0] is not read and the array needs count + 1 entries.
  // Coordinates arrive in tenths: 125 becomes 12.5.
  for (int i = 1; i <= count; ++i) {
    op.values.push_back(points[i].x / 10.0);
    op.values.push_back(points[i].y / 10.0);
    op.control.push_back(points[i].kind == 'B');
  }
  op.grey = grey;
  op.outline = outline;
  op.fill = fill;
}

void PageDrawing::Curve(const double* xy8, double dash, double gap) {
  DrawOp& op = Add(DrawOp::Type::kCurve);
  op.kind = dash > 0 ? LineKind::kDotted : LineKind::kCurve;
  op.values.assign(xy8, xy8 + 8);
  op.values.push_back(dash);
  op.values.push_back(gap);
}

void PageDrawing::DiagramText(double x, double y, const std::string& text, bool bold) {
  DrawOp& op = Add(DrawOp::Type::kText);
  op.x = x;
  op.y = y;
  op.text = text;
  op.bold = bold;
}

void PageDrawing::CloseDiagram(const DiagramPlacement& placement) {
  open_.at = placement;
  open_.number = c_.DiagramNumber;
  CurrentPage().diagrams.push_back(std::move(open_));
  open_ = DiagramDrawing{};
  // The fresh diagram inherits the colour in force, which matters when its first operation is a
  // line or a width and no fill colour.
  open_.startColor = color_;
}

void PageDrawing::PageText(double x, double y, const std::string& text, bool mono) {
  CurrentPage().texts.push_back(PlacedText{x, y, text, mono, fontSize_});
}

void PageDrawing::DiagramLabel(double x, double y, const std::string& text, bool mono) {
  DrawnPage& page = CurrentPage();
  PlacedText label{x, y, text, mono, fontSize_};
  // Labels join the diagram closed last, so they must come after CloseDiagram; on a page without
  // diagrams they become page texts.
  if (page.diagrams.empty()) {
    page.texts.push_back(label);
  } else {
    page.diagrams.back().labels.push_back(label);
  }
}

void PageDrawing::ModelDate(double right, double y, const std::string& date) {
  DrawnPage& page = CurrentPage();
  page.date = date;
  page.dateRight = right;
  page.dateY = y;
}

}  // namespace vek
