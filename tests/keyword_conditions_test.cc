#include "state/keyword_conditions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/prog_io.h"

namespace vek {
namespace {

class KeywordConditionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    io.Initialize("VekToPs", "19990331", "4.10", 0, nullptr);
    k.Initialize();
  }

  // Runs lines the way the command loop does: "?" lines are directives,
  // seen in every state; other lines are text, kept only while selected.
  // Returns the kept text lines joined by blanks.
  std::string Run(const std::vector<const char*>& lines) {
    std::string kept;
    for (const char* line : lines) {
      if (line[0] == '?') {
        k.IfDefDirectiveCheck(line + 1);
      } else if (k.IfDefSaysYes()) {
        if (!kept.empty()) kept += ' ';
        kept += line;
      }
    }
    return kept;
  }

  ProgIo io;
  KeywordConditions k{io};
};

TEST_F(KeywordConditionsTest, ConditionsSelectText) {
  struct Case {
    const char* keys;
    std::vector<const char*> lines;
    const char* kept;
  };
  const Case cases[] = {
      {"DUTCH", {"?IFDEF DUTCH", "t1", "?ELSE", "t2", "?IFEND", "after"}, "t1 after"},
      {"", {"?IFDEF DUTCH", "t1", "?ELSE", "t2", "?IFEND", "after"}, "t2 after"},
      {"DUTCH", {"?IFNDEF DUTCH", "t1", "?ELSE", "t2", "?ENDIF"}, "t2"},
      {"DUTCH", {"?ifnot dutch", "t1", "?else", "t2", "?endif"}, "t2"},
      {"dutch", {"?if Dutch   ignored words", "t1", "?IFEND"}, "t1"},
      // An IF inside a false branch stays false, and so does its ELSE.
      {"A", {"?IF B", "?IF A", "x", "?ELSE", "y", "?IFEND", "z", "?ELSE", "w", "?IFEND"}, "w"},
      {"A B", {"?IF A", "?IF B", "ab", "?ELSE", "a", "?IFEND", "?ELSE", "none", "?IFEND"}, "ab"},
      // Definitions count only while text is selected.
      {"",
       {"?IF X", "?DEFINE Y", "?IFEND", "?DEF Z", "?IF Y", "y", "?IFEND", "?IF Z", "z", "?IFEND"},
       "z"},
      {"Y", {"?UNDEF Y", "?IF Y", "y", "?ELSE", "noy", "?IFEND"}, "noy"},
      {"", {"?NOT A", "?IF A", "a", "?IFEND", "?NOT A", "?IF A", "again", "?IFEND"}, "a"},
  };
  for (const Case& test : cases) {
    k.IfDefReset(0);
    k.IfDefAddKeys(test.keys);
    EXPECT_EQ(Run(test.lines), test.kept) << test.lines[0] << " with keys <" << test.keys << ">";
    EXPECT_EQ(k.IfDefLevel(), 0);
  }
}

TEST_F(KeywordConditionsTest, CopySetsTargetFromSource) {
  k.IfDefAddKeys("A T");
  EXPECT_EQ(k.IfDefDirectiveCheck("COPY A B"), 0);
  EXPECT_STREQ(k.IfDefKeyString(), " A T B ");
  EXPECT_EQ(k.IfDefDirectiveCheck("COPY C T"), 0);
  EXPECT_STREQ(k.IfDefKeyString(), " A B ");
  EXPECT_EQ(k.IfDefDirectiveCheck("COPY A"), 4);
  EXPECT_STREQ(k.IfDefErrorMessage(), "No keyword found");
}

