// The drawing of a whole conversion as a list of pages, each holding its
// page texts and its placed diagrams, every diagram as the list of drawing
// operations the document got for it, in its own units. It is filled by the
// document writer (as its canvas) and read by the cairo painter and the SVG
// writer, so that every export format shows the same drawing.
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "postscript/page_canvas.h"

namespace vek {

struct Rgb01 {
  double red = 0, green = 0, blue = 1;
};

/// The prolog's line width at the start of a page, in page units.
constexpr double kPageLineWidth = 0.5;

/// The colour a fill of this grey level is painted in: grey in black and
/// white and for levels near white (which print as grey even in colour),
/// otherwise the fill colour darkened by the grey level and the colour
/// strength of -color=.
inline Rgb01 FillRgb(double grey, const Rgb01& color, double inColor) {
  constexpr double kGreyOnly = 0.99;
  constexpr double kColorThreshold = 0.5;
  if (grey > kGreyOnly || inColor < kColorThreshold) return Rgb01{grey, grey, grey};
  const double gain = grey * inColor;
  auto channel = [gain](double c) { return std::clamp(c * gain, 0.0, 1.0); };
  return Rgb01{channel(color.red), channel(color.green), channel(color.blue)};
}

/// One drawing operation of a diagram.
struct DrawOp {
  enum class Type { kLineWidth, kFillColor, kLine, kPolygon, kCurve, kText };
  Type type = Type::kLine;
  LineKind kind = LineKind::kLine;
  /// Line: x1 y1 x2 y2 then the dashes; curve: eight coordinates, dash and
  /// gap; polygon: x y pairs; line width: the width; fill colour: r g b.
  std::vector<double> values;
  /// Polygon: which of its points (by index into the pairs) are Bezier
  /// control points.
  std::vector<bool> control;
  double grey = 0;
  bool fill = false, outline = false, bold = false;
  std::string text;  ///< UTF-8
  double x = 0, y = 0;
};

/// A text at its baseline start in page units.
struct PlacedText {
  double x = 0, y = 0;
  std::string text;  ///< UTF-8
  bool mono = false;
  double size = 9;  ///< before page_setup::kFontFactor
};

struct DiagramDrawing {
  std::vector<DrawOp> ops;
  DiagramPlacement at;
  /// The number and the caption lines, on the page.
  std::vector<PlacedText> labels;
  /// The fill colour in force when the diagram's drawing began.
  Rgb01 startColor;
  /// The diagram number; 0 for a diagram without one.
  int number = 0;
};

struct DrawnPage {
  std::vector<PlacedText> texts;
  std::vector<DiagramDrawing> diagrams;
  /// Page 1's model date, ending at dateRight.
  std::optional<std::string> date;
  double dateRight = 0, dateY = 0;
};

class PageDrawing : public PageCanvas {
 public:
  /// Paper and colour are read from `c` when the drawing is painted.
  explicit PageDrawing(const Context& c) : c_(c) {}

  /// The kind of the lines that follow, until the next call.
  void SetLineKind(LineKind kind) { kind_ = kind; }

  void StartPage(int page) override;
  void StartDiagram() override;
  void SetLineWidth(double width) override;
  void SetFillColor(double red, double green, double blue) override;
  void Line(double x1, double y1, double x2, double y2, const double* dashes, int count) override;
  void Polygon(const PolyPoint* points, int count, double grey, bool outline, bool fill) override;
  void Curve(const double* xy8, double dash, double gap) override;
  void DiagramText(double x, double y, const std::string& text, bool bold) override;
  void CloseDiagram(const DiagramPlacement& placement) override;
  void SetPageFontSize(double size) override { fontSize_ = size; }
  void PageText(double x, double y, const std::string& text, bool mono) override;
  void DiagramLabel(double x, double y, const std::string& text, bool mono) override;
  void ModelDate(double right, double y, const std::string& date) override;

  const std::vector<DrawnPage>& pages() const { return pages_; }
  /// Hands the pages over, leaving none: for a caller that outlives the drawing.
  std::vector<DrawnPage> TakePages() { return std::move(pages_); }
  // Inline, as everything the export module reads of a drawing: the module
  // links no converter code.
  /// Paper size of the document: 0 A4, 1 A5.
  int paperSize() const { return c_.PaperSize == 1 ? 1 : 0; }
  /// Colour saturation: below 0.5 the document prints in black and white.
  double inColor() const { return std::isfinite(c_.ColorSaturation) ? c_.ColorSaturation : 0; }

 private:
  DrawnPage& CurrentPage();
  DrawOp& Add(DrawOp::Type type);

  const Context& c_;
  std::vector<DrawnPage> pages_;
  DiagramDrawing open_;
  Rgb01 color_;
  LineKind kind_ = LineKind::kLine;
  double fontSize_ = 9;
};

}  // namespace vek
