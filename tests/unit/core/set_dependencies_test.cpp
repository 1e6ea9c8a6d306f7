/*
 * Checks how derived sets are computed from their parents and conditions, and what happens to them
 * afterwards. A test declares primitive and derived sets in the store, calls resolve() on one, and
 * reads back the member tuples, the kind, the ready flag and the slot table. Two storage forms
 * matter throughout: a dense set has kind -1 and no slot table, while a hashed set has kind 0 and
 * is searched by SETHASHINSERT. Several tests repeat the work with different NTHRDS values and
 * demand identical results. Declaring comes before resolving, and parents are computed on the way.
 */
#include "engine/core/set_dependencies.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/set_store_fixture.h"
#include "engine/compiler/instruction_code.h"
#include "engine/core/set_members.h"

namespace {

using Tuples = std::vector<std::vector<std::int32_t>>;

// &1 #NE# &2: the pairs of different members.
const std::vector<std::int32_t> kDiffer = {OP_PUSHATX, 1, OP_PUSHATX, 2, OP_CMPNE};

class SetDependenciesTest : public SetStoreTest {
  protected:
    std::int32_t resolve(std::int32_t q) {
        // Starts at -1 so that a call which leaves the status alone does not pass for success.
        std::int32_t status = -1;
        RESOLVEOBJ(pool(), st(), &q, &status);
        return status;
    }
    std::int32_t kind(std::int32_t q) { return entry(&KSMTYPE::SETKIND, q); }
    std::int32_t ready(std::int32_t q) { return entry(&KSMTYPE::SETREADY, q); }
    std::string name(std::int32_t q, std::int32_t k, std::int32_t room = 100) {
        std::array<char, 128> text{};
        // len goes in as the room and comes back as the length of the name. The buffer holds 128
        // characters, so room must not be larger.
        std::int32_t len = room, status = -1;
        SETMEMBERNAME(pool(), st(), &q, &k, text.data(), &len, &status);
        return status == 0 ? std::string(text.data(), static_cast<std::size_t>(len)) : "<none>";
    }
    std::int32_t nullset(std::int32_t q) {
        std::int32_t status = -1;
        NULLSETOP(pool(), st(), &q, &status);
        return status;
    }
    // The set's slot table as it lies: the probes, and so the collision counts, follow it.
    std::vector<std::int32_t> slots(std::int32_t q) {
        // The table is copied out, so it can be held against that of another set computed later.
        const std::int32_t* first = at<std::int32_t>(entry(&KSMTYPE::SETSLOTBLK, q));
        return {first, first + entry(&KSMTYPE::SETSLOTCNT, q)};
    }
};

TEST_F(SetDependenciesTest, DenseSetHoldsEveryCombinationInOdometerOrder) {
    const std::int32_t a = primitive("A", {"A1", "A2"});
    const std::int32_t b = primitive("B", {"X", "Y", "Z"});
    const std::int32_t ab = derived("AB", {a, b});
    ASSERT_EQ(resolve(ab), 0);
    // The last parent runs fastest, like the wheels of an odometer, so member 5 is {2,2}, which
    // the name check below spells as (A2,Y).
    EXPECT_EQ(tuples(ab), (Tuples{{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}}));
    EXPECT_EQ(kind(ab), -1);
    EXPECT_EQ(ready(ab), 1);
    EXPECT_EQ(ready(a), 1);
    // A dense set needs no hash: a member's number follows from its indices alone, here (i - 1) *
    // 3 + j.
    EXPECT_EQ(entry(&KSMTYPE::SETSLOTBLK, ab), 0);
    EXPECT_EQ(entry(&KSMTYPE::SETSLOTCNT, ab), 0);
    EXPECT_EQ(entry(&KSMTYPE::SETTUPLECAP, ab), 6);
    // Six tuples of two indices each, with no spare room left in the block.
    EXPECT_EQ(words(entry(&KSMTYPE::SETTUPLEBLK, ab)), 12);
    EXPECT_EQ(name(ab, 5), "(A2,Y)");
}

TEST_F(SetDependenciesTest, LargeDenseSetsAreTheSameForEveryThreadCount) {
    std::vector<std::string> many;
    for (int i = 1; i <= 12000; ++i) many.push_back("M" + std::to_string(i));
    const std::int32_t a = primitive("A", {"A1", "A2", "A3"});
    const std::int32_t b = primitive("B", {"X", "Y"});
    const std::int32_t m = primitive("M", many);
    const std::int32_t ab = derived("AB", {a, b});
    for (const std::int32_t threads : {1, 2, 3, 8}) {
        // Set before resolving, since the thread count matters while the members are computed. The
        // sets carry the count in their names because each round declares new ones in the same
        // store.
        st()->OPTIONCOPIES.NTHRDS = threads;
        const std::string tag = std::to_string(threads);
        // Over primitive parents only, and over a dense derived parent.
        const std::int32_t am = derived("AM" + tag, {a, m});
        const std::int32_t abm = derived("ABM" + tag, {ab, m});
        ASSERT_EQ(resolve(am), 0);
        ASSERT_EQ(resolve(abm), 0);
        ASSERT_EQ(count(am), 36000);
        ASSERT_EQ(count(abm), 72000);
        EXPECT_EQ(kind(abm), -1);
        EXPECT_EQ(entry(&KSMTYPE::SETTUPLECAP, abm), 72000);
        EXPECT_EQ(words(entry(&KSMTYPE::SETTUPLEBLK, abm)), 3 * 72000);
        const Tuples two = tuples(am);
        const Tuples three = tuples(abm);
        for (std::int32_t i = 0; i < 72000; ++i) {
            // Splits the member number back into indices. For i = 50000 the pair is 4 and last is
            // 2001, so the tuple must be {3, 1, 2001}.
            const std::int32_t pair = i / 12000, last = i % 12000 + 1;
            const std::vector<std::int32_t> want{pair / 2 + 1, pair % 2 + 1, last};
            ASSERT_EQ(three[static_cast<std::size_t>(i)], want) << threads << " threads, " << i;
            // The two-parent set has only 36000 members, half of the larger one, so its check
            // stops there.
            if (i < 36000) {
                const std::vector<std::int32_t> wantTwo{i / 12000 + 1, last};
                ASSERT_EQ(two[static_cast<std::size_t>(i)], wantTwo) << threads << " threads";
            }
        }
    }
}

// Conditions over enough candidates to be judged on several threads: the members, their
// order and a failing condition's messages are those of one thread.
TEST_F(SetDependenciesTest, LargeConditionsGiveTheSameMembersAndErrorsForEveryThreadCount) {
    std::vector<std::string> many;
    for (int i = 1; i <= 300; ++i) many.push_back("M" + std::to_string(i));
    std::vector<std::string> more;
    for (int i = 1; i <= 12000; ++i) more.push_back("N" + std::to_string(i));
    const std::int32_t a = primitive("A", {"A1", "A2", "A3"});
    const std::int32_t m = primitive("M", many);
    const std::int32_t n = primitive("N", more);
    // Not resolved here: it is computed as a parent when the first BELOW set is resolved.
    const std::int32_t pairs = derived("PAIRS", {a, a}, 0, kDiffer);
    Tuples wantDiffer, wantBelow;
    std::string failed;
    for (const std::int32_t threads : {1, 4}) {
        st()->OPTIONCOPIES.NTHRDS = threads;
        const std::string tag = std::to_string(threads);
        const std::int32_t differ = derived("DIFFER" + tag, {m, m}, 0, kDiffer);
        // &2 #LT# &3 over a hashed parent and a primitive one.
        const std::int32_t below =
            derived("BELOW" + tag, {pairs, n}, 0, {OP_PUSHATX, 2, OP_PUSHATX, 3, OP_CMPLT});
        // &1 / (&1 - &2): no value where both are the same.
        const std::int32_t broken = derived("BROKEN" + tag, {m, m}, 0,
                                            {OP_PUSHATX, 1, OP_PUSHATX, 1, OP_PUSHATX, 2, OP_SUB, OP_DIV});
        ASSERT_EQ(resolve(differ), 0);
        ASSERT_EQ(resolve(below), 0);
        // Of the 300 * 300 candidates, the 300 with equal indices are dropped.
        ASSERT_EQ(count(differ), 300 * 299);
        // Pairs (i, j), i != j of 3, with j below the last index: 2 + 2 pairs per j = 1, 2.
        ASSERT_EQ(count(below), 2 * (12000 - 1) + 2 * (12000 - 2) + 2 * (12000 - 3));
        // Drops earlier output, so that said holds the messages of this failure alone.
        testhost::clear();
        EXPECT_NE(resolve(broken), 0);
        // The messages name the set: the same name for each thread count.
        std::string said = testhost::output();
        // Each replacement removes the thread count from the name, so searching again from the
        // start comes to an end. BROKEN1 and BROKEN4 both become BROKEN, and the texts can be
        // compared.
        for (std::size_t at = said.find("BROKEN" + tag); at != std::string::npos; at = said.find("BROKEN" + tag))
            said.replace(at, 6 + tag.size(), "BROKEN");
        // The one-thread round must come first, because it supplies what the other round is
        // compared with.
        if (threads == 1) {
            wantDiffer = tuples(differ);
            wantBelow = tuples(below);
            failed = said;
            EXPECT_NE(failed, "");
        } else {
            EXPECT_EQ(tuples(differ), wantDiffer);
            EXPECT_EQ(tuples(below), wantBelow);
            EXPECT_EQ(said, failed);
        }
    }
}

// Every combination of a hashed parent's members with a primitive one's: the members in
// odometer order, each found through the set's own hash, for every thread count.
TEST_F(SetDependenciesTest, ProductOverAHashedParentIsHashedAndFound) {
    std::vector<std::string> many;
    for (int i = 1; i <= 12000; ++i) many.push_back("N" + std::to_string(i));
    const std::int32_t a = primitive("A", {"A1", "A2", "A3"});
    const std::int32_t n = primitive("N", many);
    const std::int32_t pairs = derived("PAIRS", {a, a}, 0, kDiffer);
    ASSERT_EQ(resolve(pairs), 0);
    const Tuples pairList = tuples(pairs);
    std::vector<std::int32_t> oneThread;
    for (const std::int32_t threads : {1, 4}) {
        st()->OPTIONCOPIES.NTHRDS = threads;
        std::int32_t q = derived("PN" + std::to_string(threads), {pairs, n});
        ASSERT_EQ(resolve(q), 0);
        ASSERT_EQ(count(q), 6 * 12000);
        // One hashed parent is enough to make the product hashed, even though the set has no
        // condition of its own.
        EXPECT_EQ(kind(q), 0);
        // At least four slots for each tuple of capacity keep the table sparsely filled and the
        // probes short.
        EXPECT_GE(entry(&KSMTYPE::SETSLOTCNT, q), 4 * entry(&KSMTYPE::SETTUPLECAP, q));
        // Entered side by side, every member lies where one thread puts it.
        if (threads == 1) oneThread = slots(q);
        else EXPECT_EQ(slots(q), oneThread);
        const Tuples all = tuples(q);
        for (std::int32_t k = 1; k <= 6 * 12000; ++k) {
            // The pair changes once in 12000 members: k = 12001 takes the second pair, {1,3},
            // together with N's first member.
            const std::vector<std::int32_t>& pair = pairList[static_cast<std::size_t>((k - 1) / 12000)];
            const std::vector<std::int32_t> want{pair[0], pair[1], (k - 1) % 12000 + 1};
            ASSERT_EQ(all[static_cast<std::size_t>(k - 1)], want) << threads << " threads, " << k;
            std::int32_t out = 0;
            // A return of -1 means that the tuple was already there, and out then receives its
            // number.
            ASSERT_EQ(SETHASHINSERT(pool(), st(), &q, want.data(), &out), -1) << k;
            ASSERT_EQ(out, k);
        }
        // The hash refuses a member twice and still takes a new one.
        std::array<std::int32_t, 3> again{1, 2, 7};
        std::int32_t status = -1;
        SET_HASH_ADD_MEMBER(pool(), st(), &q, again.data(), &status);
        EXPECT_EQ(status, SETADD_DUPLICATE);
        std::array<std::int32_t, 3> absent{1, 1, 7};
        std::int32_t out = 0;
        EXPECT_EQ(SETHASHINSERT(pool(), st(), &q, absent.data(), &out), 0);
    }
}

// A condition judged over many candidates at once leaves the members and the hash of
// the admission one at a time: the admitted pairs in odometer order, each found at its
// number; a condition that admits every candidate leaves a dense set.
TEST_F(SetDependenciesTest, LargeJudgedConditionsLeaveTheOneAtATimeSet) {
    std::vector<std::string> many;
    for (int i = 1; i <= 200; ++i) many.push_back("M" + std::to_string(i));
    const std::int32_t m = primitive("M", many);
    std::vector<std::int32_t> oneThread;
    for (const std::int32_t threads : {1, 3}) {
        st()->OPTIONCOPIES.NTHRDS = threads;
        const std::string tag = std::to_string(threads);
        std::int32_t differ = derived("DIFFER" + tag, {m, m}, 0, kDiffer);
        // &1 #GE# &2 #OR# &1 #LT# &2 holds everywhere.
        const std::int32_t all = derived("ALL" + tag, {m, m}, 0,
                                         {OP_PUSHATX, 1, OP_PUSHATX, 2, OP_CMPGE, OP_PUSHATX, 1,
                                          OP_PUSHATX, 2, OP_CMPLT, OP_OR});
        // Both sets look at the same 40000 candidates. The first condition drops 200 of them and
        // ends hashed, the second drops none and ends dense.
        ASSERT_EQ(resolve(differ), 0);
        ASSERT_EQ(resolve(all), 0);
        Tuples want;
        for (std::int32_t i = 1; i <= 200; ++i)
            for (std::int32_t j = 1; j <= 200; ++j)
                if (i != j) want.push_back({i, j});
        ASSERT_EQ(tuples(differ), want);
        EXPECT_EQ(kind(differ), 0);
        EXPECT_GE(entry(&KSMTYPE::SETSLOTCNT, differ), 4 * entry(&KSMTYPE::SETTUPLECAP, differ));
        if (threads == 1) oneThread = slots(differ);
        else EXPECT_EQ(slots(differ), oneThread);
        // Every 97th member is looked up as a sample. Positions in want count from 0 and member
        // numbers from 1: want[97] is {1,99} and must be found as member 98.
        for (std::size_t k = 0; k < want.size(); k += 97) {
            std::int32_t out = 0;
            ASSERT_EQ(SETHASHINSERT(pool(), st(), &differ, want[k].data(), &out), -1);
            EXPECT_EQ(out, static_cast<std::int32_t>(k) + 1);
        }
        // Equal indices were rejected by the condition, so the hash must not know this tuple.
        std::array<std::int32_t, 2> same{5, 5};
        std::int32_t out = 0;
        EXPECT_EQ(SETHASHINSERT(pool(), st(), &differ, same.data(), &out), 0);
        EXPECT_EQ(count(all), 200 * 200);
        EXPECT_EQ(kind(all), -1);
        EXPECT_EQ(entry(&KSMTYPE::SETSLOTBLK, all), 0);
    }
}

// Candidates beyond one judged block: the members kept from every block, in order.
TEST_F(SetDependenciesTest, JudgedBlocksKeepTheirMembersInOrder) {
    std::vector<std::string> many;
    for (int i = 1; i <= 2100; ++i) many.push_back("M" + std::to_string(i));
    const std::int32_t m = primitive("M", many);
    // &1 #EQ# &2, over 2100 x 2100 candidates.
    const std::vector<std::int32_t> diagonal = {OP_PUSHATX, 1, OP_PUSHATX, 2, OP_CMPEQ};
    // Only one candidate in each run of 2100 survives, so the 2100 members are spread thinly over
    // 4410000 candidates. A block that lost, repeated or misplaced its share would shift the
    // numbers of those behind it.
    Tuples want;
    for (std::int32_t i = 1; i <= 2100; ++i) want.push_back({i, i});
    for (const std::int32_t threads : {1, 3}) {
        st()->OPTIONCOPIES.NTHRDS = threads;
        std::int32_t q = derived("DIAG" + std::to_string(threads), {m, m}, 0, diagonal);
        ASSERT_EQ(resolve(q), 0);
        ASSERT_EQ(tuples(q), want) << threads << " threads";
        EXPECT_EQ(kind(q), 0);
        for (std::size_t k = 0; k < want.size(); k += 97) {
            std::int32_t out = 0;
            ASSERT_EQ(SETHASHINSERT(pool(), st(), &q, want[k].data(), &out), -1);
            EXPECT_EQ(out, static_cast<std::int32_t>(k) + 1);
        }
    }
}

TEST_F(SetDependenciesTest, EmptyParentGivesNoMembersWithoutEvaluatingTheCondition) {
    const std::int32_t a = primitive("A", {"A1", "A2"});
    const std::int32_t e = primitive("E", {});
    // An opcode without a rule: evaluating it would fail.
    const std::int32_t ae = derived("AE", {a, e}, 0, {999});
    ASSERT_EQ(resolve(ae), 0);
    EXPECT_EQ(count(ae), 0);
    EXPECT_EQ(ready(ae), 1);
    EXPECT_EQ(testhost::output(), "");
}

TEST_F(SetDependenciesTest, RejectingConditionLeavesASparseHashedSet) {
    const std::int32_t a = primitive("A", {"A1", "A2", "A3"});
    const std::int32_t pairs = derived("PAIRS", {a, a}, 0, kDiffer);
    ASSERT_EQ(resolve(pairs), 0);
    EXPECT_EQ(tuples(pairs), (Tuples{{1, 2}, {1, 3}, {2, 1}, {2, 3}, {3, 1}, {3, 2}}));
    EXPECT_EQ(kind(pairs), 0);
    // The exact slot count is pinned, so a change in how the table is sized shows up here.
    EXPECT_EQ(entry(&KSMTYPE::SETSLOTCNT, pairs), 409);
    // Fifth in odometer order: (1,2), (1,3), (2,1) and (2,3) come before it.
    std::array<std::int32_t, 2> t{3, 1};
    std::int32_t out = 0, q = pairs;
    EXPECT_EQ(SETHASHINSERT(pool(), st(), &q, t.data(), &out), -1);
    EXPECT_EQ(out, 5);
}

TEST_F(SetDependenciesTest, ConditionThatAdmitsAllIsDense) {
    const std::int32_t a = primitive("A", {"A1", "A2"});
    // &1 #GE# 1 holds everywhere.
    const std::int32_t all = derived("ALL", {a, a}, 0, {OP_PUSHATX, 1, OP_PUSHATX, 1, OP_CMPGE});
    ASSERT_EQ(resolve(all), 0);
    EXPECT_EQ(count(all), 4);
    EXPECT_EQ(kind(all), -1);
    EXPECT_EQ(entry(&KSMTYPE::SETSLOTBLK, all), 0);
}

TEST_F(SetDependenciesTest, DependenciesAreComputedFirst) {
    const std::int32_t a = primitive("A", {"A1", "A2", "A3"});
    const std::int32_t b = primitive("B", {"X", "Y"});
    const std::int32_t pairs = derived("PAIRS", {a, a}, 0, kDiffer);
    const std::int32_t outer = derived("OUTER", {pairs, b});
    ASSERT_EQ(resolve(outer), 0);
    EXPECT_EQ(ready(pairs), 1);
    EXPECT_EQ(count(pairs), 6);
    // Six pairs times two members of B. B runs fastest, so member 2 is (1,2) with Y.
    ASSERT_EQ(count(outer), 12);
    EXPECT_EQ(kind(outer), 0);  // over a sparse parent: hashed
    EXPECT_EQ(tuples(outer)[0], (std::vector<std::int32_t>{1, 2, 1}));
    EXPECT_EQ(tuples(outer)[11], (std::vector<std::int32_t>{3, 2, 2}));
    EXPECT_EQ(name(outer, 2), "(A1,A2,Y)");
}

TEST_F(SetDependenciesTest, CyclicDefinitionOverflowsTheStack) {
    const std::int32_t a = primitive("A", {"A1"});
    const std::int32_t p = derived("PCYC", {a});
    const std::int32_t c = derived("CCYC", {p});
    // Make PCYC depend on CCYC as well.
    entry(&KSMTYPE::SETDEPSTART, p + 1) = entry(&KSMTYPE::SETDEPSTART, p);
    at<std::int32_t>(st()->SETDEPLIST)[entry(&KSMTYPE::SETDEPSTART, p) - 1] = c;
    entry(&KSMTYPE::SETDEPSTART, p + 1) += 1;
    // Following the circle has no natural end; the bounded stack stops it and turns it into status
    // 1 with a message.
    ASSERT_EQ(resolve(p), 1);
    const std::string& out = testhost::output();
    EXPECT_NE(out.find("Stack overflow"), std::string::npos) << out;
    EXPECT_NE(out.find("Executor error in set condition"), std::string::npos) << out;
    // Either set of the circle may be the one that ran out of room, so the expected name is taken
    // from ERRINT2.
    EXPECT_NE(out.find(setName(st()->ERRINT2)), std::string::npos) << out;
    EXPECT_EQ(ready(p), 0);
}

TEST_F(SetDependenciesTest, ConditionFailuresNameTheSet) {
    struct Case {
        std::vector<std::int32_t> condition;
        const char* text;
    };
    const Case cases[] = {
        {{OP_PUSHV, 1}, "Explicit variable in set condition"},
        {{999}, "Executor error in set condition"},
    };
    for (const Case& c : cases) {
        // Each case begins with a fresh SetUp, so that A and BADSET can be declared again under
        // the same names.
        SetUp();
        const std::int32_t a = primitive("A", {"A1", "A2"});
        const std::int32_t bad = derived("BADSET", {a}, 0, c.condition);
        EXPECT_EQ(resolve(bad), 1);
        EXPECT_EQ(st()->ERRINT2, bad);
        const std::string& out = testhost::output();
        EXPECT_NE(out.find(c.text), std::string::npos) << out;
        EXPECT_NE(out.find("BADSET"), std::string::npos) << out;
        // A failed set stays unready and empty, so no partial member list is left behind.
        EXPECT_EQ(ready(bad), 0);
        EXPECT_EQ(count(bad), 0);
    }
}

TEST_F(SetDependenciesTest, InterruptedComputationStartsAgainNextTime) {
    const std::int32_t a = primitive("A", {"A1", "A2", "A3"});
    const std::int32_t pairs = derived("PAIRS", {a, a}, 0, kDiffer);
    // The request is already pending when the computation starts; it ends with status 1 and the
    // set is left as if it had not been started.
    testhost::interruptRequested = 1;
    EXPECT_EQ(resolve(pairs), 1);
    EXPECT_NE(testhost::output().find("A user interrupt occurred."), std::string::npos);
    EXPECT_EQ(count(pairs), 0);
    EXPECT_EQ(ready(pairs), 0);

    // Both the host's request and the status kept in the session are cleared before the second
    // attempt.
    testhost::interruptRequested = 0;
    st()->INTERRUPTSTATUS = 0;
    ASSERT_EQ(resolve(pairs), 0);
    EXPECT_EQ(count(pairs), 6);
}

TEST_F(SetDependenciesTest, AttributeVariablesAreLaidOutFromTheTop) {
    const std::int32_t a = primitive("A", {"A1", "A2", "A3"}, 2);
    const std::int32_t b = primitive("B", {"X", "Y"});
    const std::int32_t ab = derived("AB", {a, b}, 1);
    ASSERT_EQ(resolve(a), 0);
    ASSERT_EQ(st()->VARCOUNT, 256);
    // Three members with two attributes take 6 variables, the top ones of 256: 251 to 256. AB then
    // adds six members with one attribute each and gets 245 to 250, so the order of resolving
    // decides the places.
    EXPECT_EQ(entry(&KSMTYPE::SETVARBASE, a), 256 - 6 + 1);
    ASSERT_EQ(resolve(ab), 0);
    EXPECT_EQ(entry(&KSMTYPE::SETVARBASE, ab), 256 - 12 + 1);
    EXPECT_EQ(st()->NUMVECVARS, 12);
}

TEST_F(SetDependenciesTest, ResolveDepsNamesTheFailingParent) {
    const std::int32_t a = primitive("A", {"A1", "A2"});
    const std::int32_t bad = derived("BADSET", {a}, 0, {999});
    const std::int32_t top = derived("TOP", {a, bad});
    std::int32_t status = -1;
    std::int32_t q = top;
    RESOLVEDEPS(pool(), st(), &q, &status);
    EXPECT_EQ(status, 1);
    // RESOLVEDEPS works through the parents of TOP; the error must name the parent that failed and
    // not the set it was called for.
    EXPECT_EQ(st()->ERRINT2, bad);
}

TEST_F(SetDependenciesTest, MemberTupleCheck) {
    const std::int32_t a = primitive("A", {"A1", "A2", "A3"});
    const std::int32_t b = primitive("B", {"X", "Y"});
    const std::int32_t pairs = derived("PAIRS", {a, a}, 0, kDiffer);
    const std::int32_t dense = derived("DENSE", {a, b});
    // A tuple of OVER has five indices: two for PAIRS, two for DENSE and one for B. Each piece is
    // checked against its own parent, so {1,2,3,1,2} splits into (1,2), (3,1) and 2.
    const std::int32_t over = derived("OVER", {pairs, dense, b});
    ASSERT_EQ(resolve(over), 0);
    struct Case {
        std::int32_t set;
        std::vector<std::int32_t> tuple;
        bool valid;
    };
    const Case cases[] = {
        {a, {3}, true},       {a, {4}, false},           {a, {0}, false},
        {dense, {3, 2}, true}, {dense, {3, 3}, false},
        {over, {1, 2, 3, 1, 2}, true},
        {over, {1, 1, 3, 1, 2}, false},  // (A1,A1) is not a pair
        {over, {1, 2, 3, 3, 2}, false},  // B has two members
        {over, {1, 2, 3, 1, 0}, false},
    };
    for (const Case& c : cases) {
        std::int32_t q = c.set;
        // The check answers with -1 for a valid tuple and 0 for an invalid one.
        EXPECT_EQ(CHKMEMBERTUPLE(pool(), st(), &q, c.tuple.data()), c.valid ? -1 : 0)
            << setName(q) << " " << c.tuple.size();
    }
}

TEST_F(SetDependenciesTest, MemberNameStopsAtTheRoom) {
    const std::int32_t p = primitive("PLANTS", {"PLANT1", "PLANT2"});
    const std::int32_t d = primitive("DAYS", {"MON", "TUE"});
    const std::int32_t pd = derived("PD", {p, d});
    ASSERT_EQ(resolve(pd), 0);
    EXPECT_EQ(name(p, 1), "PLANT1");
    EXPECT_EQ(name(pd, 3), "(PLANT2,MON)");
    // With room for 10 characters the name is cut there, without a closing bracket, and the call
    // still succeeds.
    EXPECT_EQ(name(pd, 3, 10), "(PLANT2,MO");
    // PD has four members, so number 5 has no name; neither has a member of set 7, which lies
    // beyond the three sets declared here.
    EXPECT_EQ(name(pd, 5), "<none>");
    EXPECT_EQ(name(7, 1), "<none>");
}

TEST_F(SetDependenciesTest, FindMemberByName) {
    const std::int32_t a = primitive("A", {"RED", "GREEN"});
    const std::int32_t ab = derived("AA", {a, a});
    const std::int32_t b = primitive("B", {"BLUE", "GREEN", "WHITE"});
    (void)ab;
    struct Case {
        const char* member;
        std::int32_t q;
        std::int32_t pos;
        std::int32_t qAfter;
    };
    // q is both input and output. With 0 the sets are searched in order and q receives the one
    // that matched, so GREEN is found in A before B. A set number limits the search to that set,
    // and -1 finds the position but leaves q alone. A miss gives position 0.
    const Case cases[] = {
        {"GREEN", 0, 2, a}, {"WHITE", 0, 3, b}, {"GREEN", b, 2, b}, {"RED", b, 0, b},
        {"GREEN", -1, 2, -1}, {"BLACK", 0, 0, 0}, {"GREEN", 9, 0, 9},
    };
    // The hashed round must come first, since clearing MEMBERHASH is not undone. Without the hash
    // the same answers have to come from a plain search.
    for (bool hashed : {true, false}) {
        if (!hashed) st()->MEMBERHASH = 0;
        for (const Case& c : cases) {
            char slot[64];
            std::memset(slot, ' ', sizeof slot);
            std::memcpy(slot, c.member, std::strlen(c.member));
            std::int32_t len = 64, q = c.q, pos = -1;
            FINDMEMBER(pool(), st(), slot, &len, &q, &pos);
            EXPECT_EQ(pos, c.pos) << c.member << " in " << c.q << (hashed ? " hashed" : "");
            EXPECT_EQ(q, c.qAfter) << c.member;
        }
    }
}

TEST_F(SetDependenciesTest, CleanNames) {
    struct Case {
        const char* raw;
        std::int32_t flags;
        const char* clean;
        std::int32_t empty;
        std::int32_t changed;
    };
    const std::string longDigits = "9" + std::string(63, 'x');
    const std::string longClean = "_9" + std::string(62, 'X');
    // Leading blanks go, letters become capitals and other characters become underscores. Flag 1
    // also puts an underscore before a leading digit; for the 64-character name this pushes the
    // last x out of the slot.
    const Case cases[] = {
        {" 1a-b", 1, "_1A_B", 0, 1}, {" 1a-b", 0, "1A_B", 0, 1}, {"ok_1", 0, "OK_1", 0, 1},
        {"A B", 0, "A_B", 0, 1},     {"GOOD", 1, "GOOD", 0, 0},  {"", 0, "", -1, 0},
        {longDigits.c_str(), 1, longClean.c_str(), 0, 1},
    };
    std::int32_t h = 0, type = BT_CHAR, size = 64, status = 0;
    SETBLK(&type, &size, pool(), st(), &h, &status);
    ASSERT_EQ(status, 0);
    for (const Case& c : cases) {
        char* slot = at<char>(h);
        std::memset(slot, ' ', 64);
        std::memcpy(slot, c.raw, std::strlen(c.raw));
        // The odd starting values 7 and -1 show whether the call really writes both results.
        std::int32_t n = 1, flags = c.flags, empty = 7, changed = -1;
        CLEANNAMES(pool(), st(), &h, &n, &flags, &empty, &changed);
        std::string got(at<char>(h), 64);
        got.erase(got.find_last_not_of(' ') + 1);
        EXPECT_EQ(got, c.clean) << c.raw << " flags " << c.flags;
        EXPECT_EQ(empty, c.empty) << c.raw;
        EXPECT_EQ(changed, c.changed) << c.raw;
    }
}

TEST_F(SetDependenciesTest, NullSetEmptiesTheSetAndResetsItsDependents) {
    const std::int32_t a = primitive("A", {"A1", "A2", "A3"});
    const std::int32_t pairs = derived("PAIRS", {a, a}, 1, kDiffer);
    const std::int32_t more = derived("MORE", {pairs, a}, 1);
    const std::int32_t other = derived("OTHER", {a, a}, 0, kDiffer);
    ASSERT_EQ(resolve(more), 0);
    // Six pairs times three members. With one attribute each, PAIRS and MORE hold 6 and 18
    // variables, which must be gone again when NUMVECVARS is checked below.
    ASSERT_EQ(count(more), 18);
    const std::int32_t condStart = entry(&KSMTYPE::SETCONDSTART, other);
    st()->SOLSTATUS = 1;

    ASSERT_EQ(nullset(pairs), 0);
    EXPECT_EQ(count(pairs), 0);
    // The emptied set counts as computed, so resolving MORE later does not run the condition again
    // and refill it. MORE loses its members and its ready flag, because they were built from the
    // old pairs.
    EXPECT_EQ(ready(pairs), 1);
    // Hashed with spare capacity, so that members can be inserted afterwards.
    EXPECT_EQ(kind(pairs), 0);
    EXPECT_EQ(entry(&KSMTYPE::SETTUPLECAP, pairs), 101);
    EXPECT_EQ(count(more), 0);
    EXPECT_EQ(ready(more), 0);
    EXPECT_EQ(st()->SOLSTATUS, 12);
    EXPECT_EQ(st()->NUMVECVARS, 0);
    // Each set keeps its own condition code.
    EXPECT_EQ(entry(&KSMTYPE::SETCONDSTART, other), condStart);
    EXPECT_EQ(entry(&KSMTYPE::SETCONDSTART, pairs + 1) - entry(&KSMTYPE::SETCONDSTART, pairs),
              static_cast<std::int32_t>(kDiffer.size()));
    ASSERT_EQ(resolve(other), 0);
    EXPECT_EQ(count(other), 6);

    // A dependent computed again uses the emptied set, then sees members inserted later.
    ASSERT_EQ(resolve(more), 0);
    EXPECT_EQ(count(more), 0);
    std::array<std::int32_t, 2> t{2, 3};
    std::int32_t status = -1, q = pairs;
    SET_HASH_ADD_MEMBER(pool(), st(), &q, t.data(), &status);
    ASSERT_EQ(status, 0);
    // Inserting into PAIRS by hand does not touch MORE, which is still marked ready from its empty
    // computation; without this reset, resolve would keep it empty. One pair times three members
    // then gives 3.
    entry(&KSMTYPE::SETREADY, more) = 0;
    ASSERT_EQ(resolve(more), 0);
    EXPECT_EQ(count(more), 3);
}

TEST_F(SetDependenciesTest, NullSetRefusesWhatIsNotADerivedSet) {
    const std::int32_t a = primitive("A", {"A1"});
    // A primitive set, number 0 and a number behind the last set get the same refusal.
    EXPECT_EQ(nullset(a), NULLSET_NOTDERIVED);
    EXPECT_EQ(nullset(0), NULLSET_NOTDERIVED);
    EXPECT_EQ(nullset(a + 1), NULLSET_NOTDERIVED);
}

TEST_F(SetDependenciesTest, NullSetWithTooManyDependentsChangesNothing) {
    const std::int32_t a = primitive("A", {"A1", "A2"});
    const std::int32_t base = derived("BASE", {a});
    std::int32_t last = base;
    // A chain in which each set depends on the one before it, so all 256 depend on BASE, although
    // only D0 names it directly.
    for (int i = 0; i < 256; ++i) last = derived("D" + std::to_string(i), {last});
    ASSERT_EQ(resolve(base), 0);
    EXPECT_EQ(nullset(base), NULLSET_TOOMANY);
    // The refusal has to come before anything is cleared, so BASE keeps its two members.
    EXPECT_EQ(count(base), 2);
}

}  // namespace
