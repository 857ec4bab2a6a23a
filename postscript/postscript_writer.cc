#include "postscript/postscript_writer.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <new>
#include <string_view>

#include "state/state.h"
#include "support/conversions.h"
#include "page/page_device.h"
#include "postscript/latin_fonts.h"
#include "support/own_files.h"
#include "support/string_editing.h"
#include "support/text_encoding.h"

namespace vek {

namespace {

constexpr const char* kModule = "VekLpost";
constexpr int kLevel = trace_level::kDevice;
/// Diagrams report their progress on the console every this many lines.
constexpr int kProgressStep = 32;
/// The finished document goes to standard output in blocks of this size.
constexpr size_t kWriteBlockSize = 16384;
/// A written page count has four places (the header placeholder "0000").
constexpr int kMaxPageCount = 9999;

// A coordinate that would round to -0 is written as 0.
double TextCoordinate(double value) {
  value = WrittenNumber(value);
  return (value > -0.5 && value < 0.5) ? 0.1 : value;
}

/// What follows the text of a text command.
constexpr char kTextCommandEnd[] = ") SH";

// "x y moveto (": the start of a text command, the same for every length of
// its text.
std::string TextPosition(double x, double y) {
  // Both numbers "%1.0f", formatted in place.
  char position[64];
  size_t used = AppendFixed(position, 24, TextCoordinate(x), 0);
  position[used++] = ' ';
  used += AppendFixed(position + used, 24, TextCoordinate(y), 0);
  constexpr char kMoveTo[] = " moveto (";
  std::memcpy(position + used, kMoveTo, sizeof kMoveTo);
  return position;
}

std::string TextCommand(const std::string& position, const std::string& escaped) {
  if (escaped.empty()) return "";
  return position + escaped + kTextCommandEnd;
}

std::string TextCommand(double x, double y, const std::string& escaped) {
  if (escaped.empty()) return "";
  return TextCommand(TextPosition(x, y), escaped);
}

/// Within a text: the switches to the fonts of the second encoding and
/// back (a raw parenthesis starts nothing else in an escaped text).
constexpr char kToExtended[] = ") SH XS (";
constexpr char kToBase[] = ") SH XB (";
constexpr size_t kSwitchLength = sizeof kToExtended - 1;

// The length of the character or escape at `i`: "\\(", the octal escapes
// "\\344" and a switch of fonts are one unit.
size_t EscapeUnit(const std::string& escaped, size_t i) {
  if (escaped[i] == ')') return kSwitchLength;
  if (escaped[i] != '\\') return 1;
  return i + 1 < escaped.size() && std::isdigit(static_cast<unsigned char>(escaped[i + 1])) ? 4 : 2;
}

// Shortens an escaped text from its end, never splitting an escape, until
// the command with the start `position` fits `room` characters.
// A text that switched fonts keeps its switch back at its end.
void FitText(std::string& escaped, const std::string& position, size_t room) {
  const bool switched = escaped.find(kToExtended) != std::string::npos;
  if (switched) room -= std::min(room, kSwitchLength);
  const size_t frame = position.size() + std::strlen(kTextCommandEnd);
  bool cut = false;
  while (!escaped.empty() && frame + escaped.size() > room) {
    size_t lastUnit = 0;
    for (size_t i = 0; i < escaped.size(); i += EscapeUnit(escaped, i)) lastUnit = i;
    escaped.resize(lastUnit);
    cut = true;
  }
  if (!switched || !cut) return;
  const size_t toExtended = escaped.rfind(kToExtended);
  const size_t toBase = escaped.rfind(kToBase);
  if (toExtended != std::string::npos && (toBase == std::string::npos || toBase < toExtended)) {
    escaped += kToBase;
  }
}

}  // namespace

PostScriptWriter::~PostScriptWriter() { Discard(); }

// The string delimiters and the escape character get a backslash; a letter
// beyond ASCII becomes the octal escape of its code in the re-encoded
// fonts, switching to the fonts of the second encoding and back where its
// letters are, or '?' with a warning when the standard fonts lack it.
// ASCII is the same in both encodings. Control characters, which the page
// device has dropped already, stay out.
std::string PostScriptWriter::EscapeText(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size() + 8);
  bool extended = false;
  auto putCode = [&escaped](int documentCode) {
    char octal[16];
    std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned>(documentCode));
    escaped += octal;
  };
  const std::string_view view(text);
  for (size_t at = 0; at < view.size();) {
    // A byte below 128 is its own character.
    const auto byte = static_cast<unsigned char>(view[at]);
    const char32_t code = byte < 128 ? (++at, byte) : NextCodePoint(view, at);
    if (code < 32 || code == 127) continue;
    if (code < 127) {
      if (code == '(' || code == ')' || code == '\\') escaped += '\\';
      escaped += static_cast<char>(code);
      continue;
    }
    const int documentCode = DocumentCode(code);
    if (documentCode >= 0) {
      UseLatinFonts();
      if (extended) escaped += kToBase;
      extended = false;
      putCode(documentCode);
      continue;
    }
    const int extendedCode = ExtendedCode(code);
    if (extendedCode >= 0) {
      UseExtendedFonts();
      if (!extended) escaped += kToExtended;
      extended = true;
      putCode(extendedCode);
      continue;
    }
    WarnUnprintable(code);
    escaped += '?';
  }
  if (extended) escaped += kToBase;
  return escaped;
}

