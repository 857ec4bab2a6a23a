// libFuzzer target: the page preview, in process and without a window, on
// a script of inputs and the texts a description is saved with. The input
// is the script, a NUL byte, then the description's versions, each after
// a NUL: the first is the description at the start, the others are saved
// over it in turn while the preview runs (without a NUL the input is all
// description and the script turns through its pages). The real
// conversion renders the pages and the real file watch sees each save.
//
// Each byte of the script is one input:
//   1 to 6   Home, End, Page Up, Page Down, Left, Right
//   7        the wheel (the next two bytes give the pointer, the first's
//            lowest bit the direction)
//   8        a drag (the next two bytes, as signed, give the move)
//   9        a new window size (the next two bytes give width and height)
//   10       the description saved with its next version
//   11       a click (the next two bytes give the pointer)
//   others   that key (n, p, +, -, 0, q, P, E, D, Escape, ...)
// A key that leaves the preview (quit, the step view, the editor) is
// followed, as the viewer would be, by the preview shown again.
#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "export/rendered_document.h"
#include "screen/file_watch.h"
#include "screen/page_preview.h"
#include "screen/preview_session.h"
#include "screen/source_link.h"
#include "screen/preview_window.h"
#include "tests/fuzz/fuzz_folder.h"

namespace {

/// Inputs of one run, so that a long script stays quick.
constexpr size_t kMaxInputs = 64;

class ScriptedWindow : public vek::PreviewWindow {
 public:
  ScriptedWindow(const std::string& script, std::function<void()> save)
      : script_(script), save_(std::move(save)) {}

  bool done() const { return at_ >= script_.size() || inputs_ >= kMaxInputs; }

  int PictureWidth() override { return width_; }
  int PictureHeight() override { return height_; }
  void ShowPicture(cairo_surface_t* picture, const std::string&) override {
    // What a window does with the picture: read its pixels.
    cairo_surface_flush(picture);
    const unsigned char* pixels = cairo_image_surface_get_data(picture);
    const int rows = cairo_image_surface_get_height(picture);
    const int stride = cairo_image_surface_get_stride(picture);
    unsigned sum = 0;
    for (int row = 0; pixels != nullptr && row < rows; row += 7) sum += pixels[row * stride];
    shown_ += sum;
  }

  vek::PreviewInput WaitInput(int) override {
    using Kind = vek::PreviewInput::Kind;
    if (done()) return {Kind::kClosed};
    ++inputs_;
    const auto code = static_cast<unsigned char>(script_[at_++]);
    switch (code) {
      case 1: case 2: case 3: case 4: case 5: case 6:
        return {Kind::kKey, vek::preview_key::kHome + (code - 1)};
      case 7: {
        const int x = Next(), y = Next();
        return {Kind::kWheel, 0, static_cast<double>(x % width_), static_cast<double>(y % height_),
                0, (x & 1) != 0 ? 1.0 : -1.0};
      }
      case 8: {
        const auto dx = static_cast<int8_t>(Next()), dy = static_cast<int8_t>(Next());
        return {Kind::kDrag, 0, 0, 0, static_cast<double>(dx), static_cast<double>(dy)};
      }
      case 9:
        width_ = 1 + Next() * 2;
        height_ = 1 + Next() * 2;
        return {Kind::kResized};
      case 10:
        save_();
        return {Kind::kNone};
      case 11: {
        const int x = Next(), y = Next();
        vek::PreviewInput click{Kind::kClick};
        click.x = x % width_;
        click.y = y % height_;
        return click;
      }
      default:
        return {Kind::kKey, code};
    }
  }

 private:
  int Next() { return at_ < script_.size() ? static_cast<unsigned char>(script_[at_++]) : 0; }

  std::string script_;
  std::function<void()> save_;
  size_t at_ = 0;
  size_t inputs_ = 0;
  unsigned shown_ = 0;
  int width_ = 160;
  int height_ = 120;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const vek::fuzz::PrivateFolder folder;
  folder.Clear();
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts;
  for (size_t start = 0;;) {
    const size_t end = input.find('\0', start);
    parts.push_back(input.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // Without a NUL: all description, and the pages turned.
  const std::string script = parts.size() > 1 ? parts[0] : std::string("n\x02p\x01+-0\x09\x40\x30");
  std::vector<std::string> versions(parts.size() > 1 ? parts.begin() + 1 : parts.begin(),
                                    parts.end());
  folder.Write("f.vek", versions[0].data(), versions[0].size());
  const std::string path = folder.path() + "/f.vek";
  size_t saved = 0;
  auto save = [&] {
    const std::string& text = versions[++saved % versions.size()];
    folder.Write("f.vek", text.data(), text.size());
  };

  folder.InFolder([&] {
    vek::PagePreview preview([&] { return vek::RenderDocument(path, {}); });
    vek::FileWatch watch;
    preview.Reload();
    watch.Watch(preview.inputFiles());
    ScriptedWindow window(script, save);
    // A click on a diagram ends the loop for the editor; the fuzzer goes on.
    vek::SourceLink link;
    std::string file;
    long line = 0;
    while (!window.done()) {
      vek::RunPreview(window, preview, path, watch, link);
      link.TakeEditTarget(file, line);
    }
    return 0;
  });
  return 0;
}
