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

  explicit PostScriptDevice(Context& c) : Device(c), writer_(c) {}

  /// Once: the interpreter state, no key polling, the document writer,
  /// fill colour 2.
  void InitializeVekLXxxx(int argc, const char* const* argv) override;

  void StartDiagramGraphics() override;
  void SetPenWidth() override;
  void SetFillColor(int code) override;
  void StartStopUnit(int start) override;
  void PointToPoly(double x, double y, char kind) override;
  int DrawPolyPoints(int pattern, int outline, int fill) override;
  void DrawLine(double x1, double y1, double x2, double y2) override;
  void DrawValleyFold(double x1, double y1, double x2, double y2, double period,
                      double length) override;
  void DrawMountainFold(double x1, double y1, double x2, double y2, double period,
                        double length) override;
  void DrawDottedLine(double x1, double y1, double x2, double y2, double distance,
                      double length) override;
  void DrawBezierCurve(double x0, double y0, double x1, double y1, double x2, double y2, double x3,
                       double y3, double distance, int dotted) override;
  int DrawString(double x, double y, const char* text, int bold) override;
  void NextHeaderLine(const char* text) override;
  void DrawFrame() override;
  void FormFeed() override;
  void CloseDiagramSpecialToProgram(int pitch, int width, int height) override;
  void ShowNumberInDiagram() override;
  int KeyPressed() override;
  void Interaction(int wait) override;
  void Beep() override;
  void ShowTextLine(const char* text) override;
  void ReportError(const char* message) override;
  void ShowVekErrorMessage(const char* message) override;
  void DumpStatus() override;

  /// Widens the extent by a description point without drawing it.
  void CheckPoint(double x, double y);
  /// One dashed line (negative d2..d4 are left out), mirrored when the
  /// mirror is on.
  void DrawPsLine(double x1, double y1, double x2, double y2, double d1, double d2, double d3,
                  double d4);
  /// The collected points as an open stroked path.
  void DrawPolyLine();

  PostScriptWriter& writer() { return writer_; }
  const PostScriptWriter& writer() const { return writer_; }

  int16_t ErrorCount = 0;
  CheckedString<259> LastError;

 private:
  void Trace(const char* operation);

  PostScriptWriter writer_;
  bool initialized_ = false;
};

}  // namespace vek
