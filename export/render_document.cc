// The page preview's conversion: the converter's run in memory, its console
// text captured, each page's calls and each diagram's drawing gathered for
// the page to be painted when it is shown.
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "export/cairo_painter.h"
#include "export/conversion.h"
#include "export/diagram_boxes.h"
#include "export/font_widths.h"
#include "export/rendered_document.h"
#include "page/drawing_store.h"
#include "page/page_conversion.h"
#include "page/page_recording.h"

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

// The file's bytes; `read` false when it cannot be opened.
std::string ReadWhole(const std::string& path, bool* read = nullptr) {
  std::string text;
  std::FILE* file = std::fopen(path.c_str(), "rbe");
  if (read != nullptr) *read = file != nullptr;
  if (file == nullptr) return text;
  struct stat status {};
  if (fstat(fileno(file), &status) == 0 && status.st_size > 0) {
    text.reserve(static_cast<size_t>(status.st_size));
  }
  char block[1 << 16];
  for (size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;) text.append(block, got);
  std::fclose(file);
  return text;
}

// The 1-based number of the first line in which `a` and `b` differ; one
// past the last line of the shorter when one is the other's beginning.
int32_t FirstDifferingLine(const std::string& a, const std::string& b) {
  const size_t common = std::min(a.size(), b.size());
  constexpr size_t kBlock = 4096;
  size_t at = 0;
  while (at + kBlock <= common && std::memcmp(a.data() + at, b.data() + at, kBlock) == 0) {
    at += kBlock;
  }
  while (at < common && a[at] == b[at]) ++at;
  if (at == common && a.size() == b.size()) return INT32_MAX;
  const auto lines = std::count(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(at), '\n');
  return static_cast<int32_t>(std::min<int64_t>(lines + 1, INT32_MAX - 1));
}

std::atomic<uint64_t> serials{0};

// While the description is missing (removed, renamed away, a link to
// nothing) the document says so in its error, and that it is awaited.
RenderedDocument MissingDescription(const std::string& path) {
  RenderedDocument missing;
  missing.diagnostics.push_back(
      {path, 0, 0,
       "File " + path +
           " is missing (removed or renamed away); it is shown again as soon as it is back",
       false});
  missing.inputFiles = {path};
  missing.exitStatus = 1;
  return missing;
}

}  // namespace

/// One diagram of the last complete conversion: its drawing, and the line
/// of the description the reader stood on when the diagram closed (every
/// line it was drawn from lies at or before it).
struct KeptDiagram {
  int32_t closeLine = 0;
  std::shared_ptr<const HeldDrawing> drawing;
  int64_t records = 0;
  uint64_t digest = 0;
  bool inked = false;
  double inkX0 = 0, inkY0 = 0, inkX1 = 0, inkY1 = 0;
};

struct DocumentRenderer::Previous {
  std::string mainText;
  /// The included files and their text at that conversion.
  std::vector<std::pair<std::string, std::string>> included;
  std::vector<KeptDiagram> diagrams;
};

namespace {

// Where a diagram's drawing calls paint, in its own units, as they come.
class InkBounds {
 public:
  void Reset() { *this = InkBounds(); }
  void Width(double width) { width_ = std::max(width_, width); }
  void Take(Point p) {
    any_ = true;
    x0_ = std::min(x0_, p.x);
    y0_ = std::min(y0_, p.y);
    x1_ = std::max(x1_, p.x);
    y1_ = std::max(y1_, p.y);
  }
  void Text(const PlacedText& text) {
    texts_ = true;
    tx0_ = std::min(tx0_, text.at.x);
    ty0_ = std::min(ty0_, text.at.y);
    tx1_ = std::max(tx1_, text.at.x);
    ty1_ = std::max(ty1_, text.at.y);
    bytes_ = std::max(bytes_, text.text.size());
  }
  // Into `kept`, now that the diagram's text size is known: strokes reach
  // half their width beyond their points (a unit more for the joins'
  // mitres and round-off), texts an em a letter at most.
  void Finish(KeptDiagram& kept, double fontSize) const {
    kept.inked = true;
    kept.inkX0 = kept.inkY0 = kept.inkX1 = kept.inkY1 = 0;
    bool first = true;
    auto add = [&](double a, double b, double c, double d) {
      kept.inkX0 = first ? a : std::min(kept.inkX0, a);
      kept.inkY0 = first ? b : std::min(kept.inkY0, b);
      kept.inkX1 = first ? c : std::max(kept.inkX1, c);
      kept.inkY1 = first ? d : std::max(kept.inkY1, d);
      first = false;
    };
    const double pad = width_ + 1;
    if (any_) add(x0_ - pad, y0_ - pad, x1_ + pad, y1_ + pad);
    if (texts_) {
      const double em = fontSize * page_setup::kFontFactor;
      add(tx0_ - em, ty0_ - 1.5 * em, tx1_ + (static_cast<double>(bytes_) + 1) * em, ty1_ + em);
    }
  }

