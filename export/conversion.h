// One run of the converter onto an export's painter: the command line, the
// description, the interpreter and the page device, whose drawing waits in
// a bounded recording for each diagram's close and is then painted whole.
// The converter program and the in-memory rendering of the preview share
// it, so that both convert alike. Everything the run says goes to
// `c.io.out`.
#pragma once

#include "page/page_canvas.h"
#include "page/page_device.h"
#include "state/state.h"

namespace vek {

struct Conversion {
  Context c;
  PageDevice device{c};

  Conversion() = default;
  Conversion(const Conversion&) = delete;
  Conversion& operator=(const Conversion&) = delete;
};

/// Converts the description the command line names onto `painter`;
/// returns the exit status: 0 for a complete conversion, 1 when the header
/// was rejected, the conversion stopped after too many errors or a held
/// drawing could not be kept, 255 from the fatal stop (among others for a
/// missing file).
int RunConversion(Conversion& run, PlacedPainter& painter, int argc, const char* const* argv);

}  // namespace vek
