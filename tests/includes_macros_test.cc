// Include files, subdiagrams and macros.
#include "interpreter/includes_macros.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "device/recording_device.h"
#include "state/state.h"
#include "tests/support/interpreter_fixture.h"
#include "tests/support/memory_file_system.h"

namespace vek {
namespace {

using testing::Interpreter;
using testing::InterpreterRun;
using testing::kTestHeader;
using testing::MemoryFileSystem;
using testing::TempDir;

bool IsDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

class IncludesMacrosTest : public ::testing::Test {
 protected:
  void SetUp() override { in.env["TMPDIR"] = dir.path(); }
  // Writes a description file with the standard header.
  std::string Description(const std::string& name, const std::string& commands) {
    return dir.Write(name, std::string(kTestHeader) + commands);
  }
  InterpreterRun Run(const std::string& commands, const std::vector<std::string>& args = {}) {
    return in.Run(Description("main.vek", commands), args);
  }
  // The messages of the run, without the source position.
  std::vector<std::string> Messages(const InterpreterRun& run) const {
    std::vector<std::string> messages;
    for (const std::string& error : run.errors)
      messages.push_back(error.substr(error.find(": ") + 2));
    return messages;
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const std::string& call : in.device->calls) {
      if (call.rfind("DrawLine ", 0) == 0) lines.push_back(call.substr(9));
    }
    return lines;
  }

  TempDir dir;
  /// Served to `in` by the tests that put it in place of the disk.
  MemoryFileSystem memory;
  Interpreter in;
};

TEST_F(IncludesMacrosTest, IncludeRunsTheFileAfterItsHeader) {
  Description("part.vek", "L 1 1 2 2\n");
  const InterpreterRun run = Run("N 1\n>part\nL 3 3 4 4\n");
  EXPECT_TRUE(run.errors.empty());
  EXPECT_EQ(Lines(), (std::vector<std::string>{"1 1 2 2", "3 3 4 4"}));
  EXPECT_EQ(in.c.files.IncludeLevel, 0);
  EXPECT_EQ(in.c.files.NestingDepth, 0);
}

TEST_F(IncludesMacrosTest, IncludeOfASubdiagramRunsOnlyThatPart) {
  Description("parts/Part.vek", "L 0 0 0 0\n<one\nL 1 1 1 1\n<two\nL 2 2 2 2\n<\nL 3 3 3 3\n");
  // Separators of either kind, any letter case, commas as blanks.
  const InterpreterRun run = Run("N 1\n>PARTS\\part,TWO\n>parts/part one\n");
  EXPECT_TRUE(run.errors.empty());
  EXPECT_EQ(Lines(), (std::vector<std::string>{"2 2 2 2", "1 1 1 1"}));
}

// An include or a macro inside a condition must leave the caller's
// condition open: its ELSE still belongs to it, and the nested file's own
// unbalanced condition is blamed on the nested file only.
TEST_F(IncludesMacrosTest, NestedFilesKeepTheCallersConditionsOpen) {
  Description("part.vek", "L 1 1 1 1\n?IFDEF NEVER\nL 9 9 9 9\n");
  const InterpreterRun run = Run(
      "N 1\nM+A\nL 0 0 0 0\nM=\n"
      "?IFDEF LANGISE\nMA\n>part\nL 2 2 2 2\n?ELSE\nL 3 3 3 3\n?IFEND\n");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"0 0 0 0", "1 1 1 1", "2 2 2 2"}));
  EXPECT_EQ(Messages(run), (std::vector<std::string>{"IF still active on CloseIfDef"}));
  ASSERT_EQ(run.errors.size(), 1u);
  // Named on the directive left open in part.vek, its line 8.
  EXPECT_EQ(run.errors[0].rfind("line 8 pos 1 cmd ? ", 0), 0u) << run.errors[0];
  EXPECT_EQ(in.c.ifdef.IfDefLevel(), 0);
}

