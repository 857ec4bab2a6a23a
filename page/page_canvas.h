// The page stream: what a conversion draws, in typed values, as every page
// back end receives it. The page device (page/page_device.h) does the
// geometric half once (plotting, the mirror image, dash fitting, polygons
// turned into paths, extents, placement); a back end only writes what it is
// given: the PostScript writer formats it, the cairo painter paints it, the
// SVG writer marks it up.
//
// Coordinates are page units, y downward, as after the prolog's InitPage;
// inside a diagram they are the diagram's own units until its placement
// moves, scales and clips them onto the page.
//
// Everything here is inline: the export module, which links no converter
// code, draws from these types.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "state/character_widths.h"
#include "state/point.h"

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
/// InitPage scales by 1 / FontFactor (times Sqrt2 on A4), then by 0.975.
constexpr double kPageShrink = 0.975;
/// Points per page unit for PaperSize 0 (A4) or 1 (A5).
inline double PointsPerUnit(int paperSize) {
  const double a4 = paperSize == 0 ? std::sqrt(2.0) : 1.0;
  return a4 / kFontFactor * kPageShrink;
}
inline double PaperWidth(int paperSize) { return paperSize == 1 ? kA5Width : kA4Width; }
inline double PaperHeight(int paperSize) { return paperSize == 1 ? kA5Height : kA4Height; }
}  // namespace page_setup

/// The prolog's line width at the start of a page, in page units.
constexpr double kPageLineWidth = 0.5;
/// Font size of the page texts (before kFontFactor) unless set otherwise.
constexpr double kPageFontSize = 9;

/// A line's meaning, so that an editor can select folds by kind.
enum class LineKind { kLine, kBold, kValley, kMountain, kDotted, kCurve, kPolygon };

/// Dash lengths of a stroke, dash and gap alternating; none: solid.
struct DashPattern {
  double lengths[4] = {0, 0, 0, 0};
  int count = 0;

  /// Whether any length draws dashes at all (a pattern of zeros is solid).
  bool Dashed() const {
    for (int i = 0; i < count; ++i) {
      if (lengths[i] > 0) return true;
    }
    return false;
  }
  bool operator==(const DashPattern& o) const {
    return count == o.count && std::equal(lengths, lengths + count, o.lengths);
  }
};

/// Red, green and blue, 0..1.
struct Rgb {
  double red = 0, green = 0, blue = 1;
};

/// The colour a fill of this grey level is painted in: grey in black and
/// white and for levels near white (which print as grey even in colour),
/// otherwise the fill colour darkened by the grey level and the colour
/// strength of -color=.
inline Rgb FillRgb(double grey, const Rgb& color, double inColor) {
  constexpr double kGreyOnly = 0.99;
  constexpr double kColorThreshold = 0.5;
  if (grey > kGreyOnly || inColor < kColorThreshold) return Rgb{grey, grey, grey};
  const double gain = grey * inColor;
  auto channel = [gain](double c) { return std::clamp(c * gain, 0.0, 1.0); };
  return Rgb{channel(color.red), channel(color.green), channel(color.blue)};
}

/// One piece of a path: a move, a straight line or a cubic curve to its
/// last point.
struct PathElement {
  enum class Type : uint8_t { kMove, kLine, kCurve };
  Type type = Type::kMove;
  /// kMove and kLine use points[0]; kCurve two control points and its end.
  Point points[3];
};

/// A polygon of the description as a path, and how it is drawn.
struct PagePath {
  std::vector<PathElement> elements;
  /// Filled with `grey` (and outlined when `outline`), or else stroked open.
  bool fill = false;
  bool outline = false;
  double grey = 0;
};

/// A text placed on the page or in a diagram, at its baseline start,
/// already cleaned of control characters (UTF-8).
struct PlacedText {
  Point at;
  std::string text;
  /// The fixed-width font (page texts only), else the sans font.
  bool mono = false;
  /// The line of the description the text comes from; 0: none in
  /// particular.
  int sourceLine = 0;
};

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
  double fontSize = kPageFontSize;
};

/// A closed diagram: where it goes, and its number and caption lines,
/// which stand on the page in the page font.
struct PlacedDiagram {
  DiagramPlacement at;
  /// The diagram number; 0 for a diagram without one.
  int number = 0;
  std::vector<PlacedText> labels;
  /// Each label's width in page units as the interpreter measures caption
  /// lines (0: not measured), for finding the diagram on its page.
  std::vector<double> labelWidths;
  /// Where the diagram's N command stands: the file as the interpreter
  /// opened it and its line (0: unknown), so that a viewer can lead from
  /// the picture to the source.
  std::string sourceFile;
  int sourceLine = 0;
};

/// What a document needs to know before its first page.
struct DocumentInfo {
  /// 0 A4, 1 A5.
  int paperSize = 0;
  /// Colour saturation: below 0.5 the document prints in black and white.
  double inColor = 0;
  /// The description file's name, and the header's model name, authors
  /// and date; the creation date as the document states it.
  std::string descriptionName;
  std::string title, author, date, creationDate;
};

/// The receiver of the page stream. The calls come in document order: the
/// document opens, pages start, a diagram's drawing calls follow its
/// StartDiagram, and its CloseDiagram places it with its labels.
class PageCanvas {
 public:
  virtual ~PageCanvas() = default;

