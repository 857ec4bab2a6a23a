// Helpers every test may use: a temporary folder, console capture, a stream
// of given input, whole-file reads, and a support library (ProgIo) with its
// console captured and its environment fenced off.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "support/checked_string.h"
#include "support/prog_io.h"

namespace vek {

// Readable failure output for checked strings.
template <int N>
void PrintTo(const CheckedString<N>& text, std::ostream* os) {
  *os << '"' << text.c_str() << '"';
}

namespace testing {

/// A directory under $TMPDIR (default /tmp) removed with all it holds.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  /// Writes text to path()/relative (directories made as needed); returns
  /// the full name.
  std::string Write(const std::string& relative, const std::string& text) const;

 private:
  std::string path_;
};

/// Everything a stream receives, held in memory for console checks.
class ConsoleCapture {
 public:
  ConsoleCapture();
  ~ConsoleCapture();
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  std::FILE* stream() { return stream_; }
  /// What the stream received so far.
  std::string Text() const;

 private:
  char* buffer_ = nullptr;
  size_t size_ = 0;
  std::FILE* stream_;
};

/// A stream that reads the given text, for console questions.
class InputText {
 public:
  explicit InputText(const std::string& text);
  ~InputText();
  InputText(const InputText&) = delete;
  InputText& operator=(const InputText&) = delete;

  std::FILE* stream() { return stream_; }
  /// What has not been read yet.
  std::string Rest();

 private:
  std::FILE* stream_;
};

/// The whole file as text; "" when it cannot be read.
std::string ReadWholeFile(const std::string& path);
/// The names of the entries of a folder, sorted.
std::vector<std::string> SortedFileNames(const std::string& folder);

/// A ProgIo with its console captured, a private environment (only `env`
/// is seen) and a trace file in a temporary folder.
struct ProgIoHarness {
  ProgIoHarness();
  /// Initialize as the viewer, with these command-line switches.
  void Init(std::vector<const char*> args = {});
  std::string TracePath() const { return dir.path() + "/trace.tmp"; }

  TempDir dir;
  ConsoleCapture out, err;
  std::map<std::string, std::string> env;
  ProgIo io;
};

/// The status of the ProgramExit that running `action` ends in; -1 when none.
template <typename Action>
int ExitStatus(Action action) {
  try {
    action();
  } catch (const ProgramExit& exit) {
    return exit.status;
  }
  return -1;
}

/// A test of the support library on an initialised ProgIoHarness.
class SupportTest : public ::testing::Test {
 protected:
  void SetUp() override { h.Init(); }
  ProgIoHarness h;
  ProgIo& io = h.io;
};

}  // namespace testing
}  // namespace vek
