// The PostScript device (module VekLxpst) of the converter: every device
// operation converts its description points to page coordinates, widens
// the diagram's extent and hands PostScript lines to the document writer.
// There is no dialogue: keys never wait, description errors are printed on
// the console and counted, and the sixth one ends the conversion with
// status 1 (the unfinished document is dropped).
#pragma once

#include <cstdint>

#include "device/device.h"
#include "postscript/postscript_writer.h"
#include "support/checked_string.h"

namespace vek {

class PostScriptDevice : public Device {
 public:
  /// Error reports a conversion survives; the next one ends it.
  static constexpr int kMaxErrors = 5;

  explicit PostScriptDevice(Context& c) : Device(c, "VekLxpst"), writer_(c) {}

  /// Once: the interpreter state, no key polling, the document writer,
  /// fill colour 2.
  void InitializeVekLXxxx(int argc, const char* const* argv) override;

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
  void DumpStatus() override;

  /// The error on the console under its source line; the sixth one ends
  /// the conversion (status 1) and drops the unfinished document.
  void ShowVekErrorMessage(const char* message);
  /// One dashed line (negative d2..d4 are left out), mirrored when the
  /// mirror is on.
  void DrawPsLine(Point from, Point to, double d1, double d2, double d3, double d4);
  /// The mirror image of a page point.
  Point MirroredPage(Point page) const;
  /// The collected points as an open stroked path.
  void DrawPolyLine();

  PostScriptWriter& writer() { return writer_; }
  const PostScriptWriter& writer() const { return writer_; }

  int16_t ErrorCount = 0;
  CheckedString<259> LastError;

 private:
  void StrokeLine(const PlottedPoint& start, const PlottedPoint& end) override;
  void StrokeCurve(const Point (&points)[4], double period, int dotted) override;
  void WriteText(const PlottedPoint& anchor, const char* text, int bold) override;
  void WriteHeaderLine(int y, const char* text) override;

  PostScriptWriter writer_;
};

}  // namespace vek
