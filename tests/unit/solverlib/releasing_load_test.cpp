// A load that may give the caller's lists back to the system as it reads them keeps
// exactly the model that the plain load keeps, whatever the layout of the lists.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "load_helpers.h"
#include "solverlib/include/zumra.h"

namespace {

using zstest::ModelText;
using zstest::Session;

// The model as the library gives it back: every list, constant, type and bound.
struct Readback {
    std::vector<std::int32_t> code, conBegin, conLength;
    std::vector<double> numbers, start, lower, upper;
    std::vector<char> contype, vartype;
    std::int32_t sense = 0, objBegin = 0, objLength = 0;
    bool operator==(const Readback&) const = default;
};

Readback readBack(ZSmodel m) {
    std::int32_t nv = 0, nc = 0, d[9] = {};
    EXPECT_EQ(ZSgetDimensions(m, &nv, &nc, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7], &d[8]),
              ZS_OK);
    Readback r;
    r.code.resize(static_cast<std::size_t>(d[6]));
    r.numbers.resize(static_cast<std::size_t>(d[7]));
    r.conBegin.resize(static_cast<std::size_t>(nc));
    r.conLength.resize(static_cast<std::size_t>(nc));
    r.contype.resize(static_cast<std::size_t>(nc));
    for (auto* v : {&r.start, &r.lower, &r.upper}) v->resize(static_cast<std::size_t>(nv));
    r.vartype.resize(static_cast<std::size_t>(nv));
    std::int32_t lsize = 0;
    EXPECT_EQ(ZSgetInstruct(m, &r.sense, r.contype.data(), r.vartype.data(), r.code.data(), &lsize,
                            r.numbers.data(), r.start.data(), &r.objBegin, &r.objLength,
                            r.conBegin.data(), r.conLength.data(), r.lower.data(), r.upper.data()),
              ZS_OK);
    return r;
}

// Many short rows and a long objective, the objective's list first, in the middle of
// the rows or last (the objective long enough to be analysed in parts).
ModelText layout(int objectiveAt) {
    constexpr std::int32_t columns = 50000, rows = 6000;
    ModelText m(columns, 0.0, 10.0);
    m.vartype[7] = 'I';
    auto objective = [&] {
        auto l = m.list();
        for (std::int32_t j = 0; j < columns; ++j) l.term(1 + j % 5, j, j == 0);
        m.objective(l);
    };
    for (std::int32_t i = 0; i < rows; ++i) {
        if (i == rows * objectiveAt / 2) objective();
        auto l = m.list();
        for (std::int32_t k = 0; k < 4; ++k) l.term(k + 1.5, (i * 7 + k * 11) % columns, k == 0);
        l.num(i % 9).op(ZS_OP_MINUS);
        m.row(l, "LGE"[i % 3]);
    }
    if (objectiveAt == 2) objective();
    return m;
}

// Many short rows, then a few long ones, then short ones again: the rows go to the
// threads in pieces of about equal words.
ModelText longRowsAmongShort() {
    constexpr std::int32_t columns = 40000, rows = 9000;
    ModelText m(columns, 0.0, 10.0);
    m.objective(m.list().term(2, 3, true));
    for (std::int32_t i = 0; i < rows; ++i) {
        auto l = m.list();
        const std::int32_t terms = i >= 7000 && i < 7004 ? 30000 : 3;
        for (std::int32_t k = 0; k < terms; ++k) l.term(1 + (i + k) % 7, (i * 13 + k) % columns, k == 0);
        m.row(l, "GLE"[i % 3]);
    }
    return m;
}

TEST(ReleasingLoad, KeepsTheModelThePlainLoadKeeps) {
    for (const int at : {0, 1, 2, 3}) {
        SCOPED_TRACE(at);
        ModelText m = at < 3 ? layout(at) : longRowsAmongShort();
        const std::vector<std::int32_t> words = m.code;
        Session plain, released;
        // One thread for the plain load, several for the releasing one.
        ASSERT_EQ(ZSsetModelIntParameter(released.model, ZS_IPARAM_NUM_THREADS, 4), ZS_OK);
        ASSERT_EQ(m.load(plain.model), ZS_OK);
        const std::int32_t nvars = static_cast<std::int32_t>(m.vartype.size());
        ASSERT_EQ(ZSloadNLPCodeReleasing(
                      released.model, static_cast<std::int32_t>(m.contype.size()), 1, nvars,
                      static_cast<std::int32_t>(m.numbers.size()), &m.sense, m.contype.data(),
                      m.vartype.data(), m.code.data(), static_cast<std::int32_t>(m.code.size()),
                      nullptr, m.numbers.data(), nullptr, &m.objBegin, &m.objLength,
                      m.conBegin.data(), m.conLength.data(), m.lower.data(), m.upper.data()),
                  ZS_OK);
        EXPECT_TRUE(readBack(plain.model) == readBack(released.model));
        // Lists in order are given back (they read as zero); the objective among the
        // rows keeps them all.
        std::size_t zeros = 0;
        for (const std::int32_t w : m.code) zeros += w == 0 ? 1 : 0;
        if (at == 1) EXPECT_EQ(m.code, words);
        else EXPECT_GT(zeros, m.code.size() * 9 / 10);
    }
}

TEST(ReleasingLoad, AFailingRowIsReportedAsByThePlainLoad) {
    ModelText m(3);
    auto l = m.list();
    l.var(0).num(1).num(0).op(ZS_OP_DIVIDE).op(ZS_OP_PLUS);
    m.objective(m.list().term(1, 1, true));
    m.row(l, 'L');
    Session s;
    EXPECT_EQ(ZSloadNLPCodeReleasing(s.model, 1, 1, 3, static_cast<std::int32_t>(m.numbers.size()),
                                     &m.sense, m.contype.data(), m.vartype.data(), m.code.data(),
                                     static_cast<std::int32_t>(m.code.size()), nullptr,
                                     m.numbers.data(), nullptr, &m.objBegin, &m.objLength,
                                     m.conBegin.data(), m.conLength.data(), m.lower.data(),
                                     m.upper.data()),
              ZS_ERR_NUMERIC);
    std::int32_t row = -5;
    EXPECT_EQ(ZSgetErrorRowIndex(s.model, &row), ZS_OK);
    EXPECT_EQ(row, 0);
}

}  // namespace
