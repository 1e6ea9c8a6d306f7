/*
 * Checks the report that OLEEXPSUMMARY prints, once in full, once without ranges and once with
 * output turned down. The helper fixes the workbook and the counts, so the tests vary only the
 * ranges and their names.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/engine_session.h"
#include "common/test_host.h"
#include "engine/datalinks/spreadsheet_export_summary.h"

namespace {

// The names come run together, and ends holds the position where each one stops. With {5, 9},
// "FLOWSCOST" splits into characters 1 to 5, FLOWS, and 6 to 9, COST. With no ranges, ends may be
// null.
void summarise(KSMTYPE* state, std::int32_t ranges, const char* names, const std::int32_t* ends) {
    const char* book = "/data/flows.xlsx";
    std::int32_t len = static_cast<std::int32_t>(std::strlen(book)), found = 2, mismatches = 1,
                 transferred = 6;
    OLEEXPSUMMARY(state, book, &len, &ranges, names, ends, &found, &mismatches, &transferred);
}

TEST(SpreadsheetSummary, ListsRangesAndCounts) {
    testsupport::EngineSession session(1 << 20);
    const std::int32_t ends[] = {5, 9};
    summarise(session.state(), 2, "FLOWSCOST", ends);
    EXPECT_EQ(testhost::output(),
              "\n"
              "  Export Summary Report\n"
              "  ---------------------\n"
              "  Transfer Method:       OLE BASED\n"
              "  Workbook:              /data/flows.xlsx\n"
              "  Ranges Specified:               2\n"
              "     FLOWS\n"
              "     COST\n"
              "  Ranges Found:                   2\n"
              "  Range Size Mismatches:          1\n"
              "  Values Transferred:             6\n"
              "\n");
}

TEST(SpreadsheetSummary, NoRangesAndSuppressed) {
    testsupport::EngineSession session(1 << 20);
    summarise(session.state(), 0, "", nullptr);
    // The two headings must follow each other directly, with no name line between them.
    EXPECT_NE(testhost::output().find("  Ranges Specified:               0\n"
                                      "  Ranges Found:"),
              std::string::npos);
    // Removes the first report, so the empty output below can only mean that OUTLEVEL 1 suppressed
    // the second.
    testhost::clear();
    session.s().OPTIONCOPIES.OUTLEVEL = 1;
    summarise(session.state(), 0, "", nullptr);
    EXPECT_EQ(testhost::output(), "");
}

}  // namespace
