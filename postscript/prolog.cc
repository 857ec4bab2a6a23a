// The prolog of the PostScript document: structuring comments, the
// procedures every drawing line relies on, three settings a user may edit
// by hand in the file (colour use, line-width factor, paper format), the
// page set-up, and page 1 with the model name, the authors and the date.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "state/state.h"
#include "postscript/postscript_writer.h"
#include "support/string_editing.h"
#include "support/text_encoding.h"

namespace vek {

namespace {

constexpr const char* kPagesComment = "%%Pages: ";

// Structuring comments after the pages placeholder, up to the procedures
// that depend on the colour setting.
constexpr const char* kFontsAndProcedures =
    "%%DocumentFonts: Courier\n"
    "%%+ Helvetica\n"
    "%%+ Helvetica-Bold\n"
    "%%+ Symbol\n"
    "%%DocumentNeededFonts: Courier\n"
    "%%+ Helvetica\n"
    "%%+ Helvetica-Bold\n"
    "%%+ Symbol\n"
    "%%EndComments\n"
    "%StartDef\n"
    "/SH {1 -1 scale show 1 -1 scale} def\n"
    "/S {stroke [] 0 setdash} def\n"
    "/M {moveto} def\n"
    "/LT {lineto} def\n"
    "/LS {newpath 4 2 roll moveto LT S} def\n"
    "/NPMT {newpath moveto} def\n"
    "/DSL {0 setdash LS} def\n"
    "/BS {0 setdash curveto S} def\n"
    "/C {curveto} def\n"
    "/F {fill 0 GRAY} def\n"
    "/FD {gsave fill grestore 0 GRAY stroke} def\n"
    "/SF {/Helvetica findfont FontSize FontFactor mul scalefont setfont} def\n"
    "/SFB {/Helvetica-Bold findfont FontSize FontFactor mul scalefont setfont} def\n"
    "/SFC {/Courier findfont FontSize FontFactor mul scalefont setfont} def\n";

constexpr const char* kColorsAndPen =
    "%  In the above line you may redefine the use of colors in your printer. \n"
    "%  A value of 0 means that your printer only prints black and white.\n"
    "%  If it supports colors you may change the value to a value larger than 0.5\n"
    "%  telling to use them.\n"
    "%  You may experiment with this value. A value of 1.25 gave nice colors on\n"
    "%  an HP ink jet printer. A larger value makes all colors brighter\n"
    "/GRAY {\n"
    "  /Gray exch def Gray 0.99 gt InColor 0.5 lt or {\n"
    "    Gray setgray\n"
    "  } {\n"
    "    Gray InColor mul /Gray exch def \n"
    "    Red Gray mul Green Gray mul Blue Gray mul setrgbcolor\n"
    "  } ifelse\n"
    "} def\n"
    "/COLOR {/Blue exch def /Green exch def /Red exch def} def\n"
    "0 0 1 COLOR  % set color to Blue\n"
    "/FontSize 9 def\n"
    "/SLW {PenFactor mul setlinewidth} def\n"
    "/PenFactor 1 def\n"
    "%  In the above line you may redefine the width of all lines in all\n"
    "%  diagrams via the variable PenFactor. The default value is 1.\n"
    "%  To double the width of all lines change the line to:\n"
    "%    /PenFactor 2 def\n"
    "%  The value may not exceed 10 and may not be lower than 0.1.\n"
    "PenFactor 10 gt {/PenFactor 10 def} if\n"
    "PenFactor 0.1 lt {/PenFactor 0.1 def} if\n";

constexpr const char* kPageSetUp =
    " def\n"
    "%  In the above line you may redefine the format of printing via the\n"
    "%  variable PaperType. You may use one of the following formats to print:\n"
    "%    (A4) A4 format\n"
    "%    (A5) A5 format\n"
    "/InitPage {\n"
    "  /PrintPage PrintPage 1 add def\n"
    "  [] 0 setdash 0.5 setlinewidth 0 GRAY 1 setlinecap 1 setlinejoin\n"
    "  PaperType  (A4) eq {22 815 translate} if\n"
    "  PaperType  (A5) eq {22 815 translate} if\n"
    "  1 FontFactor div\n"
    "  PaperType (A4) eq {Sqrt2 mul} if\n"
    "  dup neg scale\n"
    "  0.975 dup scale /FontSize 9 def SF\n"
    "} def\n"
    "%EndDef\n\n";


}  // namespace

namespace {

// A new document gets 0666 less the umask; one that replaces a previous
// document keeps that one's permission bits (a read-only one stays so).
mode_t ModeOfDocument(const char* name) {
  struct stat previous;
  if (stat(name, &previous) == 0 && S_ISREG(previous.st_mode)) return previous.st_mode & 07777;
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// A header text as a structuring comment may hold it: a comment ends at a
// line feed, a carriage return or a form feed, and what follows would run
// as code. Every control character (C1 included) becomes '?', and so does
// a byte that starts no character; the other characters stay as they are.
std::string CommentText(std::string_view text) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    const size_t start = at;
    const char32_t code = NextCodePoint(text, at);
    const bool control = code < 32 || (code >= 127 && code < 160);
    const bool broken = code == 0xFFFD && text.substr(start, at - start) != "\xEF\xBF\xBD";
    if (control || broken) {
      out += '?';
    } else {
      out.append(text, start, at - start);
    }
  }
  return out;
}

}  // namespace

