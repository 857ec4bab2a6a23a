// End-to-end runs of the vektops program in a temporary folder.
//
// The golden documents tests/data/postscript/<name>.ps are made with the
// creation date fixed at 2000-01-01 00:00:00 (SOURCE_DATE_EPOCH=946684800);
// each holds its document without the prolog, which every document shares
// and tests/data/postscript/prolog.ps holds once. After a deliberate change
// of the output, regenerate them with
//   VEK_UPDATE_GOLDEN=1 ./build/vek_tests --gtest_filter='VekToPs/GoldenDocument.*'
// and read the difference before committing it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/interpreter_fixture.h"
#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;
using vek::testing::ReadWholeFile;
using vek::testing::SortedFileNames;
using vek::testing::TempDir;

using vek::testing::kVekToPs;

const std::string kFixtures = std::string(VEK_TEST_DATA) + "/postscript";

struct RunResult {
  int status = -1;
  std::string console;
};

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// A command line under a fenced-off environment with a fixed clock.
std::string Command(const std::string& arguments, const std::string& program = kVekToPs) {
  return "env -u BATCH -u TRACEFILE SOURCE_DATE_EPOCH=946684800 " + Quoted(program) + " " +
         arguments;
}

int ExitStatus(int systemResult) {
  return WIFEXITED(systemResult) ? WEXITSTATUS(systemResult) : -1;
}

class VekToPs : public ::testing::Test {
 protected:
  void SetUp() override {
    if (kVekToPs[0] == '\0') GTEST_SKIP() << "vektops is not built";
  }

  // Runs vektops in the work folder; `prefix` goes in front (another user).
  RunResult Convert(const std::string& arguments, const std::string& prefix = "") {
    const std::string consoleFile = scratch.path() + "/console.txt";
    const std::string program = ordinaryUserProgram_.empty() ? kVekToPs : ordinaryUserProgram_;
    const std::string line = "cd " + Quoted(work.path()) + " && " + prefix +
                             Command(arguments, program) +
                             " > " + Quoted(consoleFile) + " 2>&1";
    RunResult run;
    run.status = ExitStatus(std::system(line.c_str()));
    run.console = ReadWholeFile(consoleFile);
    return run;
  }

  std::string CopyFixture(const std::string& fixture, const std::string& as) const {
    return work.Write(as, ReadWholeFile(kFixtures + "/" + fixture));
  }

  std::string Work(const std::string& name) const {
    return ReadWholeFile(work.path() + "/" + name);
  }

  std::vector<std::string> FilesInWork() const { return SortedFileNames(work.path()); }

