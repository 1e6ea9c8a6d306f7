// The engine's by-address calls into the solver library, exercised on small models loaded,
// solved and read back through them alone.
#include "engine/solver/solver_call_layer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/test_host.h"
#include "engine/core/pool.h"
#include "engine/core/state_init.h"
#include "engine/messages/errmsh.h"
#include "solverlib/include/zumra.h"
#include "solverlib/src/modules.h"

namespace {

// Solver results are compared within this absolute tolerance, while data that is only stored and
// read back is compared exactly.
constexpr double kTol = 1e-6;

// Instruction codes of the scalar model.
constexpr std::int32_t PLUS = 1001, MINUS = 1002, MULTIPLY = 1003, LN = 1021, EXP = 1030,
                       PUSHNUM = 1062, PUSHVAR = 1063;

// Rows as postfix lists with their constants, laid out as the whole-model load takes them.
class ScalarModel {
public:
    // Variables start out continuous, with a lower bound of 0 and an upper bound of 1.0e30 that
    // serves as no limit. bounds() and type() change one variable at a time.
    explicit ScalarModel(std::int32_t nvars) : nvars_(nvars) {
        lower_.assign(static_cast<std::size_t>(nvars), 0.0);
        upper_.assign(static_cast<std::size_t>(nvars), 1.0e30);
        types_.assign(static_cast<std::size_t>(nvars), 'C');
    }

    // Words of one list: constants are added to the model's list as they are pushed.
    class List {
    public:
        // The list refers to its model, so it must not outlive it. Constants go straight into the
        // model and stay there even if the list is never used as a row.
        explicit List(ScalarModel& m) : m_(m) {}
        List& num(double v) {
            // The index is the size before the push, so the first constant of the model gets 0 and
            // numbering runs on across all its lists.
            words_.insert(words_.end(), {PUSHNUM, static_cast<std::int32_t>(m_.numbers_.size())});
            m_.numbers_.push_back(v);
            return *this;
        }
        List& var(std::int32_t j) {
            words_.insert(words_.end(), {PUSHVAR, j});
            return *this;
        }
        List& op(std::int32_t code) {
            words_.push_back(code);
            return *this;
        }
        // c * x_j, added to what is on the stack unless it is the first term.
        List& term(double c, std::int32_t j, bool first = false) {
            // Writing term(3, 0, true).term(2, 1) gives 3, x0, multiply, 2, x1, multiply, plus.
            // Only the first term omits the PLUS, as nothing is on the stack yet to add it to.
            num(c).var(j).op(MULTIPLY);
            if (!first) op(PLUS);
            return *this;
        }
        std::vector<std::int32_t> words_;

    private:
        ScalarModel& m_;
    };

    List list() { return List(*this); }
    // A model has one objective: a second call would move the begin and length to the new list and
    // leave the old words unused in the shared code.
    void objective(const List& l, std::int32_t sense) {
        objSense_ = sense;
        objBegin_ = static_cast<std::int32_t>(code_.size());
        objLength_ = static_cast<std::int32_t>(l.words_.size());
        code_.insert(code_.end(), l.words_.begin(), l.words_.end());
    }
    // All lists share one code array and are found by begin and length. In the small LP below the
    // objective takes words 0 to 10, the first row starts at 11 with 8 words and the second at 19.
    // The begin has to be taken before the words are appended.
    void row(const List& l, char type) {
        rowBegin_.push_back(static_cast<std::int32_t>(code_.size()));
        rowLength_.push_back(static_cast<std::int32_t>(l.words_.size()));
        code_.insert(code_.end(), l.words_.begin(), l.words_.end());
        rowTypes_.push_back(type);
    }
    void bounds(std::int32_t j, double lo, double hi) {
        lower_[static_cast<std::size_t>(j)] = lo;
        upper_[static_cast<std::size_t>(j)] = hi;
    }
    void type(std::int32_t j, char t) { types_[static_cast<std::size_t>(j)] = t; }

    // Passes the collected arrays in one call. Counts and flags need variables of their own
    // because the layer takes them by address.
    std::int32_t load(const std::int64_t* model, std::int32_t startFlag = 0,
                      std::vector<double> start = {}) {
        std::int32_t ncons = static_cast<std::int32_t>(rowTypes_.size()), nobjs = 1,
                     nnums = static_cast<std::int32_t>(numbers_.size()),
                     lsize = static_cast<std::int32_t>(code_.size()), noIndex = 0;
        // The start array is padded with zeros to one value per variable, so the call gets a full
        // array even when the caller gives none. The flag alone decides whether it is used.
        start.resize(static_cast<std::size_t>(nvars_), 0.0);
        return ZSLOADNLPCODE(model, &ncons, &nobjs, &nvars_, &nnums, &objSense_, rowTypes_.data(),
                             types_.data(), code_.data(), &lsize, &noIndex, nullptr,
                             numbers_.data(), &startFlag, start.data(), &objBegin_, &objLength_,
                             rowBegin_.data(), rowLength_.data(), lower_.data(), upper_.data());
    }

