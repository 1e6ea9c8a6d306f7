// Set sizes and name lookups the front end asks for.
#include "engine/reports/query_exports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/model_session.h"
#include "engine/core/pool.h"
#include "engine/eval/expression_evaluator.h"
#include "engine/reports/data_exports.h"

namespace {

// A solved model with two sets of different sizes and an attribute on only one of them, so sets
// and attributes can be told apart by name.
class QueryExports : public ModelSession {
protected:
    void SetUp() override {
        ModelSession::SetUp();
        run({"SET TERSEO 2", "MODEL:", "SETS:", " S /A B C/: X;", " T /P Q/;", "ENDSETS",
             "MAX = @SUM(S: X);", "@FOR(S(I): X(I) <= 1);", "END", "GO"});
    }
};

TEST_F(QueryExports, SetLengthsAndIndexesByName) {
    const std::int32_t s = GETSETINDEX(pool(), st(), "S");
    const std::int32_t t = GETSETINDEX(pool(), st(), "T");
    ASSERT_GT(s, 0);
    ASSERT_GT(t, 0);
    // The query takes the index by address, so each value is first put into a variable.
    std::int32_t q = s;
    EXPECT_EQ(GETSETLENGTH(pool(), st(), &q), 3);
    q = t;
    EXPECT_EQ(GETSETLENGTH(pool(), st(), &q), 2);
    // Zero, negative and too large indexes all give length 0 instead of an error.
    for (std::int32_t bad : {0, -1, 99}) {
        q = bad;
        EXPECT_EQ(GETSETLENGTH(pool(), st(), &q), 0) << bad;
    }
    EXPECT_EQ(GETSETINDEX(pool(), st(), "NOSUCH"), 0);
}

TEST_F(QueryExports, AttributesAndTheirSets) {
    EXPECT_GT(GETATTRINDEX(pool(), st(), "X"), 0);
    // S and T are known names but not attributes, so the attribute lookups answer 0 for them, as
    // for a name that does not exist.
    EXPECT_EQ(GETATTRINDEX(pool(), st(), "S"), 0);
    EXPECT_EQ(GETATTRSET(pool(), st(), "X"), GETSETINDEX(pool(), st(), "S"));
    EXPECT_EQ(GETATTRSET(pool(), st(), "T"), 0);
}

// Adds what the simpler model lacks: a set derived from two others, an attribute over it, scalars,
// and a named nonlinear row. The indexes of S and ST are looked up once here for use in the tests.
class MemberQueries : public ModelSession {
protected:
    void SetUp() override {
        ModelSession::SetUp();
        run({"SET TERSEO 2", "MODEL:", "SETS:", " S /A B C/: X;", " T /P Q/;", " ST(S, T): Y;",
             "ENDSETS", "MAX = @SUM(S: X) + Z;", "@FOR(S(I): X(I) <= I);", "Z <= 4;",
             "@FOR(ST: Y <= 1);", "[R] 3 * W + W * W <= 100;", "END", "GO"});
        s_ = GETSETINDEX(pool(), st(), "S");
        st_ = GETSETINDEX(pool(), st(), "ST");
        // A fatal failure during set-up skips the test body, so no test runs with an index of 0.
        ASSERT_GT(s_, 0);
        ASSERT_GT(st_, 0);
    }
    std::string memberName(std::int32_t q, std::int32_t k, std::int32_t capacity) {
        // The filler '#' makes the terminator check meaningful, since a zero there must have been
        // written by the call. The extra place keeps that check inside the buffer even when the
        // length equals the capacity.
        std::vector<char> text(static_cast<std::size_t>(capacity) + 1, '#');
        const std::int32_t n = GETSETMEMBERNAME(pool(), st(), &q, &k, &capacity, text.data());
        EXPECT_EQ(text[static_cast<std::size_t>(n)], '\0');
        return std::string(text.data(), static_cast<std::size_t>(n));
    }
    std::int32_t s_ = 0, st_ = 0;
};

TEST_F(MemberQueries, MemberNamesOfPrimitiveAndDerivedSets) {
    EXPECT_EQ(memberName(s_, 2, 64), "B");
    // The capacity includes the terminator: 8 just holds the seven characters of "( B, P)", and 7
    // loses the closing parenthesis. At 3 the text starts with the name itself, without the
    // opening parenthesis and blank.
    struct Case {
        std::int32_t capacity;
        const char* name;
    } cases[] = {{64, "( B, P)"}, {8, "( B, P)"}, {7, "( B, P"}, {4, "( B"}, {3, "B,"}};
    // Member 3 of ST is (B, P).
    for (const Case& c : cases) EXPECT_EQ(memberName(st_, 3, c.capacity), c.name) << c.capacity;
    // ST has 3 * 2 = 6 members, so member 7 gives an empty name, as does an unknown set.
    EXPECT_EQ(memberName(st_, 7, 64), "");
    EXPECT_EQ(memberName(99, 1, 64), "");
}

TEST_F(MemberQueries, IndexSetsOfATwoDimensionalAttribute) {
    std::int32_t a = GETATTRINDEX(pool(), st(), "Y"), first = 0, second = 0;
    EXPECT_EQ(GETINDEXSET(pool(), st(), &a, &first, &second), 0);
    EXPECT_EQ(first, s_);
    EXPECT_EQ(second, GETSETINDEX(pool(), st(), "T"));
    a = GETATTRINDEX(pool(), st(), "X");
    // X has only one index set, so the call returns 1 and clears the first index left over from Y.
    EXPECT_EQ(GETINDEXSET(pool(), st(), &a, &first, &second), 1);
    EXPECT_EQ(first, 0);
}

TEST_F(MemberQueries, LabelsAndTheirSplitIntoNames) {
    std::int32_t q = st_, length = 0;
    std::int32_t h = GETNODELABELS(pool(), st(), &q, &length);
    ASSERT_GT(h, 0);
    const std::string all = "(A,P)" + std::string(1, '\0') + "(A,Q)";
    // Six labels of the form "(A,P)" with their terminators take 6 * 6 = 36 characters.
    EXPECT_EQ(length, 36);
    EXPECT_EQ(std::string(blockPtr<char>(pool(), st(), h), all.size()), all);
    std::int32_t count = 0, status = 9;
    // Each label becomes two separate names, giving 12 names. With one letter and a terminator
    // each, the length falls to 24. The handle goes in by address, so the text is read through it
    // again afterwards.
    SPLITLABELS(pool(), st(), &h, &length, &count, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(count, 12);
    EXPECT_EQ(length, 24);
    const std::string names = std::string("A") + '\0' + "P" + '\0' + "A" + '\0' + "Q";
    EXPECT_EQ(std::string(blockPtr<char>(pool(), st(), h), names.size()), names);
    // The label block belongs to the caller and is released before the handle is used again.
    RLSBLK(st(), &h);
    q = s_;
    h = GETNODELABELS(pool(), st(), &q, &length);
    // A set without parents gives plain names with no parentheses, so three names take six
    // characters.
    EXPECT_EQ(length, 6);
    EXPECT_EQ(std::string(blockPtr<char>(pool(), st(), h), 6), std::string("A\0B\0C\0", 6));
    RLSBLK(st(), &h);
    q = 0;
    EXPECT_EQ(GETNODELABELS(pool(), st(), &q, &length), 0);
}

TEST_F(MemberQueries, PrimalValuesOfScalarsAndAttributes) {
    double values[8] = {};
    std::int32_t unused = 0;
    EXPECT_EQ(GETVARPRIMAL(st(), "X", &unused, values), 2);  // no session running
    // The query reaches the pool through this state field, not through an argument, so without it
    // the answer stays 2.
    st()->POOLADDR = pool();
    EXPECT_EQ(GETVARPRIMAL(st(), "X", &unused, values), 2);  // no integer incumbent yet
    // Any value other than the limit restored at the end counts as an incumbent here; the variable
    // values themselves come from the solve in the set-up.
    st()->MIPINCUMBENTOBJ = 5;
    EXPECT_EQ(GETVARPRIMAL(st(), "X", &unused, values), 0);
    EXPECT_NEAR(values[0], 1, 1e-9);
    EXPECT_NEAR(values[1], 2, 1e-9);
    EXPECT_NEAR(values[2], 3, 1e-9);
    // The name is read without regard to case and ends at the blank, so this finds the scalar Z.
    EXPECT_EQ(GETVARPRIMAL(st(), "z rest", &unused, values), 0);
    EXPECT_NEAR(values[0], 4, 1e-9);
    // A set, an unknown name, a subscripted name, an empty one and one starting with a digit all
    // give 1.
    for (const char* bad : {"S", "NOSUCH", "X(1)", "", "1X"})
        EXPECT_EQ(GETVARPRIMAL(st(), bad, &unused, values), 1) << bad;
    // Puts both fields back so that the session is torn down in the state it had before the test.
    st()->POOLADDR = nullptr;
    st()->MIPINCUMBENTOBJ = st()->BOUNDLIMIT;
}

TEST_F(MemberQueries, MemberTextFromIndexValues) {
    // Status 2 means an index beyond its set, such as 4 in S with three members. Status 3 means a
    // value that cannot serve as an index: an unknown kind or a NaN.
    struct Case {
        double first, second;
        std::int32_t kind, status;
        const char* text;
    } cases[] = {{2, 2, VK_NUMBER, 0, "B,Q"},
                 {4, 1, VK_NUMBER, 2, ""},
                 {1, 2, VK_UNKNOWN, 3, ""},
                 {1, NAN, VK_NUMBER, 3, ""}};
    for (const Case& c : cases) {
        // ST has two dimensions, so only the last two of the three stacked values are used and the
        // leading 7 must not affect the text. The values 2 and 2 pick B and Q.
        const double values[] = {7, c.first, c.second};
        const std::int32_t kinds[] = {VK_NUMBER, VK_NUMBER, c.kind};
        std::int32_t q = st_, depth = 3, reuse = 0, block = 0, length = -1, status = -1;
        MEMBERTEXT(pool(), st(), &q, values, kinds, &depth, &reuse, &block, &length, &status);
        EXPECT_EQ(status, c.status) << c.text;
        if (status == 0) {
            EXPECT_EQ(std::string(blockPtr<char>(pool(), st(), block)), c.text);
            EXPECT_EQ(length, 3);
        }
        RLSBLK(st(), &block);
    }
    const double one[] = {3};
    std::int32_t q = s_, depth = 1, reuse = 0, block = 0, length = 0, status = -1;
    // With no kinds array the value is taken as a number, and 3 selects the third member.
    MEMBERTEXT(pool(), st(), &q, one, nullptr, &depth, &reuse, &block, &length, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(std::string(blockPtr<char>(pool(), st(), block)), "C");
    RLSBLK(st(), &block);
}

TEST_F(MemberQueries, ForwardDifferenceRestoresTheVariable) {
    std::vector<std::int32_t> rows;
    std::int32_t named = 0, kind = 0;
    // Names are looked up as fields of 64 characters padded with blanks.
    std::string r(64, ' ');
    r[0] = 'R';
    FINDNAME(pool(), st(), r.c_str(), &kind, &named);
    ASSERT_EQ(kind, SYMKIND_ROW);
    ASSERT_EQ(dataexp::namedRows(pool(), st(), named, rows), 0);
    ASSERT_EQ(rows.size(), 1u);
    std::string w(64, ' ');
    w[0] = 'W';
    std::int32_t v = 0;
    FINDNAME(pool(), st(), w.c_str(), &kind, &v);
    ASSERT_EQ(kind, SYMKIND_SCALAR);
    // Variable numbers start at 1 and the array at 0. At W = 2 the exact slope of 3W + W * W is 7,
    // and the forward step adds its own length to that.
    blockPtr<double>(pool(), st(), st()->VARVALUES)[v - 1] = 2.0;
    double d = 0;
    std::int32_t row = rows[0], status = -1;
    FDGRAD(pool(), st(), &row, &v, &d, &status);
    EXPECT_EQ(status, 0);
    // 3 + 2w + h for the step h = 2^-12, whichever way the row's residual is signed.
    EXPECT_NEAR(std::fabs(d), 7.0 + 1.0 / 4096, 1e-9);
    // Exact equality is intended: the old value has to be put back, not approached by subtracting
    // the step.
    EXPECT_EQ(blockPtr<double>(pool(), st(), st()->VARVALUES)[v - 1], 2.0);
}

TEST(Histogram, EqualBinsOverTheDataRange) {
    testsupport::EngineSession e{1 << 20};
    double values[10];
    for (int i = 0; i < 10; ++i) values[i] = i + 1;
    // Eight bins need nine edges, so the edge array is one longer than the count array.
    std::int32_t n = 10, capacity = 8, bins = 2, counts[8] = {};
    double low = 0, high = 0, edges[9] = {};
    // With both limits at 0 the range comes from the data, 1 to 10. Two bins are then 4.5 wide, so
    // 1 to 5 fall in the first and 6 to 10 in the second; the maximum still counts in the last
    // bin.
    EXPECT_EQ(GETHISTOGRAM(e.pool(), e.state(), &n, values, &low, &high, &capacity, &bins, counts, edges), 0);
    EXPECT_EQ(bins, 2);
    EXPECT_EQ(counts[0], 5);
    EXPECT_EQ(counts[1], 5);
    EXPECT_EQ(edges[0], 1);
    EXPECT_EQ(edges[1], 5.5);
    EXPECT_EQ(edges[2], 10);
    // log2 of 10 is about 3.32, rounded up to 4, which gives 5 bins.
    bins = 0;  // the library chooses: 1 + ceil(log2 10)
    EXPECT_EQ(GETHISTOGRAM(e.pool(), e.state(), &n, values, &low, &high, &capacity, &bins, counts, edges), 0);
    EXPECT_EQ(bins, 5);
    EXPECT_EQ(counts[0] + counts[1] + counts[2] + counts[3] + counts[4], 10);
    n = 0;
    EXPECT_NE(GETHISTOGRAM(e.pool(), e.state(), &n, values, &low, &high, &capacity, &bins, counts, edges), 0);
}

// The pattern has to cover the whole name, so "COS" misses "COST". "CO*O" misses "CO" because the
// text before and after the star may not share a character, while a star alone matches even an
// empty name.
TEST(NameMatch, OneWildcardCaseBlind) {
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    } cases[] = {{"COST", "cost", true}, {"COST", "CO*", true},  {"COST", "*ST", true},
                 {"COST", "C*T", true},  {"COST", "*", true},    {"COST", "C*X", false},
                 {"CO", "CO*O", false},  {"COST", "COS", false}, {"", "*", true}};
    for (const Case& c : cases) EXPECT_EQ(NAMEMATCH(c.name, c.pattern), c.match) << c.pattern;
}

}  // namespace
