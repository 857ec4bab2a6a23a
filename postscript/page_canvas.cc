#include "postscript/page_canvas.h"

#include <algorithm>
#include <cmath>

namespace vek {

namespace {

/// Largest magnitude written into the document. Page coordinates stay far
/// below it; a description with absurd numbers still gives a document that
/// a printer can read.
constexpr double kMaxWrittenMagnitude = 1e6;
/// InitPage scales by 1 / FontFactor (times Sqrt2 on A4), then by 0.975.
constexpr double kPageShrink = 0.975;

}  // namespace

double WrittenNumber(double value) {
  if (std::isnan(value)) return 0;
  return std::clamp(value, -kMaxWrittenMagnitude, kMaxWrittenMagnitude);
}

double page_setup::PointsPerUnit(int paperSize) {
  const double a4 = paperSize == 0 ? std::sqrt(2.0) : 1.0;
  return a4 / kFontFactor * kPageShrink;
}

DiagramPlacement PlaceDiagram(const Context& c, int width, int height) {
  DiagramPlacement at;
  at.x = c.PaperX;
  at.y = c.PaperY;
  at.frame = c.WithFrame != 0;
  at.frameWidth = width;
  at.frameHeight = height;
  double xmin = WrittenNumber(c.DrawnExtent.xmin);
  double ymax = WrittenNumber(c.DrawnExtent.ymax);
  const double xmax = WrittenNumber(c.DrawnExtent.xmax);
  // So that the negated value is written as 0, not -0.
  if (xmin > -0.5 && xmin < 0.5) xmin = -0.1;
  if (ymax > -0.5 && ymax < 0.5) ymax = -0.1;
  at.factor = WrittenNumber(c.PaperFactor);
  at.originX = -xmin;
  at.originY = -ymax;
  at.clipX = 2 * xmax + 200;
  at.clipY = 2 * ymax + 200;
  at.fontSize = 9 / c.PaperFactor;
  return at;
}

}  // namespace vek
