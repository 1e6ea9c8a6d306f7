/*
 * Writes numbers, names and mixed items into workbooks and reads them back. The round-trip tests
 * end the writing link in an inner block and read through a second one, so they see what was saved
 * to disk, not what the first link held. The tests of range size and of refused ranges stay on one
 * link and look at the answer code together with the cell count, since XLX_OK alone does not prove
 * that values were written.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "links/spreadsheet/kesmxl.h"
#include "spreadsheet_workbook.h"

namespace {

using sheettest::Link;
using sheettest::readNames;
using sheettest::readValues;
using sheettest::ScratchDir;

TEST(SpreadsheetWrite, ValuesGoIntoAnExistingWorkbookKeepingTheRest) {
  ScratchDir dir;
  std::string book = dir.fixtureCopy();
  {
    Link link;
    ASSERT_EQ(XLXOPENFILE(&link.handle, book.c_str()), -1);
    // The last value would turn into 0 if numbers were written with six decimals. The comparison
    // after the reopen is exact, so the saved text has to carry the full value.
    double flows[] = {1.5, -2, 1e-7};
    std::int32_t count = 3, cells = 0;
    ASSERT_EQ(XLXPUTVALUES(&link.handle, "Result", flows, &count, &cells), XLX_OK);
    EXPECT_EQ(cells, 3);
    // A second write on the same link keeps the first.
    double costs[] = {9, 8};
    count = 2;
    ASSERT_EQ(XLXPUTVALUES(&link.handle, "Data!C2:C3", costs, &count, &cells), XLX_OK);
  }
  Link again;
  ASSERT_EQ(XLXOPENFILE(&again.handle, book.c_str()), -1);
  EXPECT_EQ(readValues(again.handle, "Result"), (std::vector<double>{1.5, -2, 1e-7}));
  EXPECT_EQ(readValues(again.handle, "Data!C2:C3"), (std::vector<double>{9, 8}));
  // These cells were not written. They lie on both sheets, next to ones that were, and must still
  // hold the fixture's content.
  EXPECT_EQ(readNames(again.handle, "Plants"), (std::vector<std::string>{"North Mill", "South", "East"}));
  EXPECT_EQ(readNames(again.handle, "'Out Sheet'!A1"), (std::vector<std::string>{"Flows"}));
  EXPECT_EQ(readValues(again.handle, "Capacity"), (std::vector<double>{40, 35.25, 1000}));
}

TEST(SpreadsheetWrite, SheetsInUtf16AreReadAndWritten) {
  // Both sheets of this copy of the fixture are UTF-16 with a byte-order mark.
  ScratchDir dir;
  const std::string book = dir.file("utf16.xlsx");
  // Copied by hand, because fixtureCopy only knows the plain workbook.
  std::filesystem::copy_file(
      std::filesystem::path(KESMO_UNIT_TEST_DIR) / "datalinks" / "fixtures" / "plants_utf16.xlsx", book);
  {
    Link link;
    ASSERT_EQ(XLXOPENFILE(&link.handle, book.c_str()), -1);
    EXPECT_EQ(readValues(link.handle, "Capacity"), (std::vector<double>{40, 35.25, 1000}));
    double flows[] = {1.5, -2, 1e-7};
    std::int32_t count = 3, cells = 0;
    ASSERT_EQ(XLXPUTVALUES(&link.handle, "Result", flows, &count, &cells), XLX_OK);
  }
  Link again;
  ASSERT_EQ(XLXOPENFILE(&again.handle, book.c_str()), -1);
  EXPECT_EQ(readValues(again.handle, "Result"), (std::vector<double>{1.5, -2, 1e-7}));
  EXPECT_EQ(readNames(again.handle, "'Out Sheet'!A1"), (std::vector<std::string>{"Flows"}));
  EXPECT_EQ(readNames(again.handle, "Plants"), (std::vector<std::string>{"North Mill", "South", "East"}));
  // No copy is left beside the workbook.
  std::size_t files = 0;
  // The scratch folder began empty, so a count of 1 is the workbook itself, and a working file
  // left by the save would make it 2. The second link is still open at this point.
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(book).parent_path())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1u);
}

TEST(SpreadsheetWrite, RangeTooSmallIsLeftUntouchedAndLeftoverCellsAreEmptied) {
  ScratchDir dir;
  std::string book = dir.fixtureCopy();
  Link link;
  ASSERT_EQ(XLXOPENFILE(&link.handle, book.c_str()), -1);
  double four[] = {1, 2, 3, 4};
  std::int32_t count = 4, cells = 0;
  // Four values do not fit three cells, yet the answer is XLX_OK: nothing is written and cells
  // gives 3. A caller has to compare its count with cells to notice.
  ASSERT_EQ(XLXPUTVALUES(&link.handle, "Capacity", four, &count, &cells), XLX_OK);
  EXPECT_EQ(cells, 3);
  EXPECT_EQ(readValues(link.handle, "Capacity"), (std::vector<double>{40, 35.25, 1000}));
  count = 2;
  // Two values go into three cells, and the third, which held 1000, is emptied.
  ASSERT_EQ(XLXPUTVALUES(&link.handle, "Capacity", four, &count, &cells), XLX_OK);
  EXPECT_EQ(cells, 3);
  // Read as names, because a read of values gives 0 for an empty cell and could not tell it from a
  // stored 0.
  EXPECT_EQ(readNames(link.handle, "Capacity"), (std::vector<std::string>{"1", "2", ""}));
}

TEST(SpreadsheetWrite, MissingAndDiscontinuousRangesRefuseWriting) {
  ScratchDir dir;
  std::string book = dir.fixtureCopy();
  Link link;
  ASSERT_EQ(XLXOPENFILE(&link.handle, book.c_str()), -1);
  double v[] = {1, 2};
  // Starting at -1 shows that the refused call itself sets cells to 0.
  std::int32_t count = 2, cells = -1;
  EXPECT_EQ(XLXPUTVALUES(&link.handle, "Nowhere", v, &count, &cells), XLX_NOT_FOUND);
  EXPECT_EQ(cells, 0);
  EXPECT_EQ(XLXPUTVALUES(&link.handle, "Split", v, &count, &cells), XLX_DISCONTINUOUS);
}

TEST(SpreadsheetWrite, NewWorkbookTakesNamesNumbersAndMixedItems) {
  ScratchDir dir;
  std::string book = dir.file("fresh.xlsx");
  {
    Link link;
    // No file of this name exists yet, and the open still answers -1, unlike one in a missing
    // folder.
    ASSERT_EQ(XLXOPENFILE(&link.handle, book.c_str()), -1);
    EXPECT_EQ(XLXGETCELLCOUNT(&link.handle, "Flows"), -XLX_NOT_FOUND);
    // Three slots of 64 characters padded with blanks: W1 starts at 0, the second name at 64, and
    // the third stays blank and reads back as "". The &, < and > in the second have to survive
    // being stored as XML.
    std::string names(64 * 3, ' ');
    names.replace(0, 2, "W1");
    names.replace(64, 7, "A & <B>");
    std::int32_t width = 64, count = 3, cells = 0;
    ASSERT_EQ(XLXPUTSET(&link.handle, "A1:A3", names.data(), &width, &count, &cells), XLX_OK);
    double x[] = {10, 20.25, 0};
    // Read back below as plain B1:B3, so a reference without a sheet reaches Sheet1 in a new
    // workbook.
    ASSERT_EQ(XLXPUTVALUES(&link.handle, "Sheet1!$B$1:$B$3", x, &count, &cells), XLX_OK);
    double total = 30.25;
    const char* label = "Total";
    // Each pointer is read according to the kind at the same index: the first as text, the second
    // as the address of a double.
    const void* items[] = {label, &total};
    std::int32_t kinds[] = {XLX_ITEM_TEXT, XLX_ITEM_NUMBER};
    std::int32_t two = 2, written = 0;
    ASSERT_EQ(XLXPUTMIXED(&link.handle, "A5:B5", &two, kinds, items, &cells, &written), XLX_OK);
    EXPECT_EQ(written, 2);
  }
  Link link;
  ASSERT_EQ(XLXOPENFILE(&link.handle, book.c_str()), -1);
  EXPECT_EQ(readNames(link.handle, "A1:A3"), (std::vector<std::string>{"W1", "A & <B>", ""}));
  EXPECT_EQ(readValues(link.handle, "B1:B3"), (std::vector<double>{10, 20.25, 0}));
  EXPECT_EQ(readNames(link.handle, "A5:B5"), (std::vector<std::string>{"Total", "30.25"}));
}

}  // namespace
