// The page preview with documents made in memory: pages are cairo drawings
// of known colours, so that each picture says which page, where and how
// large it was drawn; the input loop runs on a scripted window and a real
// file watch.
#include "screen/page_preview.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "screen/backend.h"
#include "screen/file_watch.h"
#include "screen/preview_banner.h"
#include "screen/preview_session.h"
#include "screen/source_link.h"
#include "support/preview_channel.h"
#include "tests/support/interpreter_fixture.h"

namespace vek {
namespace {

using vek::testing::TempDir;

constexpr double kPageWidth = 200;  // points
constexpr double kPageHeight = 100;

struct Rgb {
  int r, g, b;
};

// Page k: the left half in shade k of red, the right half blue.
SurfacePtr MakePage(int k) {
  const cairo_rectangle_t extent{0, 0, kPageWidth, kPageHeight};
  SurfacePtr page(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extent));
  cairo_t* cr = cairo_create(page.get());
  cairo_set_source_rgb(cr, (100 + 50 * k) / 255.0, 0, 0);
  cairo_rectangle(cr, 0, 0, kPageWidth / 2, kPageHeight);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0, 0, 1);
  cairo_rectangle(cr, kPageWidth / 2, 0, kPageWidth / 2, kPageHeight);
  cairo_fill(cr);
  cairo_destroy(cr);
  return page;
}

RenderedDocument MakeDocument(int pages, int firstShade = 0) {
  RenderedDocument document;
  document.pageWidth = kPageWidth;
  document.pageHeight = kPageHeight;
  for (int k = 0; k < pages; ++k) document.AddPage(MakePage(firstShade + k));
  document.inputFiles = {"crane.vek"};
  return document;
}

RenderedDocument MakeFailure(const std::string& file, long line, const std::string& text) {
  RenderedDocument document;
  document.diagnostics.push_back({file, line, 0, text, false});
  document.inputFiles = {file};
  document.exitStatus = 1;
  return document;
}

// Hands out the documents in turn, the last one for ever.
struct DocumentQueue {
  std::deque<std::function<RenderedDocument()>> makers;
  int calls = 0;
  RenderedDocument operator()() {
    ++calls;
    auto make = makers.front();
    if (makers.size() > 1) makers.pop_front();
    return make();
  }
};

struct Picture {
  SurfacePtr surface;
  explicit Picture(const PagePreview& preview)
      : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, preview.width(),
                                           preview.height())) {
    preview.Draw(surface.get());
  }
  Rgb At(double x, double y) const {
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    uint32_t pixel = 0;
    std::memcpy(&pixel, data + static_cast<int>(y) * stride + 4 * static_cast<int>(x), 4);
    return {static_cast<int>(pixel >> 16 & 0xFF), static_cast<int>(pixel >> 8 & 0xFF),
            static_cast<int>(pixel & 0xFF)};
  }
};

// The shade of red a page's left half has (-1 when the pixel is not red).
int ShadeAt(const Picture& picture, double x, double y) {
  const Rgb c = picture.At(x, y);
  if (c.g != 0 || c.b != 0) return -1;
  return (c.r - 100) / 50;
}

// A point in the left half of the page as drawn now, in view pixels.
double LeftHalfX(const PagePreview& p) { return p.PageLeft() + p.Scale() * kPageWidth / 4; }
double MiddleY(const PagePreview& p) { return p.PageTop() + p.Scale() * kPageHeight / 2; }

TEST(PagePreview, TurnsPagesWithinTheDocumentAndTitlesThem) {
  PagePreview preview([] { return MakeDocument(3); });
  preview.Resize(400, 300);
  preview.Reload();
  struct Step {
    std::function<void(PagePreview&)> act;
    int page;
  };
  const std::vector<Step> steps = {
      {[](PagePreview&) {}, 0},
      {[](PagePreview& p) { p.NextPage(); }, 1},
      {[](PagePreview& p) { p.NextPage(); }, 2},
      {[](PagePreview& p) { p.NextPage(); }, 2},  // stays on the last
      {[](PagePreview& p) { p.PreviousPage(); }, 1},
      {[](PagePreview& p) { p.FirstPage(); }, 0},
      {[](PagePreview& p) { p.PreviousPage(); }, 0},  // stays on the first
      {[](PagePreview& p) { p.LastPage(); }, 2},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    steps[i].act(preview);
    EXPECT_EQ(preview.page(), steps[i].page) << "step " << i;
    const Picture picture(preview);
    EXPECT_EQ(ShadeAt(picture, LeftHalfX(preview), MiddleY(preview)), steps[i].page)
        << "step " << i;
  }
  EXPECT_EQ(preview.Title("/home/a/crane.vek"), "crane.vek \u2014 page 3 of 3 \u2014 100%");
  preview.ZoomIn();
  EXPECT_EQ(preview.Title("crane.vek"), "crane.vek \u2014 page 3 of 3 \u2014 125%") << "the zoom";
}

