#include "screen/preview_session.h"

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "screen/backend.h"
#include "screen/screen_device.h"
#include "state/state.h"

namespace vek {

namespace {

using Clock = std::chrono::steady_clock;

/// How long the loop waits for input before it looks at the file watch.
constexpr int kWatchMilliseconds = 20;
/// A file written whole may be one of several that a save writes at once:
/// the conversion waits until the folders were quiet this long.
constexpr int kQuietMilliseconds = 5;
/// A file created or removed and not written within this time is read as
/// it stands (removed for good, or written by a very slow hand).
constexpr auto kUnderWayLimit = std::chrono::milliseconds(250);
constexpr double kWheelZoomStep = 1.15;

bool ApplyAction(PreviewAction action, PagePreview& preview) {
  switch (action) {
    case PreviewAction::kNext:
      preview.NextPage();
      return true;
    case PreviewAction::kPrevious:
      preview.PreviousPage();
      return true;
    case PreviewAction::kFirst:
      preview.FirstPage();
      return true;
    case PreviewAction::kLast:
      preview.LastPage();
      return true;
    case PreviewAction::kZoomIn:
      preview.ZoomIn();
      return true;
    case PreviewAction::kZoomOut:
      preview.ZoomOut();
      return true;
    case PreviewAction::kFit:
      preview.Fit();
      return true;
    default:
      return false;
  }
}

// Waits until the save that `change` reported is whole: no file of it
// created or removed and not yet written, nothing more for a moment. An
// editor that saves by rename or in place is done at its last close or
// rename; one that removes the file and writes it anew, at the close.
void AwaitWholeSave(FileWatch& watch, FileChange change) {
  const Clock::time_point deadline = Clock::now() + kUnderWayLimit;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    if (change == FileChange::kUnderWay) {
      watch.WaitEvent(static_cast<int>(left));
      change = watch.Changes();
      continue;
    }
    if (!watch.WaitEvent(kQuietMilliseconds)) break;
    if (watch.Changes() == FileChange::kUnderWay) change = FileChange::kUnderWay;
  }
  watch.Forget();
}

}  // namespace

PreviewAction ActionForKey(int key) {
  switch (key) {
    case ' ':
    case preview_key::kPageDown:
    case preview_key::kRight:
      return PreviewAction::kNext;
    case key::kBackspace:
    case preview_key::kPageUp:
    case preview_key::kLeft:
      return PreviewAction::kPrevious;
    case preview_key::kHome:
      return PreviewAction::kFirst;
    case preview_key::kEnd:
      return PreviewAction::kLast;
    case '+':
    case '=':
      return PreviewAction::kZoomIn;
    case '-':
      return PreviewAction::kZoomOut;
    case '0':
      return PreviewAction::kFit;
    case key::kEscape:
      return PreviewAction::kQuit;
    default:
      break;
  }
  if (key < 0 || key > 0xFF) return PreviewAction::kNone;
  switch (std::toupper(key)) {
    case 'E':
      return PreviewAction::kEdit;
    case 'P':
      return PreviewAction::kStepView;
    case 'Q':
      return PreviewAction::kQuit;
    default:
      return PreviewAction::kNone;
  }
}

PreviewExit RunPreview(PreviewWindow& window, PagePreview& preview, const std::string& path,
                       FileWatch& watch) {
  SurfacePtr picture;
  bool dirty = true;
  for (;;) {
    const int width = window.PictureWidth();
    const int height = window.PictureHeight();
    if (!picture || width != preview.width() || height != preview.height()) {
      preview.Resize(width, height);
      picture.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, preview.width(),
                                               preview.height()));
      dirty = true;
    }
    if (dirty) {
      preview.Draw(picture.get());
      window.ShowPicture(picture.get(), preview.Title(path));
      // After a zoom the page was shown scaled at once; now sharp.
      dirty = preview.Sharpen();
      if (dirty) continue;
    }
    // The pages beside the current one are rendered while nothing waits.
    const bool idleWork = preview.HasIdleWork();
    const PreviewInput input = window.WaitInput(idleWork ? 0 : kWatchMilliseconds);
    switch (input.kind) {
      case PreviewInput::Kind::kClosed:
        return PreviewExit::kQuit;
      case PreviewInput::Kind::kResized:
        dirty = true;
        break;
      case PreviewInput::Kind::kWheel:
        preview.ZoomAt(std::pow(kWheelZoomStep, input.dy), input.x, input.y);
        dirty = true;
        break;
      case PreviewInput::Kind::kDrag:
        preview.Pan(input.dx, input.dy);
        dirty = true;
        break;
      case PreviewInput::Kind::kKey: {
        const PreviewAction action = ActionForKey(input.key);
        if (action == PreviewAction::kQuit) return PreviewExit::kQuit;
        if (action == PreviewAction::kStepView) return PreviewExit::kStepView;
        if (action == PreviewAction::kEdit) return PreviewExit::kEdit;
        dirty = ApplyAction(action, preview) || dirty;
        break;
      }
      case PreviewInput::Kind::kNone:
        if (idleWork) preview.DoIdleWork();
        break;
    }
    if (const FileChange change = watch.Changes(); change != FileChange::kNone) {
      AwaitWholeSave(watch, change);
      // The new current page is drawn and shown before the next input.
      preview.Reload();
      watch.Watch(preview.inputFiles());
      dirty = true;
    }
  }
}

PreviewMode::PreviewMode(Context& c, ScreenDevice& screen, PreviewWindow& window,
                         std::string path, DocumentSource source)
    : c_(c),
      screen_(screen),
      window_(window),
      path_(std::move(path)),
      preview_(std::move(source)) {}

void PreviewMode::Reload() {
  watch_.Forget();  // saves made while the step view or the editor ran
  preview_.Reload();
  watch_.Watch(preview_.inputFiles());
}

void PreviewMode::Edit() {
  // The first error's file and line; the description's first line when
  // there is no error or it names no line.
  std::string file = path_;
  long line = 1;
  if (!preview_.bannerErrors().empty()) {
    const Diagnostic& error = preview_.bannerErrors().front();
    if (!error.file.empty()) file = error.file;
    if (error.line > 0 && error.line <= INT16_MAX) line = error.line;
  }
  SourcePosition& position = screen_.viewer().editPosition;
  position.fileName.Set(&c_.io, file.c_str());
  position.lineNumber = static_cast<int16_t>(line);
  screen_.dialogue().EditVekFile();
  Reload();
}

bool PreviewMode::Show() {
  Reload();
  for (;;) {
    switch (RunPreview(window_, preview_, path_, watch_)) {
      case PreviewExit::kQuit:
        return false;
      case PreviewExit::kStepView:
        return true;
      case PreviewExit::kEdit:
        Edit();
        break;
    }
  }
}

void InstallPagePreview(Context& c, ScreenDevice& screen, std::vector<std::string> switches) {
  PreviewWindow* window = screen.backend().previewWindow();
  if (window == nullptr) return;
  // Made at the first visit: only then is the description's name final.
  std::shared_ptr<PreviewMode> mode;
  screen.viewer().showPreview = [&c, &screen, window, switches = std::move(switches),
                                 mode]() mutable {
    if (!mode) {
      const std::string path = c.files.mainFile.name.c_str();
      // One renderer for every conversion of the visit and the ones after
      // it: each keeps what it can of the one before.
      mode = std::make_shared<PreviewMode>(
          c, screen, *window, path,
          RendererSource{std::make_shared<DocumentRenderer>(path, switches)});
    }
    return mode->Show();
  };
}

}  // namespace vek
