// The load takes the sums of constant multiples of columns that large generated models
// consist of by a short road; whatever road a row takes, its terms, right-hand side and
// load result must be those of the general row analysis, bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <span>
#include <vector>

#include "load_helpers.h"
#include "solverlib/include/zumra.h"
#include "solverlib/src/model_store.h"

namespace {

using zstest::List;
using zstest::ModelText;
using zstest::Session;

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Loads the rows as constraints of one model and checks each against the general
// analysis at the same start point.
void expectAsAnalysed(ModelText& m) {
    Session s;
    ASSERT_EQ(m.load(s.model), ZS_OK);
    std::vector<double> point(m.lower.size(), 0.0);
    for (std::size_t j = 0; j < point.size() && j < m.start.size(); ++j) point[j] = m.start[j];
    for (std::size_t i = 0; i < m.contype.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        const std::span<const std::int32_t> code(m.code.data() + m.conBegin[i],
                                                 static_cast<std::size_t>(m.conLength[i]));
        zumra::RowAnalysis expected;
        ASSERT_EQ(zumra::analyseRow(code, m.numbers, point, expected), ZS_OK);
        char type = 0, nonlinear = 0;
        double rhs = 0.0;
        std::int32_t nnz = 0;
        std::vector<std::int32_t> cols(m.lower.size());
        std::vector<double> values(m.lower.size());
        ASSERT_EQ(ZSgetLPConstraintDatai(s.model, static_cast<std::int32_t>(i), &type, &rhs, &nnz,
                                         cols.data(), values.data()),
                  ZS_OK);
        ASSERT_EQ(ZSgetConstraintDatai(s.model, static_cast<std::int32_t>(i), &type, &nonlinear,
                                       nullptr),
                  ZS_OK);
        const bool affine = expected.kind == zumra::RowKind::Constant ||
                            expected.kind == zumra::RowKind::Affine;
        EXPECT_EQ(nonlinear != 0, !affine);
        if (!affine) continue;
        EXPECT_TRUE(sameBits(rhs, -expected.constant)) << rhs << " " << -expected.constant;
        ASSERT_EQ(nnz, static_cast<std::int32_t>(expected.linear.size()));
        for (std::int32_t k = 0; k < nnz; ++k) {
            EXPECT_EQ(cols[static_cast<std::size_t>(k)], expected.linear[static_cast<std::size_t>(k)].column);
            EXPECT_TRUE(sameBits(values[static_cast<std::size_t>(k)],
                                 expected.linear[static_cast<std::size_t>(k)].coef))
                << "term " << k;
        }
    }
}

TEST(AffineLoad, HandWrittenRowsMatchTheGeneralAnalysis) {
    ModelText m(4);
    m.start = {1.0, 2.0, 0.0, 4.0};
    // A plain sum of multiples, columns in any order.
    m.row(m.list().term(0.1, 3, true).term(0.7, 0).term(1.3, 2).num(0.3).op(ZS_OP_MINUS), 'L');
    // A column times a constant, a negated column, a column over a constant.
    m.row(m.list().var(0).num(3.0).op(ZS_OP_MULTIPLY).var(1).op(ZS_OP_NEGATE).op(ZS_OP_PLUS)
              .var(2).num(7.0).op(ZS_OP_DIVIDE).op(ZS_OP_MINUS),
          'G');
    // A scaled group: 0.1 * (x0 - (x1 + 2.5)) + 4.
    m.row(m.list().num(0.1).var(0).var(1).num(2.5).op(ZS_OP_PLUS).op(ZS_OP_MINUS)
              .op(ZS_OP_MULTIPLY).num(4.0).op(ZS_OP_PLUS),
          'E');
    // Constants folded before they meet a column: (2 + 3) * x3 - 7 / 3.
    m.row(m.list().num(2.0).num(3.0).op(ZS_OP_PLUS).var(3).op(ZS_OP_MULTIPLY).num(7.0).num(3.0)
              .op(ZS_OP_DIVIDE).op(ZS_OP_MINUS),
          'L');
    // A column twice, a zero coefficient, and a product of two columns.
    m.row(m.list().term(0.1, 1, true).term(0.2, 2).term(0.3, 1).term(0.0, 3), 'L');
    m.row(m.list().var(0).var(1).op(ZS_OP_MULTIPLY).var(2).op(ZS_OP_PLUS), 'L');
    // Negative and zero multiples, of a column at zero too, as the sum's first term.
    m.row(m.list().num(-2.0).var(1).op(ZS_OP_MULTIPLY).num(0.0).var(2).op(ZS_OP_MULTIPLY)
              .op(ZS_OP_PLUS).num(-0.0).var(3).op(ZS_OP_MULTIPLY).op(ZS_OP_MINUS),
          'L');
    m.row(m.list().num(-0.0).var(0).op(ZS_OP_MULTIPLY).num(-3.0).var(0).op(ZS_OP_MULTIPLY)
              .op(ZS_OP_PLUS),
          'G');
    // Columns added to a value that is not the row's sum: 2 * (x0 + 0.5 x1) - (x2 + -0 x3),
    // and to a constant that opens the sum, -0 + x1 + 4 x2.
    m.row(m.list().num(2.0).var(0).term(0.5, 1).op(ZS_OP_MULTIPLY).var(2).term(-0.0, 3)
              .op(ZS_OP_MINUS),
          'E');
    m.row(m.list().num(-0.0).var(1).op(ZS_OP_PLUS).term(4.0, 2), 'G');
    // Only constants.
    m.row(m.list().num(0.1).num(0.2).op(ZS_OP_PLUS).num(0.3).op(ZS_OP_PLUS), 'L');
    expectAsAnalysed(m);
}

// Random sums over a few columns, so that columns repeat in some rows and not in others.
TEST(AffineLoad, RandomSumsMatchTheGeneralAnalysis) {
    std::mt19937 gen(12345);
    std::uniform_real_distribution<double> coef(-10.0, 10.0);
    std::uniform_int_distribution<int> pick(0, 99);
    constexpr std::int32_t nvars = 40;
    ModelText m(nvars, -ZS_INFINITE_VALUE);
    m.start.resize(nvars);
    for (std::int32_t j = 0; j < nvars; ++j) m.start[static_cast<std::size_t>(j)] = coef(gen);
    for (int r = 0; r < 200; ++r) {
        List l = m.list();
        const int terms = 1 + pick(gen) % 30;
        const int spread = r % 2 == 0 ? nvars : 8;
        std::vector<int> order(nvars);
        for (int j = 0; j < nvars; ++j) order[static_cast<std::size_t>(j)] = j;
        std::shuffle(order.begin(), order.end(), gen);
        for (int t = 0; t < terms; ++t) {
            const int col = r % 2 == 0 ? order[static_cast<std::size_t>(t % nvars)] : pick(gen) % spread;
            switch (pick(gen) % 5) {
            case 0: l.num(coef(gen)).var(col).op(ZS_OP_MULTIPLY); break;
            case 1: l.var(col).num(coef(gen)).op(ZS_OP_MULTIPLY); break;
            case 2: l.var(col).num(coef(gen)).op(ZS_OP_DIVIDE); break;
            case 3: l.var(col).op(ZS_OP_NEGATE); break;
            default: l.num(coef(gen)).num(coef(gen)).op(ZS_OP_PLUS).var(col).op(ZS_OP_MULTIPLY); break;
            }
            if (t > 0) l.op(pick(gen) % 3 == 0 ? ZS_OP_MINUS : ZS_OP_PLUS);
            if (pick(gen) % 7 == 0) l.num(coef(gen)).op(ZS_OP_PLUS);
            if (pick(gen) % 9 == 0) l.num(coef(gen)).op(ZS_OP_MULTIPLY);
        }
        m.row(l, "LGE"[r % 3]);
    }
    expectAsAnalysed(m);
}

// A row without a value at the start point fails the load as the general analysis says.
TEST(AffineLoad, RowWithoutValueAtTheStartFailsAlike) {
    struct Case {
        const char* what;
        double start;
        double factor;
    } cases[] = {
        {"overflow", 1e300, 1e300},
        {"infinite start", 1e308 * 10.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelText m(2, -ZS_INFINITE_VALUE, ZS_INFINITE_VALUE);
        m.start = {c.start, 1.0};
        m.row(m.list().term(c.factor, 0, true).term(1.0, 1), 'L');
        std::vector<double> point = {c.start, 1.0};
        const std::span<const std::int32_t> code(m.code.data(), m.code.size());
        zumra::RowAnalysis expected;
        const std::int32_t want = zumra::analyseRow(code, m.numbers, point, expected);
        ASSERT_NE(want, ZS_OK);
        Session s;
        EXPECT_EQ(m.load(s.model), want);
    }
}

// A long objective is analysed in parts on all threads when it is a plain sum; in every
// shape, plain or not, its costs and constant are those of the general analysis, down to
// the sign of a zero constant.
TEST(AffineLoad, LongObjectivesMatchTheGeneralAnalysis) {
    constexpr std::int32_t nvars = 70000;  // past the size the costs are read back side by side
    struct Case {
        const char* what;
        int shape;
    } cases[] = {
        {"plain sum, coefficients of both signs", 0},
        {"terms subtracted, negative coefficients only", 1},
        {"constants added along the sum", 2},
        {"the whole sum scaled at the end", 3},
        {"a column twice", 4},
        {"some coefficients zero", 5},
        {"columns in falling order", 6},
        {"negated terms, markers and no-ops along the sum", 8},
    };
    std::mt19937 gen(2024);
    std::uniform_real_distribution<double> coef(-5.0, 5.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelText m(nvars);
        m.start.assign(nvars, 1.0);
        List l = m.list();
        for (std::int32_t j = 0; j < nvars; ++j) {
            double a = c.shape == 1 ? -std::fabs(coef(gen)) - 0.5 : coef(gen);
            if (c.shape == 5 && j % 1000 == 3) a = 0.0;
            l.num(a).var(c.shape == 6 ? nvars - 1 - j : j).op(ZS_OP_MULTIPLY);
            if (c.shape == 8) {
                if (j % 5 == 1) l.op(ZS_OP_NEGATE);
                if (j % 3 == 0) l.op(ZS_OP_NOOP);
                if (j % 11 == 0) l.op(ZS_OP_MARKER, ZS_MARK_GROUP);
            }
            if (j > 0) l.op(c.shape == 1 ? ZS_OP_MINUS : ZS_OP_PLUS);
            if (c.shape == 2 && j % 997 == 0) l.num(0.25).op(ZS_OP_PLUS);
        }
        if (c.shape == 3) l.num(2.0).op(ZS_OP_MULTIPLY);
        if (c.shape == 4) l.num(1.0).var(nvars / 2).op(ZS_OP_MULTIPLY).op(ZS_OP_PLUS);
        m.objective(l);
        // A constraint too, so that the load works on all threads.
        m.row(m.list().term(1.0, 0, true).term(1.0, 1).num(1.0).op(ZS_OP_MINUS), 'L');
        ASSERT_GT(m.objLength, 1 << 18);
        const std::span<const std::int32_t> code(m.code.data() + m.objBegin,
                                                 static_cast<std::size_t>(m.objLength));
        zumra::RowAnalysis expected;
        const std::int32_t want = zumra::analyseRow(code, m.numbers, m.start, expected);
        // On one thread and on several, where the parts are found beside the row records.
        const std::int32_t threads = c.shape % 2 == 0 ? 4 : 1;
        Session s;
        ASSERT_EQ(ZSsetModelIntParameter(s.model, ZS_IPARAM_NUM_THREADS, threads), ZS_OK);
        ASSERT_EQ(m.load(s.model), want);
        if (want != ZS_OK) continue;
        std::int32_t sense = 0;
        double constant = 0.0;
        std::vector<double> cost(nvars, 7.0);
        ASSERT_EQ(ZSgetLPData(s.model, &sense, &constant, cost.data(), nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr),
                  ZS_OK);
        EXPECT_TRUE(sameBits(constant, expected.constant)) << constant << " " << expected.constant;
        std::vector<double> want_cost(nvars, 0.0);
        for (const zumra::LinearTerm& t : expected.linear) want_cost[static_cast<std::size_t>(t.column)] = t.coef;
        std::int32_t differ = 0;
        for (std::int32_t j = 0; j < nvars; ++j)
            differ += sameBits(cost[static_cast<std::size_t>(j)], want_cost[static_cast<std::size_t>(j)]) ? 0 : 1;
        EXPECT_EQ(differ, 0);
        // The objective's words, kept packed (in parts), come back as given.
        std::vector<std::int32_t> words(m.code.size() + 16);
        std::vector<double> numbers(m.numbers.size() + 16), varval(nvars), lower(nvars), upper(nvars);
        std::vector<char> contype(4), vartype(nvars);
        std::int32_t lsize = 0, objBegin = 0, objLength = 0;
        std::vector<std::int32_t> conBegin(4), conLength(4);
        ASSERT_EQ(ZSgetInstruct(s.model, &sense, contype.data(), vartype.data(), words.data(), &lsize,
                                numbers.data(), varval.data(), &objBegin, &objLength, conBegin.data(),
                                conLength.data(), lower.data(), upper.data()),
                  ZS_OK);
        ASSERT_EQ(objLength, m.objLength);
        EXPECT_TRUE(std::equal(code.begin(), code.end(), words.begin() + objBegin));
    }
}

// A large model's columns are taken as given on one thread and on several: types in
// either case, bounds and starts read back alike, a start that was not given is moved to
// zero before the rows are looked at, and a faulty type far down the columns is reported.
TEST(AffineLoad, LargeModelsTakeTheirColumnsAlikeOnAnyThreads) {
    constexpr std::int32_t nvars = 100000;  // past the size the columns are taken side by side
    constexpr std::int32_t late = nvars - 10;
    const auto build = [&](char lastType) {
        ModelText m(nvars);
        m.start.assign(nvars, 0.5);
        for (std::int32_t j = 0; j < nvars; ++j) {
            const auto u = static_cast<std::size_t>(j);
            m.vartype[u] = "cIbC"[j % 4];
            m.lower[u] = -static_cast<double>(j % 5);
            m.upper[u] = j % 3 == 0 ? ZS_INFINITE_VALUE : 10.0 + j % 7;
            if (j % 11 == 0) m.start[u] = 20.0;  // above some upper bounds
        }
        // Not given and free: only the start moved to zero gives ln(x + 1) a value.
        m.start[late] = std::nan("");
        m.lower[late] = -ZS_INFINITE_VALUE;
        m.upper[late] = ZS_INFINITE_VALUE;
        m.vartype[nvars - 1] = lastType;
        List o = m.list();
        for (std::int32_t j = 0; j < nvars; ++j) o.term(1.0 + j % 9, j, j == 0);
        m.objective(o);
        m.row(m.list().var(late).num(1.0).op(ZS_OP_PLUS).op(ZS_OP_LN).num(5.0).op(ZS_OP_MINUS), 'L');
        m.row(m.list().term(1.0, 0, true).term(2.0, nvars - 1).num(1.0).op(ZS_OP_MINUS), 'G');
        return m;
    };
    struct Read {
        std::vector<char> vartype;
        std::vector<double> lower, upper, varval;
    };
    const auto loadOn = [&](const ModelText& m, std::int32_t threads, std::int32_t& rc) {
        Session s;
        EXPECT_EQ(ZSsetModelIntParameter(s.model, ZS_IPARAM_NUM_THREADS, threads), ZS_OK);
        Read r;
        rc = m.load(s.model);
        if (rc != ZS_OK) return r;
        r.vartype.resize(nvars);
        r.lower.resize(nvars);
        r.upper.resize(nvars);
        r.varval.resize(nvars);
        std::vector<std::int32_t> words(m.code.size() + 16), conBegin(4), conLength(4);
        std::vector<double> numbers(m.numbers.size() + 16);
        std::vector<char> contype(4);
        std::int32_t sense = 0, lsize = 0, objBegin = 0, objLength = 0;
        EXPECT_EQ(ZSgetInstruct(s.model, &sense, contype.data(), r.vartype.data(), words.data(), &lsize,
                                numbers.data(), r.varval.data(), &objBegin, &objLength, conBegin.data(),
                                conLength.data(), r.lower.data(), r.upper.data()),
                  ZS_OK);
        EXPECT_TRUE(std::equal(m.numbers.begin(), m.numbers.end(), numbers.begin()));
        return r;
    };
    const ModelText good = build('I');
    std::int32_t rc1 = -1, rcN = -1;
    const Read one = loadOn(good, 1, rc1), all = loadOn(good, 4, rcN);
    ASSERT_EQ(rc1, ZS_OK);
    ASSERT_EQ(rcN, ZS_OK);
    EXPECT_EQ(one.vartype, all.vartype);
    EXPECT_EQ(one.lower, all.lower);
    EXPECT_EQ(one.upper, all.upper);
    EXPECT_EQ(one.varval, all.varval);
    EXPECT_EQ(all.vartype[0], 'C');
    EXPECT_EQ(all.vartype[2], 'B');
    EXPECT_EQ(all.lower, good.lower);
    EXPECT_EQ(all.upper, good.upper);
    EXPECT_EQ(all.varval[static_cast<std::size_t>(late)], 0.0);
    EXPECT_EQ(all.varval[11], std::min(20.0, good.upper[11]));
    for (const std::int32_t threads : {1, 4}) {
        SCOPED_TRACE(threads);
        std::int32_t rc = ZS_OK;
        loadOn(build('X'), threads, rc);
        EXPECT_EQ(rc, ZS_ERR_INVALID_VARIABLE_TYPE);
    }
}

}  // namespace