  // Root reads and writes everything, so permission cases run as the user
  // nobody; the command prefix for that ("" when not root). The build folder
  // may lie below a folder nobody cannot enter (a checkout in a private
  // temporary folder), so nobody runs a copy of the program in the scratch
  // folder.
  std::string AsOrdinaryUser() {
    if (geteuid() != 0) return "";
    if (std::system("command -v setpriv > /dev/null 2>&1") != 0) return kNoOrdinaryUser;
    chmod(work.path().c_str(), 0755);
    chmod(scratch.path().c_str(), 0777);
    ordinaryUserProgram_ = scratch.path() + "/vektops";
    std::filesystem::copy_file(kVekToPs, ordinaryUserProgram_,
                               std::filesystem::copy_options::overwrite_existing);
    chmod(ordinaryUserProgram_.c_str(), 0755);
    return "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  }
  static constexpr const char* kNoOrdinaryUser = "-";

  std::string ordinaryUserProgram_;

  TempDir work;
  TempDir scratch;
};

const char* const kGoodFile =
    "VekFile\nLevel=3\nModel=* Square\nAuthor=A. Folder\nDate=19990911\nEndOfHeader\n"
    "N 1\nR 0 0 2 2\nLV 0 0 2 2\n";

TEST_F(VekToPs, CompleteConversion) {
  CopyFixture("basic.vek", "crane.vek");
  const RunResult run = Convert("crane");
  EXPECT_EQ(run.status, 0) << run.console;
  EXPECT_EQ(FilesInWork(), (std::vector<std::string>{"crane.ps", "crane.vek"}));
  for (const char* expected :
       {"Open file: crane.vek\n", "\nFile:  crane.vek\nModel: Square base (basic)\n",
        "         2 is last diagram\n", "\n        A4 paper\n           Print in black and white\n",
        " Ready _"}) {
    EXPECT_NE(run.console.find(expected), std::string::npos) << expected << "\n" << run.console;
  }
  const std::string document = Work("crane.ps");
  EXPECT_EQ(document.rfind("%!PS-Adobe-1.0\n", 0), 0u);

  // The full name and another three-letter extension give the same document.
  fs::remove(work.path() + "/crane.ps");
  EXPECT_EQ(Convert("crane.vek").status, 0);
  EXPECT_EQ(Work("crane.ps"), document);
  fs::rename(work.path() + "/crane.vek", work.path() + "/crane.txt");
  fs::remove(work.path() + "/crane.ps");
  EXPECT_EQ(Convert("crane.txt").status, 0);
  EXPECT_EQ(Work("crane.ps"), document);
}

TEST_F(VekToPs, KeywordsOfTheCommandLine) {
  work.Write("model.vek", kGoodFile);
  const RunResult run = Convert("model -A5 -COLOR=1 -DUMPATEND");
  EXPECT_EQ(run.status, 0) << run.console;
  EXPECT_NE(run.console.find("\n        A5 paper\n           Print in color (saturation=1.25)\n"),
            std::string::npos)
      << run.console;
  const std::string document = Work("model.ps");
  EXPECT_NE(document.find("\n/InColor 1.25 def\n"), std::string::npos);
  EXPECT_NE(document.find("\n/PaperType (A5) def\n"), std::string::npos);
  const std::string dump = Work("vektops_.dmp");
  EXPECT_EQ(dump.rfind("Program: VekToPs   19990911   4.10\nFile: model.vek\n", 0), 0u) << dump;
  EXPECT_NE(dump.find("\n   PostScript lines in a diagram: 7\n"
                      "   StrLength of a text line in a diagram: "),
            std::string::npos)
      << dump;
}

TEST_F(VekToPs, RejectedHeaderGivesNoDocument) {
  work.Write("old.vek", "VekFile\nLevel=2\nModel=* Old\nEndOfHeader\nN 1\nR 0 0 1 1\n");
  const RunResult run = Convert("old.vek");
  EXPECT_EQ(run.status, 1) << run.console;
  EXPECT_NE(run.console.find("File old.vek is not a correct level 3 .VEK file."), std::string::npos)
      << run.console;
  EXPECT_EQ(FilesInWork(), std::vector<std::string>{"old.vek"});
}

// A book past 32,767 lines: errors name their real line, also in an
// included subdiagram found after as many lines, and a line longer than the
// reader's buffer counts as one.
TEST_F(VekToPs, LineNumbersOfALongBook) {
  std::string book = kGoodFile;  // 9 lines
  for (int i = 0; i < 40000; ++i) book += "LV 0 0 1 1\n";
  book += "[ " + std::string(600, 'x') + " ]\n";  // line 40010
  book += "X\n>part sub\n";                      // lines 40011 and 40012
  work.Write("book.vek", book);
  std::string part;
  for (int i = 0; i < 35000; ++i) part += "[ filler ]\n";
  work.Write("part.vek", part + "<sub\nQ\n<\n");
  const RunResult run = Convert("book");
  EXPECT_EQ(run.status, 0) << run.console.substr(0, 2000);
  for (const char* expected : {"==>> Error on line 40011, char 1, in book.vek\n<X  >\n",
                               "==>> Error on line 35002, char 1, in part.vek\n<Q  >\n"}) {
    EXPECT_NE(run.console.find(expected), std::string::npos) << expected << run.console.substr(0, 2000);
  }
}

// The bad number 1x ends at character 60; the message stands at the next
// item, 61, beyond the 60 that a console line shows from its start, so the
// line is shown without its first 20 characters.
TEST_F(VekToPs, BadNumberPositionShortensTheLine) {
  std::string line = "LV  1";
  while (line.size() < 57) line += " 1";
  line += " 1x 1 1 1 1";
  work.Write("m.vek", std::string(kGoodFile) + line + "\n");
  const RunResult run = Convert("m");
  EXPECT_EQ(run.status, 0) << run.console;
  const std::string expected = "==>> Error on line 10, char 61, in m.vek\n<" + line.substr(20) +
                               "  >\n   Command L V >> Real number expected\n";
  EXPECT_NE(run.console.find(expected), std::string::npos) << expected << run.console;
}

// Test mode keeps the macro files and prints one line that says where:
// the private folder and the files in it. Without test mode the folder
// goes and nothing is said.
TEST_F(VekToPs, TestModeNamesTheKeptMacroFiles) {
  work.Write("m.vek", std::string(kGoodFile) + "M+B\nL 0 0 1 1\nM=\nM+A\nL 1 1 2 2\nM=\nMA\n");
  const std::string tmp = "TMPDIR=" + Quoted(scratch.path()) + " ";
  const RunResult kept = Convert("-testmode m", tmp);
  EXPECT_EQ(kept.status, 0) << kept.console;
  const std::string intro = "Macro files kept in " + scratch.path() + "/vekmac_";
  const size_t at = kept.console.find(intro);
  ASSERT_NE(at, std::string::npos) << kept.console;
  const size_t end = kept.console.find('\n', at);
  const std::string line = kept.console.substr(at, end - at);
  const std::string folder = line.substr(20, line.find(':') - 20);
  EXPECT_EQ(line, "Macro files kept in " + folder + ": VEKMAC_A.tmp VEKMAC_B.tmp");
  EXPECT_EQ(ReadWholeFile(folder + "/VEKMAC_A.tmp"), "L 1 1 2 2\n");
  fs::remove_all(folder);

  const RunResult plain = Convert("m", tmp);
  EXPECT_EQ(plain.status, 0) << plain.console;
  EXPECT_EQ(plain.console.find("Macro files kept"), std::string::npos) << plain.console;
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(scratch.path())) {
    if (entry.path().filename().string().rfind("vekmac_", 0) == 0) left.push_back(entry.path());
  }
  EXPECT_TRUE(left.empty());
}

// Control bytes of the description never reach the terminal raw: not in
// an error's echo of its line, not in the model name of the closing report.
TEST_F(VekToPs, ControlBytesOfTheDescriptionReachTheConsoleEscaped) {
  work.Write("c.vek",
             "VekFile\nLevel=3\nModel=* Crane \033]0;owned\a\nAuthor=A. Folder\nDate=19990911\n"
             "EndOfHeader\nN 1\nLV 0 0 1 x\033[2J\n");
  const RunResult run = Convert("c");
  EXPECT_EQ(run.status, 0) << run.console;
  EXPECT_EQ(run.console.find('\033'), std::string::npos) << run.console;
  EXPECT_NE(run.console.find("<LV 0 0 1 x\\033[2J  >"), std::string::npos) << run.console;
  EXPECT_NE(run.console.find("Model: Crane \\033]0;owned\\007"), std::string::npos) << run.console;
}

