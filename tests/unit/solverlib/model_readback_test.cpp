// Reading a loaded model back: linear part, quadratic and nonlinear structure, instruction
// lists and names.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "load_helpers.h"
#include "solverlib/include/zumra.h"

namespace {

using zstest::ModelText;
using zstest::Session;

// min 2 x0 - x2 + 1.5 x0^2 + x0 x1 + 4
//   r0: x0 + 3 x1 - 6 <= 0      r1: 2 x2 + x1 x2 - 1 >= 0      r2: exp(x1) + x2 - 3 = 0
ModelText readbackModel() {
    ModelText m(3, -5.0, 5.0);
    m.start = {1.0, 1.0, 1.0};
    // Operators follow their operands, and each PLUS folds the newest part into the running sum.
    // x0 stands in a linear term, a square and a product, so the readback has to split one column
    // between the cost vector and the quadratic terms.
    m.objective(m.list()
                    .term(2.0, 0, true)
                    .term(-1.0, 2)
                    .num(1.5)
                    .var(0)
                    .op(ZS_OP_SQR)
                    .op(ZS_OP_MULTIPLY)
                    .op(ZS_OP_PLUS)
                    .var(0)
                    .var(1)
                    .op(ZS_OP_MULTIPLY)
                    .op(ZS_OP_PLUS)
                    .num(4.0)
                    .op(ZS_OP_PLUS));
    m.row(m.list().term(1.0, 0, true).term(3.0, 1).num(6.0).op(ZS_OP_MINUS), 'L');
    m.row(m.list()
              .term(2.0, 2, true)
              .var(1)
              .var(2)
              .op(ZS_OP_MULTIPLY)
              .op(ZS_OP_PLUS)
              .num(1.0)
              .op(ZS_OP_MINUS),
          'G');
    m.row(m.list().var(1).op(ZS_OP_EXP).var(2).op(ZS_OP_PLUS).num(3.0).op(ZS_OP_MINUS), 'E');
    return m;
}

TEST(SolverReadback, LinearPartColumnWise) {
    Session s;
    ASSERT_EQ(readbackModel().load(s.model), ZS_OK);
    std::int32_t nz = 0;
    ZSgetDimensions(s.model, nullptr, nullptr, nullptr, &nz, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr);
    // This has to stop the test on a mismatch, because values and rows below have room for exactly
    // six entries.
    ASSERT_EQ(nz, 6);  // r0: x0 x1; r1: x1 x2; r2: x1 x2

    std::int32_t sense = 0;
    double constant = 0, cost[3], rhs[3], lo[3], hi[3], values[6];
    char types[3];
    // One start more than there are columns: the last one, 6, is the entry count, so column j ends
    // where column j + 1 begins.
    std::int32_t start[4], length[3], rows[6];
    ASSERT_EQ(ZSgetLPData(s.model, &sense, &constant, cost, rhs, types, start, length, values,
                          rows, lo, hi),
              ZS_OK);
    EXPECT_EQ(sense, ZS_MIN);
    EXPECT_EQ(constant, 4.0);
    EXPECT_EQ(cost[0], 2.0);
    // x1 occurs in the objective only within x0 x1. That product is reported with the quadratic
    // terms and leaves the linear cost at 0.
    EXPECT_EQ(cost[1], 0.0);
    EXPECT_EQ(cost[2], -1.0);
    EXPECT_EQ(rhs[0], 6.0);
    // r1 is quadratic, not general nonlinear, so its constant still moves: -1 on the left becomes
    // 1 on the right.
    EXPECT_EQ(rhs[1], 1.0);
    EXPECT_EQ(rhs[2], 0.0);  // a nonlinear row keeps everything on its left side
    EXPECT_EQ(std::string(types, 3), "LGE");
    EXPECT_EQ(lo[1], -5.0);
    EXPECT_EQ(hi[2], 5.0);

    const std::vector<std::int32_t> wantStart = {0, 1, 4, 6};
    // Column x0 owns entry 0, x1 entries 1 to 3 and x2 entries 4 and 5, with rows ascending inside
    // a column. x2 has coefficient 2 in r1, from its linear term beside x1 x2, and 1 in r2, where
    // it is simply added to exp(x1).
    const std::vector<std::int32_t> wantRows = {0, 0, 1, 2, 1, 2};
    // x1 in r1 and r2 and x2 in r2 occur only nonlinearly there: coefficient 0.
    const std::vector<double> wantValues = {1.0, 3.0, 0.0, 0.0, 2.0, 1.0};
    EXPECT_EQ(std::vector<std::int32_t>(start, start + 4), wantStart);
    EXPECT_EQ(std::vector<std::int32_t>(rows, rows + 6), wantRows);
    EXPECT_EQ(std::vector<double>(values, values + 6), wantValues);
    EXPECT_EQ(length[1], 3);
}

TEST(SolverReadback, RowsOneByOne) {
    Session s;
    ASSERT_EQ(readbackModel().load(s.model), ZS_OK);
    // The flag is preset to 9 because both 0 and 1 are real answers; the 0 expected for r0 must
    // come from the call.
    char type = 0, nonlinear = 9;
    double rhs = 0;
    std::int32_t nnz = 0, cols[3];
    double vals[3];
    ASSERT_EQ(ZSgetLPConstraintDatai(s.model, 0, &type, &rhs, &nnz, cols, vals), ZS_OK);
    EXPECT_EQ(type, 'L');
    EXPECT_EQ(rhs, 6.0);
    ASSERT_EQ(nnz, 2);
    EXPECT_EQ(cols[1], 1);
    EXPECT_EQ(vals[1], 3.0);
    ASSERT_EQ(ZSgetConstraintDatai(s.model, 0, &type, &nonlinear, &rhs), ZS_OK);
    EXPECT_EQ(nonlinear, 0);
    ASSERT_EQ(ZSgetConstraintDatai(s.model, 2, &type, &nonlinear, &rhs), ZS_OK);
    EXPECT_EQ(nonlinear, 1);
    EXPECT_EQ(ZSgetLPConstraintDatai(s.model, 3, &type, &rhs, &nnz, cols, vals),
              ZS_ERR_INVALID_INDEX);
}

TEST(SolverReadback, RowsInOneCall) {
    Session s;
    ASSERT_EQ(readbackModel().load(s.model), ZS_OK);
    // The same entries as row by row, one row after another.
    std::vector<std::int32_t> wantCols;
    std::vector<double> wantValues;
    std::vector<std::int32_t> wantCounts;
    for (std::int32_t i = 0; i < 3; ++i) {
        std::int32_t nnz = 0, cols[3];
        double vals[3];
        ASSERT_EQ(ZSgetLPConstraintDatai(s.model, i, nullptr, nullptr, &nnz, cols, vals), ZS_OK);
        wantCounts.push_back(nnz);
        wantCols.insert(wantCols.end(), cols, cols + nnz);
        wantValues.insert(wantValues.end(), vals, vals + nnz);
    }
    // The sizes used below rest on this: six entries for all rows, four for the last two, and an
    // offset of 2 to skip row 0.
    ASSERT_EQ(wantCounts, (std::vector<std::int32_t>{2, 2, 2}));
    std::vector<std::int32_t> counts(3, -1), cols(6, -1);
    std::vector<double> values(6, -1.0);
    // Counts and entries can be fetched in separate calls, so a caller can size its buffers from
    // the first before making the second.
    ASSERT_EQ(ZSgetLPConstraintDataRange(s.model, 0, 3, counts.data(), nullptr, nullptr), ZS_OK);
    EXPECT_EQ(counts, wantCounts);
    ASSERT_EQ(ZSgetLPConstraintDataRange(s.model, 0, 3, nullptr, cols.data(), values.data()), ZS_OK);
    EXPECT_EQ(cols, wantCols);
    EXPECT_EQ(values, wantValues);
    // Rows 1 and 2 only; the nonlinear row 2 lists x1 with coefficient 0.
    std::vector<std::int32_t> tail(4, -1);
    std::vector<double> tailValues(4, -1.0);
    // Output begins at index 0 of the buffers, not at the position the rows have in the full
    // model. The expected part therefore starts behind row 0's two entries.
    ASSERT_EQ(ZSgetLPConstraintDataRange(s.model, 1, 2, counts.data(), tail.data(), tailValues.data()), ZS_OK);
    EXPECT_EQ(tail, std::vector<std::int32_t>(wantCols.begin() + 2, wantCols.end()));
    EXPECT_EQ(tailValues, std::vector<double>(wantValues.begin() + 2, wantValues.end()));
    EXPECT_EQ(tailValues[2], 0.0);
    // Nothing to read is no error; a range beyond the rows is.
    EXPECT_EQ(ZSgetLPConstraintDataRange(s.model, 3, 0, nullptr, nullptr, nullptr), ZS_OK);
    // The pair {2, 2} would run on to row 3. {4, 0} is refused even though it asks for no rows: a
    // first row of 3, one past the last, is the highest allowed.
    for (const auto& [first, count] : {std::pair{-1, 1}, std::pair{2, 2}, std::pair{0, -1}, std::pair{4, 0}})
        EXPECT_EQ(ZSgetLPConstraintDataRange(s.model, first, count, counts.data(), nullptr, nullptr),
                  ZS_ERR_INVALID_INDEX)
            << first << " " << count;
}

TEST(SolverReadback, RowTypesAndRightHandSidesOfARange) {
    Session s;
    ASSERT_EQ(readbackModel().load(s.model), ZS_OK);
    std::vector<double> wantRhs(3);
    std::vector<char> wantTypes(3);
    ASSERT_EQ(ZSgetLPData(s.model, nullptr, nullptr, nullptr, wantRhs.data(), wantTypes.data(), nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr),
              ZS_OK);
    for (const auto& [first, count] : {std::pair{0, 3}, std::pair{1, 2}, std::pair{2, 1}, std::pair{3, 0}}) {
        // The filler -7 is none of the real right-hand sides 6, 1 and 0, so counting it afterwards
        // shows how many places were left alone. For the range {1, 2} two places are written and
        // one -7 must remain.
        std::vector<double> rhs(3, -7.0);
        std::vector<char> types(3, '?');
        ASSERT_EQ(ZSgetLPDataRange(s.model, first, count, rhs.data(), types.data()), ZS_OK);
        EXPECT_EQ(std::vector<double>(rhs.begin(), rhs.begin() + count),
                  std::vector<double>(wantRhs.begin() + first, wantRhs.begin() + first + count));
        EXPECT_EQ(std::vector<char>(types.begin(), types.begin() + count),
                  std::vector<char>(wantTypes.begin() + first, wantTypes.begin() + first + count));
        EXPECT_EQ(std::count(rhs.begin() + count, rhs.end(), -7.0), 3 - count) << "writes past its rows";
        // Either may be left out.
        ASSERT_EQ(ZSgetLPDataRange(s.model, first, count, nullptr, types.data()), ZS_OK);
        ASSERT_EQ(ZSgetLPDataRange(s.model, first, count, rhs.data(), nullptr), ZS_OK);
    }
    // Bad ranges are refused even with no output requested, so the range check does not depend on
    // the pointers.
    for (const auto& [first, count] : {std::pair{-1, 1}, std::pair{2, 2}, std::pair{0, -1}, std::pair{4, 0}})
        EXPECT_EQ(ZSgetLPDataRange(s.model, first, count, nullptr, nullptr), ZS_ERR_INVALID_INDEX)
            << first << " " << count;
}

TEST(SolverReadback, QuadraticTerms) {
    Session s;
    ASSERT_EQ(readbackModel().load(s.model), ZS_OK);
    std::int32_t quad = 0;
    ZSgetDimensions(s.model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    &quad, nullptr, nullptr, nullptr);
    ASSERT_EQ(quad, 3);  // 1.5 x0^2 and x0 x1 in the objective, x1 x2 in r1
    std::int32_t rows[3], v1[3], v2[3];
    double coef[3];
    ASSERT_EQ(ZSgetQCData(s.model, rows, v1, v2, coef), ZS_OK);
    // A square is 0.5 * coef * x^2: 1.5 x0^2 reads 3.
    EXPECT_EQ(rows[0], -1);
    EXPECT_EQ(v1[0], 0);
    EXPECT_EQ(v2[0], 0);
    EXPECT_EQ(coef[0], 3.0);
    // Row -1 stands for the objective, whose terms come ahead of those of the rows here. The
    // product x0 x1 keeps its coefficient 1; the doubling applies to squares.
    EXPECT_EQ(rows[1], -1);
    EXPECT_EQ(v2[1], 1);
    EXPECT_EQ(coef[1], 1.0);
    EXPECT_EQ(rows[2], 1);
    EXPECT_EQ(v1[2], 1);
    EXPECT_EQ(v2[2], 2);

    std::int32_t n = 0;
    ASSERT_EQ(ZSgetQCDatai(s.model, 1, &n, v1, v2, coef), ZS_OK);
    EXPECT_EQ(n, 1);
    // A row without quadratic terms is a valid request that yields a count of 0. The arrays may
    // still hold the previous row's term, so n has to be read first.
    ASSERT_EQ(ZSgetQCDatai(s.model, 0, &n, v1, v2, coef), ZS_OK);
    EXPECT_EQ(n, 0);
    ASSERT_EQ(ZSgetQCDatai(s.model, -1, &n, v1, v2, coef), ZS_OK);
    EXPECT_EQ(n, 2);
}

TEST(SolverReadback, NonlinearStructure) {
    Session s;
    ASSERT_EQ(readbackModel().load(s.model), ZS_OK);
    std::int32_t nlp = 0, nlpObj = -1;
    ZSgetDimensions(s.model, nullptr, nullptr, nullptr, nullptr, nullptr, &nlp, &nlpObj, nullptr,
                    nullptr, nullptr, nullptr);
    EXPECT_EQ(nlp, 1);     // x1 in r2 (r1 is quadratic, x2 is linear in r2)
    EXPECT_EQ(nlpObj, 0);  // the objective is quadratic, not general

    std::int32_t start[4], length[3], rows[1], nobj = -1;
    char rowFlags[3], colFlags[3];
    ASSERT_EQ(ZSgetNLPData(s.model, start, length, rows, &nobj, nullptr, rowFlags, colFlags),
              ZS_OK);
    // Starts work as in the linear part: x1 owns the entry from 0 to 1, while x0 has 0 to 0 and x2
    // has 1 to 1, both empty.
    EXPECT_EQ(std::vector<std::int32_t>(start, start + 4), (std::vector<std::int32_t>{0, 0, 1, 1}));
    EXPECT_EQ(length[1], 1);
    EXPECT_EQ(rows[0], 2);
    EXPECT_EQ(nobj, 0);
    // The quadratic r1 is not flagged, just r2 with its exponential. x2 also occurs in r2, but
    // linearly, so its column flag stays 0.
    EXPECT_EQ(std::vector<char>(rowFlags, rowFlags + 3), (std::vector<char>{0, 0, 1}));
    EXPECT_EQ(std::vector<char>(colFlags, colFlags + 3), (std::vector<char>{0, 1, 0}));
}

TEST(SolverReadback, NonlinearObjective) {
    Session s;
    // The lower bound 0.5 keeps log(x1) defined without a start being given, since the default 0
    // is moved up to the bound.
    ModelText m(2, 0.5, 5.0);
    // 3 x0 + x0 * log(x1)
    m.objective(m.list().term(3.0, 0, true).var(0).var(1).op(ZS_OP_LN).op(ZS_OP_MULTIPLY).op(
        ZS_OP_PLUS));
    ASSERT_EQ(m.load(s.model), ZS_OK);
    std::int32_t n = 0, cols[2];
    double lin[2];
    ASSERT_EQ(ZSgetNLPObjectiveData(s.model, &n, cols, lin), ZS_OK);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(cols[0], 0);
    EXPECT_EQ(cols[1], 1);
    // x0 keeps the coefficient of its separate linear term 3 x0 although it also stands in the
    // product. x1 occurs just under the logarithm, so it is listed with 0.
    EXPECT_EQ(lin[0], 3.0);
    EXPECT_EQ(lin[1], 0.0);
}

TEST(SolverReadback, InstructionListsLoadAgainIntoTheSameModel) {
    Session s;
    ModelText original = readbackModel();
    ASSERT_EQ(original.load(s.model), ZS_OK);
    std::int32_t nv = 0, nc = 0, words = 0, nnums = 0;
    ZSgetDimensions(s.model, &nv, &nc, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    &words, &nnums, nullptr);
    // The buffers are sized from the dimensions first, as the readback call receives bare pointers
    // and no capacities.
    std::vector<std::int32_t> code(static_cast<std::size_t>(words)),
        conBegin(static_cast<std::size_t>(nc)), conLength(static_cast<std::size_t>(nc));
    std::vector<double> numbers(static_cast<std::size_t>(nnums)), start(3), lo(3), hi(3);
    std::vector<char> contype(3), vartype(3);
    std::int32_t sense = 0, lsize = 0, objBegin = 0, objLength = 0;
    ASSERT_EQ(ZSgetInstruct(s.model, &sense, contype.data(), vartype.data(), code.data(), &lsize,
                            numbers.data(), start.data(), &objBegin, &objLength, conBegin.data(),
                            conLength.data(), lo.data(), hi.data()),
              ZS_OK);
    EXPECT_EQ(lsize, words);
    EXPECT_EQ(start, original.start);

    // The lists go into a second session, so the first model stays loaded and the two can be
    // compared at the end.
    Session t;
    ASSERT_EQ(ZSloadNLPCode(t.model, nc, 1, nv, nnums, &sense, contype.data(), vartype.data(),
                            code.data(), lsize, nullptr, numbers.data(), start.data(), &objBegin,
                            &objLength, conBegin.data(), conLength.data(), lo.data(), hi.data()),
              ZS_OK);
    auto lpData = [](ZSmodel m) {
        // Thirteen numbers in one vector: the constant at 0, three costs from 1, three right-hand
        // sides from 4 and six matrix values from 7. The offsets passed below must follow any
        // change of these sizes.
        std::vector<double> all(3 + 3 + 6 + 1);
        std::int32_t sense = 0;
        ZSgetLPData(m, &sense, &all[0], &all[1], &all[4], nullptr, nullptr, nullptr, &all[7],
                    nullptr, nullptr, nullptr);
        return all;
    };
    EXPECT_EQ(lpData(s.model), lpData(t.model));
}

TEST(SolverReadback, Names) {
    Session s;
    ASSERT_EQ(readbackModel().load(s.model), ZS_OK);
    char name[16];
    ASSERT_EQ(ZSgetVariableNameJ(s.model, 2, name, sizeof name), ZS_OK);
    // Default names count from 1 while indices count from 0, so column 2 is C3 and row 0 is R1.
    EXPECT_STREQ(name, "C3");
    ASSERT_EQ(ZSgetConstraintNameI(s.model, 0, name, sizeof name), ZS_OK);
    EXPECT_STREQ(name, "R1");

    // A null entry leaves that row with its default name, which the queries below report as R2,
    // both singly and in the full list.
    const char* rowNames[3] = {"CAPACITY", nullptr, "BALANCE"};
    const char* colNames[3] = {"X", "Y(1,2)", "Z"};
    ASSERT_EQ(ZSloadNameData(s.model, "My_model", "COST", nullptr, nullptr, nullptr, rowNames,
                             colNames, nullptr),
              ZS_OK);
    ASSERT_EQ(ZSgetVariableNameJ(s.model, 1, name, sizeof name), ZS_OK);
    EXPECT_STREQ(name, "Y(1,2)");
    ASSERT_EQ(ZSgetConstraintNameI(s.model, 1, name, sizeof name), ZS_OK);
    EXPECT_STREQ(name, "R2");
    // The size includes the terminating null: with 4 bytes, three characters fit. A cut name still
    // returns ZS_OK, so a caller cannot detect the cut from the return code.
    ASSERT_EQ(ZSgetVariableNameJ(s.model, 1, name, 4), ZS_OK);
    EXPECT_STREQ(name, "Y(1");
    EXPECT_EQ(ZSgetVariableNameJ(s.model, 3, name, sizeof name), ZS_ERR_INVALID_INDEX);

    char title[32], obj[32];
    // Row and column names come back as pointers, while the title and objective name are copied
    // into the caller's buffers with a size limit.
    const char* cons[3];
    const char* vars[3];
    ASSERT_EQ(ZSgetNameData(s.model, title, sizeof title, obj, sizeof obj, cons, vars), ZS_OK);
    EXPECT_STREQ(title, "My_model");
    EXPECT_STREQ(obj, "COST");
    EXPECT_STREQ(cons[0], "CAPACITY");
    EXPECT_STREQ(cons[1], "R2");
    EXPECT_STREQ(vars[2], "Z");
}

}  // namespace
