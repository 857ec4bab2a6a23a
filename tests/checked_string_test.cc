// Tests of the checked strings: cutting at the capacity, the guard bytes and
// the content test.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/checked_string.h"
#include "support/prog_io.h"
#include "tests/support/test_support.h"

namespace vek {
namespace {

using namespace std::string_literals;
using testing::ExitStatus;
using testing::ProgIoHarness;
using testing::SupportTest;

TEST_F(SupportTest, CopyAndAppendCutSilentlyAtTheCapacity) {
  const std::string thirty = "abcdefghijklmnopqrstuvwxyz0123";
  CheckedString<20> s;
  StringCopy(&io, s.data(), 20, thirty.c_str(), 0);
  EXPECT_EQ(s, "abcdefghijklmnopqrst");
  StringCopy(&io, s.data(), 20, "abc", 0);
  // "abc" leaves room for 17 of the thirty characters, so the appended part ends at 'q'.
  StringCat(&io, s.data(), 20, thirty.c_str(), 0);
  EXPECT_EQ(s, "abcabcdefghijklmnopq");
  // Appending to a full string changes nothing.
  StringCat(&io, s.data(), 20, "more", 0);
  EXPECT_EQ(s, "abcabcdefghijklmnopq");
  EXPECT_TRUE(GuardIntact(s.data(), 20));

  const std::string long300(300, 'x');
  // Both capacities stand for 255, so 45 of the 300 characters are dropped.
  for (int capacity : {0, -1}) {
    CheckedString<255> big;
    StringCopy(&io, big.data(), capacity, long300.c_str(), 0);
    EXPECT_EQ(big.size(), 255);
    EXPECT_TRUE(GuardIntact(big.data(), 255));
  }
  // Cutting is no error: nothing is reported and the trace level is not raised.
  EXPECT_EQ(h.out.Text(), "");
  EXPECT_EQ(io.TraceLevel, -1);
}

TEST_F(SupportTest, AllocStringAndCaseConversion) {
  char* text = AllocString(&io, 12);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "");
  EXPECT_TRUE(GuardIntact(text, 12));
  // The byte 0xE9 is a letter in Latin-1, yet both conversions must leave it alone; only ASCII
  // letters change. The '-' after it also ends the hex escape, as a hex digit there would be read
  // into it.
  StringCopy(&io, text, 12, "aZ\xe9-1 b", 0);
  UpString(text);
  EXPECT_STREQ(text, "AZ\xe9-1 B");
  LowString(text);
  EXPECT_STREQ(text, "az\xe9-1 b");
  FreeString(text);
}

// A buffer far larger than the capacity, so that the search for a displaced
// guard stays inside it.
struct WideBuffer {
  char bytes[4096] = {};
};

TEST_F(SupportTest, OverwrittenGuardIsReportedAndTheRunGoesOn) {
  WideBuffer buffer;
  InitString(&io, buffer.bytes, "", 20);
  // For capacity 20 the three guard bytes stand at 21 to 23, so this hits the middle one and the
  // report shows <KXZ>. The label ends in New and the text is already "abc": the damage is
  // reported after the copy was made.
  buffer.bytes[22] = 'X';
  StringCopy(&io, buffer.bytes, 20, "abc", 0);
  EXPECT_STREQ(buffer.bytes, "abc");
  EXPECT_EQ(h.out.Text(),
            ">> StringCheck ERROR in StringCopy.New: Length_error\n"
            " > String: ..<abc>..\n"
            " > ILL check extra(20)=<KXZ> posfound=2048\n");
  EXPECT_EQ(io.TraceLevel, 8);
}

// In batch mode the report goes to standard error and the trace level keeps its -1, where the test
// above sees it rise to 8.
TEST(SupportCheckedString, NoTraceLevelRaiseInBatchMode) {
  ProgIoHarness h;
  h.Init({"-batch"});
  WideBuffer buffer;
  InitString(&h.io, buffer.bytes, "", 20);
  buffer.bytes[21] = 'k';
  StringCat(&h.io, buffer.bytes, 20, "abc", 0);
  EXPECT_EQ(h.io.TraceLevel, -1);
  EXPECT_NE(h.err.Text().find(">> StringCheck ERROR in StringCat.New: Length_error\n"),
            std::string::npos);
}

TEST_F(SupportTest, GuardOfAnotherCapacityIsFound) {
  WideBuffer buffer;
  InitString(&io, buffer.bytes, "abc", 10);
  // The guard was set for capacity 10, so at the place for 20 the check meets the buffer's zero
  // bytes and its search finds the guard at 10.
  StrCheck(&io, buffer.bytes, "Test.Wider", 20);
  // The s suffix keeps the NUL bytes in the expected text; a plain C string would end at the
  // first.
  EXPECT_NE(h.out.Text().find(" > ILL check extra(20)=<\0\0\0> posfound=10\n"s), std::string::npos);
}

TEST(SupportCheckedString, BrokenGuardUnderCheckStringsIsFatal) {
  ProgIoHarness h;
  h.Init({"-checkstrings"});
  WideBuffer buffer;
  InitString(&h.io, buffer.bytes, "", 20);
  buffer.bytes[23] = '!';
  // Under -checkstrings the destination is tested as well, hence the label StringCopy.Dest, and
  // the program ends with 255 instead of going on.
  EXPECT_EQ(ExitStatus([&] { StringCopy(&h.io, buffer.bytes, 20, "abc", 0); }), 255);
  const std::string out = h.out.Text();
  EXPECT_NE(out.find(">> StringCheck ERROR in StringCopy.Dest: Length_error\n"), std::string::npos);
  EXPECT_NE(
      out.find("\n >>> Program \"VekDraw\" stopped because of:\nString error:  Length_error\n"),
      std::string::npos);
}

TEST(SupportCheckedString, ContentTestUnderCheckStrings) {
  struct Case {
    const char* text;
    int nonAsciiCheck;  // argument of CheckNonAscii
    bool fatal;
  };
  const Case cases[] = {
      {"caf\xe9", 1, true},  {"a\x01z", 1, true},  {"a\x7f", 1, true},
      {"caf\xe9", 0, false}, {"a\tb ~", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new harness for each case, so its output holds that case's report alone.
    ProgIoHarness h;
    h.Init({"-checkstrings"});
    h.io.CheckNonAscii(c.nonAsciiCheck);
    CheckedString<20> s;
    const int status = ExitStatus([&] { StringCopy(&h.io, s.data(), 20, c.text, 0); });
    // -1 means that the copy returned without ending the program.
    EXPECT_EQ(status, c.fatal ? 255 : -1);
    if (c.fatal) {
      EXPECT_NE(h.out.Text().find(">> StringCheck ERROR in StringCopy.New: Contents_NON_ASCII\n"),
                std::string::npos);
      EXPECT_NE(h.out.Text().find("String error:  Contents_NON_ASCII\n"), std::string::npos);
    }
  }
}

// With a null ProgIo there is no harness stream to read, so the real standard output is captured.
TEST(SupportCheckedString, WithoutSupportLibraryReportsGoToStdout) {
  WideBuffer buffer;
  InitString(nullptr, buffer.bytes, "ok", 8);
  buffer.bytes[10] = 'x';
  ::testing::internal::CaptureStdout();
  StrCheck(nullptr, buffer.bytes, "Test.Label", 8);
  const std::string out = ::testing::internal::GetCapturedStdout();
  // Searching backwards from position 0 can match only at the start, so this tests how the report
  // begins and leaves its remainder open.
  EXPECT_EQ(out.rfind(">> StringCheck ERROR in Test.Label: Length_error\n > String: ..<ok>..\n", 0),
            0u);
}

}  // namespace
}  // namespace vek
