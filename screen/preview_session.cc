#include "screen/preview_session.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <string>
#include <utility>
#include <vector>

#include "screen/backend.h"
#include "screen/screen_device.h"
#include "state/state.h"
#include "support/string_editing.h"

namespace vek {

namespace {

using Clock = std::chrono::steady_clock;

/// The loop waits without end: the window's events and the watch wake it.
constexpr int kWaitWithoutEnd = -1;
/// The help topic of the preview in the viewer's help file.
constexpr const char* kHelpTopic = "The page preview";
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
    case '?':
    case preview_key::kF1:
      return PreviewAction::kHelp;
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
    case 'D':
      return PreviewAction::kDiagramView;
    case 'H':
      return PreviewAction::kHelp;
    case 'Q':
      return PreviewAction::kQuit;
    default:
      return PreviewAction::kNone;
  }
}

PreviewExit RunPreview(PreviewWindow& window, PagePreview& preview, const std::string& path,
                       FileWatch& watch, PreviewLoopExtras* extras) {
  SourceLink ownLink;
  SourceLink& link = extras != nullptr && extras->link != nullptr ? *extras->link : ownLink;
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
      link.Draw(picture.get(), preview);
      window.ShowPicture(picture.get(), link.Title(preview, path));
      // After a zoom the page was shown scaled at once; now sharp.
      dirty = preview.Sharpen();
      if (dirty) continue;
    }
    // Built anew each time: a handler may have added or removed a source.
    WakeSources wake = extras != nullptr ? extras->wake : WakeSources();
    wake.Add(watch.descriptor());
    // The listening socket and its open connections: they change as the
    // channel accepts and closes.
    for (const int fd : link.channel().Fds()) wake.Add(fd);
    // The pages beside the current one are rendered while nothing waits.
    const bool idleWork = preview.HasIdleWork();
    const PreviewInput input = window.WaitInputOrWake(idleWork ? 0 : kWaitWithoutEnd, wake);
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
      case PreviewInput::Kind::kClick:
        if (link.Click(preview, input.x, input.y)) return PreviewExit::kEdit;
        break;
      case PreviewInput::Kind::kKey: {
        if (link.HandleKey(input.key, preview)) {
          dirty = true;
          break;
        }
        const PreviewAction action = ActionForKey(input.key);
        if (action == PreviewAction::kQuit) return PreviewExit::kQuit;
        if (action == PreviewAction::kStepView) return PreviewExit::kStepView;
        if (action == PreviewAction::kEdit) return PreviewExit::kEdit;
        if (action == PreviewAction::kHelp) return PreviewExit::kHelp;
        dirty = ApplyAction(action, preview) || dirty;
        break;
      }
      case PreviewInput::Kind::kNone:
        if (idleWork) preview.DoIdleWork();
        break;
    }
    if (extras != nullptr && extras->wake.Dispatch()) dirty = true;
    if (link.ShowChannelLines(preview)) dirty = true;
    if (const FileChange change = watch.Changes(); change != FileChange::kNone) {
      AwaitWholeSave(watch, change);
      // The new current page is drawn and shown before the next input.
      preview.Reload();
      link.Reloaded(preview);
      WatchConversion(watch, preview, path);
      if (extras != nullptr && extras->afterReload) extras->afterReload();
      dirty = true;
    }
  }
}

PreviewExit RunPreview(PreviewWindow& window, PagePreview& preview, const std::string& path,
                       FileWatch& watch, SourceLink& link) {
  PreviewLoopExtras extras;
  extras.link = &link;
  return RunPreview(window, preview, path, watch, &extras);
}

std::vector<std::string> FilesToWatch(const std::string& path,
                                      const std::vector<std::string>& inputFiles,
                                      const std::vector<std::string>& kept) {
  std::vector<std::string> files{path};
  for (const std::vector<std::string>* list : {&inputFiles, &kept}) {
    for (const std::string& file : *list) {
      if (std::find(files.begin(), files.end(), file) == files.end()) files.push_back(file);
    }
  }
  return files;
}

// The files an include names that were not found ("File <parts/x.vek> not
// found"): the conversion read nothing of them, and the watch must see
// them come.
std::vector<std::string> MissingIncludes(const std::vector<Diagnostic>& errors) {
  constexpr const char* kFront = "File <";
  constexpr const char* kBack = "> not found";
  std::vector<std::string> names;
  for (const Diagnostic& error : errors) {
    const std::string& text = error.text;
    const size_t back = text.rfind(kBack);
    if (text.rfind(kFront, 0) != 0 || back == std::string::npos ||
        back + std::strlen(kBack) != text.size()) {
      continue;
    }
    names.push_back(text.substr(std::strlen(kFront), back - std::strlen(kFront)));
  }
  return names;
}

void WatchConversion(FileWatch& watch, const PagePreview& preview, const std::string& path) {
  std::vector<std::string> kept;
  if (!preview.errors().empty()) {
    kept = watch.files();
    for (const std::string& missing : MissingIncludes(preview.errors())) kept.push_back(missing);
  }
  watch.Watch(FilesToWatch(path, preview.inputFiles(), kept));
}

