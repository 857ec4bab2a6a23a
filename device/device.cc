#include "device/device.h"

#include "diagram/state.h"

namespace vek {

void Device::InitializeVekLXxxx(int argc, const char* const* argv) {
  InitializeVekLProc(c_, argc, argv);
  c_.fillcolor = 2;
}

// Only plain lines may join a polygon; anything else that needs the
// polygon drawn first comes here with its own name for the message.
void Device::InitPoly(const char* name) {
  if (c_.PolygonOpen && c_.PolygonCount > 0) {
    vek::ReportError(c_, "PolyLine not closed before drawing %s", name);
    DrawPolyPoints(0, 1, 0);
  }
  c_.PolygonOpen = 1;
}

void Device::ClosePoly(const char* name) {
  InitPoly(name);
  c_.PolygonOpen = 0;
}

}  // namespace vek
