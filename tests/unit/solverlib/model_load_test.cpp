// Loading models: whole instruction-list models, row-wise loads, and the data loaded beside
// them (names, sets, semicontinuous variables, starts, priorities).
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "load_helpers.h"
#include "solverlib/include/zumra.h"

namespace {

using zstest::List;
using zstest::ModelText;
using zstest::Session;

// All counts start at -1, which no dimension can have, so a field the query leaves unwritten shows
// up as a mismatch instead of passing for a real 0.
struct Dims {
    std::int32_t nvars = -1, ncons = -1, ncones = -1, nz = -1, coneNz = -1, nlpCons = -1,
                 nlpObj = -1, quad = -1, words = -1, constants = -1, objNz = -1;
};

// EXPECT is used because GoogleTest's ASSERT macros return without a value and would not compile
// in a function that returns Dims. The query has to answer ZS_OK after a refused load too:
// ArgumentsAreChecked calls this on a session whose load has just failed.
Dims dims(ZSmodel m) {
    Dims d;
    EXPECT_EQ(ZSgetDimensions(m, &d.nvars, &d.ncons, &d.ncones, &d.nz, &d.coneNz, &d.nlpCons,
                              &d.nlpObj, &d.quad, &d.words, &d.constants, &d.objNz),
              ZS_OK);
    return d;
}

// min x0 + 2 x1 + 3 subject to x0 + x1 >= 1, x0 - x1 <= 2, log(x0) + x1^2 <= 5.
ModelText mixedModel() {
    ModelText m(2, 0.0, 10.0);
    // The start must lie where the rows have values: at (1, 1) the third row gives log(1) + 1 - 5
    // = -4, while x0 = 0 is within the bounds but leaves log(x0) undefined.
    m.start = {1.0, 1.0};
    m.objective(m.list().term(1.0, 0, true).term(2.0, 1).num(3.0).op(ZS_OP_PLUS));
    // Rows are compared with 0, so the right-hand side goes into the list as a subtraction: x0 +
    // x1 >= 1 becomes x0 + x1 - 1 with type 'G'.
    m.row(m.list().var(0).var(1).op(ZS_OP_PLUS).num(1.0).op(ZS_OP_MINUS), 'G');
    m.row(m.list().var(0).var(1).op(ZS_OP_MINUS).num(2.0).op(ZS_OP_MINUS), 'L');
    m.row(m.list()
              .var(0)
              .op(ZS_OP_LN)
              .var(1)
              .num(2.0)
              .op(ZS_OP_POWER)
              .op(ZS_OP_PLUS)
              .num(5.0)
              .op(ZS_OP_MINUS),
          'L');
    return m;
}

TEST(SolverLoad, WholeModelIsStoredAndAnalysed) {
    Session s;
    ModelText m = mixedModel();
    ASSERT_EQ(m.load(s.model), ZS_OK);
    const Dims d = dims(s.model);
    EXPECT_EQ(d.nvars, 2);
    EXPECT_EQ(d.ncons, 3);
    EXPECT_EQ(d.ncones, 0);
    EXPECT_EQ(d.nz, 6);       // the nonlinear row lists both of its columns
    EXPECT_EQ(d.nlpCons, 2);  // x0 and x1 occur nonlinearly in the third row
    EXPECT_EQ(d.nlpObj, 0);
    // The square of x1 is not counted here because its row also holds a logarithm, which makes the
    // whole row general nonlinear.
    EXPECT_EQ(d.quad, 0);
    EXPECT_EQ(d.words, static_cast<std::int32_t>(m.code.size()));
    EXPECT_EQ(d.constants, static_cast<std::int32_t>(m.numbers.size()));
    EXPECT_EQ(d.objNz, 2);

    std::int32_t type = 0;
    ASSERT_EQ(ZSgetInfo(s.model, ZS_IINFO_MODEL_TYPE, &type), ZS_OK);
    EXPECT_EQ(type, ZS_MODELTYPE_NLP);
}

TEST(SolverLoad, ArgumentsAreChecked) {
    // Each case changes a valid mixedModel and names the code the load must then return. The last
    // one is the counterpart to the others: its change has to be accepted.
    struct Case {
        const char* what;
        void (*spoil)(ModelText&);
        std::int32_t rc;
    } cases[] = {
        {"variable type", [](ModelText& m) { m.vartype[1] = 'X'; }, ZS_ERR_INVALID_VARIABLE_TYPE},
        {"row type", [](ModelText& m) { m.contype[0] = 'N'; }, ZS_ERR_INVALID_CONSTRAINT_TYPE},
        {"list past the end", [](ModelText& m) { m.conLength[2] += 1; },
         ZS_ERR_INVALID_ARGUMENT},
        {"negative start", [](ModelText& m) { m.conBegin[1] = -1; }, ZS_ERR_INVALID_ARGUMENT},
        {"column out of range",
         [](ModelText& m) {
             // Offset 3 skips two opening words and the PUSHVAR code; column 7 does not exist
             // beside columns 0 and 1. In the next two cases offset 6 of the second row is the
             // MINUS that joins x0 and x1. With a NOOP in its place x0 and x1 - 2 both remain on
             // the stack, and a list must end with one value.
             m.code[static_cast<std::size_t>(m.conBegin[0]) + 3] = 7;  // PUSHVAR operand
         },
         ZS_ERR_MALFORMED_INSTRUCTIONS},
        {"unknown code",
         [](ModelText& m) { m.code[static_cast<std::size_t>(m.conBegin[1]) + 6] = 999; },
         ZS_ERR_UNKNOWN_INSTRUCTION},
        {"leftover value",
         [](ModelText& m) { m.code[static_cast<std::size_t>(m.conBegin[1]) + 6] = ZS_OP_NOOP; },
         ZS_ERR_MALFORMED_INSTRUCTIONS},
        {"lower case types are accepted", [](ModelText& m) { m.vartype[0] = 'i'; m.contype[0] = 'g'; },
         ZS_OK},
    };
    for (const auto& c : cases) {
        // A new session and a new model text per case keep one case's damage out of the next.
        Session s;
        ModelText m = mixedModel();
        c.spoil(m);
        EXPECT_EQ(m.load(s.model), c.rc) << c.what;
        if (c.rc != ZS_OK) {
            // A failed load leaves no model.
            EXPECT_EQ(dims(s.model).ncons, 0) << c.what;
        }
    }
    Session s;
    ModelText m = mixedModel();
    // The call announces 3 rows, 2 objectives and 2 columns, in that order. There is one sense per
    // objective, so the array is as long as the announced count.
    const std::int32_t two[2] = {ZS_MIN, ZS_MIN};
    EXPECT_EQ(ZSloadNLPCode(s.model, 3, 2, 2, 0, two, m.contype.data(), nullptr, m.code.data(),
                            static_cast<std::int32_t>(m.code.size()), nullptr, m.numbers.data(),
                            nullptr, &m.objBegin, &m.objLength, m.conBegin.data(),
                            m.conLength.data(), nullptr, nullptr),
              ZS_ERR_INVALID_ARGUMENT);
}

TEST(SolverLoad, NumericErrorAtTheStartNamesTheRow) {
    // log(x0 - 2) at x0 = 1 has no value.
    Session s;
    ModelText m = mixedModel();
    // The row is appended behind the three of mixedModel, so its index is 3. Rows 0 to 2 have
    // values at the start, which leaves 3 as the one right answer.
    m.row(m.list().var(0).num(2.0).op(ZS_OP_MINUS).op(ZS_OP_LN), 'L');
    EXPECT_EQ(m.load(s.model), ZS_ERR_NUMERIC);
    std::int32_t row = -5;
    ASSERT_EQ(ZSgetErrorRowIndex(s.model, &row), ZS_OK);
    EXPECT_EQ(row, 3);

    // Moving the start into the function's domain loads the same model.
    m.start = {3.0, 1.0};
    // The same session takes a new load after a failed one. At x0 = 3 the added row gives log(1) =
    // 0, and the success also clears the stored error row, so asking for it becomes an error.
    EXPECT_EQ(m.load(s.model), ZS_OK);
    EXPECT_EQ(ZSgetErrorRowIndex(s.model, &row), ZS_ERR_NOT_AVAILABLE);
}

TEST(SolverLoad, LargeModelReportsTheFirstFailingRow) {
    // Enough rows to be analysed on several threads; rows 2500 and 2700 have no value.
    Session s;
    ModelText m(2, 0.0, 10.0);
    m.start = {1.0, 1.0};
    for (int i = 0; i < 3000; ++i) {
        const double shift = i == 2500 || i == 2700 ? 5.0 : 0.5;
        m.row(m.list().var(i % 2).num(shift).op(ZS_OP_MINUS).op(ZS_OP_SQRT).num(3.0).op(ZS_OP_MINUS),
              'L');
    }
    EXPECT_EQ(m.load(s.model), ZS_ERR_NUMERIC);
    std::int32_t row = 0;
    ASSERT_EQ(ZSgetErrorRowIndex(s.model, &row), ZS_OK);
    // The lowest failing index must be reported whichever thread meets its failure first. With a
    // single bad row, an answer that depends on thread timing would go unnoticed.
    EXPECT_EQ(row, 2500);
    m.start = {6.0, 6.0};
    ASSERT_EQ(m.load(s.model), ZS_OK);
    EXPECT_EQ(dims(s.model).nlpCons, 3000);
}

TEST(SolverLoad, NumericErrorInTheObjectiveIsRowMinusOne) {
    Session s;
    // The bounds reach down to -10 so that the start -4 is kept. With a lower bound of 0 it would
    // be moved to 0, where the root has a value.
    ModelText m(1, -10.0, 10.0);
    m.start = {-4.0};
    m.objective(m.list().var(0).op(ZS_OP_SQRT));
    EXPECT_EQ(m.load(s.model), ZS_ERR_NUMERIC);
    std::int32_t row = 0;
    ASSERT_EQ(ZSgetErrorRowIndex(s.model, &row), ZS_OK);
    EXPECT_EQ(row, -1);
}

TEST(SolverLoad, StartIsMovedIntoTheBounds) {
    // Without a start, 0 moved into [1, 5] is 1, where log(x - 0.5) has a value.
    Session s;
    ModelText m(1, 1.0, 5.0);
    // Left at 0, the column would give log(-0.5) and a numeric error, so the ZS_OK below shows
    // that the move comes before the evaluation.
    m.row(m.list().var(0).num(0.5).op(ZS_OP_MINUS).op(ZS_OP_LN), 'L');
    ASSERT_EQ(m.load(s.model), ZS_OK);
    double x = 0;
    ASSERT_EQ(ZSgetVarStartPoint(s.model, &x), ZS_OK);
    EXPECT_EQ(x, 1.0);
}

TEST(SolverLoad, RowUndefinedOnABoundLoadsWhereTheSolveBegins) {
    // 1/x at the start x = 0 has no value, but a little inside the bound, where the
    // nonlinear solvers begin, it has: the model loads, its start as given.
    Session s;
    ModelText m(1, 0.0, 4.0);
    m.objective(m.list().num(1.0).var(0).op(ZS_OP_DIVIDE));
    ASSERT_EQ(m.load(s.model), ZS_OK);
    double x = -1;
    ASSERT_EQ(ZSgetVarStartPoint(s.model, &x), ZS_OK);
    EXPECT_EQ(x, 0.0);
    // ln(x - 2) has no value in [0, 1] at all.
    ModelText n(1, 0.0, 1.0);
    // On [0, 1] the argument x - 2 runs from -2 to -1, so stepping inside the bounds cannot help
    // here as it did for 1/x.
    n.objective(n.list().var(0).num(2.0).op(ZS_OP_MINUS).op(ZS_OP_LN));
    EXPECT_EQ(n.load(s.model), ZS_ERR_NUMERIC);
}

// The row-wise load as the engine drives it for a linear model.
struct RowWise {
    ZSmodel model;
    // Written by the library with the objective and with each row. The linear test expects 0 for a
    // row that is already a plain sum and 1 for the row whose bracket is multiplied out.
    std::int32_t work = 0;
    std::int32_t numbers = 0;  // constants handed over so far

