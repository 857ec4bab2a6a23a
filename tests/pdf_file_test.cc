// The PDF file's texts: document strings that no byte can break out of,
// dates, numbers and the UTF-8 decoding the fonts and strings share.
#include "export/pdf_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(PdfFile, TextStringsKeepEveryByteInside) {
  struct Case {
    const char* text;
    const char* string;
  } cases[] = {
      {"", "()"},
      {"Crane", "(Crane)"},
      {"a (b) c", "(a \\(b\\) c)"},
      {"back\\slash)", "(back\\\\slash\\))"},
      {"((", "(\\(\\()"},
      // Control bytes and letters beyond ASCII: UTF-16BE in hex.
      {"a\nb", "<FEFF0061000A0062>"},
      {"\x01)", "<FEFF00010029>"},
      {"J\xc3\xb6rg", "<FEFF004A00F600720067>"},
      {"\xf0\x9f\x90\xa6", "<FEFFD83DDC26>"},
      // Bytes that are no UTF-8 stand as the replacement character.
      {"\xff(", "<FEFFFFFD0028>"},
      {"\xc3", "<FEFFFFFD>"},
      {"\xed\xa0\x80", "<FEFFFFFDFFFDFFFD>"},
      {"\xc0\xaf", "<FEFFFFFDFFFD>"},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(vek::PdfTextString(test.text), test.string) << test.text;
  }
}

TEST(PdfFile, DatesAndNumbers) {
  struct DateCase {
    const char* dateTime;
    const char* date;
  } dates[] = {
      {"20000101 000000", "D:20000101000000"},
      {"20261231 235959", "D:20261231235959"},
      {"", ""},
      {"2026-12-31 23:59", ""},
      {"20261231x235959", ""},
      {"2026123a 235959", ""},
  };
  for (const DateCase& test : dates) EXPECT_EQ(vek::PdfDate(test.dateTime), test.date);
  struct NumberCase {
    double value;
    const char* text;
  } numbers[] = {{0, "0"}, {-0.0, "0"}, {12.5, "12.5"}, {-3, "-3"}, {0.0004, "0"},
                 {1000.0 / 3, "333.333"}, {595, "595"}, {1.0 / 0.0, "0"}};
  for (const NumberCase& test : numbers) EXPECT_EQ(vek::PdfNumber(test.value), test.text);
}

TEST(PdfFile, CodePointsOfUtf8) {
  EXPECT_EQ(vek::CodePoints("a\xc3\xa4\xe4\xb8\xad\xf0\x9f\x90\xa6"),
            (std::vector<uint32_t>{'a', 0xE4, 0x4E2D, 0x1F426}));
  EXPECT_EQ(vek::CodePoints("\xe4\xb8"), (std::vector<uint32_t>{0xFFFD, 0xFFFD}));
}

}  // namespace
