/*
 * Reads names, numbers, cell counts and range positions from a scratch copy of the fixture
 * workbook through the XLX calls. The fixture opens the copy in SetUp, and its tests pass the
 * link's handle along with a range name or cell reference. Success looks different from call to
 * call: opening a file and building a range answer -1, reads answer XLX_OK, and a cell count that
 * fails comes back as minus the answer code. The SpreadsheetLink tests make their own link,
 * because they look at it before an open or after a refused one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "links/spreadsheet/kesmxl.h"
#include "spreadsheet_workbook.h"

namespace {

using sheettest::Link;
using sheettest::readNames;
using sheettest::readValues;
using sheettest::ScratchDir;

class SpreadsheetRead : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(XLXOPENFILE(&link.handle, book.c_str()), -1); }
  // Declaration order matters: book is copied into dir, and link, declared last, is destroyed
  // first, so it ends before the folder is removed.
  ScratchDir dir;
  std::string book = dir.fixtureCopy();
  Link link;
};

TEST_F(SpreadsheetRead, NamesFromSharedRichAndInlineStrings) {
  EXPECT_EQ(readNames(link.handle, "Plants"), (std::vector<std::string>{"North Mill", "South", "East"}));
  EXPECT_EQ(readNames(link.handle, "Data!A1:C1"),
            (std::vector<std::string>{"Plant", "Cap", "Cost & more"}));
  // Numbers read as names take their shortest text; missing cells are blank.
  EXPECT_EQ(readNames(link.handle, "B3:D3"), (std::vector<std::string>{"35.25", "70.5", ""}));
}

TEST_F(SpreadsheetRead, SetBufferTooSmallTellsTheNeed) {
  std::vector<char> buf(64 * 2);
  // Capacity counts slots of width characters, so there is room for two of the three names. The
  // count that comes back with XLX_TOO_SMALL is the need, which readNames uses to size its second
  // call.
  std::int32_t capacity = 2, width = 64, count = 0;
  EXPECT_EQ(XLXGETSET(&link.handle, "Plants", buf.data(), &capacity, &width, &count), XLX_TOO_SMALL);
  EXPECT_EQ(count, 3);
}

TEST_F(SpreadsheetRead, ValuesRowByRow) {
  EXPECT_EQ(readValues(link.handle, "capacity"), (std::vector<double>{40, 35.25, 1000}));
  // Row by row means 40 and 2.5 from row 2 come before 35.25 and 70.5 from row 3.
  EXPECT_EQ(readValues(link.handle, "Data!$B$2:$C$3"), (std::vector<double>{40, 2.5, 35.25, 70.5}));
  // Empty cells read as 0.
  EXPECT_EQ(readValues(link.handle, "C3:C4"), (std::vector<double>{70.5, 0}));
  std::int32_t answer = 0;
  // Plants holds text, which a read for numbers refuses instead of turning it into 0.
  readValues(link.handle, "Plants", &answer);
  EXPECT_EQ(answer, XLX_NOT_NUMERIC);
}

TEST_F(SpreadsheetRead, ValueBufferTooSmallDeliversWhatFits) {
  double values[2] = {};
  std::int32_t capacity = 2, count = 0, needed = 0, more = 0;
  // Unlike the read of names, a short buffer is no error here: two values arrive, needed gives the
  // full 3, and more is -1 to say that some were left.
  EXPECT_EQ(XLXGETVALUES(&link.handle, "Capacity", values, &capacity, &count, &needed, &more), XLX_OK);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(needed, 3);
  EXPECT_EQ(more, -1);
}

TEST_F(SpreadsheetRead, RangeNamesAndReferences) {
  struct Case {
    const char* range;
    // C3:B2 has its corners reversed and still counts 2 x 2 = 4 cells. Local is found bare or
    // through its own sheet, but not through Data. XFE is one past XFD, the last column of an xlsx
    // sheet, and rows start at 1, so XFE1 and A0 are not found.
    std::int32_t cellsOrAnswer;  // cell count, or minus the answer
  } cases[] = {
      {"Table", 9},          {"TABLE", 9},         {"Split", -XLX_DISCONTINUOUS},
      {"Nowhere", -XLX_NOT_FOUND}, {"Data!B2", 1},  {"B2:C3", 4},
      {"C3:B2", 4},          {"'Out Sheet'!Local", 1}, {"Local", 1},
      {"Data!Local", -XLX_NOT_FOUND}, {"Missing!A1", -XLX_NOT_FOUND}, {"A0", -XLX_NOT_FOUND},
      {"XFE1", -XLX_NOT_FOUND}, {"", -XLX_NOT_FOUND},
  };
  for (const auto& c : cases)
    EXPECT_EQ(XLXGETCELLCOUNT(&link.handle, c.range), c.cellsOrAnswer) << c.range;
}

TEST_F(SpreadsheetRead, MissingAndDiscontinuousRangesRefuseReading) {
  std::int32_t answer = 0;
  readNames(link.handle, "Nowhere", &answer);
  EXPECT_EQ(answer, XLX_NOT_FOUND);
  readValues(link.handle, "Split", &answer);
  EXPECT_EQ(answer, XLX_DISCONTINUOUS);
}

TEST_F(SpreadsheetRead, SubRangesOfOneRangeColumnByColumn) {
  std::int32_t where = 0, column = 0, rows = 0, columns = 0;
  ASSERT_EQ(XLXGETRANGEINFO(&link.handle, "Table", book.c_str(), &where, &column, &rows, &columns), 0);
  EXPECT_EQ(columns, 3);
  std::vector<std::string> built;
  for (std::int32_t k = 0; k < columns; ++k) {
    // Table covers three rows from A2, so column + k with a width of 1 gives columns A, B and C in
    // turn, each over rows 2 to 4.
    std::int32_t col = column + k, width = 1;
    char ref[XLX_TEXT_LEN];
    ASSERT_EQ(XLXBUILDRANGE(&link.handle, book.c_str(), &where, &col, &rows, &width, ref), -1);
    built.emplace_back(ref);
  }
  EXPECT_EQ(built, (std::vector<std::string>{"'Data'!$A$2:$A$4", "'Data'!$B$2:$B$4", "'Data'!$C$2:$C$4"}));
  EXPECT_EQ(readValues(link.handle, built[1].c_str()), (std::vector<double>{40, 35.25, 1000}));
  std::int32_t col = column, width = 2;
  char ref[XLX_TEXT_LEN];
  ASSERT_EQ(XLXBUILDRANGE(&link.handle, book.c_str(), &where, &col, &rows, &width, ref), -1);
  EXPECT_STREQ(ref, "'Data'!$A$2:$B$4");
  ASSERT_EQ(XLXGETRANGEINFO(&link.handle, "Result", book.c_str(), &where, &column, &rows, &columns), 0);
  width = 1;
  ASSERT_EQ(XLXBUILDRANGE(&link.handle, book.c_str(), &where, &column, &rows, &width, ref), -1);
  EXPECT_STREQ(ref, "'Out Sheet'!$B$2:$B$4");
  EXPECT_EQ(XLXGETRANGEINFO(&link.handle, "Nowhere", book.c_str(), &where, &column, &rows, &columns),
            XLX_NOT_FOUND);
}

TEST(SpreadsheetLink, ActiveWorkbookIsTheOneOpenedLast) {
  ScratchDir dir;
  std::string book = dir.fixtureCopy();
  Link link;
  // Starts as "x", so the empty result shows that the call writes the buffer even when no workbook
  // is open.
  char name[XLX_TEXT_LEN] = "x";
  XLXGETNAMEOFACTIVEWORKBOOK(&link.handle, name);
  EXPECT_STREQ(name, "");
  ASSERT_EQ(XLXOPENFILE(&link.handle, book.c_str()), -1);
  XLXGETNAMEOFACTIVEWORKBOOK(&link.handle, name);
  EXPECT_EQ(std::string(name), book);
}

TEST(SpreadsheetLink, FilesThatAreNoWorkbooksDoNotOpen) {
  ScratchDir dir;
  std::string text = dir.file("notes.xlsx");
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // open is tried.
  std::ofstream(text) << "not a package";
  Link link;
  EXPECT_EQ(XLXOPENFILE(&link.handle, text.c_str()), 0);
  EXPECT_EQ(XLXOPENFILE(&link.handle, dir.file("no/such/folder/book.xlsx").c_str()), 0);
  EXPECT_EQ(XLXOPENFILE(&link.handle, ""), 0);
  // This handle never went through XLXINIT. The count answers minus XLX_FAILED, which sets it
  // apart from a range that is not found.
  std::int64_t never = 0;
  EXPECT_EQ(XLXOPENFILE(&never, text.c_str()), 0);
  EXPECT_EQ(XLXGETCELLCOUNT(&never, "A1"), -XLX_FAILED);
}

}  // namespace
