// STAND-IN, to be deleted when the export engine is merged: it draws one
// plain page with the description's file name so that the page preview of
// the viewer links and runs before the real conversion exists, and reports
// a file without the header's first line as an error on line 1. Only the
// contract of export/rendered_document.h is relied upon.
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "export/rendered_document.h"

namespace vek {

namespace {

constexpr double kA4Width = 595.0;  // points
constexpr double kA4Height = 842.0;

}  // namespace

RenderedDocument RenderDocument(const std::string& path, const std::vector<std::string>&) {
  RenderedDocument document;
  document.pageWidth = kA4Width;
  document.pageHeight = kA4Height;
  document.inputFiles.push_back(path);
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    document.diagnostics.push_back({path, 0, 0, "Can't open file " + path, false});
    document.exitStatus = 255;
    return document;
  }
  std::ifstream in(path);
  std::string first;
  std::getline(in, first);
  for (char& ch : first) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  if (first.rfind("VEKFILE", 0) != 0) {
    document.diagnostics.push_back({path, 1, 0, "The first line is not VekFile", false});
    document.exitStatus = 1;
    return document;
  }
  const cairo_rectangle_t extent{0, 0, kA4Width, kA4Height};
  cairo_surface_t* page = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extent);
  cairo_t* cr = cairo_create(page);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 24);
  cairo_move_to(cr, 72, 108);
  cairo_show_text(cr, std::filesystem::path(path).filename().c_str());
  cairo_rectangle(cr, 72, 144, kA4Width - 144, kA4Height - 216);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_destroy(cr);
  document.pages.emplace_back(page);
  return document;
}

}  // namespace vek
