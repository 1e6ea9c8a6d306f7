/*
 * Checks the pieces that message lines are put together from: numbers in several fixed and free
 * forms, and the names of variables, rows, sets and attributes. The number tests need no state.
 * The name tests share a fixture that lays out a small model as 1-based tables, and the routines
 * turn a plain index into a name by way of those tables: index to set, attribute and member,
 * member to a tuple, tuple to member names. The last tests go through fillLine and
 * attributeReference, which combine such names with text, field widths and the line width.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/messages/message_format.h"
#include "message_session.h"

namespace {

// The result is 24 characters wide in both forms. Magnitudes from 0.1 to below 1e15 appear in
// fixed form with 15 digits and five trailing blanks, others with a three-digit exponent. The
// choice follows the rounded value, and zero takes the exponent form and loses its sign.
TEST(NumberForms, FreeReal) {
    const std::pair<double, const char*> cases[] = {
        {2.5, "   2.50000000000000     "},
        {-2.5, "  -2.50000000000000     "},
        {0.5, "  0.500000000000000     "},
        {0.1, "  0.100000000000000     "},
        {123456789012345.0, "   123456789012345.     "},
        {0.09999999999999999, "  0.100000000000000     "},  // rounds into the fixed range
        {0.099, "  9.900000000000000E-002"},
        {1e15, "  1.000000000000000E+015"},
        {1e30, "  1.000000000000000E+030"},
        {-1e-300, " -1.000000000000000E-300"},
        {0.0, "  0.000000000000000E+000"},
        {-0.0, "  0.000000000000000E+000"},
    };
    for (const auto& [x, expected] : cases) {
        const std::string text = msgfmt::freeReal(x);
        EXPECT_EQ(text, expected) << x;
        EXPECT_EQ(text.size(), 24u) << x;
    }
}

TEST(NumberForms, FixedFields) {
    EXPECT_EQ(msgfmt::fixedInt(12, 5), "   12");
    EXPECT_EQ(msgfmt::fixedInt(386, 5), "  386");
    EXPECT_EQ(msgfmt::fixedInt(-7, 3), " -7");
    // A number that does not fit its field is replaced by a star instead of being cut, as a cut
    // number would look like a valid one.
    EXPECT_EQ(msgfmt::fixedInt(12, 1), "*");
    // The smallest 32-bit integer is written as a difference because 2147483648 does not fit an
    // int literal.
    EXPECT_EQ(msgfmt::fixedInt(-2147483647 - 1, 12), " -2147483648");

    // The mantissa starts with 0., so 1e307 is 0.1 times 10 to the 308. A three-digit exponent
    // pushes the letter E out to keep the width of 12.
    EXPECT_EQ(msgfmt::realE12_4(1e307), "  0.1000+308");
    EXPECT_EQ(msgfmt::realE12_4(1e30), "  0.1000E+31");
    EXPECT_EQ(msgfmt::realE12_4(-123.45), " -0.1235E+03");
    EXPECT_EQ(msgfmt::realE12_4(0.0), "  0.0000E+00");

    EXPECT_EQ(msgfmt::realG16(-0.0), "0");
    EXPECT_EQ(msgfmt::realG16(0.1), "0.1");
    EXPECT_EQ(msgfmt::realG16(1.0 / 3.0), "0.3333333333333333");
}

TEST(NumberForms, NumText) {
    const std::pair<double, std::string> cases[] = {
        {-2.5, "2.5"}, {17, "17"}, {1e20, "1e+20"}, {-0.0, "0"}, {123456.25, "123456.25"}};
    for (auto [x, digits] : cases) {
        char text[24];
        std::int32_t len = -1;
        // The digits are right-justified in 24 characters, and the length counts them without the
        // blanks. The sign is dropped: -2.5 gives "2.5" with length 3. The length starts at -1, so
        // a call that fails to set it is noticed.
        NUMTEXT(nullptr, &x, text, &len);
        EXPECT_EQ(len, static_cast<std::int32_t>(digits.size())) << x;
        EXPECT_EQ(std::string(text, 24), std::string(24 - digits.size(), ' ') + digits) << x;
    }
}

// Sets S (A1..A3) and T (B1..B4), a dense set D over S and T, and a sparse set E over S
// and T with the members (A2, B4) and (A3, B1). Attributes X and Y on S, Z on D, W on E,
// and a scalar PROFIT.
class ModelNames : public ::testing::Test {
protected:
    void SetUp() override {
        KSMTYPE& s = session.s();
        session.addName(SYMKIND_SET, "S");
        session.addName(SYMKIND_SET, "T");
        session.addName(SYMKIND_SET, "D");
        session.addName(SYMKIND_SET, "E");
        for (const char* a : {"X", "Y", "Z", "W"}) session.addName(SYMKIND_ATTR, a);
        session.addName(SYMKIND_SCALAR, "PROFIT");
        session.setMembers({"A1", "A2", "A3", "B1", "B2", "B3", "B4"});
        // The tables have room for five sets while four exist. Slot 5 stands for an unused set
        // number, and in the start tables it also closes the range of set 4.
        s.SETCAP = 5;
        // Set q owns the entries from its start up to just before the start of q + 1. S and T have
        // empty ranges, D owns entries 1 and 2 of SETPARENTS and E entries 3 and 4; both pairs
        // name sets 1 and 2.
        s.SETPARENTSTART = session.intBlock({1, 1, 1, 3, 5});
        s.SETPARENTS = session.intBlock({1, 2, 1, 2});
        // The same scheme gives S attributes 1 and 2 (X, Y), T none, D attribute 3 (Z) and E
        // attribute 4 (W).
        s.SETATTRSTART = session.intBlock({1, 3, 3, 4, 5});
        // The member names of S start at slot 1 and those of T at slot 4. D and E have no names of
        // their own, as theirs are made from the tuples.
        s.SETMEMBERSTART = session.intBlock({1, 4, 0, 0, 0});
        // D counts 3 * 4 = 12 members because it is dense, E just the 2 it lists.
        s.SETCOUNT = session.intBlock({3, 4, 12, 2, 0});
        s.SETKIND = session.intBlock({-1, -1, -3, 0, 0});
        // The pairs lie one after the other: (2, 4) is the first member of E and (3, 1) the
        // second. D needs no such block, since its tuples follow from the member number.
        const std::int32_t tuples = session.intBlock({2, 4, 3, 1});
        s.SETTUPLEBLK = session.intBlock({0, 0, 0, tuples, 0});
        // Variables: PROFIT, then X and Y member by member, then Z, then W.
        s.SETVARBASE = session.intBlock({2, 0, 8, 20, 0});
        // Together with the scalar this makes 21 named variables: PROFIT is 1, X and Y take 2 to
        // 7, Z takes 8 to 19 and W takes 20 and 21.
        s.NUMVECVARS = 6 + 12 + 2;
    }

    // The length goes in as the room available and comes back as the length of the name. Filling
    // the buffer with '#' first shows whether the rest of the room is really blanked.
    std::string varName(std::int32_t v, std::int32_t room = 100) {
        std::vector<char> text(static_cast<std::size_t>(room) + 1, '#');
        std::int32_t len = room;
        VARNAME(session.pool(), session.state(), &v, text.data(), &len);
        for (std::int32_t i = len; i < room; ++i) EXPECT_EQ(text[static_cast<std::size_t>(i)], ' ');
        return std::string(text.data(), static_cast<std::size_t>(len));
    }
    std::string rowName(std::int32_t r, std::int32_t room = 100) {
        std::vector<char> text(static_cast<std::size_t>(room), '#');
        std::int32_t len = room;
        ROWNAME(session.pool(), session.state(), &r, text.data(), &len);
        return std::string(text.data(), static_cast<std::size_t>(len));
    }

    msgtest::Session session;
};

TEST_F(ModelNames, SetDimensions) {
    for (auto [q, dim] : std::vector<std::pair<std::int32_t, std::int32_t>>{
             {1, 1}, {3, 2}, {4, 2}, {0, -1}, {-3, -1}, {5, -1}})
        EXPECT_EQ(SETDIM(session.pool(), session.state(), &q), dim) << q;
}

TEST_F(ModelNames, TuplesOfDenseAndSparseSets) {
    struct Case {
        std::int32_t set, member, first, second;
    };
    // In the dense set the second index runs fastest: member 7 is (2, 3) because (2 - 1) * 4 + 3 =
    // 7. The sparse cases come straight from the stored pairs.
    for (const Case c : {Case{3, 7, 2, 3}, Case{3, 1, 1, 1}, Case{3, 12, 3, 4}, Case{4, 1, 2, 4},
                         Case{4, 2, 3, 1}}) {
        std::int32_t q = c.set, k = c.member, dim = 0;
        std::int32_t tuple[48] = {};
        SETTUPLE(session.pool(), session.state(), &q, &k, &dim, tuple);
        ASSERT_EQ(dim, 2);
        EXPECT_EQ(tuple[0], c.first) << c.set << "/" << c.member;
        EXPECT_EQ(tuple[1], c.second) << c.set << "/" << c.member;
    }
    // A set without parents yields a single index, the member number itself. A set number outside
    // the table is reported as dimension -1.
    std::int32_t q = 1, k = 2, dim = 0, tuple[48] = {};
    SETTUPLE(session.pool(), session.state(), &q, &k, &dim, tuple);
    EXPECT_EQ(dim, 1);
    EXPECT_EQ(tuple[0], 2);
    q = 9;
    SETTUPLE(session.pool(), session.state(), &q, &k, &dim, tuple);
    EXPECT_EQ(dim, -1);
}

TEST_F(ModelNames, VariableNames) {
    EXPECT_EQ(varName(1), "PROFIT");
    EXPECT_EQ(varName(2), "X( A1)");
    // X and Y alternate within a member. Variable 6 is 4 places after the base 2, which skips two
    // members of two attributes each and lands on X of the third.
    EXPECT_EQ(varName(3), "Y( A1)");
    EXPECT_EQ(varName(6), "X( A3)");
    // Z starts at 8, so an offset of 6 is member 7 of D, the tuple (2, 3).
    EXPECT_EQ(varName(8 + 6), "Z( A2, B3)");
    EXPECT_EQ(varName(21), "W( A3, B1)");
    EXPECT_EQ(varName(2, 4), "X( A");  // cut at the room, without the closing parenthesis
}

TEST_F(ModelNames, DefaultNamesBeyondTheNamedVariablesAndRows) {
    session.s().VARNAMEWIDTH = 8;
    // Numbering starts again after the 21 named variables. The width of 8 includes the prefix,
    // which leaves six digits; the row name below follows the same rule with LASTROW and a width
    // of 6.
    EXPECT_EQ(varName(21 + 3), "_C000003");
    EXPECT_EQ(varName(21 + 3, 5), "_C000");
    session.s().LASTROW = 20;
    session.s().ROWNAMEWIDTH = 6;
    EXPECT_EQ(rowName(25), "_R0005");
}

TEST_F(ModelNames, RowNames) {
    KSMTYPE& s = session.s();
    session.addName(SYMKIND_ROW, "DEMAND");
    session.addName(SYMKIND_ROW, "BUDGET");
    s.LASTROW = 20;
    // ROWINDEXSTART needs one entry more than there are rows, since the indices of row r end just
    // before the start of row r + 1. Both tables are 1-based, hence the - 1 in the subscripts.
    std::vector<std::int32_t> labels(21, 0), starts(22, 1);
    labels[3 - 1] = 1;  // row 3: DEMAND( B2)
    labels[4 - 1] = 2;  // row 4: BUDGET, no indices
    labels[5 - 1] = 1;  // row 5: DEMAND( A3, B4)
    for (std::size_t r = 4; r <= 21; ++r) starts[r - 1] = 3;
    for (std::size_t r = 6; r <= 21; ++r) starts[r - 1] = 7;
    s.ROWNAMEDROW = session.intBlock(labels);
    s.ROWINDEXSTART = session.intBlock(starts);
    // The list holds the set numbers of a row first and then its members. Row 5 owns {1, 2, 3, 4}:
    // sets S and T with members 3 and 4, so A3 and B4. Row 3 owns {2, 2}, member 2 of T.
    s.ROWINDEXLIST = session.intBlock({2, 2, 1, 2, 3, 4});
    EXPECT_EQ(rowName(3), "DEMAND( B2)");
    EXPECT_EQ(rowName(4), "BUDGET");
    EXPECT_EQ(rowName(5), "DEMAND( A3, B4)");
    // A row without a label shows its plain number, and row 0 gives an empty name.
    EXPECT_EQ(rowName(17), "17");
    EXPECT_EQ(rowName(0), "");
    EXPECT_EQ(rowName(5, 7), "DEMAND(");
}

TEST_F(ModelNames, NamesInMessageLines) {
    KSMTYPE& s = session.s();
    s.ERRINT1 = 14;
    EXPECT_EQ(msgfmt::fillLine(session.pool(), session.state(),
                               "  Conflicting bounds on variable: {VARNAME(ERRINT1):100}"),
              "  Conflicting bounds on variable: Z( A2, B3)");
    EXPECT_EQ(msgfmt::fillLine(session.pool(), session.state(), "[{VARNAME(ERRINT1):4}]"),
              "[Z( A]");
    s.ERRINT2 = 3;
    EXPECT_EQ(
        msgfmt::fillLine(session.pool(), session.state(), "{SETNAME(ERRINT2)}/{ATTRNAME(ERRINT2)}"),
        "D/Z");
    // The four blanks in front go too, because trailing blanks are removed from the finished line.
    s.ERRINT2 = 99;  // no such set: the name is empty
    EXPECT_EQ(msgfmt::fillLine(session.pool(), session.state(), "    {SETNAME(ERRINT2)}"), "");
}

TEST_F(ModelNames, ALongNameIsCutAtTheWidthOfItsField) {
    const std::string a(60, 'A'), b(60, 'B');
    session.setMembers({a, "A2", "A3", b, "B2", "B3", "B4"});
    session.s().ERRINT1 = 8;  // Z( A.., B..): 1 + 2 + 60 + 2 + 60 + 1 characters
    const std::string full = "Z( " + a + ", " + b + ")";
    // A line width of 200 is more than the 126 characters of the name, so the cut to 100 in the
    // next check comes from the field alone.
    session.s().OPTIONCOPIES.LINLEN = 200;
    EXPECT_EQ(msgfmt::fillLine(session.pool(), session.state(), "{VARNAME(ERRINT1):200}"), full);
    EXPECT_EQ(msgfmt::fillLine(session.pool(), session.state(),
                               "  Conflicting bounds on variable: {VARNAME(ERRINT1):100}"),
              "  Conflicting bounds on variable: " + full.substr(0, 100));
    // The name is built with room for the line width.
    session.s().OPTIONCOPIES.LINLEN = 85;
    EXPECT_EQ(msgfmt::fillLine(session.pool(), session.state(), "{VARNAME(ERRINT1):100}"),
              full.substr(0, 85));
    EXPECT_EQ(msgfmt::fillLine(session.pool(), session.state(), "{VARNAME(ERRINT1)}"),
              full.substr(0, static_cast<std::size_t>(session.s().OPTIONCOPIES.LINLEN)));
}

TEST_F(ModelNames, AttributeReferenceWithSubscripts) {
    const double values[] = {2, 3.5, 7, 0, 0};
    // The dimension of the set decides how many values appear: two for D, one for S, whatever else
    // the array holds. The second number counts the attributes within the set, so 2 on S is Y.
    // Without values the subscripts are left out, and set 0 gives an empty text.
    EXPECT_EQ(msgfmt::attributeReference(session.pool(), session.state(), 3, 1, values),
              "Z(2,3.5)");
    EXPECT_EQ(msgfmt::attributeReference(session.pool(), session.state(), 1, 2, values), "Y(2)");
    EXPECT_EQ(msgfmt::attributeReference(session.pool(), session.state(), 1, 2, {}), "Y");
    EXPECT_EQ(msgfmt::attributeReference(session.pool(), session.state(), 0, 1, values), "");
}

}  // namespace
