// The page preview's conversion: the converter's run in memory, its console
// text captured, its drawing kept for the pages to be recorded from.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "export/cairo_painter.h"
#include "export/conversion.h"
#include "export/font_widths.h"
#include "page/page_recording.h"
#include "export/rendered_document.h"

namespace vek {

namespace {

// The console text's last non-empty line: what a fatal stop said. The
// beeps (BEL) the console got are no part of it.
std::string LastLine(const std::string& text) {
  const size_t end = text.find_last_not_of("\r\n \a");
  if (end == std::string::npos) return "";
  const size_t newline = text.find_last_of("\r\n", end);
  const size_t start = newline == std::string::npos ? 0 : newline + 1;
  std::string line = text.substr(start, end + 1 - start);
  line.erase(std::remove(line.begin(), line.end(), '\a'), line.end());
  return line;
}

// The "FILE:LINE:COLUMN: error: TEXT" lines of the console text: the
// header's faults are reported so, with their lines, and not to the device.
std::vector<Diagnostic> ErrorLinesOf(const std::string& text) {
  std::vector<Diagnostic> found;
  constexpr const char* kMark = ": error: ";
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    // A beep may stand in front of the line.
    line.erase(std::remove(line.begin(), line.end(), '\a'), line.end());
    const size_t mark = line.find(kMark);
    if (mark == std::string::npos) continue;
    const size_t columnAt = line.rfind(':', mark - 1);
    if (columnAt == std::string::npos || columnAt == 0) continue;
    const size_t lineAt = line.rfind(':', columnAt - 1);
    if (lineAt == std::string::npos) continue;
    const long number = std::strtol(line.c_str() + lineAt + 1, nullptr, 10);
    const long column = std::strtol(line.c_str() + columnAt + 1, nullptr, 10);
    found.push_back(Diagnostic{line.substr(0, lineAt), number, static_cast<int>(column),
                               line.substr(mark + std::strlen(kMark)), false});
  }
  return found;
}

// The pages of a conversion as they came, kept beyond the run for their
// recording: each page's texts and its diagrams with their drawing.
class KeptPages : public IgnoringPainter {
 public:
  explicit KeptPages(std::string spillFolder) : folder_(std::move(spillFolder)) {}

  void OpenDocument(const DocumentInfo& info) override { info_ = info; }
  void StartPage(int) override { pages_.emplace_back(); }
  void SetPageFont(double size, bool) override {
    if (size > 0) fontSize_ = size;
  }
  void PageText(const PlacedText& text) override {
    Item& item = Current().emplace_back();
    item.text = text;
    item.size = fontSize_;
  }
  void ModelDate(double right, double y, const std::string& date) override {
    Item& item = Current().emplace_back();
    item.date = true;
    item.text = PlacedText{{right, y}, date};
    fontSize_ = kPageFontSize;
  }
  void PaintDiagram(const PlacedDiagram& placed, const HeldDrawing& drawing) override {
    Item& item = Current().emplace_back();
    item.diagram = placed;
    // Kept in memory: a spill file for every large diagram of a book would
    // run out of file descriptors.
    item.drawing = std::make_shared<PageRecording>(folder_, SIZE_MAX);
    drawing.Replay(*item.drawing);
    fontSize_ = kPageFontSize;
    diagrams_.push_back(PlaceOnPage(placed, info_.paperSize, PageCount() - 1));
  }

  // The preview paints with the exports' fonts: its captions are laid
  // out with their widths.
  const CharacterWidths* DrawnWidths() const override { return &widths_; }

  int PageCount() const { return static_cast<int>(pages_.size()); }
  std::vector<DiagramOnPage>& diagrams() { return diagrams_; }
  double PageWidth() const { return page_setup::PaperWidth(info_.paperSize); }
  double PageHeight() const { return page_setup::PaperHeight(info_.paperSize); }

