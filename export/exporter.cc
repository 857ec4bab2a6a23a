#include "export/exporter.h"

#include <cairo-pdf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>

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

std::string LowerExtension(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  const size_t slash = name.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string extension = name.substr(dot);
  for (char& ch : extension) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return extension;
}

/// One picture to write: a page, or a diagram cropped to its ink.
struct Piece {
  SurfacePtr surface;
  double x = 0, y = 0, width = 0, height = 0;  ///< points, in the surface
  const DrawnPage* page = nullptr;
  const DiagramDrawing* diagram = nullptr;
};

SurfacePtr RecordOnPage(const CairoPainter& painter,
                        const std::function<void(cairo_t*)>& paint) {
  cairo_rectangle_t extents{0, 0, painter.PageWidth(), painter.PageHeight()};
  SurfacePtr surface(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents));
  ContextPtr cr(cairo_create(surface.get()));
  paint(cr.get());
  return surface;
}

std::vector<Piece> Pieces(const PageDrawing& drawing, bool split) {
  const CairoPainter painter(drawing.paperSize(), drawing.inColor());
  std::vector<Piece> pieces;
  for (const DrawnPage& page : drawing.pages()) {
    if (!split) {
      Piece& piece = pieces.emplace_back();
      piece.surface = RecordOnPage(painter, [&](cairo_t* cr) { painter.PaintPage(cr, page); });
      piece.width = painter.PageWidth();
      piece.height = painter.PageHeight();
      piece.page = &page;
      continue;
    }
    for (const DiagramDrawing& diagram : page.diagrams) {
      Piece& piece = pieces.emplace_back();
      piece.surface =
          RecordOnPage(painter, [&](cairo_t* cr) { painter.PaintDiagram(cr, diagram); });
      double x, y, w, h;
      cairo_recording_surface_ink_extents(piece.surface.get(), &x, &y, &w, &h);
      piece.x = std::floor(x - kSplitMargin);
      piece.y = std::floor(y - kSplitMargin);
      piece.width = std::ceil(w + 2 * kSplitMargin);
      piece.height = std::ceil(h + 2 * kSplitMargin);
      piece.diagram = &diagram;
    }
  }
  return pieces;
}

// A temporary name beside `name`, reserved by creating the file.
std::string TemporaryBeside(const std::string& name) {
  std::string pattern = name + ".tmpXXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return "";
  close(fd);
  return pattern;
}

void Paint(cairo_t* cr, const Piece& piece) {
  cairo_set_source_surface(cr, piece.surface.get(), -piece.x, -piece.y);
  cairo_paint(cr);
}

bool WritePdf(const std::vector<Piece>& pieces, size_t first, size_t count,
              const std::string& file) {
  cairo_surface_t* pdf = cairo_pdf_surface_create(file.c_str(), pieces[first].width,
                                                  pieces[first].height);
  ContextPtr cr(cairo_create(pdf));
  for (size_t i = first; i < first + count; ++i) {
    cairo_pdf_surface_set_size(pdf, pieces[i].width, pieces[i].height);
    Paint(cr.get(), pieces[i]);
    cairo_show_page(cr.get());
  }
  cr.reset();
  cairo_surface_finish(pdf);
  const bool ok = cairo_surface_status(pdf) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(pdf);
  return ok;
}

bool WritePng(const Piece& piece, double dpi, const std::string& file) {
  const double scale = dpi / kPointsPerInch;
  const int width = std::max(1, static_cast<int>(std::lround(piece.width * scale)));
  const int height = std::max(1, static_cast<int>(std::lround(piece.height * scale)));
  SurfacePtr image(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
  ContextPtr cr(cairo_create(image.get()));
  cairo_set_source_rgb(cr.get(), 1, 1, 1);
  cairo_paint(cr.get());
  cairo_scale(cr.get(), scale, scale);
  Paint(cr.get(), piece);
  cr.reset();
  return cairo_surface_write_to_png(image.get(), file.c_str()) == CAIRO_STATUS_SUCCESS;
}

bool WriteSvg(const PageDrawing& drawing, const Piece& piece, const std::string& file) {
  std::FILE* out = std::fopen(file.c_str(), "w");
  if (out == nullptr) return false;
  const SvgFrame frame{piece.x, piece.y, piece.width, piece.height};
  const std::string svg = piece.page != nullptr ? SvgOfPage(drawing, *piece.page, frame)
                                                : SvgOfDiagram(drawing, *piece.diagram, frame);
  const bool ok = std::fwrite(svg.data(), 1, svg.size(), out) == svg.size();
  return std::fclose(out) == 0 && ok;
}

}  // namespace

