/*
 * Exercises the routines that load set members and store variable values, against a small model
 * held in the pool. A typical test declares sets, loads their members, stores values through the
 * engine calls and reads back value, status and mark by slot number. Members must be loaded before
 * slots are looked up, since a slot's position depends on the base that the load writes.
 * STOREVALUES can do both steps in one call, creating the members and filling their attributes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "datalinks/values_session.h"
#include "engine/datalinks/value_stores.h"

namespace {

using valuestest::Session;

class ValueStores : public ::testing::Test {
protected:
    void SetUp() override { m.variables(16, 2); }

    // Primitive set with one attribute and the given members; returns the set.
    std::int32_t filled(const std::vector<std::string>& members, std::int32_t attributes = 1) {
        const std::int32_t q = m.declare({}, attributes);
        EXPECT_EQ(m.load(q, members), 0);
        return q;
    }
    std::int32_t storeAll(std::int32_t a, const std::vector<double>& x, std::int32_t mode) {
        // Starting at -1 keeps an unwritten status from passing as success. The vector needs one
        // value per member of the attribute's set.
        std::int32_t single = 0, status = -1;
        STOREVARVALS(m.pool(), m.state(), &a, &single, x.data(), &mode, &status);
        return status;
    }
    Session m;
};

TEST_F(ValueStores, PrimitiveMembersAreAppendedAndGetTheirSlots) {
    const std::int32_t q = filled({"MON", "TUE", "WED"}, 2);
    EXPECT_EQ(m.count(q), 3);
    EXPECT_EQ(m.member(q, 1), "MON");
    EXPECT_EQ(m.member(q, 3), "WED");
    EXPECT_EQ(m.setWord(&KSMTYPE::SETREADY, q), 1);
    // Six attribute slots above the scalars, inside the table.
    const std::int32_t a = m.firstAttribute(q);
    // Three members with two attributes each need six slots. The last is the second attribute of
    // member 3, five past the first, so these two checks bound the whole block.
    EXPECT_GT(m.slot(q, a, 1), m.s().NUMSCALARS);
    EXPECT_LE(m.slot(q, a + 1, 3), m.s().VARCOUNT);
    EXPECT_EQ(m.slot(q, a + 1, 1), m.slot(q, a, 1) + 1);
}

TEST_F(ValueStores, SetWithMembersIsRefusedUnchanged) {
    const std::int32_t q = filled({"A", "B"});
    // The name table's count is kept too, because a refused load must not leave C behind in it.
    const std::int32_t names = m.s().MEMBERCOUNT;
    EXPECT_EQ(m.load(q, {"C"}), 2);
    EXPECT_EQ(m.count(q), 2);
    EXPECT_EQ(m.s().MEMBERCOUNT, names);
}

TEST_F(ValueStores, NoNamesMakeAnEmptySetAboveTheAreasInUse) {
    filled({"A", "B"});
    const std::int32_t q = m.declare({}, 1);
    // Computed before the load, while the counters still describe the state the load will start
    // from.
    const std::int32_t expectedBase = m.s().VARCOUNT - m.s().NUMVECVARS + 1;
    EXPECT_EQ(m.load(q, {}), 0);
    EXPECT_EQ(m.count(q), 0);
    EXPECT_EQ(m.setWord(&KSMTYPE::SETVARBASE, q), expectedBase);
    EXPECT_EQ(m.setWord(&KSMTYPE::SETKIND, q), 0);
    EXPECT_EQ(m.setWord(&KSMTYPE::SETREADY, q), 1);
}

TEST_F(ValueStores, DerivedMembersBecomeTuplesOfParentPositions) {
    const std::int32_t i = filled({"I1", "I2", "I3"});
    const std::int32_t j = filled({"J1", "J2"});
    const std::int32_t ij = m.declare({i, j}, 1);
    ASSERT_EQ(m.load(ij, {"I3", "J1", "I1", "J2"}), 0);
    EXPECT_EQ(m.count(ij), 2);
    EXPECT_EQ(m.setWord(&KSMTYPE::SETKIND, ij), 0);
    EXPECT_EQ(m.tuple(ij, 1), (std::vector<std::int32_t>{3, 1}));
    EXPECT_EQ(m.tuple(ij, 2), (std::vector<std::int32_t>{1, 2}));
}

TEST_F(ValueStores, DerivedMemberFailures) {
    struct Case {
        std::vector<std::string> names;
        std::int32_t status;
    };
    const Case cases[] = {
        {{"I1", "J1", "I2", "J2", "I3", "J1", "I1"}, 3},  // seven names for dimension 2
        {{"I1", "J9"}, 4},                                // J9 is not a member of J
        {{"J1", "I1"}, 4},                                // positions taken in order
        {{"I1", "J1", "I1", "J1"}, 6},                    // the same member twice
    };
    for (const Case& c : cases) {
        // A fresh session per case keeps the members and error text of one failure out of the
        // next.
        Session s;
        s.variables(16);
        const std::int32_t i = s.declare({}, 0);
        ASSERT_EQ(s.load(i, {"I1", "I2", "I3"}), 0);
        const std::int32_t j = s.declare({}, 0);
        ASSERT_EQ(s.load(j, {"J1", "J2"}), 0);
        const std::int32_t ij = s.declare({i, j}, 0);
        EXPECT_EQ(s.load(ij, c.names), c.status) << c.names.size();
        if (c.status == 3) {
            EXPECT_EQ(s.count(ij), 0);
        }
        if (c.names[1] == "J9") {
            EXPECT_EQ(s.errText(), "J9");
        }
    }
}

TEST_F(ValueStores, StoreModesOverAnAttribute) {
    const std::int32_t q = filled({"A", "B", "C"});
    const std::int32_t a = m.firstAttribute(q);
    // Mode 0 leaves a slot fixed by data as it is.
    m.value(m.slot(q, a, 3)) = 30;
    m.status(m.slot(q, a, 3)) = 6;
    EXPECT_EQ(storeAll(a, {1, 2, 3}, STORE_SET), 0);
    EXPECT_EQ(m.value(m.slot(q, a, 1)), 1);
    EXPECT_EQ(m.value(m.slot(q, a, 2)), 2);
    EXPECT_EQ(m.value(m.slot(q, a, 3)), 30);
    EXPECT_EQ(m.status(m.slot(q, a, 1)), 0);  // a set value does not fix

    // Mode 1 stops at the first fixed slot, after storing what came before it.
    m.status(m.slot(q, a, 3)) = 0;
    // Slot 3 is free again here, so its value staying at 30 shows that the call stopped at slot 2
    // and did not merely skip it.
    m.status(m.slot(q, a, 2)) = 5;
    EXPECT_EQ(storeAll(a, {7, 8, 9}, STORE_FIX), 1);
    EXPECT_EQ(m.s().ERRINT2, m.slot(q, a, 2));
    EXPECT_EQ(m.value(m.slot(q, a, 1)), 7);
    EXPECT_EQ(m.status(m.slot(q, a, 1)), 6);
    EXPECT_EQ(m.mark(m.slot(q, a, 1)), 0);
    EXPECT_EQ(m.value(m.slot(q, a, 3)), 30);  // never reached

    // Mode 2 overrides whatever was there.
    EXPECT_EQ(storeAll(a, {4, 5, 6}, STORE_SETFIX), 0);
    for (std::int32_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(m.value(m.slot(q, a, i)), 3 + i);
        EXPECT_EQ(m.status(m.slot(q, a, i)), 6);
    }
}

TEST_F(ValueStores, SingleVariableAndDecisionSlots) {
    struct Case {
        std::int32_t before, mode;
        double stored;
        std::int32_t status, after;
    };
    // Each row starts from value 1 and tries to store 5. Plain setting leaves a slot of status 4
    // at 1 without an error, while fixing accepts that slot and turns it into 6. On status 6
    // fixing returns 1 and the value stays 1; the overriding mode succeeds even on status 5. In
    // the three plain rows the slot's own status is unchanged.
    const Case cases[] = {
        {0, STORE_SET, 5, 0, 0}, {3, STORE_SET, 5, 0, 3}, {4, STORE_SET, 1, 0, 4},
        {4, STORE_FIX, 5, 0, 6}, {6, STORE_FIX, 1, 1, 6}, {5, STORE_SETFIX, 5, 0, 6},
    };
    for (const Case& c : cases) {
        std::int32_t v = 1, mode = c.mode, status = -1;
        m.value(v) = 1;
        m.status(v) = c.before;
        const double x = 5;
        STOREVARVAL(m.pool(), m.state(), &v, &x, &mode, &status);
        EXPECT_EQ(status, c.status) << c.before << " " << c.mode;
        EXPECT_EQ(m.value(v), c.stored) << c.before << " " << c.mode;
        EXPECT_EQ(m.status(v), c.after) << c.before << " " << c.mode;
    }
}

TEST_F(ValueStores, OnlySetAndFixClearsTheStage) {
    m.s().GENSTATE = 0;  // stochastic stages declared: the stage columns exist
    std::int32_t request = 1, status = 0;
    ADDVARSLOTS(m.pool(), m.state(), &request, &status);
    ASSERT_EQ(status, 0);
    // The column is looked up after the slots are added, so that the pointer refers to the table
    // as that call leaves it.
    auto* stage = m.at<std::int32_t>(m.s().VARSTAGE);
    for (std::int32_t mode : {STORE_FIX, STORE_SETFIX}) {
        std::int32_t v = 1, md = mode;
        stage[0] = 3;
        const double x = 1;
        STOREVARVAL(m.pool(), m.state(), &v, &x, &md, &status);
        m.status(1) = 0;
        EXPECT_EQ(stage[0], mode == STORE_SETFIX ? VARNOMARK : 3) << mode;
    }
}

TEST_F(ValueStores, ListValuesRunObjectAfterObject) {
    const std::int32_t q = filled({"A", "B"});
    const std::int32_t a = m.firstAttribute(q);
    std::int32_t values = m.doubles({10, 1, 2, 20});
    // An attribute takes one value per member and a scalar takes one, so the four values split as
    // 10 for variable 1, 1 and 2 for members A and B, and 20 for variable 2.
    std::int32_t objects = m.ints({1, a, 2});
    std::int32_t kinds = m.ints({0, 4, 0});
    std::int32_t n = 3, mode = STORE_SETFIX, status = -1;
    STORELISTVALS(m.pool(), m.state(), &values, &objects, &kinds, &n, &mode, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(m.value(1), 10);
    EXPECT_EQ(m.value(m.slot(q, a, 1)), 1);
    EXPECT_EQ(m.value(m.slot(q, a, 2)), 2);
    EXPECT_EQ(m.value(2), 20);
}

TEST_F(ValueStores, UnconditionalStoresTakeTheMarkAndIgnoreExtraValues) {
    const std::int32_t q = filled({"A", "B"});
    std::int32_t a = m.firstAttribute(q);
    m.status(m.slot(q, a, 1)) = 6;
    const double x[] = {1, 2, 3, 4};
    std::int32_t n = 4, mark = 77;
    SETATTRVALS(m.pool(), m.state(), &a, x, &n, &mark);
    EXPECT_EQ(m.value(m.slot(q, a, 1)), 1);
    EXPECT_EQ(m.value(m.slot(q, a, 2)), 2);
    EXPECT_EQ(m.mark(m.slot(q, a, 2)), 77);
    EXPECT_EQ(m.status(m.slot(q, a, 2)), 6);

    // Variable numbers start at 1, so 0 names no slot and the call with it has nothing to store.
    std::int32_t v = 2, none = 0;
    const double y = 9;
    SETVARVAL(m.pool(), m.state(), &v, &y, &mark);
    SETVARVAL(m.pool(), m.state(), &none, &y, &mark);
    EXPECT_EQ(m.value(2), 9);
    EXPECT_EQ(m.mark(2), 77);
}

TEST_F(ValueStores, PositionSizes) {
    const std::int32_t i = filled({"I1", "I2", "I3"});
    const std::int32_t j = filled({"J1", "J2"});
    const std::int32_t ij = m.declare({i, j}, 0);
    struct Case {
        std::int32_t set, position, size;
    };
    // The size of a position is the member count of the parent there, even though ij itself has no
    // members yet. Positions 0 and 3 lie outside its two parents and give 0. A primitive set has
    // the single position 1, sized by its own members.
    const Case cases[] = {{ij, 1, 3}, {ij, 2, 2}, {ij, 3, 0}, {ij, 0, 0}, {i, 1, 3}, {i, 2, 0}};
    for (Case c : cases) {
        EXPECT_EQ(SETPOSSIZE(m.pool(), m.state(), &c.set, &c.position), c.size)
            << c.set << " " << c.position;
    }
}

TEST_F(ValueStores, TableOfRecordsMakesMembersAndFixedValues) {
    const std::int32_t q = m.declare({}, 2);
    const std::int32_t a = m.firstAttribute(q);
    std::int32_t objects = m.ints({q, 0, 0});
    std::int32_t strides = m.ints({0, 0, 0});
    std::int32_t kinds = m.ints({4, 1, 1});
    // The attributes are given in reverse order, second before first, so each column must follow
    // its partner entry. Values run record by record: 1 and 10 belong to the first member, 2 and
    // 20 to the second.
    std::int32_t partners = m.ints({q, a + 1, a});
    std::int32_t names = m.names({"new york", "B-2", "C"});
    std::int32_t values = m.doubles({1, 10, 2, 20, 3, 30});
    std::int32_t records = 3, items = 3, mode = 1, status = -1;
    STOREVALUES(m.pool(), m.state(), &objects, &strides, &kinds, &partners, &names, &values,
                &records, &items, &mode, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(m.count(q), 3);
    // Names are normalized on the way in: letters go to upper case, and the blank and the hyphen
    // become underscores.
    EXPECT_EQ(m.member(q, 1), "NEW_YORK");
    EXPECT_EQ(m.member(q, 2), "B_2");
    for (std::int32_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(m.value(m.slot(q, a + 1, i)), i);
        EXPECT_EQ(m.value(m.slot(q, a, i)), 10 * i);
        EXPECT_EQ(m.status(m.slot(q, a, i)), 6);
        EXPECT_EQ(m.slot(q, a + 1, i), m.slot(q, a, i) + 1);  // one member's attributes adjacent
    }
}

TEST_F(ValueStores, TableOfRecordsForADerivedSet) {
    const std::int32_t i = filled({"I1", "I2"}, 0);
    const std::int32_t j = filled({"J1", "J2"}, 0);
    const std::int32_t ij = m.declare({i, j}, 1);
    const std::int32_t a = m.firstAttribute(ij);
    std::int32_t objects = m.ints({ij, ij, 0});
    std::int32_t strides = m.ints({0, 0, 0});
    std::int32_t kinds = m.ints({5, 5, 1});
    // Two name columns supply one member, one per parent, so the four names form two records: I2
    // with J1, then I1 with J2. Each record takes a single value, hence 6 lands on member 2.
    std::int32_t partners = m.ints({i, j, a});
    std::int32_t names = m.names({"I2", "J1", "I1", "J2"});
    std::int32_t values = m.doubles({5, 6});
    std::int32_t records = 2, items = 3, mode = 1, status = -1;
    STOREVALUES(m.pool(), m.state(), &objects, &strides, &kinds, &partners, &names, &values,
                &records, &items, &mode, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(m.count(ij), 2);
    EXPECT_EQ(m.tuple(ij, 1), (std::vector<std::int32_t>{2, 1}));
    EXPECT_EQ(m.value(m.slot(ij, a, 2)), 6);

    // A name that is not a member of its position's set.
    const std::int32_t k = m.declare({i, j}, 0);
    std::int32_t objects2 = m.ints({k, k});
    std::int32_t kinds2 = m.ints({5, 5});
    std::int32_t partners2 = m.ints({i, j});
    std::int32_t names2 = m.names({"I1", "X"});
    // One record of two name columns leaves only the member lookup, which fails at the second
    // name.
    records = 1;
    items = 2;
    STOREVALUES(m.pool(), m.state(), &objects2, &strides, &kinds2, &partners2, &names2, &values,
                &records, &items, &mode, &status);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(m.errText(), "X");
}

}  // namespace
