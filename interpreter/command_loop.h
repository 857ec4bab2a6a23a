// The command loop and diagram sequencing (module VekLglbl): reads a
// description command by command, keeps the keyword conditions in force,
// numbers the diagrams and lays them out in rows and pages.
#pragma once

#include <cstdint>

#include "state/state.h"

namespace vek {

struct Context;
struct TextFile;

/// Layout of diagrams on the paper, in paper units.
namespace layout {
constexpr int kRowWidth = kPaperWidth;
constexpr int kPageHeight = 3200;
constexpr int kGap = 200;
constexpr int kCaptionPitch = 52;
constexpr double kMinimumExtent = 10;  // page units
}  // namespace layout

/// Runs the commands of a file until its end, a "<" line or a stop request.
void InterpretCommands(Context& c, TextFile& file);
/// Closes the open diagram and, with startNew, starts the next one.
void NextDiagram(Context& c, TextFile& file, int startNew);
void StartDiagram(Context& c, TextFile& file);
void CloseDiagram(Context& c);
/// Diagram defaults; with restart also the per-run state.
void ResetDefaults(Context& c, int restart);
void SkipComment(Context& c, TextFile& file);
/// Positions file's stream after the header (name empty) or after the line
/// "<name"; reports a missing subdiagram.
void SkipToDiagram(Context& c, TextFile& file, const char* name);
void TestCommand(Context& c, TextFile& file);

}  // namespace vek
