/*
 * Builds tuple sets over small primitive sets and checks how members are stored and found. Tuples
 * lie in a store block in member order; a separate slot table holds member numbers, with 0 for a
 * free slot. SET_HASH_ADD_MEMBER checks and hashes one tuple, SETHASHAPPEND stores without
 * building slots, and hashStoredMembers then makes the table from what was appended. Lookups
 * through SETHASHINSERT confirm that these routines agree on the member numbers.
 */
#include "engine/core/set_members.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/set_store_fixture.h"
#include "engine/core/symbol_tables.h"

namespace {

class SetMembersTest : public SetStoreTest {
  protected:
    void SetUp() override {
        SetStoreTest::SetUp();
        a_ = primitive("A", {"A1", "A2", "A3"});
        b_ = primitive("B", {"X", "Y"});
        ab_ = derived("AB", {a_, b_});
        // The fixture leaves SETKIND at -1 and SETREADY at 0, so both are set by hand before the
        // first member is added.
        entry(&KSMTYPE::SETKIND, ab_) = 0;
        for (std::int32_t q : {a_, b_}) entry(&KSMTYPE::SETREADY, q) = 1;
    }

    std::int32_t add(std::int32_t q, std::vector<std::int32_t> tuple) {
        std::int32_t status = -1;
        SET_HASH_ADD_MEMBER(pool(), st(), &q, tuple.data(), &status);
        return status;
    }
    // Returns -1 when the tuple is a member, with its number in out. Returns 0 when it is not: out
    // is then the 1-based free slot where the search ended, or -1 if the set has no slot table.
    std::int32_t find(std::int32_t q, std::vector<std::int32_t> tuple, std::int32_t& out) {
        return SETHASHINSERT(pool(), st(), &q, tuple.data(), &out);
    }
    std::int32_t cap(std::int32_t q) { return entry(&KSMTYPE::SETTUPLECAP, q); }
    std::int32_t slots(std::int32_t q) { return entry(&KSMTYPE::SETSLOTCNT, q); }