TEST(PagePreview, FitsTheWholePageCentredAndZoomsAtThePointer) {
  PagePreview preview([] { return MakeDocument(1); });
  preview.Resize(400, 300);
  preview.Reload();
  // Fitted: the whole page inside the view, its width filling it less margins.
  EXPECT_GE(preview.PageLeft(), 0);
  EXPECT_GE(preview.PageTop(), 0);
  EXPECT_LE(preview.PageTop() + preview.Scale() * kPageHeight, 300);
  EXPECT_NEAR(preview.PageLeft() * 2 + preview.Scale() * kPageWidth, 400, 1e-9);
  const double fitted = preview.Scale();
  {
    const Picture picture(preview);
    EXPECT_EQ(ShadeAt(picture, 5, 150), -1) << "the background is not the page";
    EXPECT_EQ(picture.At(preview.PageLeft() + preview.Scale() * kPageWidth * 0.75, 150).b, 255);
  }

  // The page point under the pointer stays under it.
  const double x = LeftHalfX(preview);
  const double y = MiddleY(preview) - 10;
  const double u = (x - preview.PageLeft()) / preview.Scale();
  const double v = (y - preview.PageTop()) / preview.Scale();
  preview.ZoomAt(4, x, y);
  EXPECT_NEAR(preview.Scale(), 4 * fitted, 1e-9);
  EXPECT_NEAR(preview.PageLeft() + u * preview.Scale(), x, 1e-9);
  EXPECT_NEAR(preview.PageTop() + v * preview.Scale(), y, 1e-9);
  EXPECT_EQ(ShadeAt(Picture(preview), x, y), 0);

  preview.Pan(-30, 12);
  EXPECT_NEAR(preview.PageLeft() + u * preview.Scale(), x - 30, 1e-9);
  preview.ZoomIn();
  EXPECT_GT(preview.Scale(), 4 * fitted);
  preview.Fit();
  EXPECT_NEAR(preview.Scale(), fitted, 1e-9);
  EXPECT_NEAR(preview.PageLeft() * 2 + preview.Scale() * kPageWidth, 400, 1e-9);

  // A larger view fits a larger page.
  preview.Resize(800, 600);
  EXPECT_NEAR(preview.Scale(), 2 * fitted + 2 * 16 / kPageWidth, 1e-9);
}

bool SamePixels(const Picture& a, const Picture& b) {
  cairo_surface_t* x = a.surface.get();
  cairo_surface_t* y = b.surface.get();
  const size_t bytes = static_cast<size_t>(cairo_image_surface_get_height(x)) *
                       static_cast<size_t>(cairo_image_surface_get_stride(x));
  return cairo_image_surface_get_height(y) == cairo_image_surface_get_height(x) &&
         cairo_image_surface_get_stride(y) == cairo_image_surface_get_stride(x) &&
         std::memcmp(cairo_image_surface_get_data(x), cairo_image_surface_get_data(y), bytes) == 0;
}

TEST(PagePreview, RendersThePageOnceForPanningAndDrawingAgain) {
  DocumentQueue queue;
  queue.makers = {[] { return MakeDocument(2, 0); }, [] { return MakeDocument(2, 2); }};
  PagePreview preview(std::ref(queue));
  preview.Resize(400, 300);
  preview.Reload();
  preview.ZoomAt(3, 101.3, 77.9);
  Picture{preview};
  ASSERT_EQ(preview.pageRenders(), 1);

  // Whole-pixel pans within the rendered part, and drawing again, move the
  // image: the pixels are those of a page rendered where it now stands.
  preview.Pan(-40, 25);
  const Picture panned(preview);
  Picture{preview};
  EXPECT_EQ(preview.pageRenders(), 1);
  PagePreview fresh([] { return MakeDocument(2, 0); });
  fresh.Resize(400, 300);
  fresh.Reload();
  fresh.ZoomAt(3, 101.3, 77.9);
  fresh.Pan(-40, 25);
  EXPECT_TRUE(SamePixels(panned, Picture(fresh)));

  // Everything else that changes the page's pixels renders it again.
  int renders = 1;
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"a pan of half a pixel", [&] { preview.Pan(0.5, 0); }},
      {"a pan past the rendered part", [&] { preview.Pan(-2000, 0); }},
      // A zoom shows the image at the zoom before, scaled, until the page
      // is rendered sharp.
      {"zoom",
       [&] {
         preview.ZoomIn();
         Picture{preview};
         EXPECT_EQ(preview.pageRenders(), renders) << "a scaled image stood in";
         EXPECT_TRUE(preview.Sharpen());
       }},
      {"another page", [&] { preview.NextPage(); }},
      {"a new size", [&] { preview.Resize(500, 300); }},
      {"a new conversion", [&] { preview.Reload(); }},
  };
  for (const auto& [what, change] : changes) {
    change();
    Picture{preview};
    EXPECT_EQ(preview.pageRenders(), ++renders) << what;
  }
  preview.Fit();
  Picture{preview};
  preview.Sharpen();
  EXPECT_EQ(ShadeAt(Picture(preview), LeftHalfX(preview), MiddleY(preview)), 3)
      << "page 2 of the new conversion";
}