TEST_F(VekToPs, SixthErrorDropsTheDocumentAndKeepsThePreviousOne) {
  work.Write("model.vek", kGoodFile);
  ASSERT_EQ(Convert("model.vek").status, 0);
  const std::string previous = Work("model.ps");
  work.Write("model.vek", std::string(kGoodFile) + "UR 1\nUR 2\nUR 3\nUR 4\nUR 5\nUR 6\nUR 7\n");
  const RunResult run = Convert("model.vek");
  EXPECT_EQ(run.status, 1) << run.console;
  EXPECT_NE(run.console.find(">> Unit 6 is never saved\n"
                             "More than 5 errors found; conversion aborted\n"),
            std::string::npos)
      << run.console;
  EXPECT_EQ(run.console.find("Unit 7"), std::string::npos);
  EXPECT_EQ(FilesInWork(), (std::vector<std::string>{"model.ps", "model.vek"}));
  EXPECT_EQ(Work("model.ps"), previous);
}

TEST_F(VekToPs, MissingFileIsTheFatalStop) {
  const RunResult run = Convert("nothere");
  EXPECT_EQ(run.status, 255);
  EXPECT_NE(run.console.find("\n >>> Program \"VekToPs\" stopped because of:\nFile nothere.vek "
                             "absent\n"),
            std::string::npos)
      << run.console;
  EXPECT_TRUE(FilesInWork().empty());
}

TEST_F(VekToPs, UnreadableFileIsTheFatalStop) {
  const std::string prefix = AsOrdinaryUser();
  if (prefix == kNoOrdinaryUser) GTEST_SKIP() << "no setpriv to run as another user";
  const std::string path = work.Write("model.vek", kGoodFile);
  chmod(path.c_str(), 0);
  const RunResult run = Convert("model.vek", prefix);
  EXPECT_EQ(run.status, 255);
  EXPECT_NE(run.console.find("Can't open file model.vek"), std::string::npos) << run.console;
  EXPECT_EQ(run.console.find("absent"), std::string::npos) << run.console;
}

TEST_F(VekToPs, ReadOnlyFolderIsReportedWithTheName) {
  const std::string prefix = AsOrdinaryUser();
  if (prefix == kNoOrdinaryUser) GTEST_SKIP() << "no setpriv to run as another user";
  const std::string path = work.Write("model.vek", kGoodFile);
  chmod(path.c_str(), 0644);
  chmod(work.path().c_str(), 0555);
  const RunResult run = Convert("model.vek", prefix);
  chmod(work.path().c_str(), 0755);
  EXPECT_EQ(run.status, 1) << run.console;
  EXPECT_NE(run.console.find("Can't write PostScript file model.ps: Permission denied\n"), std::string::npos)
      << run.console;
  EXPECT_EQ(FilesInWork(), std::vector<std::string>{"model.vek"});
}

TEST_F(VekToPs, OutputNameTakenByAFolder) {
  work.Write("model.vek", kGoodFile);
  fs::create_directory(work.path() + "/model.ps");
  const RunResult run = Convert("model.vek");
  EXPECT_EQ(run.status, 1) << run.console;
  EXPECT_NE(run.console.find("Can't write PostScript file model.ps: Is a directory\n"), std::string::npos)
      << run.console;
  EXPECT_EQ(FilesInWork(), (std::vector<std::string>{"model.ps", "model.vek"}));
  EXPECT_TRUE(fs::is_directory(work.path() + "/model.ps"));
}

TEST_F(VekToPs, ConversionsAtOnceInOneFolderDoNotMeet) {
  const std::vector<std::string> names = {"a", "b", "c", "d"};
  for (const std::string& name : names) CopyFixture("macro.vek", name + ".vek");
  // Four conversions at the same time, one of them twice.
  std::string line = "cd " + Quoted(work.path()) + " && {";
  int i = 0;
  for (const char* name : {"a", "b", "c", "d", "a"}) {
    const std::string out = Quoted(scratch.path() + "/run" + std::to_string(i++));
    line += " (" + Command(std::string(name) + ".vek") + " > " + out + ".txt 2>&1; echo $? > " +
            out + ".status) &";
  }
  line += " wait; }";
  ASSERT_EQ(std::system(line.c_str()), 0);
  for (int run = 0; run < i; ++run) {
    const std::string base = scratch.path() + "/run" + std::to_string(run);
    EXPECT_EQ(ReadWholeFile(base + ".status"), "0\n") << ReadWholeFile(base + ".txt");
  }
  const std::string alone = Work("a.ps");
  EXPECT_NE(alone.find("from the subdiagram"), std::string::npos);
  for (const std::string& name : names) EXPECT_EQ(Work(name + ".ps"), alone) << name;
  EXPECT_EQ(FilesInWork().size(), 2 * names.size());
}

// A folder or a FIFO given as the description is named for what it is; a
// FIFO is not opened, so the converter does not wait for a writer.
TEST_F(VekToPs, WhatIsNoRegularFileIsRefused) {
  fs::create_directory(work.path() + "/d.vek");
  ASSERT_EQ(mkfifo((work.path() + "/f.vek").c_str(), 0644), 0);
  const struct {
    const char* argument;
    const char* reason;
  } cases[] = {{"d.vek", "File d.vek is a folder\n"},
               {"d", "File d.vek is a folder\n"},
               {"f.vek", "File f.vek is not a regular file\n"}};
  for (const auto& each : cases) {
    const RunResult run = Convert(each.argument, "timeout 20 ");
    EXPECT_EQ(run.status, 255) << each.argument << "\n" << run.console;
    EXPECT_NE(run.console.find(std::string("stopped because of:\n") + each.reason),
              std::string::npos)
        << run.console;
  }
  EXPECT_EQ(FilesInWork(), (std::vector<std::string>{"d.vek", "f.vek"}));
}

