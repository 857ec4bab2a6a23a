// The SVG files of an export: each page (or diagram) written by an SVG
// painter that measures its texts with cairo and Pango, as the other
// formats set them.
#include <cstdio>
#include <memory>
#include <string>

#include "export/cairo_painter.h"
#include "export/piece_writer.h"
#include "export/svg_writer.h"

namespace vek {

namespace {

/// An SVG file: one page, or one diagram.
class SvgWriter : public PieceWriter {
 public:
  bool Begin(const std::string& path, const PieceFrame& frame) override {
    file_ = std::fopen(path.c_str(), "w");
    if (file_ == nullptr) return false;
    painter_.Begin(file_, SvgFrame{frame.x, frame.y, frame.width, frame.height});
    return true;
  }
  PlacedPainter& Painter() override { return painter_; }
  bool End() override {
    const bool written = painter_.End();
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return written && closed;
  }
  bool open() const override { return file_ != nullptr; }
  ~SvgWriter() override {
    if (file_ != nullptr) std::fclose(file_);
  }

 private:
  SvgPainter painter_{std::make_unique<CairoTextMetrics>()};
  std::FILE* file_ = nullptr;
};

}  // namespace

std::unique_ptr<PieceWriter> MakeSvgWriter(const ExportOptions&) {
  return std::make_unique<SvgWriter>();
}

}  // namespace vek
