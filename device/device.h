// The output device contract shared by the converter and the viewer. The
// interpreter never draws, prints or waits itself: every visible effect goes
// through one of these operations. Point arguments are description
// coordinates of the current coordinate system.
//
// The base holds what every device does alike: the polygon bookkeeping and
// the joining of lines and curves to an open polygon, the heading lines,
// the fill-code check, the anchor and extent of a text, the number of
// dashes and dots of a line, the curve's polynomial and the shifting of an
// error line. A device adds its own drawing and the few rules that differ,
// for instance when two polygon points count as the same.
#pragma once

#include <cstdint>
#include <string>

#include "state/coordinates.h"
#include "state/point.h"
#include "state/text_file.h"

namespace vek {

struct Context;
struct PolyPoint;

/// A source line as an error shows it: shifted left while the error
/// position lies far to the right, cut to fit one console line, and its
/// control bytes escaped.
struct ErrorLineExcerpt {
  std::string text;
  /// The column of the character in error within text, the escapes before
  /// it counted at their shown width: a caret there stands under it.
  int column = 0;
};

class Device {
 public:
  /// traceModule names the device in the trace file.
  Device(Context& c, const char* traceModule) : c_(c), traceModule_(traceModule) {}
  virtual ~Device() = default;
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  /// Once per program: initialises the interpreter state (InitializeVekLProc)
  /// first, then the device; the fill colour of the state becomes 2.
  virtual void InitializeVekLXxxx(int argc, const char* const* argv);

  /// Called by ResetDefaults before every diagram: the medium is ready.
  virtual void StartDiagramGraphics() = 0;
  /// Every later stroke uses PenWidth x PenFactor.
  virtual void SetPenWidth() = 0;
  /// Codes 0..7; anything else is reported and replaced by 2.
  virtual void SetFillColor(int code) = 0;
  /// 1 before the strokes of one styled item, 0 after it; no device needs
  /// to mark them.
  virtual void StartStopUnit(int) {}

  // Polygon protocol, the same for every device.
  /// Opens the polygon; points still pending are reported and outlined first.
  void InitPoly(const char* name);
  /// InitPoly, then no polygon is open.
  void ClosePoly(const char* name);
  /// Appends one point ('B' marks a Bezier control point) and opens the
  /// polygon; a point that repeats the last one (SamePolygonPoint) and a
  /// 2001st point are dropped.
  virtual void PointToPoly(double x, double y, char kind);
  /// Draws the collected points (pattern 0..5), empties and closes the
  /// polygon; returns the number of points.
  virtual int DrawPolyPoints(int pattern, int outline, int fill) = 0;

  /// A solid line; while a polygon is open both ends join it instead.
  virtual void DrawLine(double x1, double y1, double x2, double y2);
  virtual void DrawValleyFold(double x1, double y1, double x2, double y2, double period,
                              double length) = 0;
  virtual void DrawMountainFold(double x1, double y1, double x2, double y2, double period,
                                double length) = 0;
  virtual void DrawDottedLine(double x1, double y1, double x2, double y2, double distance,
                              double length) = 0;
  /// A cubic Bezier curve; while a polygon is open its points (the control
  /// points marked 'B') join it instead. The extent covers the curve.
  virtual void DrawBezierCurve(double x0, double y0, double x1, double y1, double x2,
                               double y2, double x3, double y3, double distance, int dotted);
  /// Text at a point; one character is centred on it; "" draws nothing.
  virtual int DrawString(double x, double y, const char* text, int bold);
  /// A page heading line (before the first diagram): PaperY grows by one
  /// heading pitch and the line is recorded in diagram entry 0.
  virtual void NextHeaderLine(const char* text);
  virtual void DrawFrame() {}
  /// The next diagram starts a new page; increments PageNumber.
  virtual void FormFeed() = 0;
  /// The diagram's table entry is complete; place and write it.
  virtual void CloseDiagramSpecialToProgram(int, int, int) {}
  virtual void ShowNumberInDiagram() = 0;
  /// Nonzero when a key waits; a device without keyboard has none.
  virtual int KeyPressed() { return 0; }
  /// The pause between diagrams (wait: even in fast mode); a device
  /// without keyboard goes on at once.
  virtual void Interaction(int) {}
  virtual void Beep() = 0;
  /// One line of information for the user, already formatted.
  virtual void ShowTextLine(const char* text) = 0;
  /// A description error, already formatted: shown with the source
  /// position; control returns to the caller, which recovers.
  virtual void ReportError(const char* message) = 0;
  /// Something that is probably a mistake but converts all the same,
  /// already formatted: shown with the source position's file and line. It
  /// does not count towards the error limit.
  virtual void ReportWarning(const char* message);
  /// Whether diagrams are laid out on printed pages, where captions that
  /// are too wide overlap or are cut.
  virtual bool PrintsPages() const { return false; }
  /// Appends the device's maxima to a state dump.
  virtual void DumpStatus() = 0;

