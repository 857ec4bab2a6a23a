#include "device/recording_device.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "state/coordinates.h"
#include "state/state.h"

namespace vek {

namespace {

/// A number as the log shows it: at most four decimals, no trailing zeros,
/// no negative zero, so that golden logs do not depend on rounding noise.
std::string Num(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.4f", value);
  char* end = text + std::strlen(text) - 1;
  while (end > text && *end == '0') *end-- = '\0';
  if (*end == '.') *end = '\0';
  if (std::strcmp(text, "-0") == 0) return "0";
  return text;
}

std::string Points(std::initializer_list<double> values) {
  std::string out;
  for (double v : values) {
    out += ' ';
    out += Num(v);
  }
  return out;
}

}  // namespace

void RecordingDevice::Record(const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  calls.emplace_back(line);
}

std::string RecordingDevice::Log() const {
  std::string out;
  for (const std::string& line : calls) {
    out += line;
    out += '\n';
  }
  return out;
}

// Widens the extent the way a real device does for every point it draws.
void RecordingDevice::Point(double x, double y) {
  int ix, iy;
  double px, py;
  ConvertXY(c_, x, y, ix, iy, px, py);
  CheckXyDraw(c_, px, py);
}

void RecordingDevice::StartDiagramGraphics() { Record("StartDiagramGraphics"); }

void RecordingDevice::SetPenWidth() {
  if (logUnits) Record("SetPenWidth %s", Num(c_.PenWidth * c_.PenFactor).c_str());
}

void RecordingDevice::SetFillColor(int code) {
  if (code < 0 || code > 7) {
    vek::ReportError(c_, "FillColor must be in range 0..7");
    code = 2;
  }
  Record("SetFillColor %d", code);
}

void RecordingDevice::StartStopUnit(int start) {
  if (logUnits) Record("StartStopUnit %d", start);
}

void RecordingDevice::PointToPoly(double x, double y, char kind) {
  Record("PointToPoly%s %c", Points({x, y}).c_str(), kind);
  if (kind == ' ') Point(x, y);
  c_.PolygonOpen = 1;
  if (c_.PolygonCount < kPolygonCapacity) {
    c_.PolygonCount++;
    c_.PolygonBuffer[c_.PolygonCount].kind = kind;
  }
}

int RecordingDevice::DrawPolyPoints(int pattern, int outline, int fill) {
  int count = c_.PolygonCount;
  Record("DrawPolyPoints %d %d %d n=%d", pattern, outline, fill, count);
  c_.PolygonOpen = 0;
  if (count > c_.MaxPolygonPoints) c_.MaxPolygonPoints = static_cast<int16_t>(count);
  c_.PolygonCount = 0;
  return count;
}

void RecordingDevice::DrawLine(double x1, double y1, double x2, double y2) {
  Record("DrawLine%s", Points({x1, y1, x2, y2}).c_str());
  if (c_.PolygonOpen) {
    PointToPoly(x1, y1, ' ');
    PointToPoly(x2, y2, ' ');
    return;
  }
  Point(x2, y2);
  Point(x1, y1);
}

void RecordingDevice::DrawValleyFold(double x1, double y1, double x2, double y2, double period,
                                     double length) {
  Record("DrawValleyFold%s", Points({x1, y1, x2, y2, period, length}).c_str());
  Point(x2, y2);
  Point(x1, y1);
}

void RecordingDevice::DrawMountainFold(double x1, double y1, double x2, double y2,
                                       double period, double length) {
  Record("DrawMountainFold%s", Points({x1, y1, x2, y2, period, length}).c_str());
  Point(x2, y2);
  Point(x1, y1);
}

void RecordingDevice::DrawDottedLine(double x1, double y1, double x2, double y2,
                                     double distance, double length) {
  Record("DrawDottedLine%s", Points({x1, y1, x2, y2, distance, length}).c_str());
  Point(x2, y2);
  Point(x1, y1);
}

void RecordingDevice::DrawBezierCurve(double x0, double y0, double x1, double y1, double x2,
                                      double y2, double x3, double y3, double distance,
                                      int dotted) {
  Record("DrawBezierCurve%s %d", Points({x0, y0, x1, y1, x2, y2, x3, y3, distance}).c_str(),
         dotted);
  if (c_.PolygonOpen) {
    PointToPoly(x0, y0, ' ');
    PointToPoly(x1, y1, 'B');
    PointToPoly(x2, y2, 'B');
    PointToPoly(x3, y3, ' ');
    return;
  }
  Point(x0, y0);
  Point(x3, y3);
}

int RecordingDevice::DrawString(double x, double y, const char* text, int bold) {
  Record("DrawString%s \"%s\" %d", Points({x, y}).c_str(), text, bold);
  if (text[0] == '\0') return 0;
  int ix, iy;
  double px, py;
  ConvertXY(c_, x, y, ix, iy, px, py);
  double unused = 0;
  double width = MeasureTextLength(c_, unused, text);
  CheckXyDraw(c_, px, py);
  CheckXyDraw(c_, px + width * 39 / c_.PaperFactor, py - 40 / c_.PaperFactor);
  return 0;
}

void RecordingDevice::NextHeaderLine(const char* text) {
  Record("NextHeaderLine \"%s\"", text);
  c_.PaperY = static_cast<int16_t>(c_.PaperY + 50);
  DiagramRecord& heading = c_.DiagramTable[0];
  if (heading.lines < kCaptionLineCount) heading.lines++;
  heading.lineLengths[heading.lines] = MeasureTextLength(c_, heading.len, text);
}

void RecordingDevice::DrawFrame() { Record("DrawFrame"); }

void RecordingDevice::FormFeed() {
  c_.PageNumber++;
  Record("FormFeed page=%d", c_.PageNumber);
}

void RecordingDevice::CloseDiagramSpecialToProgram(int pitch, int width, int height) {
  Record("CloseDiagram %d %d %d at %d,%d page %d", pitch, width, height, c_.PaperX, c_.PaperY,
         c_.PageNumber);
}

void RecordingDevice::ShowNumberInDiagram() {
  Record("ShowNumberInDiagram %d%c", c_.DiagramNumber, c_.DiagramSuffix);
}

int RecordingDevice::KeyPressed() { return 0; }

void RecordingDevice::Interaction(int wait) { Record("Interaction %d", wait); }

void RecordingDevice::Beep() { Record("Beep"); }

void RecordingDevice::ShowTextLine(const char* text) { Record("ShowTextLine \"%s\"", text); }

void RecordingDevice::ReportError(const char* message) {
  char line[512];
  std::snprintf(line, sizeof line, "line %d pos %d cmd %c%c: %s", c_.source.lineNumber,
                c_.source.position, c_.source.command, c_.source.subCommand, message);
  errors.emplace_back(line);
  Record("ReportError %s", line);
}

void RecordingDevice::ShowVekErrorMessage(const char* message) {
  Record("ShowVekErrorMessage %s", message);
}

void RecordingDevice::DumpStatus() { Record("DumpStatus"); }

}  // namespace vek