void PostScriptWriter::UseLatinFonts() {
  if (latinFonts_ || PsFile == nullptr) return;
  latinFonts_ = true;
  Emit("%s", LatinFontsProlog());
}

void PostScriptWriter::UseExtendedFonts() {
  if (extendedFonts_ || PsFile == nullptr) return;
  UseLatinFonts();
  extendedFonts_ = true;
  Emit("%s", ExtendedFontsProlog());
}

void PostScriptWriter::WarnUnprintable(char32_t code) {
  if (PsFile == nullptr) return;
  const std::string file = c_.reader.source.fileName.c_str();
  if (!warnedFiles_.insert(file).second) return;
  c_.io.PrintMessage(
      "\nWarning: the PostScript fonts have no character %s (\"%s\"), "
      "printed as ? (line %d of %s)\n",
      CodePointName(code).c_str(), Utf8Of(code).c_str(),
      textLine_ > 0 ? textLine_ : c_.reader.source.lineNumber, file.c_str());
}

void PostScriptWriter::Trace(const char* operation) { c_.io.Trace(kModule, operation, 1, kLevel); }

void PostScriptWriter::InitializeVekLPost() {
  c_.io.Trace(kModule, "InitializeVekLPost", 1, kLevel, "Compiled at %s %s", __DATE__, __TIME__);
  PsFileName.clear();
  CreationDate.Clear();
  ClearLine();
  bufferText_.clear();
  previousEmpty_ = false;
  PsBufferCapacity = kBufferSlots - 1;
  PsBufferedLines = 0;
  PsDiagramLines = 0;
  PsLineWidth = 25.0;
  PsWrittenLineWidth = -1.0;
  PsPageCount = 0;
}

std::string PostScriptWriter::PsOutputName(const char* descriptionName) {
  std::string name = descriptionName;
  const size_t n = name.size();
  auto isLetter = [&](size_t i) { return std::isalpha(static_cast<unsigned char>(name[i])); };
  if (n >= 4) {
    std::string extension = name.substr(n - 4);
    for (char& ch : extension) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (extension == ".vek") return name.substr(0, n - 4) + ".ps";
    if (n > 4 && name[n - 4] == '.' && isLetter(n - 3) && isLetter(n - 2) && isLetter(n - 1)) {
      return name.substr(0, n - 4) + ".ps";
    }
  }
  return name + ".ps";
}

void PostScriptWriter::OpenDocument(const DocumentInfo& info) {
  Trace("PsOpenFile");
  Discard();
  PsFileName = outputName_.empty() ? PsOutputName(info.descriptionName.c_str()) : outputName_;
  latinFonts_ = false;
  extendedFonts_ = false;
  warnedFiles_.clear();
  CreationDate.Set(&c_.io, info.creationDate.c_str());
  Ps_StartFile();
}

void PostScriptWriter::Emit(const char* format, ...) {
  if (PsFile == nullptr) return;
  va_list args;
  va_start(args, format);
  const int written = std::vfprintf(PsFile, format, args);
  va_end(args);
  if (written < 0) WriteFailed();
}

void PostScriptWriter::EmitBlock(const std::string& block) {
  if (PsFile != nullptr && std::fwrite(block.data(), 1, block.size(), PsFile) != block.size()) {
    WriteFailed();
  }
}

