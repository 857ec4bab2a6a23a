// A device for tests: it logs every contract call with its arguments as one
// text line and draws nothing; the polygon, extent, heading and page
// bookkeeping is the base's, as in every real device, so that a test can
// assert "this description produces these device calls".
#pragma once

#include <string>
#include <vector>

#include "device/device.h"

namespace vek {

class RecordingDevice : public Device {
 public:
  explicit RecordingDevice(Context& c) : Device(c, "Recording") {}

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
  void DrawBezierCurve(double x0, double y0, double x1, double y1, double x2, double y2,
                       double x3, double y3, double distance, int dotted) override;
  int DrawString(double x, double y, const char* text, int bold) override;
  void NextHeaderLine(const char* text) override;
  void DrawFrame() override;
  void FormFeed() override;
  void CloseDiagramSpecialToProgram(int pitch, int width, int height) override;
  void ShowNumberInDiagram() override;
  void Interaction(int wait) override;
  void Beep() override;
  void ShowTextLine(const char* text) override;
  void ReportError(const char* message) override;
  void ReportWarning(const char* message) override;
  void DumpStatus() override;

  /// Every call, one line each, numbers with up to 4 decimals ("%.4g"-like).
  std::vector<std::string> calls;
  /// Only the ReportError lines: "line N pos P cmd CS: message".
  std::vector<std::string> errors;
  /// Whole log as one text, a newline after each call.
  std::string Log() const;
  /// Start/stop units and pen-width calls are left out of the log when false.
  bool logUnits = true;

 private:
  void Record(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

}  // namespace vek
