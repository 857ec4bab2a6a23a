/*
 * Builds a context whose drawing goes to a recording device, and gives the tests ways to feed it
 * commands and read back what it recorded. The constructor sets the environment and the drawing
 * defaults; tests of commands then call PrepareForCommands and Feed, which leaves the reader where
 * a command function takes over. CallsNamed, Messages and Numbers afterwards pick the device log
 * apart.
 */
#include "tests/support/diagram_fixture.h"

#include <cstdlib>

#include "state/coordinates.h"
#include "language/reader.h"

namespace vek::testing {

namespace {

// Tests of one suite share this name. Outside a running test there is no test info, and "diagram"
// stands in for the suite.
std::string SuiteTracePath() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string suite = test != nullptr ? test->test_suite_name() : "diagram";
  return ::testing::TempDir() + suite + "_trace.tmp";
}

}  // namespace

// The context is declared before device_, and device_ before dev, so the factory gets a
// constructed context and the reference binds to an existing device.
DiagramFixture::DiagramFixture(const DeviceFactory& makeDevice)
    : tracePath(SuiteTracePath()),
      device_(makeDevice ? makeDevice(c) : std::make_unique<RecordingDevice>(c)),
      dev(*device_) {
  // Hermetic: no BATCH from the environment; a trace goes to a file of
  // this test.
  c.io.getenv = [this](const char* symbol) -> const char* {
    return std::string(symbol) == "TRACEFILE" ? tracePath.c_str() : nullptr;
  };
  c.io.Initialize("VekToPs", "19990331", "4.10", 0, nullptr);
  c.device = &dev;
  c.unit.margin = {1.0, 0.5};
  c.unit.factor = 1;
  c.paper.PaperFactor = 2;
  c.pen.DeltaD = 0.35;
  c.pen.PenWidth = 0.03;
  c.pen.PenFactor = 1;
  c.diagrams.DrawnExtent = Extent{};
}

DiagramFixture::~DiagramFixture() {
  // Runs before the members are destroyed, so the texts the streams read from still exist.
  for (std::FILE* stream : streams_) std::fclose(stream);
}

void DiagramFixture::PrepareForCommands() {
  InitializeVekLFile(c);
  dev.logUnits = false;
  // Through the operations, so that the mirror axis and the turn follow.
  SetFactor(c, 1);
  SetAngle(c, 0);
  c.diagrams.DiagramNumber = 1;
}

std::vector<std::string> DiagramFixture::CallsNamed(const std::string& name) const {
  std::vector<std::string> out;
  for (const std::string& line : dev.calls) {
    // The blank after the name keeps "Line" from matching a call such as "LineTo 1 2"; a call
    // without arguments has to match as a whole.
    if (line.rfind(name + " ", 0) == 0 || line == name) out.push_back(line);
  }
  return out;
}

TextFile& DiagramFixture::Feed(const std::string& text) {
  // The text is held by pointer because fmemopen reads the buffer in place: growth of the vector
  // must not move it.
  texts_.push_back(std::make_unique<std::string>(text));
  std::FILE* stream = fmemopen(texts_.back()->data(), texts_.back()->size(), "r");
  streams_.push_back(stream);
  files_.push_back(std::make_unique<TextFile>());
  TextFile& file = *files_.back();
  file.stream = stream;
  ResetDataStatus(c, file, "t.vek", 1, 1);
  // The command loop has read the letter when the command starts.
  c.reader.source.command = ReadChar(c, file, 0);
  c.reader.source.subCommand = ' ';
  return file;
}

std::vector<std::string> DiagramFixture::Messages() const {
  std::vector<std::string> out;
  for (const std::string& error : dev.errors) out.push_back(error.substr(error.find(": ") + 2));
  return out;
}

std::vector<double> Numbers(const std::string& line) {
  std::vector<double> out;
  const char* p = line.c_str();
  while (*p != '\0' && *p != ' ') ++p;
  // Where strtod finds no number, one character is skipped: "Move 1.5,2" yields 1.5, stops at the
  // comma, steps over it and yields 2.
  while (*p != '\0') {
    char* end;
    double value = std::strtod(p, &end);
    if (end == p) {
      ++p;
      continue;
    }
    out.push_back(value);
    p = end;
  }
  return out;
}

}  // namespace vek::testing