void PostScriptWriter::ShowProgress(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(c_.io.out, format, args);
  va_end(args);
  // Each flush is a system call; a file or pipe gets the text with the
  // line that ends it, only a terminal shows the line as it is rewritten.
  if (consoleOfTerminal_ != c_.io.out) {
    consoleIsTerminal_ = isatty(fileno(c_.io.out)) != 0;
    consoleOfTerminal_ = c_.io.out;
  }
  if (consoleIsTerminal_) std::fflush(c_.io.out);
}

void PostScriptWriter::WriteFailed() {
  const std::string reason = SystemReason(errno);
  c_.io.PrintMessage("Can't write PostScript file %s: %s\n", PsFileName.c_str(), reason.c_str());
  // Also where the error lines go (the batch mode's messages go there anyway).
  if (c_.io.BatchMode == 0 && c_.io.err != nullptr && c_.io.err != c_.io.out) {
    std::fprintf(c_.io.err, "Can't write PostScript file %s: %s\n", PsFileName.c_str(),
                 reason.c_str());
  }
  Discard();
  PsFileName.clear();
  throw ProgramExit{1};
}

void PostScriptWriter::SpillFailed() {
  c_.io.PrintMessage("Can't write the temporary file of PostScript file %s\n",
                     PsFileName.c_str());
  Discard();
  PsFileName.clear();
  throw ProgramExit{1};
}

void PostScriptWriter::Discard() {
  spill_.Close();
  if (PsFile != nullptr) std::fclose(PsFile);
  PsFile = nullptr;
  if (!tempName_.empty()) std::remove(tempName_.c_str());
  tempName_.clear();
  tempRegistration_.Unregister();
  pagesOffset_ = -1;
}

void PostScriptWriter::AppendToLine(const char* text, size_t length) {
  if (c_.io.CheckAllStrings != 0) {
    PsLine.Append(&c_.io, text);
    lineLength_ = strnlen(PsLine.c_str(), kLineCapacity);
    return;
  }
  char* line = PsLine.data();
  const size_t used = lineLength_;
  const size_t added = std::min(length, kLineCapacity - used);
  std::memmove(line + used, text, added);
  lineLength_ = used + added;
  line[lineLength_] = '\0';
  line[kLineCapacity] = '\0';
}

void PostScriptWriter::ClearLine() {
  PsLine.Clear();
  lineLength_ = 0;
}

void PostScriptWriter::Ps_WriteBuffer(const char* text) {
  Trace("Ps_WriteBuffer");
  AppendToLine(text, std::strlen(text));
}

void PostScriptWriter::Ps_WriteBufferDouble(double value, int decimals) {
  Trace("Ps_WriteBufferDouble");
  value = WrittenNumber(value);
  if (value > -0.5 && value <= 0) value = 0;
  if (c_.io.CheckAllStrings != 0 || c_.io.Tracing(trace_level::kProgIo)) {
    // The checked and traced road of every number.
    char text[300];
    DoubleToString(c_.io, text, value, 1, decimals);
    std::strcat(text, " ");
    AppendToLine(text, std::strlen(text));
    return;
  }
  // The digits go straight into the line; cut at the line's capacity, the
  // number and its blank lose the same characters as in two appends.
  char* line = PsLine.data();
  size_t used = lineLength_;
  used += AppendFixed(line + used, kLineCapacity - used, value, decimals);
  if (used < static_cast<size_t>(kLineCapacity)) line[used++] = ' ';
  lineLength_ = used;
  line[used] = '\0';
}

void PostScriptWriter::KeepLine(const char* line, size_t length) {
  size_t begin = 0;
  while (begin < length && line[begin] == ' ') ++begin;
  while (length > begin && line[length - 1] == ' ') --length;
  if (begin == length) {
    if (!previousEmpty_) bufferText_ += '\n';
    previousEmpty_ = true;
    return;
  }
  bufferText_.append(line + begin, length - begin);
  bufferText_ += '\n';
  previousEmpty_ = false;
}

void PostScriptWriter::SpillBuffer() {
  ShowProgress("\r%70s\r%5d%c%6d   Buffer to file ...", "", c_.diagrams.DiagramNumber,
               SuffixOrBlank(c_.diagrams.DiagramSuffix), PsDiagramLines);
  const char* folder = c_.io.Environment("TMPDIR");
  if (!spill_.Append(bufferText_, folder != nullptr ? folder : "")) SpillFailed();
  bufferText_.clear();
  PsBufferedLines = 0;
}

