// Reading a model loaded in the solver library back into row-wise pool blocks.
#include "engine/solver/model_readback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/console_state.h"
#include "common/test_host.h"
#include "engine/core/pool.h"
#include "engine/solver/solver_call_layer.h"

namespace {

// Words of the postfix code. PUSHNUM is followed by an index into the constants and PUSHVAR by a
// variable index, both from 0; the operators work on what was pushed before them.
constexpr std::int32_t PLUS = 1001, MINUS = 1002, MULTIPLY = 1003, PUSHNUM = 1062,
                       PUSHVAR = 1063;

// Postfix rows over x0, x1 with their constants, as the whole-model load takes them.
struct TinyModel {
    // The upper bound 1.0e30 is the value the fixture also sets as BOUNDLIMIT. The finite 3 on x0
    // lets a test tell the two bounds apart.
    std::vector<double> numbers, lower{0, 0}, upper{3, 1.0e30};
    std::vector<std::int32_t> code, begin, length;
    std::vector<char> rowTypes, varTypes{'C', 'C'};
    std::int32_t objBegin = 0, objLength = 0, sense = -1;

    // Returns the 0-based index of the constant just added. Equal values are not shared. The calls
    // sit inside braced lists, which are evaluated from left to right, so constants are numbered
    // in the order they appear in the code.
    std::int32_t num(double v) {
        numbers.push_back(v);
        return static_cast<std::int32_t>(numbers.size() - 1);
    }
    // Type O records where the objective lies in the code; other types append a constraint. The
    // start is taken before the words are inserted. With the linear objective of 11 words at 0,
    // the first row starts at 11 with 8 words and the second at 19.
    void add(std::vector<std::int32_t> words, char type) {
        if (type == 'O') {
            objBegin = static_cast<std::int32_t>(code.size());
            objLength = static_cast<std::int32_t>(words.size());
        } else {
            begin.push_back(static_cast<std::int32_t>(code.size()));
            length.push_back(static_cast<std::int32_t>(words.size()));
            rowTypes.push_back(type);
        }
        code.insert(code.end(), words.begin(), words.end());
    }
    // Hands the arrays to the library and returns its code, 0 on success. The scalars go by
    // address, so they need to be named variables.
    std::int32_t load(const std::int64_t* model) {
        std::int32_t ncons = static_cast<std::int32_t>(rowTypes.size()), nobjs = 1, nvars = 2,
                     nnums = static_cast<std::int32_t>(numbers.size()),
                     lsize = static_cast<std::int32_t>(code.size()), noIndex = 0, noStart = 0;
        std::vector<double> start(2, 0.0);
        return ZSLOADNLPCODE(model, &ncons, &nobjs, &nvars, &nnums, &sense, rowTypes.data(),
                             varTypes.data(), code.data(), &lsize, &noIndex, nullptr,
                             numbers.data(), &noStart, start.data(), &objBegin, &objLength,
                             begin.data(), length.data(), lower.data(), upper.data());
    }
};

enum class Row2 { Linear, Quadratic, Nonlinear };
enum class Objective { Linear, Quadratic, Nonlinear };

// max 3x + 2y (+ x * x, or 3x + exp(y))  s.t.  x + y <= 4;  and x + 3y >= 1, x * y >= 1
// or exp(x) + y >= 1.
TinyModel tinyModel(Row2 kind, Objective objective = Objective::Linear) {
    // EXP takes one operand, unlike the arithmetic operators above.
    constexpr std::int32_t EXP = 1030;
    TinyModel m;
    switch (objective) {
    case Objective::Linear:
        m.add({PUSHNUM, m.num(3), PUSHVAR, 0, MULTIPLY, PUSHNUM, m.num(2), PUSHVAR, 1,
               MULTIPLY, PLUS},
              'O');
        break;
    case Objective::Quadratic:
        m.add({PUSHNUM, m.num(3), PUSHVAR, 0, MULTIPLY, PUSHNUM, m.num(2), PUSHVAR, 1,
               MULTIPLY, PLUS, PUSHVAR, 0, PUSHVAR, 0, MULTIPLY, PLUS},
              'O');
        break;
    case Objective::Nonlinear:
        m.add({PUSHNUM, m.num(3), PUSHVAR, 0, MULTIPLY, PUSHVAR, 1, EXP, PLUS}, 'O');
        break;
    }
    // The right-hand side is part of the expression: x + y - 4 with type L means at most zero. The
    // read-back has to separate the 4 again.
    m.add({PUSHVAR, 0, PUSHVAR, 1, PLUS, PUSHNUM, m.num(4), MINUS}, 'L');
    switch (kind) {
    case Row2::Linear:
        m.add({PUSHVAR, 0, PUSHNUM, m.num(3), PUSHVAR, 1, MULTIPLY, PLUS, PUSHNUM, m.num(1),
               MINUS},
              'G');
        break;
    case Row2::Quadratic:
        m.add({PUSHVAR, 0, PUSHVAR, 1, MULTIPLY, PUSHNUM, m.num(1), MINUS}, 'G');
        break;
    case Row2::Nonlinear:
        m.add({PUSHVAR, 0, EXP, PUSHVAR, 1, PLUS, PUSHNUM, m.num(1), MINUS}, 'G');
        break;
    }
    return m;
}

class ModelReadback : public ::testing::Test {
protected:
    void SetUp() override {
        state = consolestate::make();
        testhost::clear();
        // The pool lives in the fixture's own storage, so it has to be attached before any routine
        // takes a block from it.
        consolestate::attachPool(state.get(), storage, 2'000'000);
        state->BOUNDLIMIT = 1.0e30;
        std::int32_t product = 0, rc = 0;
        // A model is created within an environment, so the environment comes first. Should either
        // step fail, the handles stay usable for the zero checks in TearDown.
        env = ZSCREATEENVPRODCODE(&rc, &product);
        ASSERT_EQ(rc, 0);
        state->ZSMODELHANDLE = ZSCREATEMODEL(&env, &rc);
        ASSERT_EQ(rc, 0);
    }
    void TearDown() override {
        // The read-back blocks go first, then the model, then its environment. The zero check is
        // needed because some tests delete the model themselves and set the handle to 0.
        RLSREADBACK(pool(), state.get());
        if (state->ZSMODELHANDLE != 0) ZSDELETEMODEL(&state->ZSMODELHANDLE);
        if (env != 0) ZSDELETEENV(&env);
    }
    std::int32_t* pool() { return reinterpret_cast<std::int32_t*>(storage.data()); }
    template <class T>
    std::vector<T> block(std::int32_t h, std::int32_t n) {
        // Copies n elements of type T out of the block, so the vector stays valid when the block
        // is later released or replaced.
        const T* p = blockPtr<T>(pool(), state.get(), h);
        return std::vector<T>(p, p + n);
    }
    // Gives the addresses of the handle fields rather than their values, so the same loop can
    // check that they are set after a read-back and zero after a release.
    std::vector<std::int32_t*> handles() {
        KSMTYPE* s = state.get();
        return {&s->RBROWTYPE, &s->RBRHS,      &s->RBROWNL,  &s->RBLOWER,
                &s->RBUPPER,   &s->RBCOST,     &s->RBVARNL,  &s->RBROWSTART,
                &s->RBQSTART,  &s->RBCOLS,     &s->RBCOEFS};
    }
    std::int32_t readBack() {
        // Starts at -1 so that a status left unwritten cannot pass for success.
        std::int32_t status = -1;
        READBACKMODEL(pool(), state.get(), &status);
        return status;
    }