TEST_F(IncludesMacrosTest, IncludeErrors) {
  Description("part.vek", "L 1 1 1 1\n");
  Description("self.vek", ">self\n");
  Description("ring1.vek", ">ring2\n");
  Description("ring2.vek", ">ring1\n");
  dir.Write("noheader.vek", "VekFile\nL 5 5 5 5\n");
  const std::string undir = "<dir>/";
  const InterpreterRun run = Run("N 1\n>part.vek\n>self\n>ring1\n>part missing\n>noheader\n>=\n");
  EXPECT_EQ(Messages(run), (std::vector<std::string>{
                               "File <" + undir + "part.vek.vek> not found",
                               "Can't include file in itself: " + undir + "self.vek",
                               "Can't include file in itself: " + undir + "ring1.vek",
                               "Subdiagram missing not found on " + undir + "part.vek",
                               "Can't include file in itself: " + undir + "main.vek",
                           }));
  EXPECT_TRUE(Lines().empty());
}

TEST_F(IncludesMacrosTest, ASubdiagramOfTheCurrentFile) {
  const InterpreterRun run = Run("N 1\n>= shared\nL 9 9 9 9\n<\n<shared\nL 1 1 1 1\n<\n");
  EXPECT_TRUE(run.errors.empty());
  EXPECT_EQ(Lines(), (std::vector<std::string>{"1 1 1 1", "9 9 9 9"}));
}

TEST_F(IncludesMacrosTest, NestingIsBounded) {
  // A subdiagram that includes itself runs 64 levels deep, then stops.
  const InterpreterRun run = Run("N 1\n>= loop\n<\n<loop\nL 1 1 1 1\n>= loop\n<\n");
  EXPECT_EQ(Messages(run),
            (std::vector<std::string>{"Include and macro nesting deeper than 64 levels"}));
  EXPECT_EQ(Lines().size(), 64u);
  EXPECT_EQ(in.c.files.NestingDepth, 0);
}

TEST_F(IncludesMacrosTest, KeysDefinedInsideAnIncludeOrMacroAreUndone) {
  Description("part.vek", "?DEFINE INNER\n?UNDEF OUTER\n");
  Run("?DEFINE OUTER\nM+A\n?DEFINE FROMMACRO\nM=\nN 1\n>part\nMA\n"
      "?IFDEF INNER\nL 1 1 1 1\n?IFEND\n?IFDEF FROMMACRO\nL 2 2 2 2\n?IFEND\n"
      "?IFDEF OUTER\nL 3 3 3 3\n?IFEND\n");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"3 3 3 3"}));
}

// The keys saved before a nested file and restored after it are traced by
// the operation that runs the file: IncludeFile for an include,
// MacroExecute for a macro, each as Keys_1, Keys_2 and Keys_3.
TEST_F(IncludesMacrosTest, KeySaveAndRestoreAreTracedByTheRunningOperation) {
  Description("part.vek", "?DEFINE INNER\n");
  Run("?DEFINE OUTER\nN 1\n>part\nM+A\nM=\nMA\n", {"-trace4"});
  std::vector<std::string> records;
  std::istringstream trace(testing::ReadWholeFile(in.env["TRACEFILE"]));
  for (std::string line; std::getline(trace, line);) {
    const size_t at = line.find(": ");
    if (line.find(" Keys_") != std::string::npos) records.push_back(line.substr(0, at));
  }
  EXPECT_EQ(records, (std::vector<std::string>{
                         " 4 VekLglbl.IncludeFile Keys_1", " 4 VekLglbl.IncludeFile Keys_2",
                         " 4 VekLglbl.IncludeFile Keys_3", " 4 VekLglbl.MacroExecute Keys_1",
                         " 4 VekLglbl.MacroExecute Keys_2", " 4 VekLglbl.MacroExecute Keys_3"}));
}