void PostScriptWriter::Ps_WriteLnBuffer(const char* text) {
  if (c_.io.Tracing(kLevel)) {
    c_.io.Trace(kModule, "Ps_WriteLnBuffer", 1, kLevel, "%d", PsDiagramLines + 1);
  }
  AppendToLine(text, std::strlen(text));
  if (PsBufferedLines >= std::max(PsBufferCapacity, 1)) SpillBuffer();
  if (PsDiagramLines < INT32_MAX) ++PsDiagramLines;
  try {
    KeepLine(PsLine.c_str(), lineLength_);
  } catch (const std::bad_alloc&) {
    c_.io.StopProgram("Not enough memory for buffers");
  }
  ++PsBufferedLines;
  const int length = static_cast<int>(lineLength_);
  if (length > c_.statistics.MaxPsLineLength) {
    c_.statistics.MaxPsLineLength = static_cast<int16_t>(length);
  }
  if (PsDiagramLines % kProgressStep == 0) {
    if (c_.io.TestMode) {
      ShowProgress("\r%70s\r%5d%c%6d  (%d)", "", c_.diagrams.DiagramNumber,
                   SuffixOrBlank(c_.diagrams.DiagramSuffix), PsDiagramLines,
                   c_.statistics.MaxPsLineLength);
    } else {
      ShowProgress("\r%70s\r%5d%c%6d", "", c_.diagrams.DiagramNumber,
                   SuffixOrBlank(c_.diagrams.DiagramSuffix), PsDiagramLines);
    }
  }
  ClearLine();
}

void PostScriptWriter::Ps_CopyBuffer() {
  Trace("Ps_CopyBuffer");
  std::fprintf(c_.io.out, "\r%5d%c%6d", c_.diagrams.DiagramNumber,
               SuffixOrBlank(c_.diagrams.DiagramSuffix), PsDiagramLines);
  if (c_.io.TestMode) std::fprintf(c_.io.out, "  (%d)", c_.statistics.MaxPsLineLength);
  ShowProgress("   Write to file...");
  c_.statistics.MaxDiagramLines = static_cast<int16_t>(std::max<int32_t>(
      c_.statistics.MaxDiagramLines, std::min<int32_t>(PsDiagramLines, INT16_MAX)));
  // The emptied spill stays open for the next large diagram: creating a
  // file costs more than the copy of a diagram's lines.
  if (!spill_.empty()) {
    if (PsFile == nullptr) {
      spill_.Close();
    } else if (!spill_.CopyTo(PsFile)) {
      WriteFailed();
    }
  }
  bufferText_ += '\n';
  EmitBlock(bufferText_);
  bufferText_.clear();
  previousEmpty_ = false;
  ClearLine();
  PsDiagramLines = 0;
  PsBufferedLines = 0;
}

std::vector<std::string> PostScriptWriter::BufferedLines() const {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = bufferText_.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.emplace_back(bufferText_, start, end - start);
  }
  return lines;
}

std::string PostScriptWriter::Ps_XyStrToString(double x, double y, const char* text) {
  Trace("Ps_XyStrToString");
  return TextCommand(x, y, EscapeText(text));
}

void PostScriptWriter::DiagramText(const PlacedText& text, bool bold) {
  PsWriteString(text.at.x, text.at.y, text.text, bold);
}

void PostScriptWriter::PsWriteString(double x, double y, const std::string& text, bool bold) {
  Trace("PsWriteString");
  const char* font = bold ? "SFB " : "SF ";
  std::string escaped = EscapeText(text);
  // A cut line would leave the string open and spoil the rest of the page.
  const std::string position = TextPosition(x, y);
  FitText(escaped, position, kLineCapacity - std::strlen(font));
  Ps_WriteBuffer(font);
  Ps_WriteLnBuffer(TextCommand(position, escaped).c_str());
}

void PostScriptWriter::PageText(const PlacedText& text) { WriteHeader(text); }

void PostScriptWriter::WriteHeader(const PlacedText& text) {
  Trace("PsWriteHeader");
  // The text is escaped first: a letter beyond ASCII may need the fonts'
  // re-encoding written before the font is chosen.
  textLine_ = text.sourceLine;
  const std::string escaped = EscapeText(text.text);
  textLine_ = 0;
  Emit(text.mono ? "SFC " : "SF ");
  Emit("%s\n", TextCommand(text.at.x, text.at.y, escaped).c_str());
}

