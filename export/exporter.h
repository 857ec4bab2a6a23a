// Paints an export as it is converted: PDF (one file, a page per document
// page), PNG or SVG (a file per page), or with `split` a file per diagram
// cropped to it with its number and captions. Each piece is written as
// soon as its page (or diagram) is complete and then forgotten. The files
// themselves (temporary names, numbering, renaming) are export/export_files'
// business.
#pragma once

#include <memory>

#include "export/export_files.h"

namespace vek {

/// The painter of the export `options` ask for, writing into the pieces
/// `pieces` hands out (not owned; it must outlive the painter).
std::unique_ptr<ExportPainter> MakeExportPainter(const ExportOptions& options,
                                                 ExportPieces& pieces);

}  // namespace vek
