// The scalar-model store: growth rules, the row-property list, and loading a store filled
// by hand into the solver library, whole and row by row.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/test_host.h"
#include "engine/core/accessors.h"
#include "engine/generate/row_wise_load.h"
#include "engine/generate/variable_types.h"
#include "generate/generated_model.h"

namespace {

using gentest::num;
using gentest::op;
using gentest::var;

TEST(ScalarStore, InstructionsGrowByDoublingWithAFloor) {
    struct Case {
        // The first case meets the floor of 1024. In the second, 990 + 10 = 1000 exceeds 992, so
        // the capacity goes to 2016. In the third, 1000 + 24 fills 1024 exactly and nothing may
        // grow.
        std::int32_t cap, count, n, expected;
    } cases[] = {{0, 0, 10, 1024}, {992, 990, 10, 2016}, {1024, 1000, 24, 1024}};
    for (const Case& c : cases) {
        evaltest::Session s;
        std::int32_t status = -1;
        if (c.cap > 0) {
            // This call only provides a real array to start from. The floor can make it larger
            // than the case wants, so the recorded capacity is set by hand afterwards.
            std::int32_t want = c.cap - s.s().SCINSCAP;
            RESERVESCALARINS(s.pool(), s.state(), &want, &status);
            ASSERT_EQ(status, 0);
            s.s().SCINSCAP = c.cap;  // as a previous growth left it
        }
        s.s().SCINSCOUNT = c.count;
        // Tracing is switched on and the output cleared only after the preparation, so a message
        // seen below comes from the reservation under test.
        s.s().TRACELEVEL = 1;
        testhost::clear();
        RESERVESCALARINS(s.pool(), s.state(), &c.n, &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(s.s().SCINSCAP, c.expected) << c.cap;
        const bool grew = c.count + c.n > c.cap;
        // The comparison with 0 demands that the output begins with the message when the array
        // grew, and that it does not when the words still fitted.
        EXPECT_EQ(testhost::output().find(" SUCCESSFUL SCALAR INS ALLOCATION OF: ") == 0, grew)
            << testhost::output();
        RLSSCALARINS(s.pool(), s.state());
    }
}

TEST(ScalarStore, ConstantsCarryTheirOperandWord) {
    evaltest::Session s;
    // Four words are enough for two PUSHNUM codes and their two operands.
    std::int32_t room = 4, status = -1;
    RESERVESCALARINS(s.pool(), s.state(), &room, &status);
    // The operand is the base plus the position in the constant array: 7 + 0 and 7 + 1. The array
    // itself is still filled from index 0, so -1.0 sits at index 1 and not at 8.
    s.s().SCNUMBASE = 7;
    const double x = 2.5, y = -1.0;
    appendScalarWord(s.state(), scode::PUSHNUM);
    APPENDSCALARNUM(s.pool(), s.state(), &x, &status);
    appendScalarWord(s.state(), scode::PUSHNUM);
    APPENDSCALARNUM(s.pool(), s.state(), &y, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(s.s().SCNUMCAP, 1024);
    EXPECT_EQ(s.s().SCNUMCOUNT, 2);
    const auto* w = heapElems<std::int32_t>(s.s().SCINSTR);
    EXPECT_EQ(w[1], 7);
    EXPECT_EQ(w[3], 8);
    EXPECT_EQ(heapElems<double>(s.s().SCNUMBERS)[1], -1.0);

    // Releasing the store resets its arrays, counts, capacity and constant base, but the objective
    // sense and the dummy-row flag must outlive it. Both get nonzero values here so that a reset
    // would show.
    s.s().SCOBJSENSE = -1;
    s.s().SCDUMMYROW = 1;
    RLSSCALARINS(s.pool(), s.state());
    EXPECT_EQ(s.s().SCINSTR, 0);
    EXPECT_EQ(s.s().SCNUMBERS, 0);
    EXPECT_EQ(s.s().SCINSCOUNT + s.s().SCNUMCOUNT + s.s().SCNUMBASE + s.s().SCINSCAP, 0);
    EXPECT_EQ(s.s().SCOBJSENSE, -1);
    EXPECT_EQ(s.s().SCDUMMYROW, 1);
}

TEST(ScalarStore, InfinityIsPushedAsAConstant) {
    evaltest::Session s;
    const double inf = s.s().BOUNDLIMIT;
    // No reservation comes first, so the call has to make room itself. Each constant costs two
    // words, the code and its operand, which gives four words and a second operand of 1. The limit
    // is stored unchanged, with its sign.
    ASSERT_EQ(appendScalarConstant(s.pool(), s.state(), inf), 0);
    ASSERT_EQ(appendScalarConstant(s.pool(), s.state(), -inf), 0);
    ASSERT_EQ(s.s().SCINSCOUNT, 4);
    const auto* w = heapElems<std::int32_t>(s.s().SCINSTR);
    EXPECT_EQ(w[0], scode::PUSHNUM);
    EXPECT_EQ(w[2], scode::PUSHNUM);
    EXPECT_EQ(w[3], 1);
    EXPECT_EQ(heapElems<double>(s.s().SCNUMBERS)[0], inf);
    EXPECT_EQ(heapElems<double>(s.s().SCNUMBERS)[1], -inf);
    RLSSCALARINS(s.pool(), s.state());
}

TEST(ScalarStore, RowPropertiesGrowTrimAndFree) {
    evaltest::Session s;
    std::int32_t status = -1;
    // Trimming a list that was never filled must leave the capacity at 0.
    TRIMCONPROP(s.state());
    EXPECT_EQ(s.s().CONPROPCAP, 0);
    for (std::int32_t i = 1; i <= 257; ++i) {
        // Odd rows get code 2 and even rows code 1, so the entry for row 3, at index 2, must still
        // hold 2 after the trim.
        const std::int32_t code = i % 2 + 1;
        ADDCONPROP(s.pool(), s.state(), &i, &code, &status);
        ASSERT_EQ(status, 0);
        if (i == 1) {
            EXPECT_EQ(s.s().CONPROPCAP, 256);
        }
    }
    // The first entry allocates 256 places and the 257th doubles them; that entry sits at index
    // 256 and is read back from the grown array.
    EXPECT_EQ(s.s().CONPROPCAP, 512);
    EXPECT_EQ(heapElems<std::int32_t>(s.s().CONPROPROWS)[256], 257);
    // Lowering the count by hand leaves far more room than needed. The trim then cuts the capacity
    // to 32, not to the bare count of 3, and keeps the remaining entries.
    s.s().CONPROPCOUNT = 3;
    TRIMCONPROP(s.state());
    EXPECT_EQ(s.s().CONPROPCAP, 32);
    EXPECT_EQ(heapElems<std::int32_t>(s.s().CONPROPCODES)[2], 2);
    FREECONPROP(s.state());
    EXPECT_EQ(s.s().CONPROPCOUNT + s.s().CONPROPCAP, 0);
    EXPECT_EQ(s.s().CONPROPROWS, 0);
}

TEST(ScalarStore, NewSolverModelReplacesTheModel) {
    gentest::Model m(1, 0);
    // The model constructor has already left a solver model in the session, so the next call has
    // one to replace.
    const std::int64_t first = m.s.s().ZSMODELHANDLE;
    ASSERT_NE(first, 0);
    EXPECT_EQ(NEWSOLVERMODEL(m.s.state()), 0);
    EXPECT_NE(m.s.s().ZSMODELHANDLE, 0);
    // An empty property list makes no call.
    std::int32_t status = -5;
    // The odd starting value shows that the status is written even though there is nothing to
    // send.
    SETCONPROPS(m.s.pool(), m.s.state(), &status);
    EXPECT_EQ(status, 0);
}

TEST(VariableTypes, TypesAndBoundsPerColumn) {
    // The serial and the parallel builder run in turn on the same model, and each must meet the
    // same expectations at every size.
    for (std::int32_t columns : {5, 100, 101}) {
        gentest::Model m(columns, 0);
        const double inf = m.s.s().BOUNDLIMIT;
        m.integer(1);
        m.bounds(1, 0, 1);  // binary
        m.integer(2);
        m.bounds(2, 0, 2);  // integer
        m.bounds(3, 0, -inf);  // free by default
        m.integer(4);
        m.bounds(4, 0, -inf);
        for (auto build : {BUILDVTYPEARRAY, BUILDVTYPEARRAY_P}) {
            std::int32_t status = -1;
            build(m.s.pool(), m.s.state(), &status);
            ASSERT_EQ(status, 0);
            const char* t = heapElems<char>(m.s.s().SCVARTYPE);
            const double* lo = heapElems<double>(m.s.s().SCLOWER);
            const double* up = heapElems<double>(m.s.s().SCUPPER);
            // One letter per column: 1 is binary, 2 and 4 are integer, 3 and 5 are continuous.
            // Integrality alone does not make a B: column 2 has the upper bound 2, and column 4 is
            // free.
            EXPECT_EQ(std::string(t, 5), "BICIC") << columns;
            // The bounds 0 and -inf are the engine's mark for a free variable and must be turned
            // into -inf and inf, for the integer column 4 as well as for column 3.
            EXPECT_EQ(lo[2], -inf);
            EXPECT_EQ(up[2], inf);
            EXPECT_EQ(lo[3], -inf);
            EXPECT_EQ(up[4], inf);
            // The arrays are one longer than the variable count: index columns holds the extra
            // column, continuous from 0 to infinity.
            EXPECT_EQ(t[columns], 'C');  // the dummy column
            EXPECT_EQ(lo[columns], 0.0);
            EXPECT_EQ(up[columns], inf);
            // The integer count includes the binary: columns 1, 2 and 4 make three, of which one
            // is binary.
            EXPECT_EQ(m.s.s().INTVARCOUNT, 3);
            EXPECT_EQ(m.s.s().BINVARCOUNT, 1);
        }
    }
    // Every thread count gives the same arrays.
    gentest::Model wide(1000, 0);
    // Variables 1, 4, ..., 1000 are integer, 334 of them. A binary also needs the bounds 0 and 1,
    // set on 1, 8, 15 and so on; both patterns meet at every 21st variable from 1, which gives 48.
    for (std::int32_t v = 1; v <= 1000; v += 3) wide.integer(v);
    for (std::int32_t v = 1; v <= 1000; v += 7) wide.bounds(v, 0, 1);
    std::string first;
    for (std::int32_t threads : {1, 2, 4, 8}) {
        wide.s.s().OPTIONCOPIES.NTHRDS = threads;
        std::int32_t status = -1;
        BUILDVTYPEARRAY_P(wide.s.pool(), wide.s.state(), &status);
        ASSERT_EQ(status, 0);
        // The length 1001 takes in the dummy column. The run with one thread supplies the string
        // that the later runs are compared with.
        const std::string types(heapElems<char>(wide.s.s().SCVARTYPE), 1001);
        if (first.empty()) first = types;
        EXPECT_EQ(types, first) << threads;
        EXPECT_EQ(wide.s.s().INTVARCOUNT, 334);
        EXPECT_EQ(wide.s.s().BINVARCOUNT, 48);
    }

    // Without variables the dummy column is still built, and it is not counted as integer or
    // binary.
    gentest::Model none(0, 0);
    std::int32_t status = -1;
    BUILDVTYPEARRAY_P(none.s.pool(), none.s.state(), &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(heapElems<char>(none.s.s().SCVARTYPE)[0], 'C');
    EXPECT_EQ(none.s.s().INTVARCOUNT + none.s.s().BINVARCOUNT, 0);
}

// max 3x + 2y  s.t.  x + y <= 4;  x + 3y <= 9;  0 <= x <= 3, y >= 0: x = 3, y = 1.
// The objective is engine row 2, so the load moves it to the first position.
void smallLp(gentest::Model& m) {
    // The rows are written in postfix order with the right-hand side moved into the body, so x + y
    // <= 4 becomes x y + 4 - and is compared with 0. Only x is given bounds; y keeps the default
    // of the model.
    m.bounds(1, 0, 3);
    m.row(1, 1, {var(0), var(1), op(scode::PLUS), num(4), op(scode::MINUS)});
    m.row(2, 2, {num(3), var(0), op(scode::MULTIPLY), num(2), var(1), op(scode::MULTIPLY),
                 op(scode::PLUS)});
    m.row(3, 1, {var(0), num(3), var(1), op(scode::MULTIPLY), op(scode::PLUS), num(9),
                 op(scode::MINUS)});
    m.s.s().OBJROW = 2;
}

TEST(RowWiseLoad, LinearProgramSolves) {
    gentest::Model m(2, 3);
    smallLp(m);
    std::int32_t status = -1;
    loadLinearProgram(m.s.pool(), m.s.state(), &status, gentest::fakeScalariser);
    ASSERT_EQ(status, 0) << m.s.s().ERRFILE;
    // Engine rows 1 and 2 have changed places: the objective leads and the first constraint
    // follows it.
    EXPECT_EQ(m.order(1), 2);
    EXPECT_EQ(m.order(2), 1);
    EXPECT_EQ(m.s.s().SCDUMMYROW, 0);
    EXPECT_EQ(m.s.s().SCINSTR, 0);  // the store is empty again
    const std::vector<double> x = m.solve();
    EXPECT_NEAR(x[0], 3.0, 1e-6);
    EXPECT_NEAR(x[1], 1.0, 1e-6);
}

TEST(ScalarStore, RowPropertiesReachTheirConstraints) {
    gentest::Model m(2, 3);
    smallLp(m);
    std::int32_t status = -1;
    loadLinearProgram(m.s.pool(), m.s.state(), &status, gentest::fakeScalariser);
    ASSERT_EQ(status, 0);
    // Engine row 3 sits at position 3 behind the objective: solver row 1.
    const std::int32_t rows[] = {3, 1}, codes[] = {2, 1};
    // The properties are attached only after the load, because the library needs the constraints
    // to exist before it can set anything on them.
    for (int i = 0; i < 2; ++i) ADDCONPROP(m.s.pool(), m.s.state(), &rows[i], &codes[i], &status);
    SETCONPROPS(m.s.pool(), m.s.state(), &status);
    ASSERT_EQ(status, 0);
    std::int32_t property = 0, row = 1;
    ASSERT_EQ(ZSGETCONSTRAINTPROPERTY(&m.s.s().ZSMODELHANDLE, &row, &property), 0);
    EXPECT_EQ(property, 4);
    row = 0;
    ASSERT_EQ(ZSGETCONSTRAINTPROPERTY(&m.s.s().ZSMODELHANDLE, &row, &property), 0);
    EXPECT_EQ(property, 3);
}

TEST(RowWiseLoad, WithoutObjectiveOrVariablesTheDummiesAreSent) {
    // No objective row: the dummy objective's constant comes first, so the row's own
    // constant is the library's second.
    gentest::Model m(1, 1);
    // The row says x - 2 >= 0. If its operand were not shifted past the dummy objective's
    // constant, it would fetch the wrong number and the bound of 2 tested below could be missed.
    m.row(1, -1, {var(0), num(2), op(scode::MINUS)});
    std::int32_t status = -1;
    loadLinearProgram(m.s.pool(), m.s.state(), &status, gentest::fakeScalariser);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(m.s.s().SCDUMMYROW, 0);
    std::vector<double> x = m.solve();
    // No objective favours a particular point, so only feasibility is checked.
    EXPECT_GE(x[0], 2.0 - 1e-6);

    // Rows without variables: one more row and column, the dummy constraint first.
    gentest::Model e(0, 1);
    // The row reads 1 - 1 <= 0 and uses no variable. The solver still gets one column, and two
    // constraints: the dummy equality at index 0 and this row, of type L, at index 1.
    e.row(1, 1, {num(1), num(1), op(scode::MINUS)});
    loadLinearProgram(e.s.pool(), e.s.state(), &status, gentest::fakeScalariser);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(e.s.s().SCDUMMYROW, 1);
    std::int32_t nv = 0, nc = 0, d[8] = {};
    ASSERT_EQ(ZSGETDIMENSIONS(&e.s.s().ZSMODELHANDLE, &nv, &nc, &d[0], &d[1], &d[2], &d[3],
                              &d[4], &d[5], &d[6], &d[7]),
              0);
    EXPECT_EQ(nv, 1);
    EXPECT_EQ(nc, 2);
    char type = 0, nonlinear = 0;
    double rhs = -1;
    std::int32_t first = 0;
    ASSERT_EQ(ZSGETCONSTRAINTDATAI(&e.s.s().ZSMODELHANDLE, &first, &type, &nonlinear, &rhs), 0);
    EXPECT_EQ(type, 'E');
    std::int32_t second = 1;
    ASSERT_EQ(ZSGETCONSTRAINTDATAI(&e.s.s().ZSMODELHANDLE, &second, &type, &nonlinear, &rhs), 0);
    EXPECT_EQ(type, 'L');
}

TEST(RowWiseLoad, ScalariserFailureEndsTheLoad) {
    gentest::Model m(1, 2);
    m.row(1, 1, {var(0), num(1), op(scode::MINUS)});
    auto failing = [](std::int32_t* pool, KSMTYPE* state, std::int32_t* row, std::int32_t* stage,
                      std::int32_t* property, std::int32_t* rnd, std::int32_t* status) {
        // The row is scalarised normally first and the status overwritten afterwards, so the load
        // has words in its store when row 2 fails.
        gentest::fakeScalariser(pool, state, row, stage, property, rnd, status);
        if (*row == 2) *status = 5;
    };
    std::int32_t status = -1;
    loadLinearProgram(m.s.pool(), m.s.state(), &status, failing);
    // The scalariser's own status is passed on unchanged, ERRINT1 names the engine row, and the
    // store is released on this path too.
    EXPECT_EQ(status, 5);
    EXPECT_EQ(m.s.s().ERRINT1, 2);
    EXPECT_EQ(m.s.s().SCINSTR, 0);

    // An interrupt between rows ends the load as a user interrupt.
    testhost::interruptRequested = 1;
    // The failed load may have left its mark on the solver model, so the next load starts with a
    // new one.
    ASSERT_EQ(NEWSOLVERMODEL(m.s.state()), 0);
    loadLinearProgram(m.s.pool(), m.s.state(), &status, gentest::fakeScalariser);
    // The flag is global to the test host, so it is lowered before the result is checked. The
    // recorded interrupt is cleared too, because the next load has to get as far as the library
    // call.
    testhost::interruptRequested = 0;
    EXPECT_EQ(status, 9);
    m.s.s().INTERRUPTSTATUS = 0;

    // A library refusal names the call.
    ZSDELETEMODEL(&m.s.s().ZSMODELHANDLE);
    loadLinearProgram(m.s.pool(), m.s.state(), &status, gentest::fakeScalariser);
    EXPECT_EQ(status, 7);
    EXPECT_STREQ(m.s.s().ERRFILE, "ZSloadLPInstRowWise");
    EXPECT_NE(m.s.s().ERRINT1, 0);
}

// The parallel driver's layout, filled by hand and loaded in one call:
// min x + y  s.t.  2 - x y <= 0;  0.5 <= x, y <= 10: x = y = sqrt 2.
TEST(ScalarStore, WholeModelLoadOfANonlinearRow) {
    gentest::Model m(2, 2);
    m.bounds(1, 0.5, 10);
    m.bounds(2, 0.5, 10);
    KSMTYPE* st = m.s.state();
    std::int32_t status = -1;
    // The column types and bounds must be built before the load, which takes all three arrays.
    BUILDVTYPEARRAY_P(m.s.pool(), st, &status);
    ASSERT_EQ(status, 0);
    std::int32_t type = 2, n = 2;
    ALLOCARRAY(&type, &n, &st->SCROWBEG, &status);
    n = 2;
    ALLOCARRAY(&type, &n, &st->SCROWLEN, &status);
    type = 1;
    n = 2;
    ALLOCARRAY(&type, &n, &st->SCROWTYPE, &status);
    ASSERT_EQ(gentest::writeRow(m.s.pool(), st, {var(0), var(1), op(scode::PLUS)}), 0);
    st->SCOBJSENSE = 1;
    st->SCOBJBEG = 0;
    // Lengths are taken from the running word count, not from the lists given to writeRow, because
    // it also writes a MARKER at the front. The constraint begins where the objective ended, and
    // its length is the count after it minus that offset.
    st->SCOBJLEN = st->SCINSCOUNT;
    heapElems<std::int32_t>(st->SCROWBEG)[0] = st->SCINSCOUNT;
    ASSERT_EQ(gentest::writeRow(m.s.pool(), st,
                                {num(2), var(0), var(1), op(scode::MULTIPLY), op(scode::MINUS)}),
              0);
    heapElems<std::int32_t>(st->SCROWLEN)[0] = st->SCINSCOUNT - heapElems<std::int32_t>(st->SCROWBEG)[0];
    heapElems<char>(st->SCROWTYPE)[0] = 'L';
    EXPECT_EQ(heapElems<std::int32_t>(st->SCINSTR)[0], scode::MARKER);

    // The two engine rows split into one objective and one constraint. The variable count is 2,
    // which leaves out the dummy column at the end of the type and bound arrays.
    std::int32_t ncons = 1, nobjs = 1, nvars = 2, flag = 0;
    std::int64_t noStart = 0;
    ASSERT_EQ(ZSLOADNLPCODE2(&st->ZSMODELHANDLE, &ncons, &nobjs, &nvars, &st->SCNUMCOUNT,
                             &st->SCOBJSENSE, &st->SCROWTYPE, &st->SCVARTYPE, &st->SCINSTR,
                             &st->SCINSCOUNT, &flag, nullptr, &st->SCNUMBERS, &flag, &noStart,
                             &st->SCOBJBEG, &st->SCOBJLEN, &st->SCROWBEG, &st->SCROWLEN,
                             &st->SCLOWER, &st->SCUPPER),
              0);
    const std::vector<double> x = m.solve();
    // The constraint requires x y >= 2, and the smallest sum under it has x = y.
    EXPECT_NEAR(x[0], std::sqrt(2.0), 1e-4);
    EXPECT_NEAR(x[1], std::sqrt(2.0), 1e-4);
}

}  // namespace