TEST_F(IncludesMacrosTest, IncludesAreSkippedBeforeTheTargetDiagram) {
  Description("part.vek", "L 1 1 1 1\n");
  in.Run(Description("main.vek", "N 1\n>part\nN 2\n>part\n"), {},
         [](Context& c) { c.run.TargetDiagram = 2; });
  EXPECT_EQ(Lines().size(), 1u);
}

TEST_F(IncludesMacrosTest, MacroCounts) {
  const InterpreterRun run =
      Run("D A 3.4 0\nM+A L 1 1 1 1\nL 2 2 2 2\nm=\nN 1\nMA\nMA 2\nMA #AX\nMA 0\n");
  EXPECT_TRUE(run.errors.empty());
  // Text after the letter of M+ is the first body line.
  const std::vector<std::string> once = {"1 1 1 1", "2 2 2 2"};
  std::vector<std::string> expected;
  for (int runs = 0; runs < 1 + 2 + 3; ++runs)
    expected.insert(expected.end(), once.begin(), once.end());
  EXPECT_EQ(Lines(), expected);
}

TEST_F(IncludesMacrosTest, MacroPointListsReplaceTheAt) {
  const InterpreterRun run =
      Run("D B 1 1\nD D 3 3\nD F 5 5\nM+P\nL .@ 0 0\nM=\nN 1\nMP(B-D)\nMP(f,b)\nMP(C)\n"
          "MP(D-B)\nL .@ 9 9\n");
  EXPECT_TRUE(run.errors.empty());
  EXPECT_EQ(Lines(), (std::vector<std::string>{"1 1 0 0", "3 3 0 0", "5 5 0 0", "1 1 0 0",
                                               // no defined point: once with .@, the last point
                                               "0 0 0 0",
                                               // D-B is an empty range after D
                                               "3 3 0 0",
                                               // "@" after the calls is the last point again
                                               "0 0 9 9"}));
  EXPECT_EQ(in.c.reader.AtReplacement, '@');
}

TEST_F(IncludesMacrosTest, AnAtInsideAMacroCallKeepsTheOuterParameter) {
  // Macro Q runs inside P; after it, P's lines still see P's parameter.
  const InterpreterRun run =
      Run("D B 1 1\nD C 2 2\nM+Q\nL .@ 7 7\nM=\nM+P\nMQ(C)\nL .@ 0 0\nM=\nN 1\nMP(B)\n");
  EXPECT_TRUE(run.errors.empty());
  EXPECT_EQ(Lines(), (std::vector<std::string>{"2 2 7 7", "1 1 0 0"}));
}

TEST_F(IncludesMacrosTest, MacroErrors) {
  const InterpreterRun run =
      Run("D B 1 1\nM+A\nMA\nM+A\nL 1 1 1 1\nM=\nN 1\nMA\nMQ\nM1\nMA(B\nL 2 2 2 2\n"
          "M+R\nM+R\nM=\nM=\nM+Z\nL 3 3 3 3\n");
  EXPECT_EQ(Messages(run), (std::vector<std::string>{
                               // A calls and redefines itself while it runs
                               "Macro A already active",
                               "Macro A already active",
                               "Macro Q not defined",
                               "Macro command (M1)  not permitted",
                               "Macro call: parameter list not closed with a )",
                               "Macro A already active",
                               "Macro A already active",
                               // the first M= ended R, whose body is M+R
                               "Macro command (M=)  not permitted",
                               "Macro definition of macrofile Z not closed",
                           }));
  // A still ran, with the letters read before the missing ")".
  EXPECT_EQ(Lines(), (std::vector<std::string>{"1 1 1 1", "1 1 1 1", "2 2 2 2"}));
  EXPECT_EQ(testing::ReadWholeFile(in.c.macros.MacroDirectory + "/VEKMAC_Z.tmp"), "L 3 3 3 3\n");
}