    std::int32_t nvars_;
    std::vector<double> numbers_, lower_, upper_;
    std::vector<std::int32_t> code_, rowBegin_, rowLength_;
    std::vector<char> rowTypes_, types_;
    // Sense 1 minimises and -1 maximises.
    std::int32_t objSense_ = 1, objBegin_ = 0, objLength_ = 0;
};

// An environment and one model, deleted through the layer at the end.
struct Library {
    // The checks are EXPECT because ASSERT returns from the function and cannot be used in a
    // constructor or destructor.
    Library() {
        std::int32_t product = 0;
        env = ZSCREATEENVPRODCODE(&rc, &product);
        EXPECT_EQ(rc, 0);
        model = ZSCREATEMODEL(&env, &rc);
        EXPECT_EQ(rc, 0);
    }
    // The model is deleted before its environment. A zero handle means that there is nothing to
    // delete, for instance after a failed creation.
    ~Library() {
        if (model != 0) {
            EXPECT_EQ(ZSDELETEMODEL(&model), 0);
        }
        if (env != 0) {
            EXPECT_EQ(ZSDELETEENV(&env), 0);
        }
    }
    std::int32_t rc = -1;
    std::int64_t env = 0;
    std::int64_t model = 0;
};

// max 3x + 2y  s.t.  x + y <= 4;  x + 3y <= 9;  0 <= x <= 3, y >= 0.
// Optimum x = 3, y = 1, objective 11; duals 2 and 0; slacks 0 and 3; reduced costs 1 and 0.
ScalarModel smallLp() {
    ScalarModel m(2);
    // This bound is what gives x its reduced cost. At x = 3 the first row leaves y = 1, and one
    // more unit of x would cost a unit of y, a gain of 3 - 2 = 1. The second row uses 3 + 3 = 6 of
    // its 9 and keeps a slack of 3.
    m.bounds(0, 0.0, 3.0);
    m.objective(m.list().term(3, 0, true).term(2, 1), -1);
    m.row(m.list().var(0).var(1).op(PLUS).num(4).op(MINUS), 'L');
    m.row(m.list().var(0).term(3, 1).num(9).op(MINUS), 'L');
    return m;
}

// Shared by both ways of loading, so that they must lead to the same solution. It returns void
// because ASSERT needs that, and a failed ASSERT ends only this helper.
void expectSmallLpSolution(const std::int64_t* model) {
    std::int32_t method = 0, status = 0;
    ASSERT_EQ(ZSOPTIMIZE(model, &method, &status), 0);
    // Status 2 is an optimum at a basic solution and 1 is one without that property; which of them
    // comes back may depend on the method.
    EXPECT_TRUE(status == 1 || status == 2) << status;

    std::int32_t item = 11201;  // objective of the last continuous solve
    double objective = 0;
    ASSERT_EQ(ZSGETINFOD(model, &item, &objective), 0);
    EXPECT_NEAR(objective, 11.0, kTol);

    std::vector<double> x(2), dual(2), slack(2), rc(2);
    ASSERT_EQ(ZSGETPRIMALSOLUTION(model, x.data()), 0);
    ASSERT_EQ(ZSGETDUALSOLUTION(model, dual.data()), 0);
    ASSERT_EQ(ZSGETSLACKS(model, slack.data()), 0);
    ASSERT_EQ(ZSGETREDUCEDCOSTS(model, rc.data()), 0);
    const double ex[] = {3, 1}, edual[] = {2, 0}, eslack[] = {0, 3}, erc[] = {1, 0};
    for (int k = 0; k < 2; ++k) {
        EXPECT_NEAR(x[k], ex[k], kTol) << k;
        EXPECT_NEAR(dual[k], edual[k], kTol) << k;
        EXPECT_NEAR(slack[k], eslack[k], kTol) << k;
        EXPECT_NEAR(rc[k], erc[k], kTol) << k;
    }
}

TEST(SolverCallLayer, WholeModelLoadSolvesAndReadsBack) {
    Library lib;
    ScalarModel m = smallLp();
    ASSERT_EQ(m.load(&lib.model), 0);
    expectSmallLpSolution(&lib.model);

    // Counts expected to be zero start at -1, so a count that the call leaves unwritten is
    // noticed.
    std::int32_t nvars = 0, ncons = 0, nz = 0, cone = -1, nlc = -1, nlo = -1, quad = -1,
                 words = 0, consts = 0, objnz = 0;
    ASSERT_EQ(ZSGETDIMENSIONS(&lib.model, &nvars, &ncons, &nz, &cone, &nlc, &nlo, &quad, &words,
                              &consts, &objnz),
              0);
    EXPECT_EQ(nvars, 2);
    EXPECT_EQ(ncons, 2);
    // Only the entries of the two rows count here; the two objective coefficients are reported
    // apart in objnz.
    EXPECT_EQ(nz, 4);
    EXPECT_EQ(objnz, 2);
    EXPECT_EQ(nlc + nlo + quad + cone, 0);

    std::int32_t sense = 0;
    double constant = -1;
    std::vector<double> cost(2), rhs(2), lower(2), upper(2);
    std::vector<char> types(2);
    ASSERT_EQ(ZSGETLPDATA2(&lib.model, &sense, &constant, cost.data()), 0);
    ASSERT_EQ(ZSGETLPDATA4(&lib.model, rhs.data()), 0);
    ASSERT_EQ(ZSGETLPDATA3(&lib.model, lower.data(), upper.data()), 0);
    ASSERT_EQ(ZSGETLPDATA(&lib.model, types.data()), 0);
    EXPECT_EQ(sense, -1);
    EXPECT_EQ(constant, 0.0);
    EXPECT_EQ(cost, (std::vector<double>{3, 2}));
    // The constants subtracted at the end of the rows have become right-hand sides.
    EXPECT_EQ(rhs, (std::vector<double>{4, 9}));
    EXPECT_EQ(upper[0], 3.0);
    // These are the types of the rows, not the 'C' types of the variables.
    EXPECT_EQ(types, (std::vector<char>{'L', 'L'}));

    std::int32_t row = 1, rowNz = 0;
    ASSERT_EQ(ZSGETLPCONSTRAINTDATAI2(&lib.model, &row, &rowNz), 0);
    EXPECT_EQ(rowNz, 2);
}

// These variants take the address of a 64-bit variable that in turn holds the address of the
// array, one level more than the plain calls.
TEST(SolverCallLayer, RowWiseLoadTakesArraysByAddressVariables) {
    Library lib;
    const std::vector<char> types{'C', 'C'};
    const std::vector<double> lower{0, 0}, upper{3, 1e30};
    // Turns a pointer into the 64-bit integer the calls expect. It keeps nothing alive, so the
    // vectors must stay in place until the calls are done.
    const auto address = [](const void* p) {
        return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(p));
    };
    const std::int64_t typesAt = address(types.data()), lowerAt = address(lower.data()),
                       upperAt = address(upper.data());
    std::int32_t ncons = 2, nobjs = 1, nvars = 2;
    ASSERT_EQ(ZSLOADLPINSTROWWISE2(&lib.model, &ncons, &nobjs, &nvars, &typesAt, &lowerAt,
                                   &upperAt),
              0);

