/*
 * Runs a description file through the interpreter and gathers what it did as comparable text. Run
 * starts the modules with a command line, opens the main file, checks the header and interprets
 * the commands; a ProgramExit on the way becomes an exit status. Afterwards the device log, the
 * errors, the console text and a summary of the context are collected, with the file's directory
 * replaced, so results do not depend on where the test ran. RunDescription does this for commands
 * given as a string.
 */
#include "tests/support/interpreter_fixture.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "interpreter/command_loop.h"
#include "interpreter/includes_macros.h"
#include "interpreter/parameters.h"
#include "support/prog_io.h"

namespace vek::testing {
namespace {

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  // An empty search text is found at any position, so the loop would not end.
  if (from.empty()) return;
  // The search goes on behind the inserted text, so a replacement that contains the searched text
  // is not replaced again.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// The directory part of a path, with its final slash.
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  // The slash is kept: "a/b.vek" gives "a/". A bare file name gives "", which ReplaceAll then
  // leaves alone.
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ShowDirectory(std::string text, const std::string& directory) {
  ReplaceAll(text, directory, "<dir>/");
  return text;
}

}  // namespace

const char* const kTestHeader =
    "VekFile\n"
    "Level=3\n"
    "Model=* Test model\n"
    "Date=19990911\n"
    "Author=Tester\n"
    "EndOfHeader\n";

namespace {

// What the run left in the context: the header values and the diagram
// table, which the device log does not show (caption lines, for one).
std::string Summary(const Context& c) {
  char line[4096];
  std::snprintf(line, sizeof line, "model \"%s\" date \"%s\" authors \"%s\" language %c\n",
                c.header.ModelName.c_str(), c.header.ModelDate.c_str(),
                c.header.AuthorNames.c_str(), c.options.Language);
  std::string text = line;
  // The table is used from index 1; the entry at DiagramCount is included.
  for (int i = 1; i <= c.diagrams.DiagramCount; ++i) {
    const DiagramRecord& d = c.diagrams.DiagramTable[i];
    std::snprintf(line, sizeof line,
                  "diagram \"%s\" page %d at %d,%d size %dx%d captions %d longest %.4f\n",
                  d.label.c_str(), d.page, d.x, d.y, d.wdt, d.hgt, d.lines, d.len);
    text += line;
  }
  return text;
}

}  // namespace

std::string InterpreterRun::Golden() const {
  std::string text = "header " + std::to_string(headerOk) + "\n" + log + summary;
  std::istringstream lines(console);
  for (std::string line; std::getline(lines, line);) text += "console: " + line + "\n";
  // The exit line appears only for a run that ended in a ProgramExit, so the golden text of a
  // normal run has none.
  if (exitStatus >= 0) text += "exit " + std::to_string(exitStatus) + "\n";
  return text;
}

Interpreter::Interpreter(DeviceFactory makeDevice) {
  device = makeDevice ? makeDevice(c) : std::make_unique<RecordingDevice>(c);
  c.device = device.get();
  c.program.ProgramName.Set("VekToPs");
  // Output and error messages share one capture and therefore keep their order relative to each
  // other.
  c.io.out = console_.stream();
  c.io.err = console_.stream();
  env["TRACEFILE"] = scratch_.path() + "/trace.tmp";
  c.io.getenv = [this](const char* name) -> const char* {
    auto it = env.find(name);
    // An entry in env wins, for TMPDIR too; the real environment is asked for TMPDIR alone, and
    // only when env has no such entry.
    if (it != env.end()) return it->second.c_str();
    if (std::string(name) == "TMPDIR") return std::getenv("TMPDIR");
    return nullptr;
  };
}

Interpreter::~Interpreter() {
  // A run that stopped early can leave the main file open. The pointer is cleared so that the
  // cleanup below does not meet a closed stream.
  if (c.files.mainFile.stream != nullptr) std::fclose(c.files.mainFile.stream);
  c.files.mainFile.stream = nullptr;
  // The macro directory goes whatever mode the test ran in.
  c.io.TestMode = 0;
  DeleteMacroFiles(c);
}

void Interpreter::Start(const std::vector<std::string>& args) {
  std::vector<const char*> argv = {"VekToPs"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  // argv ends in a null pointer that argc does not count: one argument gives three entries and
  // argc 2.
  argv.push_back(nullptr);
  const int argc = static_cast<int>(argv.size()) - 1;
  InitializeVekLGlbl(c, argc, argv.data());
  ScanProgramParameters(c, argc, argv.data());
}

std::string Interpreter::Console() const { return console_.Text(); }

InterpreterRun Interpreter::Run(const std::string& path, const std::vector<std::string>& args,
                                const std::function<void(Context&)>& beforeRun) {
  InterpreterRun run;
  std::vector<std::string> commandLine = {path};
  commandLine.insert(commandLine.end(), args.begin(), args.end());
  try {
    Start(commandLine);
    // The hook comes after the parameter scan, so it can override what the command line set, but
    // before the defaults are reset and the file is opened.
    if (beforeRun) beforeRun(c);
    ResetDefaults(c, 1);
    c.run.NoDiagramOpen = 1;
    c.files.mainFile.stream = std::fopen(c.files.mainFile.name.c_str(), "r");
    if (c.files.mainFile.stream == nullptr) {
      c.io.StopProgram("File %s absent", c.files.mainFile.name.c_str());
    }
    run.headerOk = StartGlobalDataFileOk(c);
    // A refused header skips both the commands and the closing of a diagram; the results below are
    // still collected.
    if (run.headerOk) {
      InterpretCommands(c, c.files.mainFile);
      NextDiagram(c, c.files.mainFile, 0);
    }
  } catch (const ProgramExit& exit) {
    run.exitStatus = exit.status;
  }
  // Collected outside the try block, so a run that a ProgramExit cut short still shows its calls
  // and messages up to that point.
  const std::string directory = DirectoryOf(path);
  run.log = ShowDirectory(device->Log(), directory);
  for (const std::string& error : device->errors) {
    run.errors.push_back(ShowDirectory(error, directory));
  }
  run.console = ShowDirectory(Console(), directory);
  run.summary = Summary(c);
  return run;
}

InterpreterRun RunDescription(const TempDir& dir, const std::string& commands,
                              const std::vector<std::string>& args,
                              const std::function<void(Context&)>& beforeRun) {
  const std::string path = dir.Write("main.vek", std::string(kTestHeader) + commands);
  Interpreter interpreter;
  // The result holds copies of the texts, so it outlives the interpreter, which is destroyed on
  // return.
  return interpreter.Run(path, args, beforeRun);
}

std::vector<std::string> ArgsFromHeader(const std::string& path) {
  std::vector<std::string> args;
  std::istringstream lines(ReadWholeFile(path));
  for (std::string line; std::getline(lines, line);) {
    std::string upper;
    // The upper-case copy serves the matching only; the words are cut from the original line at
    // the same offset and keep their letter case. "  *args LANG d" is found at 2 and gives "LANG"
    // and "d".
    for (char ch : line) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (upper.find("ENDOFHEADER") != std::string::npos) break;
    const size_t start = upper.find_first_not_of(' ');
    // The test for a blank line must come first: compare throws for a start beyond the text.
    if (start == std::string::npos || upper.compare(start, 5, "*ARGS") != 0) continue;
    std::istringstream words(line.substr(start + 5));
    for (std::string word; words >> word;) args.push_back(word);
  }
  return args;
}

}  // namespace vek::testing