TEST_F(IncludesMacrosTest, MacroFilesLiveInAPrivateDirectory) {
  Run("M+A\nL 1 1 1 1\n\n  L 2 2 2 2  \nM=\nM+B\nM=\n");
  const std::string directory = in.c.macros.MacroDirectory;
  ASSERT_FALSE(directory.empty());
  EXPECT_EQ(directory.rfind(dir.path() + "/vekmac_", 0), 0u);
  EXPECT_EQ(FilenameOfMacro(in.c, 'A'), directory + "/VEKMAC_A.tmp");
  EXPECT_EQ(testing::ReadWholeFile(directory + "/VEKMAC_A.tmp"), "L 1 1 1 1\nL 2 2 2 2\n");
  EXPECT_EQ(testing::ReadWholeFile(directory + "/VEKMAC_B.tmp"), "");
  // In test mode the files stay for the author to look at.
  in.c.io.TestMode = 1;
  DeleteMacroFiles(in.c);
  EXPECT_TRUE(IsFile(directory + "/VEKMAC_A.tmp"));
  EXPECT_EQ(in.Console(), "Macro files kept in " + directory + ": VEKMAC_A.tmp VEKMAC_B.tmp\n");
  in.c.io.TestMode = 0;
  DeleteMacroFiles(in.c);
  EXPECT_FALSE(IsDirectory(directory));
  EXPECT_TRUE(in.c.macros.MacroDirectory.empty());
}

TEST_F(IncludesMacrosTest, ARunWithoutMacrosMakesNoDirectory) {
  Run("N 1\nMA\n");
  EXPECT_TRUE(in.c.macros.MacroDirectory.empty());
}

TEST_F(IncludesMacrosTest, ADefinitionReplacesTheOldOneAndKeepsWhatReachedTheEnd) {
  Run("M+A\nL 1 1 1 1\nM=\nM+A\nL 2 2 2 2\nM=\nN 1\nMA\nM+B\nL 3 3 3 3\nL 4 4 4 4\n");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"2 2 2 2"}));
  EXPECT_EQ(testing::ReadWholeFile(in.c.macros.MacroDirectory + "/VEKMAC_B.tmp"),
            "L 3 3 3 3\nL 4 4 4 4\n");
}

// A macro that cannot be recorded would drop its drawings from a run that
// ends well: opening, writing and closing the file are fatal when they fail.
TEST_F(IncludesMacrosTest, AnUnwritableMacroDirectoryIsTheFatalStop) {
  in.env["TMPDIR"] = dir.path() + "/missing";
  const InterpreterRun run = Run("M+A\nL 1 1 1 1\nM=\nN 1\nMA\n");
  EXPECT_EQ(run.exitStatus, 255);
  EXPECT_NE(run.console.find("stopped because of:\nCan't open macrofile A for write\n"),
            std::string::npos)
      << run.console;
  EXPECT_TRUE(Lines().empty());
}

TEST_F(IncludesMacrosTest, AMacroFileThatCannotBeWrittenWholeIsTheFatalStop) {
  // The macro file leads to /dev/full, a disk that is always full; the lines
  // fit the stream's buffer, so the failure shows when the file is closed.
  const std::string macros = dir.path() + "/macros";
  ASSERT_EQ(mkdir(macros.c_str(), 0700), 0);
  ASSERT_EQ(symlink("/dev/full", (macros + "/VEKMAC_A.tmp").c_str()), 0);
  const InterpreterRun run = in.Run(Description("main.vek", "M+A\nL 1 1 1 1\nM=\nN 1\nMA\n"), {},
                                    [&](Context& c) { c.macros.MacroDirectory = macros; });
  EXPECT_EQ(run.exitStatus, 255);
  EXPECT_NE(run.console.find("stopped because of:\nCan't write macrofile A\n"), std::string::npos)
      << run.console;
  EXPECT_TRUE(Lines().empty());
}

