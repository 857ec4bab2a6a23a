// The command line, the start-up of the front end and the file header.
#include "interpreter/parameters.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "device/recording_device.h"
#include "state/state.h"
#include "tests/support/interpreter_fixture.h"

namespace vek {
namespace {

using testing::Interpreter;
using testing::TempDir;

TEST(Parameters, InitializationKeepsTheNewestModuleDate) {
  Interpreter in;
  in.Start({"main.vek"});
  EXPECT_EQ(in.c.program.ProgramDate, "19990911");
  EXPECT_EQ(in.c.program.ProgramVersion, "4.10");
  EXPECT_EQ(in.c.run.TargetDiagram, -1);
  EXPECT_EQ(in.c.unit.fillcolor, 2);
}

// The trace records of the module start-up that a level lets through, in
// the order they were written.
std::vector<std::string> BuildRecords(const std::string& traceSwitch) {
  Interpreter in;
  in.Start({"main.vek", traceSwitch});
  std::vector<std::string> records;
  // The trace is read back from the file named in the interpreter's own environment, after Start
  // has run.
  std::istringstream trace(testing::ReadWholeFile(in.env["TRACEFILE"]));
  for (std::string line; std::getline(trace, line);) {
    // Cutting the record at this marker drops the build details after it, so the expected texts
    // hold for any build. Lines without the marker are other trace output and are skipped.
    const size_t at = line.find(" Compiled at ");
    if (at != std::string::npos) records.push_back(line.substr(0, at));
  }
  return records;
}

// Every module traces its build when it starts, at its own level and depth
// first: the drawing module, then the reader, then the command module,
// then this one, which uses them.
TEST(Parameters, EveryModuleTracesItsBuildAtItsLevel) {
  const std::vector<std::string> level4 = BuildRecords("-trace4");
  // This has to stop the test: with fewer than four records, end() - 4 below would point before
  // the beginning.
  ASSERT_GE(level4.size(), 4u);
  // Other modules trace their start as well, so just the last four records are compared, in order.
  const std::vector<std::string> interpreter(level4.end() - 4, level4.end());
  EXPECT_EQ(interpreter, (std::vector<std::string>{
                             " 4 VekLdraw.InitializeVekLDraw", " 4 VekLfile.InitializeVekLFile",
                             " 4 VekLcmnd.InitializeVekLCmnd", " 4 VekLglbl.InitializeVekLGlbl"}));
  // One level lower the four level 4 records disappear and the single level 1 record remains.
  EXPECT_EQ(BuildRecords("-trace3"), std::vector<std::string>{" 1 TzProgIo.InitializeTzProgIo"});
}

TEST(Parameters, InitializationDeletesTheDumpOfAnEarlierRun) {
  // The dump file name is short and relative, as the programs give it.
  const char* name = "vekglbl_test.dmp";
  std::FILE* old = std::fopen(name, "w");
  ASSERT_NE(old, nullptr);
  std::fclose(old);
  Interpreter in;
  // The name has to be set before Start, because the old dump is deleted during the start-up.
  in.c.statistics.DumpFileName.Set(name);
  in.Start({"main.vek"});
  std::FILE* left = std::fopen(name, "r");
  EXPECT_EQ(left, nullptr);
  // Reached only when the deletion failed; removing the file keeps it from staying behind in the
  // working directory.
  if (left != nullptr) {
    std::fclose(left);
    std::remove(name);
  }
}

TEST(Parameters, Keywords) {
  struct Case {
    std::vector<std::string> args;
    // The language letter is stored as a capital, whichever case was typed, and is E when no
    // option names one. A bare -lang gives the zero character, not the default.
    char language;
    int paperSize, fast, dump;
    double color;
    // The whole key list, with a blank before and after each key so that a whole word can be
    // searched for. Defined names come first, in capitals and in the order given; the language key
    // stands last, as in " DUTCH EXTRA LANGISE ".
    const char* keys;
  };
  // Keywords match in either letter case, and the value may follow "=" or "-". With contradictory
  // options the later one wins: -a5 followed by -A4 leaves paper size 0. Both -color rows expect
  // 1.25, whether the text after the sign is a number or not.
  const Case cases[] = {
      {{}, 'E', 0, 0, 0, 0, " LANGISE "},
      {{"-lang=d"}, 'D', 0, 0, 0, 0, " LANGISD "},
      {{"-LANGUAGE-n"}, 'N', 0, 0, 0, 0, " LANGISN "},
      {{"-A5"}, 'E', 1, 0, 0, 0, " LANGISE "},
      {{"-a5", "-A4"}, 'E', 0, 0, 0, 0, " LANGISE "},
      {{"-fast", "-trace", "-testmode", "-unknown=3"}, 'E', 0, 1, 0, 0, " LANGISE "},
      {{"-dumpatend"}, 'E', 0, 0, 1, 0, " LANGISE "},
      {{"-def=Dutch", "-define-extra"}, 'E', 0, 0, 0, 0, " DUTCH EXTRA LANGISE "},
      {{"-color=0.3"}, 'E', 0, 0, 0, 1.25, " LANGISE "},
      {{"-color=nonsense"}, 'E', 0, 0, 0, 1.25, " LANGISE "},
      {{"-lang"}, '\0', 0, 0, 0, 0, " LANGIS "},
  };
  for (const Case& test : cases) {
    // The first case has no arguments, so args[0] can't be read without this test.
    SCOPED_TRACE(test.args.empty() ? std::string("(none)") : test.args[0]);
    Interpreter in;
    // The file has folders in its name so that the directory part can be checked too; it is
    // expected with its closing slash, "dir/sub/".
    std::vector<std::string> args = {"dir/sub/main.vek"};
    args.insert(args.end(), test.args.begin(), test.args.end());
    in.Start(args);
    EXPECT_EQ(in.c.options.Language, test.language);
    EXPECT_EQ(in.c.paper.PaperSize, test.paperSize);
    EXPECT_EQ(in.c.options.FastMode, test.fast);
    EXPECT_EQ(in.c.options.DumpAtEnd, test.dump);
    EXPECT_DOUBLE_EQ(in.c.options.ColorSaturation, test.color);
    EXPECT_EQ(in.c.options.DefineKeys, test.keys);
    EXPECT_EQ(in.c.files.mainFile.name, "dir/sub/main.vek");
    EXPECT_EQ(in.c.files.DescriptionDirectory, "dir/sub/");
    // None of the cases may put anything on the device, not even the unknown option or the
    // unreadable colour.
    EXPECT_TRUE(in.device->calls.empty());
  }
}

// The empty parameter is passed over and doesn't count as the file. The second name is reported
// and ignored, and the run goes on.
TEST(Parameters, OnlyTheFirstFileParameterCounts) {
  Interpreter in;
  in.Start({"", "first.vek", "second.vek"});
  EXPECT_EQ(in.c.files.mainFile.name, "first.vek");
  EXPECT_EQ(in.c.files.DescriptionDirectory, "");
  EXPECT_EQ(in.Console(), "Only one file parameter allowed (<second.vek> ignored)\n");
  ASSERT_EQ(in.device->errors.size(), 1u);
  // The device error ends in a colon and a blank with nothing behind them; the message itself is
  // expected on the console.
  EXPECT_EQ(in.device->errors[0].substr(in.device->errors[0].size() - 2), ": ");
}

TEST(Parameters, NoFileParameterIsTheFatalStop) {
  Interpreter in;
  try {
    in.Start({"-lang=D"});
    // FAIL leaves the test at once, so the console is examined only after the stop was thrown and
    // caught.
    FAIL() << "no stop";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 255);
  }
  EXPECT_NE(in.Console().find("You should start VekToPs with:   VekToPs  filename"),
            std::string::npos);
}

// StartGlobalDataFileOk on a main file holding the given header.
class ParametersHeader : public ::testing::Test {
 protected:
  // Writes the header to a real file, starts the interpreter with its path and any options, then
  // runs the header check and returns its result. A test should call it once, since it uses the
  // fixture's one interpreter.
  int Check(const std::string& header, const std::vector<std::string>& args = {}) {
    std::vector<std::string> commandLine = {dir.Write("main.vek", header)};
    commandLine.insert(commandLine.end(), args.begin(), args.end());
    in.Start(commandLine);
    in.c.files.mainFile.stream = std::fopen(in.c.files.mainFile.name.c_str(), "r");
    EXPECT_NE(in.c.files.mainFile.stream, nullptr);
    // Cleared first, so that the 1 expected after a correct header must come from the check
    // itself.
    in.c.run.NoDiagramOpen = 0;
    return StartGlobalDataFileOk(in.c);
  }
  std::string Name() const { return in.c.files.mainFile.name.c_str(); }