// A converted book is recorded a page at a time, when the page is first
// shown: a reload records only the page on screen, and a page seen once is
// not recorded again.
TEST(PagePreview, RecordsEachPageTheFirstTimeItIsShown) {
  std::vector<int> recorded;
  PagePreview preview([&] {
    RenderedDocument document = MakeDocument(0);
    document.SetPages(3, [&](int index) {
      recorded.push_back(index);
      return MakePage(index);
    });
    return document;
  });
  preview.Resize(400, 300);
  preview.Reload();
  EXPECT_TRUE(recorded.empty()) << "nothing recorded before a draw";
  EXPECT_EQ(preview.pageCount(), 3);
  const std::vector<std::pair<std::function<void()>, std::vector<int>>> steps = {
      {[] {}, {0}},
      {[&] { preview.Pan(10, 0); }, {0}},
      {[&] { preview.LastPage(); }, {0, 2}},
      {[&] { preview.FirstPage(); }, {0, 2}},
      {[&] { preview.Reload(); }, {0, 2, 0}},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    steps[i].first();
    const Picture picture(preview);
    EXPECT_EQ(recorded, steps[i].second) << "step " << i;
    EXPECT_EQ(ShadeAt(picture, LeftHalfX(preview), MiddleY(preview)), preview.page())
        << "step " << i;
  }
}

TEST(PagePreview, ErrorBannerStandsOverTheLastGoodPagesUntilTheFix) {
  DocumentQueue queue;
  queue.makers = {[] { return MakeDocument(2, 0); },
                  [] { return MakeFailure("parts/wing.vek", 7, "Unknown command X"); },
                  [] { return MakeDocument(3, 2); }};
  PagePreview preview(std::ref(queue));
  preview.Resize(400, 300);
  preview.Reload();
  preview.NextPage();
  preview.ZoomIn();
  const double zoomed = preview.Scale();
  EXPECT_TRUE(preview.bannerErrors().empty());

  preview.Reload();  // saved with an error
  ASSERT_EQ(preview.bannerErrors().size(), 1u);
  EXPECT_EQ(preview.bannerErrors()[0].file, "parts/wing.vek");
  EXPECT_EQ(preview.bannerErrors()[0].line, 7);
  EXPECT_EQ(preview.pageCount(), 2);
  EXPECT_EQ(preview.inputFiles(), std::vector<std::string>{"parts/wing.vek"});
  {
    const Picture picture(preview);
    const Rgb banner = picture.At(395, 5);
    EXPECT_GT(banner.r, 120);
    EXPECT_LT(banner.g, 40);
    EXPECT_EQ(ShadeAt(picture, LeftHalfX(preview), MiddleY(preview)), 1) << "last good page 2";
  }

  preview.Reload();  // fixed: new pages, same page and zoom, no banner
  EXPECT_TRUE(preview.bannerErrors().empty());
  EXPECT_EQ(preview.pageCount(), 3);
  EXPECT_EQ(preview.page(), 1);
  EXPECT_NEAR(preview.Scale(), zoomed, 1e-9);
  EXPECT_EQ(ShadeAt(Picture(preview), LeftHalfX(preview), MiddleY(preview)), 3);
  preview.Fit();  // the view's top corner shows background again, not the banner
  const Picture picture(preview);
  EXPECT_EQ(picture.At(395, 5).r, picture.At(5, 150).r);
  EXPECT_EQ(picture.At(395, 5).g, picture.At(5, 150).g);
}

TEST(PagePreview, AFirstConversionThatFailsShowsItsErrorsOnNoPage) {
  PagePreview preview([] { return MakeFailure("crane.vek", 0, "Can't open file crane.vek"); });
  preview.Resize(300, 200);
  preview.Reload();
  EXPECT_EQ(preview.pageCount(), 0);
  EXPECT_EQ(preview.bannerErrors().size(), 1u);
  EXPECT_EQ(preview.Title("crane.vek"), "crane.vek \u2014 no pages");
  Picture picture(preview);  // draws without a page
}

TEST(PreviewKeys, EachKeyHasItsAction) {
  const std::vector<std::pair<int, PreviewAction>> table = {
      {' ', PreviewAction::kNext},
      {preview_key::kPageDown, PreviewAction::kNext},
      {preview_key::kRight, PreviewAction::kNext},
      {key::kBackspace, PreviewAction::kPrevious},
      {preview_key::kPageUp, PreviewAction::kPrevious},
      {preview_key::kLeft, PreviewAction::kPrevious},
      {preview_key::kHome, PreviewAction::kFirst},
      {preview_key::kEnd, PreviewAction::kLast},
      {'+', PreviewAction::kZoomIn},
      {'-', PreviewAction::kZoomOut},
      {'0', PreviewAction::kFit},
      {'e', PreviewAction::kEdit},
      {'E', PreviewAction::kEdit},
      {'p', PreviewAction::kStepView},
      {'h', PreviewAction::kHelp},
      {'H', PreviewAction::kHelp},
      {'?', PreviewAction::kHelp},
      {preview_key::kF1, PreviewAction::kHelp},
      {'q', PreviewAction::kQuit},
      {'Q', PreviewAction::kQuit},
      {key::kEscape, PreviewAction::kQuit},
      {'x', PreviewAction::kNone},
      {key::kExtended, PreviewAction::kNone},
  };
  for (const auto& [code, action] : table) EXPECT_EQ(ActionForKey(code), action) << code;
}

// A window whose inputs come from a list; each input may first do
// something (save a file, change the window's size).
class ScriptedWindow : public PreviewWindow {
 public:
  struct Step {
    std::function<void()> before;
    PreviewInput input;
  };
  std::deque<Step> steps;
  int width = 320;
  int height = 240;
  std::vector<std::string> titles;
  std::vector<std::pair<int, int>> sizes;