    std::unique_ptr<KSMTYPE> state;
    // Elements of 64 bits keep the start of the pool aligned for doubles, although pool() presents
    // it as 32-bit words.
    std::vector<std::int64_t> storage;
    std::int64_t env = 0;
};

TEST_F(ModelReadback, LinearModelComesBackRowByRow) {
    TinyModel m = tinyModel(Row2::Linear);
    ASSERT_EQ(m.load(&state->ZSMODELHANDLE), 0);
    ASSERT_EQ(readBack(), 0);
    for (std::int32_t* h : handles()) EXPECT_GT(*h, 0);

    EXPECT_EQ(state->RBROWS, 2);
    EXPECT_EQ(state->RBVARS, 2);
    // Counts the entries of the two constraints only, 2 + 2; the objective's two entries are
    // stored but not included.
    EXPECT_EQ(state->RBNONZEROS, 4);
    EXPECT_EQ(state->RBOBJSENSE, -1);
    EXPECT_EQ(block<std::int32_t>(state->RBROWTYPE, 2), (std::vector<std::int32_t>{'L', 'G'}));
    EXPECT_EQ(block<double>(state->RBRHS, 2), (std::vector<double>{4, 1}));
    EXPECT_EQ(block<double>(state->RBCOST, 2), (std::vector<double>{3, 2}));
    EXPECT_EQ(block<double>(state->RBLOWER, 2), (std::vector<double>{0, 0}));
    EXPECT_EQ(block<double>(state->RBUPPER, 2), (std::vector<double>{3, 1.0e30}));
    EXPECT_EQ(block<std::int32_t>(state->RBROWNL, 2), (std::vector<std::int32_t>{0, 0}));

    // Two rows, then the objective as row 3.
    const auto start = block<std::int32_t>(state->RBROWSTART, 4);
    // Positions count from 1, and the last value is one past the end: row 1 holds entries 1 and 2,
    // row 2 holds 3 and 4, the objective 5 and 6.
    EXPECT_EQ(start, (std::vector<std::int32_t>{1, 3, 5, 7}));
    // Marks where a row's quadratic entries begin. With none present it equals the start of the
    // next row: 3, 5 and 7.
    EXPECT_EQ(block<std::int32_t>(state->RBQSTART, 3), (std::vector<std::int32_t>{3, 5, 7}));
    // Two words per entry: the variable, counted from 1, and a second word that is 0 for a linear
    // entry, -1 for a nonlinear one, and the other variable for a quadratic term.
    EXPECT_EQ(block<std::int32_t>(state->RBCOLS, 12),
              (std::vector<std::int32_t>{1, 0, 2, 0, 1, 0, 2, 0, 1, 0, 2, 0}));
    EXPECT_EQ(block<double>(state->RBCOEFS, 6), (std::vector<double>{1, 1, 1, 3, 3, 2}));
    EXPECT_GE(state->RBWORKCAP, 1024);
}

TEST_F(ModelReadback, NonlinearRowAndVariablesAreMarked) {
    TinyModel m = tinyModel(Row2::Nonlinear);
    ASSERT_EQ(m.load(&state->ZSMODELHANDLE), 0);
    ASSERT_EQ(readBack(), 0);
    EXPECT_GT(state->RBNLROWNZ, 0);
    EXPECT_EQ(block<std::int32_t>(state->RBROWNL, 2), (std::vector<std::int32_t>{0, 1}));
    // In exp(x) + y >= 1 only x enters nonlinearly, so x is marked and y is not.
    EXPECT_EQ(block<std::int32_t>(state->RBVARNL, 2), (std::vector<std::int32_t>{1, 0}));
    // Row 2's entries: x only nonlinearly (coefficient 0, marked), y linearly.
    const auto start = block<std::int32_t>(state->RBROWSTART, 4);
    ASSERT_EQ(start[2] - start[1], 2);
    const auto cols = block<std::int32_t>(state->RBCOLS, 2 * (start[2] - 1));
    const auto coefs = block<double>(state->RBCOEFS, start[2] - 1);
    // Converts the 1-based start of row 2 to a 0-based entry index. An entry e has its column pair
    // at 2 * e and 2 * e + 1, but its coefficient at e.
    const std::size_t e = static_cast<std::size_t>(start[1] - 1);
    EXPECT_EQ(std::vector<std::int32_t>(cols.begin() + 2 * e, cols.end()),
              (std::vector<std::int32_t>{1, -1, 2, 0}));
    EXPECT_EQ(coefs[e], 0.0);
    EXPECT_EQ(coefs[e + 1], 1.0);
    // Row 1 is linear: no marks.
    for (std::size_t k = 0; k < e; ++k) EXPECT_EQ(cols[2 * k + 1], 0) << k;
}

TEST_F(ModelReadback, NonlinearObjectiveColumnsAreMarked) {
    TinyModel m = tinyModel(Row2::Linear, Objective::Nonlinear);
    ASSERT_EQ(m.load(&state->ZSMODELHANDLE), 0);
    ASSERT_EQ(readBack(), 0);
    // The row marks cover constraints only, so a nonlinear objective leaves both at 0 while its
    // variable y is still marked.
    EXPECT_EQ(block<std::int32_t>(state->RBROWNL, 2), (std::vector<std::int32_t>{0, 0}));
    EXPECT_EQ(block<std::int32_t>(state->RBVARNL, 2), (std::vector<std::int32_t>{0, 1}));
    const auto start = block<std::int32_t>(state->RBROWSTART, 4);
    ASSERT_EQ(start[3] - start[2], 2);  // the objective: x linearly, y nonlinearly
    const auto cols = block<std::int32_t>(state->RBCOLS, 2 * (start[3] - 1));
    const auto coefs = block<double>(state->RBCOEFS, start[3] - 1);
    const std::size_t e = static_cast<std::size_t>(start[2] - 1);
    EXPECT_EQ(std::vector<std::int32_t>(cols.begin() + 2 * e, cols.end()),
              (std::vector<std::int32_t>{1, 0, 2, -1}));
    EXPECT_EQ(coefs[e], 3.0);
    EXPECT_EQ(coefs[e + 1], 0.0);
}

TEST_F(ModelReadback, QuadraticObjectiveTermsAreKeptWithTheObjective) {
    TinyModel m = tinyModel(Row2::Quadratic, Objective::Quadratic);
    ASSERT_EQ(m.load(&state->ZSMODELHANDLE), 0);
    ASSERT_EQ(readBack(), 0);
    // One term is x * x in the objective, the other x * y in row 2.
    ASSERT_EQ(state->RBQTERMS, 2);
    const auto start = block<std::int32_t>(state->RBROWSTART, 4);
    const auto qstart = block<std::int32_t>(state->RBQSTART, 3);
    // The objective: x and y linearly, then x * x (held as 0.5 * 2 * x * x).
    EXPECT_EQ(qstart[2] - start[2], 2);
    ASSERT_EQ(start[3] - qstart[2], 1);
    // The 1-based position k of the quadratic entry puts its column pair at 2 * k - 2 and 2 * k -
    // 1 and its coefficient at k - 1. Both words are 1 here, as x is multiplied by itself.
    const std::int32_t k = qstart[2];
    const auto cols = block<std::int32_t>(state->RBCOLS, 2 * k);
    EXPECT_EQ(cols[2 * k - 2], 1);
    EXPECT_EQ(cols[2 * k - 1], 1);
    EXPECT_EQ(block<double>(state->RBCOEFS, k)[k - 1], 2.0);
    // Row 2 keeps its own term.
    EXPECT_EQ(start[2] - qstart[1], 1);
}

TEST_F(ModelReadback, QuadraticTermsFollowTheirRowsLinearEntries) {
    TinyModel m = tinyModel(Row2::Quadratic);
    ASSERT_EQ(m.load(&state->ZSMODELHANDLE), 0);
    ASSERT_EQ(readBack(), 0);
    ASSERT_EQ(state->RBQTERMS, 1);
    const auto start = block<std::int32_t>(state->RBROWSTART, 3);
    const auto qstart = block<std::int32_t>(state->RBQSTART, 3);
    EXPECT_EQ(qstart[0], start[1]);  // the linear row has no quadratic entries
    ASSERT_EQ(start[2] - qstart[1], 1);
    const std::int32_t k = qstart[1];
    const auto cols = block<std::int32_t>(state->RBCOLS, 2 * k);
    // The two factors may be stored in either order, so the smaller and the larger are compared
    // instead of fixed places.
    EXPECT_EQ(std::min(cols[2 * k - 2], cols[2 * k - 1]), 1);
    EXPECT_EQ(std::max(cols[2 * k - 2], cols[2 * k - 1]), 2);
    EXPECT_NE(block<double>(state->RBCOEFS, k)[k - 1], 0.0);
    // For a 1-based entry e the second word is at 2 * e - 1. The linear entries before the
    // quadratic one must keep it at 0, or they would be taken for products.
    for (std::int32_t e = start[1]; e < qstart[1]; ++e) EXPECT_EQ(cols[2 * e - 1], 0) << e;
}

TEST_F(ModelReadback, LibraryFailureKeepsCodeAndRoutineName) {
    ZSDELETEMODEL(&state->ZSMODELHANDLE);
    // Zeroed by hand so that the read-back meets no model, and so that TearDown does not delete
    // the same one twice.
    state->ZSMODELHANDLE = 0;
    EXPECT_EQ(readBack(), 2);
    // The library's code and the name of the failing routine are left in the state, and nothing is
    // printed; status 2 is what tells the caller to look there.
    EXPECT_NE(state->ERRINT1, 0);
    EXPECT_STREQ(state->ERRFILE, "ZSgetDimensions");
    EXPECT_EQ(testhost::output(), "");
}

TEST_F(ModelReadback, ReleaseClearsHandlesAndRepeatsHarmlessly) {
    TinyModel m = tinyModel(Row2::Linear);
    ASSERT_EQ(m.load(&state->ZSMODELHANDLE), 0);
    ASSERT_EQ(readBack(), 0);
    // A second read-back replaces the first rather than leaking its blocks.
    ASSERT_EQ(readBack(), 0);
    EXPECT_EQ(block<std::int32_t>(state->RBROWSTART, 4), (std::vector<std::int32_t>{1, 3, 5, 7}));
    RLSREADBACK(pool(), state.get());
    for (std::int32_t* h : handles()) EXPECT_EQ(*h, 0);
    EXPECT_EQ(state->RBROWS, 0);
    // The handles are already 0 at this point, and releasing again must leave them so. TearDown
    // depends on this, since it releases after each test, including those that have released
    // already.
    RLSREADBACK(pool(), state.get());
    for (std::int32_t* h : handles()) EXPECT_EQ(*h, 0);
}

TEST_F(ModelReadback, GrowRaisesSmallSizesToTheMinimum) {
    struct Case {
        std::int32_t asked, expected;
    };
    // 1024 is the floor: 0 and 10 are raised to it, while 5000 is kept. The size is written back
    // to the caller's variable as well as to RBWORKCAP.
    for (const Case c : {Case{0, 1024}, Case{10, 1024}, Case{5000, 5000}}) {
        std::int32_t size = c.asked, other = 0, status = -1;
        GROWREADBACK(pool(), state.get(), &size, &other, &other, &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(size, c.expected);
        EXPECT_EQ(state->RBWORKCAP, c.expected);
    }
}

}  // namespace

namespace {

// The read-back is made on first use and kept until it is released (as a load does).
TEST_F(ModelReadback, MadeOnFirstUseAndKeptUntilReleased) {
    TinyModel m = tinyModel(Row2::Linear);
    ASSERT_EQ(m.load(&state->ZSMODELHANDLE), 0);
    // A zero RBROWSTART means that nothing has been read back yet.
    EXPECT_EQ(state->RBROWSTART, 0);
    ASSERT_EQ(ensureReadBack(pool(), state.get()), 0);
    const std::int32_t first = state->RBROWSTART;
    EXPECT_GT(first, 0);
    EXPECT_EQ(block<std::int32_t>(state->RBROWSTART, 4), (std::vector<std::int32_t>{1, 3, 5, 7}));
    ASSERT_EQ(ensureReadBack(pool(), state.get()), 0);
    // The same handle after a second call shows that the existing blocks were reused. After the
    // release only the contents are compared, since a new block need not get the same handle.
    EXPECT_EQ(state->RBROWSTART, first);
    RLSREADBACK(pool(), state.get());
    ASSERT_EQ(ensureReadBack(pool(), state.get()), 0);
    EXPECT_EQ(block<std::int32_t>(state->RBROWSTART, 4), (std::vector<std::int32_t>{1, 3, 5, 7}));
    EXPECT_EQ(testhost::output(), "");
}

// A failed read-back leaves no blocks behind, so the next use tries again.
TEST_F(ModelReadback, FailedFirstUseLeavesNothing) {
    ZSDELETEMODEL(&state->ZSMODELHANDLE);
    state->ZSMODELHANDLE = 0;
    // The status of the failed read-back is passed on unchanged. Handles left set here would make
    // a later call take a partial result for a finished one.
    EXPECT_EQ(ensureReadBack(pool(), state.get()), 2);
    for (std::int32_t* h : handles()) EXPECT_EQ(*h, 0);
    EXPECT_STREQ(state->ERRFILE, "ZSgetDimensions");
}

}  // namespace
