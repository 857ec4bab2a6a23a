/*
 * Builds a context and the device that works on it as one heap object, gives the device's writer
 * the output name, and leaves the run and its exit status to RunPageConversion.
 */
#include "postscript/converter.h"

#include <memory>
#include <new>

#include "page/page_conversion.h"
#include "postscript/postscript_device.h"
#include "state/state.h"
#include "support/prog_io.h"

namespace vek {

namespace {

// The context and device of a conversion, made together.
struct OwnConverter {
  // Stays ahead of device, whose initializer takes a reference to it: members are built in this
  // order and destroyed in reverse.
  Context c;
  PostScriptDevice device{c};
};

}  // namespace

int RunVekToPs(int argc, const char* const* argv, std::FILE* console, std::FILE* errorLines,
               const std::string& outputName) {
  std::unique_ptr<OwnConverter> made;
  try {
    made = std::make_unique<OwnConverter>();
  } catch (const std::bad_alloc&) {
    return StopForLackOfMemory(console, "VekToPs");
  }
  made->device.writer().SetOutputName(outputName);
  return RunPageConversion(made->c, made->device, argc, argv, console, errorLines);
}

}  // namespace vek
