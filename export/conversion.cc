#include "export/conversion.h"

#include "postscript/converter.h"

namespace vek {

Conversion::Conversion(bool drawn, bool writeDocument, const std::string& outputName) {
  if (drawn) {
    device = std::make_unique<ExportDevice>(c, drawing, writeDocument);
  } else {
    device = std::make_unique<PostScriptDevice>(c);
    device->writer().SetWriteDocument(writeDocument);
  }
  device->writer().SetOutputName(outputName);
}

int RunConversion(Conversion& run, int argc, const char* const* argv) {
  return RunVekToPsWith(run.c, *run.device, argc, argv, run.c.io.out, run.c.io.err);
}

}  // namespace vek
