// The outline view's list and table reports of one object, and the header lines they mark.
#include "engine/reports/set_reports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/model_session.h"

namespace {

// Solves one model that has sets, bounds set by rows, a free and an integer variable, so that each
// report has a known answer.
class SetReports : public ModelSession {
protected:
    void SetUp() override {
        ModelSession::SetUp();
        // The optimum can be read off the rows: X is 1, 2, 3, Z is 10 and F is -5. G is not in the
        // objective and stays at 0.
        run({"SET TERSEO 2", "MODEL:", "SETS:", " S /A B C/: X, C;", " T /P Q/;", " ST(S, T): Y;",
             "ENDSETS", "DATA:", " C = 1 2 3;", "ENDDATA", "MAX = @SUM(S: C * X) + Z - F;",
             "@FOR(S(I): X(I) <= I);", "Z <= 10;", "@FREE(F); F >= -5;", "@FOR(ST: Y <= 1);",
             "[R] Z + F <= 20;", "@GIN(G); G <= 2.5;", "END", "GO"});
        testhost::clear();
    }
    std::vector<std::int32_t> list(std::int32_t kind, const char* name, std::int32_t capacity = 10,
                                   std::int32_t record = 0) {
        // Filled with -7, so a header line that is counted but not stored shows up in the
        // comparison. The extra element keeps the pointer valid when the capacity is 0.
        std::vector<std::int32_t> lines(static_cast<std::size_t>(capacity) + 1, -7);
        // Carries the room in the array into the call and the number of header lines out of it.
        std::int32_t count = capacity;
        SETLISTREPORT(pool(), st(), &kind, &record, lines.data(), &count, name, 1);
        lines.resize(static_cast<std::size_t>(count));
        return lines;
    }
};

TEST_F(SetReports, SetListsFindTheSetByItsCleanedName) {
    // The name is put in capitals and cut at the bracket, so "st(1)" finds ST.
    EXPECT_EQ(list(1, "st(1)"), std::vector<std::int32_t>{1});
    EXPECT_EQ(out(), " ST\n A P\n A Q\n B P\n B Q\n C P\n C Q\n\n");
    testhost::clear();
    EXPECT_EQ(list(1, "NOSUCH"), std::vector<std::int32_t>{});
    EXPECT_EQ(out(), "");
    // Every set: the header lines follow each set's lines and its blank line.
    EXPECT_EQ(list(10, ""), (std::vector<std::int32_t>{1, 6, 10}));
}

TEST_F(SetReports, VariableListsShowBoundsTypesAndClasses) {
    EXPECT_EQ(list(17, ""), std::vector<std::int32_t>{1});
    const std::string text = out();
    EXPECT_NE(text.find("VARIABLE           PRIMAL             DUAL            LOWER"), std::string::npos)
        << text;
    // The limit Z <= 10 is a row of the model and not a bound of the variable, so UPPER stays
    // infinite. In the same way F >= -5 leaves the LOWER of the free F at -INFINITY.
    EXPECT_NE(text.find("Z                      10                0                0        +INFINITY C    L"),
              std::string::npos) << text;
    EXPECT_NE(text.find("F                      -5                0        -INFINITY        +INFINITY C    L"),
              std::string::npos) << text;
    EXPECT_NE(text.find("G                       0                0                0        +INFINITY I    L"),
              std::string::npos) << text;
    testhost::clear();
    EXPECT_EQ(list(3, "X"), std::vector<std::int32_t>{1});
    EXPECT_EQ(out(), "VARIABLE           PRIMAL\nX( A)                   1\nX( B)                   2\n"
                     "X( C)                   3\n");
}

TEST_F(SetReports, RowsByNameOrByNumber) {
    // The slack is 20 - (10 - 5) = 15.
    EXPECT_EQ(list(6, "R"), std::vector<std::int32_t>{1});
    EXPECT_EQ(out(), "ROW                 SLACK             DUAL TYPE CLASS\n"
                     "R                      15                0 L    L\n\n");
    testhost::clear();
    const std::string last = std::to_string(st()->LASTROW);
    EXPECT_EQ(list(5, last.c_str()), std::vector<std::int32_t>{1});
    EXPECT_NE(out().find("ROW                 SLACK"), std::string::npos);
    testhost::clear();
    // One past the last row is refused without a message: no header line and no text.
    const std::string beyond = std::to_string(st()->LASTROW + 1);
    EXPECT_EQ(list(5, beyond.c_str()), std::vector<std::int32_t>{});
    EXPECT_EQ(out(), "");
}

TEST_F(SetReports, NoCapacityStillWritesTheReport) {
    // The capacity limits only the stored header lines, so the count comes back as 0 while the
    // text is complete.
    EXPECT_EQ(list(7, "Z", 0), std::vector<std::int32_t>{});
    EXPECT_EQ(out(), "VARIABLE           PRIMAL\nZ                      10\n");
}

TEST_F(SetReports, MembershipTablesOfEverySet) {
    std::int32_t count = 10, lines[10] = {};
    SETTABLEREPORT(pool(), st(), "SETS:", &count, lines, 1);
    ASSERT_EQ(count, 3);
    // S takes 3 table lines and T 2: headers at 2, 2 + 3 + 2 and 2 + 3 + 2 + 4.
    EXPECT_EQ(lines[0], 2);
    EXPECT_EQ(lines[1], 7);
    EXPECT_EQ(lines[2], 11);
    EXPECT_NE(out().find("\nST:\n      P  Q\n   A  X  X\n"), std::string::npos) << out();
    testhost::clear();
    // The count is both room and result, so it has to be set again before each call; the refused
    // call brings it back as 0.
    count = 10;
    SETTABLEREPORT(pool(), st(), "NOSUCH", &count, lines, 1);
    EXPECT_EQ(count, 0);
    EXPECT_NE(out().find("Error Code:  142"), std::string::npos) << out();
}

TEST_F(SetReports, AttributeTableOfATwoDimensionalAttribute) {
    std::int32_t count = 10, lines[10] = {};
    // C is an attribute over S with the data 1 2 3, so member C shows 3. This table starts with
    // its header, so the marked line is 1.
    ATTRTABLEREPORT(pool(), st(), "C", &count, lines, 1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(lines[0], 1);
    EXPECT_EQ(out().substr(0, 3), "C:\n");
    EXPECT_NE(out().find("   C  3"), std::string::npos) << out();
    testhost::clear();
    count = 10;
    // S is a set and not an attribute, so it is refused with the same code as an unknown set in
    // the membership tables.
    ATTRTABLEREPORT(pool(), st(), "S", &count, lines, 1);
    EXPECT_EQ(count, 0);
    EXPECT_NE(out().find("Error Code:  142"), std::string::npos) << out();
}

TEST_F(SetReports, SetNamesAreCleanedBeforeTheLookUp) {
    char cleaned[64];
    std::int32_t len = 0;
    // The result is the place of the set in order of declaration, S, T, ST, and 0 when there is
    // none. X exists, but as an attribute.
    EXPECT_EQ(FINDSETNAME(pool(), st(), "st(1)", cleaned, &len), 3);
    EXPECT_EQ(len, 2);
    // The buffer starts unset, so the blank after "ST" must come from the call.
    EXPECT_EQ(std::string(cleaned, 3), "ST ");
    EXPECT_EQ(FINDSETNAME(pool(), st(), "X", cleaned, &len), 0);
}

TEST(ValText16, NoBlanksAndABlankFilledField) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {{10, "10"}, {-2.5, "-2.5"}, {0, "0"}, {1e307, "1E+307"}, {1.0 / 3, "0.333333333"}};
    for (const Case& c : cases) {
        char field[17];
        std::int32_t len = 0;
        double v = c.value;
        // EXPECT_EQ holds len by reference and compares after the call, so the returned length is
        // checked against the one just written.
        EXPECT_EQ(VALTEXT16(field, &v, &len), len);
        EXPECT_EQ(std::string(field, static_cast<std::size_t>(len)), c.text);
        // What the number leaves of the 16 characters must be blank: "10" is followed by 14
        // blanks.
        EXPECT_EQ(std::string(field + len, static_cast<std::size_t>(16 - len)), std::string(16 - len, ' '));
    }
}

}  // namespace
