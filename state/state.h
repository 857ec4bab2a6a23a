// The interpreter state (module VekLproc): points, units, the diagram table,
// caption lines, the polygon buffer, the current drawing settings, the run
// control flags and the header values. One Context holds everything a run
// needs; it is created, passed to every operation and thrown away, so a test
// starts from a fresh one.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "state/character_widths.h"
#include "state/keyword_conditions.h"
#include "state/point.h"
#include "state/text_file.h"
#include "support/checked_string.h"
#include "support/file_system.h"
#include "support/prog_io.h"
#include "support/temporary_paths.h"

namespace vek {

class Device;

constexpr int kPointCount = 26;            // points 'A'..'Z'
constexpr int kUnitCount = 11;             // units 0..10; 0 is the dump's
constexpr int kCaptionLineCount = 30;      // caption lines 1..30 per diagram
constexpr int kSeenTableSize = 101;        // diagram numbers 0..100 tracked
constexpr int kPolygonCapacity = 2000;     // points 1..2000 of one polygon
constexpr double kStandardArcSegment = 0.7854;  // slightly more than pi/4
/// The date of the interpreter's state, reader, commands and devices,
/// registered once at start-up: the header line shows the newest date.
constexpr const char* kVekModuleDate = "19990701";
/// Paper units from one heading, title or author line to the next.
constexpr int kHeadingPitch = 50;
/// Paper units across the page's heading row; the model date ends there.
constexpr int kPaperWidth = 2230;

/// A stored point 'A'..'Z' and whether it has been defined.
struct PointEntry : Point {
  int16_t defined = 0;
};

using PointTable = std::array<PointEntry, kPointCount>;

/// A diagram number's suffix letter as shown; none shows as a blank.
inline char SuffixOrBlank(char suffix) { return suffix == '\0' ? ' ' : suffix; }

inline int PointIndex(char letter) { return letter - 'A'; }
inline bool IsPointLetter(char c) { return c >= 'A' && c <= 'Z'; }

/// The coordinate system of the description: where a description point
/// lands on the page (object offset, rotation, delta, factor, margin), the
/// mirror axis, the fill colour, the points given in it and the parallel
/// projection. It is a unit: US saves it and UR restores it whole.
struct CoordinateSystem {
  int16_t MirrorOn = 0;
  Point margin, delta, object;
  /// The mirror axis in description units; SetFactor fixes its page place.
  double mirror = 0;
  double YAspect = 1;
  double factor = 1;
  /// Degrees counter-clockwise, with its cosine and sine.
  double angle = 0;
  double CosAngle = 1, SinAngle = 0;
  int16_t fillcolor = 0;
  /// Twice the mirror axis in device pixels, and ten times the doubled page
  /// axis (the polygon buffer's tenths), as SetFactor last fixed them.
  int16_t MirrorDeviceX2 = 0, MirrorPageX20 = 0;
  PointTable points{};
  double ProjectionMatrix[6] = {1, 0, 0, 0, 1, 0};
};

/// One of the saved units (commands US / UR, and unit 0 of a dump).
struct UnitStatus {
  int16_t defined = 0;
  CoordinateSystem unit;
};

/// The area drawn in the current diagram, in page units.
struct Extent {
  double xmin = 1500, xmax = 0, ymin = 1000, ymax = 0;
};

/// One closed diagram (entry 0 collects the page heading lines). A book
/// may hold tens of thousands, so the lengths of its caption lines are kept
/// apart, only as many as it has (see CaptionLineLength).
struct DiagramRecord {
  int16_t page = 0;
  int16_t x = 0, y = 0;
  int16_t wdt = 0, hgt = 0;
  int16_t lines = 0;
  /// Where its line 1 lies in CaptionState::CaptionLineLengths.
  uint32_t firstLineLength = 0;
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  double PaperFactor = 0;
  double len = 0;
  CheckedString<10> label;
};

/// One collected polygon point: page coordinates times 10 (PostScript) or
/// screen pixels (screen), and its kind (' ' path point, 'B' control point).
struct PolyPoint {
  int16_t x = 0;
  int16_t y = 0;
  char kind = ' ';
};

/// Where the reader stands: the position every message quotes, what "@"
/// stands for in a macro's lines, the last point read and the conditions
/// open in the current file.
struct ReaderState {
  SourcePosition source;
  /// The parameter letter that replaces "@" in the lines of a macro run.
  char AtReplacement = '@';
  /// The point ReadPoint read last; the point selector "@" names it.
  Point LastPoint;
  /// The directive lines of the conditions open in the current file,
  /// outermost first (as deep as conditions are evaluated): a condition
  /// left open at the end of the file is reported on its own line.
  std::vector<SourcePosition> openConditionLines;
  /// The command whose arguments are being read, while the command loop
  /// runs one: its file, where it began and how many arguments it has
  /// read. Null outside a command (the header, the directives). Where it
  /// began is kept in two parts: the numbers of the source position at
  /// once, its file name and line text (a kilobyte) only when the reader
  /// is about to leave them (KeepCommandStart), which a command on its own
  /// line never is.
  struct CommandReading {
    const TextFile* file = nullptr;
    int32_t lineNumber = 0;
    int16_t position = 0;
    int16_t leadingBlanks = 0;
    char command = ' ';
    char subCommand = ' ';
    /// The whole source position, once kept (in commandStarts); null
    /// before.
    SourcePosition* kept = nullptr;
    int arguments = 0;
    /// How many commands run around it (an include's, a macro's).
    size_t depth = 0;
  };
  CommandReading* command = nullptr;
  /// The kept starts of the running commands, by depth: reused from
  /// command to command, so that keeping one copies only its texts.
  std::deque<SourcePosition> commandStarts;
  /// What a report adds for the user beyond its fixed text (the argument
  /// expected and what stood there); empty for most reports.
  std::string errorDetail;
  /// The last command the loop ran and its line: a number left over on that
  /// line is an extra argument of it.
  char previousCommand = ' ';
  int32_t previousCommandLine = -1;
  /// Warnings given in this run; they do not count as errors, but -strict
  /// fails on them too.
  int warningCount = 0;
};

/// What belongs to the coordinates but not to a unit: the saved units, the
/// projection switch and the doubled page mirror axis. UR does not bring the
/// last two back.
struct CoordinateState {
  /// The saved units by number; unit 0 is the dump's.
  std::array<UnitStatus, kUnitCount> units{};
  /// Whether ReadPoint applies unit.ProjectionMatrix (not part of a unit).
  int16_t ProjectionOn = 0;
  /// The doubled page mirror axis as SetFactor last fixed it: the extent and
  /// the document's lines mirror about it. A restored unit does not bring
  /// it back (only its tenths, unit.MirrorPageX20).
  int16_t MirrorPageX2 = 0;
};

/// The device's own scale, set by the device (not part of a unit): pixels
/// per page unit and the largest y of the screen; 1, 1 and 0 for PostScript.
/// ConvertXY reads it.
struct DeviceGrid {
  double DeviceScaleX = 1, DeviceScaleY = 1;
  int16_t DeviceMaxY = 0;
};

/// Pen and dashes: the line width, its factor and the width a diagram
/// starts with, the dash period and the largest angle of one arc segment.
struct PenSettings {
  double PenWidth = 0.03, DefaultPenWidth = 0.03, PenFactor = 1;
  double DeltaD = 0.35;
  double MaxArcSegmentAngle = kStandardArcSegment;
};

/// Rows and pages: where the next diagram goes on the paper, the paper
/// factor, the row's height and caption lines, the paper size, the frame
/// and the page number.
struct PaperLayout {
  int16_t PaperX = 0, PaperY = 0;
  double PaperFactor = 0;
  int16_t PaperSize = 0;
  double RowHeight = 0;
  int16_t AutoRowPlacement = 0;
  int16_t RowCaptionLines = 0;
  int16_t WithFrame = 0;
  int16_t PageNumber = 0;
};

/// The diagrams: the current number and its suffix, how many are closed,
/// the numbers seen once and twice, the diagram table, and the current
/// diagram's extent and symbol column.
struct DiagramState {
  int16_t DiagramNumber = 0;
  char DiagramSuffix = 0;
  int16_t DiagramCount = 0;
  std::array<int16_t, kSeenTableSize> DiagramSeen{};
  std::array<int16_t, kSeenTableSize> DiagramSeenTwice{};
  /// Entry 0 holds the page heading; grows beyond 101 diagrams on demand.
  std::vector<DiagramRecord> DiagramTable;
  Extent DrawnExtent;
  double SymbolColumnY = 1.5;
};

/// Caption lines: those of the current diagram with their description line
/// numbers, the lengths of the closed diagrams' lines and of the page
/// heading's, and the character widths they are measured with.
struct CaptionState {
  std::array<CheckedString<kSourceLineCapacity>, kCaptionLineCount + 1> CaptionLines;
  /// The description line each caption line stands on (for messages).
  std::array<int32_t, kCaptionLineCount + 1> CaptionLineNumbers{};
  int16_t CaptionLineCount = 0;
  /// The caption line lengths of the closed diagrams, record after record,
  /// and those of the page heading (entry 0), lines 1..30.
  std::vector<double> CaptionLineLengths;
  std::array<double, kCaptionLineCount + 1> HeadingLineLengths{};
  /// Width of each character code 0..127 for MeasureTextLength.
  double CharWidth[128] = {};
  /// The widths the back end draws the other characters with (not owned);
  /// null: as '?'.
  const CharacterWidths* drawnWidths = nullptr;
  /// The captions of the diagram closed last, as placed on paper: where
  /// each line ends (paper units) and its description line, so that the
  /// next diagram of the row can tell whether they run into it.
  struct PlacedLine {
    int32_t line = 0;
    double right = 0;
    /// The first line shares its baseline with the next diagram's number.
    bool first = false;
  };
  std::vector<PlacedLine> lastPlaced;
  int16_t lastPlacedDiagram = 0;
  int16_t lastPlacedPage = 0;
  int16_t lastPlacedY = 0;
};

/// The polygon collected by the device (entries 1..PolygonCount used) and
/// whether one is open.
struct PolygonState {
  std::array<PolyPoint, kPolygonCapacity + 2> PolygonBuffer{};
  int16_t PolygonCount = 0;
  int16_t PolygonOpen = 0;
};

/// Run control: restart and quit asked for, key polling, the diagram to
/// run on to, whether a diagram is open, and the viewer's Mark key.
struct RunControl {
  int16_t RestartRequested = 0;
  int16_t QuitRunRequested = 0;
  int16_t NoKeyPolling = 0;
  int16_t TargetDiagram = -1;
  int16_t NoDiagramOpen = 1;
  /// Marks every defined point; the viewer's Mark key calls it.
  std::function<void()> markPointsHook;
};

/// What the command line chose: the text language, the dump at the end,
/// fast mode, -strict, the colour saturation and the keys defined.
struct RunOptions {
  char Language = 'E';
  int16_t DumpAtEnd = 0;
  int16_t FastMode = 0;
  /// -strict: the converter keeps the previous document after any error.
  int16_t StrictMode = 0;
  double ColorSaturation = 0;
  CheckedString<255> DefineKeys;
};

/// The description's header: the model's name and date and its authors.
struct ModelHeader {
  CheckedString<kSourceLineCapacity> ModelName{"???"};
  CheckedString<255> ModelDate;
  CheckedString<kSourceLineCapacity> AuthorNames;
};

/// The description and its includes: the main file and its folder, the
/// include level, every file included, and how deep includes and macros
/// are nested.
struct DescriptionFiles {
  TextFile mainFile;
  CheckedString<255> DescriptionDirectory;
  int16_t IncludeLevel = 0;
  /// Every file an include line opened, once each, in the order first
  /// opened, as the include named it: with the description, the files a
  /// conversion read (the viewer's preview watches them for changes).
  std::vector<std::string> includedFiles;
  /// Includes and macros in progress; bounded so that a cycle through a
  /// macro ends with a message instead of exhausting the stack.
  int16_t NestingDepth = 0;
};

/// Macros: those being run, the run's macro folder with its clean-up on a
/// signal, and where each macro's lines came from.
struct MacroState {
  CheckedString<255> ActiveMacros;
  /// Private directory of this run's macro files; made on first use.
  std::string MacroDirectory;
  /// The directory and its files, removed should a signal end the run.
  RegisteredPath MacroDirectoryRegistration;
  /// Where each macro's recorded lines came from, so that an error in a
  /// replayed line can name the line an editor can open.
  struct MacroSource {
    /// The macro file the lines were recorded into.
    std::string recordedAs;
    std::string fileName;
    /// Line number in fileName of each recorded line, in order.
    std::vector<int> lineNumbers;
  };
  std::array<MacroSource, 26> MacroSources;
};

/// Statistics and dumps: how many dumps were written and to which file, and
/// the longest text line, polygon, PostScript line and diagram seen.
struct RunStatistics {
  int16_t DumpCount = 0;
  CheckedString<20> DumpFileName;
  int16_t MaxTextLineLength = 0;
  int16_t MaxPolygonPoints = 0;
  int16_t MaxPsLineLength = 0;
  int16_t MaxDiagramLines = 0;
};

/// Program identity handed to the support library, which puts version and
/// newest date in the header line; each program sets only its name. The
/// program's folder comes from its command line.
struct ProgramIdentity {
  CheckedString<20> ProgramName;
  CheckedString<20> ProgramDate{"19990331"};
  CheckedString<20> ProgramVersion{"4.10"};
  CheckedString<255> ProgramDirectory;
};

struct Context {
  Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  // Support library and keyword conditions.
  ProgIo io;
  KeywordConditions ifdef{io};

