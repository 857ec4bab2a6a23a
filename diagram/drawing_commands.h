// The drawing commands L, R, B, E, A, F and T (module VekLcmnd).
#pragma once

namespace vek {

struct Context;
struct TextFile;

void PolyLine(Context& c, TextFile& file);
void RectangleCommand(Context& c, TextFile& file);
void BezierCurveCommand(Context& c, TextFile& file);
void EllipsCommand(Context& c, TextFile& file);
void ArcArrowCommand(Context& c, TextFile& file);
void FillCommand(Context& c, TextFile& file);
void TextCommand(Context& c, TextFile& file);

}  // namespace vek
