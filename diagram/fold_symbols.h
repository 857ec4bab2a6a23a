// The fixed pictograms of folding instructions (module VekLdraw): ellipse,
// point symbols between two points and frame symbols.
#pragma once

#include "state/point.h"

namespace vek {

struct Context;

/// radii: the half-axes along x and y before the ellipse is turned by
/// angle degrees.
void DrawEllips(Context& c, Point centre, Point radii, double angle);
void DrawRepeatArrow(Context& c, Point p1, Point p2, char symbol, const char* text);
void DrawZigZagFold(Context& c, Point p1, Point p2, char symbol);
void DrawRollOverFold(Context& c, Point p1, Point p2);
void DrawAnEye(Context& c, Point p1, Point p2);
void DrawDouble(Context& c, Point at, double value);
void DrawTurnOver(Context& c);
void DrawEnlarge(Context& c);
void DrawUnfold(Context& c, double value);
void DrawFoldInsideOut(Context& c);
void DrawRotate(Context& c, double value);

}  // namespace vek