void PostScriptWriter::Ps_StartFile() {
  if (c_.io.Tracing(trace_level::kDevice)) {
    c_.io.Trace("VekLpost", "Ps_StartFile", 1, trace_level::kDevice, "%s", PsFileName.c_str());
  }
  // The document grows under a name of its own next to the final one;
  // PsCloseFile renames it once it is complete.
  // A document for standard output grows in the temporary folder.
  std::string base = PsFileName;
  if (base == "-") {
    const char* folder = c_.io.Environment("TMPDIR");
    base = std::string(folder != nullptr && folder[0] != '\0' ? folder : "/tmp") + "/vektops";
  }
  // The name is complete before the file exists, so that nothing (not even
  // memory that runs out) comes between making the file and knowing it.
  // No signal may come between making the file and registering it.
  SignalsHeld held;
  tempName_ = base + ".tmpXXXXXX";
  const int fd = mkstemp(tempName_.data());
  if (fd < 0) {
    tempName_.clear();
    WriteFailed();
  }
  // An interrupted run must not leave the half-written document behind.
  tempRegistration_.RegisterFile(tempName_.c_str());
  PsFile = fdopen(fd, "w");
  if (PsFile == nullptr || fchmod(fd, ModeOfDocument(PsFileName.c_str())) != 0) {
    if (PsFile == nullptr) close(fd);
    WriteFailed();
  }

  Emit("%%!PS-Adobe-1.0\n");
  Emit("%%%%Creator: program VEKTOPS (V.%s %s)\n", c_.program.ProgramVersion.c_str(),
       c_.program.ProgramDate.c_str());
  Emit("%%%%Title: %s\n", CommentText(c_.header.ModelName.c_str()).c_str());
  Emit("%%%%CreationDate:  %s\n", CreationDate.c_str());
  Emit("%%%%BoundingBox: 0 0 594 842\n");
  const long pagesLine = std::ftell(PsFile);
  if (pagesLine < 0) WriteFailed();
  pagesOffset_ = pagesLine + static_cast<long>(std::strlen(kPagesComment));
  Emit("%s0000 \n", kPagesComment);
  Emit("%s", kFontsAndProcedures);
  const double inColor = std::isfinite(c_.options.ColorSaturation) ? c_.options.ColorSaturation : 0;
  Emit("/InColor %3.2f def\n", inColor);
  Emit("%s", kColorsAndPen);
  Emit("/Sqrt2 %1.5f def\n", std::sqrt(2.0));
  Emit("/PrintPage 0 def\n");
  Emit("/FontFactor Sqrt2 0.24 div def\n");
  Emit("/PaperType ");
  if (c_.paper.PaperSize == 0) Emit("(A4)");
  if (c_.paper.PaperSize == 1) Emit("(A5)");
  Emit("%s", kPageSetUp);
}

void PostScriptWriter::ModelDate(double right, double y, const std::string& date) {
  // The date is a string of the document like every other text.
  const std::string escaped = EscapeText(date);
  Emit("%1.0f (   %s) stringwidth pop sub %1.0f moveto\n", right, escaped.c_str(), y);
  Emit("/Symbol findfont 37 scalefont setfont (\\343) SH\n");
  Ps_SetFont(kPageFontSize, 0);
  Emit(" ( %s) SH\n", escaped.c_str());
  Ps_SetFont(kPageFontSize, 0);
  Emit("\n");
}

}  // namespace vek