// A macro that cannot be recorded would drop its drawings: the run stops
// with the fatal stop, and the previous document stays.
TEST_F(VekToPs, MacroFileThatCannotBeMadeStopsTheRun) {
  work.Write("model.vek", std::string(kGoodFile) + "M+A\nLV 0 0 1 1\nM=\nMA\n");
  work.Write("model.ps", "previous\n");
  const RunResult run = Convert("model.vek", "TMPDIR=" + Quoted(work.path() + "/missing") + " ");
  EXPECT_EQ(run.status, 255) << run.console;
  EXPECT_NE(run.console.find("stopped because of:\nCan't open macrofile A for write\n"),
            std::string::npos)
      << run.console;
  EXPECT_EQ(FilesInWork(), (std::vector<std::string>{"model.ps", "model.vek"}));
  EXPECT_EQ(Work("model.ps"), "previous\n");
}

// After "--" every argument is a file name, one that begins with '-' too.
TEST_F(VekToPs, DoubleDashEndsTheSwitches) {
  work.Write("-dash.vek", kGoodFile);
  const RunResult run = Convert("-A5 -- -dash.vek");
  EXPECT_EQ(run.status, 0) << run.console;
  EXPECT_NE(run.console.find("Open file: -dash.vek\n"), std::string::npos) << run.console;
  EXPECT_NE(run.console.find("A5 paper\n"), std::string::npos) << run.console;
  EXPECT_NE(Work("-dash.ps").find("\n/PaperType (A5) def\n"), std::string::npos);
}

// A new document replaces the previous one with that one's permission bits.
TEST_F(VekToPs, ReplacedDocumentKeepsItsPermissionBits) {
  work.Write("model.vek", kGoodFile);
  for (mode_t mode : {0444, 0600, 0640}) {
    const std::string document = work.Write("model.ps", "old\n");
    ASSERT_EQ(chmod(document.c_str(), mode), 0);
    ASSERT_EQ(Convert("model.vek").status, 0);
    struct stat info {};
    ASSERT_EQ(stat(document.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode);
    EXPECT_NE(Work("model.ps"), "old\n");
  }
}

// With -strict one error is enough to fail the run and keep the previous
// document; without it the same description converts with status 0.
TEST_F(VekToPs, StrictFailsOnAnyReportedError) {
  work.Write("model.vek", std::string(kGoodFile) + "UR 6\n");
  const RunResult lenient = Convert("model.vek");
  EXPECT_EQ(lenient.status, 0) << lenient.console;
  const std::string previous = Work("model.ps");
  work.Write("model.vek", std::string(kGoodFile) + "LV 0 0 1 1\nUR 6\n");
  const RunResult strict = Convert("-strict model.vek");
  EXPECT_EQ(strict.status, 1) << strict.console;
  EXPECT_NE(strict.console.find(">> Unit 6 is never saved\n"), std::string::npos)
      << strict.console;
  EXPECT_NE(strict.console.find("-strict: 1 error(s) found; model.ps not written\n"),
            std::string::npos)
      << strict.console;
  EXPECT_EQ(FilesInWork(), (std::vector<std::string>{"model.ps", "model.vek"}));
  EXPECT_EQ(Work("model.ps"), previous);
  work.Write("model.vek", kGoodFile);
  EXPECT_EQ(Convert("-strict model.vek").status, 0);
}

// A caption of 240 characters is no error however many bytes its letters
// take: 230 Latin-1 characters with 20 e acute, or 129 two-byte UTF-8
// letters; -strict lets both through, with every letter in the document.
TEST_F(VekToPs, CaptionLengthCountsCharacters) {
  std::string latin(20, '\xE9');
  latin += std::string(207, 'a');
  std::string utf8;
  for (int i = 0; i < 129; ++i) utf8 += "\xC3\xA4";
  for (const std::string& caption : {latin, utf8}) {
    work.Write("long.vek", std::string(kGoodFile) + "TB " + caption + "\n");
    // A caption this long is wider than the paper, which is only a warning.
    const RunResult run = Convert("long.vek");
    EXPECT_EQ(run.status, 0) << run.console;
    EXPECT_EQ(run.console.find("==>> Error"), std::string::npos) << run.console;
    EXPECT_EQ(run.console.find("240 characters"), std::string::npos) << run.console;
    const std::string document = Work("long.ps");
    const std::string letter = caption == latin ? "\\351" : "\\344";
    size_t letters = 0;
    for (size_t at = document.find(letter); at != std::string::npos;
         at = document.find(letter, at + 1)) {
      ++letters;
    }
    EXPECT_EQ(letters, caption == latin ? 20u : 129u);
  }
}

// -strict names the file the run was asked to write, whatever its format.
TEST_F(VekToPs, StrictNamesTheOutputAskedFor) {
  work.Write("len6.vek", std::string(kGoodFile) + "LV 0 0 1 x\n");
  for (const char* output : {"len6.pdf", "len6.svg", "len6.png", "other.ps"}) {
    const RunResult run = Convert(std::string("-strict -o ") + output + " len6.vek");
    EXPECT_EQ(run.status, 1) << output << "\n" << run.console;
    EXPECT_NE(run.console.find("-strict: 1 error(s) found; " + std::string(output) +
                               " not written\n"),
              std::string::npos)
        << run.console;
    EXPECT_EQ(FilesInWork(), std::vector<std::string>{"len6.vek"}) << output;
  }
}

// Switches that cannot all be followed stop the run before it starts, with
// the reason and the usage line, and nothing is written.
TEST_F(VekToPs, SwitchesThatContradictGiveTheUsage) {
  work.Write("crane.vek", kGoodFile);
  const std::string longName(246, 'n');
  const struct {
    std::string arguments;
    std::string message;
  } cases[] = {
      {"-o '' crane", "-o needs a file name\n"},
      {"crane -o", "-o needs a file name\n"},
      {"-o a.pdf -o b.pdf crane", "-o given twice\n"},
      {"-o a.pdf crane -o a.pdf", "-o given twice\n"},
      {"-split crane", "-split needs -o with a .pdf, .svg or .png name\n"},
      {"-split -o x.ps crane", "-split needs -o with a .pdf, .svg or .png name\n"},
      {"-split -o - crane", "-split needs -o with a .pdf, .svg or .png name\n"},
      {"-o p%d%d.svg crane", "-o p%d%d.svg: only one %d may number the files\n"},
      {"-o p%2d-%d.svg crane", "-o p%2d-%d.svg: only one %d may number the files\n"},
      {"-o p%999d.svg crane", "-o p%999d.svg: a %d is at most 9 wide\n"},
      {"-o p%10d.png crane", "-o p%10d.png: a %d is at most 9 wide\n"},
      {"-o " + longName + ".ps crane",
       "-o " + longName + ".ps: the name is too long (at most 245 characters after the last /)\n"},
  };
  for (const auto& test : cases) {
    const RunResult run = Convert(test.arguments);
    EXPECT_EQ(run.status, 1) << test.arguments << "\n" << run.console;
    EXPECT_EQ(run.console.rfind(test.message + "Usage: vektops [SWITCH]... FILE", 0), 0u)
        << test.arguments << "\n" << run.console;
    EXPECT_EQ(FilesInWork(), std::vector<std::string>{"crane.vek"}) << test.arguments;
  }
  // The widest field and a name that just fits are taken.
  EXPECT_EQ(Convert("-o p%09d.svg crane").status, 0);
  EXPECT_EQ(Convert("-o " + std::string(242, 'n') + ".ps crane").status, 0);
}

// The trace and dump files are written under fixed names in the user's
// folder: a link planted there is refused, its target stays untouched.
TEST_F(VekToPs, TraceAndDumpFilesDoNotFollowLinks) {
  work.Write("model.vek", kGoodFile);
  const std::string victim = scratch.Write("victim.txt", "precious\n");
  const struct {
    const char* arguments;
    const char* linkName;
    const char* message;
  } cases[] = {
      {"-trace model.vek", "trace.tmp", "Can't open trace file trace.tmp: is a symbolic link\n"},
      {"-DUMPATEND model.vek", "vektops_.dmp",
       "Can't open dump file vektops_.dmp: is a symbolic link"},
  };
  for (const auto& each : cases) {
    const std::string link = work.path() + "/" + each.linkName;
    ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
    const RunResult run = Convert(each.arguments);
    EXPECT_EQ(run.status, 0) << run.console;
    EXPECT_NE(run.console.find(each.message), std::string::npos) << run.console;
    EXPECT_EQ(ReadWholeFile(victim), "precious\n");
    fs::remove(link);
  }
}

// vektops with `arguments`, its standard output on `console`, TMPDIR set
// and the three signals at their default action, as a shell would start it.
pid_t SpawnConverter(const std::vector<std::string>& arguments, const std::string& tmpdir,
                     int console, int unusedEnd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, console, 1);
  if (unusedEnd >= 0) posix_spawn_file_actions_addclose(&actions, unusedEnd);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int each : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, each);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  const std::string environment = "TMPDIR=" + tmpdir;
  std::vector<char*> argv{const_cast<char*>(kVekToPs)};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  char* envp[] = {const_cast<char*>(environment.c_str()), nullptr};
  pid_t child = -1;
  if (posix_spawn(&child, kVekToPs, &actions, &attributes, argv.data(), envp) != 0) child = -1;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return child;
}

