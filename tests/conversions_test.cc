// Tests of the conversions: dates and times, rounding, numbers to and from text,
// month names, the line reader and the console questions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "support/checked_string.h"
#include "support/conversions.h"
#include "support/prog_io.h"
#include "tests/support/test_support.h"

namespace vek {
namespace {

using testing::InputText;
using testing::ProgIoHarness;
using testing::SupportTest;

// The text is rewritten in place. Its digits decide the result: separators between them are
// dropped, and put back in one fixed form when withSeparators is 1. A text without digits becomes
// empty.
TEST(SupportConversions, NormalizeDateTime) {
  struct Case {
    const char* text;
    int withSeparators;
    const char* expected;
  };
  // Six digits get a century from their year: 99 gives 1999 and 05 gives 2005. Seven digits are no
  // full date, so the first six are taken as a short one: 1999091 is cut to 199909 and becomes
  // 20199909. Seconds with one digit missing are dropped (12003 becomes 1200), and after full
  // seconds at most three more digits are kept as milliseconds.
  const Case cases[] = {
      {"990911", 0, "19990911"},
      {"050301", 0, "20050301"},
      {"1999-09-11", 0, "19990911"},
      {"990911 1200", 0, "19990911 1200"},
      {"1999/09/11 12:00:39", 0, "19990911 120039"},
      {"19990911 120039", 1, "1999-09-11 12:00:39"},
      {"19990911 1200", 1, "1999-09-11 12:00"},
      {"19990911120039", 0, "19990911 120039"},
      {"19990911 12003", 0, "19990911 1200"},
      {"1999091", 0, "20199909"},
      {"19990911 12003912345678", 0, "19990911 120039123"},
      {"19990911 120039123", 1, "1999-09-11 12:00:39.123"},
      {"  ", 0, ""},
      {"no date", 1, ""},
  };
  for (const Case& c : cases) {
    // A writable copy is needed, with room to spare, because the result can be longer than the
    // input: 990911 grows by two characters, and separators add more.
    char text[64];
    std::strcpy(text, c.text);
    NormalizeDateTime(text, c.withSeparators);
    EXPECT_STREQ(text, c.expected) << c.text;
  }
}

// A half goes towards minus infinity, not away from zero or to even: 1.5 gives 1, 2.5 gives 2 and
// -0.5 gives -1. NaN gives 0, and values beyond 32 bits stop at the nearest limit instead of
// wrapping.
TEST(SupportConversions, RoundHalvesDownAndSaturates) {
  struct Case {
    double value;
    int32_t expected;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {0.5, 0},          {1.5, 1},
      {2.5, 2},          {-0.5, -1},
      {-1.5, -2},        {2.6, 3},
      {1.4999, 1},       {-2.4, -2},
      {std::nan(""), 0}, {inf, INT32_MAX},
      {-inf, INT32_MIN}, {3e9, INT32_MAX},
      {-3e9, INT32_MIN}, {2147483646.6, 2147483647},
  };
  for (const Case& c : cases) EXPECT_EQ(Round(c.value), c.expected) << c.value;
  // strtod turns a number too large for a double into an infinity, so a value parsed from text
  // ends at the same limits.
  EXPECT_EQ(Round(std::strtod("1e999", nullptr)), INT32_MAX);
  EXPECT_EQ(Round(std::strtod("-1e999", nullptr)), INT32_MIN);
}

// The value comes from the part of the text that could be read, and the error flag tells whether
// the whole text was acceptable. So 3.5x gives 3.5 with an error. An empty text is 0 without an
// error, and an overflow is an infinity without one, while the words inf and nan and hexadecimal
// are refused. Blanks on either side and a missing digit before the point set the flag but keep
// the value.
TEST_F(SupportTest, DoubleFromString) {
  struct Case {
    const char* text;
    double value;
    int error;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"3.5", 3.5, 0}, {"3.5x", 3.5, 1}, {".5", 0.5, 1},    {"", 0, 0},          {"-2e3", -2000, 0},
      {"+7.", 7, 0},   {"1e", 1, 1},     {"1e999", inf, 0}, {"-1e999", -inf, 0}, {"inf", 0, 1},
      {"nan", 0, 1},   {"0x10", 0, 1},   {"-", 0, 1},       {"12 ", 12, 1},      {" 12", 12, 1},
  };
  for (const Case& c : cases) {
    // Starting at 7, which is neither result, shows a call that leaves the flag unwritten, also
    // where 0 is expected.
    int16_t error = 7;
    EXPECT_EQ(DoubleFromString(io, c.text, &error), c.value) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  // The error pointer is optional.
  EXPECT_EQ(DoubleFromString(io, "2.25", nullptr), 2.25);
}

// Reading stops at the first character that does not fit, so 1.5 gives 1 with an error. Numbers
// out of range are held at the 32-bit limits and are not counted as errors.
TEST_F(SupportTest, LongFromStringAndIntFromPar) {
  struct Case {
    const char* text;
    int32_t value;
    int error;
  };
  const Case cases[] = {
      {"42", 42, 0},
      {"-17", -17, 0},
      {"", 0, 0},
      {"abc", 0, 1},
      {"12x", 12, 1},
      {"1.5", 1, 1},
      {"99999999999", INT32_MAX, 0},
      {"-99999999999", INT32_MIN, 0},
  };
  for (const Case& c : cases) {
    int16_t error = 7;
    EXPECT_EQ(LongFromString(io, c.text, &error), c.value) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  EXPECT_EQ(IntFromPar(io, "12", 7), 12);
  EXPECT_EQ(IntFromPar(io, "-3", 7), -3);
  // Any error selects the default, here 7, even though 12 could be read from the text.
  EXPECT_EQ(IntFromPar(io, "12x", 7), 7);
  // 65537 is read without an error, so the default is not used. The result keeps the low 16 bits:
  // 65537 - 65536 = 1.
  EXPECT_EQ(IntFromPar(io, "65537", 7), 1);
}

TEST_F(SupportTest, NumberTexts) {
  // Large enough for the longest result below, 255 characters and the terminator.
  char text[300];
  LongToString(io, text, 42, 5);
  EXPECT_STREQ(text, "   42");
  LongToString(io, text, -42, 0);
  EXPECT_STREQ(text, "-42");
  // The width is limited to 40, whatever is asked for.
  LongToString(io, text, 1, 99);
  EXPECT_EQ(std::strlen(text), 40u);
  DoubleToString(io, text, 0.75, 1, 2);
  EXPECT_STREQ(text, "0.75");
  // A negative number of decimals counts as 0. The half in 2.5 then goes to the even digit 2,
  // unlike in Round, whose halves go down; the width of 6 adds five blanks.
  DoubleToString(io, text, 2.5, 6, -3);
  EXPECT_STREQ(text, "     2");
  // Decimals are limited to 40 as well: "0." and 40 digits make 42 characters.
  DoubleToString(io, text, 1.0 / 3, 1, 99);
  EXPECT_EQ(std::strlen(text), 42u);
  // Written out, 1e300 has 301 digits; the text is cut at 255.
  DoubleToString(io, text, 1e300, 1, 0);
  EXPECT_EQ(std::strlen(text), 255u);
}

TEST_F(SupportTest, MonthNamesAndNumbers) {
  CheckedString<10> name;
  const char* expected[] = {"???", "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec", "???"};
  // 0 and 13 lie just outside the valid months and give the question marks rather than an error.
  for (int month = 0; month <= 13; ++month) {
    MonthName(io, name.data(), month, 10);
    EXPECT_EQ(name, expected[month]) << month;
  }
  struct Case {
    const char* text;
    int month;
  };
  // The first three letters decide, in any case and in English or Dutch, so March and Sept are
  // found by Mar and Sep. Two letters are too few and give 0, the value for no month.
  const Case cases[] = {{"Okt", 10}, {"March", 3}, {"maa", 3}, {"MEI", 5},
                        {"dec", 12}, {"Ma", 0},    {"", 0},    {"Sept", 9}};
  for (const Case& c : cases) EXPECT_EQ(MonthNumber(io, c.text), c.month) << c.text;
}

TEST_F(SupportTest, DateTimeUsesSourceDateEpochInUtc) {
  char text[32];
  // 937051239 is 10845 whole days and 43239 seconds after the epoch, and 43239 seconds are
  // 12:00:39. A result in local time would differ wherever the zone is not UTC.
  h.env["SOURCE_DATE_EPOCH"] = "937051239";
  DateTime(io, text);
  EXPECT_STREQ(text, "19990911 120039");
  // A value that is not a number, is empty or is too large must not be used. What comes instead
  // depends on the clock, so the checks look at its form: eight digits, a blank and six digits
  // make 15 characters.
  for (const char* invalid : {"12ab", "", "99999999999999999999999"}) {
    h.env["SOURCE_DATE_EPOCH"] = invalid;
    DateTime(io, text);
    ASSERT_EQ(std::strlen(text), 15u) << invalid;
    EXPECT_EQ(text[8], ' ');
    EXPECT_NE(std::string(text), "19990911 120039");
  }
  const double seconds = HhMmSs(io);
  EXPECT_GE(seconds, 0);
  EXPECT_LT(seconds, 86400);
}

TEST_F(SupportTest, ReadLnLinesPiecesAndCarriageReturns) {
  struct Case {
    const char* input;
    std::vector<std::string> lines;  // then -1
  };
  // With room for ten characters a longer line comes in pieces. A line of exactly ten is followed
  // by an empty piece, because its line end is still unread. Carriage returns are dropped, except
  // one that arrives when nine characters are stored: it takes the tenth place and stays. A lone
  // carriage return still makes one empty line, while an empty input gives -1 at once.
  const Case cases[] = {
      {"abc\r\nline two\n\nlast", {"abc", "line two", "", "last"}},
      {"1234567890AB\n", {"1234567890", "AB"}},
      {"1234567890\n", {"1234567890", ""}},
      {"123456789\r\nx", {"123456789\r", "", "x"}},
      {"a\rb\n\r\n", {"ab", ""}},
      // Carriage returns do not count: more than ten characters are read.
      {"a\rb\rc\rd\re\rf\rg\rh\rij\rk\n", {"abcdefghij", "k"}},
      {"1234567890\r\n", {"1234567890", ""}},
      {"\r", {""}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    InputText input(c.input);
    CheckedString<10> line;
    for (const std::string& expected : c.lines) {
      EXPECT_EQ(ReadLn(io, input.stream(), line.data(), 10), static_cast<int>(expected.size()));
      EXPECT_EQ(line, expected.c_str());
    }
    // The end of the input also empties the buffer, so no text of the last line is left in it.
    EXPECT_EQ(ReadLn(io, input.stream(), line.data(), 10), -1);
    EXPECT_EQ(line, "");
  }
  EXPECT_EQ(h.out.Text(), "");
}

// A NUL in a line counts as a character read and stored; the text ends
// there for its readers, but the piece ends where the line or buffer does.
TEST_F(SupportTest, ReadLnCountsNulBytes) {
  struct Piece {
    int stored;
    std::string text;
    bool ended;
  };
  // The lengths are given because a string built from a plain literal would stop at its first NUL.
  // The last part gives three pieces: ten characters with the NUL as the tenth, the empty rest of
  // that line, and NUL, NUL, x with the carriage return dropped. That last one is ended by the end
  // of the stream.
  InputText input(std::string("ab\0cd\n", 6) + std::string(12, '\0') + "\n" +
                  std::string("123456789\0\n\0\r\0x", 15));
  const Piece pieces[] = {{5, "ab", true},           {10, "", false}, {2, "", true},
                          {10, "123456789", false}, {0, "", true},   {3, "", true}};
  CheckedString<10> line;
  for (const Piece& piece : pieces) {
    bool ended = false;
    EXPECT_EQ(ReadLn(io, input.stream(), line.data(), 10, &ended), piece.stored);
    EXPECT_EQ(line, piece.text.c_str());
    EXPECT_EQ(ended, piece.ended);
  }
  EXPECT_EQ(ReadLn(io, input.stream(), line.data(), 10), -1);
  EXPECT_EQ(h.out.Text(), "");
}

// Lines longer than one read of the library: what is read goes on where
// the read before stopped, with its carriage returns, NUL bytes, a full
// buffer and the end of the stream anywhere in it.
TEST_F(SupportTest, ReadLnLinesLongerThanOneRead) {
  struct Piece {
    int stored;
    std::string text;  // as its readers see it, up to a NUL
    bool ended;
  };
  struct Case {
    std::string input;
    std::vector<Piece> pieces;  // then -1
  };
  const std::string x127(127, 'x'), x300(300, 'x'), x1020(1020, 'x');
  // The stored count includes a NUL but no dropped carriage return: 150 + 1 + 100 = 251, and 200 +
  // 100 = 300. A full buffer of 1020 leaves the line end for the next piece, even when nothing
  // else follows. A last line without a line end still counts as ended.
  const Case cases[] = {
      {x300 + "\nnext\n", {{300, x300, true}, {4, "next", true}}},
      {x1020 + "\n", {{1020, x1020, false}, {0, "", true}}},
      {x1020 + "yz\n", {{1020, x1020, false}, {2, "yz", true}}},
      {std::string(200, 'a') + "\r" + std::string(100, 'b') + "\r\n",
       {{300, std::string(200, 'a') + std::string(100, 'b'), true}}},
      {std::string(150, 'a') + std::string(1, '\0') + std::string(100, 'b') + "\n",
       {{251, std::string(150, 'a'), true}}},
      {x127, {{127, x127, true}}},
      {x127 + x127 + "\n" + x127, {{254, x127 + x127, true}, {127, x127, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.size());
    InputText input(c.input);
    CheckedString<1020> line;
    for (const Piece& piece : c.pieces) {
      bool ended = false;
      EXPECT_EQ(ReadLn(io, input.stream(), line.data(), 1020, &ended), piece.stored);
      EXPECT_EQ(line, piece.text.c_str());
      EXPECT_EQ(ended, piece.ended);
    }
    EXPECT_EQ(ReadLn(io, input.stream(), line.data(), 1020), -1);
  }
  EXPECT_EQ(h.out.Text(), "");
}

TEST_F(SupportTest, ReadLnDefaultCapacity) {
  InputText input(std::string(300, 'x') + "\n");
  CheckedString<255> line;
  // A capacity of 0 stands for 255, which leaves 300 - 255 = 45 characters for the second call.
  EXPECT_EQ(ReadLn(io, input.stream(), line.data(), 0), 255);
  EXPECT_EQ(ReadLn(io, input.stream(), line.data(), 0), 45);
}

// ---------------------------------------------------------------------------
// Console questions

TEST(SupportConsole, AskIf) {
  struct Case {
    const char* input;
    int defaultValue;
    int answer;
    const char* rest;  // what the question leaves unread
  };
  // An empty line takes the default, but the end of the input means no, even where the default is
  // yes. After a question mark the question is put again, so "?" followed by the end of the input
  // also gives 0. Input after the accepted answer's line must stay unread for the next question.
  const Case cases[] = {
      {"j\nnext", 0, 1, "next"}, {"Y\n", 0, 1, ""}, {"no\nnext", 1, 0, "next"},
      {"\nnext", 1, 1, "next"},  {"\n", 0, 0, ""},  {"", 1, 0, ""},
      {"maybe\n", 1, 0, ""},     {"yes", 0, 1, ""}, {"?\nJ\nnext", 0, 1, "next"},
      {"?", 1, 0, ""},           {"?\n", 1, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    ProgIoHarness h;
    h.Init();
    InputText input(c.input);
    h.io.in = input.stream();
    EXPECT_EQ(AskIf(h.io, "Create file", c.defaultValue), c.answer);
    EXPECT_EQ(input.Rest(), c.rest);
    const std::string prompt =
        std::string("Create file (Y/N/?) [") + (c.defaultValue ? 'Y' : 'N') + "]? ";
    // Only the start is compared, since help text and repeated questions can follow the first
    // prompt.
    EXPECT_EQ(h.out.Text().substr(0, prompt.size()), prompt);
  }
}

TEST_F(SupportTest, AskIfHelpAndAskAgain) {
  InputText input("?\nn\n");
  io.in = input.stream();
  EXPECT_EQ(AskIf(io, "Go", 1), 0);
  EXPECT_EQ(h.out.Text(),
            "Go (Y/N/?) [Y]?   > Answer with Y or N followed by the <ENTER> key.\n"
            "  > Answering with only <ENTER> key results in the value given between the [].\n"
            "  > Answering with end_of_file results in NO.\n"
            "Go (Y/N/?) [Y]? ");
}

TEST(SupportConsole, AskInt) {
  struct Case {
    const char* input;
    int answer;
    int errors;  // "Value in error" lines
  };
  // A value outside 1..10 or a text that is no number is reported and the next line is tried. An
  // empty line or the end of the input gives the default, so 11 with nothing after it counts one
  // error and returns 3.
  const Case cases[] = {
      {"5\n", 5, 0},          {"\n", 3, 0},   {"", 3, 0},   {"abc\n7\n", 7, 1},
      {"0\n11\n10\n", 10, 2}, {"11\n", 3, 1}, {"-1", 3, 1}, {"8", 8, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    ProgIoHarness h;
    h.Init();
    InputText input(c.input);
    h.io.in = input.stream();
    EXPECT_EQ(AskInt(h.io, "Diagram", 3, 1, 10), c.answer);
    // The prompt first wipes the console line: back to its start, 79 blanks over it, and back
    // again.
    EXPECT_NE(h.out.Text().find("\r" + std::string(79, ' ') + "\rDiagram (1..10)[3]? "),
              std::string::npos);
    std::string errors = h.err.Text();
    int count = 0;
    for (size_t at = errors.find("\aValue in error: "); at != std::string::npos;
         at = errors.find("\aValue in error: ", at + 1)) {
      ++count;
    }
    EXPECT_EQ(count, c.errors);
  }
}

TEST(SupportConsole, AskIntEchoesTheAnswerInTestMode) {
  ProgIoHarness h;
  h.Init({"-testmode"});
  InputText input("5\n");
  h.io.in = input.stream();
  EXPECT_EQ(AskInt(h.io, "N", 3, 1, 10), 5);
  // The echo shows the text as typed next to the default; the value after >> is still 3 here,
  // although the call returns 5.
  EXPECT_NE(h.out.Text().find(" answer(1/53): <5>   default: 3  >> 3\n"), std::string::npos);
}

TEST(SupportConsole, PressEnter) {
  struct Case {
    const char* input;
    int quit;
    const char* rest;
  };
  // A q or x asks to quit, also after other text on the line. The end of the input simply
  // continues. The whole line is consumed, so what follows it is left for the next reader.
  const Case cases[] = {
      {"\nnext", 0, "next"}, {"abc q\nnext", 1, "next"}, {"X\n", 1, ""}, {"x", 1, ""},
      {"", 0, ""},           {"hello\n", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    // A fresh harness for each case keeps a quit request from carrying over into the next one.
    ProgIoHarness h;
    h.Init();
    InputText input(c.input);
    h.io.in = input.stream();
    PressEnter(h.io);
    EXPECT_EQ(h.io.QuitRequested, c.quit);
    EXPECT_EQ(input.Rest(), c.rest);
    EXPECT_EQ(h.out.Text(), "\rPress <ENTER> to continue ... ");
  }
}

}  // namespace
}  // namespace vek
