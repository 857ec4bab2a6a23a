// Tests of the path lookup: slashes and names found in another letter case.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/checked_string.h"
#include "support/paths.h"
#include "tests/support/test_support.h"

namespace vek {
namespace {

using testing::SupportTest;
using testing::TempDir;

TEST_F(SupportTest, FormatSlashes) {
  struct Case {
    const char* text;
    char slash;
    const char* expected;
  };
  // Both kinds of slash become the requested one and runs of them shrink to one. A leading dot and
  // slash goes when another slash follows, as "./x/y" gives "x/y", but stays in "./a"; "../" is
  // kept.
  const Case cases[] = {
      {"a/b//c", '\\', "a\\b\\c"},    {".\\x\\y", '\\', "x\\y"},
      {".\\a", '\\', ".\\a"},         {"a\\b\\\\c", '/', "a/b/c"},
      {"./x/y", '/', "x/y"},          {"./a", '/', "./a"},
      {"/\\//root\\", '/', "/root/"}, {"", '/', ""},
      {"..\\up/x", '/', "../up/x"},
  };
  for (const Case& c : cases) {
    // The text is changed in place, so each case needs its own writable copy.
    CheckedString<20> s(c.text);
    FormatSlashes(io, s.data(), c.slash);
    EXPECT_EQ(s, c.expected) << c.text;
  }
}

class SupportPaths : public SupportTest {
 protected:
  void SetUp() override {
    // The override replaces the base set-up, so that has to be called explicitly.
    SupportTest::SetUp();
    root = files.path();
    std::filesystem::create_directory(root + "/Sub");
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // test looks for it.
    std::ofstream(root + "/Sub/File.VEK") << "V\n";
    std::ofstream(root + "/plain.vek") << "V\n";
  }
  TempDir files;
  std::string root;
};

TEST_F(SupportPaths, PathExistIgnoresLetterCase) {
  struct Case {
    std::string name;
    int exists;
    std::string found;
  };
  // A folder doesn't count as an existing file. When nothing is found the name comes back as
  // given, without correcting the part that did match: "/sub/missing.vek" keeps its small s.
  const Case cases[] = {
      {root + "/plain.vek", 1, root + "/plain.vek"},
      {root + "/PLAIN.VEK", 1, root + "/plain.vek"},
      {root + "/sub/file.vek", 1, root + "/Sub/File.VEK"},
      {root + "\\SUB\\file.Vek", 1, root + "/Sub/File.VEK"},
      {root + "//Sub/./File.VEK", 1, root + "//Sub/./File.VEK"},
      {root + "/Sub", 0, root + "/Sub"},
      {root + "/sub", 0, root + "/sub"},
      {root + "/sub/missing.vek", 0, root + "/sub/missing.vek"},
      {root + "/none/file.vek", 0, root + "/none/file.vek"},
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PathExist(io, c.name.c_str()), c.exists) << c.name;
    char found[256];
    EXPECT_EQ(ResolvePath(io, c.name.c_str(), found), c.exists) << c.name;
    EXPECT_EQ(std::string(found), c.found) << c.name;
  }
}

TEST_F(SupportPaths, FindPathIgnoringCase) {
  char out[256];
  ASSERT_TRUE(FindPathIgnoringCase(io, (root + "/SUB/file.vek").c_str(), out));
  EXPECT_EQ(std::string(out), root + "/Sub/File.VEK");
  EXPECT_FALSE(FindPathIgnoringCase(io, (root + "/nothing/file.vek").c_str(), out));
  // The buffer still held the path found above, so a failed search must empty it. ResolvePath
  // differs here: it returns the name it was given.
  EXPECT_STREQ(out, "");
}

}  // namespace
}  // namespace vek
