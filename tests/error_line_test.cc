// The error line both devices show: shortened around the position, cut to
// one console line, control bytes escaped with the caret column kept under
// the character in error.
#include "device/error_line.h"

#include <gtest/gtest.h>

#include <string>

#include "support/prog_io.h"

namespace vek {
namespace {

// Runs each table row through ShowErrorLine and compares the text, position and caret column it
// returns, then checks EscapeControlBytes directly.
TEST(ErrorLine, ShortenedCutAndEscapedWithTheCaretUnderItsCharacter) {
  std::string digits;
  // The digits repeat every 10, so dropping 20 characters leaves the same first 76; the expected
  // position is what tells such a cut from none.
  for (int i = 0; i < 100; ++i) digits += static_cast<char>('0' + i % 10);
  struct Case {
    const char* what;
    std::string line;
    int position;
    std::string text;
    // Counts characters after shortening but before escaping; caretColumn also counts the three
    // extra columns of each escape shown before the position, so three escapes turn 4 into 13.
    int shownPosition;
    int caretColumn;
  };
  const Case cases[] = {
      {"plain, at 60: from the start, cut to 76", digits, 60, digits.substr(0, 76), 60, 60},
      {"plain, at 61: 20 characters go", digits, 61, digits.substr(20, 76), 41, 41},
      {"plain, at 95: 40 characters go", digits, 95, digits.substr(40), 55, 55},
      {"Esc before the position widens the caret", "T \033[31mx  ", 8, "T \\033[31mx  ", 8, 11},
      {"bytes after the position leave it", "x\t\a  ", 0, "x\\011\\007  ", 0, 0},
      {"DEL and several escapes", "\177\033\033ab", 4, "\\177\\033\\033ab", 4, 13},
      {"escapes of the dropped part do not count", "\033" + digits.substr(1), 70,
       digits.substr(20, 76), 50, 50},
  };
  ProgIo io;
  // Every variable reads as unset, so the environment of the test run can't affect the result.
  io.getenv = [](const char*) -> const char* { return nullptr; };
  const char* args[] = {"vektops"};
  io.Initialize("VekToPs", "19990911", "4.10", 1, args);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const ShownErrorLine shown = ShowErrorLine(io, test.line.c_str(), test.position);
    EXPECT_EQ(shown.text, test.text);
    EXPECT_EQ(shown.position, test.shownPosition);
    EXPECT_EQ(shown.caretColumn, test.caretColumn);
  }
  // The explicit length keeps the NUL inside the string; built from the bare literal it would end
  // after "a".
  EXPECT_EQ(EscapeControlBytes(std::string("a\0b", 3)), "a\\000b");
  EXPECT_EQ(EscapeControlBytes("caf\xc3\xa9 ~"), "caf\xc3\xa9 ~");  // only control bytes
}

}  // namespace
}  // namespace vek
