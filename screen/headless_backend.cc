// The screen without a window: keys come from a script, the screen goes to
// PNG files when the script asks for a snapshot. Tests and batch runs of
// the viewer use it; the page preview draws into a picture of a fixed size
// and takes its keys from the same script.
#include <cairo.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "screen/backend.h"
#include "screen/png_writer.h"
#include "screen/preview_window.h"
#include "screen/raster.h"
#include "screen/wake_sources.h"

namespace vek {

namespace {

/// What NextKey gives for a click of the script (no key has this code).
constexpr int kClickMark = -2;
/// What NextKey gives for the script's \w: "wait for a wake source", not a key.
constexpr int kWoken = -3;

class HeadlessBackend : public ScreenBackend, public PreviewWindow {
 public:
  HeadlessBackend(std::string script, std::string snapshotPrefix, int pictureWidth,
                  int pictureHeight)
      : script_(std::move(script)),
        prefix_(std::move(snapshotPrefix)),
        pictureWidth_(pictureWidth),
        pictureHeight_(pictureHeight) {}

  void Present(const Raster&) override {}

  // Nobody types ahead: the script's keys answer the viewer's waits one by
  // one, so a script means the same whatever the description polls.
  bool KeyPressed() override { return false; }

  int WaitKey(const Raster& raster) override {
    // The step view has no pointer and no wake sources: a click or a wait
    // of the script is passed over.
    int code = kClickMark;
    while (code == kClickMark || code == kWoken) code = NextKey([&] { Snapshot(raster); });
    return code;
  }

  void Beep(int, int) override {}
  void Leave() override {}
  PreviewWindow* previewWindow() override { return this; }

  int PictureWidth() override { return pictureWidth_; }
  int PictureHeight() override { return pictureHeight_; }
  void ShowPicture(cairo_surface_t* picture, const std::string&) override { picture_ = picture; }

  PreviewInput WaitInput(int) override { return NextInput(nullptr); }

  PreviewInput WaitInputOrWake(int, const WakeSources& wake) override {
    return NextInput(&wake);
  }

 private:
  /// How long a \w waits at most for a wake source.
  static constexpr int kWakeWaitMilliseconds = 5000;

  PreviewInput NextInput(const WakeSources* wake) {
    PreviewInput input;
    input.key = NextKey([&] { SnapshotPicture(); });
    if (input.key == kWoken) {
      if (wake != nullptr) wake->Wait(kWakeWaitMilliseconds);
      return {};
    }
    if (input.key == kClickMark) {
      input.kind = PreviewInput::Kind::kClick;
      input.key = 0;
      input.x = clickX_;
      input.y = clickY_;
      return input;
    }
    input.kind = input.key == key::kEnd ? PreviewInput::Kind::kClosed : PreviewInput::Kind::kKey;
    return input;
  }

  // The next key of the script; `snapshot` answers each \p on the way; a
  // \w gives kWoken.
  template <typename Snap>
  int NextKey(Snap snapshot) {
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
          snapshot();
          break;
        case 'w':
          return kWoken;
        case 'c':
          if (TakeClick()) return kClickMark;
          --next_;
          return '\\';
        default:
          // Not an escape: the backslash is a key of its own.
          --next_;
          return '\\';
      }
    }
    return key::kEnd;
  }

  // "X,Y;" after \c: the click's picture pixel. Anything else leaves the
  // script where it was.
  bool TakeClick() {
    int x = 0;
    int y = 0;
    int length = 0;
    if (std::sscanf(script_.c_str() + next_, "%5d,%5d;%n", &x, &y, &length) != 2 || length == 0 ||
        x < 0 || y < 0) {
      return false;
    }
    clickX_ = x;
    clickY_ = y;
    next_ += static_cast<size_t>(length);
    return true;
  }

  std::string NextSnapshotPath() { return prefix_ + std::to_string(++snapshots_) + ".png"; }

  void Snapshot(const Raster& raster) {
    const std::string path = NextSnapshotPath();
    if (!WritePalettePng(path, Raster::kWidth, Raster::kHeight, raster.Pixels(),
                         raster.PaletteRgb())) {
      std::fprintf(stderr, "Cannot write the screen to %s\n", path.c_str());
    }
  }

  // The preview as last shown; nothing shown yet writes no file.
  void SnapshotPicture() {
    if (picture_ == nullptr) return;
    const std::string path = NextSnapshotPath();
    if (cairo_surface_write_to_png(picture_, path.c_str()) != CAIRO_STATUS_SUCCESS) {
      std::fprintf(stderr, "Cannot write the preview to %s\n", path.c_str());
    }
  }

  std::string script_;
  std::string prefix_;
  int pictureWidth_;
  int pictureHeight_;
  cairo_surface_t* picture_ = nullptr;  // owned by the preview's loop
  size_t next_ = 0;
  double clickX_ = 0;
  double clickY_ = 0;
  int snapshots_ = 0;
};

}  // namespace

std::unique_ptr<ScreenBackend> MakeHeadlessBackend(const std::string& script,
                                                   const std::string& snapshotPrefix,
                                                   int pictureWidth, int pictureHeight) {
  return std::make_unique<HeadlessBackend>(script, snapshotPrefix, pictureWidth, pictureHeight);
}

}  // namespace vek
