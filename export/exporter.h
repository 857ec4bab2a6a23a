// Writes a converted drawing as PDF (one file, a page per document page),
// PNG or SVG (a file per page), or with `split` a file per diagram cropped
// to it with its number and captions. Every file is written under a
// temporary name beside its final one and renamed into place only when all
// of them are complete; a failure leaves none of them behind.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "export/page_drawing.h"
#include "export/rendered_document.h"

namespace vek {

enum class ExportFormat { kPostScript, kPdf, kSvg, kPng };

/// The format an output name's extension asks for (letter case ignored);
/// none for an extension the converter does not write.
std::optional<ExportFormat> FormatOfName(const std::string& name);
/// The formats, for messages: ".ps, .pdf, .svg and .png".
const char* KnownFormats();

/// Name of piece `number` (1-based) of `count`: a name holding a
/// printf-style %d (with zero padding or width, as "%02d") gets the number
/// there; otherwise one piece keeps the name and more get "-N" before the
/// extension.
std::string NumberedName(const std::string& name, int number, int count);

struct ExportOptions {
  std::string output;
  ExportFormat format = ExportFormat::kPdf;
  bool split = false;
  double dpi = 150;
};

/// The pages of `drawing` as recording surfaces in points.
std::vector<SurfacePtr> RecordPages(const PageDrawing& drawing);

/// Writes the export; returns the names written, or throws nothing and
/// returns false with `failedName` set when a file could not be written.
bool WriteExport(const PageDrawing& drawing, const ExportOptions& options,
                 std::vector<std::string>& written, std::string& failedName);

}  // namespace vek