void PostScriptWriter::SetLineWidth(double width) {
  Trace("PsSetPenWidth");
  PsLineWidth = width;
}

void PostScriptWriter::Ps_CheckPenWidth() {
  Trace("Ps_CheckPenWidth");
  if (PsLineWidth == PsWrittenLineWidth) return;
  Ps_WriteBufferDouble(PsLineWidth, 2);
  Ps_WriteLnBuffer("SLW");
  PsWrittenLineWidth = PsLineWidth;
}

void PostScriptWriter::PsStartDiagramGraphics() {
  Trace("PsStartDiagramGraphics");
  // Lines buffered before the first diagram (a fill colour, say) stay and
  // are written with it.
  ClearLine();
  if (PsFile != nullptr) Emit("%% ====== Next diagram ======\n");
  // The diagram's pen is set only after this, and whatever its width, the
  // first stroke of the diagram must write it: the page starts at the
  // prolog's width. No pen has a negative width.
  PsWrittenLineWidth = -1.0;
}

void PostScriptWriter::Ps_WriteBufferPoint(Point page) {
  Ps_WriteBufferDouble(page.x, 1);
  Ps_WriteBufferDouble(page.y, 1);
}

void PostScriptWriter::Line(Point from, Point to, LineKind, const DashPattern& dashes) {
  if (dashes.count == 0) {
    PsWriteLine(from, to);
  } else {
    PsWriteDashLine(from, to, dashes);
  }
}

void PostScriptWriter::PsWriteLine(Point from, Point to) {
  Trace("PsWriteLine");
  Ps_CheckPenWidth();
  Ps_WriteBufferPoint(from);
  Ps_WriteBufferPoint(to);
  Ps_WriteLnBuffer("LS");
}

void PostScriptWriter::PsWriteDashLine(Point from, Point to, const DashPattern& dashes) {
  Trace("PsWriteDashLine");
  Ps_CheckPenWidth();
  Ps_WriteBufferPoint(from);
  Ps_WriteBufferPoint(to);
  Ps_WriteBuffer("[");
  for (int i = 0; i < dashes.count; ++i) Ps_WriteBufferDouble(dashes.lengths[i], 2);
  Ps_WriteLnBuffer("] DSL");
}

// At most four or five items a line: a curve's three points never start a
// line that holds three items already.
void PostScriptWriter::Path(const PagePath& path, LineKind) {
  Trace("PsWritePolyPoints");
  Ps_CheckPenWidth();
  const std::vector<PathElement>& elements = path.elements;
  if (!elements.empty()) Ps_WriteBufferPoint(elements[0].points[0]);
  Ps_WriteBuffer("NPMT ");
  int items = 1;
  for (size_t i = 1; i < elements.size(); ++i) {
    const PathElement& e = elements[i];
    if (e.type == PathElement::Type::kCurve) {
      if (items > 2) {
        Ps_WriteLnBuffer("");
        items = 0;
      }
      for (const Point& p : e.points) Ps_WriteBufferPoint(p);
      Ps_WriteBuffer("C");
      items += 3;
    } else {
      Ps_WriteBufferPoint(e.points[0]);
      Ps_WriteBuffer("LT");
      items += 1;
    }
    if (items <= 4) {
      Ps_WriteBuffer(" ");
    } else {
      Ps_WriteLnBuffer("");
      items = 0;
    }
  }
  if (path.fill) {
    Ps_WriteBuffer("closepath ");
    Ps_WriteBufferDouble(path.grey, 3);
    Ps_WriteBuffer("GRAY");
    Ps_WriteBuffer(path.outline ? " FD" : " F");
  } else {
    Ps_WriteBuffer(" stroke");
  }
  Ps_WriteLnBuffer("");
}

void PostScriptWriter::Curve(const Point (&points)[4], LineKind, const DashPattern& dashes) {
  PsWriteBezier(points, dashes);
}

