// Program parameters and the file header (module VekLglbl).
//
// The command line names one description file and may carry keywords such
// as -lang=D or -def=DUTCH; the run switches (-trace, -testmode, ...) on the
// same line belong to the support library and are passed over here. The
// header of a description file says which file level it was written for and
// carries the model name, date and authors shown on the pages.
#include "interpreter/parameters.h"

#include <cstdio>
#include <cstring>

#include "device/device.h"
#include "device/error_lines.h"
#include "diagram/points.h"
#include "language/reader.h"
#include "state/state.h"
#include "support/checked_string.h"
#include "support/conversions.h"
#include "support/paths.h"
#include "support/string_editing.h"
#include "support/text_encoding.h"

namespace vek {
namespace {

constexpr const char* kModule = "VekLglbl";
constexpr const char* kModuleDate = "19990911";
/// The only file level this interpreter reads.
constexpr const char* kFileLevel = "3";
/// A month name of the header date ("Sep").
constexpr int kMonthNameCapacity = 10;
/// The authors' names, joined with "/", are cut after this many characters.
constexpr size_t kAuthorCharacters = 255;
/// A colour saturation of 0.5 or more prints in colour; the COLOR keyword
/// always selects this one.
constexpr double kColorSaturation = 1.25;

void Trace(Context& c, const char* operation) {
  c.io.Trace(kModule, operation, 1, trace_level::kLanguage);
}

// One keyword of the command line, already upper-cased and split.
void ApplyKeyword(Context& c, const char* keyword, const char* value) {
  if (std::strcmp(keyword, "DUMPATEND") == 0) {
    c.options.DumpAtEnd = 1;
  } else if (std::strcmp(keyword, "FAST") == 0) {
    c.options.FastMode = 1;
  } else if (std::strcmp(keyword, "LANGUAGE") == 0 || std::strcmp(keyword, "LANG") == 0) {
    c.options.Language = value[0];
  } else if (std::strcmp(keyword, "DEF") == 0 || std::strcmp(keyword, "DEFINE") == 0) {
    c.ifdef.IfDefAddKeys(value);
  } else if (std::strcmp(keyword, "A4") == 0) {
    c.paper.PaperSize = 0;
  } else if (std::strcmp(keyword, "A5") == 0) {
    c.paper.PaperSize = 1;
  } else if (std::strcmp(keyword, "COLOR") == 0) {
    // The number is read so that a bad value does no harm, but any COLOR
    // keyword means printing in colour at the one saturation known.
    int16_t error = 0;
    DoubleFromString(c.io, value, &error);
    c.options.ColorSaturation = kColorSaturation;
  } else if (std::strcmp(keyword, "STRICT") == 0) {
    c.options.StrictMode = 1;
  }
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && year % 4 == 0) return 29;
  return kDays[month - 1];
}

// Base-10 value of count digits of text from start; no error check, as the
// date fields are read.
int DateField(Context& c, const char* text, int start, int count) {
  char field[8];
  std::memcpy(field, text + start, count);
  field[count] = '\0';
  return static_cast<int>(LongFromString(c.io, field, nullptr));
}

void ShowLevelMessages(Context& c, int line) {
  c.device->Beep();
  ShowErrorTextLine(c, line, "File %s is not a correct level %s .VEK file.",
                    c.files.mainFile.name.c_str(), kFileLevel);
  ShowTextLine(c, "You should upgrade it to level %s with the program Lifter or edit it",
               kFileLevel);
  ShowTextLine(c, "yourself when you made a mistake while typing the header of the .VEK file.");
}

// A header item in error or missing: a beep, its line, and the form the
// header wants after it; for editors one line at `line` that names the
// field.
void ReportMissing(Context& c, int line, const char* field, const char* message, const char* form,
                   bool& error) {
  c.device->Beep();
  EditorPosition at;
  at.fileName = c.reader.source.fileName.c_str();
  at.line = line;
  const std::string text = std::string(field) + ": " + message + "; " + form;
  WriteErrorLineAt(c, at, "error", text.c_str());
  ShowTextLine(c, "%s", message);
  ShowTextLine(c, "   on line %d; %s", line, form);
  error = true;
}

// A UTF-8 byte-order mark in front of the first line, as some editors
// write one, is no part of it.
void SkipByteOrderMark(char* line) {
  if (std::strncmp(line, "\xEF\xBB\xBF", 3) == 0) {
    std::memmove(line, line + 3, std::strlen(line + 3) + 1);
  }
}

constexpr const char* kDateForm = "the form is Date=YYYYMMDD, for instance Date=19990911";
constexpr const char* kModelForm =
    "the form is Model=* name (for every language) or Model=E name (for language E only)";
constexpr const char* kAuthorForm = "the form is Author=name";
constexpr const char* kHeaderForm =
    "a header line is Level=3, Model=* name, Date=YYYYMMDD, Author=name, a comment beginning "
    "with *, or EndOfHeader";

}  // namespace

