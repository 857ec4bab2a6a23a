// The output device contract shared by the converter and the viewer. The
// interpreter never draws, prints or waits itself: every visible effect goes
// through one of these operations. Point arguments are description
// coordinates of the current coordinate system; each device converts them
// with ConvertXY and widens the diagram's extent itself.
#pragma once

#include <cstdint>

namespace vek {

struct Context;

class Device {
 public:
  explicit Device(Context& c) : c_(c) {}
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
  /// 1 before the strokes of one styled item, 0 after it.
  virtual void StartStopUnit(int start) = 0;

  // Polygon protocol, the same for every device.
  /// Opens the polygon; points still pending are reported and outlined first.
  void InitPoly(const char* name);
  /// InitPoly, then no polygon is open.
  void ClosePoly(const char* name);
  /// Appends one point ('B' marks a Bezier control point); a repeated point
  /// and a 2001st point are dropped.
  virtual void PointToPoly(double x, double y, char kind) = 0;
  /// Draws the collected points (pattern 0..5), empties and closes the
  /// polygon; returns the number of points.
  virtual int DrawPolyPoints(int pattern, int outline, int fill) = 0;

  /// A solid line; while a polygon is open both ends join it instead.
  virtual void DrawLine(double x1, double y1, double x2, double y2) = 0;
  virtual void DrawValleyFold(double x1, double y1, double x2, double y2, double period,
                              double length) = 0;
  virtual void DrawMountainFold(double x1, double y1, double x2, double y2, double period,
                                double length) = 0;
  virtual void DrawDottedLine(double x1, double y1, double x2, double y2, double distance,
                              double length) = 0;
  /// A cubic Bezier curve; while a polygon is open its points join it.
  virtual void DrawBezierCurve(double x0, double y0, double x1, double y1, double x2,
                               double y2, double x3, double y3, double distance,
                               int dotted) = 0;
  /// Text at a point; one character is centred on it; "" draws nothing.
  virtual int DrawString(double x, double y, const char* text, int bold) = 0;
  /// A page heading line (before the first diagram): PaperY += 50 and the
  /// line is recorded in diagram entry 0.
  virtual void NextHeaderLine(const char* text) = 0;
  virtual void DrawFrame() = 0;
  /// The next diagram starts a new page; increments PageNumber.
  virtual void FormFeed() = 0;
  /// The diagram's table entry is complete; place and write it.
  virtual void CloseDiagramSpecialToProgram(int pitch, int width, int height) = 0;
  virtual void ShowNumberInDiagram() = 0;
  virtual int KeyPressed() = 0;
  virtual void Interaction(int wait) = 0;
  virtual void Beep() = 0;
  /// One line of information for the user, already formatted.
  virtual void ShowTextLine(const char* text) = 0;
  /// A description error, already formatted: shown with the source
  /// position; control returns to the caller, which recovers.
  virtual void ReportError(const char* message) = 0;
  virtual void ShowVekErrorMessage(const char* message) = 0;
  /// Appends the device's maxima to a state dump.
  virtual void DumpStatus() = 0;

 protected:
  Context& c_;
};

/// printf-style front ends of the device's report operations: the formatted
/// line goes to the context's device, or to the console before there is one.
void ReportError(Context& c, const char* format, ...) __attribute__((format(printf, 2, 3)));
void ShowTextLine(Context& c, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace vek