  int PictureWidth() override { return width; }
  int PictureHeight() override { return height; }
  void ShowPicture(cairo_surface_t* picture, const std::string& title) override {
    titles.push_back(title);
    sizes.emplace_back(cairo_image_surface_get_width(picture),
                       cairo_image_surface_get_height(picture));
  }
  PreviewInput WaitInput(int) override {
    if (steps.empty()) return {PreviewInput::Kind::kClosed};
    Step step = steps.front();
    steps.pop_front();
    if (step.before) step.before();
    return step.input;
  }
};

PreviewInput Key(int code) { return {PreviewInput::Kind::kKey, code}; }

TEST(PreviewLoop, RedrawsOnKeysAndResizeAndReloadsWhenAFileIsSavedByRename) {
  TempDir dir;
  const std::string description = dir.Write("crane.vek", "first\n");
  const std::string included = dir.Write("parts/wing.vek", "wing\n");
  DocumentQueue queue;
  queue.makers = {[&] {
    RenderedDocument d = MakeDocument(queue.calls);
    d.inputFiles = {description, included};
    return d;
  }};
  PagePreview preview(std::ref(queue));
  FileWatch watch;
  ASSERT_TRUE(watch.active());
  preview.Reload();
  watch.Watch(preview.inputFiles());

  ScriptedWindow window;
  auto saveByRename = [&] {
    // As editors do: a new file renamed over the old one.
    const std::string temporary = dir.Write("parts/.wing.vek.swp", "wing, changed\n");
    std::filesystem::rename(temporary, included);
  };
  auto unrelatedFile = [&] { dir.Write("notes.txt", "not read by the description\n"); };
  window.steps = {
      {nullptr, Key(' ')},
      {unrelatedFile, {PreviewInput::Kind::kNone}},
      {[&] { window.width = 640; }, {PreviewInput::Kind::kResized}},
      {saveByRename, {PreviewInput::Kind::kNone}},
      {nullptr, Key('q')},
  };
  EXPECT_EQ(RunPreview(window, preview, description, watch), PreviewExit::kQuit);
  EXPECT_EQ(queue.calls, 2) << "one reload, for the included file only";
  const std::vector<std::string> titles = {
      "crane.vek \u2014 page 1 of 1 \u2014 100%", "crane.vek \u2014 page 1 of 1 \u2014 100%",
      "crane.vek \u2014 page 1 of 1 \u2014 100%", "crane.vek \u2014 page 1 of 2 \u2014 100%"};
  EXPECT_EQ(window.titles, titles);
  ASSERT_EQ(window.sizes.size(), 4u);
  EXPECT_EQ(window.sizes[2], std::make_pair(640, 240));

  // The description itself, written in place, is caught as well.
  window.steps = {{[&] { dir.Write("crane.vek", "second\n"); }, {PreviewInput::Kind::kNone}},
                  {nullptr, Key('P')}};
  EXPECT_EQ(RunPreview(window, preview, description, watch), PreviewExit::kStepView);
  EXPECT_EQ(queue.calls, 3);
  EXPECT_EQ(window.titles.back(), "crane.vek \u2014 page 1 of 3 \u2014 100%");
}

TEST(PreviewLoop, WheelZoomsAtThePointerAndDraggingPans) {
  PagePreview preview([] { return MakeDocument(1); });
  preview.Reload();
  FileWatch watch;
  ScriptedWindow window;
  PreviewInput wheel{PreviewInput::Kind::kWheel};
  wheel.x = 100;
  wheel.y = 90;
  wheel.dy = 2;
  PreviewInput drag{PreviewInput::Kind::kDrag};
  drag.dx = 15;
  drag.dy = -5;
  double before = 0;
  double u = 0;
  window.steps = {{[&] {
                     before = preview.Scale();
                     u = (100 - preview.PageLeft()) / before;
                   },
                   wheel},
                  {nullptr, drag},
                  {nullptr, Key(key::kEscape)}};
  EXPECT_EQ(RunPreview(window, preview, "crane.vek", watch), PreviewExit::kQuit);
  EXPECT_EQ(preview.pageRenders(), 2) << "the drag moved the zoomed page's image";
  EXPECT_GT(preview.Scale(), before);
  EXPECT_NEAR(preview.PageLeft() + u * preview.Scale(), 100 + 15, 1e-9);
}

