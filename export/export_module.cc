// The entry of the export module (see export/export_module.h).
#include "export/export_module.h"

#include <new>

#include "export/exporter.h"

extern "C" __attribute__((visibility("default"))) vek::ExportPainter* VekMakeExportPainter(
    const vek::ExportOptions* options, vek::ExportPieces* pieces) {
  try {
    return vek::MakeExportPainter(*options, *pieces).release();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