    std::int32_t a_ = 0, b_ = 0, ab_ = 0;
};

TEST_F(SetMembersTest, FirstAdmissionCreatesStoreAndGrowsToPrimeAtHalf) {
    // A one-position set over a big primitive set, so that 51 distinct tuples exist.
    std::vector<std::string> names;
    for (int i = 1; i <= 60; ++i) names.push_back("M" + std::to_string(i));
    const std::int32_t big = primitive("BIG", names);
    entry(&KSMTYPE::SETREADY, big) = 1;
    const std::int32_t sub = derived("SUB", {big});
    entry(&KSMTYPE::SETKIND, sub) = 0;

    ASSERT_EQ(add(sub, {1}), SETADD_DONE);
    EXPECT_EQ(cap(sub), 101);
    EXPECT_EQ(slots(sub), 409);
    EXPECT_EQ(st()->SETHASHREHASH, 1);
    // Half of 101 is 50, so the fiftieth member still fits. The fifty-first makes the store grow
    // to 211, the prime above 2 * 101, with 853 slots, the prime above 4 * 211.
    for (std::int32_t i = 2; i <= 50; ++i) ASSERT_EQ(add(sub, {i}), SETADD_DONE);
    EXPECT_EQ(cap(sub), 101);
    ASSERT_EQ(add(sub, {51}), SETADD_DONE);
    EXPECT_EQ(cap(sub), 211);
    EXPECT_EQ(slots(sub), 853);
    EXPECT_EQ(st()->SETHASHREHASH, 2);
    // Growth rebuilds the slot table, so the members are all looked up again and must have kept
    // their numbers.
    for (std::int32_t i = 1; i <= 51; ++i) {
        std::int32_t out = 0;
        EXPECT_EQ(find(sub, {i}, out), -1);
        EXPECT_EQ(out, i);
    }
}

TEST_F(SetMembersTest, DuplicateIsRefusedWithItsNameInTheMessageFields) {
    ASSERT_EQ(add(ab_, {2, 1}), SETADD_DONE);
    // The same two numbers in the other order are a different member: A1 with Y instead of A2 with
    // X.
    ASSERT_EQ(add(ab_, {1, 2}), SETADD_DONE);
    EXPECT_EQ(add(ab_, {1, 2}), SETADD_DUPLICATE);
    EXPECT_EQ(count(ab_), 2);
    EXPECT_EQ(std::string(st()->ERRTEXT, 6), "(A1,Y)");
    // The name is followed by a blank rather than a NUL, so its length, 6 for (A1,Y), has to come
    // from ERRINT1 or ERRINT3.
    EXPECT_EQ(st()->ERRTEXT[6], ' ');
    EXPECT_EQ(st()->ERRINT1, 6);
    EXPECT_EQ(st()->ERRINT3, 6);
    EXPECT_EQ(st()->ERRINT2, ab_);
}

TEST_F(SetMembersTest, RefusalsLeaveTheSetAlone) {
    struct Case {
        std::int32_t set;
        std::vector<std::int32_t> tuple;
        std::int32_t status;
    };
    // A has three members and B two, so 4 and 3 are one too high in their positions, and 0 is
    // below the first number.
    const Case cases[] = {
        {a_, {1}, SETADD_PRIMITIVE},
        {ab_, {4, 1}, SETADD_NOTINPARENTS},
        {ab_, {0, 1}, SETADD_NOTINPARENTS},
        {ab_, {1, 3}, SETADD_NOTINPARENTS},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(add(c.set, c.tuple), c.status) << c.tuple[0] << "," << c.tuple.back();
    }
    EXPECT_EQ(count(ab_), 0);
    // A refused first member must not leave an empty store behind.
    EXPECT_EQ(entry(&KSMTYPE::SETTUPLEBLK, ab_), 0);
    EXPECT_EQ(count(a_), 3);
}

TEST_F(SetMembersTest, SearchOfEmptySetCountsNoLookup) {
    std::int32_t out = 0;
    EXPECT_EQ(find(ab_, {1, 1}, out), 0);
    EXPECT_EQ(out, -1);
    EXPECT_EQ(st()->SETHASHLOOKUPS, 0);

    ASSERT_EQ(add(ab_, {3, 2}), SETADD_DONE);
    // The count is taken after the add, so that the two searches below account for the whole
    // difference.
    const std::int32_t lookups = st()->SETHASHLOOKUPS;
    EXPECT_EQ(find(ab_, {1, 1}, out), 0);
    ASSERT_GE(out, 1);
    ASSERT_LE(out, slots(ab_));
    EXPECT_EQ(at<std::int32_t>(entry(&KSMTYPE::SETSLOTBLK, ab_))[out - 1], 0);
    EXPECT_EQ(find(ab_, {3, 2}, out), -1);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(st()->SETHASHLOOKUPS, lookups + 2);
}

TEST_F(SetMembersTest, AppendGrowsByDoublingFromOneHundred) {
    std::vector<std::int32_t> caps;
    for (std::int32_t i = 1; i <= 401; ++i) {
        // The same tuple goes in 401 times: appending neither looks for duplicates nor builds
        // slots, which is why the slot count stays 0.
        std::array<std::int32_t, 2> t{1, 1};
        std::int32_t status = -1;
        SETHASHAPPEND(pool(), st(), &ab_, t.data(), &status);
        ASSERT_EQ(status, SETADD_DONE);
        if (caps.empty() || caps.back() != cap(ab_)) caps.push_back(cap(ab_));
    }
    // Growth comes at members 1, 101, 201 and 401.
    EXPECT_EQ(caps, (std::vector<std::int32_t>{100, 200, 400, 800}));
    EXPECT_EQ(count(ab_), 401);
    EXPECT_EQ(slots(ab_), 0);

    std::array<std::int32_t, 1> one{1};
    std::int32_t status = -1;
    SETHASHAPPEND(pool(), st(), &a_, one.data(), &status);
    EXPECT_EQ(status, SETADD_PRIMITIVE);
}

TEST_F(SetMembersTest, InitEmptiesWhateverTheSetHeld) {
    for (std::int32_t i = 1; i <= 3; ++i) ASSERT_EQ(add(ab_, {i, 1}), SETADD_DONE);
    std::int32_t status = -1;
    SET_HASH_INIT(pool(), st(), &ab_, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(count(ab_), 0);
    EXPECT_EQ(cap(ab_), 101);
    EXPECT_EQ(slots(ab_), 409);
    EXPECT_EQ(entry(&KSMTYPE::SETINSMAPCAP, ab_), 101);
    const std::int32_t* table = at<std::int32_t>(entry(&KSMTYPE::SETSLOTBLK, ab_));
    for (std::int32_t i = 0; i < 409; ++i) ASSERT_EQ(table[i], 0);
    std::int32_t out = 0;
    EXPECT_EQ(find(ab_, {1, 1}, out), 0);
    // The fresh store takes members at once, without growing.
    ASSERT_EQ(add(ab_, {1, 1}), SETADD_DONE);
    EXPECT_EQ(cap(ab_), 101);
}

TEST_F(SetMembersTest, ManyMembersKeepTheInvariants) {
    std::vector<std::string> names;
    for (int i = 1; i <= 200; ++i) names.push_back("P" + std::to_string(i));
    const std::int32_t p = primitive("P", names);
    entry(&KSMTYPE::SETREADY, p) = 1;
    const std::int32_t pp = derived("PP", {p, p});
    entry(&KSMTYPE::SETKIND, pp) = 0;

    std::mt19937 rng(7);
    std::uniform_int_distribution<std::int32_t> pick(1, 200);
    std::set<std::pair<std::int32_t, std::int32_t>> expected;
    std::vector<std::pair<std::int32_t, std::int32_t>> order;
    for (int i = 0; i < 6000; ++i) {
        const std::int32_t x = pick(rng), y = pick(rng);
        // The std::set serves as the model: insert tells whether the pair is new, and order keeps
        // the new ones so that member k is order[k - 1].
        const bool fresh = expected.insert({x, y}).second;
        ASSERT_EQ(add(pp, {x, y}), fresh ? SETADD_DONE : SETADD_DUPLICATE);
        if (fresh) order.push_back({x, y});
    }
    const std::int32_t n = count(pp);
    ASSERT_EQ(n, static_cast<std::int32_t>(order.size()));
    EXPECT_LE(n, cap(pp) / 2);
    EXPECT_GE(slots(pp), 4 * cap(pp));
    // Counts how often each member number occurs in the slots. Exactly once for each of 1 to n
    // means that no member was lost or entered twice.
    std::vector<int> seen(static_cast<std::size_t>(n) + 1, 0);
    const std::int32_t* table = at<std::int32_t>(entry(&KSMTYPE::SETSLOTBLK, pp));
    for (std::int32_t i = 0; i < slots(pp); ++i) {
        ASSERT_GE(table[i], 0);
        ASSERT_LE(table[i], n);
        if (table[i] > 0) ++seen[static_cast<std::size_t>(table[i])];
    }
    for (std::int32_t k = 1; k <= n; ++k) {
        ASSERT_EQ(seen[static_cast<std::size_t>(k)], 1) << k;
        std::int32_t out = 0;
        ASSERT_EQ(find(pp, {order[k - 1].first, order[k - 1].second}, out), -1);
        ASSERT_EQ(out, k);
    }
}

// Members crowded at chosen home slots (runs across the ends of the threads' stretches
// of slots, one wrapping past the last slot, and in the second set one too long for a
// stretch to pass on) lie where entering them one by one puts them, for every thread count.
TEST_F(SetMembersTest, StoredMembersAreHashedAsOnOneThreadForEveryThreadCount) {
    // One member name is enough, although the tuples hold numbers up to two billion, because
    // SETHASHAPPEND does not check a tuple against the parents.
    const std::int32_t big = primitive("BIG", {"M1"});
    entry(&KSMTYPE::SETREADY, big) = 1;
    // 20000 appended members leave 25600 places, so a table of the prime above 4 * 25600.
    constexpr std::int32_t kMembers = 20000;
    std::int32_t want = 4 * 25600, prime = 0;
    NEXTPRIME(&want, &prime);
    const std::int64_t p = prime;
    // A one-position tuple v has home slot (256 v) mod p: v = t / 256 mod p, plus multiples
    // of p, are distinct members that all have home t.
    std::int64_t inverse = 1;
    // By Fermat's little theorem, 256 to the power p - 2 is the inverse of 256 modulo the prime p.
    // The loop squares base once for each bit of the exponent; base stays below p, so the products
    // fit in 64 bits.
    for (std::int64_t base = 256, e = p - 2; e > 0; e >>= 1, base = base * base % p)
        if ((e & 1) != 0) inverse = inverse * base % p;
    // Multiplying by 256 turns t * inverse back into t modulo p, and the added multiple of p drops
    // out. With j below 2000 the result is about 200 million at most, which fits in 32 bits.
    const auto homedAt = [&](std::int64_t t, std::int32_t j) {
        return static_cast<std::int32_t>(t * inverse % p + (j + 1) * p);
    };
    for (const bool crowded : {false, true}) {
        const std::int32_t q = derived(crowded ? "CROWD" : "SPILL", {big});
        entry(&KSMTYPE::SETKIND, q) = 0;
        std::vector<std::int32_t> values;
        // A multiple of p of its own for each member: no two are the same.
        const auto cluster = [&](std::int64_t t, std::int32_t n) {
            for (std::int32_t j = 0; j < n; ++j) values.push_back(homedAt(t, static_cast<std::int32_t>(values.size())));
        };
        // There are 300 slots from p - 300 to the end, so 100 of these 400 members have to wrap
        // round to the start of the table.
        cluster(p - 300, 400);
        for (const std::int32_t threads : {2, 3, 8, 15}) {
            // A border near the middle when p slots are split evenly among the threads. The 120
            // members homed 40 slots before it run about 80 past it, and the 40 homed at end + 5
            // compete for the same slots.
            const std::int64_t end = p * (threads / 2) / threads;
            cluster(end - 40, 120);
            cluster(end + 5, 40);
        }
        if (crowded) cluster(p / 3 - 100, 700);
        std::set<std::int32_t> taken(values.begin(), values.end());
        std::mt19937 rng(11);
        std::uniform_int_distribution<std::int32_t> pick(1, 2000000000);
        // Random values fill the set up to 20000 members. They are kept distinct because a
        // repeated tuple would be stored twice, and a search could give just one of its two
        // numbers.
        while (values.size() < kMembers)
            if (const std::int32_t v = pick(rng); taken.insert(v).second) values.push_back(v);
        std::shuffle(values.begin(), values.end(), rng);
        for (std::int32_t v : values) {
            std::int32_t status = -1, id = q;
            SETHASHAPPEND(pool(), st(), &id, &v, &status);
            ASSERT_EQ(status, SETADD_DONE);
        }
        ASSERT_EQ(cap(q), 25600);
        std::vector<std::int32_t> oneThread;
        for (const std::int32_t threads : {1, 2, 3, 8, 15}) {
            st()->OPTIONCOPIES.NTHRDS = threads;
            ASSERT_TRUE(hashStoredMembers(pool(), st(), q));
            ASSERT_EQ(slots(q), prime);
            const std::int32_t* table = at<std::int32_t>(entry(&KSMTYPE::SETSLOTBLK, q));
            const std::vector<std::int32_t> now(table, table + prime);
            if (threads == 1) {
                oneThread = now;
                // With one thread each member is looked up and must have its own number; for the
                // other thread counts it is enough that the slots are the same, entry for entry.
                for (std::int32_t k = 1; k <= kMembers; ++k) {
                    std::int32_t out = 0;
                    ASSERT_EQ(find(q, {values[static_cast<std::size_t>(k - 1)]}, out), -1) << k;
                    ASSERT_EQ(out, k);
                }
            } else {
                ASSERT_EQ(now, oneThread) << threads << " threads" << (crowded ? ", crowded" : "");
            }
        }
    }
}

TEST_F(SetMembersTest, ReleaseFreesEveryStoreAndThePerSetArrays) {
    ASSERT_EQ(add(ab_, {1, 1}), SETADD_DONE);
    std::int32_t status = 0;
    SET_HASH_INIT(pool(), st(), &a_, &status);
    const std::int64_t before = st()->FREEWORDS;
    RLSSETHASH(pool(), st());
    EXPECT_GT(st()->FREEWORDS, before);
    // The per-set arrays themselves are released, so the handles in the state are read directly
    // instead of through entry.
    for (std::int32_t KSMTYPE::*t :
         {&KSMTYPE::SETTUPLEBLK, &KSMTYPE::SETSLOTBLK, &KSMTYPE::SETSLOTCNT, &KSMTYPE::SETTUPLECAP,
          &KSMTYPE::SETCOUNT, &KSMTYPE::SETINSCOUNT, &KSMTYPE::SETINSMAP, &KSMTYPE::SETINSMAPCAP})
        EXPECT_EQ(st()->*t, 0);
    EXPECT_GT(st()->SETKIND, 0);  // the other set tables stay
}

}  // namespace
