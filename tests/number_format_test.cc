// Number texts in both directions against the C library: DoubleToString
// must give exactly what printf's "%*.*f" gives, DoubleFromString exactly
// what strtod reads. Both take short cuts for common numbers, so the tests
// aim at where a short cut could go wrong: rounding ties, values just beside
// them, the sign of zero, large magnitudes, exponents and digit counts far
// beyond a double's precision.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "support/conversions.h"
#include "support/prog_io.h"

namespace vek {
namespace {

class NumberFormatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    io.getenv = [](const char*) -> const char* { return nullptr; };
    const char* args[] = {"vektops"};
    io.Initialize("VekToPs", "19990331", "4.10", 1, args);
  }

  // The text DoubleToString gives, and the one printf gives for the same
  // width and decimals.
  std::string Ours(double value, int width, int decimals) {
    char text[300];
    DoubleToString(io, text, value, width, decimals);
    return text;
  }
  static std::string Printf(double value, int width, int decimals) {
    char text[300];
    std::snprintf(text, 256, "%*.*f", width, decimals, value);
    return text;
  }
  void ExpectLikePrintf(double value, int width, int decimals) {
    EXPECT_EQ(Ours(value, width, decimals), Printf(value, width, decimals))
        << "value " << Exact(value) << " width " << width << " decimals " << decimals;
    if (width == 1) ExpectAppendedLikePrintf(value, decimals);
  }
  // AppendFixed, which writes into a line, with room to spare, just enough
  // room and too little: printf's text, cut where the room ends.
  static void ExpectAppendedLikePrintf(double value, int decimals) {
    const std::string expected = Printf(value, 1, decimals);
    for (size_t room : {size_t{255}, expected.size(), expected.size() / 2}) {
      char line[300];
      const size_t length = AppendFixed(line, room, value, decimals);
      EXPECT_EQ(std::string(line, length), expected.substr(0, room))
          << "value " << Exact(value) << " decimals " << decimals << " room " << room;
    }
  }
  static std::string Exact(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g (%a)", value, value);
    return text;
  }

  ProgIo io;
};

TEST_F(NumberFormatTest, TrickyValuesAsPrintfWritesThem) {
  const double inf = std::numeric_limits<double>::infinity();
  const double tricky[] = {
      // Exact ties in binary: printf rounds them to even.
      0.5, 1.5, 2.5, -2.5, 0.25, 0.75, -0.25, 0.125, 0.375, 1.0625, 1e9 + 0.5, 12345.5,
      // Decimal ties that are no ties in binary, on either side.
      0.05, -0.05, 0.15, 0.35, 4.35, 1.005, 2.675, 0.045, 1.45, 2.345, 99999999.95, 0.00005,
      // Zeros and what rounds to zero, with their signs.
      0.0, -0.0, 1e-7, -1e-7, 0.0499999, -0.0499999, -0.4, 5e-324, -5e-324,
      // Around the limits of the short cut and far beyond them.
      999999999.4, 999999999.6, 1e9, -1e9, 99999999.99, 123456.789, 1e15, -1e15, 1e300,
      std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
      // Not numbers at all.
      inf, -inf, std::nan(""), -std::nan("")};
  for (double value : tricky) {
    for (int decimals : {0, 1, 2, 3, 4, 6, 9, 10, 17}) {
      for (int width : {1, 8, 40}) ExpectLikePrintf(value, width, decimals);
    }
  }
}

TEST_F(NumberFormatTest, RandomValuesAsPrintfWritesThem) {
  std::mt19937_64 random(19990331);
  std::uniform_real_distribution<double> page(-3000, 3000);
  std::uniform_int_distribution<int> decimalsOf(0, 9);
  std::uniform_int_distribution<int> exponentOf(-12, 12);
  constexpr int kRounds = 50000;
  for (int i = 0; i < kRounds; ++i) {
    const int decimals = decimalsOf(random);
    const double scale = std::pow(10.0, decimals);
    // A page coordinate as the writer gets it.
    ExpectLikePrintf(page(random), 1, decimals);
    // A decimal tie n + 0.5 in the last place, nearly never exact in binary.
    const double tie = (std::floor(page(random) * scale) + 0.5) / scale;
    ExpectLikePrintf(tie, 1, decimals);
    ExpectLikePrintf(std::nextafter(tie, 0.0), 1, decimals);
    ExpectLikePrintf(std::nextafter(tie, 1e300), 1, decimals);
    // Any magnitude, also around the limit of the short cut.
    ExpectLikePrintf(page(random) * std::pow(10.0, exponentOf(random)), 3, decimals);
    // Any finite bit pattern.
    double bits;
    const uint64_t pattern = random();
    std::memcpy(&bits, &pattern, sizeof bits);
    if (std::isfinite(bits)) ExpectLikePrintf(bits, 1, decimals % 5);
    if (HasFailure()) return;
  }
}

