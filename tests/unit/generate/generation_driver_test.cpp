/*
 * Loads small models from text, generates them and checks what is left in the session: row and
 * column order, fixed variables, the scalar store, the solver's model and the error output. Tests
 * go through one fixture, whose model() loads a text and whose generate() runs the generation on
 * it. Options and the trace level are set before generate(), and results are read from the session
 * fields before the next run replaces them. A result of -1 stands for success, also when the work
 * was skipped, and the failing models here give 0 with a message in the test host's output. Some
 * tests go on to solve the loaded model and compare the solution with one worked out by hand.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/compiler/generation_driver.h"
#include "engine/core/model_text.h"
#include "engine/generate/scalar_store.h"
#include "engine/solver/solver_call_layer.h"
#include "eval/eval_session.h"

namespace {

// What a generation left behind, for comparing runs.
struct Layout {
    std::int32_t rows = 0, fixed = 0, columns = 0, objective = 0;
    std::vector<std::int32_t> rowOrder, colMap, words;
    std::vector<double> constants, values;
    bool operator==(const Layout&) const = default;
};

// Each test gets a fresh fixture and so its own session; options set in one test do not carry over
// to the next.
class Generation : public ::testing::Test {
protected:
    evaltest::Session s;
    KSMTYPE& st = s.s();

    // The scalar-model store lives until the next generation or release.
    void TearDown() override { RLSSCALARINS(s.pool(), s.state()); }

    void model(const std::string& text) {
        std::int32_t n = static_cast<std::int32_t>(text.size());
        LOADMODEL(s.pool(), s.state(), text.c_str(), &n);
    }
    // Passes on the raw result, which is -1 for a skipped generation as well as for a completed
    // one. Only the skip flag tells them apart, so a test that cares must hand in `skipped`.
    std::int32_t generate(std::int32_t* skipped = nullptr) {
        std::int32_t nsub = 0, compiled = 0, skip = 0, mode = 0;
        const std::int32_t ok = GENMODEL(s.pool(), s.state(), &nsub, nullptr, &compiled, &skip, &mode);
        if (skipped != nullptr) *skipped = skip;
        return ok;
    }
    // Copies n elements out of a session block, so that the result outlives the next generation.
    // The handle has to be a live one, since nothing is checked here.
    template <class T>
    std::vector<T> block(std::int32_t h, std::int32_t n) {
        const T* a = s.at<T>(h);
        return {a, a + n};
    }
    Layout layout() {
        Layout l;
        l.rows = st.LASTGENROW;
        l.fixed = st.GENBASE;
        l.columns = st.COLCOUNT;
        l.objective = st.OBJROW;
        l.rowOrder = block<std::int32_t>(st.ROWORDER, st.LASTGENROW);
        l.colMap = block<std::int32_t>(st.COLVARMAP, st.NUMVARSTOTAL);
        l.values = block<double>(st.VARVALUES, st.NUMVARSTOTAL);
        // Without tracing the store is already released after loading, and both lists then stay
        // empty. Two such layouts would compare equal without their words having been looked at,
        // hence the trace level in tests that compare layouts.
        const std::int32_t* w = heapElems<std::int32_t>(st.SCINSTR);
        if (w != nullptr) l.words.assign(w, w + st.SCINSCOUNT);
        const double* c = heapElems<double>(st.SCNUMBERS);
        if (c != nullptr) l.constants.assign(c, c + st.SCNUMCOUNT);
        return l;
    }
};

// X(1) = 2 and each later X is one more, so X(I) = I + 1 and all twelve X can be fixed one after
// another. The rows are 1 objective, 12 equalities and 12 inequalities, 25 in all; of the 24
// variables the 12 Y remain as columns.
const char* const kChain =
    "MODEL:\n"
    "SETS:\n"
    "S /1..12/: X, Y;\n"
    "ENDSETS\n"
    "MIN = @SUM(S(I): X(I) + Y(I)^2);\n"
    "X(1) = 2;\n"
    "@FOR(S(I) | I #GT# 1: X(I) = X(I - 1) + 1);\n"
    "@FOR(S(I): Y(I) >= X(I) - 3);\n"
    "END\n";

TEST_F(Generation, SubstitutesAChainOfFixedVariables) {
    model(kChain);
    ASSERT_EQ(generate(), -1) << testhost::output();
    EXPECT_EQ(st.GENBASE, 12);
    EXPECT_EQ(st.COLCOUNT, 12);
    EXPECT_EQ(st.LASTGENROW, 25);
    // The fixed variables come first in solving order with their values.
    for (std::int32_t k = 1; k <= 12; ++k) {
        // The map holds variable numbers counted from 1, while the arrays are indexed from 0.
        // Position k must hold X(k), whose value is k + 1: 2 for the first and 13 for the twelfth.
        const std::int32_t v = s.at<std::int32_t>(st.COLVARMAP)[k - 1];
        EXPECT_EQ(s.value(v), 1.0 + k) << k;
        EXPECT_EQ(s.at<std::int32_t>(st.VARSTATUS)[v - 1], 4);
    }
    EXPECT_GT(st.GENTEXT, 0);
}

TEST_F(Generation, ReleasesTheStoreOnceLoadedUnlessTraced) {
    model(kChain);
    ASSERT_EQ(generate(), -1) << testhost::output();
    EXPECT_EQ(st.SCINSTR, 0);
    EXPECT_EQ(st.SCNUMBERS, 0);
    EXPECT_EQ(st.SCINSCOUNT, 0);
    // The solver still reports its nonzeros after the store has gone, which shows that the release
    // came after the load and did not take the loaded model with it.
    std::int32_t item = 11012, nonzeros = 0;
    ASSERT_EQ(ZSGETINFO(&st.ZSMODELHANDLE, &item, &nonzeros), 0);
    EXPECT_GT(nonzeros, 0);
    // The same loaded text is generated once more. Only the trace level differs, so the store's
    // survival must come from that.
    st.TRACELEVEL = 1;
    ASSERT_EQ(generate(), -1) << testhost::output();
    EXPECT_NE(st.SCINSTR, 0);
    EXPECT_GT(st.SCINSCOUNT, 0);
}

TEST_F(Generation, TheSameModelForEveryThreadCount) {
    std::vector<Layout> runs;
    st.OPTIONCOPIES.MREGEN = 2;
    st.TRACELEVEL = 1;  // keeps the store to compare
    model(kChain);
    // The model is loaded once and only the thread count changes between runs. The first run, on
    // one thread, is the reference for the others.
    for (std::int32_t threads : {1, 2, 4, 8}) {
        st.OPTIONCOPIES.NTHRDS = threads;
        ASSERT_EQ(generate(), -1) << threads;
        runs.push_back(layout());
    }
    for (std::size_t k = 1; k < runs.size(); ++k) EXPECT_TRUE(runs[k] == runs[0]) << k;
}

TEST_F(Generation, AnUnchangedModelIsNotGeneratedAgain) {
    // With this setting an unchanged model may be skipped. The first generation has nothing
    // earlier to match and must run in full.
    st.OPTIONCOPIES.MREGEN = 0;
    model(kChain);
    std::int32_t skipped = 0;
    ASSERT_EQ(generate(&skipped), -1);
    EXPECT_EQ(skipped, 0);
    // The output is cleared after the first run, so the message searched for below can only come
    // from the second.
    st.TRACELEVEL = 2;
    testhost::clear();
    ASSERT_EQ(generate(&skipped), -1);
    EXPECT_EQ(skipped, -1);
    EXPECT_NE(testhost::output().find("MODELS COMPARE ... SKIPPING MODEL GENERATION...\n"),
              std::string::npos);
    // A one-character edit forces a new generation, here without substitution.
    st.TRACELEVEL = 0;
    st.OPTIONCOPIES.SUBOUT = 0;
    std::string edited = kChain;
    // The text "= 2;" occurs once in the chain, in X(1) = 2, and two characters on is its digit.
    // The edited text has the same length, so a comparison of lengths alone would miss the change.
    edited[edited.find("= 2;") + 2] = '3';
    model(edited);
    ASSERT_EQ(generate(&skipped), -1);
    EXPECT_EQ(skipped, 0);
    // With substitution off nothing is fixed, and all 24 variables, 12 X and 12 Y, become columns.
    EXPECT_EQ(st.GENBASE, 0);
    EXPECT_EQ(st.COLCOUNT, 24);
}

TEST_F(Generation, SkippedGenerationLeavesNoScalarModel) {
    model(kChain);
    // The generation still returns -1 here, so success alone does not mean that a scalar model
    // exists; the row count of 0 shows it.
    st.GENSKIP = 1;
    ASSERT_EQ(generate(), -1);
    EXPECT_EQ(st.LASTGENROW, 0);
    EXPECT_EQ(st.GENTEXT, 0);
}

TEST_F(Generation, AWarningThatCannotBeDecidedIsReported) {
    // The condition depends on a variable that the generation never fixes.
    model("MODEL:\nMIN = X + Y;\nX + Y >= 1;\n@WARN('too small', X #LT# 1);\nEND\n");
    EXPECT_EQ(generate(), 0);
    EXPECT_NE(testhost::output().find("Unable to evaluate all @WARN() functions."), std::string::npos)
        << testhost::output();
    EXPECT_EQ(st.GENTEXT, 0);
}

// X gets its value 0.5 from its own row, and from then on the condition 0.5 #LT# 1 can be
// evaluated. It is true, and a warning that holds does not make the generation fail.
TEST_F(Generation, AWarningOnAFixedVariableIsDecidedInALaterPass) {
    model("MODEL:\nMIN = Y;\nX = 0.5;\nY >= X;\n@WARN('too small', X #LT# 1);\nEND\n");
    EXPECT_EQ(generate(), -1) << testhost::output();
    EXPECT_EQ(testhost::output().find("Unable to evaluate"), std::string::npos) << testhost::output();
    EXPECT_GT(st.GENTEXT, 0);
}

}  // namespace

namespace {

TEST_F(Generation, EqualitiesWithoutAnyPairStillGiveTheWholeOrder) {
    // Linear-only substitution cannot pair the product row: nothing is fixed, and every
    // row and column still takes its place.
    st.OPTIONCOPIES.SUBOUT = 3;
    model("MODEL:\nMIN = X + Y;\nX * Y = 4;\nX + Y >= 1;\nEND\n");
    ASSERT_EQ(generate(), -1) << testhost::output();
    EXPECT_EQ(st.GENBASE, 0);
    EXPECT_EQ(st.COLCOUNT, 2);
    // The three rows are the objective, the product and the inequality. With no pair taken out
    // they keep their order in the text, as do the two columns.
    EXPECT_EQ(block<std::int32_t>(st.ROWORDER, 3), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(block<std::int32_t>(st.VARCOLPOS, 2), (std::vector<std::int32_t>{1, 2}));
}

TEST_F(Generation, RowsLeftUnfinishedAfterAnEmptyPairingAreAFailure) {
    // Y's row waits for X, which the product row cannot fix linearly.
    st.OPTIONCOPIES.SUBOUT = 3;
    // The loop's condition needs a value for X, and X * X = 4 is not linear in X. No pass can
    // therefore decide which rows the loop has, and the generation ends in an error instead of
    // loading part of the model.
    model("MODEL:\nSETS:\nS /1..2/;\nENDSETS\nMIN = Y;\nX * X = 4;\n@FOR(S(I) | X #GT# 1: Y >= X);\nEND\n");
    EXPECT_EQ(generate(), 0) << testhost::output();
    EXPECT_NE(testhost::output().find("[Error Code:   71]"), std::string::npos) << testhost::output();
    EXPECT_EQ(st.GENTEXT, 0);
}

}  // namespace

namespace {

TEST_F(Generation, AUserInterruptStopsTheGeneration) {
    model(kChain);
    // The request flag lies outside the session, so it is reset straight after the call and before
    // any check; left set, it would also be seen by later tests.
    testhost::interruptRequested = 1;
    const std::int32_t ok = generate();
    testhost::interruptRequested = 0;
    EXPECT_EQ(ok, 0);
    EXPECT_NE(testhost::output().find("[Error Code:   73]"), std::string::npos) << testhost::output();
    EXPECT_EQ(st.GENTEXT, 0);
    // An interrupted run must leave no kept-variable count or parse line behind for the next
    // generation in the session.
    EXPECT_EQ(st.KEEPVARCOUNT, 0);
    EXPECT_EQ(st.SHOWPARSELINE, 0);
}

TEST_F(Generation, ParametersGoToTheEndOfTheColumnsInReverseOrder) {
    // Data values are parameters: they follow the decision variables, the first one last.
    model("MODEL:\nSETS:\nS /1..3/: P, X;\nENDSETS\nDATA:\nP = 5 6 7;\nENDDATA\n"
          "MIN = @SUM(S(I): P(I) * X(I));\n@FOR(S(I): X(I) >= 1);\nEND\n");
    ASSERT_EQ(generate(), -1) << testhost::output();
    // The tail is read from fixed positions, so the test must stop if anything was fixed. With no
    // fixed variables and three columns, positions 4 to 6 are the parameters P(3), P(2) and P(1),
    // with values 7, 6 and 5.
    ASSERT_EQ(st.GENBASE, 0);
    EXPECT_EQ(st.COLCOUNT, 3);
    std::vector<double> tail;
    for (std::int32_t j = 4; j <= 6; ++j)
        tail.push_back(s.value(s.at<std::int32_t>(st.COLVARMAP)[j - 1]));
    EXPECT_EQ(tail, (std::vector<double>{7, 6, 5}));
}

}  // namespace

namespace {

// Every customer can take its cheapest warehouse: W1 sends 15 + 10 = 25 of its 30 and W2 sends 20
// of its 25, at a cost of 30 + 50 + 20 = 100. No capacity binds, so this optimum is unique and
// both ways of loading must reach it.
const char* const kTransport =
    "MODEL:\n"
    "SETS:\n"
    "WH /W1 W2/: CAP;\n"
    "CU /C1 C2 C3/: DEM;\n"
    "LINKS(WH, CU): COST, VOL;\n"
    "ENDSETS\n"
    "DATA:\n"
    "CAP = 30 25;\n"
    "DEM = 15 20 10;\n"
    "COST = 2 4 5 3 1 7;\n"
    "ENDDATA\n"
    "MIN = @SUM(LINKS(I, J): COST(I, J) * VOL(I, J));\n"
    "@FOR(CU(J): @SUM(WH(I): VOL(I, J)) = DEM(J));\n"
    "@FOR(WH(I): @SUM(CU(J): VOL(I, J)) <= CAP(I));\n"
    "END\n";

// The solution of the loaded model by column.
std::vector<double> solveLoaded(KSMTYPE* st) {
    std::int32_t method = 0, status = 0;
    EXPECT_EQ(ZSOPTIMIZE(&st->ZSMODELHANDLE, &method, &status), 0);
    // The buffer has one entry more than there are columns, so it is not empty even for a model
    // without columns; the extra entry is cut off afterwards.
    std::vector<double> x(static_cast<std::size_t>(st->COLCOUNT) + 1);
    EXPECT_EQ(ZSGETPRIMALSOLUTION(&st->ZSMODELHANDLE, x.data()), 0);
    x.resize(static_cast<std::size_t>(st->COLCOUNT));
    return x;
}

TEST_F(Generation, ATransportationModelLoadsTheSameWholeOrRowByRow) {
    std::vector<std::vector<double>> solutions;
    std::vector<std::vector<std::int32_t>> columns;
    st.OPTIONCOPIES.MREGEN = 2;
    model(kTransport);
    // The setting 1 loads the model row by row, and 0 loads it whole. Both runs generate the same
    // loaded text.
    for (std::int32_t linear : {0, 1}) {
        st.OPTIONCOPIES.LINEAR = linear;
        ASSERT_EQ(generate(), -1) << testhost::output();
        EXPECT_EQ(st.COLCOUNT, 6);
        EXPECT_EQ(st.LASTGENROW - st.GENBASE, 6);
        // Stops after the fixed variables and columns, which leaves out the parameters CAP, DEM
        // and COST further on in the map.
        columns.push_back(block<std::int32_t>(st.COLVARMAP, st.GENBASE + st.COLCOUNT));
        solutions.push_back(solveLoaded(&st));
    }
    EXPECT_EQ(columns[0], columns[1]);
    // Sizes must agree before the loop below indexes both solutions.
    ASSERT_EQ(solutions[0].size(), solutions[1].size());
    for (std::size_t j = 0; j < solutions[0].size(); ++j)
        EXPECT_NEAR(solutions[0][j], solutions[1][j], 1e-9) << j;
    // W1 serves C1 and C3, W2 serves C2.
    EXPECT_EQ(solutions[0], (std::vector<double>{15, 0, 10, 0, 20, 0}));
}

// The product X * Y in the objective is enough for the refusal, though the only constraint is
// linear.
TEST_F(Generation, ANonlinearRowIsRefusedByTheRowWiseLoad) {
    st.OPTIONCOPIES.LINEAR = 1;
    model("MODEL:\nMIN = X * Y + X;\nX + Y >= 2;\nEND\n");
    EXPECT_EQ(generate(), 0);
    EXPECT_NE(testhost::output().find("[Error Code:  235]"), std::string::npos) << testhost::output();
    EXPECT_EQ(st.GENTEXT, 0);
}

}  // namespace

namespace {

TEST_F(Generation, VariableDomainsReachTheSolverModel) {
    model("MODEL:\nMAX = 3*X + 2*Y + 4*B - W;\nX + Y + B <= 7.5;\nW + X >= -2;\n"
          "@GIN(X);\n@BIN(B);\n@BND(0.5, Y, 1.5);\n@FREE(W);\nEND\n");
    st.TRACELEVEL = 1;  // keeps the store to read
    ASSERT_EQ(generate(), -1) << testhost::output();
    ASSERT_EQ(st.COLCOUNT, 4);
    std::string types;
    std::vector<double> lower, upper;
    // Columns follow the order of first use: X, Y, B, W. X is an integer variable, B is binary
    // with upper bound 1, Y takes its given range 0.5 to 1.5, and the free W has the limit on both
    // sides.
    for (std::int32_t j = 0; j < 4; ++j) {
        types += heapElems<char>(st.SCVARTYPE)[j];
        lower.push_back(heapElems<double>(st.SCLOWER)[j]);
        upper.push_back(heapElems<double>(st.SCUPPER)[j]);
    }
    EXPECT_EQ(types, "ICBC");
    EXPECT_EQ(lower, (std::vector<double>{0, 0.5, 0, -st.BOUNDLIMIT}));
    EXPECT_EQ(upper, (std::vector<double>{st.BOUNDLIMIT, 1.5, 1, st.BOUNDLIMIT}));
}

// With Z = 3 + X and the constraint binding, Y = 4 - X, and the derivative of (X - 1)^2 + (2 -
// X)^2 + X is 4X - 5. This gives X = 1.25 and Y = 2.75. Without the constraint X = 0.5 and Y = 2
// would be best, whose sum 2.5 is below 4, so it does bind.
TEST_F(Generation, ANonlinearModelIsSolvedFromTheInstructionLists) {
    model("MODEL:\nMIN = (X - 1)^2 + (Y - 2)^2 + Z;\nZ = 3 + X;\nX + Y >= 4;\nEND\n");
    ASSERT_EQ(generate(), -1) << testhost::output();
    ASSERT_EQ(st.COLCOUNT, 3);
    std::int32_t status = 0;
    ASSERT_EQ(ZSOPTIMIZEQP(&st.ZSMODELHANDLE, &status), 0);
    std::vector<double> x(4);
    ASSERT_EQ(ZSGETPRIMALSOLUTION(&st.ZSMODELHANDLE, x.data()), 0);
    EXPECT_NEAR(x[0], 1.25, 1e-5);
    EXPECT_NEAR(x[1], 2.75, 1e-5);
}

}  // namespace

namespace {

// Every X from 2 up to but not including 3 satisfies @FLOOR(X) = 2, so the row cannot fix X to one
// value. The attempt must end in a restart, not in the error that would stop the generation.
TEST_F(Generation, ARowWithSeveralRootsRestartsWithItsVariableKept) {
    st.TRACELEVEL = 1;
    model("MODEL:\nMIN = Y;\n@FLOOR(X) = 2;\nY >= X;\nEND\n");
    ASSERT_EQ(generate(), -1) << testhost::output();
    const std::string& out = testhost::output();
    EXPECT_NE(out.find("NON-UNIQUE ROOTS FOUND...RESTARTING REDUCTION...\n"), std::string::npos) << out;
    EXPECT_NE(out.find("UNABLE TO SUB OUT X DUE TO NON-UNIQUE ROOTS...\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("[Error Code:   66]"), std::string::npos);
    // The second pass keeps X: nothing is fixed, both variables are columns.
    EXPECT_EQ(st.GENBASE, 0);
    EXPECT_EQ(st.COLCOUNT, 2);
    // The record of kept variables serves the restart only and must be gone once the generation is
    // done.
    EXPECT_EQ(st.KEEPVARCOUNT, 0);
    EXPECT_EQ(st.KEEPVARMARK, 0);
}

}  // namespace
