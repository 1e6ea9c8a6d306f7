// The loaded model gives its instruction lists back word for word, however far apart the
// columns and constants of a list lie.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "load_helpers.h"
#include "solverlib/include/zumra.h"

namespace {

using zstest::List;
using zstest::ModelText;
using zstest::Session;

constexpr std::int32_t kColumns = 300000;

std::vector<std::int32_t> instructions(ZSmodel model, std::vector<std::int32_t>& begin,
                                       std::vector<std::int32_t>& length, std::int32_t& objBegin,
                                       std::int32_t& objLength) {
    std::int32_t nv = 0, nc = 0, words = 0;
    EXPECT_EQ(ZSgetDimensions(model, &nv, &nc, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, &words, nullptr, nullptr),
              ZS_OK);
    std::vector<std::int32_t> code(static_cast<std::size_t>(words));
    begin.assign(static_cast<std::size_t>(nc), -1);
    length.assign(static_cast<std::size_t>(nc), -1);
    std::int32_t lsize = 0;
    EXPECT_EQ(ZSgetInstruct(model, nullptr, nullptr, nullptr, code.data(), &lsize, nullptr,
                            nullptr, &objBegin, &objLength, begin.data(), length.data(), nullptr,
                            nullptr),
              ZS_OK);
    EXPECT_EQ(lsize, words);
    return code;
}

TEST(InstructionLists, ComeBackWordForWord) {
    ModelText m(kColumns, -10.0, 10.0);
    m.start.assign(kColumns, 1.0);
    struct Case {
        std::string what;
        List list;
    };
    std::vector<Case> cases;
    auto add = [&](std::string what) -> List& {
        cases.push_back({std::move(what), m.list()});
        return cases.back().list;
    };
    // Columns from the far end to the near end and back; steps of every width.
    add("far apart").term(2.5, kColumns - 1, true).term(-1.0, 0).term(3.0, kColumns / 2)
        .term(0.5, 1).term(7.0, 128).term(1.0, 16384 + 3).num(4.0).op(ZS_OP_MINUS);
    // Constants used again out of order: the first constant, then the newest.
    add("constants reused").var(5).op(ZS_OP_PUSHNUM, 0).op(ZS_OP_MULTIPLY).var(6)
        .op(ZS_OP_PLUS).num(-2.0).op(ZS_OP_PLUS);
    // Codes with a count operand, and a function of columns.
    add("counted codes").var(10).var(kColumns - 2).var(3).op(ZS_OP_MAX, 3).var(4).var(9)
        .op(ZS_OP_MIN, 2).op(ZS_OP_MINUS).var(11).op(ZS_OP_EXP).op(ZS_OP_PLUS);
    // A plain sum of many columns with a constant stride, as generated models have.
    {
        List& l = add("long sum");
        l.var(7);
        for (std::int32_t j = 1007; j < kColumns; j += 1000) l.var(j).op(ZS_OP_PLUS);
        l.num(100.0).op(ZS_OP_MINUS);
    }
    for (const Case& c : cases) m.row(c.list, 'L');
    m.objective(m.list().term(1.0, kColumns - 1, true).term(-3.0, 2));

    Session s;
    ASSERT_EQ(m.load(s.model), ZS_OK);
    std::vector<std::int32_t> begin, length;
    std::int32_t objBegin = -1, objLength = -1;
    const std::vector<std::int32_t> code = instructions(s.model, begin, length, objBegin, objLength);
    ASSERT_EQ(code.size(), m.code.size());
    auto words = [](const std::vector<std::int32_t>& all, std::int32_t b, std::int32_t n) {
        return std::vector<std::int32_t>(all.begin() + b, all.begin() + b + n);
    };
    EXPECT_EQ(words(code, objBegin, objLength), words(m.code, m.objBegin, m.objLength));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(words(code, begin[i], length[i]), cases[i].list.words);
    }
}

// Loading the lists read back gives a model whose lists are the same again.
TEST(InstructionLists, SurviveALoadOfTheirOwnCopy) {
    ModelText m(kColumns);
    List l = m.list();
    l.var(kColumns - 1);
    for (std::int32_t j = 0; j < kColumns; j += 9973) l.var(j).op(ZS_OP_PLUS);
    m.row(l.num(1.0).op(ZS_OP_MINUS), 'G');
    m.objective(m.list().term(4.0, 17, true));
    Session s;
    ASSERT_EQ(m.load(s.model), ZS_OK);
    std::vector<std::int32_t> begin, length;
    std::int32_t objBegin = -1, objLength = -1;
    ModelText again = m;
    again.code = instructions(s.model, begin, length, objBegin, objLength);
    again.conBegin = begin;
    again.conLength = length;
    again.objBegin = objBegin;
    again.objLength = objLength;
    Session t;
    ASSERT_EQ(again.load(t.model), ZS_OK);
    std::vector<std::int32_t> begin2, length2;
    std::int32_t objBegin2 = -1, objLength2 = -1;
    EXPECT_EQ(instructions(t.model, begin2, length2, objBegin2, objLength2), again.code);
    EXPECT_EQ(begin2, begin);
}

}  // namespace
