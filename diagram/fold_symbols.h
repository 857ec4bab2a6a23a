// The fixed pictograms of folding instructions (module VekLdraw): ellipse,
// point symbols between two points and frame symbols.
#pragma once

namespace vek {

struct Context;

void DrawEllips(Context& c, double cx, double cy, double rx, double ry, double angle);
void DrawRepeatArrow(Context& c, double x1, double y1, double x2, double y2, char symbol,
                     const char* text);
void DrawZigZagFold(Context& c, double x1, double y1, double x2, double y2, char symbol);
void DrawRollOverFold(Context& c, double x1, double y1, double x2, double y2);
void DrawAnEye(Context& c, double x1, double y1, double x2, double y2);
void DrawDouble(Context& c, double x, double y, double value);
void DrawTurnOver(Context& c);
void DrawEnlarge(Context& c);
void DrawUnfold(Context& c, double value);
void DrawFoldInsideOut(Context& c);
void DrawRotate(Context& c, double value);

}  // namespace vek
