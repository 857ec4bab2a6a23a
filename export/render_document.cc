// The page preview's conversion: the converter's run in memory, its console
// text captured, its drawing kept for the pages to be recorded from.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "export/cairo_painter.h"
#include "export/conversion.h"
#include "export/exporter.h"
#include "export/rendered_document.h"

namespace vek {

namespace {

// The console text's last non-empty line: what a fatal stop said.
std::string LastLine(const std::string& text) {
  const size_t end = text.find_last_not_of("\r\n ");
  if (end == std::string::npos) return "";
  const size_t newline = text.find_last_of("\r\n", end);
  const size_t start = newline == std::string::npos ? 0 : newline + 1;
  return text.substr(start, end + 1 - start);
}

// The drawing of a conversion, kept beyond the run for its pages' recording.
struct KeptDrawing {
  explicit KeptDrawing(PageDrawing& drawing)
      : pages(drawing.TakePages()), painter(drawing.paperSize(), drawing.inColor()) {}
  std::vector<DrawnPage> pages;
  CairoPainter painter;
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
    Conversion run(true, false);
    if (console != nullptr) run.c.io.out = console;
    // Only the console: the batch mode's copies on standard error stay off.
    run.c.io.err = console != nullptr ? console : run.c.io.err;
    std::vector<const char*> argv{"vektops", path.c_str()};
    for (const std::string& item : switches) argv.push_back(item.c_str());
    argv.push_back(nullptr);
    document.exitStatus = RunConversion(run, static_cast<int>(argv.size()) - 1, argv.data());
    const auto& device = static_cast<const ExportDevice&>(*run.device);
    document.diagnostics = device.diagnostics();
    if (console != nullptr) std::fflush(console);
    const std::string said = text != nullptr ? std::string(text, size) : "";
    if (document.exitStatus != 0 && document.diagnostics.empty()) {
      document.diagnostics.push_back(Diagnostic{path, 0, 0, LastLine(said), false});
    }
    document.inputFiles.push_back(run.c.mainFile.name.c_str());
    for (const std::string& included : run.c.includedFiles) {
      if (included != document.inputFiles.front()) document.inputFiles.push_back(included);
    }
    auto kept = std::make_shared<const KeptDrawing>(run.drawing);
    document.pageWidth = kept->painter.PageWidth();
    document.pageHeight = kept->painter.PageHeight();
    if (document.exitStatus == 0) {
      document.SetPages(static_cast<int>(kept->pages.size()), [kept](int index) {
        return RecordPage(kept->painter, kept->pages[static_cast<size_t>(index)]);
      });
    }
  }
  if (console != nullptr) std::fclose(console);
  std::free(text);
  return document;
}

}  // namespace vek
