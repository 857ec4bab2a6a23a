// The symbol command S (module VekLcmnd): point symbols between two points
// and frame symbols in the side column or at a given position.
#pragma once

namespace vek {

struct Context;
struct TextFile;

/// x of the side column of frame symbols, in margin units.
constexpr double kSymbolColumnX = 19.3;

void SymbolCommand(Context& c, TextFile& file);

}  // namespace vek
