// The database link library against a SQLite file through the SQLite ODBC driver, without
// any data source set up on the machine: a connection string names the driver.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "links/database/kesmdb.h"

namespace {

namespace fs = std::filesystem;
// The fixture's tests are skipped on a machine that has no driver at this path.
const char* kDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

class DatabaseLink : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kDriver)) GTEST_SKIP() << "no SQLite ODBC driver";
        dir_ = fs::temp_directory_path() /
               ("kesmdb_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        file_ = (dir_ / "t.db").string();
        // The sqlite3 program builds the file before the link opens it. The second column is named
        // CA"P: inside a quoted SQL name a quote is written twice.
        sql("CREATE TABLE CAP(NAME TEXT, \"CA\"\"P\" REAL);"
            "INSERT INTO CAP VALUES('WH1', 30), ('WH2', 25.5);");
        ODBCINIT(&link_);
        ASSERT_NE(link_, 0);
        const std::string src = std::string("DRIVER=") + kDriver + ";Database=" + file_;
        const auto sl = static_cast<std::int32_t>(src.size());
        const std::int32_t zero = 0;
        ODBCDSRC(&link_, src.c_str(), &sl, "", &zero, "", &zero, &status_, message_);
        ASSERT_EQ(status_, 0) << message_;
    }
    // GoogleTest runs this even after a skip or a failed SetUp, when link_ may still be 0 and dir_
    // empty. The link is ended before the file under it is deleted, and the error_code form keeps
    // remove_all from throwing.
    void TearDown() override {
        ODBCEND(&link_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Runs SQL through the sqlite3 command and not through the link under test. The text travels
    // in a script file, so its quotes never meet the shell. ASSERT macros return from the function
    // they stand in, so this one has to be void.
    void sql(const std::string& text) {
        const fs::path script = dir_ / "s.sql";
        std::FILE* f = std::fopen(script.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(text.c_str(), f);
        // Closing flushes the text to the file before sqlite3 reads it.
        std::fclose(f);
        const std::string cmd = "sqlite3 '" + file_ + "' < '" + script.string() + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    // cols holds n column names, each ended by a NUL. There is room for 8 numbers, and the result
    // is cut to the count read. status_ and message_ stay set for the caller to check.
    std::vector<double> numbers(const std::string& table, const std::string& cols, std::int32_t n) {
        std::vector<double> v(8);
        const auto tl = static_cast<std::int32_t>(table.size());
        std::int32_t cap = 8, got = 0, avail = 0, recs = 0;
        ODBCGETD(&link_, v.data(), &cap, table.c_str(), &tl, cols.data(), &n, &got, &avail, &recs,
                 "", "", &status_, message_);
        v.resize(static_cast<std::size_t>(got));
        return v;
    }

    fs::path dir_;
    std::string file_;
    std::int64_t link_ = 0;
    std::int32_t status_ = 0;
    char message_[KESMDB_MESSAGE_LEN] = {};
};

TEST_F(DatabaseLink, ReadsNamesAndNumbersRecordByRecord) {
    // The length is explicit because the text contains a NUL: NAME and its NUL make 5 characters,
    // and CA"P with its NUL another 5.
    const std::string cols("NAME\0CA\"P", 10);
    std::vector<char> names(4 * KESMDB_NAME_WIDTH);
    const std::int32_t tl = 3, nc = 2, width = KESMDB_NAME_WIDTH;
    // cap counts names and not rows: two rows of two columns need 4.
    std::int32_t cap = 1, got = 0, avail = 0;
    ODBCGETS(&link_, "CAP", &tl, cols.data(), &nc, names.data(), &width, &cap, &got, &avail,
             &status_, message_);
    ASSERT_EQ(status_, 0) << message_;
    EXPECT_EQ(got, 0);  // too small: the count needed comes back
    EXPECT_EQ(avail, 4);
    cap = 4;
    ODBCGETS(&link_, "CAP", &tl, cols.data(), &nc, names.data(), &width, &cap, &got, &avail,
             &status_, message_);
    ASSERT_EQ(got, 4);
    EXPECT_EQ(std::string(names.data(), 3), "WH1");
    // Names come row by row, so the third slot is the first column of the second row.
    EXPECT_EQ(std::string(names.data() + 2 * KESMDB_NAME_WIDTH, 3), "WH2");
    // A column name holding a quote is quoted, not pasted.
    EXPECT_EQ(numbers("CAP", std::string("CA\"P\0", 5), 1), (std::vector<double>{30, 25.5}));
    EXPECT_EQ(status_, 0) << message_;
}

TEST_F(DatabaseLink, FailuresCarryTheDatabasesText) {
    // The last table name has to be taken as one name, with its quote and semicolons. The two rows
    // read from CAP afterwards show that the table is still there.
    struct Case {
        std::string table, column;
    } cases[] = {{"NOSUCH", "NAME"}, {"CAP", "NOSUCH"}, {"CAP\" ; DROP TABLE CAP; --", "NAME"}};
    for (const Case& c : cases) {
        numbers(c.table, c.column + '\0', 1);
        EXPECT_GT(status_, 0) << c.table;
        EXPECT_NE(std::string(message_), "") << c.table;
    }
    EXPECT_EQ(numbers("CAP", std::string("CA\"P\0", 5), 1).size(), 2u);  // still there
    numbers("CAP", std::string("NAME\0", 5), 1);  // names are no numbers
    EXPECT_GT(status_, 0);
}

TEST_F(DatabaseLink, WritingReplacesTheRowsAndBindsValues) {
    sql("CREATE TABLE OUT(\"WH\" TEXT, \"V\" REAL);");
    const std::string cols("WH\0V\0", 5);
    // kinds marks each column, 1 for text and 0 for a number, so texts supplies WH and nums
    // supplies V.
    const std::int32_t tl = 3, nc = 2, width = KESMDB_NAME_WIDTH, rows = 2, kinds[] = {1, 0};
    // Texts have a fixed width and are filled with blanks. The apostrophe would end an SQL literal
    // if the value were pasted into the statement.
    std::string texts = "O'Brien";
    texts.resize(KESMDB_NAME_WIDTH, ' ');
    texts += std::string("WH2").append(KESMDB_NAME_WIDTH - 3, ' ');
    const double nums[] = {1.5, -2};
    std::int32_t total = 0, option = 0;
    // Both passes write the same data. The total is 2 rows * 2 columns = 4 even after the second,
    // and V reads back 2 values and not 4, because the second write replaces the rows of the
    // first.
    for (int pass = 0; pass < 2; ++pass) {
        ODBCPUT(&link_, "OUT", &tl, cols.data(), &nc, kinds, nums, texts.data(), &width, &rows,
                &total, &option, &status_, message_);
        ASSERT_EQ(status_, 0) << message_;
    }
    EXPECT_EQ(total, 4);
    EXPECT_EQ(numbers("OUT", "V", 1), (std::vector<double>{1.5, -2}));
    std::vector<char> names(2 * KESMDB_NAME_WIDTH);
    std::int32_t cap = 2, got = 0, avail = 0, one = 1;
    ODBCGETS(&link_, "OUT", &tl, "WH", &one, names.data(), &width, &cap, &got, &avail, &status_,
             message_);
    EXPECT_EQ(std::string(names.data(), 7), "O'Brien");
    // A failing write leaves the table as it was.
    const std::int32_t bad = 1;
    ODBCPUTD(&link_, nums, &rows, "OUT", &tl, "NOSUCH", &bad, &total, "", "", &option, &status_,
             message_);
    EXPECT_GT(status_, 0);
    EXPECT_EQ(numbers("OUT", "V", 1).size(), 2u);
}

// This test does not use the driver file, so it stands outside the fixture and is not skipped with
// it. ODBCEND takes the address of the handle because it sets the handle back to 0.
TEST(DatabaseLinkSource, AnUnknownSourceFailsWithAMessage) {
    std::int64_t link = 0;
    ODBCINIT(&link);
    ASSERT_NE(link, 0);
    std::int32_t status = 0, len = 14, zero = 0;
    char message[KESMDB_MESSAGE_LEN] = {};
    ODBCDSRC(&link, "NO_SUCH_SOURCE", &len, "", &zero, "secret", &zero, &status, message);
    EXPECT_GT(status, 0);
    EXPECT_NE(std::string(message), "");
    EXPECT_EQ(std::string(message).find("secret"), std::string::npos);
    ODBCEND(&link);
    EXPECT_EQ(link, 0);
}

}  // namespace