std::optional<ExportFormat> FormatOfName(const std::string& name) {
  const std::string extension = LowerExtension(name);
  if (extension == ".ps") return ExportFormat::kPostScript;
  if (extension == ".pdf") return ExportFormat::kPdf;
  if (extension == ".svg") return ExportFormat::kSvg;
  if (extension == ".png") return ExportFormat::kPng;
  return std::nullopt;
}

const char* KnownFormats() { return ".ps, .pdf, .svg and .png"; }

std::string NumberedName(const std::string& name, int number, int count) {
  for (size_t i = name.find('%'); i != std::string::npos; i = name.find('%', i + 1)) {
    size_t end = i + 1;
    while (end < name.size() && std::isdigit(static_cast<unsigned char>(name[end]))) ++end;
    if (end >= name.size() || name[end] != 'd' || end - i > 4) continue;
    const std::string spec = name.substr(i + 1, end - i - 1);
    const int width = spec.empty() ? 0 : std::stoi(spec);
    std::string digits = std::to_string(number);
    const char pad = !spec.empty() && spec[0] == '0' ? '0' : ' ';
    if (static_cast<int>(digits.size()) < width) {
      digits.insert(0, static_cast<size_t>(width) - digits.size(), pad);
    }
    return name.substr(0, i) + digits + name.substr(end + 1);
  }
  if (count == 1) return name;
  const std::string extension = LowerExtension(name);
  const std::string stem = name.substr(0, name.size() - extension.size());
  return stem + "-" + std::to_string(number) + name.substr(stem.size());
}

std::vector<SurfacePtr> RecordPages(const PageDrawing& drawing) {
  std::vector<SurfacePtr> pages;
  for (Piece& piece : Pieces(drawing, false)) pages.push_back(std::move(piece.surface));
  return pages;
}

bool WriteExport(const PageDrawing& drawing, const ExportOptions& options,
                 std::vector<std::string>& written, std::string& failedName) {
  const std::vector<Piece> pieces = Pieces(drawing, options.split);
  if (pieces.empty()) {
    failedName = options.output;
    return false;
  }
  // A PDF holds all pages in one file; only a split one is cut into files.
  const bool oneFile = options.format == ExportFormat::kPdf && !options.split;
  const int files = oneFile ? 1 : static_cast<int>(pieces.size());
  std::vector<std::string> temporaries;
  auto fail = [&](const std::string& name) {
    for (const std::string& temporary : temporaries) std::remove(temporary.c_str());
    failedName = name;
    written.clear();
    return false;
  };
  for (int i = 0; i < files; ++i) {
    const std::string name = NumberedName(options.output, i + 1, files);
    const std::string temporary = TemporaryBeside(name);
    if (temporary.empty()) return fail(name);
    temporaries.push_back(temporary);
    bool ok = false;
    switch (options.format) {
      case ExportFormat::kPdf:
        ok = WritePdf(pieces, oneFile ? 0 : i, oneFile ? pieces.size() : 1, temporary);
        break;
      case ExportFormat::kPng:
        ok = WritePng(pieces[i], options.dpi, temporary);
        break;
      case ExportFormat::kSvg:
        ok = WriteSvg(drawing, pieces[i], temporary);
        break;
      case ExportFormat::kPostScript:
        break;
    }
    if (!ok) return fail(name);
    written.push_back(name);
  }
  for (size_t i = 0; i < written.size(); ++i) {
    // The file was created private; it gets the permissions a new file has.
    const mode_t mask = umask(0);
    umask(mask);
    chmod(temporaries[i].c_str(), 0666 & ~mask);
    if (std::rename(temporaries[i].c_str(), written[i].c_str()) != 0) return fail(written[i]);
  }
  return true;
}

}  // namespace vek