// A book of 20,000 diagrams, each a macro call: long enough to be caught
// at work.
std::string MacroBook() {
  std::string description = std::string(kGoodFile) + "M+A\nLV 0 0 2 2\nM=\n";
  for (int i = 2; i < 20000; ++i) description += "N " + std::to_string(i) + "\nMA\n";
  return description;
}

// SIGINT, SIGTERM and SIGHUP take the half-written document and the macro
// folder with them and end the program as the signal does; the previous
// document stays. The run is held still by a console pipe nobody reads.
TEST_F(VekToPs, SignalLeavesNothingBehind) {
  const std::string path = work.Write("book.vek", MacroBook());
  const std::string temporary = scratch.path() + "/tmp";
  fs::create_directory(temporary);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    work.Write("book.ps", "previous\n");
    int console[2];
    ASSERT_EQ(pipe(console), 0);
    const pid_t child = SpawnConverter({path}, temporary, console[1], console[0]);
    ASSERT_GT(child, 0);
    close(console[1]);

    // Both temporaries exist once the macro is recorded and a page is out.
    bool both = false;
    for (int wait = 0; wait < 2000 && !both; ++wait) {
      const std::vector<std::string> files = FilesInWork();
      const bool document = std::any_of(files.begin(), files.end(), [](const std::string& name) {
        return name.rfind("book.ps.tmp", 0) == 0;
      });
      both = document && !fs::is_empty(temporary);
      if (!both) usleep(10000);
    }
    EXPECT_TRUE(both);
    kill(child, signal);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(console[0]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal << " " << status;
    EXPECT_EQ(FilesInWork(), (std::vector<std::string>{"book.ps", "book.vek"})) << signal;
    EXPECT_EQ(Work("book.ps"), "previous\n");
    EXPECT_TRUE(fs::is_empty(temporary)) << signal;
  }
}