 private:
  bool any_ = false, texts_ = false;
  double x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;
  double tx0_ = 0, ty0_ = 0, tx1_ = 0, ty1_ = 0;
  size_t bytes_ = 0;
  double width_ = kPageLineWidth;
};

// The page stream of a conversion gathered into pages: the page calls go
// to a PageGatherer, each diagram's drawing into a recording of its own
// that the pages keep, without a copy. The first `reuse` diagrams are
// those of `previous`: their drawing calls are dropped and the kept
// drawings take their place.
class KeptPages : public PageCanvas {
 public:
  KeptPages(const Context& c, std::string spillFolder, const std::vector<KeptDiagram>* previous,
            size_t reuse, int watched, const DocumentRenderer::PageDone* done)
      : c_(c),
        watched_(watched),
        done_(done),
        gatherer_(spillFolder, SIZE_MAX),
        folder_(std::move(spillFolder)),
        previous_(previous),
        reuse_(reuse) {
    Restart();
  }

  void OpenDocument(const DocumentInfo& info) override {
    gatherer_.OpenDocument(info);
    document_->info = info;
  }
  void StartPage(int) override {
    PageComplete();
    document_->pages.emplace_back();
    gatherer_.SetPage(&document_->pages.back());
  }
  void SetPageFont(double size, bool bold) override {
    Current();
    gatherer_.SetPageFont(size, bold);
  }
  void PageText(const PlacedText& text) override {
    Current();
    gatherer_.PageText(text);
  }
  void ModelDate(double right, double y, const std::string& date) override {
    Current();
    gatherer_.ModelDate(right, y, date);
  }
  // What is drawn before a diagram's start (a fill colour, say) belongs to
  // it, as in the document.
  void StartDiagram() override {}
  void SetLineWidth(double width) override {
    if (!recording_) return;
    recording_->SetLineWidth(width);
    ink_.Width(width);
  }
  void SetFillColor(const Rgb& color) override {
    colour_ = color;
    if (recording_) recording_->SetFillColor(color);
  }
  void Line(Point from, Point to, LineKind kind, const DashPattern& dashes) override {
    if (!recording_) return;
    recording_->Line(from, to, kind, dashes);
    ink_.Take(from);
    ink_.Take(to);
  }
  // A curve stays within its control points.
  void Curve(const Point (&points)[4], LineKind kind, const DashPattern& dashes) override {
    if (!recording_) return;
    recording_->Curve(points, kind, dashes);
    for (const Point& p : points) ink_.Take(p);
  }
  void Path(const PagePath& path, LineKind kind) override {
    if (!recording_) return;
    recording_->Path(path, kind);
    for (const PathElement& e : path.elements) {
      const int points = e.type == PathElement::Type::kCurve ? 3 : 1;
      for (int i = 0; i < points; ++i) ink_.Take(e.points[i]);
    }
  }
  void DiagramText(const PlacedText& text, bool bold) override {
    if (!recording_) return;
    recording_->DiagramText(text, bold);
    ink_.Text(text);
  }
  void CloseDiagram(const PlacedDiagram& diagram) override {
    Current();
    const size_t index = kept_.size();
    KeptDiagram& kept = kept_.emplace_back();
    kept.closeLine = c_.files.mainFile.lineNumber;
    if (recording_) {
      kept.drawing = store_.Keep(*recording_, &kept.digest);
      kept.records = recording_->size();
      recording_->Clear();
      ink_.Finish(kept, diagram.at.fontSize);
      ink_.Reset();
    } else {
      const int32_t closeLine = kept.closeLine;
      kept = previous_->at(index);
      kept.closeLine = closeLine;
    }
    gatherer_.AddDiagram(diagram, kept.drawing, kept.records, colour_, kept.digest);
    GatheredItem& item = document_->pages.back().items.back();
    item.inked = kept.inked && kept.drawing != nullptr;
    item.inkX0 = kept.inkX0;
    item.inkY0 = kept.inkY0;
    item.inkX1 = kept.inkX1;
    item.inkY1 = kept.inkY1;
    diagrams_.push_back(PlaceOnPage(diagram, document_->info.paperSize,
                                    static_cast<int>(document_->pages.size()) - 1));
    Restart();
  }
  // The last diagram closed at the end of the description, which a line
  // added at the end may continue.
  void CloseDocument() override {
    if (!kept_.empty()) kept_.back().closeLine = INT32_MAX;
    PageComplete();
  }
  void DiscardDocument() override {}
  std::string DocumentName() const override { return ""; }

