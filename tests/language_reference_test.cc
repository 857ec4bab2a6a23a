// The examples of the language reference vek(5) are descriptions the
// converter accepts: a page that teaches a wrong command is a fault.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/interpreter_fixture.h"
#include "tests/support/program_run.h"

namespace {

using vek::testing::kVekToPs;
using vek::testing::ProgramRun;
using vek::testing::ReadWholeFile;
using vek::testing::RunProgram;
using vek::testing::TempDir;

// The text of a man page line as the reader sees it.
std::string Unescaped(const std::string& line) {
  std::string text;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\' || i + 1 == line.size()) {
      text += line[i];
    } else if (line[i + 1] == '-') {
      text += '-';
      ++i;
    } else if (line[i + 1] == 'e') {
      text += '\\';
      ++i;
    } else if (line[i + 1] == '&') {
      ++i;
    } else if (line.compare(i, 4, "\\(aq") == 0) {
      text += '\'';
      i += 3;
    } else {
      text += line[i];
    }
  }
  return text;
}

// The .EX ... .EE blocks of a man page, unescaped.
std::vector<std::string> ExampleBlocks(const std::string& page) {
  std::vector<std::string> blocks;
  std::istringstream lines(page);
  bool inside = false;
  for (std::string line; std::getline(lines, line);) {
    if (line == ".EX") {
      inside = true;
      blocks.emplace_back();
    } else if (line == ".EE") {
      inside = false;
    } else if (inside) {
      blocks.back() += Unescaped(line) + "\n";
    }
  }
  return blocks;
}

// Whole descriptions (those with a header) are converted as they stand; the
// command examples together, in their order, after the header example and a
// point B that the symbol example uses. The include example reads a
// subdiagram "square" of parts/base.vek.
TEST(LanguageReference, EveryExampleIsConvertedWithoutAnError) {
  if (kVekToPs[0] == '\0') GTEST_SKIP() << "vektops is not built";
  const std::vector<std::string> blocks =
      ExampleBlocks(ReadWholeFile(std::string(VEK_SOURCE_DIR) + "/docs/man/vek.5"));
  ASSERT_GT(blocks.size(), 15u);
  std::vector<std::string> descriptions;
  std::string commands;
  for (const std::string& block : blocks) {
    if (block.rfind("VekFile\n", 0) == 0) {
      descriptions.push_back(block + (block.find("\nN ") == std::string::npos ? "N 1\n" : ""));
    } else {
      commands += block;
    }
  }
  ASSERT_GE(descriptions.size(), 2u) << "the header example and the complete example";
  descriptions.push_back(descriptions.front() + "D B 10 0\n" + commands);

  for (const std::string& description : descriptions) {
    SCOPED_TRACE(description);
    TempDir folder;
    folder.Write("example.vek", description);
    folder.Write("parts/base.vek",
                 "VekFile\nLevel=3\nModel=* Base\nAuthor=A\nDate=20261231\nEndOfHeader\n"
                 "<square\nR 0 0 10 10\n<\n");
    const ProgramRun run = RunProgram(kVekToPs, {"example"}, folder.path());
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(ReadWholeFile(folder.path() + "/example.ps"), "");
  }
}

}  // namespace