void InitializeVekLGlbl(Context& c, int argc, const char* const* argv) {
  // The command module brings up, depth first, the drawing module, the
  // device, the interpreter state, the support library, the keyword
  // conditions and the reader; only then can this module trace.
  InitializeVekLCmnd(c, argc, argv);
  CheckVekUpdate(c, kModuleDate);
  c.io.Trace(kModule, "InitializeVekLGlbl", 1, trace_level::kLanguage, "Compiled at %s %s",
             __DATE__, __TIME__);
  c.options.Language = 'E';
  c.options.FastMode = 0;
  c.run.RestartRequested = 0;
  c.run.QuitRunRequested = 0;
  c.run.TargetDiagram = -1;
  c.diagrams.DiagramCount = 0;
  c.run.NoDiagramOpen = 1;
  // A dump left by an earlier run would otherwise be mistaken for this one's.
  if (!c.statistics.DumpFileName.empty()) DeleteFile(c, c.statistics.DumpFileName.c_str());
}

void ScanProgramParameters(Context& c, int argc, const char* const* argv) {
  Trace(c, "ScanProgramParameters");
  bool haveFile = false;
  // After "--" every argument is a file name, also one that begins with '-'.
  bool onlyNames = false;
  for (int i = 1; i < argc; ++i) {
    if (argv == nullptr || argv[i] == nullptr || argv[i][0] == '\0') continue;
    CheckedString<255> argument;
    argument.Set(&c.io, argv[i]);
    if (!onlyNames && argument == "--") {
      onlyNames = true;
      continue;
    }
    if (onlyNames || argument[0] != '-') {
      if (!haveFile) {
        c.files.mainFile.name.Set(&c.io, argument.c_str());
        haveFile = true;
      } else {
        c.io.PrintMessage("Only one file parameter allowed (<%s> ignored)\n", argument.c_str());
        ReportError(c, "%s", "");
      }
      continue;
    }
    CheckedString<255> value;
    value.Set(&c.io, argument.c_str() + 1);
    UpString(value.data());
    CheckedString<255> keyword;
    SplitString(c.io, keyword.data(), keyword.kCapacity, value.data(), value.kCapacity, "=-");
    ApplyKeyword(c, keyword.c_str(), value.c_str());
  }
  char languageKey[16];
  std::snprintf(languageKey, sizeof languageKey, "LANGIS%c", c.options.Language);
  c.ifdef.IfDefAddKeys(languageKey);
  c.options.DefineKeys.Set(&c.io, c.ifdef.IfDefKeyString());
  if (!haveFile) {
    c.io.StopProgram("You should start %s with:   %s  filename", c.program.ProgramName.c_str(),
                     c.program.ProgramName.c_str());
  }
  GetRootFrom(c, c.files.DescriptionDirectory.data(), c.files.mainFile.name.c_str());
  c.io.Trace(kModule, "ScanProgramParameters", 1, trace_level::kLanguage, "end IfDefKeyString: %s",
             c.ifdef.IfDefKeyString());
}