  std::shared_ptr<GatheredDocument> document() const { return document_; }
  std::vector<KeptDiagram>& kept() { return kept_; }
  std::vector<DiagramOnPage>& diagrams() { return diagrams_; }

 private:
  // Ready for the next diagram: a kept one, or one to record.
  void Restart() {
    if (kept_.size() < reuse_) {
      recording_.reset();
    } else if (!recording_) {
      // The diagram's records in memory until the store takes them.
      recording_ = std::make_unique<PageRecording>(folder_, SIZE_MAX);
    }
  }
  void Current() {
    if (document_->pages.empty()) StartPage(1);
  }
  // The page that was being gathered is complete.
  void PageComplete() {
    const int index = static_cast<int>(document_->pages.size()) - 1;
    if (done_ == nullptr || index != watched_ || !*done_) return;
    (*done_)(document_, document_->pages.back());
    done_ = nullptr;
  }

  const Context& c_;
  int watched_;
  const DocumentRenderer::PageDone* done_;
  PageGatherer gatherer_;
  std::string folder_;
  const std::vector<KeptDiagram>* previous_;
  size_t reuse_;
  std::shared_ptr<GatheredDocument> document_ = std::make_shared<GatheredDocument>();
  std::unique_ptr<PageRecording> recording_;
  InkBounds ink_;
  DrawingStore store_{folder_};
  std::vector<KeptDiagram> kept_;
  std::vector<DiagramOnPage> diagrams_;
  Rgb colour_;
};

}  // namespace

void RenderedDocument::SetPages(int count, PageRecorder record) {
  pages_.clear();
  pages_.resize(static_cast<size_t>(count));
  record_ = std::move(record);
  serial_ = ++serials;
}

void RenderedDocument::AddPage(SurfacePtr page) {
  pages_.push_back(std::move(page));
  if (serial_ == 0) serial_ = ++serials;
}

void RenderedDocument::SetGathered(std::shared_ptr<const GatheredDocument> gathered) {
  gathered_ = gathered;
  const int count = static_cast<int>(gathered->pages.size());
  SetPages(count, [pages = std::move(gathered)](int index) {
    const cairo_rectangle_t extents{0, 0, page_setup::PaperWidth(pages->info.paperSize),
                                    page_setup::PaperHeight(pages->info.paperSize)};
    SurfacePtr surface(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents));
    cairo_t* cr = cairo_create(surface.get());
    PaintGathered(pages->info, pages->pages.at(static_cast<size_t>(index)), cr, 1);
    cairo_destroy(cr);
    return surface;
  });
}

cairo_surface_t* RenderedDocument::Page(int index) const {
  SurfacePtr& page = pages_.at(static_cast<size_t>(index));
  if (page == nullptr && record_) page = record_(index);
  return page.get();
}

void RenderedDocument::PaintPage(int index, cairo_t* cr, int threads) const {
  if (gathered_ != nullptr) {
    PaintGathered(gathered_->info, gathered_->pages.at(static_cast<size_t>(index)), cr, threads);
    return;
  }
  cairo_set_source_surface(cr, Page(index), 0, 0);
  cairo_paint(cr);
}

DocumentRenderer::DocumentRenderer(std::string path, std::vector<std::string> switches)
    : path_(std::move(path)), switches_(std::move(switches)) {}

DocumentRenderer::~DocumentRenderer() = default;

RenderedDocument DocumentRenderer::Render() { return Render(-1, nullptr); }