  // Declared before the interpreter and so destroyed after it: the folder outlives the interpreter
  // that has a file in it open.
  TempDir dir;
  Interpreter in;
};

// The first line may have blanks around it and any letter case, and remarks are skipped. The name
// for all languages, Crane, gives way to the E line, while the D line after that changes nothing
// because the language is E. Several authors are joined with a slash.
TEST_F(ParametersHeader, ACorrectHeaderSetsTheModelValues) {
  EXPECT_EQ(Check("  vekFILE \nLevel=3\n*remark\nModel=* Crane\nModel=E Kraan\nModel=D Kranich\n"
                  "Date=990911\nAuthor=Anne\nAuthor=Bob\nEndOfHeader\nN 1\n"),
            1);
  EXPECT_EQ(in.c.header.ModelName, "Kraan");
  EXPECT_EQ(in.c.header.ModelDate, "1999 Sep");
  EXPECT_EQ(in.c.header.AuthorNames, "Anne/Bob");
  EXPECT_EQ(in.c.run.NoDiagramOpen, 1);
  EXPECT_TRUE(in.device->calls.empty());
  // The command loop starts on the line after the header.
  EXPECT_EQ(in.c.files.mainFile.line, "N 1  ");
  EXPECT_EQ(in.c.files.mainFile.lineNumber, 11);
}

// The three bytes are the UTF-8 byte order mark. If they stayed in the line, it would no longer
// match VekFile and the header would be refused. The hex escape ends before the V, which is no hex
// digit.
TEST_F(ParametersHeader, AByteOrderMarkBeforeTheFirstLineIsSkipped) {
  EXPECT_EQ(Check("\xEF\xBB\xBFVekFile\nLevel=3\nModel=* Crane\nDate=19990911\nAuthor=A\n"
                  "EndOfHeader\n"),
            1);
  EXPECT_EQ(in.c.header.ModelName, "Crane");
}

// The D line comes before the E line here, so this also shows that a later line for another
// language doesn't replace the name already found.
TEST_F(ParametersHeader, TheModelLineOfTheLanguageIsTaken) {
  EXPECT_EQ(Check("VekFile\nLevel=3\nModel=* Crane\nModel=D Kranich\nModel=E Kraan\nDate=19990911\n"
                  "Author=A\nEndOfHeader\n",
                  {"-lang=d"}),
            1);
  EXPECT_EQ(in.c.header.ModelName, "Kranich");
}

TEST_F(ParametersHeader, HeaderErrors) {
  const std::string kHeaderForm =
      "   a header line is Level=3, Model=* name, Date=YYYYMMDD, Author=name, a comment beginning "
      "with *, or EndOfHeader";
  const std::string kDateForm = "the form is Date=YYYYMMDD, for instance Date=19990911";
  const std::string kModelForm =
      "the form is Model=* name (for every language) or Model=E name (for language E only)";
  struct Case {
    const char* header;
    // The order matters, since the list is compared whole with the device calls. The text {file}
    // stands for the path, which is known only once the case has its own folder.
    std::vector<std::string> shown;  // lines shown in order; "Beep" for a beep
  };
  const std::vector<std::string> levelLines = {
      "Beep", "File {file} is not a correct level 3 .VEK file.",
      "You should upgrade it to level 3 with the program Lifter or edit it",
      "yourself when you made a mistake while typing the header of the .VEK file."};
  // Works on a copy, so the shared level lines stay as they are for the following cases.
  auto withLevelLines = [&](std::vector<std::string> tail) {
    std::vector<std::string> all = levelLines;
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
  };
  // The closing line shows where reading stopped, with the field name in capitals and a blank in
  // place of the "=": DATE 19990229. Field values keep their letter case. A missing field can be
  // known only at EndOfHeader, so its message names that line, 4 in the third case.
  const Case cases[] = {
      {"VekFile\nLevel=3\nModel=* M\nDate=19990911\nAuthor=A\nColour=red\n",
       {"Header line in error: COLOUR=red", kHeaderForm, "Beep",
        "Error detected on line:", "COLOUR red"}},
      // Reading stops at the bad date: the fields after it are not missing
      // but unread, and one fault gives one message.
      {"VekFile\nLevel=3\nModel=* M\nDate=19990229\nAuthor=A\nEndOfHeader\n",
       {"Beep", "Date is incorrect/missing", "   on line 4; " + kDateForm, "Beep",
        "Error detected on line:", "DATE 19990229"}},
      {"VekFile\nLevel=3\nDate=19990911\nEndOfHeader\n",
       {"Beep", "Model name is incorrect/missing", "   on line 4; " + kModelForm, "Beep",
        "Author is missing", "   on line 4; the form is Author=name", "Beep",
        "Error detected on line:", "ENDOFHEADER "}},
      // A MODEL line for no language is named itself.
      {"VekFile\nLevel=3\nModel=Haus\nDate=19990911\nAuthor=A\nEndOfHeader\n",
       {"Beep", "Model name is incorrect/missing", "   on line 3; " + kModelForm, "Beep",
        "Error detected on line:", "ENDOFHEADER "}},
      // A misspelt field: one message, no false "missing" ones after it.
      {"VekFile\nLevel=3\nModel=* M\nAutor=Erika\nDate=19990911\nEndOfHeader\n",
       {"Header line in error: AUTOR=Erika", kHeaderForm, "Beep",
        "Error detected on line:", "AUTOR Erika"}},
      {"VEKFILE\nLevel=2\nModel=* M\n",
       withLevelLines({"Beep", "Error detected on line:", "LEVEL 2"})},
      {"Hello\nLevel=3\n", withLevelLines({"Beep", "Error detected on line:", "HELLO"})},
      {"VekFile\nModel=* M\nDate=19990911\nAuthor=A\nEndOfHeader\n",
       withLevelLines({"Beep", "Error detected on line:", "ENDOFHEADER "})},
      // Without its end the header meets the empty line that ends the file.
      {"VekFile\nLevel=3\nModel=* M\nDate=19990911\nAuthor=A\n",
       {"Header line in error: =", kHeaderForm, "Beep", "Error detected on line:", ""}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.header);
    // A new folder and interpreter for each case keep header values of the previous one from
    // hiding a missing field.
    TempDir where;
    Interpreter run;
    const std::string path = where.Write("main.vek", test.header);
    run.Start({path});
    run.c.files.mainFile.stream = std::fopen(path.c_str(), "r");
    ASSERT_NE(run.c.files.mainFile.stream, nullptr);
    EXPECT_EQ(StartGlobalDataFileOk(run.c), 0);
    std::vector<std::string> expected;
    // Taken by value because the path is filled into it. A beep is logged as the bare word, while
    // shown text is wrapped as a ShowTextLine call.
    for (std::string line : test.shown) {
      if (size_t at = line.find("{file}"); at != std::string::npos) line.replace(at, 6, path);
      expected.push_back(line == "Beep" ? line : "ShowTextLine \"" + line + "\"");
    }
    EXPECT_EQ(run.device->calls, expected);
  }
}

TEST(Parameters, ModelDates) {
  struct Case {
    const char* value;
    int ok;
    const char* date;
  };
  // Eight digits are year, month and day, with the day checked against its month: 19990431 fails.
  // Six digits get a century: 990911 becomes 1999 and 050301 becomes 2005. Separators, letters and
  // an empty value are refused.
  const Case cases[] = {
      {"19990911", 1, "1999 Sep"}, {"20000229", 1, "2000 Feb"}, {"19000229", 1, "1900 Feb"},
      {"19990229", 0, ""},         {"1999-08-24", 0, ""},       {"990911", 1, "1999 Sep"},
      {"050301", 1, "2005 Mar"},   {"19991301", 0, ""},         {"19990100", 0, ""},
      {"19990431", 0, ""},         {"19991231", 1, "1999 Dec"}, {"", 0, ""},
      {"abcdefgh", 0, ""},
  };
  Interpreter in;
  in.Start({"main.vek"});
  for (const Case& test : cases) {
    SCOPED_TRACE(test.value);
    // An earlier value is put in first, to show that a refused date empties the field instead of
    // leaving the old one.
    in.c.header.ModelDate.Set("old");
    CheckedString<255> value(test.value);
    EXPECT_EQ(CheckModelDate(in.c, value.data()), test.ok);
    EXPECT_EQ(in.c.header.ModelDate, test.date);
  }
}

TEST(Parameters, ModelNamesLevelsAndAuthors) {
  Interpreter in;
  in.Start({"main.vek"});
  struct NameCase {
    const char* value;
    const char* name;
  };
  // The rows build on each other and can't be reordered: after the second row the name is Kraan,
  // and the rest must leave it so. Another language, a small letter, a missing blank after the
  // letter and an empty value are all ignored. Blanks around the name are trimmed.
  const NameCase names[] = {
      {"*   Crane  ", "Crane"}, {"E Kraan", "Kraan"}, {"D Kranich", "Kraan"},
      {"e lower", "Kraan"},     {"EKraan", "Kraan"},  {"", "Kraan"},
  };
  for (const NameCase& test : names) {
    CheckModelName(in.c, test.value);
    EXPECT_EQ(in.c.header.ModelName, test.name) << test.value;
  }
  // The level is compared as text, not as a number, so "03" and "3.0" are refused.
  EXPECT_EQ(CheckFileLevel(in.c, "3"), 1);
  EXPECT_EQ(CheckFileLevel(in.c, "03"), 0);
  EXPECT_EQ(CheckFileLevel(in.c, "3.0"), 0);
  EXPECT_EQ(CheckFileLevel(in.c, ""), 0);

  AddAuthorName(in.c, "Anne");
  AddAuthorName(in.c, "Bob");
  EXPECT_EQ(in.c.header.AuthorNames, "Anne/Bob");
  // "Anne/Bob" already takes 8 characters, so at most 247 more fit; the list is cut at 255 and
  // doesn't overflow.
  AddAuthorName(in.c, std::string(300, 'x').c_str());
  EXPECT_EQ(in.c.header.AuthorNames.size(), 255);
}

// The template goes through the same header check as a user's file, so changing either one without
// the other makes this test fail.
TEST(Parameters, ANewFileFromTheTemplatePassesTheHeaderCheck) {
  TempDir dir;
  Interpreter in;
  // Fixes the date that is written into the template, so the file can be compared byte for byte.
  // It has to be set before the file is created.
  in.env["SOURCE_DATE_EPOCH"] = "936964800";  // 1999-09-10 12:00 UTC
  const std::string path = dir.path() + "/new.vek";
  in.Start({path});
  ASSERT_TRUE(CreateNewFile(in.c));
  EXPECT_EQ(testing::ReadWholeFile(path),
            "VekFile\nLevel=3\nModel=* Name\nAuthor=your name\nDate=19990910\nEndOfHeader\n"
            "n 1\nr 0 0 5 5\n");
  in.c.files.mainFile.stream = std::fopen(path.c_str(), "r");
  ASSERT_NE(in.c.files.mainFile.stream, nullptr);
  EXPECT_EQ(StartGlobalDataFileOk(in.c), 1);
  EXPECT_EQ(in.c.header.ModelName, "Name");
  EXPECT_EQ(in.c.header.AuthorNames, "your name");
}

TEST(Parameters, ANewFileThatCannotBeWrittenIsReported) {
  TempDir dir;
  Interpreter in;
  // The parent folder doesn't exist, so opening the file already fails.
  const std::string path = dir.path() + "/no/such/dir/new.vek";
  in.Start({path});
  EXPECT_FALSE(CreateNewFile(in.c));
  EXPECT_EQ(in.device->calls,
            (std::vector<std::string>{"ShowTextLine \"Can't create file " + path + "\""}));
  // A full device: the data cannot be written out.
  Interpreter full;
  // On Linux this device can be opened but refuses written data for lack of space. With buffered
  // output that may show only at the flush or close, so it tests a different failure and message
  // from the one above.
  full.Start({"/dev/full"});
  EXPECT_FALSE(CreateNewFile(full.c));
  EXPECT_EQ(full.device->calls,
            (std::vector<std::string>{"ShowTextLine \"Can't write file /dev/full\""}));
}

}  // namespace
}  // namespace vek