int StartGlobalDataFileOk(Context& c) {
  Trace(c, "StartGlobalDataFileOk");
  c.header.ModelName.Clear();
  c.header.ModelDate.Clear();
  c.header.AuthorNames.Clear();
  int levelFound = 0;
  bool error = false;
  TextFile& file = c.files.mainFile;
  ResetDataStatus(c, file, file.name.c_str(), 1, 1);

  // A header line holds as many characters as any line, in UTF-8.
  CheckedString<kSourceLineCapacity> keyword;
  CheckedString<kSourceLineCapacity> value;
  // ReadLine loads the next line; the text it returns stood on this one.
  int textLine = file.lineNumber;
  ReadLine(c, file, value.data(), value.kCapacity);
  SkipByteOrderMark(value.data());
  StripBlanks(c.io, value.data());
  UpString(value.data());
  // The lines of the fields, where their messages point: a field that is
  // missing at the line that ends the header.
  int modelLine = 0;
  int dateLine = 0;
  bool readToEnd = false;
  // Until a header line is read, the first line is the one to show.
  if (value == "VEKFILE") {
    bool goOn = true;
    while (!error && goOn && !EofData(file)) {
      textLine = file.lineNumber;
      ReadLine(c, file, value.data(), value.kCapacity);
      StripBlanks(c.io, value.data());
      SplitString(c.io, keyword.data(), keyword.kCapacity, value.data(), value.kCapacity, " =");
      UpString(keyword.data());
      if (keyword == "LEVEL") {
        levelFound = CheckFileLevel(c, value.c_str());
        goOn = levelFound == 1;
      } else if (keyword == "MODEL") {
        CheckModelName(c, value.c_str());
        if (c.header.ModelName.empty()) modelLine = textLine;
      } else if (keyword == "DATE") {
        goOn = CheckModelDate(c, value.data()) == 1;
        if (!goOn) dateLine = textLine;
      } else if (keyword == "AUTHOR") {
        AddAuthorName(c, value.c_str());
      } else if (keyword == "ENDOFHEADER") {
        goOn = false;
        readToEnd = true;
      } else if (keyword[0] != '*') {
        c.reader.errorDetail = kHeaderForm;
        ShowErrorTextLine(c, textLine, "Header line in error: %s=%s", keyword.c_str(),
                          value.c_str());
        c.reader.errorDetail.clear();
        ShowTextLine(c, "   %s", kHeaderForm);
        error = true;
      }
    }
    readToEnd = readToEnd || (EofData(file) && !error && dateLine == 0 && levelFound == 1);
  }

  if (levelFound == 1) {
    // One fault, one message: a header read only up to a faulty line says
    // nothing of the fields that would have come after it.
    if (dateLine != 0) {
      ReportMissing(c, dateLine, "Date", "Date is incorrect/missing", kDateForm, error);
    } else if (readToEnd) {
      if (c.header.ModelDate.empty()) {
        ReportMissing(c, textLine, "Date", "Date is incorrect/missing", kDateForm, error);
      }
      if (c.header.ModelName.empty()) {
        ReportMissing(c, modelLine != 0 ? modelLine : textLine, "Model",
                      "Model name is incorrect/missing", kModelForm, error);
      }
      if (c.header.AuthorNames.empty()) {
        ReportMissing(c, textLine, "Author", "Author is missing", kAuthorForm, error);
      }
    }
  } else {
    ShowLevelMessages(c, textLine);
    error = true;
  }

  if (error) {
    c.device->Beep();
    ShowTextLine(c, "Error detected on line:");
    if (!keyword.empty()) {
      ShowTextLine(c, "%s %s", keyword.c_str(), value.c_str());
    } else {
      ShowTextLine(c, "%s", value.c_str());
    }
  }
  c.run.NoDiagramOpen = 1;
  return error ? 0 : 1;
}

int CheckFileLevel(Context& c, const char* value) {
  Trace(c, "CheckFileLevel");
  return std::strcmp(value, kFileLevel) == 0 ? 1 : 0;
}

void CheckModelName(Context& c, const char* value) {
  Trace(c, "CheckModelName");
  // "* name" holds for every language, "E name" only for language E.
  const bool forAll = value[0] == '*';
  const bool forLanguage = value[0] != '\0' && value[0] == c.options.Language && value[1] == ' ';
  if (!forAll && !forLanguage) return;
  c.header.ModelName.Set(&c.io, value + 1);
  StripBlanks(c.io, c.header.ModelName.data());
}

int CheckModelDate(Context& c, char* value) {
  Trace(c, "CheckModelDate");
  c.header.ModelDate.Clear();
  if (std::strlen(value) == 6) NormalizeDateTime(value, 0);
  if (std::strlen(value) != 8) return 0;
  const int year = DateField(c, value, 0, 4);
  const int month = DateField(c, value, 4, 2);
  const int day = DateField(c, value, 6, 2);
  if (month < 1 || month > 12) return 0;
  if (day < 1 || day > DaysInMonth(year, month)) return 0;
  char monthName[kMonthNameCapacity + kGuardBytes];
  InitString(&c.io, monthName, "", kMonthNameCapacity);
  MonthName(c.io, monthName, month, kMonthNameCapacity);
  char date[32];
  std::snprintf(date, sizeof date, "%d %s", year, monthName);
  c.header.ModelDate.Set(&c.io, date);
  return 1;
}

void AddAuthorName(Context& c, const char* value) {
  Trace(c, "AddAuthorName");
  if (!c.header.AuthorNames.empty()) c.header.AuthorNames.Append(&c.io, "/");
  c.header.AuthorNames.Append(&c.io, value);
  // The names hold kAuthorCharacters characters, however many bytes each.
  const size_t kept = Utf8PrefixBytes(c.header.AuthorNames.c_str(), kAuthorCharacters);
  c.header.AuthorNames.data()[kept] = '\0';
}

bool CreateNewFile(Context& c) {
  Trace(c, "CreateNewFile");
  const char* name = c.files.mainFile.name.c_str();
  std::FILE* file = std::fopen(name, "w");
  if (file == nullptr) {
    ShowTextLine(c, "Can't create file %s", name);
    return false;
  }
  char now[64];
  DateTime(c.io, now);
  now[8] = '\0';
  bool written = std::fputs("VekFile\nLevel=3\nModel=* Name\nAuthor=your name\n", file) >= 0 &&
                 std::fprintf(file, "Date=%s\nEndOfHeader\n", now) >= 0 &&
                 std::fputs("n 1\nr 0 0 5 5\n", file) >= 0;
  written = std::fclose(file) == 0 && written;
  if (!written) ShowTextLine(c, "Can't write file %s", name);
  return written;
}

}  // namespace vek