// The ways editors save, and what the watch makes of each step.
TEST(FileWatch, TellsAWholeSaveFromOneUnderWay) {
  TempDir dir;
  const std::string file = dir.Write("crane.vek", "first\n");
  FileWatch watch;
  ASSERT_TRUE(watch.active());
  watch.Watch({file});
  struct Step {
    const char* what;
    std::function<void()> act;
    FileChange change;
  };
  std::FILE* slow = nullptr;
  const std::vector<Step> steps = {
      {"nothing", [] {}, FileChange::kNone},
      {"another file", [&] { dir.Write("notes.txt", "x\n"); }, FileChange::kNone},
      {"written in place", [&] { dir.Write("crane.vek", "second\n"); }, FileChange::kSaved},
      {"renamed into place",
       [&] { std::filesystem::rename(dir.Write(".crane.vek.new", "third\n"), file); },
       FileChange::kSaved},
      {"removed", [&] { std::filesystem::remove(file); }, FileChange::kUnderWay},
      {"created, being written",
       [&] {
         slow = std::fopen(file.c_str(), "w");
         std::fputs("four", slow);
         std::fflush(slow);
       },
       FileChange::kUnderWay},
      {"closed", [&] { std::fclose(slow); }, FileChange::kSaved},
      {"seen once", [] {}, FileChange::kNone},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(watch.Changes(), step.change) << step.what;
  }

  // A save while the files are read (between Forget and Watch) is kept.
  dir.Write("crane.vek", "fifth\n");
  watch.Forget();
  EXPECT_EQ(watch.Changes(), FileChange::kNone);
  dir.Write("crane.vek", "sixth\n");
  watch.Watch({file});
  EXPECT_EQ(watch.Changes(), FileChange::kSaved);

  // One folder under two spellings: the one dropped leaves it watched.
  dir.Write("base.vek", "base\n");
  const std::string spelled =
      (std::filesystem::path(file).parent_path() / "." / "base.vek").string();
  watch.Watch({file, spelled});
  watch.Watch({file});
  dir.Write("crane.vek", "seventh\n");
  EXPECT_EQ(watch.Changes(), FileChange::kSaved);
}

// An editor that removes the file and writes it anew, slowly: the loop
// converts the file once it is whole, not the empty file of the start.
TEST(PreviewLoop, ConvertsAFileRemovedAndWrittenAnewOnlyWhenItIsWhole) {
  TempDir dir;
  const std::string description = dir.Write("crane.vek", "old\n");
  std::vector<std::string> read;
  PagePreview preview([&] {
    std::ifstream in(description);
    read.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    RenderedDocument d = MakeDocument(1);
    d.inputFiles = {description};
    return d;
  });
  FileWatch watch;
  preview.Reload();
  watch.Watch(preview.inputFiles());
  std::thread editor;
  auto slowSave = [&] {
    std::filesystem::remove(description);
    std::FILE* out = std::fopen(description.c_str(), "w");
    editor = std::thread([out] {
      std::fputs("new, ", out);
      std::fflush(out);
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
      std::fputs("whole\n", out);
      std::fclose(out);
    });
  };
  ScriptedWindow window;
  window.steps = {{slowSave, {PreviewInput::Kind::kNone}}, {nullptr, Key('q')}};
  EXPECT_EQ(RunPreview(window, preview, description, watch), PreviewExit::kQuit);
  editor.join();
  EXPECT_EQ(read, (std::vector<std::string>{"old\n", "new, whole\n"}));
}

// However far the page is dragged or zoomed away, a part of it stays in
// the view.
TEST(PagePreview, APanKeepsPartOfThePageInView) {
  PagePreview preview([] { return MakeDocument(1); });
  preview.Resize(320, 240);
  preview.Reload();
  const std::pair<double, double> drags[] = {{5000, 0}, {-5000, 0}, {0, 5000}, {0, -5000},
                                             {-9000, 9000}};
  for (const auto& [dx, dy] : drags) {
    preview.Fit();
    preview.ZoomIn();
    preview.Pan(dx, dy);
    // The zoom's first picture may be one rendered before, scaled; the
    // sharp one follows, as in the preview's loop.
    { const Picture first(preview); }
    preview.Sharpen();
    SCOPED_TRACE(std::to_string(dx) + ", " + std::to_string(dy));
    const double w = kPageWidth * preview.Scale();
    const double h = kPageHeight * preview.Scale();
    EXPECT_GE(preview.PageLeft() + w, 40) << "a part at the left edge at least";
    EXPECT_LE(preview.PageLeft(), 320 - 40);
    EXPECT_GE(preview.PageTop() + h, 40);
    EXPECT_LE(preview.PageTop(), 240 - 40);
    const Picture picture(preview);
    int paper = 0;
    for (int y = 0; y < 240; y += 2) {
      for (int x = 0; x < 320; x += 2) {
        const Rgb c = picture.At(x, y);
        paper += (c.b == 255 && c.r == 0) || (c.g == 0 && c.b == 0 && c.r >= 100);
      }
    }
    EXPECT_GT(paper, 100) << "page pixels in the picture";
  }
}

// The banner gives the whole message, wrapped to the view, file, line and
// column first; a notice of the preview stands below on blue.
TEST(PagePreview, TheBannerHoldsTheWholeMessageAndTheNotice) {
  const std::string text =
      "a long message that goes on and on well past the width of a small window, to its end";
  PagePreview preview([&] {
    RenderedDocument d = MakeFailure("crane.vek", 12, text);
    d.diagnostics.front().column = 5;
    return d;
  });
  preview.Resize(240, 200);
  preview.Reload();
  auto rowsOf = [](const Picture& picture, auto colour) {
    int rows = 0;
    for (int y = 0; y < 200; ++y) rows += colour(picture.At(2, y)) ? 1 : 0;
    return rows;
  };
  auto red = [](Rgb c) { return c.r > 120 && c.g < 60 && c.b < 60; };
  auto blue = [](Rgb c) { return c.b > 100 && c.r < 60; };
  const Picture errors(preview);
  const int errorRows = rowsOf(errors, red);
  EXPECT_GT(errorRows, 3 * 20) << "wrapped to several lines";
  EXPECT_EQ(rowsOf(errors, blue), 0);
  EXPECT_EQ(ErrorText(preview.bannerErrors().front()), "crane.vek:12:5: " + text);
  preview.SetNotice("Editor started: gvim +12 crane.vek");
  const Picture noticed(preview);
  EXPECT_GE(rowsOf(noticed, red), errorRows - 8) << "the errors stay (less their last padding)";
  EXPECT_GE(rowsOf(noticed, blue), 16);
}

