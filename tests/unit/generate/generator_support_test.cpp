/*
 * Calls the routines that support the generator directly, on session state filled in by hand
 * instead of by loading a model text. A small helper sets up variables, columns and set
 * memberships as blocks in the session; each test then runs one routine and reads back the arrays,
 * bounds or status it wrote. Variables count from 1, while the arrays built for the solver count
 * columns from 0 after the fixed variables, and many expected values rest on that shift. The last
 * tests check how status codes turn into message numbers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/compiler/generated_model_load.h"
#include "engine/compiler/generator_support.h"
#include "engine/compiler/model_generator.h"
#include "eval/eval_session.h"

namespace {

// Stands in a lower range bound that the model did not give; the all-different test expects it to
// be replaced by a default.
constexpr std::int32_t NOT_GIVEN = 2147483640;

// Kept apart from the test fixture so that a test can also create its own instances, one for each
// case in a table.
struct Model {
    evaltest::Session s;
    KSMTYPE& st = s.s();

    // nv variables with bounds [0, +inf], all in columns 1..nv after genbase fixed ones.
    void columns(std::int32_t nv, std::int32_t genbase) {
        // A variable's position equals its number, so variables 1 to genbase count as fixed and
        // variable v becomes zero-based column v - genbase - 1. With genbase 1, variable 6 is
        // column 4.
        s.variables(nv);
        st.NUMVARSTOTAL = nv;
        st.GENBASE = genbase;
        st.VARCOLPOS = s.block(BT_INT, nv);
        for (std::int32_t v = 1; v <= nv; ++v) {
            s.at<std::int32_t>(st.VARCOLPOS)[v - 1] = v;
            s.at<double>(st.VARUPPERBLK)[v - 1] = st.BOUNDLIMIT;
        }
    }
    std::int32_t ints(const std::vector<std::int32_t>& values) {
        const std::int32_t h = s.block(BT_INT, static_cast<std::int32_t>(values.size()));
        for (std::size_t i = 0; i < values.size(); ++i) s.at<std::int32_t>(h)[i] = values[i];
        return h;
    }
    std::vector<std::int32_t> read(std::int32_t h, std::int32_t n) {
        const std::int32_t* a = s.at<std::int32_t>(h);
        return {a, a + n};
    }
    // Sets of the given types and cardinalities with memberships (variable, set).
    void sosSets(const std::vector<std::int32_t>& types, const std::vector<std::int32_t>& cards,
                 const std::vector<std::pair<std::int32_t, std::int32_t>>& members) {
        // The set count is taken from this symbol table entry, so it has to agree with the lengths
        // of the type and cardinality lists.
        st.SYMTABS[7].COUNT = static_cast<std::int32_t>(types.size());
        st.SOSTYPE = ints(types);
        st.SOSCARD = ints(cards);
        std::vector<std::int32_t> vars, sets;
        // One membership is spread over two parallel lists, and the same position in both belongs
        // together. The order given is kept, which lets tests pass sets out of order.
        for (auto [v, k] : members) {
            vars.push_back(v);
            sets.push_back(k);
        }
        st.SOSMEMBERS = ints(vars);
        st.SOSMEMBERSET = ints(sets);
        st.SOSMEMBERCOUNT = static_cast<std::int32_t>(members.size());
    }
};

class Support : public ::testing::Test, public Model {};

TEST_F(Support, SosArraysGroupMembersBySetAsZeroBasedColumns) {
    columns(6, 1);  // variable 1 is fixed: columns of 2..6 are 0..4
    // Set 1 has variables 2 and 6, set 2 has 3 and 4, and set 3 has 5. As columns these are 0 4, 1
    // 2 and 3, starting at 0, 2 and 4, with a final 5 as the end of the last set. Members keep
    // their given order within a set.
    sosSets({1, 4, 2}, {-1, 2, -1}, {{3, 2}, {2, 1}, {5, 3}, {4, 2}, {6, 1}});
    std::int32_t status = -1;
    BUILDSOSARRAYS(s.pool(), s.state(), &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(read(st.SOSBEGIN, 4), (std::vector<std::int32_t>{0, 2, 4, 5}));
    EXPECT_EQ(read(st.SOSMEMBERCOL, 5), (std::vector<std::int32_t>{0, 4, 1, 2, 3}));
    const char* types = s.at<char>(st.SOSTYPEBYTES);
    // The types are single bytes here; they are widened to int so that they compare, and print on
    // failure, as numbers.
    EXPECT_EQ(std::vector<int>(types, types + 3), (std::vector<int>{1, 4, 2}));
}

TEST_F(Support, SosArraysRefuseBadSets) {
    struct Case {
        const char* what;
        std::vector<std::int32_t> types, cards;
        double lower, upper;  // bounds of variable 3
        std::int32_t fixedBase;
        // The expected status and its two arguments: the set, and the variable where one is to
        // blame, otherwise 0. With three variables fixed, members 2 and 3 are both fixed and the
        // first one met, variable 2 in set 1, is reported.
        std::int32_t status, arg1, arg2;
    };
    const std::vector<Case> cases = {
        {"cardinality missing", {1, 4}, {-1, -1}, 0, 1e307, 0, 3, 2, 0},
        {"member fixed", {1, 1}, {-1, -1}, 0, 1e307, 3, 2, 1, 2},
        {"free member", {1, 2}, {-1, -1}, 0, -1e307, 0, 4, 2, 3},
        {"positive lower bound", {1, 2}, {-1, -1}, 0.5, 4, 0, 4, 2, 3},
        {"SOS3 member below one", {1, 3}, {-1, -1}, 0, 0.5, 0, 4, 2, 3},
    };
    for (const Case& c : cases) {
        // A new session for each case keeps bounds and error arguments from an earlier case out of
        // the next one.
        Model m;
        m.columns(4, c.fixedBase);
        m.sosSets(c.types, c.cards, {{2, 1}, {3, 2}});
        // Index 2 is variable 3, the only member of set 2, so the bound cases must name set 2 and
        // variable 3.
        m.s.at<double>(m.st.VARLOWERBLK)[2] = c.lower;
        m.s.at<double>(m.st.VARUPPERBLK)[2] = c.upper;
        // Starts at a value that no case expects, so a routine that leaves the status unwritten
        // fails the check.
        std::int32_t status = -1;
        BUILDSOSARRAYS(m.s.pool(), m.s.state(), &status);
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_EQ(m.st.ERRINT1, c.arg1) << c.what;
        EXPECT_EQ(m.st.ERRINT2, c.arg2) << c.what;
    }
}

// Group 1 holds variables 1 and 4, group 2 holds 5 and 2, giving columns 0 3 and 4 1. Group 1 has
// no range of its own and gets 1 to its size, 2, whatever its upper entry held; group 2 keeps 3 to
// 9. The ranges are updated in place.
TEST_F(Support, AllDiffArraysWithDefaultAndGivenRanges) {
    columns(5, 0);
    st.ALLDIFFGROUPS = 2;
    st.ALLDIFFLOW = ints({NOT_GIVEN, 3});
    st.ALLDIFFHIGH = ints({0, 9});
    st.ALLDIFFLIST = ints({5, 1, 2, 4});
    st.ALLDIFFGROUPOF = ints({2, 1, 2, 1});
    st.ALLDIFFCOUNT = 4;
    std::int32_t status = -1;
    BUILDALLDIFFARRAYS(s.pool(), s.state(), &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(read(st.ALLDIFFSIZE, 2), (std::vector<std::int32_t>{2, 2}));
    EXPECT_EQ(read(st.ALLDIFFSTART, 2), (std::vector<std::int32_t>{0, 2}));
    EXPECT_EQ(read(st.ALLDIFFCOLS, 4), (std::vector<std::int32_t>{0, 3, 4, 1}));
    EXPECT_EQ(read(st.ALLDIFFLOW, 2), (std::vector<std::int32_t>{1, 3}));
    EXPECT_EQ(read(st.ALLDIFFHIGH, 2), (std::vector<std::int32_t>{2, 9}));
}

TEST_F(Support, DefaultBoundsFollowTheNonNegativeOption) {
    columns(2, 0);
    for (std::int32_t nonneg : {1, 0}) {
        st.OPTIONCOPIES.NONNEG = nonneg;
        std::int32_t v = 2;
        // A leftover lower bound of 7 shows that the routine overwrites what was there. Without
        // the non-negative option the pair is 0 and minus the limit, an upper bound below the
        // lower one, which marks a free variable.
        s.at<double>(st.VARLOWERBLK)[1] = 7;
        INITVARBNDS(s.pool(), s.state(), &v);
        EXPECT_EQ(s.at<double>(st.VARLOWERBLK)[1], 0.0);
        EXPECT_EQ(s.at<double>(st.VARUPPERBLK)[1], nonneg == 1 ? st.BOUNDLIMIT : -st.BOUNDLIMIT);
    }
}

TEST_F(Support, SlideClosesTheGapAndMovesTheIndexesKeptElsewhere) {
    // Two named scalars, room for four; three attribute elements in slots 5..7.
    s.variables(7);
    // Two scalars and three elements fill 5 of 7 slots, so everything after the scalars moves down
    // by 2. The set's base goes from 5 to 3 and the list's entry 6 becomes 4, while entry 1, a
    // scalar, stays.
    st.NUMSCALARS = 2;
    st.NUMVECVARS = 3;
    for (std::int32_t v = 1; v <= 7; ++v) s.value(v) = 10.0 * v;
    s.setTables();
    const std::int32_t q = s.addSet(3);
    s.at<std::int32_t>(st.SETVARBASE)[q - 1] = 5;
    st.RTDATALIST = ints({1, 6});
    st.RTDATACOUNT = 2;
    SLIDEVECTORS(s.pool(), s.state());
    EXPECT_EQ(st.NUMVARSTOTAL, 5);
    EXPECT_EQ(st.VARCOUNT, 5);
    std::vector<double> values(s.at<double>(st.VARVALUES), s.at<double>(st.VARVALUES) + 5);
    EXPECT_EQ(values, (std::vector<double>{10, 20, 50, 60, 70}));
    EXPECT_EQ(s.at<std::int32_t>(st.SETVARBASE)[q - 1], 3);
    EXPECT_EQ(read(st.RTDATALIST, 2), (std::vector<std::int32_t>{1, 4}));
    EXPECT_EQ(st.JSLIDE, 0);
    // Without a gap only the trimming runs.
    SLIDEVECTORS(s.pool(), s.state());
    EXPECT_EQ(s.at<double>(st.VARVALUES)[2], 50.0);
}

// Long slides, shared among the threads in rounds no longer than the distance moved: every
// column ends as one element-by-element copy from the bottom up leaves it.
TEST(SupportSlide, LongSlidesKeepEveryColumn) {
    // The distance moved is count - scalars - vectors. In the first case it is 59990, and 200000
    // elements in rounds of that length take four; in the second it is 229995 for 70000 elements;
    // in the third only 7.
    const struct {
        std::int32_t scalars, vectors, count;
    } cases[] = {
        {10, 200000, 260000},  // moved by less than its length: four rounds
        {5, 70000, 300000},    // moved further than its length: one round
        {3, 100000, 100010},   // moved by a few entries: one thread
    };
    for (const auto& c : cases) {
        evaltest::Session s(40'000'000);
        KSMTYPE& st = s.s();
        s.variables(c.count);
        st.VARFIXPASS = s.block(BT_INT, c.count);
        st.NUMSCALARS = c.scalars;
        st.NUMVECVARS = c.vectors;
        // Each column is filled from the number of its original slot, so an entry copied from the
        // wrong place shows. The doubles are exact for these sizes, which allows comparing them
        // with !=.
        auto fill = [&](std::int32_t v, std::int32_t from) {
            s.value(v) = 1.5 * from;
            s.at<double>(st.VARLOWERBLK)[v - 1] = -from;
            s.at<double>(st.VARUPPERBLK)[v - 1] = from + 0.25;
            s.at<std::int32_t>(st.VARFIXPASS)[v - 1] = 3 * from;
            s.at<std::int32_t>(st.VARSTATUS)[v - 1] = from % 7;
        };
        for (std::int32_t v = 1; v <= c.count; ++v) fill(v, v);
        SLIDEVECTORS(s.pool(), s.state());
        const std::int32_t total = c.scalars + c.vectors;
        ASSERT_EQ(st.VARCOUNT, total);
        const std::int32_t shift = c.count - total;
        // Mismatches are counted and checked once, so that a bad slide does not print a message
        // for each of up to 200000 columns.
        std::int32_t wrong = 0;
        for (std::int32_t v = 1; v <= total; ++v) {
            // Scalars stay put and the rest come from further up: in the first case slot 11 must
            // hold what slot 60001 held.
            const std::int32_t from = v <= c.scalars ? v : v + shift;
            wrong += s.value(v) != 1.5 * from || s.at<double>(st.VARLOWERBLK)[v - 1] != -from ||
                     s.at<double>(st.VARUPPERBLK)[v - 1] != from + 0.25 ||
                     s.at<std::int32_t>(st.VARFIXPASS)[v - 1] != 3 * from ||
                     s.at<std::int32_t>(st.VARSTATUS)[v - 1] != from % 7;
        }
        EXPECT_EQ(wrong, 0) << c.count;
    }
}

// Several statuses share message 142, status 0 among them, so the mapping cannot be reversed.
// Status 24 gives 0.
TEST(GeneratorMessages, StructuralStatusesMapToMessages) {
    const std::vector<std::pair<std::int32_t, std::int32_t>> table = {
        {1, 62},  {2, 63},   {8, 142},  {10, 71},  {12, 73},  {16, 142}, {19, 142}, {24, 0},
        {39, 72}, {40, 147}, {41, 66},  {50, 54},  {100, 302}, {127, 94}, {142, 154}, {151, 383},
        {152, 386}, {153, 142}, {0, 142}};
    for (auto [status, message] : table) EXPECT_EQ(struckMessage(status), message) << status;
}

// Statuses 1 to 15 do not depend on the source; 16 is the one tested here that does. Statuses 0
// and 17, on either side of the table, give 0.
TEST(GeneratorMessages, ScalariserStatusesMapToMessages) {
    const std::vector<std::pair<std::int32_t, std::int32_t>> table = {
        {1, 0}, {2, 85}, {4, 85}, {5, 77}, {6, 175}, {7, 191}, {8, 235}, {9, 73}, {10, 90},
        {11, 109}, {12, 197}, {13, 346}, {14, 347}, {15, 67}};
    for (auto [status, message] : table) {
        EXPECT_EQ(scalarMessage(status, ScalarSource::Parallel), message) << status;
        EXPECT_EQ(scalarMessage(status, ScalarSource::RowWise), message) << status;
    }
    EXPECT_EQ(scalarMessage(16, ScalarSource::Parallel), 217);
    EXPECT_EQ(scalarMessage(16, ScalarSource::RowWise), 86);
    EXPECT_EQ(scalarMessage(0, ScalarSource::Parallel), 0);
    EXPECT_EQ(scalarMessage(17, ScalarSource::Parallel), 0);
}

}  // namespace

namespace {

TEST(GeneratorMessages, AFailedRowSolveAlsoNamesTheRowWhenValuesWereUndefined) {
    for (std::int32_t undefined : {0, 2}) {
        evaltest::Session s;
        // This field holds the number of undefined values met. At 0 only message 72, which belongs
        // to status 39, may appear; at 2 message 86 must come as well.
        s.s().ERRINT3 = undefined;
        std::int32_t nerr = 39;
        STRUCKMSG(s.pool(), s.state(), &nerr);
        const std::string& out = testhost::output();
        EXPECT_NE(out.find("[Error Code:   72]"), std::string::npos) << out;
        EXPECT_EQ(out.find("[Error Code:   86]") != std::string::npos, undefined > 0) << out;
    }
}

}  // namespace
