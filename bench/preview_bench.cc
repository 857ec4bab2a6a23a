// Times the viewer's page preview, in one run:
//   save to picture: from the moment a description is saved (a new file
//     renamed over the old one, as editors do) to the moment the preview's
//     loop hands the new picture to its window, through the real loop, file
//     watch, conversion and drawing at 1280 x 960; for the 100-diagram book
//     of bench/generate.py and for a one-diagram file. The window waits as
//     a window without input does, and the save falls at a random moment of
//     that wait, as a user's would.
//   render: the preview drawing page 1 of the book at 1280 x 960 just
//     after a conversion (the page rendered), side by side with Ghostscript
//     rendering the same page of the vektops document at the same size
//     (anti-aliased, as the preview is), and Ghostscript's start-up on an
//     empty page; and the preview drawing it again (a pan, a re-exposed
//     window), from the page's image.
//
// Usage: preview_bench [runs]     (default 9; medians, and the slowest save)
// Needs python3 and gs on PATH.
#include <cairo.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "export/rendered_document.h"
#include "screen/file_watch.h"
#include "screen/page_preview.h"
#include "screen/preview_session.h"
#include "screen/preview_window.h"

namespace {

using Clock = std::chrono::steady_clock;
using vek::bench::Median;
using vek::bench::TimeProgram;

constexpr int kWidth = 1280;
constexpr int kHeight = 960;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double>(d).count() * 1000; }

// A window without input: every wait lasts its whole time. In the first wait
// after the first picture the description is saved, at a random moment of
// it; the first picture shown after the save ends the loop.
class SavingWindow : public vek::PreviewWindow {
 public:
  SavingWindow(std::string path, std::string text, unsigned seed)
      : path_(std::move(path)), text_(std::move(text)), random_(seed) {}

  int PictureWidth() override { return kWidth; }
  int PictureHeight() override { return kHeight; }
  void ShowPicture(cairo_surface_t*, const std::string&) override {
    if (saved_ && !shown_) {
      shownAt_ = Clock::now();
      shown_ = true;
    }
  }
  vek::PreviewInput WaitInput(int milliseconds) override {
    if (shown_) return {vek::PreviewInput::Kind::kClosed};
    auto wait = std::chrono::milliseconds(milliseconds);
    if (!saved_) {
      const auto before = std::chrono::microseconds(
          std::uniform_int_distribution<long>(0, milliseconds * 1000L - 1)(random_));
      std::this_thread::sleep_for(before);
      Save();
      wait -= std::chrono::duration_cast<std::chrono::milliseconds>(before);
    }
    std::this_thread::sleep_for(wait);
    return {};
  }
  double SaveToPicture() const { return Milliseconds(shownAt_ - savedAt_); }

 private:
  void Save() {
    const std::string temporary = path_ + ".new";
    std::ofstream(temporary) << text_ << "[ saved again ]\n";
    std::filesystem::rename(temporary, path_);
    savedAt_ = Clock::now();
    saved_ = true;
  }

  std::string path_;
  std::string text_;
  std::mt19937 random_;
  bool saved_ = false;
  bool shown_ = false;
  Clock::time_point savedAt_;
  Clock::time_point shownAt_;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Milliseconds from each save to its picture.
std::vector<double> TimeSaves(const std::string& path, int runs) {
  const std::string text = ReadFile(path);
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    std::ofstream(path) << text;
    vek::PagePreview preview([&] { return vek::RenderDocument(path, {}); });
    vek::FileWatch watch;
    preview.Reload();
    watch.Watch(preview.inputFiles());
    SavingWindow window(path, text, 1999 + static_cast<unsigned>(i));
    vek::RunPreview(window, preview, path, watch);
    times.push_back(window.SaveToPicture());
  }
  std::ofstream(path) << text;
  return times;
}

struct DrawTimes {
  std::vector<double> rendered;  ///< the first draw after a conversion
  std::vector<double> again;     ///< the draw after it, nothing changed
};

