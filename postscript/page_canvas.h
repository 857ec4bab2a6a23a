// What the document writer draws, in the units it writes: a listener that
// receives every drawing line, heading and placed diagram the PostScript
// document gets, with the same numbers. The export formats (PDF, PNG, SVG)
// are drawn from these calls, so their pictures cannot drift from the
// document's. Coordinates are page units, y downward, as after the prolog's
// InitPage; inside a diagram they are the diagram's own units until
// CloseDiagram places it.
#pragma once

#include "state/state.h"

namespace vek {

/// The prolog's page set-up (InitPage): page units to points.
namespace page_setup {
/// Offset of the page origin from the paper's top left corner, in points.
constexpr double kOriginX = 22;
constexpr double kOriginTop = 842 - 815;
/// The prolog's FontFactor: text sizes are given times this in page units.
constexpr double kFontFactor = 1.4142135623730951 / 0.24;
/// Paper sizes, in points, as Ghostscript's a4 and a5.
constexpr double kA4Width = 595, kA4Height = 842;
constexpr double kA5Width = 420, kA5Height = 595;
/// Points per page unit for PaperSize 0 (A4) or 1 (A5).
double PointsPerUnit(int paperSize);
}  // namespace page_setup

/// A number as the document writes it: NaN as 0, clamped to +-1e6.
double WrittenNumber(double value);

/// Where a finished diagram goes: moved to (x, y), framed when asked,
/// scaled by factor, moved by (originX, originY) and clipped to the
/// rectangle (-2, -2) .. (clipX, clipY) of its own units.
struct DiagramPlacement {
  int x = 0, y = 0;
  bool frame = false;
  int frameWidth = 0, frameHeight = 0;
  double factor = 1;
  double originX = 0, originY = 0;
  double clipX = 0, clipY = 0;
  /// Font size of the diagram's texts (before kFontFactor), in its units.
  double fontSize = 9;
};

/// One diagram's placement from the state at its close.
DiagramPlacement PlaceDiagram(const Context& c, int width, int height);

/// A line's meaning, so that an editor can select folds by kind.
enum class LineKind { kLine, kBold, kValley, kMountain, kDotted, kCurve, kPolygon };

class PageCanvas {
 public:
  virtual ~PageCanvas() = default;
  /// A new page; the first one comes before any other call.
  virtual void StartPage(int page) = 0;
  /// A diagram's drawing begins; calls up to CloseDiagram belong to it.
  virtual void StartDiagram() = 0;
  virtual void SetLineWidth(double width) = 0;
  /// Red, green and blue, 0..1: the colour fills take at less than white.
  virtual void SetFillColor(double red, double green, double blue) = 0;
  /// A line; `dashes` holds `count` lengths (0: solid).
  virtual void Line(double x1, double y1, double x2, double y2, const double* dashes,
                    int count) = 0;
  /// Points 1..count of the polygon buffer (tenths of units) as one path:
  /// filled with grey level `grey` (and outlined) when `fill`, else stroked.
  virtual void Polygon(const PolyPoint* points, int count, double grey, bool outline,
                       bool fill) = 0;
  /// A cubic curve, dotted when dash > 0.
  virtual void Curve(const double* xy8, double dash, double gap) = 0;
  /// A text of the diagram at its baseline start; bold or not.
  virtual void DiagramText(double x, double y, const std::string& text, bool bold) = 0;
  /// The diagram is complete: it goes onto the page at `placement`.
  virtual void CloseDiagram(const DiagramPlacement& placement) = 0;
  /// Font size (before kFontFactor) of the page texts that follow.
  virtual void SetPageFontSize(double size) = 0;
  /// A text on the page (heading, author, number, caption) at its
  /// baseline start, in the sans font or, when `mono`, in the fixed one.
  virtual void PageText(double x, double y, const std::string& text, bool mono) = 0;
  /// A page text that belongs to the diagram closed last: its number or a
  /// caption line.
  virtual void DiagramLabel(double x, double y, const std::string& text, bool mono) = 0;
  /// The model date of page 1: a copyright sign and the date, ending at
  /// `right` on the baseline `y`.
  virtual void ModelDate(double right, double y, const std::string& date) = 0;
};

}  // namespace vek