    // Constants are numbered over all rows added so far.
    const std::vector<double> objNumbers{3, 2}, row1Numbers{4}, row2Numbers{3, 9};
    const std::vector<std::int32_t> objWords{PUSHNUM, 0, PUSHVAR, 0, MULTIPLY, PUSHNUM, 1,
                                             PUSHVAR, 1, MULTIPLY, PLUS};
    // Index 2 is the 4 from row1Numbers, which follows the objective's two constants. The 3 and 9
    // of the second row then become 3 and 4.
    const std::vector<std::int32_t> row1Words{PUSHVAR, 0, PUSHVAR, 1, PLUS, PUSHNUM, 2, MINUS};
    const std::vector<std::int32_t> row2Words{PUSHVAR, 0, PUSHNUM,  3, PUSHVAR, 1, MULTIPLY,
                                              PLUS,    PUSHNUM, 4, MINUS};
    std::int32_t work = 0, sense = -1, count = 0, nwords = 0;
    const char less = 'L';
    const std::int64_t objNumbersAt = address(objNumbers.data()),
                       row1NumbersAt = address(row1Numbers.data()),
                       row2NumbersAt = address(row2Numbers.data());
    const std::int64_t objAt = address(objWords.data()), row1At = address(row1Words.data()),
                       row2At = address(row2Words.data());