  /// The current source line as an error shows it.
  ErrorLineExcerpt ShiftedErrorLine() const;

  /// Pieces of a dashed line: an odd number, dash and gap alternating, so
  /// the line begins and ends with a dash.
  static int64_t DashParts(double period, double length);
  /// Intervals of a dotted line of this length with dots about distance
  /// apart.
  static int64_t DotIntervals(double distance, double length);
  /// Intervals a curve is divided into for its dots and its extent.
  static int64_t CurveDotIntervals(double distance, double length);

 protected:
  /// Fewest pieces of a dashed line and fewest intervals of a dotted one.
  static constexpr int64_t kMinDashParts = 3;
  static constexpr int64_t kMinDots = 3;

  /// The polygon entry of a description point in the device's own units;
  /// widens the extent by path points. Here: tenths of page units, control
  /// points unclamped.
  virtual PolyPoint PolygonPoint(double x, double y, char kind);
  /// Whether next merely repeats last and is dropped. Here: two path
  /// points at the same place; a path point after a control point ends a
  /// curve segment and is kept.
  virtual bool SamePolygonPoint(const PolyPoint& last, const PolyPoint& next) const;
  /// The drawing of DrawLine outside a polygon, with both ends plotted.
  virtual void StrokeLine(const PlottedPoint&, const PlottedPoint&) {}
  /// The drawing of DrawBezierCurve outside a polygon: start, control and
  /// end point, and for a dotted curve the page units from dot to dot.
  virtual void StrokeCurve(const Point (&)[4], double, int) {}
  /// The drawing of DrawString at its anchor (page point moved by half a
  /// character for a single one).
  virtual void WriteText(const PlottedPoint&, const char*, int) {}
  /// The drawing of NextHeaderLine at paper y.
  virtual void WriteHeaderLine(int, const char*) {}
  /// False while the device skips drawing (the viewer going to a diagram).
  virtual bool Drawing() const { return true; }

  /// One line in the trace file under the device's module name.
  void Trace(const char* operation);
  /// ConvertXY, then the extent widened by the page point.
  PlottedPoint Plot(double x, double y);
  /// code when it is 0..7; otherwise the report and 2.
  int CheckedFillCode(int code);
  /// Empties and closes the polygon of count points, keeping the maximum;
  /// returns count.
  int EndPolygon(int count);
  /// Page units from one dot to the next when length is divided into n.
  double DotPeriod(double length, int64_t n) const;
  /// Page units a single character is moved left by to be centred; 0 for
  /// a longer text.
  double CentringWidth(const char* text) const;
  /// Widens the extent by the box of a text whose anchor is at page point.
  void MarkTextExtent(double px, double py, const char* text);
  /// Widens the extent by the curve's end points and n - 1 points between.
  void MarkCurveExtent(const Point (&points)[4], int64_t n);

  Context& c_;

 private:
  const char* traceModule_;
};

/// printf-style front ends of the device's report operations: the formatted
/// line goes to the context's device, or to the console before there is one.
void ReportError(Context& c, const char* format, ...) __attribute__((format(printf, 2, 3)));
void ShowTextLine(Context& c, const char* format, ...) __attribute__((format(printf, 2, 3)));
/// A warning at the current source position (see Device::ReportWarning),
/// also written as a "warning" line for editors and counted for -strict.
void ReportWarning(Context& c, const char* format, ...) __attribute__((format(printf, 2, 3)));
/// A text line that tells of an error outside the command loop (a rejected
/// header): shown as ShowTextLine, and also written as an error line for
/// editors at `line` of the current file.
void ShowErrorTextLine(Context& c, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

/// Makes the reports given while it lives name an earlier source position:
/// a command that has read past the end of its own line (its rest, or the
/// blanks after its last argument) reports what concerns it on that line,
/// and the viewer's editor hand-off follows the report. The position read
/// to comes back when it goes.
class ReportingAt {
 public:
  ReportingAt(Context& c, const SourcePosition& at);
  ~ReportingAt();
  ReportingAt(const ReportingAt&) = delete;
  ReportingAt& operator=(const ReportingAt&) = delete;

 private:
  Context& c_;
  SourcePosition now_;
};

}  // namespace vek
