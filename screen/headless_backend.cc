// The screen without a window: keys come from a script, the screen goes to
// PNG files when the script asks for a snapshot. Tests and batch runs of
// the viewer use it.
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "screen/backend.h"
#include "screen/png_writer.h"
#include "screen/raster.h"

namespace vek {

namespace {

class HeadlessBackend : public ScreenBackend {
 public:
  HeadlessBackend(std::string script, std::string snapshotPrefix)
      : script_(std::move(script)), prefix_(std::move(snapshotPrefix)) {}

  void Present(const Raster&) override {}

  // Nobody types ahead: the script's keys answer the viewer's waits one by
  // one, so a script means the same whatever the description polls.
  bool KeyPressed() override { return false; }

  int WaitKey(const Raster& raster) override {
    while (next_ < script_.size()) {
      const char ch = script_[next_++];
      if (ch != '\\' || next_ == script_.size()) return static_cast<unsigned char>(ch);
      switch (script_[next_++]) {
        case 'n':
          return key::kEnter;
        case 'e':
          return key::kEscape;
        case 'b':
          return key::kBackspace;
        case 'x':
          return key::kExtended;
        case '\\':
          return '\\';
        case 'p':
          Snapshot(raster);
          break;
        default:
          // Not an escape: the backslash is a key of its own.
          --next_;
          return '\\';
      }
    }
    return key::kEnd;
  }

  void Beep(int, int) override {}
  void Leave() override {}

 private:
  void Snapshot(const Raster& raster) {
    const std::string path = prefix_ + std::to_string(++snapshots_) + ".png";
    if (!WritePalettePng(path, Raster::kWidth, Raster::kHeight, raster.Pixels(),
                         raster.PaletteRgb())) {
      std::fprintf(stderr, "Cannot write the screen to %s\n", path.c_str());
    }
  }

  std::string script_;
  std::string prefix_;
  size_t next_ = 0;
  int snapshots_ = 0;
};

}  // namespace

std::unique_ptr<ScreenBackend> MakeHeadlessBackend(const std::string& script,
                                                   const std::string& snapshotPrefix) {
  return std::make_unique<HeadlessBackend>(script, snapshotPrefix);
}

}  // namespace vek
