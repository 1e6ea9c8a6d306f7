/*
 * Builds the editor's keyword table and checks its layout and its lookup. The fixture builds a new
 * table before each of its tests; the last test leaves the table unbuilt to show that a lookup
 * then finds nothing.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frontend/documents/keyword_table.h"

namespace {

class Keywords : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(table.Build(), 1); }
  // Takes a copy because IsKeyword upper-cases the string it is given.
  int is(std::string word) { return table.IsKeyword(word); }
  KeywordTable table;
};

TEST_F(Keywords, SortedUniqueAndShort) {
  ASSERT_EQ(table.Count(), 315);
  for (int i = 0; i < table.Count(); ++i) {
    // Slots are 16 wide, which leaves 15 characters and the closing zero.
    EXPECT_LE(std::strlen(table.Slot(i)), 15u) << table.Slot(i);
    if (i > 0) {
      // Strictly less, so this proves the order and also that no word appears twice.
      EXPECT_LT(std::strcmp(table.Slot(i - 1), table.Slot(i)), 0) << table.Slot(i);
    }
  }
  int width = 0, count = 0;
  GetKeywordTableSize(&width, &count);
  EXPECT_EQ(width, 16);
  EXPECT_EQ(count, 315);
}

// Case does not matter but the @ does: @sum is found and sum is not. Part of a keyword, such as
// @LO, or one with a letter too many does not match.
TEST_F(Keywords, Search) {
  struct Case {
    const char* word;
    int found;
  } cases[] = {{"@SUM", 1},     {"@sum", 1},     {"@Sum", 1},    {"sum", 0},
               {"END", 1},      {"min", 1},      {"MAX", 1},     {"data", 1},
               {"SETS", 1},     {"Calc", 1},     {"MODEL", 1},   {"ENDMODEL", 0},
               {"@LOG", 1},     {"@LOG10", 1},   {"@LOGB", 1},   {"@LO", 0},
               {"@R", 1},       {"@", 0},        {"", 0},        {"@SPCORRSPEARMAN", 1},
               {"@SPCORRSPEARMANX", 0}, {"@STM2YR", 1}, {"@ATAN2", 1}, {"@VERSION", 1},
               {"@SIZE", 1},    {"ZZZ", 0}};
  for (const Case& c : cases) EXPECT_EQ(is(c.word), c.found) << c.word;
}

TEST_F(Keywords, UpperCasesTheWordInPlace) {
  std::string word = "@Chartpie";
  EXPECT_EQ(table.IsKeyword(word), 1);
  EXPECT_EQ(word, "@CHARTPIE");
}

TEST(KeywordsUnbuilt, FindNothing) {
  KeywordTable empty;
  std::string word = "@SUM";
  EXPECT_EQ(empty.IsKeyword(word), 0);
}

}  // namespace
