// Irreducible infeasible and unbounded sets. Every set found is checked against fresh
// solves of the model cut down to it: the set alone has no solution, and dropping any one
// member gives one; a sufficient member dropped from the whole model gives one too.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "load_helpers.h"
#include "solverlib/include/zumra.h"

namespace {

using zstest::ModelText;
using zstest::Session;

// A linear row: sum coef * x REL rhs.
struct LinRow {
    std::vector<std::pair<std::int32_t, double>> terms;
    char type;
    double rhs;
};

// A small model written out plainly, so that parts of it can be switched off.
struct Plain {
    std::vector<double> lower, upper;
    std::vector<char> types;
    std::vector<double> cost;  // minimised; empty: no objective
    std::vector<LinRow> rows;

    explicit Plain(std::int32_t n)
        : lower(static_cast<std::size_t>(n), 0.0),
          upper(static_cast<std::size_t>(n), ZS_INFINITE_VALUE),
          types(static_cast<std::size_t>(n), 'C') {}
    std::int32_t columns() const { return static_cast<std::int32_t>(lower.size()); }
};

// Which parts are kept; a dropped bound becomes infinite, a dropped requirement continuous.
struct Keep {
    std::vector<char> rows, lower, upper, integer;
    explicit Keep(const Plain& p)
        : rows(p.rows.size(), 1),
          lower(p.lower.size(), 1),
          upper(p.upper.size(), 1),
          integer(p.types.size(), 1) {}
};

ModelText text(const Plain& p, const Keep& k) {
    ModelText m(p.columns());
    for (std::size_t j = 0; j < p.lower.size(); ++j) {
        m.lower[j] = k.lower[j] ? p.lower[j] : -ZS_INFINITE_VALUE;
        m.upper[j] = k.upper[j] ? p.upper[j] : ZS_INFINITE_VALUE;
        m.vartype[j] = k.integer[j] ? p.types[j] : 'C';
    }
    if (!p.cost.empty()) {
        auto obj = m.list();
        for (std::size_t j = 0; j < p.cost.size(); ++j)
            obj.term(p.cost[j], static_cast<std::int32_t>(j), j == 0);
        m.objective(obj);
    }
    for (std::size_t i = 0; i < p.rows.size(); ++i) {
        if (!k.rows[i]) continue;
        auto l = m.list();
        bool first = true;
        for (const auto& [col, coef] : p.rows[i].terms) {
            l.term(coef, col, first);
            first = false;
        }
        l.num(p.rows[i].rhs).op(ZS_OP_MINUS);
        m.row(l, p.rows[i].type);
    }
    return m;
}

// Feasibility alone: the objective is left out.
bool feasible(Plain p, const Keep& k) {
    p.cost.clear();
    Session s;
    EXPECT_EQ(text(p, k).load(s.model), ZS_OK);
    std::int32_t status = 0;
    EXPECT_EQ(ZSsolveMIP(s.model, &status), ZS_OK);
    return status == ZS_STATUS_OPTIMAL || status == ZS_STATUS_BASIC_OPTIMAL ||
           status == ZS_STATUS_FEASIBLE;
}

struct Iis {
    std::int32_t sufRows = 0, necRows = 0, sufBounds = 0, necBounds = 0;
    std::vector<std::int32_t> rows, cols, types;
    std::int32_t code = -1;
};

Iis findIis(const Plain& p, std::int32_t level = 0, ZScallback stop = nullptr) {
    Session s;
    EXPECT_EQ(text(p, Keep(p)).load(s.model), ZS_OK);
    if (stop != nullptr) ZSsetCallback(s.model, stop, nullptr);
    Iis r;
    r.code = ZSfindIIS(s.model, level);
    const std::size_t n = p.rows.size() + 2 * p.lower.size();
    r.rows.assign(n, -1);
    r.cols.assign(n, -1);
    r.types.assign(n, -9);
    EXPECT_EQ(ZSgetIIS(s.model, &r.sufRows, &r.necRows, r.rows.data(), &r.sufBounds,
                       &r.necBounds, r.cols.data(), r.types.data()),
              ZS_OK);
    r.rows.resize(static_cast<std::size_t>(r.sufRows + r.necRows));
    r.cols.resize(static_cast<std::size_t>(r.sufBounds + r.necBounds));
    r.types.resize(r.cols.size());
    return r;
}

// The model cut down to the members of the set, plus any parts left out of the search.
Keep onlySet(const Plain& p, const Iis& r, bool boundsSearched = true) {
    Keep k(p);
    std::fill(k.rows.begin(), k.rows.end(), 0);
    if (boundsSearched) {
        std::fill(k.lower.begin(), k.lower.end(), 0);
        std::fill(k.upper.begin(), k.upper.end(), 0);
        std::fill(k.integer.begin(), k.integer.end(), 0);
    }
    for (std::int32_t i : r.rows) k.rows[static_cast<std::size_t>(i)] = 1;
    for (std::size_t t = 0; t < r.cols.size(); ++t) {
        const auto j = static_cast<std::size_t>(r.cols[t]);
        if (r.types[t] == ZS_BOUND_LOWER || r.types[t] == ZS_BOUND_FIXED) k.lower[j] = 1;
        if (r.types[t] == ZS_BOUND_UPPER || r.types[t] == ZS_BOUND_FIXED) k.upper[j] = 1;
        if (r.types[t] == ZS_BOUND_INTEGER) k.integer[j] = 1;
    }
    return k;
}

// Member m of the set (rows first, then bounds) switched off in k.
void drop(Keep& k, const Iis& r, std::size_t m) {
    if (m < r.rows.size()) {
        k.rows[static_cast<std::size_t>(r.rows[m])] = 0;
        return;
    }
    const std::size_t t = m - r.rows.size();
    const auto j = static_cast<std::size_t>(r.cols[t]);
    if (r.types[t] == ZS_BOUND_LOWER || r.types[t] == ZS_BOUND_FIXED) k.lower[j] = 0;
    if (r.types[t] == ZS_BOUND_UPPER || r.types[t] == ZS_BOUND_FIXED) k.upper[j] = 0;
    if (r.types[t] == ZS_BOUND_INTEGER) k.integer[j] = 0;
}

bool sufficient(const Iis& r, std::size_t m) {
    if (m < r.rows.size()) return static_cast<std::int32_t>(m) < r.sufRows;
    return static_cast<std::int32_t>(m - r.rows.size()) < r.sufBounds;
}

// The set is infeasible and irreducible, and its split is right.
void expectIrreducible(const Plain& p, const Iis& r) {
    const Keep set = onlySet(p, r);
    EXPECT_FALSE(feasible(p, set));
    const std::size_t members = r.rows.size() + r.cols.size();
    ASSERT_GT(members, 0u);
    for (std::size_t m = 0; m < members; ++m) {
        Keep less = set;
        drop(less, r, m);
        EXPECT_TRUE(feasible(p, less)) << "member " << m << " is not needed";
        Keep whole(p);
        drop(whole, r, m);
        EXPECT_EQ(feasible(p, whole), sufficient(r, m)) << "member " << m;
    }
}

LinRow row(std::vector<std::pair<std::int32_t, double>> terms, char type, double rhs) {
    return {std::move(terms), type, rhs};
}

TEST(InfeasibleSet, OverlappingConflictsGiveOneIrreducibleSet) {
    // x + y >= 10 clashes with x <= 3 and y <= 4 together, and with x + y <= 6 alone; a
    // row and bounds that take no part sit beside them.
    Plain p(3);
    p.cost = {1, 1, 1};
    p.rows = {row({{0, 1}, {1, 1}}, 'G', 10), row({{0, 1}}, 'L', 3), row({{1, 1}}, 'L', 4),
              row({{0, 1}, {1, 1}}, 'L', 6), row({{2, 1}, {0, 1}}, 'L', 50)};
    const Iis r = findIis(p);
    EXPECT_EQ(r.code, ZS_OK);
    expectIrreducible(p, r);
    // The shared row is in every conflict: it alone is sufficient.
    EXPECT_EQ(r.sufRows, 1);
    ASSERT_FALSE(r.rows.empty());
    EXPECT_EQ(r.rows[0], 0);
    for (std::int32_t i : r.rows) EXPECT_NE(i, 4);
}

TEST(InfeasibleSet, BoundsAloneAndRowsWithBounds) {
    struct Case {
        const char* name;
        Plain model;
        std::int32_t rows, bounds;
    };
    std::vector<Case> cases;
    {
        Plain p(2);  // 5 <= x <= 3 beside a harmless row
        p.lower[0] = 5;
        p.upper[0] = 3;
        p.rows = {row({{0, 1}, {1, 1}}, 'L', 100)};
        cases.push_back({"crossed bounds", p, 0, 2});
    }
    {
        Plain p(2);  // x + 2y <= -1 with x, y >= 0
        p.rows = {row({{0, 1}, {1, 2}}, 'L', -1), row({{0, 1}}, 'L', 7)};
        cases.push_back({"row against the lower bounds", p, 1, 2});
    }
    {
        Plain p(1);  // x fixed at 2, x >= 3
        p.lower[0] = p.upper[0] = 2;
        p.rows = {row({{0, 1}}, 'G', 3)};
        cases.push_back({"fixed column", p, 1, 1});
    }
    {
        Plain p(2);  // an equality pair
        p.lower = {-ZS_INFINITE_VALUE, -ZS_INFINITE_VALUE};
        p.rows = {row({{0, 1}, {1, 1}}, 'E', 4), row({{0, 1}, {1, 1}}, 'E', 6),
                  row({{0, 1}, {1, -1}}, 'E', 0)};
        cases.push_back({"equality pair", p, 2, 0});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Iis r = findIis(c.model);
        EXPECT_EQ(r.code, ZS_OK);
        EXPECT_EQ(r.sufRows + r.necRows, c.rows);
        EXPECT_EQ(r.sufBounds + r.necBounds, c.bounds);
        expectIrreducible(c.model, r);
    }
}

TEST(InfeasibleSet, IntegralityIsAMember) {
    // 2x = 3 with x integer; x + y + z = 1.5 with y, z binary.
    struct Case {
        const char* name;
        Plain model;
        std::int32_t requirements;
    };
    std::vector<Case> cases;
    {
        Plain p(2);
        p.types = {'I', 'C'};
        p.rows = {row({{0, 2}}, 'E', 3), row({{0, 1}, {1, 1}}, 'L', 10)};
        cases.push_back({"odd multiple", p, 1});
    }
    {
        Plain p(2);
        p.types = {'B', 'B'};
        p.upper = {1, 1};
        p.rows = {row({{0, 1}, {1, 1}}, 'E', 1.5)};
        cases.push_back({"binary sum", p, 2});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Iis r = findIis(c.model);
        EXPECT_EQ(r.code, ZS_OK);
        std::int32_t requirements = 0;
        for (std::int32_t t : r.types) requirements += t == ZS_BOUND_INTEGER;
        EXPECT_EQ(requirements, c.requirements);
        expectIrreducible(c.model, r);
    }
}

TEST(InfeasibleSet, AnIntegerRowWithoutALatticePointNeedsNoBounds) {
    // 2x + 2y = 3 and 3z = 4 have no integer solution whatever the bounds: the set is the
    // row and its requirements, not the nonnegativity that the search could not drop.
    struct Case {
        const char* name;
        Plain model;
        std::int32_t rows, requirements;
    };
    std::vector<Case> cases;
    {
        Plain p(2);
        p.types = {'I', 'I'};
        p.rows = {row({{0, 2}, {1, 2}}, 'E', 3)};
        cases.push_back({"even sum", p, 1, 2});
    }
    {
        Plain p(3);
        p.types = {'I', 'I', 'I'};
        p.upper = {10, 10, ZS_INFINITE_VALUE};
        p.rows = {row({{0, 2}, {1, 2}}, 'E', 3), row({{2, 3}}, 'E', 4),
                  row({{0, 1}, {1, 1}, {2, 1}}, 'L', 100)};
        cases.push_back({"two conflicts", p, 1, 1});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Iis r = findIis(c.model);
        EXPECT_EQ(r.code, ZS_OK);
        EXPECT_EQ(r.sufRows + r.necRows, c.rows);
        EXPECT_EQ(static_cast<std::int32_t>(r.types.size()), c.requirements);
        for (std::int32_t t : r.types) EXPECT_EQ(t, ZS_BOUND_INTEGER);
    }
}

TEST(InfeasibleSet, LevelsLeaveOutParts) {
    Plain p(2);
    p.rows = {row({{0, 1}, {1, 2}}, 'L', -1), row({{0, 1}}, 'L', 7)};
    // Without the split every member counts necessary.
    Iis r = findIis(p, ZS_IIS_SET + ZS_IIS_BOUNDS);
    EXPECT_EQ(r.sufRows + r.sufBounds, 0);
    EXPECT_EQ(r.necRows, 1);
    EXPECT_EQ(r.necBounds, 2);
    // Bounds held as given: only the row is left, and it is sufficient.
    r = findIis(p, ZS_IIS_SET + ZS_IIS_SUFFICIENT);
    EXPECT_EQ(r.sufRows, 1);
    EXPECT_EQ(r.sufBounds + r.necBounds + r.necRows, 0);
    EXPECT_FALSE(feasible(p, onlySet(p, r, false)));
}

TEST(InfeasibleSet, FeasibleAndNonlinearModels) {
    Plain p(2);
    p.rows = {row({{0, 1}, {1, 1}}, 'G', 1)};
    const Iis r = findIis(p);
    EXPECT_EQ(r.code, ZS_OK);
    EXPECT_EQ(r.rows.size() + r.cols.size(), 0u);

    Session s;
    ModelText m(2);
    m.row(m.list().var(0).var(1).op(ZS_OP_MULTIPLY).num(4).op(ZS_OP_MINUS), 'G');
    ASSERT_EQ(m.load(s.model), ZS_OK);
    EXPECT_EQ(ZSfindIIS(s.model, 0), ZS_ERR_NOT_AVAILABLE);
    EXPECT_EQ(ZSfindIUS(s.model, 0), ZS_ERR_NOT_AVAILABLE);
    std::int32_t a = 0, b = 0;
    EXPECT_EQ(ZSgetIIS(s.model, &a, &b, nullptr, &a, &b, nullptr, nullptr), ZS_ERR_NO_SOLUTION);
}

std::int32_t stopAtOnce(ZSmodel, std::int32_t location, void*) {
    return location == ZS_LOC_IIS ? 1 : 0;
}

TEST(InfeasibleSet, AStoppedSearchKeepsAnInfeasibleSet) {
    Plain p(3);
    p.rows = {row({{0, 1}, {1, 1}}, 'G', 10), row({{0, 1}}, 'L', 3), row({{1, 1}}, 'L', 4),
              row({{2, 1}}, 'L', 4)};
    const Iis r = findIis(p, 0, stopAtOnce);
    EXPECT_EQ(r.code, ZS_ERR_INTERRUPTED);
    EXPECT_EQ(r.sufRows + r.sufBounds, 0);
    EXPECT_GT(r.necRows, 0);
    EXPECT_FALSE(feasible(p, onlySet(p, r)));
}

struct Ius {
    std::int32_t suf = 0, nec = 0, code = -1;
    std::vector<std::int32_t> cols;
};

Ius findIus(const Plain& p) {
    Session s;
    EXPECT_EQ(text(p, Keep(p)).load(s.model), ZS_OK);
    Ius r;
    r.code = ZSfindIUS(s.model, 0);
    r.cols.assign(p.lower.size(), -1);
    EXPECT_EQ(ZSgetIUS(s.model, &r.suf, &r.nec, r.cols.data()), ZS_OK);
    r.cols.resize(static_cast<std::size_t>(r.suf + r.nec));
    return r;
}

TEST(UnboundedSet, TheColumnsThatCarryTheRay) {
    // min -x - y - w, x - y <= 1: y carries a ray alone (x only with y); so does w.
    Plain p(3);
    p.cost = {-1, -1, 0};
    p.rows = {row({{0, 1}, {1, -1}}, 'L', 1)};
    Ius r = findIus(p);
    EXPECT_EQ(r.code, ZS_OK);
    ASSERT_EQ(r.cols.size(), 1u);
    EXPECT_EQ(r.cols[0], 1);
    EXPECT_EQ(r.suf, 1);  // bounding y bounds the model

    p.cost = {-1, -1, -1};
    r = findIus(p);
    ASSERT_EQ(r.cols.size(), 1u);
    EXPECT_EQ(r.nec, 1);  // the other ray is still there when this column is bounded

    p.cost = {1, 1, 1};  // bounded
    r = findIus(p);
    EXPECT_EQ(r.code, ZS_OK);
    EXPECT_TRUE(r.cols.empty());
}

}  // namespace
