/*
 * Tests solving a single row for one variable, evaluating a row's residual, and pairing rows with
 * variables. SECSLV reads the start value from the session's variable table and writes the
 * solution back to the same place, so solve sets up bounds, type and start before the call and
 * reads the value afterwards. TRNREC works on a sparse pattern that Pattern builds from plain
 * lists. SECSTEP, the step rule of the iteration, is called alone at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/eval/row_solving.h"
#include "common/test_host.h"
#include "eval/eval_session.h"

using evaltest::Code;
using evaltest::Session;

namespace {

constexpr std::int32_t X = 1;

// What one solve leaves behind: the two outputs of SECSLV and the variable's final value.
struct Solved {
    std::int32_t status, nundef;
    double x;
};

// The default upper bound lies below the lower one. With this pair the root -2 is still found from
// -1.9, so the default does not keep x at 0 or above.
Solved solve(Session& s, const Code& row, double start, bool integer = false, double lo = 0,
             double hi = -1e307) {
    s.rowCode(1, row);
    s.value(X) = start;
    s.at<double>(s.s().VARLOWERBLK)[0] = lo;
    s.at<double>(s.s().VARUPPERBLK)[0] = hi;
    s.at<std::int32_t>(s.s().VARINTBLK)[0] = integer ? 1 : 0;
    // Both outputs start at values no test expects, so a missing write cannot pass.
    std::int32_t r = 1, v = X, nundef = -1, status = -9;
    SECSLV(s.pool(), s.state(), &r, &v, &nundef, &status);
    return {status, nundef, s.value(X)};
}

Session rowSession() {
    Session s;
    s.variables(2);
    s.rows(1);
    return s;
}

TEST(RowSolving, LinearRowIsSolvedByTheGuess) {
    Session s = rowSession();
    // x - 3 is linear, so the root 3 can be reached from 0 in a single step.
    const Solved r = solve(s, Code().var(X).num(3).op(OP_SUB), 0);
    EXPECT_EQ(r.status, SECSLV_UNIQUE);
    EXPECT_NEAR(r.x, 3, 1e-12);
    EXPECT_NEAR(s.at<double>(s.s().ROWDUALS)[0], 0, 1e-12);
}

TEST(RowSolving, QuadraticRowFindsTheRootNearTheStart) {
    Code q = Code().var(X).var(X).op(OP_MUL).num(4).op(OP_SUB);
    // x * x - 4 has the roots 2 and -2. Each solve gets its own session, so nothing kept from the
    // previous iteration can steer the next one.
    Session a = rowSession();
    Solved r = solve(a, q, 2);
    EXPECT_EQ(r.status, SECSLV_UNIQUE);
    EXPECT_NEAR(r.x, 2, 1e-9);
    Session b = rowSession();
    r = solve(b, q, -1.9);
    EXPECT_EQ(r.status, SECSLV_UNIQUE);
    EXPECT_NEAR(r.x, -2, 1e-9);
    Session c = rowSession();
    r = solve(c, Code().var(X).op(OP_EXP).num(5).op(OP_SUB), 0.3);
    EXPECT_EQ(r.status, SECSLV_UNIQUE);
    EXPECT_NEAR(r.x, std::log(5.0), 1e-9);
}

TEST(RowSolving, ASignChangeSeenOnTheWayIsSearched) {
    // x^3 - 2x - 5 from 0: the probe at 5 has the other sign than at 0, and the root
    // 2.0945514815423265 lies between them, free or bounded below by 0.
    const Code cubic = Code().var(X).num(3).op(OP_POW).num(2).var(X).op(OP_MUL).op(OP_SUB).num(5).op(OP_SUB);
    // The row is -5 at 0 and 125 - 10 - 5 = 110 at 5, which gives the sign change. The two rounds
    // differ in bounds: the default pair, then a finite range of 1e30 on both sides.
    for (const double lo : {0.0, -1e30}) {
        Session s = rowSession();
        const Solved r = solve(s, cubic, 0, false, lo, lo == 0 ? -1e307 : 1e30);
        EXPECT_EQ(r.status, SECSLV_UNIQUE) << lo;
        EXPECT_NEAR(r.x, 2.0945514815423265, 1e-9) << lo;
    }
}

TEST(RowSolving, EmptyIntegerBoundsFail) {
    Session s = rowSession();
    // No integer lies between 0.5 and 0.7: rounding the bounds inward gives 1 and 0. The solve
    // must fail and leave the start value exactly as it was.
    const Solved r = solve(s, Code().var(X).num(3).op(OP_SUB), 0.6, true, 0.5, 0.7);
    EXPECT_EQ(r.status, SECSLV_FAILED);
    EXPECT_EQ(r.x, 0.6);
}

TEST(RowSolving, ARowThatDoesNotMoveHasAnotherRoot) {
    // 0 * x = 0 holds for every x.
    Session s = rowSession();
    // The residual stays 0 wherever x moves, so the root at the start is not the only one and
    // UNIQUE would be wrong.
    const Solved r = solve(s, Code().num(0).var(X).op(OP_MUL), 1);
    EXPECT_EQ(r.status, SECSLV_OTHERROOT);
}

TEST(RowSolving, RowValueIsTheResidual) {
    Session s = rowSession();
    s.rowCode(1, Code().var(X).num(3).op(OP_SUB));
    s.value(X) = 5;
    std::int32_t r = 1, rc = -1;
    double value = 0, extra = 0;
    ROWVALUE(s.pool(), s.state(), &r, &value, &rc, &extra);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(value, 2);
    s.rowCode(1, Code().var(X).op(OP_LOG));
    s.value(X) = -1;
    ROWVALUE(s.pool(), s.state(), &r, &value, &rc, &extra);
    // At x = -1 the logarithm fails. value then holds the domain measure, -1 - 1 = -2, so callers
    // have to look at rc first.
    EXPECT_EQ(rc, 5);
    EXPECT_EQ(value, -2);
}

// Rows as (row position -> variables) for TRNREC.
struct Pattern {
    std::vector<std::int32_t> icn, ip, lenr;
    explicit Pattern(const std::vector<std::vector<std::int32_t>>& rows) {
        for (const auto& r : rows) {
            // The start must be taken before the row is appended, while icn still ends at the
            // previous row.
            ip.push_back(static_cast<std::int32_t>(icn.size()) + 1);
            lenr.push_back(static_cast<std::int32_t>(r.size()));
            icn.insert(icn.end(), r.begin(), r.end());
        }
    }
};

std::int32_t transversal(Session& s, const Pattern& p, std::int32_t nvar,
                         std::vector<std::int32_t>& iperm) {
    std::int32_t m = static_cast<std::int32_t>(p.ip.size()), numnz = -1, linflag = 0, intr = 0,
                 licn = static_cast<std::int32_t>(p.icn.size());
    // Filled with -1, so the 0 of an unpaired variable has to come from TRNREC.
    iperm.assign(static_cast<std::size_t>(nvar), -1);
    // Work arrays for the rows. The extra element keeps them non-empty when there are no rows.
    std::vector<std::int32_t> pr(static_cast<std::size_t>(m) + 1), arp(pr), out(pr),
        cv(static_cast<std::size_t>(nvar));
    TRNREC(s.pool(), s.state(), &nvar, &m, p.icn.data(), &licn, p.ip.data(), p.lenr.data(),
           iperm.data(), &numnz, pr.data(), arp.data(), cv.data(), out.data(), &linflag, &intr);
    return numnz;
}

TEST(RowSolving, TransversalPairsRowsWithTheirOwnVariables) {
    Session s;
    s.variables(3);
    std::vector<std::int32_t> iperm;
    // Row 1 has x1, x2; row 2 only x1; row 3 x2, x3: all three pair up.
    EXPECT_EQ(transversal(s, Pattern({{1, 2}, {1}, {2, 3}}), 3, iperm), 3);
    // Indexed by variable, giving its row. Row 2 can use nothing but x1, so row 1 has to take x2,
    // which leaves x3 for row 3.
    EXPECT_EQ(iperm, (std::vector<std::int32_t>{2, 1, 3}));
    EXPECT_EQ(transversal(s, Pattern({}), 3, iperm), 0);
}

TEST(RowSolving, AnInterruptStopsTheTransversalWithNothingPaired) {
    // The host's stop, and a stop already raised, on a short and a long run of rows.
    struct Case { int host; std::int32_t status, rows; };
    for (const Case c : {Case{1, 0, 3}, Case{0, 2, 3}, Case{0, 4, 3}, Case{1, 0, 1000}, Case{0, 3, 1000}}) {
        Session s;
        s.variables(c.rows);
        std::vector<std::vector<std::int32_t>> rows;
        // Row r holds just variable r, so without a stop every row would be paired and a count of
        // 0 can come only from the interrupt.
        for (std::int32_t r = 1; r <= c.rows; ++r) rows.push_back({r});
        const Pattern p(rows);
        std::int32_t nvar = c.rows, m = c.rows, numnz = -1, linflag = 0, intr = 0,
                     licn = static_cast<std::int32_t>(p.icn.size());
        std::vector<std::int32_t> iperm(static_cast<std::size_t>(nvar)), pr(static_cast<std::size_t>(m) + 1),
            arp(pr), out(pr), cv(iperm);
        testhost::interruptRequested = c.host;
        s.s().INTERRUPTSTATUS = c.status;
        TRNREC(s.pool(), s.state(), &nvar, &m, p.icn.data(), &licn, p.ip.data(), p.lenr.data(),
               iperm.data(), &numnz, pr.data(), arp.data(), cv.data(), out.data(), &linflag, &intr);
        // The flag is global to the test host and must be cleared before anything else runs, or
        // later solves would stop as well.
        testhost::interruptRequested = 0;
        EXPECT_EQ(intr, -1) << c.rows;
        EXPECT_EQ(numnz, 0) << c.rows;
    }
}

TEST(RowSolving, MarkedVariablesAreNotPaired) {
    Session s;
    s.variables(2);
    // The mark array has one byte per variable, and setting the first one marks x1.
    s.s().POSDCOUNT = 1;
    s.s().POSDMARK = s.block(BT_CHAR, 2);
    s.at<unsigned char>(s.s().POSDMARK)[0] = 1;
    s.s().ALLDIFFCOUNT = 1;
    s.s().ALLDIFFMARK = s.block(BT_CHAR, 2);
    std::vector<std::int32_t> iperm;
    // Row 1 has no variable other than the marked x1 and stays unpaired. Row 2 passes over x1 and
    // takes x2, so one pair is left.
    EXPECT_EQ(transversal(s, Pattern({{1}, {1, 2}}), 2, iperm), 1);
    EXPECT_EQ(iperm[0], 0);
    EXPECT_EQ(iperm[1], 2);
}

TEST(RowSolving, StepRuleStopsOnAZeroResidual) {
    // The current point x[0] = 1 has the residual f[0] = 0, so it is a root already and must not
    // be moved.
    double x[3] = {1, 0, 0}, f[3] = {0, 1, 0}, d[3] = {1, 1, 0};
    std::int32_t st[4] = {1, 1, 0, 0};
    SECSTEP(x, f, d, st);
    EXPECT_EQ(st[3], 0);
    EXPECT_EQ(x[0], 1);
}

}  // namespace
