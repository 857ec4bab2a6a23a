// The converter as the browser playground's WebAssembly module: one call
// runs the interpreter of vektops' library once over a description, its
// page stream going both into the PostScript document (the bytes `vektops
// FILE` writes) and into the SVG pages (those of `vektops FILE -o
// NAME.svg`, measured with the URW fonts' tables), and keeps both with the
// errors the run reported, read from its FILE:LINE:COLUMN error lines.
// The description and the document live in emscripten's file system in
// memory, under /playground; nothing leaves the page.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "export/svg_pages.h"
#include "export/urw_metrics.h"
#include "page/diagnostic.h"
#include "page/page_canvas.h"
#include "page/page_conversion.h"
#include "page/page_device.h"
#include "page/page_recording.h"
#include "postscript/postscript_writer.h"
#include "state/state.h"
#include "support/prog_io.h"

namespace {

constexpr const char* kFolder = "/playground";
/// The description's name, as the messages and the document give it.
constexpr const char* kDescription = "playground.vek";
constexpr const char* kDocument = "playground.ps";

/// What one conversion made, handed to JavaScript and freed from there.
struct PlaygroundRun {
  int status = 0;
  std::vector<std::string> pages;
  std::string postscript;
  std::string console;
  std::vector<vek::Diagnostic> diagnostics;
};

bool WriteFile(const char* name, const std::string& text) {
  std::FILE* out = std::fopen(name, "wb");
  if (out == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  return std::fclose(out) == 0 && written;
}

// Everything `stream` holds from its start, the stream closed.
std::string Drained(std::FILE* stream) {
  std::string text;
  if (stream == nullptr) return text;
  std::rewind(stream);
  char block[4096];
  for (size_t got; (got = std::fread(block, 1, sizeof block, stream)) > 0;) text.append(block, got);
  std::fclose(stream);
  return text;
}

std::string ReadFile(const char* name) { return Drained(std::fopen(name, "rb")); }

// Every call of the page stream handed to two canvases in turn.
class BothCanvases : public vek::PageCanvas {
 public:
  BothCanvases(vek::PageCanvas& first, vek::PageCanvas& second) : first_(first), second_(second) {}

  void OpenDocument(const vek::DocumentInfo& info) override {
    first_.OpenDocument(info);
    second_.OpenDocument(info);
  }
  void StartPage(int page) override {
    first_.StartPage(page);
    second_.StartPage(page);
  }
  void SetPageFont(double size, bool bold) override {
    first_.SetPageFont(size, bold);
    second_.SetPageFont(size, bold);
  }
  void PageText(const vek::PlacedText& text) override {
    first_.PageText(text);
    second_.PageText(text);
  }
  void ModelDate(double right, double y, const std::string& date) override {
    first_.ModelDate(right, y, date);
    second_.ModelDate(right, y, date);
  }
  void StartDiagram() override {
    first_.StartDiagram();
    second_.StartDiagram();
  }
  void SetLineWidth(double width) override {
    first_.SetLineWidth(width);
    second_.SetLineWidth(width);
  }
  void SetFillColor(const vek::Rgb& color) override {
    first_.SetFillColor(color);
    second_.SetFillColor(color);
  }
  void Line(vek::Point from, vek::Point to, vek::LineKind kind,
            const vek::DashPattern& dashes) override {
    first_.Line(from, to, kind, dashes);
    second_.Line(from, to, kind, dashes);
  }
  void Curve(const vek::Point (&points)[4], vek::LineKind kind,
             const vek::DashPattern& dashes) override {
    first_.Curve(points, kind, dashes);
    second_.Curve(points, kind, dashes);
  }
  void Path(const vek::PagePath& path, vek::LineKind kind) override {
    first_.Path(path, kind);
    second_.Path(path, kind);
  }
  void DiagramText(const vek::PlacedText& text, bool bold) override {
    first_.DiagramText(text, bold);
    second_.DiagramText(text, bold);
  }
  void CloseDiagram(const vek::PlacedDiagram& diagram) override {
    first_.CloseDiagram(diagram);
    second_.CloseDiagram(diagram);
  }
  void CloseDocument() override {
    first_.CloseDocument();
    second_.CloseDocument();
  }
  void DiscardDocument() override {
    first_.DiscardDocument();
    second_.DiscardDocument();
  }
  /// The messages name the first canvas's document.
  std::string DocumentName() const override { return first_.DocumentName(); }

 private:
  vek::PageCanvas& first_;
  vek::PageCanvas& second_;
};

// The converter's page device drawing at once onto the PostScript writer
// (as vektops' device does) and, through a hold that keeps each diagram
// until it is placed, onto the SVG pages (as the export's conversion does):
// one run of the interpreter makes the document and the pages.
class PlaygroundDevice : public vek::PageDevice {
 public:
  PlaygroundDevice(vek::Context& c, vek::PlacedPainter& pages)
      : PageDevice(c), writer_(c), hold_(pages, ""), both_(writer_, hold_) {
    SetCanvas(&both_);
    writer_.SetOutputName("");
  }

  /// False when a diagram held for the pages could not be kept.
  bool held() const { return hold_.ok(); }

 private:
  void InitializeCanvas() override { writer_.InitializeVekLPost(); }

  vek::PostScriptWriter writer_;
  vek::DiagramHold hold_;
  BothCanvases both_;
};

struct PlaygroundConversion {
  vek::Context c;
  vek::SvgPages pages{std::make_unique<vek::UrwTextMetrics>()};
  PlaygroundDevice device{c, pages};
};

void Convert(PlaygroundRun& run) {
  const char* argv[] = {"vektops", kDescription};
  std::FILE* console = std::tmpfile();
  std::FILE* errorLines = std::tmpfile();
  if (console == nullptr || errorLines == nullptr) {
    if (console != nullptr) std::fclose(console);
    if (errorLines != nullptr) std::fclose(errorLines);
    run.status = 255;
    run.console = "Can't make the console's file in the page's memory\n";
    return;
  }
  std::remove(kDocument);
  std::unique_ptr<PlaygroundConversion> conversion;
  try {
    conversion = std::make_unique<PlaygroundConversion>();
  } catch (const std::bad_alloc&) {
    run.status = vek::StopForLackOfMemory(console, "VekToPs");
  }
  if (conversion != nullptr) {
    run.status = vek::RunPageConversion(conversion->c, conversion->device, 2, argv, console,
                                        errorLines);
    run.pages = conversion->pages.pages();
    if (run.status == 0 && !conversion->device.held()) {
      std::fprintf(console, "Can't write the temporary file of the pages\n");
      run.status = 1;
    }
    conversion.reset();
  }
  run.console = Drained(console);
  run.diagnostics = vek::ParseErrorLines(Drained(errorLines));
  run.postscript = ReadFile(kDocument);
  std::remove(kDocument);
}

}  // namespace

extern "C" {

/// Puts `text` under the relative name `name` beside the description, for
/// its includes (the examples' parts/); false for a name that would reach
/// outside the folder or a file that cannot be written.
int vek_add_file(const char* name, const char* text) {
  const std::string relative = name;
  if (relative.empty() || relative[0] == '/' || relative.find("..") != std::string::npos) return 0;
  mkdir(kFolder, 0700);
  std::string path = std::string(kFolder) + "/";
  for (size_t at = 0; (at = relative.find('/', at)) != std::string::npos; ++at) {
    mkdir((path + relative.substr(0, at)).c_str(), 0700);
  }
  return WriteFile((path + relative).c_str(), text) ? 1 : 0;
}

/// Converts `text` (UTF-8) as the description playground.vek with the
/// creation date `epoch` (seconds since 1970, UTC); never null.
PlaygroundRun* vek_convert(const char* text, const char* epoch) {
  auto run = std::make_unique<PlaygroundRun>();
  // The document takes its permissions from the mask, as on a desktop; the
  // runtime's own mask would leave it unreadable.
  umask(022);
  mkdir(kFolder, 0700);
  if (chdir(kFolder) != 0 || !WriteFile(kDescription, text)) {
    run->status = 255;
    run->console = "Can't write the description into the page's memory\n";
    return run.release();
  }
  setenv("SOURCE_DATE_EPOCH", epoch, 1);
  Convert(*run);
  return run.release();
}

void vek_free(PlaygroundRun* run) { delete run; }
int vek_status(const PlaygroundRun* run) { return run->status; }
const char* vek_console(const PlaygroundRun* run) { return run->console.c_str(); }
int vek_page_count(const PlaygroundRun* run) { return static_cast<int>(run->pages.size()); }
const char* vek_page(const PlaygroundRun* run, int i) { return run->pages[i].c_str(); }
const char* vek_postscript(const PlaygroundRun* run) { return run->postscript.data(); }
int vek_postscript_size(const PlaygroundRun* run) {
  return static_cast<int>(run->postscript.size());
}
int vek_diagnostic_count(const PlaygroundRun* run) {
  return static_cast<int>(run->diagnostics.size());
}
const char* vek_diagnostic_file(const PlaygroundRun* run, int i) {
  return run->diagnostics[i].file.c_str();
}
int vek_diagnostic_line(const PlaygroundRun* run, int i) {
  return static_cast<int>(run->diagnostics[i].line);
}
int vek_diagnostic_column(const PlaygroundRun* run, int i) { return run->diagnostics[i].column; }
const char* vek_diagnostic_text(const PlaygroundRun* run, int i) {
  return run->diagnostics[i].text.c_str();
}
int vek_diagnostic_warning(const PlaygroundRun* run, int i) {
  return run->diagnostics[i].warning ? 1 : 0;
}

}  // extern "C"
