// The device of the export formats: the PostScript device, whose writer
// also draws every line into a PageDrawing. It only adds what the document
// does not say: the kind of each line (valley, mountain, dotted, bold), and
// a record of every error report for callers that show them themselves.
#pragma once

#include <vector>

#include "export/page_drawing.h"
#include "export/rendered_document.h"
#include "postscript/postscript_device.h"

namespace vek {

class ExportDevice : public PostScriptDevice {
 public:
  /// Draws into `drawing` (not owned); with writeDocument false no
  /// PostScript file is written.
  ExportDevice(Context& c, PageDrawing& drawing, bool writeDocument);

  void DrawLine(double x1, double y1, double x2, double y2) override;
  void DrawValleyFold(double x1, double y1, double x2, double y2, double period,
                      double length) override;
  void DrawMountainFold(double x1, double y1, double x2, double y2, double period,
                        double length) override;
  void DrawDottedLine(double x1, double y1, double x2, double y2, double distance,
                      double length) override;
  void ReportError(const char* message) override;

  /// The error reports so far, with their source positions.
  const std::vector<Diagnostic>& diagnostics() const { return diagnostics_; }

 private:
  PageDrawing& drawing_;
  std::vector<Diagnostic> diagnostics_;
};

}  // namespace vek
