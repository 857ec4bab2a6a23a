// The fast fixed-point number writer ("%.*f" without printf), shared by the
// PostScript writer and the export module's PDF writer; it needs nothing
// but the standard library.
#pragma once

#include <cstddef>

namespace vek {

/// Writes "%1.*f" of value (the digits DoubleToString gives at width 1)
/// into text, at most `room` characters and no '\0'; returns how many it
/// wrote. The bytes after them, within the room, may be overwritten. For
/// writers that assemble lines in place.
size_t AppendFixed(char* text, size_t room, double value, int decimals);
/// "%*.*f" of value into text, which needs room for the width and 24
/// bytes; the end of the text (where its '\0' is), or null (text
/// untouched) for what printf is left to write: NaN, infinities and
/// large values.
char* FormatFixedFast(char* text, double value, int width, int decimals);

}  // namespace vek
