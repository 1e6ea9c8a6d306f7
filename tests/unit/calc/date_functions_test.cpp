/*
 * Checks date and time operations and the sort and rank statements by running instruction
 * sequences and comparing printed output, error numbers or stored values. The date tests join six
 * parts into one scalar time and take parts out again. The sort tests use a set whose two
 * attributes alternate in the variable slots: the first supplies the keys, the second receives the
 * result. The split test borrows that fixture for its two scalars, which lie behind the
 * attributes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/function_runner.h"

using calctest::Code;
using calctest::run;
using calctest::Session;
using calctest::written;

namespace {

Code moment(double y, double mo, double d, double h, double mi, double sec) {
    return Code().num(y).num(mo).num(d).num(h).num(mi).num(sec).op(OP_YMD2STM);
}

TEST(DateFunctions, PartsOfAScalarTime) {
    struct Case {
        std::int32_t op;
        const char* printed;
    };
    // 29 February 2024 was a Thursday, so day number 4 means that Monday is 1.
    const Case cases[] = {{OP_STM2YR, "2024"}, {OP_STM2MON, "2"},   {OP_STM2DAY, "29"},
                          {OP_STM2HR, "13"},   {OP_STM2MIN, "45"},  {OP_STM2SEC, "30.25"},
                          {OP_STM2DWK, "4"}};
    for (const Case& c : cases) {
        Session s;
        const auto r = run(s, written(moment(2024, 2, 29, 13, 45, 30.25).op(c.op)));
        EXPECT_EQ(r.errnum, 0) << c.op;
        EXPECT_EQ(r.output, c.printed) << c.op;
    }
}

TEST(DateFunctions, PartsMustBeWholeAndInRange) {
    Session s;
    EXPECT_EQ(run(s, written(moment(2024, 2, 29.5, 0, 0, 0))).errnum, calc::XERR_ARITH);
    EXPECT_EQ(run(s, written(moment(2023, 2, 29, 0, 0, 0))).errnum, calc::XERR_ARITH);
    EXPECT_EQ(run(s, written(moment(2024, 13, 1, 0, 0, 0))).errnum, calc::XERR_ARITH);
    EXPECT_EQ(run(s, written(Code().str("x").op(OP_STM2YR))).errnum, calc::XERR_STRING);
}

TEST(DateFunctions, NowIsAScalarTimeOfToday) {
    Session s;
    const auto r = run(s, written(Code().op(OP_STMNOW).op(OP_STM2YR)));
    EXPECT_EQ(r.errnum, 0);
    // The value depends on the clock, so only a lower bound can be tested.
    EXPECT_GE(std::stoi(r.output), 2024);
}

// A primitive set of four members with attributes KEY (1) and OUT (2), and scalars after.
struct SortSession {
    Session s;
    std::int32_t q = 0;
    SortSession() {
        s.setTables();
        // Four members with two attributes fill slots 1 to 8, which leaves 9 and 10 as scalars.
        s.variables(10);
        q = s.addSet(4);
        s.at<std::int32_t>(s.s().SETATTRSTART)[0] = 1;
        s.at<std::int32_t>(s.s().SETATTRSTART)[1] = 3;
        s.at<std::int32_t>(s.s().SETVARBASE)[0] = 1;
    }
    // Both attributes of a member are neighbours: member 3, attribute 2 is slot 1 + 2 * 2 + 2 - 1
    // = 6.
    std::int32_t slot(std::int32_t member, std::int32_t attr) { return 1 + (member - 1) * 2 + attr - 1; }
    void keys(const std::vector<double>& k) {
        for (std::int32_t m = 1; m <= 4; ++m) s.known(slot(m, 1), k[static_cast<std::size_t>(m - 1)]);
    }
    std::vector<double> out() {
        std::vector<double> v;
        for (std::int32_t m = 1; m <= 4; ++m) v.push_back(s.value(slot(m, 2)));
        return v;
    }
};

TEST(SortStatement, SortAndRankByAKey) {
    struct Case {
        std::int32_t op, code;
        std::vector<double> expected;
    };
    // SORT stores at each position the member that belongs there, RANK stores for each member its
    // position. Keys 5, 1, 5, 2 ascending give the order 2, 4, 1, 3, so member 1 has rank 3. A
    // negative code sorts descending.
    const Case cases[] = {
        // Equal keys keep the members in their original order.
        {OP_SORT, 4, {2, 4, 1, 3}},
        {OP_RANK, 4, {3, 1, 4, 2}},
        {OP_SORT, -4, {1, 3, 4, 2}},
        {OP_RANK, -4, {1, 4, 2, 3}},
    };
    for (const Case& c : cases) {
        SortSession t;
        t.keys({5, 1, 5, 2});
        const auto r = run(t.s, Code().op(OP_PSHATREF, 2).append(Code().op(c.op, 1).op(1, c.code)));
        ASSERT_EQ(r.errnum, 0);
        EXPECT_EQ(t.out(), c.expected) << c.op << " " << c.code;
        EXPECT_EQ(t.s.at<std::int32_t>(t.s.s().VARSTATUS)[t.slot(1, 2) - 1], 6);
    }
}

TEST(DateFunctions, SplitGoesToOneToSevenTargets) {
    // Scalars 9 and 10 follow the set's attributes; attribute 2 has four members, not seven.
    SortSession t;
    Code two = Code().var(9).var(10);
    // The targets are pushed before the time and the operand counts them; two targets take just
    // the year and the month.
    const auto ok = run(t.s, two.append(moment(2024, 2, 29, 13, 45, 30)).op(OP_STM2YMDHMS, 2));
    ASSERT_EQ(ok.errnum, 0);
    EXPECT_EQ(t.s.value(9), 2024);
    EXPECT_EQ(t.s.value(10), 2);
    Code eight;
    for (int i = 0; i < 8; ++i) eight.var(9);
    EXPECT_EQ(run(t.s, eight.num(1).op(OP_STM2YMDHMS, 8)).errnum, calc::XERR_STM2YMDTARGETS);
    EXPECT_EQ(run(t.s, Code().op(OP_PSHATREF, 2).num(1).op(OP_STM2YMDHMS, 1)).errnum,
              calc::XERR_STM2YMDTARGETS);
}

TEST(SortStatement, TargetMustBeAnAttribute) {
    SortSession t;
    EXPECT_EQ(run(t.s, Code().num(1).op(OP_SORT, 1).op(1, 4)).errnum, calc::XERR_NOTCALC);
}

}  // namespace
