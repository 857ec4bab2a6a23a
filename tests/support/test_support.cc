/*
 * Provides the temporary folders, captured streams and private environment that the tests are
 * built on. Each helper owns its resource and releases it in its destructor. ProgIoHarness ties
 * them together: its constructor connects streams and environment, and Init must follow before the
 * library is used as initialised.
 */
#include "tests/support/test_support.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vek::testing {
namespace {

std::string TemporaryBase() {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as not set.
  return base != nullptr && base[0] != '\0' ? base : "/tmp";
}

}  // namespace

TempDir::TempDir() {
  std::string pattern = TemporaryBase() + "/vektest_XXXXXX";
  // mkdtemp writes the final name into the pattern. On failure path_ stays empty, which tells the
  // destructor to remove nothing.
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Write(const std::string& relative, const std::string& text) const {
  const std::string full = path_ + "/" + relative;
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(full).parent_path(), ignored);
  std::ofstream out(full, std::ios::binary);
  out << text;
  return full;
}

// The buffer and size are declared before the stream, so their initial values are in place before
// open_memstream takes their addresses.
ConsoleCapture::ConsoleCapture() : stream_(open_memstream(&buffer_, &size_)) {}

ConsoleCapture::~ConsoleCapture() {
  // Closing comes first, since it may still write to the buffer that is freed next.
  std::fclose(stream_);
  std::free(buffer_);
}

std::string ConsoleCapture::Text() const {
  // The buffer and its size are up to date only after a flush.
  std::fflush(stream_);
  return std::string(buffer_, size_);
}

InputText::InputText(const std::string& text) : stream_(std::tmpfile()) {
  std::fwrite(text.data(), 1, text.size(), stream_);
  std::rewind(stream_);
}

InputText::~InputText() { std::fclose(stream_); }

std::string InputText::Rest() {
  std::string rest;
  for (int c; (c = std::getc(stream_)) != EOF;) rest += static_cast<char>(c);
  return rest;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::vector<std::string> SortedFileNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // The directory is iterated in no particular order.
  std::sort(names.begin(), names.end());
  return names;
}

ProgIoHarness::ProgIoHarness() {
  env["TRACEFILE"] = TracePath();
  io.out = out.stream();
  io.err = err.stream();
  io.getenv = [this](const char* name) -> const char* {
    // Looked up at each call, so a test may change env after construction.
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  };
}

void ProgIoHarness::Init(std::vector<const char*> args) {
  // The program name takes the place of argv[0], so the switches start at index 1.
  args.insert(args.begin(), "vekdraw");
  io.Initialize("VekDraw", "19990331", "4.10", static_cast<int>(args.size()), args.data());
}

}  // namespace vek::testing
