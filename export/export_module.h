// The export module: the cairo, Pango and fontconfig painting of the PDF,
// PNG and SVG files, built as a shared module of its own ("vek-export.so")
// that the converter loads only when -o asks for one of those formats, so
// that a PostScript conversion starts without loading the drawing
// libraries. The build puts the module beside the programs; an installation
// keeps it in its lib folder (lib/vek/modules beside the bin folder).
#pragma once

#include <memory>
#include <string>

#include "export/export_files.h"

/// The module's one entry: the painter of an export, or null when it could
/// not be made. The caller owns the painter; `pieces` must outlive it.
extern "C" vek::ExportPainter* VekMakeExportPainter(const vek::ExportOptions* options,
                                                    vek::ExportPieces* pieces);

namespace vek {

/// The module's file name.
constexpr const char* kExportModuleName = "vek-export.so";

/// The entry of the module, loaded from beside the executable or from the
/// installed lib folder; null with `error` saying what failed (the places
/// looked in and why) when the module cannot be loaded.
using MakeExportPainterEntry = ExportPainter* (*)(const ExportOptions*, ExportPieces*);
MakeExportPainterEntry LoadExportModule(std::string& error);

}  // namespace vek