    // The constants of each list are added before the list itself, so its indices refer to numbers
    // already stored.
    count = 2;
    ASSERT_EQ(ZSADDLRWNUMBERS2(&lib.model, &count, &objNumbersAt), 0);
    nwords = static_cast<std::int32_t>(objWords.size());
    ASSERT_EQ(ZSADDLRWOBJECTIVE2(&lib.model, &sense, &nwords, &objAt, &work), 0);
    count = 1;
    ASSERT_EQ(ZSADDLRWNUMBERS2(&lib.model, &count, &row1NumbersAt), 0);
    nwords = static_cast<std::int32_t>(row1Words.size());
    ASSERT_EQ(ZSADDLRWCONSTRAINT2(&lib.model, &less, &nwords, &row1At, &work), 0);
    count = 2;
    ASSERT_EQ(ZSADDLRWNUMBERS2(&lib.model, &count, &row2NumbersAt), 0);
    nwords = static_cast<std::int32_t>(row2Words.size());
    ASSERT_EQ(ZSADDLRWCONSTRAINT2(&lib.model, &less, &nwords, &row2At, &work), 0);
    EXPECT_EQ(work, 1);  // the index of the row just added
    // The build comes after the last row, and only then is the model solved.
    ASSERT_EQ(ZSBUILDLRWMODEL(&lib.model), 0);

    expectSmallLpSolution(&lib.model);
}

TEST(SolverCallLayer, NonlinearRowInRowWiseLoadIsRefused) {
    Library lib;
    std::int32_t ncons = 1, nobjs = 1, nvars = 1, count = 1, nwords = 2, sense = 1, work = 0;
    // The load accepts null for the types and both bound arrays.
    ASSERT_EQ(ZSLOADLPINSTROWWISE(&lib.model, &ncons, &nobjs, &nvars, nullptr, nullptr, nullptr),
              0);
    const double zero = 0.0;
    ASSERT_EQ(ZSADDLRWNUMBERS(&lib.model, &count, &zero), 0);
    // The objective is just the constant 0, which leaves the row as the only nonlinear part.
    const std::int32_t objective[] = {PUSHNUM, 0};
    ASSERT_EQ(ZSADDLRWOBJECTIVE(&lib.model, &sense, &nwords, objective, &work), 0);
    const std::int32_t row[] = {PUSHVAR, 0, EXP, PUSHNUM, 0, MINUS};
    const char equal = 'E';
    nwords = 6;
    // The row exp(x0) - 0 = 0 is refused as soon as it is added, before any build or solve.
    EXPECT_EQ(ZSADDLRWCONSTRAINT(&lib.model, &equal, &nwords, row, &work), 2054);
}

// ln(x - 2) with 1 <= x <= 10: the default start (x = 1) cannot evaluate it, the start 5 can.
TEST(SolverCallLayer, StartPointReachesTheLibraryOnlyWithItsFlag) {
    struct Case {
        std::int32_t flag;
        std::int32_t expected;
    };
    // Both cases pass the start 5. With flag 1 the row is evaluated as ln(3). With flag 0 the
    // array is ignored and x = 1 would need ln(-1), so the load itself fails. Each case has a
    // library of its own, so the failed load cannot affect another.
    for (const Case c : {Case{1, 0}, Case{0, 2019}}) {
        Library lib;
        ScalarModel m(1);
        m.bounds(0, 1.0, 10.0);
        m.objective(m.list().var(0), 1);
        m.row(m.list().var(0).num(2).op(MINUS).op(LN), 'L');
        EXPECT_EQ(m.load(&lib.model, c.flag, {5.0}), c.expected) << c.flag;
        if (c.expected == 2019) {
            // The preset -9 is no possible row, so a 0 must come from the call: rows count from 0
            // and the logarithm is in the first.
            std::int32_t row = -9;
            ASSERT_EQ(ZSGETERRORROWINDEX(&lib.model, &row), 0);
            EXPECT_EQ(row, 0);
        }
    }
}

TEST(SolverCallLayer, InformationItemsReadIntoEitherKindOfVariable) {
    Library lib;
    ScalarModel m = smallLp();
    ASSERT_EQ(m.load(&lib.model), 0);
    std::int32_t method = 0, status = 0;
    ASSERT_EQ(ZSOPTIMIZE(&lib.model, &method, &status), 0);

    // A double item through the integer form stays inside its 4-byte variable.
    struct {
        // The guard directly follows the value, so the 8 bytes of a double written here would
        // change it.
        std::int32_t value = 0;
        std::int32_t guard = 0x5a5a5a5a;
    } small;
    std::int32_t objectiveItem = 11201, statusItem = 11205;
    ASSERT_EQ(ZSGETINFO(&lib.model, &objectiveItem, &small.value), 0);
    // The objective 11.0 arrives converted to an integer, not as the raw bytes of the double.
    EXPECT_EQ(small.value, 11);
    EXPECT_EQ(small.guard, 0x5a5a5a5a);

    // The opposite direction: an integer item is widened to a double.
    double statusValue = 0;
    ASSERT_EQ(ZSGETINFOD(&lib.model, &statusItem, &statusValue), 0);
    EXPECT_EQ(statusValue, static_cast<double>(status));
}

