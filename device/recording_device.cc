/*
 * Each override formats its arguments into one text line and hands it to Record, which appends it
 * to calls, and Log joins those lines. After recording, some methods go on to the Device method of
 * the same name, to EndPolygon or to Plot, so that the base still follows the drawing, while
 * others only log. Coordinates pass through Num and Points to keep the text stable. Values that
 * are not arguments, such as page, paper position and reader position, are read from the shared
 * context at the moment of the call.
 */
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
  // Trims from the end: "12.5000" becomes "12.5", while "3.0000" stops at the point as "3." and
  // loses that next. -0.00001 prints as "-0.0000", shrinks to "-0" and is returned as "0".
  char* end = text + std::strlen(text) - 1;
  while (end > text && *end == '0') *end-- = '\0';
  if (*end == '.') *end = '\0';
  if (std::strcmp(text, "-0") == 0) return "0";
  return text;
}

// Every number brings its own leading blank, so callers put %s directly after the call name:
// "DrawLine%s" with 0, 0, 10, 5 gives "DrawLine 0 0 10 5".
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
  // One entry holds at most 511 characters; vsnprintf cuts longer text and still ends it with a
  // null.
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

void RecordingDevice::StartDiagramGraphics() { Record("StartDiagramGraphics"); }

void RecordingDevice::SetPenWidth() {
  // The logged width is the product of both pen values, so a change of PenFactor alone shows up
  // too.
  if (logUnits) Record("SetPenWidth %s", Num(c_.pen.PenWidth * c_.pen.PenFactor).c_str());
}

void RecordingDevice::SetFillColor(int code) {
  // Logs what CheckedFillCode returns, which is not necessarily the argument.
  Record("SetFillColor %d", CheckedFillCode(code));
}

void RecordingDevice::StartStopUnit(int start) {
  if (logUnits) Record("StartStopUnit %d", start);
}

void RecordingDevice::PointToPoly(double x, double y, char kind) {
  // Recorded before the base runs, so that lines logged by calls the base makes back into this
  // device come after their cause.
  Record("PointToPoly%s %c", Points({x, y}).c_str(), kind);
  Device::PointToPoly(x, y, kind);
}

int RecordingDevice::DrawPolyPoints(int pattern, int outline, int fill) {
  // The point count is logged before EndPolygon takes over; its result is what the caller gets.
  Record("DrawPolyPoints %d %d %d n=%d", pattern, outline, fill, c_.polygon.PolygonCount);
  return EndPolygon(c_.polygon.PolygonCount);
}

void RecordingDevice::DrawLine(double x1, double y1, double x2, double y2) {
  Record("DrawLine%s", Points({x1, y1, x2, y2}).c_str());
  Device::DrawLine(x1, y1, x2, y2);
}

void RecordingDevice::DrawValleyFold(double x1, double y1, double x2, double y2, double period,
                                     double length) {
  // Only the two end points go on to Plot, the second one first; period and length appear in the
  // log alone.
  Record("DrawValleyFold%s", Points({x1, y1, x2, y2, period, length}).c_str());
  Plot(x2, y2);
  Plot(x1, y1);
}

void RecordingDevice::DrawMountainFold(double x1, double y1, double x2, double y2,
                                       double period, double length) {
  Record("DrawMountainFold%s", Points({x1, y1, x2, y2, period, length}).c_str());
  Plot(x2, y2);
  Plot(x1, y1);
}

void RecordingDevice::DrawDottedLine(double x1, double y1, double x2, double y2,
                                     double distance, double length) {
  Record("DrawDottedLine%s", Points({x1, y1, x2, y2, distance, length}).c_str());
  Plot(x2, y2);
  Plot(x1, y1);
}

void RecordingDevice::DrawBezierCurve(double x0, double y0, double x1, double y1, double x2,
                                      double y2, double x3, double y3, double distance,
                                      int dotted) {
  Record("DrawBezierCurve%s %d", Points({x0, y0, x1, y1, x2, y2, x3, y3, distance}).c_str(),
         dotted);
  Device::DrawBezierCurve(x0, y0, x1, y1, x2, y2, x3, y3, distance, dotted);
}

int RecordingDevice::DrawString(double x, double y, const char* text, int bold) {
  Record("DrawString%s \"%s\" %d", Points({x, y}).c_str(), text, bold);
  // The base's result is passed on, so code that uses the return value behaves as it would with
  // the base.
  return Device::DrawString(x, y, text, bold);
}

void RecordingDevice::NextHeaderLine(const char* text) {
  Record("NextHeaderLine \"%s\"", text);
  Device::NextHeaderLine(text);
}

void RecordingDevice::DrawFrame() { Record("DrawFrame"); }

void RecordingDevice::FormFeed() {
  // Raised before logging, so the line names the page that begins: from page 0 the first call logs
  // page=1.
  c_.paper.PageNumber++;
  Record("FormFeed page=%d", c_.paper.PageNumber);
}

void RecordingDevice::CloseDiagramSpecialToProgram(int pitch, int width, int height) {
  // The log name is shorter than the method's; tests have to look for "CloseDiagram".
  Record("CloseDiagram %d %d %d at %d,%d page %d", pitch, width, height, c_.paper.PaperX,
         c_.paper.PaperY, c_.paper.PageNumber);
}

void RecordingDevice::ShowNumberInDiagram() {
  Record("ShowNumberInDiagram %d%c", c_.diagrams.DiagramNumber, c_.diagrams.DiagramSuffix);
}

void RecordingDevice::Interaction(int wait) { Record("Interaction %d", wait); }

void RecordingDevice::Beep() { Record("Beep"); }

void RecordingDevice::ShowTextLine(const char* text) { Record("ShowTextLine \"%s\"", text); }

void RecordingDevice::ReportError(const char* message) {
  char line[512];
  std::snprintf(line, sizeof line, "line %d pos %d cmd %c%c: %s", c_.reader.source.lineNumber,
                c_.reader.source.position, c_.reader.source.command, c_.reader.source.subCommand,
                message);
  // The same text goes to both lists. In calls the prefix "ReportError " takes 12 of the 511
  // characters, so a line longer than 499 loses its tail there but not in errors.
  errors.emplace_back(line);
  Record("ReportError %s", line);
}

void RecordingDevice::ReportWarning(const char* message) {
  // Warnings go to calls only; an empty errors list does not mean that there were none.
  Record("ReportWarning line %d: %s", c_.reader.source.lineNumber, message);
}

void RecordingDevice::DumpStatus() { Record("DumpStatus"); }

}  // namespace vek