void PostScriptWriter::PsWriteBezier(const Point (&curve)[4], const DashPattern& dashes) {
  Trace("PsWriteBezier");
  Ps_CheckPenWidth();
  Ps_WriteBufferPoint(curve[0]);
  Ps_WriteBuffer("NPMT ");
  for (int k = 1; k < 4; ++k) Ps_WriteBufferPoint(curve[k]);
  Ps_WriteBuffer("[");
  for (int i = 0; i < dashes.count; ++i) Ps_WriteBufferDouble(dashes.lengths[i], 2);
  Ps_WriteLnBuffer("] BS");
}

void PostScriptWriter::SetFillColor(const Rgb& color) {
  Trace("PsSetFillColor");
  Ps_WriteBufferDouble(color.red, 4);
  Ps_WriteBufferDouble(color.green, 4);
  Ps_WriteBufferDouble(color.blue, 4);
  Ps_WriteLnBuffer("COLOR");
}

void PostScriptWriter::Ps_SetFont(double size, int bold) {
  Trace("Ps_SetFont");
  if (size > 0) Emit("/FontSize %1.2f def ", WrittenNumber(size));
  Emit(bold ? "SFB\n" : "SF\n");
}

void PostScriptWriter::PsWriteInitPage(int page) {
  c_.io.Trace(kModule, "PsWriteInitPage", 1, kLevel, "%d", page);
  PsPageCount = static_cast<int16_t>(page);
  if (page > 1) Emit("showpage\n\n");
  Emit("%%%%Page: %d %d\n", page, page);
  Emit("InitPage\n");
}

void PostScriptWriter::CloseDiagram(const PlacedDiagram& diagram) {
  Trace("PsCloseDiagram");
  const DiagramPlacement& at = diagram.at;
  Emit("gsave %d %d translate\n", at.x, at.y);
  if (at.frame) {
    Emit("0 0 NPMT %d 0 LT %d %d LT 0 %d LT 0 0 LT stroke\n", at.frameWidth, at.frameWidth,
         -at.frameHeight, -at.frameHeight);
  }
  Emit("%1.2f %1.2f scale\n", at.factor, at.factor);
  Emit("%1.0f %1.0f translate\n", at.originX, at.originY);
  Emit("-2 -2 NPMT %1.0f -2 LT %1.0f ", at.clipX, at.clipX);
  Emit("%1.0f LT -2 %1.0f LT closepath clip\n", at.clipY, at.clipY);
  Ps_SetFont(at.fontSize, 0);
  Ps_CopyBuffer();
  Emit("grestore\n");
  Ps_SetFont(kPageFontSize, 0);
  for (const PlacedText& label : diagram.labels) WriteHeader(label);
  Emit("\n");
}

void PostScriptWriter::PsCloseFile() {
  Trace("PsCloseFile");
  spill_.Close();
  if (PsFile == nullptr) return;
  Emit("showpage\n\n%%%%EndDocument: _\n");
  // The page count is known only now; it goes over the placeholder digits
  // of the header, the blank behind them stays.
  const int pages = std::clamp<int>(PsPageCount, 0, kMaxPageCount);
  if (std::fflush(PsFile) != 0 || std::fseek(PsFile, pagesOffset_, SEEK_SET) != 0) WriteFailed();
  Emit("%4d", pages);
  if (std::fflush(PsFile) != 0 || fsync(fileno(PsFile)) != 0) WriteFailed();
  std::FILE* file = PsFile;
  PsFile = nullptr;
  if (std::fclose(file) != 0) WriteFailed();
  if (PsFileName == "-") {
    CopyToStandardOutput();
  } else if (std::rename(tempName_.c_str(), PsFileName.c_str()) != 0) {
    WriteFailed();
  }
  tempName_.clear();
  tempRegistration_.Unregister();
  pagesOffset_ = -1;
  PsFileName.clear();
}

void PostScriptWriter::CopyToStandardOutput() {
  std::FILE* document = std::fopen(tempName_.c_str(), "rb");
  if (document == nullptr) WriteFailed();
  char block[kWriteBlockSize];
  size_t got = 0;
  bool ok = true;
  while (ok && (got = std::fread(block, 1, sizeof block, document)) > 0) {
    ok = std::fwrite(block, 1, got, stdout) == got;
  }
  ok = ok && !std::ferror(document);
  std::fclose(document);
  if (!ok || std::fflush(stdout) != 0) WriteFailed();
  std::remove(tempName_.c_str());
}

void PostScriptWriter::PsRemoveFile() {
  Trace("PsRemoveFile");
  Discard();
  PsFileName.clear();
}

}  // namespace vek