// min 2 x0 + x1^2  s.t.  x0 + x1 <= 10;  x1 x2 <= 5;  exp(x3) + x0 <= 20.
TEST(SolverCallLayer, CountsOnTheLoadedModel) {
    Library lib;
    ScalarModel m(4);
    m.objective(m.list().term(2, 0, true).var(1).var(1).op(MULTIPLY).op(PLUS), 1);
    m.row(m.list().var(0).var(1).op(PLUS).num(10).op(MINUS), 'L');
    m.row(m.list().var(1).var(2).op(MULTIPLY).num(5).op(MINUS), 'L');
    m.row(m.list().var(3).op(EXP).var(0).op(PLUS).num(20).op(MINUS), 'L');
    ASSERT_EQ(m.load(&lib.model), 0);

    using Count = std::int32_t (*)(const std::int64_t*, std::int32_t*);
    struct Case {
        const char* name;
        Count count;
        std::int32_t expected;
    };
    // Quadratic parts are kept apart from other nonlinear ones. Only exp(x3) makes a nonlinear
    // row, with x3 as its one variable. The square of x1 and the product x1 x2 give two quadratic
    // expressions over the two variables x1 and x2. The last entry counts linear objective
    // coefficients, so only x0 remains.
    const Case cases[] = {
        {"nonlinear rows", ZSgetNLPConstraintCount, 1},
        {"nonlinear variables", ZSgetNLPVarCount, 1},
        {"quadratic variables", ZSgetQCVarCount, 2},
        {"quadratic rows and objective", ZSgetQCExpressionCount, 2},
        {"objective variables", ZSgetObjectiveNZCount, 2},  // x0, and x1 of its square
        {"nonlinear entries", ZSgetNonlinearNZCount, 4},    // x1; x1, x2; x3
        {"objective coefficients", COUNTOBJNZ, 1},
    };
    for (const Case& c : cases) {
        // Starting from -1 shows that the call really wrote the count, here and in the failing
        // queries below.
        std::int32_t n = -1;
        EXPECT_EQ(c.count(&lib.model, &n), 0) << c.name;
        EXPECT_EQ(n, c.expected) << c.name;
    }

    // A failing dimension query leaves every count at 0.
    const std::int64_t none = 0;
    for (const Case& c : cases) {
        std::int32_t n = -1;
        EXPECT_NE(c.count(&none, &n), 0) << c.name;
        EXPECT_EQ(n, 0) << c.name;
    }
}

// A nonlinear objective: its variables count whether they occur linearly or not.
TEST(SolverCallLayer, ObjectiveVariablesJoinLinearAndNonlinearOnes) {
    Library lib;
    ScalarModel m(3);
    // In 2 x0 + exp(x1) one variable is linear and one nonlinear, which makes 2. x2 occurs only in
    // the row and is left out.
    m.objective(m.list().term(2, 0, true).var(1).op(EXP).op(PLUS), 1);
    m.row(m.list().var(2).num(1).op(MINUS), 'L');
    ASSERT_EQ(m.load(&lib.model), 0);
    std::int32_t n = -1;
    ASSERT_EQ(ZSgetObjectiveNZCount(&lib.model, &n), 0);
    EXPECT_EQ(n, 2);
    // A nonlinear objective is not counted as a nonlinear row, although its variable x1 does count
    // as a nonlinear variable below.
    ASSERT_EQ(ZSgetNLPConstraintCount(&lib.model, &n), 0);
    EXPECT_EQ(n, 0);
    ASSERT_EQ(ZSgetNLPVarCount(&lib.model, &n), 0);
    EXPECT_EQ(n, 1);
}