TEST_F(KeywordConditionsTest, DirectiveErrors) {
  struct Case {
    std::vector<const char*> directives;
    int code;
    const char* text;
  };
  const Case cases[] = {
      {{"FOO bar"}, 1, "Directive not permitted: FOO"},
      {{"ELSE"}, 3, "IF not (yet) active on ELSE"},
      {{"ENDIF"}, 3, "IF not (yet) active on ENDIF"},
      {{"DEFINE"}, 4, "No keyword found"},
      {{"IFDEF"}, 4, "No keyword found"},
      {{"IF A", "ELSE", "ELSE"}, 7, "Second ELSE for same IF"},
      {{"IF A", "IF B", "IF C", "IF D", "IF E", "IF F", "IF G", "IF H", "IF I", "IF J", "IF K"},
       6,
       "Maximum nest level for IF is 10"},
  };
  for (const Case& test : cases) {
    k.IfDefReset(0);
    int code = 0;
    for (const char* directive : test.directives) code = k.IfDefDirectiveCheck(directive);
    EXPECT_EQ(code, test.code) << test.directives.back();
    EXPECT_EQ(k.IfErrorCode, test.code);
    EXPECT_STREQ(k.IfDefErrorMessage(), test.text);
  }
  // The next directive clears the error.
  EXPECT_EQ(k.IfDefDirectiveCheck("DEF A"), 0);
  EXPECT_STREQ(k.IfDefErrorMessage(), "");
}

TEST_F(KeywordConditionsTest, ElseFlagIsSharedByAllDepths) {
  // An inner IF clears the flag, so the outer second ELSE is accepted.
  EXPECT_EQ(Run({"?IF A", "?ELSE", "?IF B", "?IFEND", "?ELSE"}), "");
  EXPECT_EQ(k.IfErrorCode, 0);
}

TEST_F(KeywordConditionsTest, ResetReportsOpenConditions) {
  k.IfDefAddKeys("A");
  k.IfDefDirectiveCheck("IFNDEF A");
  EXPECT_EQ(k.IfDefReset(1), 2);
  EXPECT_STREQ(k.IfDefErrorMessage(), "IF still active on CloseIfDef");
  EXPECT_EQ(k.IfDefLevel(), 0);
  EXPECT_EQ(k.IfDefSaysYes(), 1);
  EXPECT_STREQ(k.IfDefKeyString(), " ");

  k.IfDefDirectiveCheck("IF A");
  EXPECT_EQ(k.IfDefReset(0), 2);
  EXPECT_STREQ(k.IfDefErrorMessage(), "IF still active on ResetIfDef");
  EXPECT_EQ(k.IfDefReset(0), 0);
  EXPECT_STREQ(k.IfDefErrorMessage(), "");
}

TEST_F(KeywordConditionsTest, DepthsBeyondTheLimitSelectTextWithoutEvaluating) {
  std::vector<const char*> lines(14, "?IF ABSENT");
  lines.push_back("deep");
  lines.push_back("?ELSE");
  lines.push_back("deep-else");
  EXPECT_EQ(Run(lines), "deep deep-else");
  EXPECT_EQ(k.IfDefLevel(), 14);
  EXPECT_EQ(k.IfDefSaysYes(), 1);
  // Closing back below the limit finds the evaluated, false conditions.
  EXPECT_EQ(Run({"?IFEND", "?IFEND", "?IFEND", "11", "?IFEND", "10"}), "11");
  for (int i = 0; i < 10; ++i) k.IfDefDirectiveCheck("IFEND");
  EXPECT_EQ(k.IfDefLevel(), 0);
  EXPECT_EQ(k.IfDefSaysYes(), 1);
}

TEST_F(KeywordConditionsTest, KeyListKeepsItsForm) {
  EXPECT_EQ(k.IfDefAddKeys("a b a"), 0);
  EXPECT_STREQ(k.IfDefKeyString(), " A B ");
  EXPECT_TRUE(k.IfKeyPresent("B"));
  EXPECT_FALSE(k.IfKeyPresent(""));
  k.DeleteKeyword("A");
  EXPECT_STREQ(k.IfDefKeyString(), " B ");
  k.DeleteKeyword("C");
  EXPECT_STREQ(k.IfDefKeyString(), " B ");
  // A key is matched whole: B is not part of BB.
  k.AddKeyword("BB");
  k.DeleteKeyword("B");
  EXPECT_STREQ(k.IfDefKeyString(), " BB ");
  EXPECT_EQ(k.IfDefDeleteKeys("BB"), 0);
  EXPECT_STREQ(k.IfDefKeyString(), " ");
}

