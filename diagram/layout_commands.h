// The coordinate-system command C, the unit command U and the paper-layout
// command P (module VekLcmnd), each called by the command loop with the
// reader just after the command letter.
#pragma once

namespace vek {

struct Context;
struct TextFile;

void CoordinateSystemCommand(Context& c, TextFile& file);
void UnitCommand(Context& c, TextFile& file);
void PaperLayoutCommand(Context& c, TextFile& file);
/// P. and P- : pen width; form is '.' or '-'.
void PenWidthCommand(Context& c, TextFile& file, char form);

}  // namespace vek