TEST(SolverCallLayer, NamesArePackedWithCumulativeEnds) {
    Library lib;
    ScalarModel m(2);
    m.objective(m.list().var(0), 1);
    ASSERT_EQ(m.load(&lib.model), 0);  // no rows at all
    const char* names[] = {"X", "YY"};
    ASSERT_EQ(ZSLOADNAMEDATA4(&lib.model, names), 0);
    ASSERT_EQ(ZSLOADNAMEDATA(&lib.model, "Tiny"), 0);

    char title[ZSTEXTCAP] = {}, objName[ZSTEXTCAP] = {};
    std::int32_t varEnds[2] = {}, capacity = 0;

    // Without a buffer the ends alone tell the size needed.
    ASSERT_EQ(GETNAMEDATA(&lib.model, title, objName, nullptr, &capacity, nullptr, nullptr,
                          &capacity, varEnds),
              0);
    EXPECT_EQ(std::string(title), "Tiny");
    // Each end is the sum of the lengths so far: X ends at 1 and YY at 1 + 2 = 3. A name runs from
    // the end before it to its own, and the last end is the size needed.
    EXPECT_EQ(varEnds[0], 1);
    EXPECT_EQ(varEnds[1], 3);

    char chars[8] = {};
    // Two characters cannot hold the three of X and YY, so the call fails instead of cutting a
    // name short.
    capacity = 2;
    EXPECT_EQ(GETNAMEDATA(&lib.model, title, objName, nullptr, &capacity, nullptr, chars,
                          &capacity, varEnds),
              2004);
    EXPECT_EQ(chars[2], '\0');  // nothing written past the capacity

    capacity = 8;
    ASSERT_EQ(GETNAMEDATA(&lib.model, title, objName, nullptr, &capacity, nullptr, chars,
                          &capacity, varEnds),
              0);
    // The names follow each other without separators, so only the ends tell them apart.
    EXPECT_EQ(std::string(chars, 3), "XYY");

    const std::int64_t none = 0;
    // A zero model handle gives a different code from a buffer that is too small.
    EXPECT_EQ(GETNAMEDATA(&none, title, objName, nullptr, &capacity, nullptr, chars, &capacity,
                          varEnds),
              9001);
}

TEST(SolverCallLayer, SpecialSetsTravelInTheEngineForm) {
    Library lib;
    ScalarModel m(4);
    m.objective(m.list().term(1, 0, true).term(1, 1).term(1, 2).term(1, 3), -1);
    // With every variable limited to 1, the best objective equals the number of variables that may
    // be nonzero.
    for (std::int32_t j = 0; j < 4; ++j) m.bounds(j, 0.0, 1.0);
    ASSERT_EQ(m.load(&lib.model), 0);

    // An SOS1 set over x0, x1 and a cardinality set of 2 over x1, x2, x3.
    std::int32_t nsets = 2;
    // The types are small numbers stored in chars, not letters.
    const char types[] = {1, 4};
    // The begins have one entry more than there are sets: set 0 has members 0 to 1, set 1 has
    // members 2 to 4, and the 5 closes the list. The SOS1 set has no cardinality and carries -1.
    // x1 belongs to both sets.
    const std::int32_t cards[] = {-1, 2}, begins[] = {0, 2, 5}, members[] = {0, 1, 1, 2, 3};
    ASSERT_EQ(ZSLOADSETSDATA(&lib.model, &nsets, types, cards, begins, members), 0);

    std::int32_t n = 0, nmembers = 0;
    // The sizes are asked for first, since they tell how large the arrays of the full query must
    // be.
    ASSERT_EQ(ZSGETSETSDATA2(&lib.model, &n, &nmembers), 0);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(nmembers, 5);
    char backTypes[2] = {};
    std::int32_t backCards[2] = {}, counts[2] = {}, starts[2] = {}, backMembers[5] = {};
    ASSERT_EQ(ZSGETSETSDATA(&lib.model, &n, &nmembers, backTypes, backCards, counts, starts,
                            backMembers),
              0);
    EXPECT_EQ(backTypes[0], 1);
    EXPECT_EQ(backTypes[1], 4);
    EXPECT_EQ(backCards[1], 2);
    // On the way back each set has a count beside its start, in place of the closing entry used
    // when loading.
    EXPECT_EQ(counts[0], 2);
    EXPECT_EQ(counts[1], 3);
    EXPECT_EQ(starts[1], 2);
    EXPECT_EQ(backMembers[4], 3);

    std::int32_t status = 0;
    // Sets make this an integer problem, so it goes to the integer solver and its objective is
    // read under a different item from that of a continuous solve.
    ASSERT_EQ(ZSSOLVEMIP(&lib.model, &status), 0);
    double objective = 0;
    std::int32_t item = 11301;  // the integer solution's objective
    ASSERT_EQ(ZSGETINFOD(&lib.model, &item, &objective), 0);
    EXPECT_NEAR(objective, 3.0, kTol);  // x0, x2 and x3: one of x0, x1; two of x1..x3
}

