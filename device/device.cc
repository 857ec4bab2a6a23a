#include "device/device.h"

#include <cstdarg>
#include <cstdio>

#include "device/error_lines.h"
#include "state/state.h"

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

namespace {

/// Room for one formatted message line.
constexpr int kMessageCapacity = 260;

// Formats one line of feedback on a description and hands it to the device
// through show, or to the console when there is no device yet. A line of a
// kind ("error") is also written for editors first: the device may end the
// run on it.
__attribute__((format(printf, 4, 0))) void Deliver(Context& c, void (Device::*show)(const char*),
                                                   const char* kind, const char* format,
                                                   va_list args) {
  char message[kMessageCapacity];
  std::vsnprintf(message, sizeof message, format, args);
  if (kind != nullptr) WriteErrorLine(c, kind, message);
  if (c.device != nullptr) {
    (c.device->*show)(message);
  } else {
    c.io.PrintMessage("%s\n", message);
  }
}

}  // namespace

void ReportError(Context& c, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Deliver(c, &Device::ReportError, "error", format, args);
  va_end(args);
}

void ShowTextLine(Context& c, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Deliver(c, &Device::ShowTextLine, nullptr, format, args);
  va_end(args);
}

}  // namespace vek
