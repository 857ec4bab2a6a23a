#include "export/exporter.h"

#include <cerrno>
#include <cmath>
#include <memory>
#include <string>

#include "export/cairo_painter.h"
#include "export/font_widths.h"
#include "export/piece_writer.h"

namespace vek {

namespace {

/// Room left around a diagram cut out on its own, in points.
constexpr double kSplitMargin = 6;

/// The writer of each format the export module paints.
struct FormatWriter {
  ExportFormat format;
  MakePieceWriter make;
};
constexpr FormatWriter kFormatWriters[] = {
    {ExportFormat::kPdf, MakePdfWriter},
    {ExportFormat::kPng, MakePngWriter},
    {ExportFormat::kSvg, MakeSvgWriter},
};

std::unique_ptr<PieceWriter> WriterOf(const ExportOptions& options) {
  for (const FormatWriter& row : kFormatWriters) {
    if (row.format == options.format) return row.make(options);
  }
  return nullptr;
}

/// The export's painter: pages (or, split, diagrams) painted into their
/// files as they come.
class StreamingExportPainter : public ExportPainter {
 public:
  StreamingExportPainter(const ExportOptions& options, ExportPieces& pieces,
                         std::unique_ptr<PieceWriter> writer)
      : options_(options), pieces_(pieces), writer_(std::move(writer)) {}

  int FailedPiece() const override { return failedPiece_; }
  int PieceCount() const override { return pieceNumber_; }
  int FailedError() const override { return failedError_; }
  std::string DocumentName() const override { return options_.output; }
  const CharacterWidths* DrawnWidths() const override { return &widths_; }

  void OpenDocument(const DocumentInfo& info) override {
    info_ = info;
    writer_->Painter().OpenDocument(info);
    inkPainter_.OpenDocument(info);
  }

  void StartPage(int) override {
    if (options_.split) return;
    // A file of all pages that could not be made stays the one failed piece.
    if (writer_->HoldsAllPages() && (writer_->open() || failedPiece_ != 0)) {
      if (writer_->open()) writer_->NextPage();
      return;
    }
    EndPiece();
    BeginPiece(PieceFrame{0, 0, page_setup::PaperWidth(info_.paperSize),
                          page_setup::PaperHeight(info_.paperSize)});
  }

  void SetPageFont(double size, bool bold) override { writer_->Painter().SetPageFont(size, bold); }
  void PageText(const PlacedText& text) override {
    if (!options_.split) writer_->Painter().PageText(text);
  }
  void ModelDate(double right, double y, const std::string& date) override {
    if (!options_.split) {
      writer_->Painter().ModelDate(right, y, date);
    } else {
      // The page font returns to its size after the date, also unpainted.
      writer_->Painter().SetPageFont(kPageFontSize, false);
    }
  }

  void PaintDiagram(const PlacedDiagram& placed, const HeldDrawing& drawing) override {
    if (!options_.split) {
      writer_->Painter().PaintDiagram(placed, drawing);
      return;
    }
    // A diagram on its own is painted once to find its ink, then into its
    // file, cut to the ink with a margin.
    cairo_rectangle_t extents{0, 0, page_setup::PaperWidth(info_.paperSize),
                              page_setup::PaperHeight(info_.paperSize)};
    cairo_surface_t* ink = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
    cairo_t* cr = cairo_create(ink);
    inkPainter_.SetTarget(cr);
    inkPainter_.PaintDiagram(placed, drawing);
    inkPainter_.SetTarget(nullptr);
    cairo_destroy(cr);
    double x, y, w, h;
    cairo_recording_surface_ink_extents(ink, &x, &y, &w, &h);
    cairo_surface_destroy(ink);
    BeginPiece(PieceFrame{std::floor(x - kSplitMargin), std::floor(y - kSplitMargin),
                          std::ceil(w + 2 * kSplitMargin), std::ceil(h + 2 * kSplitMargin)});
    if (writer_->open()) writer_->Painter().PaintDiagram(placed, drawing);
    EndPiece();
  }

  void CloseDocument() override { EndAll(); }
  void DiscardDocument() override { EndAll(); }

 private:
  void BeginPiece(const PieceFrame& frame) {
    ++pieceNumber_;
    if (failedPiece_ != 0) return;
    errno = 0;
    const std::string path = pieces_.NextPiece();
    if (path.empty() || !writer_->Begin(path, frame)) Fail();
  }

  void EndPiece() {
    if (!writer_->open()) return;
    errno = 0;
    if (!writer_->End()) Fail();
  }

  /// The last piece, and every piece still being written, complete.
  void EndAll() {
    EndPiece();
    errno = 0;
    const int failed = writer_->Finish();
    if (failed != 0 && (failedPiece_ == 0 || failed < failedPiece_)) {
      failedPiece_ = failed;
      failedError_ = errno;
    }
  }

  // Called right after the call that failed, while errno still says why.
  void Fail() {
    if (failedPiece_ != 0) return;
    failedPiece_ = pieceNumber_;
    failedError_ = errno;
  }

  ExportOptions options_;
  ExportPieces& pieces_;
  std::unique_ptr<PieceWriter> writer_;
  DocumentInfo info_;
  CairoPainter inkPainter_;
  FontWidths widths_;
  int pieceNumber_ = 0;
  int failedPiece_ = 0;
  int failedError_ = 0;
};

}  // namespace

std::unique_ptr<ExportPainter> MakeExportPainter(const ExportOptions& options,
                                                 ExportPieces& pieces) {
  std::unique_ptr<PieceWriter> writer = WriterOf(options);
  if (writer == nullptr) return nullptr;
  return std::make_unique<StreamingExportPainter>(options, pieces, std::move(writer));
}

}  // namespace vek
