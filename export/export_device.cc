/*
 * Tags the lines that the PostScript device draws with their kind. Each line method sets the kind
 * on the shared drawing, lets the base class draw, then puts back the plain kind, so no tag leaks
 * into what is drawn next. Error reports are recorded here and also passed on to the base class.
 */
#include "export/export_device.h"

namespace vek {

namespace {

/// A pen factor from this on draws a bold line (the line styles raise the
/// pen to it for bold lines and folds).
constexpr double kBoldPenFactor = 1.5;

}  // namespace

// The drawing is held by reference and must outlive the device.
ExportDevice::ExportDevice(Context& c, PageDrawing& drawing, bool writeDocument)
    : PostScriptDevice(c), drawing_(drawing) {
  writer().SetCanvas(&drawing_);
  writer().SetWriteDocument(writeDocument);
}

void ExportDevice::DrawLine(double x1, double y1, double x2, double y2) {
  // The pen factor is read at each call: 1.5 gives a bold line, 1.4 a plain one.
  drawing_.SetLineKind(c_.PenFactor >= kBoldPenFactor ? LineKind::kBold : LineKind::kLine);
  PostScriptDevice::DrawLine(x1, y1, x2, y2);
  drawing_.SetLineKind(LineKind::kLine);
}

void ExportDevice::DrawValleyFold(double x1, double y1, double x2, double y2, double period,
                                  double length) {
  // The pen factor is not consulted for folds, so one drawn with a raised pen is still tagged as a
  // valley.
  drawing_.SetLineKind(LineKind::kValley);
  PostScriptDevice::DrawValleyFold(x1, y1, x2, y2, period, length);
  drawing_.SetLineKind(LineKind::kLine);
}

void ExportDevice::DrawMountainFold(double x1, double y1, double x2, double y2, double period,
                                    double length) {
  drawing_.SetLineKind(LineKind::kMountain);
  PostScriptDevice::DrawMountainFold(x1, y1, x2, y2, period, length);
  drawing_.SetLineKind(LineKind::kLine);
}

void ExportDevice::DrawDottedLine(double x1, double y1, double x2, double y2, double distance,
                                  double length) {
  drawing_.SetLineKind(LineKind::kDotted);
  PostScriptDevice::DrawDottedLine(x1, y1, x2, y2, distance, length);
  drawing_.SetLineKind(LineKind::kLine);
}

void ExportDevice::ReportError(const char* message) {
  const SourcePosition& at = c_.source;
  // Recorded before the base class acts, with the source position as it stands at the report.
  diagnostics_.push_back(
      Diagnostic{at.fileName.c_str(), at.lineNumber, at.position, message, false});
  PostScriptDevice::ReportError(message);
}

}  // namespace vek
