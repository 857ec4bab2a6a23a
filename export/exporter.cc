#include "export/exporter.h"

#include <cairo-pdf.h>
#ifdef VEK_HAVE_LIBPNG
#include <png.h>
#endif

#include <csetjmp>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "export/cairo_painter.h"
#include "export/svg_writer.h"

namespace vek {

namespace {

/// Room left around a diagram cut out on its own, in points.
constexpr double kSplitMargin = 6;
constexpr double kPointsPerInch = 72;

struct ContextRelease {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using ContextPtr = std::unique_ptr<cairo_t, ContextRelease>;
struct SurfaceRelease {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceRelease>;

/// The part of the page one file shows, in points.
struct Frame {
  double x = 0, y = 0, width = 0, height = 0;
};

#ifdef VEK_HAVE_LIBPNG
// A page is mostly white with thin lines: the filter on the left neighbour
// and zlib's fastest level compress it nearly as well as cairo's own PNG
// writer (all filters tried, the default level), in a fraction of the time.
// The pixels are the same.
bool WriteRgbPng(cairo_surface_t* image, const std::string& file) {
  cairo_surface_flush(image);
  const int width = cairo_image_surface_get_width(image);
  const int height = cairo_image_surface_get_height(image);
  const int stride = cairo_image_surface_get_stride(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (out == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  std::vector<png_byte> row(static_cast<size_t>(width) * 3);
  bool ok = png != nullptr && info != nullptr;
  if (ok && setjmp(png_jmpbuf(png)) != 0) ok = false;
  if (ok) {
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
      // cairo's RGB24 pixels are 32-bit words 0x00RRGGBB.
      const auto* pixels = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
      for (int x = 0; x < width; ++x) {
        row[3 * x] = static_cast<png_byte>(pixels[x] >> 16);
        row[3 * x + 1] = static_cast<png_byte>(pixels[x] >> 8);
        row[3 * x + 2] = static_cast<png_byte>(pixels[x]);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(png != nullptr ? &png : nullptr, info != nullptr ? &info : nullptr);
  return std::fclose(out) == 0 && ok;
}
#else
bool WriteRgbPng(cairo_surface_t* image, const std::string& file) {
  return cairo_surface_write_to_png(image, file.c_str()) == CAIRO_STATUS_SUCCESS;
}
#endif

/// One picture file being painted: the surface and context of a PDF or
/// PNG piece, or the file of an SVG one.
class PieceFile {
 public:
  PieceFile(ExportFormat format, double dpi) : format_(format), dpi_(dpi) {}
  ~PieceFile() { Drop(); }
  PieceFile(const PieceFile&) = delete;
  PieceFile& operator=(const PieceFile&) = delete;

  /// Starts the file `path` showing `frame`; false when it cannot be made.
  bool Begin(const std::string& path, const Frame& frame, CairoPainter& cairo, SvgPainter& svg) {
    path_ = path;
    frame_ = frame;
    if (format_ == ExportFormat::kSvg) {
      svgFile_ = std::fopen(path.c_str(), "w");
      if (svgFile_ == nullptr) return false;
      svg.Begin(svgFile_, SvgFrame{frame.x, frame.y, frame.width, frame.height});
      return true;
    }
    if (format_ == ExportFormat::kPdf) {
      surface_.reset(cairo_pdf_surface_create(path.c_str(), frame.width, frame.height));
    } else {
      const double scale = dpi_ / kPointsPerInch;
      const int width = std::max(1, static_cast<int>(std::lround(frame.width * scale)));
      const int height = std::max(1, static_cast<int>(std::lround(frame.height * scale)));
      surface_.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    }
    if (cairo_surface_status(surface_.get()) != CAIRO_STATUS_SUCCESS) return false;
    cr_.reset(cairo_create(surface_.get()));
    if (format_ == ExportFormat::kPng) {
      cairo_set_source_rgb(cr_.get(), 1, 1, 1);
      cairo_paint(cr_.get());
      cairo_scale(cr_.get(), dpi_ / kPointsPerInch, dpi_ / kPointsPerInch);
    }
    cairo_translate(cr_.get(), -frame.x, -frame.y);
    cairo.SetTarget(cr_.get());
    return true;
  }

  /// A further page of the same PDF file.
  void NextPdfPage() { cairo_show_page(cr_.get()); }

  /// Completes the file; false when anything of it failed.
  bool End(CairoPainter& cairo, SvgPainter& svg) {
    cairo.SetTarget(nullptr);
    if (svgFile_ != nullptr) {
      const bool written = svg.End();
      const bool closed = std::fclose(svgFile_) == 0;
      svgFile_ = nullptr;
      return written && closed;
    }
    if (cr_ == nullptr) return false;
    bool ok = cairo_status(cr_.get()) == CAIRO_STATUS_SUCCESS;
    if (format_ == ExportFormat::kPdf) cairo_show_page(cr_.get());
    cr_.reset();
    if (format_ == ExportFormat::kPng) ok = WriteRgbPng(surface_.get(), path_) && ok;
    cairo_surface_finish(surface_.get());
    ok = cairo_surface_status(surface_.get()) == CAIRO_STATUS_SUCCESS && ok;
    surface_.reset();
    return ok;
  }

  bool open() const { return cr_ != nullptr || svgFile_ != nullptr; }

 private:
  void Drop() {
    cr_.reset();
    surface_.reset();
    if (svgFile_ != nullptr) std::fclose(svgFile_);
    svgFile_ = nullptr;
  }

  ExportFormat format_;
  double dpi_;
  std::string path_;
  Frame frame_;
  SurfacePtr surface_;
  ContextPtr cr_;
  std::FILE* svgFile_ = nullptr;
};

/// The export's painter: pages (or, split, diagrams) painted into their
/// files as they come.
class StreamingExportPainter : public ExportPainter {
 public:
  StreamingExportPainter(const ExportOptions& options, ExportPieces& pieces)
      : options_(options), pieces_(pieces), file_(options.format, options.dpi) {}

  int FailedPiece() const override { return failedPiece_; }
  int PieceCount() const override { return pieceNumber_; }
  std::string DocumentName() const override { return options_.output; }

  void OpenDocument(const DocumentInfo& info) override {
    cairo_.OpenDocument(info);
    svg_.OpenDocument(info);
  }

  void StartPage(int page) override {
    if (options_.split) return;
    const Frame whole{0, 0, cairo_.PageWidth(), cairo_.PageHeight()};
    // A PDF holds all pages in one file.
    if (options_.format == ExportFormat::kPdf && file_.open()) {
      file_.NextPdfPage();
      return;
    }
    EndPiece();
    BeginPiece(whole);
    (void)page;
  }

  void SetPageFont(double size, bool bold) override {
    cairo_.SetPageFont(size, bold);
    svg_.SetPageFont(size, bold);
  }
  void PageText(const PlacedText& text) override {
    if (!options_.split) Painter().PageText(text);
  }
  void ModelDate(double right, double y, const std::string& date) override {
    if (!options_.split) {
      Painter().ModelDate(right, y, date);
    } else {
      // The page font returns to its size after the date, also unpainted.
      cairo_.SetPageFont(kPageFontSize, false);
      svg_.SetPageFont(kPageFontSize, false);
    }
  }

  void PaintDiagram(const PlacedDiagram& placed, const HeldDrawing& drawing) override {
    if (!options_.split) {
      Painter().PaintDiagram(placed, drawing);
      return;
    }
    // A diagram on its own is painted once to find its ink, then into its
    // file, cut to the ink with a margin.
    cairo_rectangle_t extents{0, 0, cairo_.PageWidth(), cairo_.PageHeight()};
    SurfacePtr ink(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents));
    {
      ContextPtr cr(cairo_create(ink.get()));
      inkPainter_.OpenDocument(InfoOf());
      inkPainter_.SetTarget(cr.get());
      inkPainter_.PaintDiagram(placed, drawing);
      inkPainter_.SetTarget(nullptr);
    }
    double x, y, w, h;
    cairo_recording_surface_ink_extents(ink.get(), &x, &y, &w, &h);
    ink.reset();
    BeginPiece(Frame{std::floor(x - kSplitMargin), std::floor(y - kSplitMargin),
                     std::ceil(w + 2 * kSplitMargin), std::ceil(h + 2 * kSplitMargin)});
    Painter().PaintDiagram(placed, drawing);
    EndPiece();
  }

  void CloseDocument() override { EndPiece(); }
  void DiscardDocument() override { EndPiece(); }

  // The drawing calls reach the painters through their own replays.
  void SetLineWidth(double) override {}
  void SetFillColor(const Rgb&) override {}
  void Line(Point, Point, LineKind, const DashPattern&) override {}
  void Curve(const Point (&)[4], LineKind, const DashPattern&) override {}
  void Path(const PagePath&, LineKind) override {}
  void DiagramText(const PlacedText&, bool) override {}

 private:
  PlacedPainter& Painter() {
    if (options_.format == ExportFormat::kSvg) return svg_;
    return cairo_;
  }

  DocumentInfo InfoOf() const {
    DocumentInfo info;
    info.paperSize = cairo_.paperSize();
    return info;
  }

  void BeginPiece(const Frame& frame) {
    ++pieceNumber_;
    if (failedPiece_ != 0) return;
    const std::string path = pieces_.NextPiece();
    if (path.empty() || !file_.Begin(path, frame, cairo_, svg_)) Fail();
  }

  void EndPiece() {
    if (!file_.open()) return;
    if (!file_.End(cairo_, svg_)) Fail();
  }

  void Fail() {
    if (failedPiece_ == 0) failedPiece_ = pieceNumber_;
    cairo_.SetTarget(nullptr);
  }

  ExportOptions options_;
  ExportPieces& pieces_;
  CairoPainter cairo_;
  CairoPainter inkPainter_;
  SvgPainter svg_;
  PieceFile file_;
  int pieceNumber_ = 0;
  int failedPiece_ = 0;
};

}  // namespace

std::unique_ptr<ExportPainter> MakeExportPainter(const ExportOptions& options,
                                                 ExportPieces& pieces) {
  return std::make_unique<StreamingExportPainter>(options, pieces);
}

}  // namespace vek