void WriteErrorLines(std::FILE* out, const std::vector<Diagnostic>& errors) {
  for (const Diagnostic& error : errors) {
    std::fprintf(out, "%s:%ld:%d: error: %s\n", EscapeControlBytes(error.file).c_str(),
                 std::max(1L, error.line), std::max(1, error.column),
                 EscapeControlBytes(error.text).c_str());
  }
  std::fflush(out);
}

PreviewMode::PreviewMode(Context& c, ScreenDevice& screen, PreviewWindow& window,
                         std::string path, DocumentSource source, long startLine)
    : c_(c),
      screen_(screen),
      window_(window),
      path_(std::move(path)),
      preview_(std::move(source)),
      startLine_(startLine) {
  extras_.afterReload = [this] { ReportErrors(); };
  extras_.link = &link_;
}

void PreviewMode::Reload() {
  watch_.Forget();  // saves made while the step view or the editor ran
  preview_.Reload();
  link_.Reloaded(preview_);
  WatchConversion(watch_, preview_, path_);
  ReportErrors();
}

void PreviewMode::OpenChannel() {
  std::string reason;
  if (!link_.OpenChannel(path_, c_.io.Environment("XDG_RUNTIME_DIR"), c_.io.Environment("TMPDIR"),
                         reason)) {
    // The preview works without; only an editor cannot lead it.
    std::fprintf(c_.io.err, "vekdraw: no line channel: %s\n", reason.c_str());
  }
}

void PreviewMode::ReportErrors() {
  editors_.Reap();
  WriteErrorLines(c_.io.err, preview_.errors());
  screen_.viewer().previewHadErrors = !preview_.errors().empty();
}

void PreviewMode::Edit() {
  // The first error's file and line; the description's first line when
  // there is no error or it names no line.
  std::string file = path_;
  long line = 1;
  if (link_.TakeEditTarget(file, line)) {
    // The diagram clicked on.
  } else if (!preview_.bannerErrors().empty()) {
    const Diagnostic& error = preview_.bannerErrors().front();
    if (!error.file.empty()) file = error.file;
    if (error.line > 0) line = std::min<long>(error.line, INT32_MAX);
  }
  const std::vector<std::string> command = EditorCommand(c_, file.c_str(), static_cast<int>(line));
  std::string notice;
  if (command.empty()) {
    notice = std::string("No editor: put ") + kEditorProgram +
             " beside VekDraw or on PATH, or set VISUAL or EDITOR";
  } else {
    const EditorStart start = PlanEditorStart(
        command, SplitWords(c_.io.GetSymbol(kTerminalVariable)), isatty(STDIN_FILENO) != 0);
    std::fprintf(c_.io.out, "Command:<%s>\n", JoinWords(start.argv).c_str());
    const std::string failure = editors_.Start(start);
    notice = failure.empty() ? "Editor started: " + JoinWords(start.argv) +
                                   " (every save is shown here)"
                             : failure;
  }
  std::fprintf(c_.io.out, "%s\n", notice.c_str());
  std::fflush(c_.io.out);
  preview_.SetNotice(notice);
}

bool PreviewMode::Show(int diagram) {
  Reload();
  if (diagram > 0) preview_.ShowDiagram(diagram);
  if (!visited_) {
    visited_ = true;
    OpenChannel();
    if (startLine_ > 0 && !link_.ShowLine(preview_, path_, startLine_)) {
      std::fprintf(c_.io.err, "vekdraw: -line=%ld: %s has no diagram to show\n", startLine_,
                   path_.c_str());
    }
  }
  for (;;) {
    switch (RunPreview(window_, preview_, path_, watch_, &extras_)) {
      case PreviewExit::kQuit:
        return false;
      case PreviewExit::kStepView:
        return true;
      case PreviewExit::kEdit:
        Edit();
        break;
      case PreviewExit::kHelp:
        screen_.dialogue().ShowHelpTopic(kHelpTopic);
        break;
    }
  }
}

void InstallPagePreview(Context& c, ScreenDevice& screen, std::vector<std::string> switches,
                        long startLine) {
  PreviewWindow* window = screen.backend().previewWindow();
  if (window == nullptr) return;
  // Made at the first visit: only then is the description's name final.
  std::shared_ptr<PreviewMode> mode;
  screen.viewer().showPreview = [&c, &screen, window, switches = std::move(switches), mode,
                                 startLine]() mutable {
    if (!mode) {
      const std::string path = c.files.mainFile.name.c_str();
      // One renderer for every conversion of the visit and the ones after
      // it: each keeps what it can of the one before.
      mode = std::make_shared<PreviewMode>(
          c, screen, *window, path,
          RendererSource{std::make_shared<DocumentRenderer>(path, switches)}, startLine);
    }
    return mode->Show(std::abs(static_cast<int>(c.diagrams.DiagramNumber)));
  };
}

}  // namespace vek
