// What the device base does alike for every device: here the source line
// an error shows, shortened around the position, cut to one console line,
// control bytes escaped with the caret column kept under the character in
// error.
#include "device/device.h"

#include <gtest/gtest.h>

#include <string>

#include "device/recording_device.h"
#include "state/state.h"
#include "support/string_editing.h"

namespace vek {
namespace {

TEST(Device, ErrorLineIsShortenedCutAndEscapedWithTheCaretUnderItsCharacter) {
  std::string digits;
  for (int i = 0; i < 100; ++i) digits += static_cast<char>('0' + i % 10);
  struct Case {
    const char* what;
    std::string line;
    int position;
    std::string text;
    int column;
  };
  const Case cases[] = {
      {"plain, at 60: from the start, cut to 76", digits, 60, digits.substr(0, 76), 60},
      {"plain, at 61: 20 characters go", digits, 61, digits.substr(20, 76), 41},
      {"plain, at 95: 40 characters go", digits, 95, digits.substr(40), 55},
      {"Esc before the position widens the caret", "T \033[31mx  ", 8, "T \\033[31mx  ", 11},
      {"the byte in error and those after it leave it", "x\t\a  ", 1, "x\\011\\007  ", 1},
      {"DEL and several escapes", "\177\033\033ab", 4, "\\177\\033\\033ab", 13},
      {"escapes of the dropped part do not count", "\033" + digits.substr(1), 70,
       digits.substr(20, 76), 50},
      {"a position beyond the text", "\033ab", 9, "\\033ab", 12},
  };
  Context c;
  c.io.Initialize("VekToPs", "19990331", "4.10", 0, nullptr);
  RecordingDevice device{c};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    c.reader.source.lineText.Set(&c.io, test.line.c_str());
    c.reader.source.position = static_cast<int16_t>(test.position);
    const ErrorLineExcerpt shown = device.ShiftedErrorLine();
    EXPECT_EQ(shown.text, test.text);
    EXPECT_EQ(shown.column, test.column);
  }
  EXPECT_EQ(EscapeControlBytes(std::string("a\0b", 3)), "a\\000b");
  EXPECT_EQ(EscapeControlBytes("caf\xc3\xa9 ~"), "caf\xc3\xa9 ~");  // only control bytes
}

}  // namespace
}  // namespace vek