  // The device that every drawing goes to; set by the program or test.
  Device* device = nullptr;

  /// Where includes and macros find, read and write their files: the disk
  /// unless a test puts another file system in its place.
  DiskFileSystem disk{io};
  FileSystem* fileSystem = &disk;

  ReaderState reader;
  /// The current unit; coordinates.units holds the saved ones.
  CoordinateSystem unit;
  CoordinateState coordinates;
  DeviceGrid screen;
  PenSettings pen;
  PaperLayout paper;
  DiagramState diagrams;
  CaptionState captions;
  PolygonState polygon;
  RunControl run;
  RunOptions options;
  ModelHeader header;
  DescriptionFiles files;
  MacroState macros;
  RunStatistics statistics;
  ProgramIdentity program;
};

/// Module start-up, once per program: the support library with the run
/// switches (from ProgramName, ProgramDate, ProgramVersion), the keyword
/// conditions, the module date, the character widths, the diagram table and
/// the program directory.
void InitializeVekLProc(Context& c, int argc, const char* const* argv);
/// Length of caption line 1..lines of diagram record `diagram` (0: the page
/// heading); 0 for a line it does not have.
double CaptionLineLength(const Context& c, int diagram, int line);
/// Gives back the caption line lengths of a record about to be filled
/// again when they are the last ones stored (the table's last record, used
/// again beyond 32767 diagrams), so that the store stays bounded.
void ReleaseCaptionLineLengths(Context& c, const DiagramRecord& record);
/// Stores lengths[0..lines) as `record`'s caption lines 1..lines.
void StoreCaptionLineLengths(Context& c, DiagramRecord& record, const double* lengths, int lines);
/// Keeps the newest module date in the program date and the header.
void CheckVekUpdate(Context& c, const char* date);
void InitKarLengths(Context& c);
int AddKarLengths(Context& c, double width, const char* characters);
/// The reading of a command of `file` that begins where the reader stands,
/// inside the command `outer` (null: none).
inline ReaderState::CommandReading CommandReadingHere(const ReaderState& reader,
                                                      const TextFile* file,
                                                      const ReaderState::CommandReading* outer) {
  ReaderState::CommandReading reading;
  reading.file = file;
  reading.lineNumber = reader.source.lineNumber;
  reading.position = reader.source.position;
  reading.leadingBlanks = reader.source.leadingBlanks;
  reading.command = reader.source.command;
  reading.subCommand = reader.source.subCommand;
  reading.depth = outer != nullptr ? outer->depth + 1 : 0;
  return reading;
}
/// Keeps the whole source position where the running command began (if
/// one runs and it is not kept yet): called before the reader's position
/// leaves the line or the file it is on.
void KeepCommandStart(ReaderState& reader);
/// Where the command of `reading`, the running one, began.
SourcePosition CommandStart(const ReaderState& reader,
                            const ReaderState::CommandReading& reading);
/// Measured length of a caption text; raises `maximum` when longer.
double MeasureTextLength(Context& c, double& maximum, const char* text);
/// Directory part of path, up to and including its last separator.
void GetRootFrom(Context& c, char* directory, const char* path);
/// Removes the file when it exists; 0 when it did not.
int DeleteFile(Context& c, const char* path);
/// A heap TextFile for one include or macro run; the fatal stop when memory
/// is exhausted.
TextFile* AllocateTextFile(Context& c);
void FreeTextFile(TextFile* file);
void CopyStatus(SourcePosition& target, const SourcePosition& source);

}  // namespace vek
