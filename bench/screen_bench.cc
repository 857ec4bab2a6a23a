// Times the viewer drawing one diagram of 2,000 primitives into its raster
// (the whole run over the description through the screen device, without a
// window), side by side with Ghostscript rendering the same diagram's page,
// as converted by vektops, to a bitmap 640 pixels wide (the A4 page at
// 77.4 dpi). Then the snapshot of that
// screen: the 4-bit palette PNG the viewer writes against 24-bit RGB rows
// written with libpng's default filtering (the snapshot as it was before).
//
// Usage: screen_bench [runs]     (default 9; the median of the runs counts)
// Needs gs on PATH.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "state/state.h"
#include "interpreter/command_loop.h"
#include "interpreter/parameters.h"
#include "screen/backend.h"
#include "screen/png_writer.h"
#include "screen/screen_device.h"
#include "screen/viewer.h"

namespace {

using vek::bench::Median;
using vek::bench::TimeProgram;

constexpr int kPrimitives = 2000;

// Lines in the four line styles, in turn, between points of a 16 x 16
// square, from a fixed pseudo-random sequence.
std::string Description() {
  std::string text =
      "VekFile\nLevel=3\nModel=* Bench\nAuthor=Bench\nDate=19990331\nEndOfHeader\nN 1\n";
  const char* styles[] = {"L ", "LV ", "LM ", "LD "};
  unsigned state = 12345;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return static_cast<double>((state >> 8) % 1600) / 100.0;
  };
  char line[96];
  for (int i = 0; i < kPrimitives; ++i) {
    const double x1 = next(), y1 = next(), x2 = next(), y2 = next();
    std::snprintf(line, sizeof line, "%s%.2f %.2f %.2f %.2f\n", styles[i % 4], x1, y1, x2, y2);
    text += line;
  }
  return text;
}

struct ScreenTimes {
  std::vector<double> draw;
  std::vector<double> paletteSnapshot;
  std::vector<double> rgbSnapshot;
};

template <typename Action>
double Seconds(Action action) {
  const auto start = std::chrono::steady_clock::now();
  action();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Both snapshots of the screen, in turn, `runs` times each.
void TimeSnapshots(const vek::Raster& raster, const std::string& dir, int runs, ScreenTimes& times) {
  const std::string path = dir + "/snapshot.png";
  for (int i = 0; i < runs; ++i) {
    times.paletteSnapshot.push_back(Seconds([&] {
      vek::WritePalettePng(path, vek::Raster::kWidth, vek::Raster::kHeight, raster.Pixels(),
                           raster.PaletteRgb());
    }));
    times.rgbSnapshot.push_back(Seconds(
        [&] { vek::WritePng(path, vek::Raster::kWidth, vek::Raster::kHeight, raster.ToRgb()); }));
  }
}

// The viewer's whole run over the file in fast mode, so that no key is
// waited for: open, header, 2,000 commands drawn, diagram closed.
ScreenTimes TimeScreen(const std::string& file, const std::string& dir, int runs) {
  vek::Context c;
  std::FILE* quiet = std::fopen("/dev/null", "w");
  if (quiet != nullptr) c.io.out = quiet;
  vek::ScreenDevice screen(c, vek::MakeHeadlessBackend("", ""));
  const char* argv[] = {"vekdraw", file.c_str(), "-fast", nullptr};
  vek::InitializeVekDraw(c, screen, 3, argv);
  vek::ScanProgramParameters(c, 3, argv);
  vek::StartVekDraw(c, screen);
  ScreenTimes times;
  for (int i = 0; i < runs; ++i) {
    times.draw.push_back(Seconds([&] {
      vek::Restart(c, screen);
      vek::InterpretCommands(c, c.files.mainFile);
      vek::CloseDatafile(c, screen);
    }));
  }
  TimeSnapshots(screen.raster(), dir, runs, times);
  if (quiet != nullptr) std::fclose(quiet);
  return times;
}

// The whole A4 page at the resolution that makes it 640 pixels wide (and
// so at least 480 high), as the page preview's benchmark renders it.
// -g640x480 with -dPSFitPage would not do: these documents ask for no page
// size, so Ghostscript keeps the page at 72 dpi and crops it to the lower
// 640 x 480 points, where the diagram is not.
std::vector<std::string> GhostscriptToBitmap(const std::string& psFile) {
  const double resolution = std::max(72.0 * vek::Raster::kWidth / 595.276,
                                     72.0 * vek::Raster::kHeight / 841.89);
  return {"gs",          "-q",
          "-dSAFER",     "-dBATCH",
          "-dNOPAUSE",   "-sDEVICE=ppmraw",
          "-sPAPERSIZE=a4", "-dFIXEDMEDIA",
          "-r" + std::to_string(resolution),
          "-sOutputFile=/dev/null",
          psFile};
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("screen_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string vek = (dir / "bench.vek").string();
  std::ofstream(vek) << Description();
  std::ofstream(dir / "empty.ps") << "%!PS\nshowpage\n";

  const ScreenTimes times = TimeScreen(vek, dir.string(), runs);
  const double screen = Median(times.draw);
  std::printf("screen device: %d primitives drawn into the raster in %.2f ms\n", kPrimitives,
              screen * 1000);
  const double palette = Median(times.paletteSnapshot);
  const double rgb = Median(times.rgbSnapshot);
  std::printf("snapshot:      palette PNG %.2f ms, 24-bit RGB PNG %.2f ms (%.1f x faster)\n",
              palette * 1000, rgb * 1000, rgb / palette);

  int status = 0;
  if (TimeProgram({VEKTOPS_PATH, "bench"}, dir.string()) < 0) {
    std::printf("vektops failed on %s\n", vek.c_str());
    status = 1;
  } else {
    std::vector<double> page, empty;
    for (int i = 0; i < runs; ++i) {
      page.push_back(TimeProgram(GhostscriptToBitmap("bench.ps"), dir.string()));
      empty.push_back(TimeProgram(GhostscriptToBitmap("empty.ps"), dir.string()));
    }
    if (*std::min_element(page.begin(), page.end()) < 0) {
      std::printf("gs failed (is Ghostscript installed?)\n");
      status = 1;
    } else {
      const double gs = Median(page);
      const double start = Median(empty);
      std::printf(
          "ghostscript:   the same page, 640 pixels wide, in %.2f ms"
          " (%.2f ms of it start-up, as for an empty page)\n",
          gs * 1000, start * 1000);
      std::printf("ratio screen / gs: %.3f (without gs start-up: %.3f)\n", screen / gs,
                  gs > start ? screen / (gs - start) : 0.0);
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return status;
}
