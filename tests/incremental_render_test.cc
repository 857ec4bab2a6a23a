// The preview's conversion again after an edit (DocumentRenderer), which
// keeps the drawings of the diagrams before the first changed line, against
// a whole conversion of the same text: the same pages, call for call, over
// many random edits of a small book; and a page painted on its own with
// the fill colour that an earlier page set.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "export/rendered_document.h"
#include "page/page_gathering.h"
#include "tests/support/test_support.h"

namespace {

using vek::testing::TempDir;

// Writes every call of a page, a diagram's drawing included, as a line.
class StreamLog : public vek::IgnoringPainter {
 public:
  std::string text() const { return out_.str(); }
  void SetPageFont(double size, bool bold) override { out_ << "font " << size << bold << "\n"; }
  void PageText(const vek::PlacedText& t) override { Text("text", t); }
  void ModelDate(double right, double y, const std::string& date) override {
    out_ << "date " << right << " " << y << " " << date << "\n";
  }
  void PaintDiagram(const vek::PlacedDiagram& placed, const vek::HeldDrawing& drawing) override {
    const vek::DiagramPlacement& at = placed.at;
    out_ << "diagram " << placed.number << " " << at.x << " " << at.y << " " << at.factor << " "
         << at.originX << " " << at.originY << " " << at.clipX << " " << at.clipY << "\n";
    for (const vek::PlacedText& label : placed.labels) Text("label", label);
    drawing.Replay(*this);
  }
  void SetLineWidth(double width) override { out_ << "width " << width << "\n"; }
  void SetFillColor(const vek::Rgb& c) override {
    out_ << "colour " << c.red << " " << c.green << " " << c.blue << "\n";
  }
  void Line(vek::Point from, vek::Point to, vek::LineKind kind,
            const vek::DashPattern& dashes) override {
    out_ << "line " << from.x << " " << from.y << " " << to.x << " " << to.y << " "
         << static_cast<int>(kind) << " " << dashes.count << "\n";
  }
  void Curve(const vek::Point (&p)[4], vek::LineKind kind, const vek::DashPattern&) override {
    out_ << "curve " << p[0].x << " " << p[1].y << " " << p[3].x << " " << static_cast<int>(kind)
         << "\n";
  }
  void Path(const vek::PagePath& path, vek::LineKind) override {
    out_ << "path " << path.elements.size() << " " << path.fill << " " << path.grey << "\n";
  }
  void DiagramText(const vek::PlacedText& t, bool bold) override {
    Text(bold ? "bold" : "dtext", t);
  }

 private:
  void Text(const char* what, const vek::PlacedText& t) {
    out_ << what << " " << t.at.x << " " << t.at.y << " " << t.text << " " << t.sourceLine
         << "\n";
  }
  std::ostringstream out_;
};

// The whole document as lines, page by page.
std::string Stream(const vek::RenderedDocument& document) {
  std::string all = "status " + std::to_string(document.exitStatus) + " diagnostics " +
                    std::to_string(document.diagnostics.size()) + "\n";
  const vek::GatheredDocument* gathered = document.gathered();
  if (gathered == nullptr) return all;
  for (const vek::GatheredPage& page : gathered->pages) {
    StreamLog log;
    EXPECT_TRUE(vek::PaintGatheredPage(page, log));
    all += "page\n" + log.text();
  }
  return all;
}

constexpr const char* kHeader =
    "VekFile\nLevel=3\nModel=* Edits\nAuthor=Tester\nDate=20000101\nEndOfHeader\n";

// Lines an edit puts in: drawing in every style, fills in colours, texts,
// a change of the paper factor (a fill as its three lines).
const std::vector<std::string> kLines = {
    "LV 1 1 8 3",     "LM 2 7 9 9 4 2", "L 0 0 5 5",      "LD 3 3 8 1",
    "B 1 2 3 4 5 6 7 8", "E 5 5 2 1 30", "A2 8 2 2 8 0.5", "FC 2",
    "FC 5",           "FS\nR 1 1 6 6\nFLD",
    "TB A caption.",  "TC 4 4 O",       "CF 0.6",
};

std::string Book(std::mt19937& random) {
  std::string text = kHeader;
  for (int d = 1; d <= 16; ++d) {
    text += "N " + std::to_string(d) + "\n";
    for (int i = 0; i < 4; ++i) text += kLines[random() % kLines.size()] + "\n";
  }
  return text;
}

// One random edit of a body line: replaced, inserted before or removed.
std::string Edit(const std::string& text, std::mt19937& random) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  const size_t header = 6;
  const size_t at = header + random() % (lines.size() - header);
  const std::string line = kLines[random() % kLines.size()];
  switch (random() % 3) {
    case 0: lines[at] = line; break;
    case 1: lines.insert(lines.begin() + static_cast<long>(at), line); break;
    default:
      if (lines.size() > header + 1) lines.erase(lines.begin() + static_cast<long>(at));
      break;
  }
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

TEST(IncrementalRender, GivesTheWholeConversionsPagesOverRandomEdits) {
  const TempDir folder;
  std::mt19937 random(20261231);
  std::string text = Book(random);
  const std::string path = folder.Write("book.vek", text);
  vek::DocumentRenderer renderer(path, {"-color=1"});
  int kept = 0;
  for (int edit = 0; edit < 300; ++edit) {
    text = Edit(text, random);
    folder.Write("book.vek", text);
    const vek::RenderedDocument fresh = renderer.Render();
    const std::string incremental = Stream(fresh);
    kept += renderer.keptDiagrams();
    ASSERT_EQ(incremental, Stream(vek::RenderDocument(path, {"-color=1"})))
        << "after edit " << edit << " of\n"
        << text;
  }
  // The edits fall all over the book: most conversions kept some diagrams.
  EXPECT_GT(kept, 300);
}

// An edit of an included file keeps nothing, whatever line of the
// description changed.
TEST(IncrementalRender, AChangedIncludedFileKeepsNothing) {
  const TempDir folder;
  const std::string path = folder.Write(
      "book.vek", std::string(kHeader) + "N 1\nLV 0 0 5 5\nN 2\n>part\nN 3\nLM 1 1 2 2\n");
  folder.Write("part.vek", std::string(kHeader) + "L 0 0 1 1\n");
  vek::DocumentRenderer renderer(path, {});
  renderer.Render();
  folder.Write("part.vek", std::string(kHeader) + "L 0 0 3 1\n");
  const std::string again = Stream(renderer.Render());
  EXPECT_EQ(renderer.keptDiagrams(), 0);
  EXPECT_EQ(again, Stream(vek::RenderDocument(path, {})));
  // Unchanged, every diagram but the last (which the end of the file
  // closes) is kept.
  renderer.Render();
  EXPECT_EQ(renderer.keptDiagrams(), 2);
}

// Page `index` painted at 1.5 pixels a point by `threads` threads.
vek::SurfacePtr Painted(const vek::RenderedDocument& document, int index, int threads) {
  vek::SurfacePtr image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 630, 893));
  cairo_t* cr = cairo_create(image.get());
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_scale(cr, 1.5, 1.5);
  document.PaintPage(index, cr, threads);
  cairo_destroy(cr);
  cairo_surface_flush(image.get());
  return image;
}