// Whole numbers across the eight-digit range of the short cut, with every
// digit count's first and last value and the points of every decimal count:
// each digit must land in its place.
TEST_F(NumberFormatTest, EveryDigitPlaceAsPrintfWritesIt) {
  for (uint32_t units = 0; units < 100000000; units += 99991) {
    for (int decimals : {0, 1, 2, 7}) {
      ExpectAppendedLikePrintf(units / std::pow(10.0, decimals), decimals);
      ExpectAppendedLikePrintf(-(units + 1.0), decimals);
    }
    if (HasFailure()) return;
  }
  // Every text of one decimal below 1000, which is looked up, and its
  // neighbours in binary, which round to it or to the next.
  for (int tenths = 0; tenths <= 10001; ++tenths) {
    const double value = tenths / 10.0;
    for (double v : {value, -value, std::nextafter(value + 0.05, 0.0), std::nextafter(value, 1e9)}) {
      ExpectAppendedLikePrintf(v, 1);
    }
    if (HasFailure()) return;
  }
  for (double power = 1; power <= 1e9; power *= 10) {
    for (double units : {power - 1, power, power + 1}) {
      for (int decimals = 0; decimals <= 9; ++decimals) {
        ExpectAppendedLikePrintf(units / std::pow(10.0, decimals), decimals);
      }
    }
  }
}

// DoubleFromString of a decimal text, beside strtod of the same text.
TEST_F(NumberFormatTest, DecimalTextsReadAsStrtodReadsThem) {
  std::mt19937_64 random(20261231);
  auto digits = [&](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += static_cast<char>('0' + random() % 10);
    return text;
  };
  const char* fixed[] = {"0",
                         "-0",
                         "+0.",
                         "1e308",
                         "1.7976931348623159e308",
                         "1e-320",
                         "2.4e-324",
                         "1e-400",
                         "-1e999",
                         "+5e+3",
                         "0.1",
                         "9007199254740993",
                         "2.2250738585072011e-308",
                         "4.9406564584124654e-324",
                         "123456789012345678901234567890e-10"};
  for (const char* text : fixed) {
    int16_t error = 7;
    const double value = DoubleFromString(io, text, &error);
    EXPECT_EQ(error, 0) << text;
    const double expected = std::strtod(text, nullptr);
    EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << text;
  }
  constexpr int kRounds = 100000;
  for (int i = 0; i < kRounds; ++i) {
    std::string text;
    if (random() % 4 == 0) text += random() % 2 ? '-' : '+';
    // Without a sign a number begins with a digit; ".5" is no number here.
    const int wholeDigits = static_cast<int>(random() % 21);
    text += digits(text.empty() ? std::max(wholeDigits, 1) : wholeDigits);
    if (random() % 2 || text == "-" || text == "+") {
      text += '.' + digits(1 + static_cast<int>(random() % 25));
    }
    if (random() % 3 == 0) {
      text += random() % 2 ? 'E' : 'e';
      if (random() % 2) text += random() % 2 ? '-' : '+';
      text += std::to_string(random() % 400);
    }
    int16_t error = 7;
    const double value = DoubleFromString(io, text.c_str(), &error);
    const double expected = std::strtod(text.c_str(), nullptr);
    ASSERT_EQ(error, 0) << text;
    ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0)
        << text << ": " << value << " against " << expected;
  }
}

// The short numbers a description is made of, of up to 16 digits with a
// point anywhere: those of up to 15 take the exact short cut, the others
// must not.
TEST_F(NumberFormatTest, ShortDecimalTextsReadAsStrtodReadsThem) {
  std::mt19937_64 random(31122026);
  constexpr int kRounds = 200000;
  for (int i = 0; i < kRounds; ++i) {
    std::string text;
    if (random() % 3 == 0) text += random() % 2 ? '-' : '+';
    const int digitCount = 1 + static_cast<int>(random() % 16);
    const int pointAt = static_cast<int>(random() % (digitCount + 1));
    for (int d = 0; d < digitCount; ++d) {
      if (d == pointAt && d > 0) text += '.';
      text += static_cast<char>('0' + random() % 10);
    }
    if (pointAt == digitCount) text += '.';
    int16_t error = 7;
    const double value = DoubleFromString(io, text.c_str(), &error);
    const double expected = std::strtod(text.c_str(), nullptr);
    ASSERT_EQ(error, 0) << text;
    ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0)
        << text << ": " << value << " against " << expected;
  }
}

}  // namespace
}  // namespace vek