// The same for an export: a signal while the pages are painted takes the
// pieces written so far and their private folder with it (more of them
// than the clean-up has slots), and the previous first page stays.
TEST_F(VekToPs, SignalDuringAnExportLeavesNothingBehind) {
  const std::string path = work.Write("book.vek", MacroBook());
  const std::string temporary = scratch.path() + "/tmp";
  fs::create_directory(temporary);
  const int quiet = open("/dev/null", O_WRONLY);
  ASSERT_GE(quiet, 0);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    work.Write("book-1.png", "previous\n");
    const pid_t child =
        SpawnConverter({path, "-o", work.path() + "/book.png", "-split", "-dpi=600"}, temporary,
                       quiet, -1);
    ASSERT_GT(child, 0);
    // Wait until the pieces' folder holds more files than there are slots.
    bool busy = false;
    for (int wait = 0; wait < 6000 && !busy; ++wait) {
      for (const std::string& name : FilesInWork()) {
        if (name.rfind("book.png.tmp", 0) != 0) continue;
        const fs::path folder = fs::path(work.path()) / name;
        busy = fs::exists(folder / "20");
      }
      if (!busy) usleep(5000);
    }
    EXPECT_TRUE(busy);
    kill(child, signal);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal << " " << status;
    EXPECT_EQ(FilesInWork(), (std::vector<std::string>{"book-1.png", "book.vek"})) << signal;
    EXPECT_EQ(Work("book-1.png"), "previous\n");
    EXPECT_TRUE(fs::is_empty(temporary)) << signal;
  }
  close(quiet);
}

// Every description file among the fixtures and examples converts, and
// Ghostscript renders the document without a complaint.
TEST_F(VekToPs, GhostscriptRendersEveryDocument) {
  if (std::system("command -v gs > /dev/null 2>&1") != 0) GTEST_SKIP() << "gs is not installed";
  const std::vector<std::string> folders = {kFixtures, std::string(VEK_SOURCE_DIR) + "/examples"};
  int rendered = 0;
  for (const std::string& folder : folders) {
    if (!fs::is_directory(folder)) continue;
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().extension() != ".vek") continue;
      // Include files have no header of their own.
      std::string first = ReadWholeFile(entry.path().string()).substr(0, 7);
      for (char& ch : first) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      if (first != "VEKFILE") continue;
      TempDir copy;
      fs::copy(folder, copy.path(), fs::copy_options::recursive);
      const std::string name = entry.path().filename().string();
      const std::string document = entry.path().stem().string() + ".ps";
      const std::string out = scratch.path() + "/gs.txt";
      const std::string convert = "cd " + Quoted(copy.path()) + " && " + Command(Quoted(name)) +
                                  " > " + Quoted(out) + " 2>&1";
      ASSERT_EQ(ExitStatus(std::system(convert.c_str())), 0) << name << "\n" << ReadWholeFile(out);
      const std::string render =
          "cd " + Quoted(copy.path()) +
          " && gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r50 -sOutputFile=page%d.png " +
          Quoted(document) + " > " + Quoted(out) + " 2>&1";
      EXPECT_EQ(ExitStatus(std::system(render.c_str())), 0) << name << "\n" << ReadWholeFile(out);
      EXPECT_EQ(ReadWholeFile(out), "") << name;
      EXPECT_TRUE(fs::exists(copy.path() + "/page1.png")) << name;
      ++rendered;
    }
  }
  EXPECT_GE(rendered, 5);
}

// No byte of a header text or a caption leaves the comment or the string
// it is written into: with each byte 0 to 255 in front of code that would
// run if it got out, of a comment ("(INJECTED) = flush") or of a string
// (") = (INJECTED) = flush ("), in the model name (which is also the
// %%Title comment), the author and a caption, every document is read by
// Ghostscript to its end and prints nothing.
TEST_F(VekToPs, NoByteOfAHeaderOrCaptionRunsAsCode) {
  if (std::system("command -v gs > /dev/null 2>&1") != 0) GTEST_SKIP() << "gs is not installed";
  std::string documents;
  for (int byte = 0; byte < 256; ++byte) {
    // A line feed starts another line, which the header refuses.
    if (byte == '\n') continue;
    const std::string payload = std::string(1, static_cast<char>(byte)) +
                                "(INJECTED) = flush " + std::string(1, static_cast<char>(byte)) +
                                ") = (INJECTED) = flush (";
    const std::string name = "b" + std::to_string(byte);
    work.Write(name + ".vek", "VekFile\nLevel=3\nModel=* Crane" + payload + "\nAuthor=A" + payload +
                                  "\nDate=19990911\nEndOfHeader\nN 1\nR 0 0 2 2\nTB x" + payload +
                                  "\n");
    const RunResult run = Convert(name);
    ASSERT_EQ(run.status, 0) << byte << "\n" << run.console;
    const std::string document = Work(name + ".ps");
    const size_t title = document.find("%%Title: ");
    ASSERT_NE(title, std::string::npos) << byte;
    const std::string titleLine = document.substr(title, document.find('\n', title) - title);
    for (char ch : titleLine) {
      const auto code = static_cast<unsigned char>(ch);
      EXPECT_TRUE(code >= 32 && code != 127) << byte << ": " << titleLine;
    }
    documents += " " + Quoted(name + ".ps");
  }
  const std::string out = scratch.path() + "/gs.txt";
  const std::string render = "cd " + Quoted(work.path()) +
                             " && gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage" + documents +
                             " > " + Quoted(out) + " 2>&1";
  EXPECT_EQ(ExitStatus(std::system(render.c_str())), 0) << ReadWholeFile(out);
  EXPECT_EQ(ReadWholeFile(out), "");
}

