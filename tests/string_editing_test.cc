// Tests of the in-place string editing: deleting, inserting, stripping,
// substrings and splitting.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/checked_string.h"
#include "support/string_editing.h"
#include "tests/support/test_support.h"

namespace vek {
namespace {

using testing::SupportTest;

// Start counts from 0 and the deletion is clipped to the text: start 3 with count 9 keeps "abc". A
// start of -1, or of 6 (the terminator of a six-letter text), leaves the string as it was.
TEST_F(SupportTest, DelChars) {
  struct Case {
    const char* text;
    int start, count;
    const char* expected;
  };
  const Case cases[] = {
      {"abcdef", 1, 2, "adef"},   {"abcdef", 1, 0, "abcdef"}, {"abcdef", -1, 2, "abcdef"},
      {"abcdef", 6, 1, "abcdef"}, {"abcdef", 3, 9, "abc"},    {"abcdef", 0, 6, ""},
  };
  for (const Case& c : cases) {
    CheckedString<20> s(c.text);
    DelChars(io, s.data(), static_cast<int16_t>(c.start), static_cast<int16_t>(c.count));
    EXPECT_EQ(s, c.expected) << c.text << " " << c.start << " " << c.count;
  }
}

TEST_F(SupportTest, InsertString) {
  CheckedString<20> date("19990911");
  // The rear dash goes in first, so position 4 still counts in the plain date. The other way
  // round, position 6 of "1999-0911" would give "1999-0-911".
  InsertString(io, "-", date.data(), 6, 20);
  InsertString(io, "-", date.data(), 4, 20);
  EXPECT_EQ(date, "1999-09-11");

  struct Case {
    const char* text;
    const char* insert;
    int start;
    const char* expected;
  };
  // The first two texts have 19 letters for a capacity of 20. Five characters at 18 leave room for
  // "12" alone, and the "s" behind them is pushed off; "12" at 3 would make 21 characters, so
  // again the "s" is lost. A start before the text means its beginning, one behind it means its
  // end.
  const Case cases[] = {
      {"abcdefghijklmnopqrs", "12345", 18, "abcdefghijklmnopqr12"},
      {"abcdefghijklmnopqrs", "12", 3, "abc12defghijklmnopqr"},
      {"abc", "XY", -4, "XYabc"},
      {"abc", "XY", 9, "abcXY"},
      {"abc", "", 1, "abc"},
  };
  for (const Case& c : cases) {
    CheckedString<20> s(c.text);
    InsertString(io, c.insert, s.data(), c.start, 20);
    EXPECT_EQ(s, c.expected) << c.text << " + " << c.insert << " at " << c.start;
    // The guard sits right behind the 20 characters and their terminator, so an insertion that
    // cuts too late shows up here even when the text itself looks right.
    EXPECT_TRUE(GuardIntact(s.data(), 20));
  }
  EXPECT_EQ(h.out.Text(), "");
}

TEST_F(SupportTest, StripBlanks) {
  struct Case {
    void (*strip)(ProgIo&, char*);
    const char* text;
    const char* expected;
  };
  // Only the blank counts as blank: a tab stays and also ends a run, so "a \t b" is unchanged.
  // StripMultipleBlanks drops leading blanks altogether but reduces trailing ones to a single
  // blank.
  const Case cases[] = {
      {StripTrailing, "  a b  ", "  a b"},
      {StripTrailing, "   ", ""},
      {StripTrailing, "a\t", "a\t"},
      {StripBlanks, "  a b  ", "a b"},
      {StripBlanks, "\ta ", "\ta"},
      {StripMultipleBlanks, "  a   b  ", "a b "},
      {StripMultipleBlanks, "a \t b", "a \t b"},
      {StripMultipleBlanks, "   ", ""},
  };
  for (const Case& c : cases) {
    CheckedString<20> s(c.text);
    c.strip(io, s.data());
    EXPECT_EQ(s, c.expected) << "<" << c.text << ">";
  }
}

TEST_F(SupportTest, SubString) {
  struct Case {
    const char* text;
    int start, count, outCapacity, textCapacity;
    const char* expected;
  };
  // Two limits act apart from start and count. With outCapacity 3 the result "bcdef" is cut to
  // "bcd"; with textCapacity 4 the source counts as "abcd", which from 1 on also gives "bcd". A
  // textCapacity of 0 does not shorten this text.
  const Case cases[] = {
      {"abcdef", 2, 3, 20, 20, "cde"},  {"abcdef", 2, 99, 20, 20, "cdef"},
      {"abcdef", 6, 1, 20, 20, ""},     {"abcdef", -1, 3, 20, 20, ""},
      {"abcdef", 1, 9, 3, 20, "bcd"},   {"abcdef", 1, 9, 20, 4, "bcd"},
      {"abcdef", 1, 9, 20, 0, "bcdef"}, {"abcdef", 0, -2, 20, 20, ""},
  };
  for (const Case& c : cases) {
    // The old content makes the empty results meaningful: an output that was left untouched would
    // still read "old".
    CheckedString<20> out("old");
    SubString(io, out.data(), c.outCapacity, c.text, c.start, c.count, c.textCapacity);
    EXPECT_EQ(out, c.expected) << c.start << " " << c.count << " " << c.outCapacity << " "
                               << c.textCapacity;
  }
}

TEST_F(SupportTest, SplitLeftAndRight) {
  struct Case {
    bool right;
    const char* text;
    const char* separators;
    const char* head;
    const char* rest;
  };
  // Without a separator the whole text moves to the head and the rest becomes empty, for both
  // directions. Blanks around either part are trimmed.
  const Case cases[] = {
      {false, "FILE sub", " ", "FILE", "sub"},
      {false, "COLOR=0.5", "=-", "COLOR", "0.5"},
      {false, "A/B/C", "/", "A", "B/C"},
      {true, "A/B/C", "/", "A/B", "C"},
      {false, " no separator ", "=", "no separator", ""},
      {true, "no separator", "=", "no separator", ""},
      {false, "", " ", "", ""},
      {true, "", " ", "", ""},
      {false, " key = value ", "=", "key", "value"},
      {false, "=x", "=", "", "x"},
  };
  for (const Case& c : cases) {
    CheckedString<20> head("old");
    CheckedString<20> text(c.text);
    (c.right ? SplitStringRight : SplitString)(io, head.data(), 20, text.data(), 20, c.separators);
    EXPECT_EQ(head, c.head) << c.text;
    EXPECT_EQ(text, c.rest) << c.text;
  }
  // A head that is too small loses its own tail only: "ABCDEFG" becomes "ABC", while the rest
  // still starts behind the separator.
  CheckedString<3> shortHead;
  CheckedString<20> text("ABCDEFG x");
  SplitString(io, shortHead.data(), 3, text.data(), 20, " ");
  EXPECT_EQ(shortHead, "ABC");
  EXPECT_EQ(text, "x");
}

}  // namespace
}  // namespace vek