// The loop waits on further descriptors with the window and the watch: a
// pipe that becomes readable runs its handler, whose answer redraws.
TEST(PreviewLoop, WakesForAnotherDescriptorAndRunsItsHandler) {
  PagePreview preview([] { return MakeDocument(2); });
  preview.Reload();
  FileWatch watch;
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  PreviewLoopExtras extras;
  std::string received;
  extras.wake.Add(pipeEnds[0], [&] {
    char buffer[16];
    const ssize_t length = read(pipeEnds[0], buffer, sizeof buffer);
    if (length > 0) received.append(buffer, static_cast<size_t>(length));
    preview.NextPage();
    return true;
  });
  ScriptedWindow window;
  window.steps = {{[&] { ASSERT_EQ(write(pipeEnds[1], "go", 2), 2); }, {PreviewInput::Kind::kNone}}};
  EXPECT_EQ(RunPreview(window, preview, "crane.vek", watch, &extras), PreviewExit::kQuit);
  EXPECT_EQ(received, "go");
  ASSERT_EQ(window.titles.size(), 2u) << "drawn again after the handler";
  EXPECT_EQ(window.titles.back(), "crane.vek \u2014 page 2 of 2 \u2014 100%");
  close(pipeEnds[0]);
  close(pipeEnds[1]);
}

// Through the real conversion: the page of each diagram, and the header's
// faults with their own message and line, without the console's beep.
TEST(PagePreview, KnowsThePageOfEachDiagramAndTheHeadersFaults) {
  const std::string crane = std::string(VEK_SOURCE_DIR) + "/examples/crane.vek";
  PagePreview preview([&] { return RenderDocument(crane, {}); });
  preview.Reload();
  ASSERT_GE(preview.pageCount(), 2);
  EXPECT_TRUE(preview.ShowDiagram(12));
  EXPECT_EQ(preview.page(), 1) << "diagram 12 stands on page 2";
  EXPECT_TRUE(preview.ShowDiagram(1));
  EXPECT_EQ(preview.page(), 0);
  EXPECT_FALSE(preview.ShowDiagram(999));
  EXPECT_EQ(preview.page(), 0);

  TempDir dir;
  const struct {
    const char* text;
    long line;
  } headers[] = {{"", 1}, {"VekFile\nLevel=2\nModel=* M\nAuthor=A\nDate=20261231\n", 2}};
  for (const auto& header : headers) {
    const std::string path = dir.Write("h.vek", header.text);
    const RenderedDocument document = RenderDocument(path, {});
    ASSERT_EQ(document.diagnostics.size(), 1u) << header.text;
    const Diagnostic& error = document.diagnostics.front();
    EXPECT_EQ(error.text, "File " + path + " is not a correct level 3 .VEK file.");
    EXPECT_EQ(error.file, path);
    EXPECT_EQ(error.line, header.line);
  }
}

// Through the real conversion: whatever draws the pages, a bundled example
// gives pages of paper size and no error.
// A window that keeps a copy of every picture shown.
class RecordingWindow : public ScriptedWindow {
 public:
  std::vector<std::vector<uint32_t>> pictures;
  void ShowPicture(cairo_surface_t* picture, const std::string& title) override {
    ScriptedWindow::ShowPicture(picture, title);
    cairo_surface_flush(picture);
    const auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(picture));
    const int stride = cairo_image_surface_get_stride(picture) / 4;
    std::vector<uint32_t>& copy = pictures.emplace_back();
    for (int y = 0; y < height; ++y) {
      copy.insert(copy.end(), data + y * stride, data + y * stride + width);
    }
  }
  // The outline's pixels (its exact orange) and the box around them.
  int OutlinePixels(size_t shown, int box[4]) const {
    box[0] = width, box[1] = height, box[2] = -1, box[3] = -1;
    int count = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const uint32_t pixel = pictures.at(shown)[static_cast<size_t>(y * width + x)];
        if ((pixel & 0xFFFFFF) != 0xFF8000) continue;
        ++count;
        box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
        box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
      }
    }
    return count;
  }
};