  /// Before anything else: the document begins.
  virtual void OpenDocument(const DocumentInfo& info) = 0;
  /// A new page; page 1 comes before any drawing.
  virtual void StartPage(int page) = 0;
  /// Size of the page texts that follow (before kFontFactor; 0 keeps it),
  /// bold or not.
  virtual void SetPageFont(double size, bool bold) = 0;
  /// A text on the page (heading, author).
  virtual void PageText(const PlacedText& text) = 0;
  /// Page 1's model date: a copyright sign and the date, ending at
  /// `right` on the baseline `y`.
  virtual void ModelDate(double right, double y, const std::string& date) = 0;

  /// A diagram's drawing begins (also again, before its first stroke).
  virtual void StartDiagram() = 0;
  /// The width of the strokes that follow, in the diagram's units.
  virtual void SetLineWidth(double width) = 0;
  /// The colour fills take at less than white.
  virtual void SetFillColor(const Rgb& color) = 0;
  virtual void Line(Point from, Point to, LineKind kind, const DashPattern& dashes) = 0;
  /// A cubic curve: start, two control points, end.
  virtual void Curve(const Point (&points)[4], LineKind kind, const DashPattern& dashes) = 0;
  virtual void Path(const PagePath& path, LineKind kind) = 0;
  /// A text of the diagram, bold or not.
  virtual void DiagramText(const PlacedText& text, bool bold) = 0;
  /// The diagram is complete: it goes onto the page with its labels.
  virtual void CloseDiagram(const PlacedDiagram& diagram) = 0;

  /// The last page is complete; the document may now be made final.
  virtual void CloseDocument() = 0;
  /// The run failed: whatever was begun is dropped.
  virtual void DiscardDocument() = 0;
  /// What the document is written as, for messages.
  virtual std::string DocumentName() const = 0;
};

/// A diagram's drawing, kept until its placement is known and handed out
/// again, as often as asked, to a canvas.
class HeldDrawing {
 public:
  virtual ~HeldDrawing() = default;
  /// Calls `to` with every drawing call held (line widths, colours,
  /// strokes, paths, texts) in their order; false when a held part could
  /// not be read back.
  virtual bool Replay(PageCanvas& to) const = 0;
};

/// A back end that draws in place, and so needs a diagram's placement
/// before its drawing: it gets the page calls as they come and each
/// diagram whole at its close (see DiagramHold). Its own drawing calls
/// are the ones Replay makes, between its PaintDiagram's set-up and
/// finish; StartDiagram and CloseDiagram never reach it.
class PlacedPainter : public PageCanvas {
 public:
  /// Paints the diagram `placed` whose drawing `drawing` holds.
  virtual void PaintDiagram(const PlacedDiagram& placed, const HeldDrawing& drawing) = 0;
  /// The widths it draws the characters beyond the caption width table
  /// with, for the layout of captions and texts (owned by the painter);
  /// null: as '?', as the PostScript document prints a character its fonts
  /// lack.
  virtual const CharacterWidths* DrawnWidths() const { return nullptr; }
  void StartDiagram() override {}
  void CloseDiagram(const PlacedDiagram&) override {}
};

/// A canvas whose calls all do nothing: the base of one that takes only
/// some of them (a recording takes the drawing calls, an analysis none).
class IgnoringCanvas : public PageCanvas {
 public:
  void OpenDocument(const DocumentInfo&) override {}
  void StartPage(int) override {}
  void SetPageFont(double, bool) override {}
  void PageText(const PlacedText&) override {}
  void ModelDate(double, double, const std::string&) override {}
  void StartDiagram() override {}
  void SetLineWidth(double) override {}
  void SetFillColor(const Rgb&) override {}
  void Line(Point, Point, LineKind, const DashPattern&) override {}
  void Curve(const Point (&)[4], LineKind, const DashPattern&) override {}
  void Path(const PagePath&, LineKind) override {}
  void DiagramText(const PlacedText&, bool) override {}
  void CloseDiagram(const PlacedDiagram&) override {}
  void CloseDocument() override {}
  void DiscardDocument() override {}
  std::string DocumentName() const override { return ""; }
};

/// A placed painter whose calls all do nothing: the base of one that
/// keeps, hands on or watches what it gets rather than drawing it.
class IgnoringPainter : public PlacedPainter {
 public:
  void OpenDocument(const DocumentInfo&) override {}
  void StartPage(int) override {}
  void SetPageFont(double, bool) override {}
  void PageText(const PlacedText&) override {}
  void ModelDate(double, double, const std::string&) override {}
  void PaintDiagram(const PlacedDiagram&, const HeldDrawing&) override {}
  void SetLineWidth(double) override {}
  void SetFillColor(const Rgb&) override {}
  void Line(Point, Point, LineKind, const DashPattern&) override {}
  void Curve(const Point (&)[4], LineKind, const DashPattern&) override {}
  void Path(const PagePath&, LineKind) override {}
  void DiagramText(const PlacedText&, bool) override {}
  void CloseDocument() override {}
  void DiscardDocument() override {}
  std::string DocumentName() const override { return ""; }
};

}  // namespace vek