  /// Page `index` painted onto a recording surface in points.
  SurfacePtr Record(int index) const {
    cairo_rectangle_t extents{0, 0, PageWidth(), PageHeight()};
    SurfacePtr surface(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents));
    cairo_t* cr = cairo_create(surface.get());
    CairoPainter painter;
    painter.OpenDocument(info_);
    painter.SetTarget(cr);
    for (const Item& item : pages_.at(static_cast<size_t>(index))) {
      if (item.drawing != nullptr) {
        painter.PaintDiagram(item.diagram, *item.drawing);
      } else if (item.date) {
        painter.ModelDate(item.text.at.x, item.text.at.y, item.text.text);
      } else {
        painter.SetPageFont(item.size, false);
        painter.PageText(item.text);
      }
    }
    painter.SetTarget(nullptr);
    cairo_destroy(cr);
    return surface;
  }

 private:
  /// A page text, the model date or a diagram, in the page's order.
  struct Item {
    PlacedText text;
    double size = kPageFontSize;
    bool date = false;
    PlacedDiagram diagram;
    std::shared_ptr<PageRecording> drawing;
  };
  std::vector<Item>& Current() {
    if (pages_.empty()) pages_.emplace_back();
    return pages_.back();
  }

  std::string folder_;
  DocumentInfo info_;
  std::vector<std::vector<Item>> pages_;
  FontWidths widths_;
  std::vector<DiagramOnPage> diagrams_;
  double fontSize_ = kPageFontSize;
};

}  // namespace

void RenderedDocument::SetPages(int count, PageRecorder record) {
  pages_.clear();
  pages_.resize(static_cast<size_t>(count));
  record_ = std::move(record);
}

void RenderedDocument::AddPage(SurfacePtr page) { pages_.push_back(std::move(page)); }

cairo_surface_t* RenderedDocument::Page(int index) const {
  SurfacePtr& page = pages_.at(static_cast<size_t>(index));
  if (page == nullptr && record_) page = record_(index);
  return page.get();
}

RenderedDocument RenderDocument(const std::string& path, const std::vector<std::string>& switches) {
  RenderedDocument document;
  char* text = nullptr;
  size_t size = 0;
  std::FILE* console = open_memstream(&text, &size);
  {
    Conversion run;
    if (console != nullptr) run.c.io.out = console;
    // Only the console: the batch mode's copies on standard error stay off.
    run.c.io.err = console != nullptr ? console : run.c.io.err;
    std::vector<const char*> argv{"vektops", path.c_str()};
    for (const std::string& item : switches) argv.push_back(item.c_str());
    argv.push_back(nullptr);
    const char* folder = run.c.io.Environment("TMPDIR");
    auto kept = std::make_shared<KeptPages>(folder != nullptr ? folder : "");
    document.exitStatus =
        RunConversion(run, *kept, static_cast<int>(argv.size()) - 1, argv.data());
    document.diagnostics = run.device.diagnostics();
    if (console != nullptr) std::fflush(console);
    const std::string said = text != nullptr ? std::string(text, size) : "";
    if (document.exitStatus != 0 && document.diagnostics.empty()) {
      document.diagnostics = ErrorLinesOf(said);
    }
    if (document.exitStatus != 0 && document.diagnostics.empty()) {
      document.diagnostics.push_back(Diagnostic{path, 0, 0, LastLine(said), false});
    }
    document.inputFiles.push_back(run.c.files.mainFile.name.c_str());
    for (const std::string& included : run.c.files.includedFiles) {
      if (included != document.inputFiles.front()) document.inputFiles.push_back(included);
    }
    document.pageWidth = kept->PageWidth();
    document.pageHeight = kept->PageHeight();
    if (document.exitStatus == 0) {
      document.diagrams = std::move(kept->diagrams());
      document.SetPages(kept->PageCount(), [kept](int index) { return kept->Record(index); });
    }
  }
  if (console != nullptr) std::fclose(console);
  std::free(text);
  return document;
}

}  // namespace vek