// A line sent through the preview's channel while it runs shows the page
// of its diagram with the diagram outlined; what is not a line of the
// description changes nothing.
TEST(PreviewLoop, ALineFromTheChannelShowsItsPageWithTheDiagramOutlined) {
  TempDir dir;
  std::filesystem::copy(std::string(VEK_SOURCE_DIR) + "/examples/crane.vek", dir.path());
  const std::string path = dir.path() + "/crane.vek";
  TempDir runtime;
  PagePreview preview([&] { return RenderDocument(path, {}); });
  preview.Reload();
  ASSERT_EQ(preview.pageCount(), 2);
  SourceLink link;
  std::string reason;
  ASSERT_TRUE(link.OpenChannel(path, runtime.path().c_str(), nullptr, reason)) << reason;
  const std::string socket = link.channel().socketPath();
  EXPECT_EQ(socket.rfind(runtime.path() + "/vek/preview-", 0), 0u) << socket;
  const std::string absolute = ChannelDescriptionPath(path);
  // Diagram 11 of the crane: its N command is line 214, on page 2.
  const std::vector<DiagramOnPage>& diagrams = preview.document().diagrams;
  const int eleventh = DiagramHoldingLine(diagrams, diagrams.front().file, 214);
  ASSERT_GE(eleventh, 0);
  EXPECT_EQ(diagrams[static_cast<size_t>(eleventh)].number, 11);
  EXPECT_EQ(diagrams[static_cast<size_t>(eleventh)].line, 214);

  RecordingWindow window;
  window.width = 640;
  window.height = 480;
  const auto send = [&](const std::string& file, long line) {
    return [&, file, line] {
      std::string why;
      EXPECT_TRUE(SendChannelLine(socket, {file, line}, why)) << why;
    };
  };
  window.steps = {
      {send(absolute, 225), {PreviewInput::Kind::kNone}},
      {send("/elsewhere/other.vek", 20), {PreviewInput::Kind::kNone}},
      {nullptr, Key(' ')},
      {nullptr, Key(key::kBackspace)},
      {nullptr, Key('q')},
  };
  FileWatch watch;
  EXPECT_EQ(RunPreview(window, preview, path, watch, link), PreviewExit::kQuit);
  ASSERT_EQ(window.pictures.size(), 4u) << "first, the line, the turn, back";
  EXPECT_EQ(window.titles[0], "crane.vek \u2014 page 1 of 2 \u2014 100%");
  EXPECT_EQ(window.titles[1], "crane.vek \u2014 page 2 of 2 \u2014 100%");
  int box[4];
  EXPECT_EQ(window.OutlinePixels(0, box), 0);
  ASSERT_GT(window.OutlinePixels(1, box), 100);
  preview.Resize(640, 480);
  const PageBox& shown = diagrams[static_cast<size_t>(eleventh)].box;
  const double s = preview.Scale();
  EXPECT_NEAR(box[0], preview.PageLeft() + shown.left * s, 6);
  EXPECT_NEAR(box[1], preview.PageTop() + shown.top * s, 6);
  EXPECT_NEAR(box[2], preview.PageLeft() + shown.right * s, 6);
  EXPECT_NEAR(box[3], preview.PageTop() + shown.bottom * s, 6);
  EXPECT_EQ(window.pictures[2], window.pictures[1]) << "page 2 is the last: Space stays";
  EXPECT_EQ(window.OutlinePixels(3, box), 0) << "page 1 has no outline";
  EXPECT_EQ(link.channel().refused(), 0);
}

// A line leads to the diagram it belongs to in its own file: the main
// description's lines to its diagrams, an included file's to the diagrams
// whose N command stands there; a file without diagrams to none.
TEST(SourceLink, ALineLeadsToItsDiagramInItsOwnFile) {
  TempDir dir;
  const std::string header =
      "VekFile\nLevel=3\nModel=* Parts\nAuthor=T\nDate=20261231\nEndOfHeader\n";
  const std::string main =
      dir.Write("main.vek", header + "N 1\nR 0 0 2 2\n>part\nN 4\nR 0 0 2 2\n");
  const std::string part = dir.Write("part.vek", header + "N 2\nR 0 0 1 1\n\nN 3\nR 0 0 3 3\n");
  const std::string notes = dir.Write("notes.vek", "nothing\n");
  PagePreview preview([&] { return RenderDocument(main, {}); });
  preview.Reload();
  ASSERT_TRUE(preview.bannerErrors().empty()) << preview.bannerErrors().front().text;
  const std::vector<DiagramOnPage>& diagrams = preview.document().diagrams;
  ASSERT_EQ(diagrams.size(), 4u);
  struct Case {
    std::string file;
    long line;
    int number;  // of the diagram outlined; 0: none
  };
  const std::vector<Case> cases = {
      {main, 7, 1}, {main, 9, 1}, {main, 10, 4}, {main, 1, 1}, {part, 1, 2},
      {part, 9, 2}, {part, 10, 3}, {part, 99, 3}, {notes, 1, 0}, {dir.path() + "/absent.vek", 1, 0},
      // The same file by another name.
      {dir.path() + "/./part.vek", 10, 3},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.file + ":" + std::to_string(test.line));
    SourceLink link;
    EXPECT_EQ(link.ShowLine(preview, test.file, test.line), test.number != 0);
    if (test.number == 0) {
      EXPECT_EQ(link.outlined(), -1);
      continue;
    }
    ASSERT_GE(link.outlined(), 0);
    EXPECT_EQ(diagrams[static_cast<size_t>(link.outlined())].number, test.number);
  }
}

TEST(PagePreview, ShowsABundledExampleThroughTheRealConversion) {
  const std::string path = std::string(VEK_SOURCE_DIR) + "/examples/crane.vek";
  PagePreview preview([&] { return RenderDocument(path, {}); });
  preview.Resize(640, 480);
  preview.Reload();
  EXPECT_TRUE(preview.bannerErrors().empty());
  ASSERT_GE(preview.pageCount(), 1);
  EXPECT_EQ(preview.Title(path).rfind("crane.vek \u2014 page 1 of ", 0), 0u);
  const Picture picture(preview);
  const Rgb paper = picture.At(320, preview.PageTop() + 2);
  EXPECT_EQ(paper.r + paper.g + paper.b, 3 * 255) << "white paper at the page's top";
}

