// The files of an export: the format an output name asks for, the names of
// the pieces (pages or diagrams), and writing them under temporary names
// beside their final ones, renamed into place only when all of them are
// complete. The painting itself is left to an ExportPainter (export/
// exporter.h, loaded by the converter from its export module), so that this
// part needs no drawing library.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "page/page_canvas.h"

namespace vek {

enum class ExportFormat { kPostScript, kPdf, kSvg, kPng };

/// The format an output name's extension asks for (letter case ignored);
/// none for an extension the converter does not write.
std::optional<ExportFormat> FormatOfName(const std::string& name);
/// The formats, for messages: ".ps, .pdf, .svg and .png".
const std::string& KnownFormats();
/// A format's name in messages: "PDF".
const char* FormatName(ExportFormat format);

/// Name of piece `number` (1-based) of `count`: a name holding a
/// printf-style %d (with zero padding or width, as "%02d") gets the number
/// there; otherwise one piece keeps the name and more get "-N" before the
/// extension.
std::string NumberedName(const std::string& name, int number, int count);
/// What is wrong with `name` as the name -o gives: empty, more than one
/// %d, a %d wider than 9, or a last part too long for the temporary name
/// beside it; "" for a good name.
std::string OutputNameError(const std::string& name);

struct ExportOptions {
  std::string output;
  ExportFormat format = ExportFormat::kPdf;
  bool split = false;
  double dpi = 150;
  /// Threads that paint PNG pieces; 0: one for each core.
  int jobs = 0;
};

/// Where an export's painter puts its files (the pieces: pages, or
/// diagrams with -split), in the order of their numbers.
class ExportPieces {
 public:
  virtual ~ExportPieces() = default;
  /// The path to write the next piece into now; "" when none can be made.
  virtual std::string NextPiece() = 0;
};

/// The painter of an export: the page stream in, its files out, each piece
/// written as soon as its page (or diagram) is complete.
class ExportPainter : public IgnoringPainter {
 public:
  /// The number (1-based) of the first piece that could not be written;
  /// 0 while all could.
  virtual int FailedPiece() const = 0;
  /// The pieces the export has had so far, written or not.
  virtual int PieceCount() const = 0;
  /// The system's error number (errno) when the failed piece failed; 0
  /// where the system gave none.
  virtual int FailedError() const = 0;
};

/// The pieces of one export, written under temporary names in a private
/// folder beside the output and renamed into place only when all of them
/// are complete. The folder and its files are registered for the clean-up
/// on a signal while they exist, and removed unless committed.
class ExportFiles : public ExportPieces {
 public:
  explicit ExportFiles(const ExportOptions& options);
  ~ExportFiles() override;
  ExportFiles(const ExportFiles&) = delete;
  ExportFiles& operator=(const ExportFiles&) = delete;

  std::string NextPiece() override;
  /// Pieces handed out so far.
  int count() const { return count_; }
  /// The name piece `number` (1-based) gets of `total`.
  std::string FinalName(int number, int total) const;
  /// Renames every piece into place, each keeping the permission bits of
  /// the file it replaces; returns the names written, or false with
  /// `failedName` and the system's `error` set. A failed commit leaves none
  /// of the pieces behind and puts back every file it had replaced so far:
  /// each is kept as a second link in the private folder until all are in
  /// place. Where no such link can be made (a file system without hard
  /// links), or a signal ends the run during the renames, the files already
  /// renamed stay the new ones.
  bool Commit(std::vector<std::string>& written, std::string& failedName, int& error);

 private:
  struct Folder;
  ExportOptions options_;
  std::unique_ptr<Folder> folder_;
  int count_ = 0;
};

}  // namespace vek
