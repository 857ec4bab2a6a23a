// The PostScript document writer (module VekLpost), the page canvas of
// the converter's own format: opens the document and writes its prolog,
// collects the drawing lines of the current diagram (in memory up to
// PsBufferCapacity lines, then in an unnamed temporary file, see
// page/line_spill.h, so that memory does not grow with a diagram), writes
// each finished diagram as one placed, scaled and clipped block with its
// number and captions, starts new pages and closes the document with its
// page count.
//
// The document is written under a temporary name in the folder of the
// output and renamed into place only when it is complete, so an aborted or
// failed conversion never leaves a partial document behind and never
// replaces a good one. Any failed write ends the program with status 1
// after the message "Can't write PostScript file <name>".
#pragma once

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "page/line_spill.h"
#include "page/page_canvas.h"
#include "state/state.h"
#include "state/point.h"
#include "support/checked_string.h"
#include "support/temporary_paths.h"

namespace vek {

class PostScriptWriter : public PageCanvas {
 public:
  /// Longest drawing line; longer lines are cut without a message.
  static constexpr int kLineCapacity = 255;
  /// Line slots of the buffer; all but one hold lines before it spills.
  static constexpr int kBufferSlots = 2000;

  explicit PostScriptWriter(Context& c) : c_(c) {}
  /// Removes a document that was begun but never closed.
  ~PostScriptWriter() override;
  PostScriptWriter(const PostScriptWriter&) = delete;
  PostScriptWriter& operator=(const PostScriptWriter&) = delete;

  /// At start-up, after the interpreter state: the writer's start values.
  void InitializeVekLPost();

  /// Output name for a description file name: "crane.vek" and "crane.txt"
  /// give "crane.ps", "a.b" gives "a.b.ps".
  static std::string PsOutputName(const char* descriptionName);

  // The page canvas. OpenDocument derives the output name, creates the
  // document and writes the prolog; CloseDocument writes the trailer and
  // the page count, and the document then appears under its name.
  void OpenDocument(const DocumentInfo& info) override;
  void StartPage(int page) override { PsWriteInitPage(page); }
  void SetPageFont(double size, bool bold) override { Ps_SetFont(size, bold); }
  void PageText(const PlacedText& text) override;
  void ModelDate(double right, double y, const std::string& date) override;
  void StartDiagram() override { PsStartDiagramGraphics(); }
  void SetLineWidth(double width) override;
  void SetFillColor(const Rgb& color) override;
  void Line(Point from, Point to, LineKind kind, const DashPattern& dashes) override;
  void Curve(const Point (&points)[4], LineKind kind, const DashPattern& dashes) override;
  void Path(const PagePath& path, LineKind kind) override;
  void DiagramText(const PlacedText& text, bool bold) override;
  /// Writes the finished diagram at its place with its number and
  /// captions.
  void CloseDiagram(const PlacedDiagram& diagram) override;
  void CloseDocument() override { PsCloseFile(); }
  void DiscardDocument() override { PsRemoveFile(); }
  std::string DocumentName() const override { return PsFileName; }

  /// Writes the prolog; called by OpenDocument once the names are known.
  void Ps_StartFile();

  // The line being assembled and the diagram's line buffer.
  void Ps_WriteBuffer(const char* text);
  /// Appends a number with the given decimals and one blank; values in
  /// (-0.5, 0] are written as 0 so that no negative zero appears.
  void Ps_WriteBufferDouble(double value, int decimals);
  /// Appends text and moves the line into the buffer, blanks stripped at
  /// both ends and a run of empty lines kept as one; a full buffer first
  /// goes to the temporary file ("Buffer to file ..." on the console).
  void Ps_WriteLnBuffer(const char* text);
  /// Writes the diagram's lines into the document, those of the temporary
  /// file first, and empties the buffer.
  void Ps_CopyBuffer();
  /// The lines held in memory now, as they will be written.
  std::vector<std::string> BufferedLines() const;

  /// "x y moveto (text) SH" with the text (control characters dropped)
  /// escaped; "" for a text that has nothing printable.
  std::string Ps_XyStrToString(double x, double y, const char* text);

  // Drawing lines, buffered; coordinates are page units (y downward).
  void PsWriteString(double x, double y, const std::string& text, bool bold);
  void Ps_CheckPenWidth();
  void PsStartDiagramGraphics();
  /// Points of these writes are page points.
  void PsWriteLine(Point from, Point to);
  void PsWriteDashLine(Point from, Point to, const DashPattern& dashes);
  /// Start, control points and end; dotted when `dashes` has any.
  void PsWriteBezier(const Point (&curve)[4], const DashPattern& dashes);