TEST(SolverCallLayer, OwnCodesWhereTheLibraryOffersNothing) {
    Library lib;
    ScalarModel m = smallLp();
    ASSERT_EQ(m.load(&lib.model), 0);

    std::int32_t total = -1;
    // A valid model without such rows is a success with a total of 0, while the zero handle below
    // is an error.
    EXPECT_EQ(COUNTCHANCEROWS(&lib.model, &total), 0);
    EXPECT_EQ(total, 0);
    const std::int64_t none = 0;
    EXPECT_NE(COUNTCHANCEROWS(&none, &total), 0);

    // The call returns its code for the file name it is given and needs no such file to exist.
    EXPECT_EQ(NOMODELFILE(&lib.model, "model.xyz"), 2029);

    // A feasible model has an empty infeasible set.
    std::int32_t nSuf = -1, nNec = -1, nSufB = -1, nNecB = -1, level = 1;
    // Only the four counts are asked for, so null stands in the places of the index arrays.
    EXPECT_EQ(GETIISDATA(&lib.model, &nSuf, &nNec, nullptr, &nSufB, &nNecB, nullptr, nullptr,
                         &level),
              0);
    EXPECT_EQ(nSuf + nNec + nSufB + nNecB, 0);
}

TEST(SolverCallLayer, NlpRangePairsAreSkippedByTheirFlags) {
    Library lib;
    ScalarModel m = smallLp();
    ASSERT_EQ(m.load(&lib.model), 0);
    std::int32_t method = 0, status = 0;
    ASSERT_EQ(ZSOPTIMIZE(&lib.model, &method, &status), 0);
    std::int32_t off = 0;
    // The three pairs share these two arrays and one switched-off flag, so a write to a[0] or b[1]
    // by any pair would replace the -7.
    double a[2] = {-7, -7}, b[2] = {-7, -7};
    ZSGETNLPRANGES(&lib.model, &off, a, b, &off, a, b, &off, a, b);
    EXPECT_EQ(a[0], -7);
    EXPECT_EQ(b[1], -7);
}

TEST(SolverCallLayer, DatesGoThroughTheLibraryCalendar) {
    const std::int32_t by = 2024, bm = 2, bd = 28, h0 = 0, mi0 = 0, y = 2024, mo = 3, d = 1,
                       h = 12, mi = 30;
    const double s0 = 0.0, s = 15.0;
    double seconds = 0;
    ASSERT_EQ(ZSDATEDIFFSECS(&by, &bm, &bd, &h0, &mi0, &s0, &y, &mo, &d, &h, &mi, &s, &seconds),
              0);
    // From 28 February to 1 March takes two days because of the 29th: 172800 + 43200 + 1800 + 15 =
    // 217815 seconds.
    EXPECT_EQ(seconds, 2 * 86400.0 + 12 * 3600 + 30 * 60 + 15);  // 2024 is a leap year

    std::int32_t ry = 0, rm = 0, rd = 0, rh = 0, rmi = 0, wd = -1;
    double rs = 0;
    // The inverse of the call above: adding the seconds to the same base date has to return the
    // date and time they were computed from.
    ASSERT_EQ(ZSDATEYMDHMS(&seconds, &by, &bm, &bd, &h0, &mi0, &s0, &ry, &rm, &rd, &rh, &rmi, &rs,
                           &wd),
              0);
    // Date parts are packed into one number, so a single comparison covers year, month and day.
    EXPECT_EQ(ry * 10000 + rm * 100 + rd, 20240301);
    EXPECT_EQ(rh * 100 + rmi, 1230);
    EXPECT_EQ(rs, 15.0);
    EXPECT_EQ(wd, 4);  // a Friday, counting from Monday = 0
    EXPECT_EQ(ZSDATEISLEAPYEAR(&by), 1);
    // Month 13 is passed as the month of the base date, with all other arguments still valid.
    const std::int32_t bad = 13;
    EXPECT_NE(ZSDATEDIFFSECS(&by, &bad, &bd, &h0, &mi0, &s0, &y, &mo, &d, &h, &mi, &s, &seconds),
              0);
}

// A session state block with its pool, for the messages of failed calls.
class FailedCall : public ::testing::Test {
protected:
    void SetUp() override {
        std::int64_t bytes = 2'000'000;
        // The pool is counted in 4-byte words, with two to spare: 2,000,000 bytes give 500,002
        // words.
        poolWords.assign(static_cast<std::size_t>(bytes / 4 + 2), 0);
        INIT(state.get());
        // The size is put into the state after INIT and before INTMEM, which is given only the
        // pool and the state.
        KESMHEAPSZ(state.get(), &bytes);
        INTMEM(poolWords.data(), state.get());
        state->OPTIONCOPIES.ERRDLG = 0;
        testhost::clear();
    }
    // make_unique value-initialises the block before INIT fills it.
    std::unique_ptr<KSMTYPE> state = std::make_unique<KSMTYPE>();
    std::vector<std::int32_t> poolWords;
};

