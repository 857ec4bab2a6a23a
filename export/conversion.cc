/*
 * Puts a bounded hold between the run's page device and the painter for one conversion, and turns
 * a failure of the hold into the exit status.
 */
#include "export/conversion.h"

#include <cstdio>

#include "page/page_conversion.h"
#include "page/page_recording.h"

namespace vek {

int RunConversion(Conversion& run, PlacedPainter& painter, int argc, const char* const* argv) {
  const char* folder = run.c.io.Environment("TMPDIR");
  DiagramHold hold(painter, folder != nullptr ? folder : "");
  run.device.SetCanvas(&hold);
  // Captions are laid out with the widths of what the painter draws.
  run.c.captions.drawnWidths = painter.DrawnWidths();
  const int status = RunPageConversion(run.c, run.device, argc, argv, run.c.io.out, run.c.io.err);
  // The hold is local while the device lives on in `run`, so the pointer must not outlast this
  // call.
  run.device.SetCanvas(nullptr);
  run.c.captions.drawnWidths = nullptr;
  // A nonzero status passes unchanged: 255 stays 255 even if the hold failed too.
  if (status == 0 && !hold.ok()) {
    std::fprintf(run.c.io.out, "Can't write the temporary file of %s\n",
                 painter.DocumentName().c_str());
    return 1;
  }
  return status;
}

}  // namespace vek
