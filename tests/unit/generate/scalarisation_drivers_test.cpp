/*
 * Runs the scalarisation drivers SCALARIZEMODEL_P and SCALARIZEMODEL on small generated models and
 * checks the instruction store they leave behind. model() fills a session with rows whose
 * coefficients and types follow from the row number, a driver turns them into words and numbers,
 * and take() copies the result into a plain Store that can be compared as a whole. That copy has
 * to be made before RLSSCALARINS and FREECONPROP release the session's data. Some tests change a
 * row, a set flag or the interrupt flag between model() and the driver call to reach the paths
 * that stop or fall back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/test_host.h"
#include "engine/core/accessors.h"
#include "engine/generate/parallel_scalarisation.h"
#include "engine/generate/row_scalariser.h"
#include "engine/generate/scalar_store.h"
#include "engine/generate/serial_scalarisation.h"
#include "eval/eval_session.h"

namespace {

using evaltest::Code;
using evaltest::Session;
using W = std::vector<std::int32_t>;

// The defaulted comparison covers each member, status included, so one EXPECT_EQ on two stores
// checks words, numbers, row tables, order and convex marks together. A member added here joins
// that comparison and needs filling in take().
struct Store {
    std::int32_t status = -99;
    W words, beg, len, order;
    std::vector<double> nums;
    std::string types;
    std::int32_t objSense = 0, objBeg = 0, objLen = 0, dummy = 0;
    std::vector<std::int32_t> props;
    bool operator==(const Store&) const = default;
};

// Rows 1..n: row r is r * x((r mod 3) + 1); row `obj` is the objective (minimise), the
// others cycle through >=, <= and =; row 3 is marked convex.
void model(Session& s, std::int32_t n, std::int32_t obj, std::int32_t cols = 3) {
    s.variables(3);
    s.s().GENBASE = 0;
    // COLCOUNT is set apart from the three variables, so a test can ask for 0 columns while the
    // rows still name variables 1 to 3.
    s.s().COLCOUNT = cols;
    s.s().GENSTATE = -1;
    s.s().VARCOLPOS = s.block(BT_INT, 3);
    s.s().COLVARMAP = s.block(BT_INT, 4);
    for (std::int32_t v = 1; v <= 3; ++v) {
        s.at<std::int32_t>(s.s().VARCOLPOS)[v - 1] = v;
        s.at<std::int32_t>(s.s().COLVARMAP)[v - 1] = v;
    }
    s.setTables();
    // The row blocks get at least one element, so n = 0 never asks for an empty block, while
    // LASTGENROW still says 0.
    s.rows(std::max(n, 1));
    s.s().LASTGENROW = n;
    s.s().ROWPOS = s.block(BT_INT, std::max(n, 1));
    s.s().ROWTYPECODES = s.block(BT_INT, std::max(n, 1));
    // Indexed by r % 3: row 1 gets 1 (<=), row 2 gets 0 (=), row 3 gets -1 (>=), and row 4 starts
    // the cycle again.
    const std::int32_t types[] = {-1, 1, 0};
    for (std::int32_t r = 1; r <= n; ++r) {
        s.at<std::int32_t>(s.s().ROWPOS)[r - 1] = r;
        s.at<std::int32_t>(s.s().ROWTYPECODES)[r - 1] = r == obj ? -2 : types[r % 3];
        Code c;
        c.num(r).var(r % 3 + 1).op(OP_MUL);
        if (r == 3) c.op(OP_CONVEXROW);
        s.rowCode(r, c);
    }
    s.s().OBJROW = obj;
}

Store take(Session& s, std::int32_t status) {
    Store t;
    t.status = status;
    const KSMTYPE& k = s.s();
    if (k.SCINSTR) t.words.assign(heapElems<std::int32_t>(k.SCINSTR), heapElems<std::int32_t>(k.SCINSTR) + k.SCINSCOUNT);
    if (k.SCNUMBERS) t.nums.assign(heapElems<double>(k.SCNUMBERS), heapElems<double>(k.SCNUMBERS) + k.SCNUMCOUNT);
    // Number of constraints in the store: the generated rows, less the objective, plus a dummy.
    // With 7 rows and an objective this is 7 - 0 - 1 + 0 = 6; with 3 rows, no objective and a
    // dummy it is 3 - 0 - 0 + 1 = 4.
    const std::int32_t m = k.LASTGENROW - k.GENBASE - (k.OBJROW ? 1 : 0) + k.SCDUMMYROW;
    // The row tables are read only when the run ended with status 0; after a failure beg, len and
    // types stay empty.
    for (std::int32_t i = 0; status == 0 && i < m; ++i) {
        t.beg.push_back(heapElems<std::int32_t>(k.SCROWBEG)[i]);
        t.len.push_back(heapElems<std::int32_t>(k.SCROWLEN)[i]);
        t.types += heapElems<char>(k.SCROWTYPE)[i];
    }
    for (std::int32_t i = 0; i < k.LASTGENROW; ++i) t.order.push_back(s.at<std::int32_t>(k.ROWORDER)[i]);
    t.objSense = k.SCOBJSENSE;
    t.objBeg = k.SCOBJBEG;
    t.objLen = k.SCOBJLEN;
    t.dummy = k.SCDUMMYROW;
    for (std::int32_t i = 0; i < k.CONPROPCOUNT; ++i) t.props.push_back(heapElems<std::int32_t>(k.CONPROPROWS)[i]);
    return t;
}

Store parallel(std::int32_t threads, std::int32_t n, std::int32_t obj, std::int32_t cols = 3) {
    Session s;
    model(s, n, obj, cols);
    s.s().OPTIONCOPIES.NTHRDS = threads;
    std::int32_t st = -1;
    SCALARIZEMODEL_P(s.pool(), s.state(), &st);
    Store t = take(s, st);
    RLSSCALARINS(s.pool(), s.state());
    FREECONPROP(s.state());
    return t;
}

Store serial(std::int32_t n, std::int32_t obj, std::int32_t cols = 3) {
    Session s;
    model(s, n, obj, cols);
    std::int32_t st = -1;
    SCALARIZEMODEL(s.pool(), s.state(), &st);
    Store t = take(s, st);
    RLSSCALARINS(s.pool(), s.state());
    FREECONPROP(s.state());
    return t;
}

TEST(ScalarisationDrivers, ObjectiveMovesFirstAndConstraintsFollowInOrder) {
    const Store t = parallel(1, 7, 5);
    ASSERT_EQ(t.status, 0);
    // The objective and row 1 change places: 5 goes to position 1, 1 goes to position 5, and the
    // other rows stay put.
    EXPECT_EQ(t.order, (W{5, 2, 3, 4, 1, 6, 7}));
    EXPECT_EQ(t.objBeg, 0);
    EXPECT_EQ(t.objLen, 7);
    EXPECT_EQ(t.objSense, 1);
    EXPECT_EQ(t.dummy, 0);
    // Row at position i: marker pair, PUSHNUM i-1, PUSHVAR, MULTIPLY.
    for (std::int32_t i = 1; i <= 7; ++i) {
        const std::int32_t r = t.order[static_cast<std::size_t>(i - 1)];
        // Seven words a row. At i = 1 the row is r = 5, which stands for 5 * x3: number index 0,
        // variable index 5 % 3 = 2 counted from 0, and the value 5 in nums[0].
        const W expect{1070, -101, 1062, i - 1, 1063, r % 3, 1003};
        EXPECT_EQ(W(t.words.begin() + 7 * (i - 1), t.words.begin() + 7 * i), expect) << i;
        EXPECT_EQ(t.nums[static_cast<std::size_t>(i - 1)], r);
    }
    // The objective owns words 0 to 6, so the constraint at position i begins at 7 * (i - 1): 7
    // for position 2, 42 for position 7.
    EXPECT_EQ(t.beg, (W{7, 14, 21, 28, 35, 42}));
    EXPECT_EQ(t.len, (W(6, 7)));
    EXPECT_EQ(t.types, "EGLLGL");  // rows 2, 3, 4, 1, 6, 7
    EXPECT_EQ(t.props, (W{3}));
}

TEST(ScalarisationDrivers, SameStoreForEveryThreadCountAndTheSerialDriver) {
    // The objective is in the middle, absent, or the last row, so the reordering is tried at its
    // edges too.
    for (auto [n, obj] : {std::pair{7, 5}, std::pair{40, 0}, std::pair{33, 33}}) {
        const Store one = parallel(1, n, obj);
        ASSERT_EQ(one.status, 0);
        for (std::int32_t threads : {2, 4, 8}) EXPECT_EQ(parallel(threads, n, obj), one) << threads;
        EXPECT_EQ(serial(n, obj), one);
    }
}

TEST(ScalarisationDrivers, DummyObjectiveAndDummyConstraint) {
    for (bool useSerial : {false, true}) {
        const Store empty = useSerial ? serial(0, 0, 2) : parallel(4, 0, 0, 2);
        ASSERT_EQ(empty.status, 0);
        // The dummy objective pushes number index 0, whose value is 0.0. The dummy constraint
        // pushes variable index 2, which equals the column count and so lies one past the real
        // columns 0 and 1.
        EXPECT_EQ(empty.words, (W{1062, 0, 1063, 2}));
        EXPECT_EQ(empty.nums, (std::vector<double>{0.0}));
        EXPECT_EQ(empty.objSense, 1);
        EXPECT_EQ(empty.objBeg, 0);
        EXPECT_EQ(empty.objLen, 2);
        EXPECT_EQ(empty.dummy, 1);
        EXPECT_EQ(empty.beg, (W{2}));
        EXPECT_EQ(empty.types, "E");

        // An objective and no constraints: the dummy constraint comes before the rows.
        const Store objOnly = useSerial ? serial(1, 1) : parallel(2, 1, 1);
        ASSERT_EQ(objOnly.status, 0);
        // With three columns the dummy variable has index 3. Its two words come first and move the
        // objective row to word 2, where objBeg points.
        EXPECT_EQ(objOnly.words, (W{1063, 3, 1070, -101, 1062, 0, 1063, 1, 1003}));
        EXPECT_EQ(objOnly.objBeg, 2);
        EXPECT_EQ(objOnly.dummy, 1);
        EXPECT_EQ(objOnly.beg, (W{0}));
        EXPECT_EQ(objOnly.len, (W{2}));
    }
    // No columns: the dummy constraint is constraint 1, the real ones follow.
    const Store noCols = parallel(2, 3, 0, 0);
    ASSERT_EQ(noCols.status, 0);
    EXPECT_EQ(noCols.dummy, 1);
    EXPECT_EQ(noCols.types.size(), 4u);
    // The dummy objective takes words 0 and 1 and the dummy constraint words 2 and 3, so the first
    // real row begins at word 4.
    EXPECT_EQ(noCols.beg[0], 2);
    EXPECT_EQ(noCols.beg[1], 4);
    EXPECT_EQ(serial(3, 0, 0), noCols);
}

TEST(ScalarisationDrivers, AFailingRowEndsTheRunWithAnEmptyStore) {
    for (std::int32_t threads : {1, 4}) {
        Session s;
        model(s, 9, 0);
        // Row 6 gets code the scalariser refuses, while the eight rows around it stay valid. With
        // four threads some of those may be done by the time row 6 fails, and their words must not
        // remain in the counts.
        s.rowCode(6, Code().op(12));
        s.s().OPTIONCOPIES.NTHRDS = threads;
        std::int32_t st = -1;
        SCALARIZEMODEL_P(s.pool(), s.state(), &st);
        EXPECT_EQ(st, rowscal::BAD_CODE);
        EXPECT_EQ(s.s().SCINSCOUNT, 0);
        EXPECT_EQ(s.s().SCNUMCOUNT, 0);
        EXPECT_EQ(s.s().CONPROPCOUNT, 0);
    }
}

TEST(ScalarisationDrivers, ASetNotYetComputedIsLeftToTheSerialDriver) {
    auto run = [](bool useParallel) {
        Session s;
        model(s, 4, 0);
        const std::int32_t q = s.addSet(5);
        s.at<std::int32_t>(s.s().SETREADY)[q - 1] = 0;
        s.rowCode(2, Code().op(OP_SIZE, q).var(1).op(OP_MUL));
        s.s().OPTIONCOPIES.NTHRDS = 4;
        std::int32_t st = -1;
        if (useParallel) SCALARIZEMODEL_P(s.pool(), s.state(), &st);
        else SCALARIZEMODEL(s.pool(), s.state(), &st);
        Store t = take(s, st);
        RLSSCALARINS(s.pool(), s.state());
        FREECONPROP(s.state());
        return t;
    };
    const Store p = run(true);
    // NEEDS_SET must not reach the caller of the parallel driver. The stores are compared whole,
    // so both drivers must agree on the status as well as on the words.
    EXPECT_NE(p.status, rowscal::NEEDS_SET);
    EXPECT_EQ(p, run(false));
}

TEST(ScalarisationDrivers, InterruptEndsTheRun) {
    Session s;
    model(s, 5, 0);
    testhost::interruptRequested = 1;
    std::int32_t st = -1;
    SCALARIZEMODEL_P(s.pool(), s.state(), &st);
    // Cleared before the checks, because the flag lives in testhost and would otherwise stop the
    // drivers of later tests.
    testhost::interruptRequested = 0;
    EXPECT_EQ(st, 9);
    EXPECT_EQ(s.s().SCINSCOUNT, 0);
}

TEST(ScalarisationDrivers, RowTracesAreWrittenInRowOrder) {
    Session s;
    model(s, 6, 0);
    s.s().TRACELEVEL = 4;
    s.s().OPTIONCOPIES.NTHRDS = 4;
    testhost::clear();
    std::int32_t st = -1;
    SCALARIZEMODEL_P(s.pool(), s.state(), &st);
    ASSERT_EQ(st, 0);
    const std::string& out = testhost::output();
    std::size_t last = 0;
    for (int row = 1; row <= 6; ++row) {
        // The blank after the row number keeps a number from matching a longer one that begins
        // with it. The thread number is left open, since it depends on scheduling.
        const std::size_t at = out.find("(row,thread): " + std::to_string(row) + " ");
        ASSERT_NE(at, std::string::npos) << row;
        EXPECT_GE(at, last);
        last = at;
    }
    EXPECT_NE(out.find(" SCALARIZATION LOOP 1 TIME: "), std::string::npos);
    RLSSCALARINS(s.pool(), s.state());
    FREECONPROP(s.state());
}

}  // namespace