// A page painted in layers, each run of its diagrams on a thread of its
// own, is the picture one painter makes, but for rounding where
// anti-aliased edges meet; the fill colours carry across the runs.
TEST(IncrementalRender, APagePaintedOnThreadsIsThePictureOfOnePainter) {
  const TempDir folder;
  std::mt19937 random(7);
  std::string text = std::string(kHeader) + "FC 3\n";
  for (int d = 1; d <= 12; ++d) {
    text += "N " + std::to_string(d) + "\n";
    if (d % 4 == 0) text += "FC " + std::to_string(d % 7) + "\n";
    text += "FS\nR 1 1 6 6\nFLD\n";
    for (int i = 0; i < 6; ++i) text += kLines[random() % kLines.size()] + "\n";
  }
  const std::string path = folder.Write("layers.vek", text);
  const vek::RenderedDocument document = vek::RenderDocument(path, {"-A5", "-color=1"});
  ASSERT_EQ(document.exitStatus, 0);
  for (int page = 0; page < document.PageCount(); ++page) {
    const vek::SurfacePtr one = Painted(document, page, 1);
    const vek::SurfacePtr four = Painted(document, page, 4);
    const unsigned char* a = cairo_image_surface_get_data(one.get());
    const unsigned char* b = cairo_image_surface_get_data(four.get());
    const size_t bytes = static_cast<size_t>(cairo_image_surface_get_stride(one.get())) * 893;
    int worst = 0;
    size_t differing = 0;
    for (size_t i = 0; i < bytes; ++i) {
      const int d = std::abs(a[i] - b[i]);
      worst = std::max(worst, d);
      if (d > 0) ++differing;
    }
    EXPECT_LE(worst, 4) << "page " << page;
    EXPECT_LT(differing, bytes / 1000) << "page " << page;
  }
}

// The most frequent colour of a painted page that is neither grey nor
// white.
uint32_t MainColour(const vek::RenderedDocument& document, int page) {
  vek::SurfacePtr image(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 420, 595));
  cairo_t* cr = cairo_create(image.get());
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  document.PaintPage(page, cr);
  cairo_destroy(cr);
  cairo_surface_flush(image.get());
  std::map<uint32_t, int> counts;
  const unsigned char* data = cairo_image_surface_get_data(image.get());
  const int stride = cairo_image_surface_get_stride(image.get());
  for (int y = 0; y < 595; ++y) {
    for (int x = 0; x < 420; ++x) {
      uint32_t pixel = 0;
      std::memcpy(&pixel, data + y * stride + 4 * x, 4);
      pixel &= 0xFFFFFF;
      const int r = pixel >> 16 & 0xFF, g = pixel >> 8 & 0xFF, b = pixel & 0xFF;
      if (r != g || g != b) ++counts[pixel];
    }
  }
  uint32_t best = 0;
  int most = 0;
  for (const auto& [colour, count] : counts) {
    if (count > most) {
      best = colour;
      most = count;
    }
  }
  return best;
}

// A fill colour set on page 1 fills on page 2 as well, though the page is
// painted alone.
TEST(IncrementalRender, APagePaintsWithTheFillColourOfTheEarlierPages) {
  const TempDir folder;
  std::string text = std::string(kHeader) + "FC 4\n";
  for (int d = 1; d <= 40; ++d) text += "N " + std::to_string(d) + "\nFS\nR 0 0 10 10\nFLD\n";
  const std::string path = folder.Write("fills.vek", text);
  const vek::RenderedDocument document = vek::RenderDocument(path, {"-A5", "-color=1"});
  ASSERT_EQ(document.exitStatus, 0);
  ASSERT_GE(document.PageCount(), 2);
  const uint32_t first = MainColour(document, 0);
  EXPECT_NE(first, 0u);
  EXPECT_EQ(MainColour(document, 1), first) << std::hex << first;
}

}  // namespace