// A save seen by a preview that repaints only the diagrams it changed
// gives the picture of a preview that converts and paints the saved file
// afresh: edits of one diagram line after another, on the page shown, in
// the middle of the book and on its last page.
TEST(PagePreview, ASaveRepaintsWhatChangedAsAFreshPreviewPaintsIt) {
  const TempDir folder;
  std::string text =
      "VekFile\nLevel=3\nModel=* Edits\nAuthor=Tester\nDate=20000101\nEndOfHeader\nFC 2\n";
  for (int d = 1; d <= 80; ++d) {
    text += "N " + std::to_string(d) + "\nFS\nR 1 1 6 6\nFLD\nLV 1 1 8 3\nLM 2 7 9 9 4 2\n";
    text += "A2 8 2 2 8 0.5\nTB Diagram " + std::to_string(d) + ".\n";
  }
  const std::string path = folder.Write("book.vek", text);
  PagePreview preview(RendererSource{std::make_shared<DocumentRenderer>(path, std::vector<std::string>{"-color=1"})});
  preview.Resize(500, 700);
  preview.Reload();
  ASSERT_GE(preview.pageCount(), 3);
  // The number of a diagram on each page.
  const RenderedDocument layout = RenderDocument(path, {"-color=1"});
  std::vector<int> onPage(static_cast<size_t>(layout.PageCount()), 0);
  for (const DiagramOnPage& diagram : layout.diagrams) {
    int& number = onPage.at(static_cast<size_t>(diagram.page));
    if (number == 0 || number + 1 == diagram.number) number = diagram.number;
  }
  const std::vector<std::pair<std::string, std::string>> edits = {
      {"LV 1 1 8 3", "LV 1 1 8 5"},    {"FC 2", "FC 4"},     {"R 1 1 6 6", "R 2 2 6 6"},
      {"TB Diagram", "TB A longer caption of diagram"}, {"A2 8 2 2 8 0.5", "A2 8 2 2 8 0.9"},
  };
  int edit = 0;
  for (const int page : {0, preview.pageCount() / 2, preview.pageCount() - 1}) {
    while (preview.page() < page) preview.NextPage();
    while (preview.page() > page) preview.PreviousPage();
    Picture{preview};
    for (const auto& [from, to] : edits) {
      // The line changed in the second diagram of the page shown, or the
      // first line of the book for the fill colour.
      size_t at = from == "FC 2" ? text.find(from) : std::string::npos;
      if (at == std::string::npos) {
        const int diagram = onPage.at(static_cast<size_t>(page));
        at = text.find(from, text.find("N " + std::to_string(diagram) + "\n"));
      }
      if (at == std::string::npos) continue;
      text.replace(at, from.size(), to);
      folder.Write("book.vek", text);
      preview.Reload();
      const Picture saved(preview);
      PagePreview fresh([&] { return RenderDocument(path, {"-color=1"}); });
      fresh.Resize(500, 700);
      fresh.Reload();
      while (fresh.page() < preview.page()) fresh.NextPage();
      const Picture expected(fresh);
      const unsigned char* a = cairo_image_surface_get_data(saved.surface.get());
      const unsigned char* b = cairo_image_surface_get_data(expected.surface.get());
      const size_t bytes =
          static_cast<size_t>(cairo_image_surface_get_stride(saved.surface.get())) * 700;
      int worst = 0;
      for (size_t i = 0; i < bytes; ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
      EXPECT_LE(worst, 4) << "edit " << edit << " (" << to << ") on page " << page;
      ++edit;
    }
  }
  EXPECT_GE(edit, 12);
}

// A save whose conversion fails after the page shown was complete (and
// painted on its thread) keeps the pages shown under the banner.
TEST(PagePreview, ASaveThatFailsAfterThePageShownKeepsThePicture) {
  const TempDir folder;
  std::string text =
      "VekFile\nLevel=3\nModel=* Edits\nAuthor=Tester\nDate=20000101\nEndOfHeader\n";
  for (int d = 1; d <= 60; ++d) text += "N " + std::to_string(d) + "\nLV 1 1 8 3\nTB Caption.\n";
  const std::string path = folder.Write("book.vek", text);
  PagePreview preview(RendererSource{
      std::make_shared<DocumentRenderer>(path, std::vector<std::string>{"-strict"})});
  preview.Resize(400, 560);
  preview.Reload();
  ASSERT_GE(preview.pageCount(), 2);
  ASSERT_TRUE(preview.bannerErrors().empty());
  const Picture shown(preview);
  text.replace(text.find("LV 1 1 8 3"), 10, "LV 1 1 8 4");
  folder.Write("book.vek", text + "LV .Z .Y\n");
  preview.Reload();
  EXPECT_FALSE(preview.bannerErrors().empty());
  const Picture after(preview);
  const int y = static_cast<int>(preview.PageTop() + preview.Scale() * 300);
  for (int x = 0; x < 400; x += 7) {
    const Rgb a = shown.At(x, y);
    const Rgb b = after.At(x, y);
    EXPECT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b) << x << "," << y;
  }
}

}  // namespace
}  // namespace vek