    // Constants collect in one pool for the whole model, so operands go on counting across calls:
    // after {3, 2} and {5}, the values {2, 1} are constants 3 and 4.
    std::int32_t addNumbers(std::vector<double> values) {
        numbers += static_cast<std::int32_t>(values.size());
        return ZSaddLRWNumbers(model, static_cast<std::int32_t>(values.size()), values.data(), 0);
    }
    std::int32_t constraint(char type, const std::vector<std::int32_t>& words) {
        return ZSaddLRWconstraint(model, type, static_cast<std::int32_t>(words.size()),
                                  words.data(), &work);
    }
};

TEST(SolverLoad, RowWiseLoadOfALinearModel) {
    Session s;
    const char types[2] = {'C', 'I'};
    const double lo[2] = {0.0, 0.0}, hi[2] = {4.0, 3.0};
    ASSERT_EQ(ZSloadLPInstRowWise(s.model, 2, 1, 2, types, nullptr, nullptr, lo, hi), ZS_OK);
    RowWise rw{s.model};
    // Objective: maximise 3 x0 + 2 x1 (constants 0 and 1).
    ASSERT_EQ(rw.addNumbers({3.0, 2.0}), ZS_OK);
    // 1062 pushes the constant whose index follows, 1063 the column, 1003 multiplies and 1001
    // adds. The stack goes from 3, x0 to 3 x0, then takes 2, x1, which become 2 x1, and the last
    // word sums the two products.
    const std::vector<std::int32_t> obj = {1070, -101, 1062, 0, 1063, 0, 1003,
                                           1062, 1, 1063, 1, 1003, 1001};
    ASSERT_EQ(ZSaddLRWobjective(s.model, ZS_MAX, static_cast<std::int32_t>(obj.size()),
                                obj.data(), &rw.work),
              ZS_OK);
    // x0 + x1 - 5 <= 0: its constant is the third of the model (operand 2).
    ASSERT_EQ(rw.addNumbers({5.0}), ZS_OK);
    ASSERT_EQ(rw.constraint('L', {1070, -101, 1063, 0, 1063, 1, 1001, 1062, 2, 1002}), ZS_OK);
    EXPECT_EQ(rw.work, 0);
    // 2 (x0 - 1) >= 0 folds to 2 x0 - 2.
    ASSERT_EQ(rw.addNumbers({2.0, 1.0}), ZS_OK);
    // The stack holds 2, x0 and 1; 1002 turns the last two into x0 - 1 and 1003 multiplies by 2.
    // The folded constant -2 changes sign on its way to the right-hand side, hence rhs[1] = 2.
    ASSERT_EQ(rw.constraint('G', {1070, -101, 1062, 3, 1063, 0, 1062, 4, 1002, 1003}), ZS_OK);
    EXPECT_EQ(rw.work, 1);
    ASSERT_EQ(ZSbuildLRWModel(s.model), ZS_OK);

    std::int32_t sense = 0;
    double constant = -1, cost[2], rhs[2];
    char rowType[2];
    ASSERT_EQ(ZSgetLPData(s.model, &sense, &constant, cost, rhs, rowType, nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr),
              ZS_OK);
    EXPECT_EQ(sense, ZS_MAX);
    EXPECT_EQ(constant, 0.0);
    EXPECT_EQ(cost[0], 3.0);
    EXPECT_EQ(cost[1], 2.0);
    EXPECT_EQ(rhs[0], 5.0);
    EXPECT_EQ(rhs[1], 2.0);
    EXPECT_EQ(rowType[0], 'L');
    EXPECT_EQ(rowType[1], 'G');
    char vt[2];
    ZSgetVarType(s.model, vt);
    EXPECT_EQ(vt[1], 'I');
}

TEST(SolverLoad, RowWiseLoadRefusesRowsThatAreNotAffine) {
    struct Case {
        const char* what;
        // Operands after 1062 index the constants 2.0 and -1.0 added below. The "constant
        // arithmetic" row computes 2 * 2 = 4 and subtracts it from x0, so it stays affine although
        // it contains a multiplication.
        std::vector<std::int32_t> words;
        std::int32_t rc;
    } cases[] = {
        {"product of columns", {1070, -101, 1063, 0, 1063, 1, 1003}, ZS_ERR_NONLINEAR_IN_LINEAR_LOAD},
        {"square", {1070, -101, 1063, 0, 1077}, ZS_ERR_NONLINEAR_IN_LINEAR_LOAD},
        {"exponential", {1070, -101, 1063, 0, 1030}, ZS_ERR_NONLINEAR_IN_LINEAR_LOAD},
        {"constant arithmetic", {1070, -101, 1063, 0, 1062, 0, 1062, 0, 1003, 1002}, ZS_OK},
        {"log of a negative constant", {1070, -101, 1063, 0, 1062, 1, 1021, 1001},
         ZS_ERR_NUMERIC},
    };
    for (const auto& c : cases) {
        Session s;
        ASSERT_EQ(ZSloadLPInstRowWise(s.model, 1, 1, 2, nullptr, nullptr, nullptr, nullptr,
                                      nullptr),
                  ZS_OK);
        RowWise rw{s.model};
        ASSERT_EQ(rw.addNumbers({2.0, -1.0}), ZS_OK);
        EXPECT_EQ(rw.constraint('L', c.words), c.rc) << c.what;
        // The logarithm is taken of the constant -1, so this row fails on its value and not on its
        // form, and the failing row's index can be asked for.
        if (c.rc == ZS_ERR_NUMERIC) {
            std::int32_t row = -5;
            ASSERT_EQ(ZSgetErrorRowIndex(s.model, &row), ZS_OK);
            EXPECT_EQ(row, 0);
        }
    }
}

TEST(SolverLoad, RowWiseDummyObjectiveAndCounts) {
    // The engine's form for a model without an objective: constant 0 pushed as the objective.
    Session s;
    ASSERT_EQ(ZSloadLPInstRowWise(s.model, 1, 1, 1, nullptr, nullptr, nullptr, nullptr, nullptr),
              ZS_OK);
    const double zero = 0.0;
    ASSERT_EQ(ZSaddLRWNumbers(s.model, 1, &zero, 0), ZS_OK);
    const std::int32_t obj[2] = {1062, 0};
    std::int32_t work = 0;
    ASSERT_EQ(ZSaddLRWobjective(s.model, ZS_MIN, 2, obj, &work), ZS_OK);
    // The refused build leaves the load open: the row that follows is still accepted and the
    // second build succeeds.
    EXPECT_EQ(ZSbuildLRWModel(s.model), ZS_ERR_INVALID_ARGUMENT);  // one row announced
    const std::int32_t dummy[2] = {1063, 0};
    ASSERT_EQ(ZSaddLRWconstraint(s.model, 'E', 2, dummy, &work), ZS_OK);
    EXPECT_EQ(ZSaddLRWconstraint(s.model, 'E', 2, dummy, &work), ZS_ERR_INVALID_INDEX);
    EXPECT_EQ(ZSaddLRWNumbers(s.model, 1, &zero, 1), ZS_ERR_INVALID_ARGUMENT);
    ASSERT_EQ(ZSbuildLRWModel(s.model), ZS_OK);
    EXPECT_EQ(ZSaddLRWconstraint(s.model, 'E', 2, dummy, &work), ZS_ERR_NOT_LOADED);
    const Dims d = dims(s.model);
    EXPECT_EQ(d.ncons, 1);
    EXPECT_EQ(d.nz, 1);
    EXPECT_EQ(d.objNz, 0);
}

TEST(SolverLoad, SetsSemicontinuousStartsAndPriorities) {
    Session s;
    ModelText m(4, 0.0, 10.0);
    m.objective(m.list().term(1.0, 0, true).term(1.0, 1).term(1.0, 2).term(1.0, 3));
    ASSERT_EQ(m.load(s.model), ZS_OK);

    const char types[2] = {ZS_SET_SOS1, ZS_SET_CARD};
    // Set 0 covers columns {0, 1} and set 1, from position 2 on, columns {1, 2, 3}; column 1 may
    // belong to both. The limit of 2 is for the cardinality set.
    const std::int32_t cards[2] = {0, 2}, begins[2] = {0, 2}, counts[2] = {2, 3};
    const std::int32_t members[5] = {0, 1, 1, 2, 3};
    ASSERT_EQ(ZSloadSETSData(s.model, 2, types, cards, begins, counts, members, nullptr), ZS_OK);
    std::int32_t nsets = 0, nmembers = 0;
    ASSERT_EQ(ZSgetSETSData(s.model, &nsets, &nmembers, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr),
              ZS_OK);
    EXPECT_EQ(nsets, 2);
    EXPECT_EQ(nmembers, 5);
    char gotTypes[2];
    std::int32_t gotCards[2], gotCounts[2], gotBegins[2], gotMembers[5];
    double weights[5];
    ZSgetSETSData(s.model, &nsets, &nmembers, gotTypes, gotCards, gotCounts, gotBegins,
                  gotMembers, weights);
    EXPECT_EQ(gotTypes[1], ZS_SET_CARD);
    EXPECT_EQ(gotCards[1], 2);
    // The query returns counts before begins, the reverse of the load's order. The second set
    // begins at 2 and has 3 members, so a swapped pair would be noticed.
    EXPECT_EQ(gotBegins[1], 2);
    EXPECT_EQ(gotMembers[4], 3);
    EXPECT_EQ(weights[2], 1.0);  // default weights count from 1 in each set
    EXPECT_EQ(weights[4], 3.0);
    const std::int32_t bad[2] = {0, 9};
    EXPECT_EQ(ZSloadSETSData(s.model, 1, types, cards, begins, counts, bad, nullptr),
              ZS_ERR_INVALID_INDEX);

    const std::int32_t sc[1] = {2};
    const double scLo[1] = {2.0}, scHi[1] = {8.0};
    ASSERT_EQ(ZSloadSemiContData(s.model, 1, sc, scLo, scHi), ZS_OK);
    std::int32_t nsc = 0, scIdx = 0;
    double gotLo = 0, gotHi = 0;
    ASSERT_EQ(ZSgetSemiContData(s.model, &nsc, &scIdx, &gotLo, &gotHi), ZS_OK);
    EXPECT_EQ(nsc, 1);
    EXPECT_EQ(scIdx, 2);
    EXPECT_EQ(gotLo, 2.0);
    EXPECT_EQ(gotHi, 8.0);
    const double inverted[1] = {9.0};
    EXPECT_EQ(ZSloadSemiContData(s.model, 1, sc, inverted, scHi), ZS_ERR_INVALID_ARGUMENT);

    // Indices and values are paired by position: column 3 gets 7 and column 1 gets 20, which is
    // cut to 10. Column 0 is not listed and reads 0.
    const std::int32_t idx[2] = {3, 1};
    const double vals[2] = {7.0, 20.0};
    ASSERT_EQ(ZSloadVarStartPointPartial(s.model, 2, idx, vals), ZS_OK);
    double start[4];
    ZSgetVarStartPoint(s.model, start);
    EXPECT_EQ(start[0], 0.0);
    EXPECT_EQ(start[1], 10.0);  // moved into the bounds
    EXPECT_EQ(start[3], 7.0);
    const std::int32_t outside[1] = {4};
    EXPECT_EQ(ZSloadVarStartPointPartial(s.model, 1, outside, vals), ZS_ERR_INVALID_INDEX);

    const std::int32_t prio[4] = {0, 5, 1, 9};
    ASSERT_EQ(ZSloadVarPriorities(s.model, prio), ZS_OK);
    std::int32_t got[4];
    ZSgetVarPriorities(s.model, got);
    EXPECT_EQ(got[3], 9);
}

TEST(SolverLoad, ConstraintProperties) {
    Session s;
    ModelText m = mixedModel();
    ASSERT_EQ(m.load(s.model), ZS_OK);
    std::int32_t p = 0;
    // A row without a property answers with its own error code, so a caller has to look at the
    // return code before using p.
    EXPECT_EQ(ZSgetConstraintProperty(s.model, 0, &p), ZS_ERR_NO_PROPERTY);
    ASSERT_EQ(ZSsetConstraintProperty(s.model, 2, 3), ZS_OK);
    ASSERT_EQ(ZSgetConstraintProperty(s.model, 2, &p), ZS_OK);
    EXPECT_EQ(p, 3);
    EXPECT_EQ(ZSsetConstraintProperty(s.model, 3, 1), ZS_ERR_INVALID_INDEX);
}

}  // namespace