// The procedure definitions every document carries, from "%StartDef" to
// "%EndDef" inclusive: kept in a golden of their own (prolog.ps), so that a
// change of the prolog shows once and the document goldens show only what
// differs from document to document. Empty when the markers are missing.
struct SplitDocument {
  std::string prolog;
  /// The header comments and the pages, the prolog taken out.
  std::string rest;
};

SplitDocument SplitAtProlog(const std::string& document) {
  const std::string start = "\n%StartDef\n", end = "\n%EndDef\n";
  const size_t from = document.find(start);
  const size_t to = from == std::string::npos ? from : document.find(end, from);
  if (to == std::string::npos) return {"", document};
  const size_t prologEnd = to + end.size();
  return {document.substr(from + 1, prologEnd - from - 1),
          document.substr(0, from + 1) + document.substr(prologEnd)};
}

// Compares text with the golden file, or rewrites the golden when asked to.
void ExpectGolden(const std::string& text, const std::string& golden) {
  const char* update = std::getenv("VEK_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    std::ofstream(golden, std::ios::binary) << text;
    return;
  }
  ASSERT_TRUE(fs::exists(golden)) << golden << " is missing; see the top of this file";
  EXPECT_EQ(text, ReadWholeFile(golden)) << golden;
}

class GoldenDocument : public VekToPs, public ::testing::WithParamInterface<const char*> {};

TEST_P(GoldenDocument, MatchesByteForByte) {
  const std::string name = GetParam();
  CopyFixture(name + ".vek", name + ".vek");
  const RunResult run = Convert(name + ".vek");
  ASSERT_EQ(run.status, 0) << run.console;
  const SplitDocument document = SplitAtProlog(Work(name + ".ps"));
  ASSERT_FALSE(document.prolog.empty()) << name << ".ps has no %StartDef ... %EndDef prolog";
  ExpectGolden(document.prolog, kFixtures + "/prolog.ps");
  ExpectGolden(document.rest, kFixtures + "/" + name + ".ps");
}

INSTANTIATE_TEST_SUITE_P(VekToPs, GoldenDocument, ::testing::Values("basic", "pages", "mirror"));

}  // namespace