TEST_F(FailedCall, CodeAndRoutineNameReachError191) {
    Library lib;  // an empty model: nothing to optimise
    std::int32_t method = 0, status = 0;
    const std::int32_t code = ZSOPTIMIZE(&lib.model, &method, &status);
    ASSERT_NE(code, 0);

    // The code is returned unchanged, so a caller can record a failure and pass it on in one step.
    EXPECT_EQ(recordLibraryFailure(state.get(), code, "ZSoptimize"), code);
    EXPECT_EQ(state->ERRINT1, code);
    EXPECT_STREQ(state->ERRFILE, "ZSoptimize");

    std::int32_t number = 191;
    // The message takes its details from the state, so the failure must be recorded before the
    // message is shown.
    ERRMSH(poolWords.data(), state.get(), &number);
    const std::string& out = testhost::output();
    char codeLine[80];
    // The code is printed right-aligned in twelve places, so a four-digit code follows eight
    // spaces.
    std::snprintf(codeLine, sizeof codeLine, "  The ZUMRA API returned the following error code:%12d\n",
                  code);
    EXPECT_NE(out.find(codeLine), std::string::npos) << out;
    EXPECT_NE(out.find("  ZUMRA API routine: ZSoptimize"), std::string::npos) << out;
}

// Libraries that could not be opened: the first file tried, by its name, and the loader's
// reason reach the message that replaces 191.
TEST_F(FailedCall, AMissingSolverModuleIsNamedByItsFile) {
    // The text lists two attempts separated by a semicolon. Only the first is kept, and its folder
    // /opt/x/lib/ is dropped, which leaves the file name and the reason.
    zumra::noteModuleFailure(
        "/opt/x/lib/libzumra64lp.so: cannot open shared object file: No such file or directory; "
        "/build/solverlib/libzumra64lp.so: cannot open shared object file");
    EXPECT_EQ(recordLibraryFailure(state.get(), ZS_ERR_MODULE_MISSING, "ZSoptimize"),
              ZS_ERR_MODULE_MISSING);
    // The note is kept outside the state, so it is emptied here before it can reach another test.
    zumra::noteModuleFailure("");
    EXPECT_STREQ(state->ERRTEXT,
                 "libzumra64lp.so: cannot open shared object file: No such file or directory");
    std::int32_t number = 191;
    ERRMSH(poolWords.data(), state.get(), &number);
    // The caller still asks for 191, but the message recorded as shown is 480.
    EXPECT_EQ(state->LASTERRNO, 480);
    EXPECT_NE(testhost::output().find("    libzumra64lp.so: cannot open shared object file: No "
                                      "such file or directory\n"),
              std::string::npos)
        << testhost::output();
}

TEST_F(FailedCall, SuccessRecordsNothing) {
    // Details of an earlier failure are put in place to show that a code of 0 leaves them
    // untouched.
    state->ERRINT1 = 77;
    std::strcpy(state->ERRFILE, "earlier");
    EXPECT_EQ(recordLibraryFailure(state.get(), 0, "ZSoptimize"), 0);
    EXPECT_EQ(state->ERRINT1, 77);
    EXPECT_STREQ(state->ERRFILE, "earlier");
}

TEST(SolverCallLayer, DeleteClearsTheHandleVariable) {
    std::int32_t rc = -1;
    std::int64_t env = ZSCREATEENV(&rc);
    ASSERT_EQ(rc, 0);
    std::int64_t model = ZSCREATEMODEL(&env, &rc);
    ASSERT_EQ(rc, 0);
    // The copy has a handle of its own, and deleting it leaves the original model usable for its
    // own deletion.
    std::int64_t copy = ZSCOPYMODEL(&model, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_NE(copy, model);
    EXPECT_EQ(ZSDELETEMODEL(&copy), 0);
    // The delete calls take the address of the handle so that they can set it to 0, and a second
    // delete then fails instead of reaching a model that is gone.
    EXPECT_EQ(copy, 0);
    EXPECT_EQ(ZSDELETEMODEL(&model), 0);
    EXPECT_EQ(model, 0);
    EXPECT_EQ(ZSDELETEENV(&env), 0);
    EXPECT_EQ(env, 0);
    EXPECT_NE(ZSDELETEMODEL(&model), 0);  // nothing left to delete
}

}  // namespace
