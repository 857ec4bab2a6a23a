// The files of an export: the format an output name asks for, the names of
// the pieces (pages or diagrams), and writing them under temporary names
// beside their final ones, renamed into place only when all of them are
// complete. The painting itself is left to an ExportPainter (export/
// exporter.h, loaded by the converter from its export module), so that this
// part needs no drawing library.
#pragma once

#include <optional>
#include <string>
#include <vector>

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

/// Paints the files of one export, each into a file it is given.
class ExportPainter {
 public:
  virtual ~ExportPainter() = default;
  /// How many files the export has: 0 when there is nothing to write.
  virtual int FileCount() const = 0;
  /// Writes file `index` (0-based) into the file `path`; false on failure.
  virtual bool WriteFile(int index, const std::string& path) = 0;
};

/// Writes the export through `painter`; returns the names written, or
/// returns false with `failedName` set when a file could not be written, and
/// then leaves none behind. The temporary files are registered for the
/// clean-up on a signal while they exist.
bool WriteExportFiles(ExportPainter& painter, const ExportOptions& options,
                      std::vector<std::string>& written, std::string& failedName);

}  // namespace vek