// The slips a new author makes, one a row: the exact lines each gives on
// standard error, the exit status, and the description whose document the
// faulty one must write byte for byte (the slip's command left out, or
// the value the recovery reads in its place). Each slip gives one message,
// on the line of its command, and the rest converts.
TEST(Slips, OneMessageEachAndTheRestConverts) {
  if (kVekToPs[0] == '\0') GTEST_SKIP() << "vektops is not built";
  // Three diagrams in a row; the first caption runs into the second
  // diagram's number, the last one's second line past the paper.
  const char* const kWideCaptions =
      "R 0 0 10 10\nTB Falte das Blatt zur Haelfte, Kante auf Kante, in beide Richtungen\n"
      "N 2\nR 0 0 10 10\nTB kurz\nN 3\nR 0 0 10 10\nTB kurz\n"
      "TB Dann wird das Ganze umgedreht und noch einmal gefaltet, bis es passt\n";
  const std::string header =
      "VekFile\nLevel=3\nModel=* Haus\nDate=20260501\nAuthor=Erika\nEndOfHeader\nN 1\n";
  struct Slip {
    const char* commands;  // from line 8 on
    const char* sameAs;    // commands that write the same document
    const char* err;
    int status = 0;
    bool sameAsReportsToo = false;  // the reference gives its own message
  };
  const Slip slips[] = {
      // A number left off: the caption on the next line is no argument.
      {"L 0 0 5 5\nA 8.5 9.5 8.5 0.5\nTB Das Haus\nN 2\nL 0 0 1 1\n",
       "L 0 0 5 5\nTB Das Haus\nN 2\nL 0 0 1 1\n",
       "m.vek:9:19: error: A: Real number expected; argument 5 (a number) is missing: line 10 "
       "begins a command of its own (T)\n"},
      // ... or at the end of the file.
      {"L 0 0 5 5\nR 0 0 2\n", "L 0 0 5 5\n",
       "m.vek:9:9: error: R: Real number expected; argument 4 (a number) is missing at the end "
       "of the file\n"},
      {"BV 0 0 1 1 2 2 3\nL 0 0 1 1\n", "L 0 0 1 1\n",
       "m.vek:8:18: error: BV: Real number expected; argument 8 (a number) is missing: line 9 "
       "begins a command of its own (L)\n"},
      // A polyline keeps the segments before its incomplete point.
      {"L 0 0 1 1 7\nL 2 2 3 3\n", "L 0 0 1 1\nL 2 2 3 3\n",
       "m.vek:8:13: error: L: Real number expected; argument 6 (a number) is missing: line 9 "
       "begins a command of its own (L)\n"},
      {"FC\nL 0 0 3 3\n", "L 0 0 3 3\n",
       "m.vek:8:3: error: FC: Integer number expected; argument 1 (an integer) is missing: line "
       "9 begins a command of its own (L)\n"},
      // A diagram number left off: the next line is no label.
      {"L 0 0 1 1\nN\nL 0 0 2 2\n", "L 0 0 1 1\nN 0\nL 0 0 2 2\n",
       "m.vek:9:2: error: N: Diagram 0  not permitted; the diagram number is missing: line 10 "
       "begins a command of its own\n",
       0, true},
      // Arguments still continue on a line that begins with a number.
      {"L 0 0\n1 1\n", "L 0 0 1 1\n", ""},
      // An unknown command: its items are skipped, the L after it draws.
      {"x 1 2 L 0 1 1 1\n", "L 0 1 1 1\n", "m.vek:8:2: error: X is not a correct command\n"},
      // A mistyped number reads as 1.
      {"L 0 0 1 x\n", "L 0 0 1 1\n",
       "m.vek:8:11: error: L: Real number expected; argument 4 (a number) expected, found "
       "\"X\"\n"},
      {"FC x\nL 0 0 1 1\n", "FC 0\nL 0 0 1 1\n",
       "m.vek:8:6: error: FC: Integer number expected; argument 1 (an integer) expected, found "
       "\"X\"\n"},
      // An argument too many.
      {"R 0 0 2 2 7\nL 0 0 1 1\n", "R 0 0 2 2\nL 0 0 1 1\n",
       "m.vek:8:12: error: 7 is not a correct command; an argument too many for the command R\n"},
      // A decimal comma: the comma separated 0 from 5.
      {"CF 0,5\nL 0 0 1 1\n", "CF 0\nL 0 0 1 1\n",
       "m.vek:8:6: error: , is not a correct command; a decimal comma after the command C? "
       "Write 0.5: a comma separates numbers, so 0 was read as the number\n"},
      // Left open at the end of the file: a comment warns, on its line.
      {"L 0 0 1 1\n[ a note\nL 1 1 2 2\n", "L 0 0 1 1\n",
       "m.vek:9:1: warning: [: Comment opened with [ on line 9 is not closed: the rest of the "
       "file is skipped\n"},
      {"L 0 0 1 1\n?IFDEF K\nL 1 1 2 2\n", "L 0 0 1 1\n",
       "m.vek:9:2: error: ?: IF still active on CloseIfDef\n"},
      {"L 0 0 1 1\nM+B\nL 1 1 2 2\n", "L 0 0 1 1\n",
       "m.vek:9:4: error: M+: Macro definition of macrofile B not closed\n"},
      // Captions too wide for their column or the paper: a warning each,
      // the document as written.
      {kWideCaptions, kWideCaptions,
       "m.vek:9:1: warning: TB: Caption of diagram 1 on line 9 is wider than its column and runs "
       "into diagram 2: wrap it into shorter TB lines\n"
       "m.vek:16:1: warning: TB: Caption of diagram 3 on line 16 reaches past the paper's right "
       "edge: wrap it into shorter TB lines\n"},
      // Wrapped into short lines they fit.
      {"R 0 0 10 10\nTB Falte das Blatt zur\nTB Haelfte, Kante auf Kante\nN 2\nR 0 0 10 10\n"
       "TB kurz\n",
       "R 0 0 10 10\nTB Falte das Blatt zur\nTB Haelfte, Kante auf Kante\nN 2\nR 0 0 10 10\n"
       "TB kurz\n",
       ""},
  };
  const std::map<std::string, std::string> env = {{"SOURCE_DATE_EPOCH", "946684800"}};
  for (const Slip& slip : slips) {
    SCOPED_TRACE(slip.commands);
    TempDir faulty;
    TempDir clean;
    faulty.Write("m.vek", header + slip.commands);
    clean.Write("m.vek", header + slip.sameAs);
    const vek::testing::ProgramRun run =
        vek::testing::RunProgram(kVekToPs, {"m"}, faulty.path(), env);
    const vek::testing::ProgramRun reference =
        vek::testing::RunProgram(kVekToPs, {"m"}, clean.path(), env);
    EXPECT_EQ(run.err, slip.err);
    EXPECT_EQ(run.status, slip.status) << run.out;
    if (std::string(slip.sameAs) != slip.commands && !slip.sameAsReportsToo) {
      EXPECT_EQ(reference.err, "");
    }
    EXPECT_EQ(ReadWholeFile(faulty.path() + "/m.ps"), ReadWholeFile(clean.path() + "/m.ps"));
  }
}

// A warning keeps the status at 0 and counts towards no error limit, but
// -strict fails on it and keeps the previous document.
TEST(Slips, StrictFailsOnAWarning) {
  if (kVekToPs[0] == '\0') GTEST_SKIP() << "vektops is not built";
  TempDir folder;
  folder.Write("m.vek",
               "VekFile\nLevel=3\nModel=* Haus\nDate=20260501\nAuthor=Erika\nEndOfHeader\nN 1\n"
               "L 0 0 1 1\n[ open\n");
  const vek::testing::ProgramRun plain = vek::testing::RunProgram(kVekToPs, {"m"}, folder.path());
  EXPECT_EQ(plain.status, 0);
  EXPECT_NE(plain.out.find("==>> Warning on line 9 in m.vek: Comment opened with [ on line 9"),
            std::string::npos)
      << plain.out;
  const vek::testing::ProgramRun strict =
      vek::testing::RunProgram(kVekToPs, {"-strict", "m"}, folder.path());
  EXPECT_EQ(strict.status, 1);
  EXPECT_NE(strict.out.find("-strict: 1 warning(s) given; m.ps not written\n"), std::string::npos)
      << strict.out;
}

// A caption warning names its own line also far down a long book, where a
// line number no longer fits in 16 bits.
TEST(Slips, CaptionWarningNamesLinesBeyond32767) {
  if (kVekToPs[0] == '\0') GTEST_SKIP() << "vektops is not built";
  TempDir folder;
  std::string book = "VekFile\nLevel=3\nModel=* Long\nDate=20260501\nAuthor=A\nEndOfHeader\n";
  for (int i = 0; i < 40000; ++i) book += "[ filler ]\n";
  book += "N 1\nL 0 0 1 1\nTB " + std::string(200, 'w') + "\n";
  folder.Write("long.vek", book);
  const vek::testing::ProgramRun run = vek::testing::RunProgram(kVekToPs, {"long"}, folder.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.err.find("long.vek:40009:1: warning: TB: Caption of diagram 1 on line 40009"),
            std::string::npos)
      << run.err;
}