RenderedDocument DocumentRenderer::Render(int index, const PageDone& done) {
  std::error_code error;
  // Follows links: a link to nothing is as missing as no file.
  if (!std::filesystem::exists(path_, error)) return MissingDescription(path_);
  const std::string mainText = ReadWhole(path_);
  // The diagrams the last conversion drew wholly before the first changed
  // line, when every file it included reads as it did.
  size_t reuse = 0;
  if (previous_ != nullptr) {
    bool includesSame = true;
    for (const auto& [name, text] : previous_->included) {
      includesSame = includesSame && ReadWhole(name) == text;
    }
    const int32_t changed = FirstDifferingLine(previous_->mainText, mainText);
    while (includesSame && reuse < previous_->diagrams.size() &&
           previous_->diagrams[reuse].closeLine < changed) {
      ++reuse;
    }
  }
  kept_ = static_cast<int>(reuse);

  RenderedDocument document;
  char* text = nullptr;
  size_t size = 0;
  std::FILE* console = open_memstream(&text, &size);
  auto next = std::make_unique<Previous>();
  {
    Conversion run;
    if (console != nullptr) run.c.io.out = console;
    // Only the console: the batch mode's copies on standard error stay off.
    run.c.io.err = console != nullptr ? console : run.c.io.err;
    std::vector<const char*> argv{"vektops", path_.c_str()};
    for (const std::string& item : switches_) argv.push_back(item.c_str());
    argv.push_back(nullptr);
    const char* folder = run.c.io.Environment("TMPDIR");
    KeptPages kept(run.c, folder != nullptr ? folder : "",
                   previous_ != nullptr ? &previous_->diagrams : nullptr, reuse, index, &done);
    // The preview paints with the exports' fonts: its captions are laid
    // out with their widths.
    if (widths_ == nullptr) widths_ = std::make_unique<FontWidths>();
    run.c.captions.drawnWidths = widths_.get();
    run.device.SetCanvas(&kept);
    document.exitStatus = RunPageConversion(run.c, run.device, static_cast<int>(argv.size()) - 1,
                                            argv.data(), run.c.io.out, run.c.io.err);
    run.device.SetCanvas(nullptr);
    run.c.captions.drawnWidths = nullptr;
    document.diagnostics = run.device.diagnostics();
    if (console != nullptr) std::fflush(console);
    const std::string said = text != nullptr ? std::string(text, size) : "";
    if (document.exitStatus != 0 && document.diagnostics.empty()) {
      // The header's faults are reported as error lines, not to the device.
      for (const Diagnostic& line : ParseErrorLines(said)) {
        if (!line.warning) document.diagnostics.push_back(line);
      }
    }
    if (document.exitStatus != 0 && document.diagnostics.empty()) {
      document.diagnostics.push_back(Diagnostic{path_, 0, 0, LastLine(said), false});
    }
    document.inputFiles.push_back(run.c.files.mainFile.name.c_str());
    for (const std::string& included : run.c.files.includedFiles) {
      if (included != document.inputFiles.front()) document.inputFiles.push_back(included);
    }
    const std::shared_ptr<GatheredDocument> gathered = kept.document();
    document.pageWidth = page_setup::PaperWidth(gathered->info.paperSize);
    document.pageHeight = page_setup::PaperHeight(gathered->info.paperSize);
    if (document.exitStatus == 0) {
      document.SetGathered(gathered);
      document.diagrams = std::move(kept.diagrams());
    }
    next->diagrams = std::move(kept.kept());
  }
  if (console != nullptr) std::fclose(console);
  std::free(text);

  // Kept only from a complete conversion of a description that did not
  // change while it was read.
  previous_.reset();
  if (document.exitStatus == 0 && ReadWhole(path_) == mainText) {
    next->mainText = mainText;
    bool readable = true;
    for (size_t i = 1; i < document.inputFiles.size() && readable; ++i) {
      const std::string& name = document.inputFiles[i];
      next->included.emplace_back(name, ReadWhole(name, &readable));
    }
    if (readable) previous_ = std::move(next);
  }
  return document;
}

RenderedDocument RenderDocument(const std::string& path, const std::vector<std::string>& switches) {
  DocumentRenderer renderer(path, switches);
  return renderer.Render();
}

}  // namespace vek