// Includes reach their files only through the context's file system: one
// it serves from memory runs, one that exists only on disk is not found.
TEST_F(IncludesMacrosTest, AnIncludeIsServedByTheFileSystem) {
  const std::string part = dir.path() + "/part.vek";
  memory.files[part] = std::string(kTestHeader) + "L 1 1 2 2\n";
  Description("disk.vek", "L 5 5 5 5\n");
  in.c.fileSystem = &memory;
  const InterpreterRun run = Run("N 1\n>part\nL 3 3 4 4\n>disk\n");
  EXPECT_EQ(Messages(run), (std::vector<std::string>{"File <<dir>/disk.vek> not found"}));
  EXPECT_EQ(Lines(), (std::vector<std::string>{"1 1 2 2", "3 3 4 4"}));
  EXPECT_EQ(memory.opens, (std::vector<std::string>{"r " + part}));
  EXPECT_EQ(in.c.files.includedFiles, (std::vector<std::string>{part}));
}

// A macro is recorded into the file system and replayed from it: the
// directory made for the macro files on disk stays empty.
TEST_F(IncludesMacrosTest, AMacroIsRecordedIntoAndReplayedFromTheFileSystem) {
  in.c.fileSystem = &memory;
  const InterpreterRun run = Run("M+A\nL 1 1 1 1\n\n  L 2 2 2 2  \nM=\nN 1\nMA\nMA\n");
  EXPECT_TRUE(run.errors.empty());
  const std::string file = in.c.macros.MacroDirectory + "/VEKMAC_A.tmp";
  EXPECT_EQ(memory.files[file], "L 1 1 1 1\nL 2 2 2 2\n");
  EXPECT_EQ(memory.opens, (std::vector<std::string>{"w " + file, "r " + file, "r " + file}));
  EXPECT_EQ(Lines(), (std::vector<std::string>{"1 1 1 1", "2 2 2 2", "1 1 1 1", "2 2 2 2"}));
  EXPECT_TRUE(testing::SortedFileNames(in.c.macros.MacroDirectory).empty());
}

// A macro file that the file system cannot open or write stops the run
// exactly as the same failure on disk does.
TEST_F(IncludesMacrosTest, FileSystemFailuresStopTheRunAsFailuresOnDisk) {
  const std::string main = Description("main.vek", "M+A\nL 1 1 1 1\nM=\nN 1\nMA\n");
  // On disk: a temporary folder that does not exist, and a macro file that
  // leads to /dev/full, a disk that is always full.
  const std::string macros = dir.path() + "/macros";
  ASSERT_EQ(mkdir(macros.c_str(), 0700), 0);
  ASSERT_EQ(symlink("/dev/full", (macros + "/VEKMAC_A.tmp").c_str()), 0);
  struct Case {
    const char* failure;
    std::string temporaryFolder;
    std::string macroDirectory;  // "" to have the run make one
    bool refuseWriting;
    bool full;
    const char* message;
  };
  const Case cases[] = {
      {"open", dir.path() + "/missing", "", true, false, "Can't open macrofile A for write"},
      {"write", dir.path(), macros, false, true, "Can't write macrofile A"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.failure);
    Interpreter onDisk;
    onDisk.env["TMPDIR"] = t.temporaryFolder;
    const InterpreterRun disk = onDisk.Run(main, {}, [&](Context& c) {
      if (!t.macroDirectory.empty()) c.macros.MacroDirectory = t.macroDirectory;
    });
    ASSERT_EQ(disk.exitStatus, 255);
    ASSERT_NE(disk.console.find(std::string("stopped because of:\n") + t.message + "\n"),
              std::string::npos)
        << disk.console;

    MemoryFileSystem failing;
    failing.refuseWriting = t.refuseWriting;
    failing.full = t.full;
    Interpreter inMemory;
    inMemory.env["TMPDIR"] = dir.path();
    inMemory.c.fileSystem = &failing;
    const InterpreterRun seam = inMemory.Run(main);
    EXPECT_EQ(seam.exitStatus, disk.exitStatus);
    EXPECT_EQ(seam.console, disk.console);
    EXPECT_EQ(seam.log, disk.log);
    EXPECT_EQ(failing.opens.size(), 1u);
  }
}

}  // namespace
}  // namespace vek
