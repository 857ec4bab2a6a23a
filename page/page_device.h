// The page device (module VekLxpst) of the converter: the geometric half of
// every page back end, done once. Each device operation converts its
// description points to page coordinates, widens the diagram's extent,
// draws the mirror image when the mirror is on, fits dashes and dots to the
// line, turns the polygon buffer into a path, lays out page 1's heading and
// each diagram's number and captions, and hands the result to its
// PageCanvas (the PostScript writer, or an export's painter).
//
// There is no dialogue: keys never wait, description errors are printed on
// the console, counted and recorded with their source position, and the
// sixth one ends the conversion with status 1 (the unfinished document is
// dropped).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "device/device.h"
#include "page/diagnostic.h"
#include "page/page_canvas.h"
#include "support/checked_string.h"

namespace vek {

/// A text as the page shows it: blanks stripped at the end (with
/// `stripBoth` at both ends) and control characters dropped, as UTF-8.
std::string CleanText(ProgIo& io, const char* text, bool stripBoth);
/// A page text (heading, author, caption): a leading backslash asks for
/// the fixed-width font and is not shown.
PlacedText CleanPageText(ProgIo& io, Point at, const char* text, int sourceLine = 0);
/// A number as the document writes it: NaN as 0, clamped to +-1e6.
double WrittenNumber(double value);
/// One diagram's placement from the state at its close.
DiagramPlacement PlaceDiagram(const Context& c, int width, int height);

class PageDevice : public Device {
 public:
  /// Error reports a conversion survives; the next one ends it.
  static constexpr int kMaxErrors = 5;

  /// Draws onto `canvas` (not owned, set before the run).
  PageDevice(Context& c, PageCanvas* canvas = nullptr) : Device(c, "VekLxpst"), canvas_(canvas) {}
  void SetCanvas(PageCanvas* canvas) { canvas_ = canvas; }

  /// Once: the interpreter state, no key polling, the canvas's start
  /// values, fill colour 2.
  void InitializeVekLXxxx(int argc, const char* const* argv) override;

  /// The document of the description `name` begins, with page 1 and its
  /// heading: the model name, the authors and the date.
  void OpenDocument(const char* name);
  /// Trailer and page count; the document then appears under its name.
  void CloseDocument();
  /// Drops the unfinished document; a previous one of the same name stays.
  void DiscardDocument();
  /// What the run writes, for messages.
  std::string DocumentName() const { return canvas_ != nullptr ? canvas_->DocumentName() : ""; }

  void StartDiagramGraphics() override;
  void SetPenWidth() override;
  void SetFillColor(int code) override;
  int DrawPolyPoints(int pattern, int outline, int fill) override;
  void DrawValleyFold(double x1, double y1, double x2, double y2, double period,
                      double length) override;
  void DrawMountainFold(double x1, double y1, double x2, double y2, double period,
                        double length) override;
  void DrawDottedLine(double x1, double y1, double x2, double y2, double distance,
                      double length) override;
  void FormFeed() override;
  void CloseDiagramSpecialToProgram(int pitch, int width, int height) override;
  void ShowNumberInDiagram() override;
  void Beep() override;
  void ShowTextLine(const char* text) override;
  void ReportError(const char* message) override;
  void ReportWarning(const char* message) override;
  bool PrintsPages() const override { return true; }
  void DumpStatus() override;

  /// The error on the console under its source line; the sixth one ends
  /// the conversion (status 1) and drops the unfinished document.
  void ShowVekErrorMessage(const char* message);
  /// The mirror image of a page point.
  Point MirroredPage(Point page) const;

  /// The error reports so far, with their source positions.
  const std::vector<Diagnostic>& diagnostics() const { return diagnostics_; }

  int16_t ErrorCount = 0;
  CheckedString<259> LastError;

 protected:
  /// The canvas's own start values, at InitializeVekLXxxx.
  virtual void InitializeCanvas() {}

 private:
  void StrokeLine(const PlottedPoint& start, const PlottedPoint& end) override;
  void StrokeCurve(const Point (&points)[4], double period, int dotted) override;
  void WriteText(const PlottedPoint& anchor, const char* text, int bold) override;
  void WriteHeaderLine(int y, const char* text) override;

  /// A line of page points and its mirror image.
  void DrawPageLine(Point from, Point to, LineKind kind, const DashPattern& dashes);
  /// A dashed line between description points (negative d2..d4 are left
  /// out), mirrored when the mirror is on.
  void DrawDashedLine(Point from, Point to, LineKind kind, double d1, double d2, double d3,
                      double d4);
  /// The polygon buffer as one path.
  void DrawPolygonPath(double grey, bool outline, bool fill);
  /// The pen's width goes to the canvas before a stroke when it changed.
  void CheckPenWidth();
  /// Page 1's heading.
  void WriteFirstPage();
  /// A label's width in page units, measured as the caption checks do.
  double LabelWidth(const char* text);

  PageCanvas* canvas_;
  PagePath path_;
  /// The stroke width the pen asks for, and the one the canvas has (none
  /// at a diagram's start: the page starts at the prolog's width).
  double lineWidth_ = 25.0;
  double canvasLineWidth_ = -1.0;
  std::vector<Diagnostic> diagnostics_;
  /// The N command of the open diagram, for its placement.
  std::string diagramFile_;
  int diagramLine_ = 0;
};

}  // namespace vek