TEST_F(KeywordConditionsTest, SavedKeyListRestoresItself) {
  // An include saves the list and adds it back after a reset; the leading
  // blank gives an empty first word, but every key comes back.
  k.IfDefAddKeys("LANGISE DUTCH");
  std::string saved = k.IfDefKeyString();
  k.IfDefReset(0);
  k.IfDefAddKeys(saved.c_str());
  EXPECT_EQ(std::string(k.IfDefKeyString()), saved);
}

TEST_F(KeywordConditionsTest, NestedFileLeavesTheCallersConditionsAsTheyWere) {
  // The caller stands in a false ELSE branch inside a true condition.
  k.IfDefAddKeys("A");
  Run({"?IF A", "?IF A", "?ELSE"});
  const KeywordConditions::Saved saved = k.Save();
  k.BeginNested();
  EXPECT_EQ(k.IfDefLevel(), 0);
  EXPECT_EQ(Run({"nested", "?DEFINE N", "?UNDEF A", "?IF N"}), "nested");
  k.Restore(saved);
  EXPECT_STREQ(k.IfDefKeyString(), " A ");
  EXPECT_EQ(k.IfDefLevel(), 2);
  EXPECT_EQ(Run({"else-text", "?IFEND", "outer", "?ELSE"}), "outer");
  // The ELSE flag came back too: a second ELSE of the inner IF is refused.
  k.Restore(saved);
  EXPECT_EQ(k.IfDefDirectiveCheck("ELSE"), 7);
}

TEST_F(KeywordConditionsTest, NestedFileGivesBackAFullKeyList) {
  char key[32];
  for (int i = 0; i < 25; ++i) {
    std::snprintf(key, sizeof key, "K%019d", i);  // 20 characters
    k.AddKeyword(key);
  }
  const std::string keys = k.IfDefKeyString();
  ASSERT_EQ(keys.size(), 1 + 25 * 21);
  const KeywordConditions::Saved saved = k.Save();
  k.BeginNested();
  k.IfDefDirectiveCheck("UNDEF K0000000000000000024");
  k.Restore(saved);
  EXPECT_EQ(k.IfDefKeyString(), keys);
}

TEST_F(KeywordConditionsTest, LongKeywordsAreCutTo20) {
  k.IfDefDirectiveCheck("DEFINE ABCDEFGHIJKLMNOPQRSTUVWXY");
  EXPECT_STREQ(k.IfDefKeyString(), " ABCDEFGHIJKLMNOPQRST ");
  EXPECT_EQ(Run({"?IF ABCDEFGHIJKLMNOPQRSTZZZ", "cut", "?IFEND"}), "cut");
}

TEST_F(KeywordConditionsTest, FullListRejectsKeyword) {
  int added = 0;
  char key[32];
  for (; added < 100 && k.IfErrorCode == 0; ++added) {
    std::snprintf(key, sizeof key, "K%019d", added);  // 20 characters
    k.AddKeyword(key);
  }
  EXPECT_EQ(k.IfErrorCode, 5);
  EXPECT_EQ(std::string(k.IfDefErrorMessage()),
            std::string("Active keyword list too long: can't add keyword (") + key + ")");
  // 1 + 21 per key stays below 528 for 25 keys; the 26th would not.
  EXPECT_EQ(added, 26);
  EXPECT_EQ(k.ActiveKeys.size(), 1 + 25 * 21);
  EXPECT_FALSE(k.IfKeyPresent(key));

  // The list plus " KEY " must stay below 528, even where the key would fit.
  k.IfDefReset(0);
  for (int i = 0; i < 24; ++i) {
    std::snprintf(key, sizeof key, "K%019d", i);
    k.AddKeyword(key);
  }
  k.AddKeyword("L234567890123456789");
  EXPECT_EQ(k.ActiveKeys.size(), 525);
  EXPECT_EQ(k.IfErrorCode, 0);
  k.AddKeyword("Z");
  EXPECT_EQ(k.IfErrorCode, 5);
  EXPECT_FALSE(k.IfKeyPresent("Z"));
}

TEST_F(KeywordConditionsTest, MakeBKeyBStripsTheKey) {
  CheckedString<30> out;
  MakeBKeyB(io, "  KEY ", out.data());
  EXPECT_STREQ(out.c_str(), " KEY ");
}

}  // namespace
}  // namespace vek