  // Direct writes into the document.
  void Ps_SetFont(double size, int bold);
  void PsWriteInitPage(int page);
  /// Trailer and page count; the document then appears under its name.
  void PsCloseFile();
  /// Drops the unfinished document; a previous one of the same name stays.
  void PsRemoveFile();

  bool IsOpen() const { return PsFile != nullptr; }
  /// The temporary file of the run's large diagrams, -1 when none is open;
  /// it has no name, so nothing is left behind when the program dies.
  int SpillDescriptor() const { return spill_.descriptor(); }

  /// The document's name instead of the one derived from the description;
  /// "-" sends the complete document to standard output.
  void SetOutputName(const std::string& name) { outputName_ = name; }

  // Writer state.
  std::FILE* PsFile = nullptr;
  /// Name the finished document gets; "" while no document is open.
  std::string PsFileName;
  CheckedString<255> CreationDate;
  CheckedString<kLineCapacity> PsLine;
  /// Lines the buffer holds before it spills to the temporary file.
  int32_t PsBufferCapacity = kBufferSlots - 1;
  /// Lines taken into the buffer since the diagram began or last spilled.
  int32_t PsBufferedLines = 0;
  /// Lines of the current diagram (a count, not cut to 16 bits).
  int32_t PsDiagramLines = 0;
  double PsLineWidth = 25.0;
  double PsWrittenLineWidth = -1.0;
  int16_t PsPageCount = 0;

 private:
  /// Formatted write into the document; a failure ends the program.
  void Emit(const char* format, ...) __attribute__((format(printf, 2, 3)));
  /// PsLine.Append of a text of the given length, cut at the capacity. The
  /// line's guard cannot break here, so the checked append, which tests it
  /// at every call, runs only where -checkstrings asks for every check.
  void AppendToLine(const char* text, size_t length);
  /// Empties PsLine. The line is only ever written by AppendToLine and
  /// emptied here, so that its length is known without measuring it at
  /// every one of the many appends of a drawing line.
  void ClearLine();
  /// Writes the text as it is; the drawing lines are many, and a plain
  /// write of many of them costs a fraction of a formatted one.
  void EmitBlock(const std::string& block);
  /// Takes the finished line into bufferText_ as Ps_CopyBuffer writes it.
  void KeepLine(const char* line, size_t length);
  /// Moves the buffered lines to the temporary file.
  void SpillBuffer();
  /// Console progress; flushed only where a terminal shows it.
  void ShowProgress(const char* format, ...) __attribute__((format(printf, 2, 3)));
  /// A page point's two numbers in the line being built.
  void Ps_WriteBufferPoint(Point page);
  [[noreturn]] void WriteFailed();
  [[noreturn]] void SpillFailed();
  /// Closes the stream and deletes the temporary file; no trace.
  void Discard();
  void Trace(const char* operation);
  /// A page text (a heading, or a diagram's number or caption line).
  void WriteHeader(const PlacedText& text);
  /// Sends the finished document to standard output (output name "-").
  void CopyToStandardOutput();
  /// A text as a document string (escaped, letters beyond ASCII as their
  /// code in the re-encoded fonts).
  std::string EscapeText(const std::string& text);
  /// Writes the fonts' re-encoding, once per document, before the first
  /// text that needs it.
  void UseLatinFonts();
  /// The same for the second encoding (and the first before it).
  void UseExtendedFonts();
  /// The one warning per description file about a character the standard
  /// fonts do not have.
  void WarnUnprintable(char32_t code);

  Context& c_;
  std::string outputName_;
  /// Whether this document has the re-encoded fonts yet.
  bool latinFonts_ = false;
  /// Whether it has the fonts of the second encoding yet.
  bool extendedFonts_ = false;
  /// The description files warned about an unprintable character.
  std::set<std::string> warnedFiles_;
  /// The line of the caption being written; 0: the reader's line.
  int textLine_ = 0;
  /// Where the document is written until PsCloseFile renames it.
  std::string tempName_;
  /// Lets a signal that ends the run remove tempName_.
  RegisteredPath tempRegistration_;
  /// File offset of the page-count placeholder of the header.
  long pagesOffset_ = -1;
  /// Length of the text in PsLine.
  size_t lineLength_ = 0;
  /// The buffered lines of the diagram, each ended by '\n', as they go
  /// into the document: one block, not one allocation per line.
  std::string bufferText_;
  /// The last line kept was empty (over spills too, as in the document).
  bool previousEmpty_ = false;
  /// Whether the console stream is a terminal, asked once per stream (the
  /// question is a system call, and progress is shown thousands of times).
  std::FILE* consoleOfTerminal_ = nullptr;
  bool consoleIsTerminal_ = false;
  LineSpill spill_;
};

}  // namespace vek
