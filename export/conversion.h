// One run of the converter: the command line, the description, the
// interpreter and the PostScript device, up to the closed document. The
// converter program and the in-memory rendering share it, so that both
// convert alike. Everything the run says goes to `c.io.out`.
#pragma once

#include <memory>

#include "export/export_device.h"
#include "export/page_drawing.h"
#include "state/state.h"
#include "state/text_file.h"

namespace vek {

struct Conversion {
  Context c;
  /// What the export formats draw; filled only with a drawing device.
  PageDrawing drawing{c};
  /// The PostScript device, or with `drawn` its export form.
  std::unique_ptr<PostScriptDevice> device;

  /// `drawn`: the drawing is kept; `writeDocument`: the PostScript
  /// document is written (under `outputName` when not "").
  Conversion(bool drawn, bool writeDocument, const std::string& outputName = "");
  Conversion(const Conversion&) = delete;
  Conversion& operator=(const Conversion&) = delete;
};

/// Converts the description the command line names; returns the exit
/// status: 0 for a complete conversion, 1 when the header was rejected, the
/// conversion stopped after too many errors or the document could not be
/// written, 255 from the fatal stop (among others for a missing file).
int RunConversion(Conversion& run, int argc, const char* const* argv);

}  // namespace vek
