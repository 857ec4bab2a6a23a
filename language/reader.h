// The source reader (module VekLfile): a cursor over the current line of a
// TextFile that reads characters, items, numbers, integers and points,
// crossing line ends wherever blanks are skipped. Every line read is copied
// into the context's SourcePosition, which error messages quote. Bad items
// are reported through the device and give 1 (numbers, points) or 0
// (integers); reading goes on after the item.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "state/point.h"
#include "state/text_file.h"

namespace vek {

struct Context;

/// Thrown by the reads of numbers and points, after one report, when a
/// command's arguments have run out: its line ends and the next begins a
/// command of its own, or the file ends. The command loop drops the command
/// and goes on with that line, so a slip costs one message and no more.
struct CommandAbandoned {};

/// Limits of the reader.
constexpr int kMaxLineLength = 240;      // longer lines are reported
constexpr double kMaxCoordinate = 3300;  // coordinates are clamped to +-3300

void InitializeVekLFile(Context& c);
int16_t EofData(const TextFile& file);
int16_t EndOfLine(const TextFile& file);
/// Advances one character, loading the next line when this one is used up.
int16_t SkipChar(Context& c, TextFile& file);
/// The current character upper-cased, then SkipChar; with markSubCommand
/// the character becomes the sub-command letter of the source position.
char ReadChar(Context& c, TextFile& file, int markSubCommand);
/// The current character, unchanged, without advancing.
char NextChar(const TextFile& file);
void SkipBlanks(Context& c, TextFile& file);
/// True when a command's next argument would have to come from a later line
/// that begins a command of its own (no digit, sign, point or "#"), or from
/// past the end of the file; blanks and commas up to it are passed.
bool ArgumentsRunOut(Context& c, TextFile& file);
/// One item (up to a blank or comma), upper-cased, into out (capacity 255).
void ReadItem(Context& c, TextFile& file, char* out);
double ReadDouble(Context& c, TextFile& file);
int16_t ReadInteger(Context& c, TextFile& file);
/// Two numbers (projected while the projection is on), ".A" or ".@".
Point ReadPoint(Context& c, TextFile& file);
/// N points one after another, each read as ReadPoint reads it.
template <std::size_t N>
std::array<Point, N> ReadPoints(Context& c, TextFile& file) {
  std::array<Point, N> points;
  for (Point& point : points) point = ReadPoint(c, file);
  return points;
}
/// Clamps to +-3300 with a message; NaN counts as below the range.
void CheckMaxCoordinate(Context& c, char axis, double& value);
void SkipLine(Context& c, TextFile& file);
/// The rest of the current line (capacity 255), then SkipLine.
void ReadLine(Context& c, TextFile& file, char* out);
/// ReadLine into `out` of `capacity` bytes, cut at a character's end.
void ReadLine(Context& c, TextFile& file, char* out, int capacity);
/// Handles the rest of a "?" line through the keyword conditions.
void IfDirectiveCheck(Context& c, TextFile& file);
void ShowIfError(Context& c);
/// Starts reading a file (restart 1) or makes it the current source
/// position again (restart 0).
void ResetDataStatus(Context& c, TextFile& file, const char* name, int restart,
                     int resetLineNumber);

}  // namespace vek