// Milliseconds of each draw of the preview's first page; `page` gets the
// page's size in pixels.
DrawTimes TimeDraws(const std::string& path, int runs, int& pageWidth, int& pageHeight) {
  vek::PagePreview preview([&] { return vek::RenderDocument(path, {}); });
  preview.Resize(kWidth, kHeight);
  vek::SurfacePtr picture(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight));
  DrawTimes times;
  for (int i = 0; i < runs; ++i) {
    preview.Reload();
    for (std::vector<double>* list : {&times.rendered, &times.again}) {
      const auto start = Clock::now();
      preview.Draw(picture.get());
      list->push_back(Milliseconds(Clock::now() - start));
    }
  }
  pageWidth = static_cast<int>(preview.Scale() * 595.276 + 0.5);
  pageHeight = static_cast<int>(preview.Scale() * 841.89 + 0.5);
  return times;
}

// The A4 page at the resolution that makes it `width` x `height` pixels.
std::vector<std::string> GhostscriptFirstPage(const std::string& psFile, int width, int height) {
  const double resolution = std::max(72.0 * width / 595.276, 72.0 * height / 841.89);
  return {"gs",
          "-q",
          "-dSAFER",
          "-dBATCH",
          "-dNOPAUSE",
          "-sDEVICE=ppmraw",
          "-dTextAlphaBits=4",
          "-dGraphicsAlphaBits=4",
          "-dFirstPage=1",
          "-dLastPage=1",
          "-sPAPERSIZE=a4",
          "-dFIXEDMEDIA",
          "-r" + std::to_string(resolution),
          "-sOutputFile=/dev/null",
          psFile};
}

void Report(const char* what, const std::vector<double>& times) {
  std::printf("save to picture, %s: median %.1f ms, slowest %.1f ms (%zu saves)\n", what,
              Median(times), *std::max_element(times.begin(), times.end()), times.size());
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("preview_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string work = dir.string();
  int status = 0;
  const std::string generate = std::string(VEK_SOURCE_DIR) + "/bench/generate.py";
  if (TimeProgram({"python3", generate, "--out-dir", work, "--diagrams", "100", "--commands",
                   "1000", "--name", "book"},
                  work) < 0 ||
      TimeProgram({"python3", generate, "--out-dir", work, "--diagrams", "1", "--commands",
                   "1000", "--name", "one"},
                  work) < 0) {
    std::printf("bench/generate.py failed (is python3 installed?)\n");
    return 1;
  }
  const std::string book = (dir / "book.vek").string();
  Report("the 100-diagram book", TimeSaves(book, runs));
  Report("a one-diagram file", TimeSaves((dir / "one.vek").string(), runs));

  int pageWidth = 0;
  int pageHeight = 0;
  const DrawTimes draws = TimeDraws(book, runs, pageWidth, pageHeight);
  const double rendered = Median(draws.rendered);
  std::printf("preview:     page 1 of the book rendered at %dx%d (the page %dx%d) in %.2f ms,"
              " drawn again in %.2f ms\n",
              kWidth, kHeight, pageWidth, pageHeight, rendered, Median(draws.again));
  std::ofstream(dir / "empty.ps") << "%!PS\nshowpage\n";
  if (TimeProgram({VEKTOPS_PATH, "book"}, work) < 0) {
    std::printf("vektops failed on %s\n", book.c_str());
    status = 1;
  } else {
    std::vector<double> page, empty;
    for (int i = 0; i < runs; ++i) {
      page.push_back(TimeProgram(GhostscriptFirstPage("book.ps", pageWidth, pageHeight), work));
      empty.push_back(TimeProgram(GhostscriptFirstPage("empty.ps", pageWidth, pageHeight), work));
    }
    if (*std::min_element(page.begin(), page.end()) < 0) {
      std::printf("gs failed (is Ghostscript installed?)\n");
      status = 1;
    } else {
      const double gs = Median(page) * 1000;
      const double start = Median(empty) * 1000;
      std::printf("ghostscript: the same page at %dx%d in %.2f ms (%.2f ms of it start-up, as"
                  " for an empty page)\n",
                  pageWidth, pageHeight, gs, start);
      std::printf("ratio preview / gs: %.3f (without gs start-up: %.3f)\n", rendered / gs,
                  gs > start ? rendered / (gs - start) : 0.0);
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return status;
}
