#include "lsp/analysis.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <regex>
#include <sstream>

#include "device/error_lines.h"
#include "lsp/document_index.h"
#include "lsp/overlay_file_system.h"
#include "page/page_conversion.h"
#include "page/page_device.h"
#include "state/state.h"

namespace vek::lsp {

namespace {

// The page stream of an analysis goes nowhere: only the reports count.
using NullCanvas = IgnoringCanvas;

// The page device with two more eyes: every report with the editor's
// position of it, and after each D command the points it defined. The
// second hangs on the key poll between commands, which the page device
// otherwise turns off.
class AnalysisDevice : public PageDevice {
 public:
  AnalysisDevice(Context& c, PageCanvas* canvas, Analysis& out)
      : PageDevice(c, canvas), c_(c), out_(out) {}

  void InitializeVekLXxxx(int argc, const char* const* argv) override {
    PageDevice::InitializeVekLXxxx(argc, argv);
    c_.run.NoKeyPolling = 0;
  }

  int KeyPressed() override {
    const SourcePosition& at = c_.reader.source;
    if (at.command == 'D' && c_.macros.ActiveMacros.empty()) {
      for (int i = 0; i < kPointCount; ++i) {
        const PointEntry& entry = c_.unit.points[static_cast<size_t>(i)];
        if (entry.defined == 0) continue;
        // Only the letters this line names; a D line names its target
        // right after the sub-command.
        const std::string text = at.lineText.c_str();
        const char letter = static_cast<char>('A' + i);
        if (NamesTarget(text, letter)) {
          out_.points.push_back(PointValue{at.fileName.c_str(), at.lineNumber, letter, entry});
        }
      }
    }
    return 0;
  }

  void ReportError(const char* message) override {
    const EditorPosition at = EditorPositionOf(c_);
    out_.diagnostics.push_back(Diagnostic{at.fileName, at.line, at.column, message, false});
    PageDevice::ReportError(message);
  }

 private:
  // Whether the D line `text` defines `letter` (or every point, with *).
  static bool NamesTarget(const std::string& text, char letter) {
    const int at = PointTargetColumn(text);
    if (at < 0) return false;
    const char target =
        static_cast<char>(std::toupper(static_cast<unsigned char>(text[static_cast<size_t>(at)])));
    return target == letter || target == '*';
  }

  Context& c_;
  Analysis& out_;
};

}  // namespace

std::vector<Diagnostic> ParseErrorLines(const std::string& text) {
  static const std::regex kLine("^(.*):([0-9]+):([0-9]+): (error|warning): (.*)$");
  std::vector<Diagnostic> found;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (!std::regex_match(line, match, kLine)) continue;
    // strtol saturates where a number is too long for it; stol would throw.
    const long lineNumber = std::strtol(match[2].str().c_str(), nullptr, 10);
    const long column = std::strtol(match[3].str().c_str(), nullptr, 10);
    found.push_back(Diagnostic{match[1].str(), lineNumber,
                               static_cast<int>(std::min<long>(column, INT32_MAX)), match[5].str(),
                               match[4].str() == "warning"});
  }
  return found;
}

Analysis AnalyzeDescription(const std::string& path, const std::map<std::string, std::string>& open,
                            const std::vector<std::string>& switches) {
  Analysis analysis;
  char* said = nullptr;
  size_t saidSize = 0;
  std::FILE* console = open_memstream(&said, &saidSize);
  char* lines = nullptr;
  size_t linesSize = 0;
  std::FILE* errorLines = open_memstream(&lines, &linesSize);
  // Console questions (there are none in the converter) would read the
  // protocol's input: they read nothing instead.
  std::FILE* input = std::fopen("/dev/null", "r");
  if (console == nullptr || errorLines == nullptr || input == nullptr) {
    if (console != nullptr) std::fclose(console);
    if (errorLines != nullptr) std::fclose(errorLines);
    if (input != nullptr) std::fclose(input);
    std::free(said);
    std::free(lines);
    analysis.exitStatus = 255;
    analysis.stopMessage = "cannot capture the converter's console";
    return analysis;
  }
  {
    auto c = std::make_unique<Context>();
    NullCanvas canvas;
    AnalysisDevice device(*c, &canvas, analysis);
    OverlayFileSystem files(c->io, open);
    c->fileSystem = &files;
    c->io.in = input;
    std::vector<const char*> argv{"vektops", path.c_str()};
    for (const std::string& item : switches) argv.push_back(item.c_str());
    argv.push_back(nullptr);
    analysis.exitStatus = RunPageConversion(*c, device, static_cast<int>(argv.size()) - 1,
                                            argv.data(), console, errorLines);
    for (const std::string& file : c->files.includedFiles) analysis.includedFiles.push_back(file);
  }
  std::fclose(input);
  std::fflush(console);
  const std::string text = said != nullptr ? std::string(said, saidSize) : "";
  std::fclose(console);
  std::free(said);
  std::fflush(errorLines);
  const std::string editorLines = lines != nullptr ? std::string(lines, linesSize) : "";
  std::fclose(errorLines);
  std::free(lines);
  // A rejected header is no report of the device: its errors come only as
  // the lines for editors.
  if (analysis.diagnostics.empty()) analysis.diagnostics = ParseErrorLines(editorLines);
  if (analysis.exitStatus == 255) {
    const size_t end = text.find_last_not_of("\r\n ");
    if (end != std::string::npos) {
      const size_t newline = text.find_last_of("\r\n", end);
      const size_t start = newline == std::string::npos ? 0 : newline + 1;
      analysis.stopMessage = text.substr(start, end + 1 - start);
    }
  }
  return analysis;
}

}  // namespace vek::lsp
