// The members a loop's condition admits at the enclosing index values, and the members of
// a set by bound positions: the lists agree with the condition worked out member by
// member, carry each member's index values, and are the same list when asked again.
#include <gtest/gtest.h>
#include <omp.h>

#include <array>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "core/set_store_fixture.h"
#include "engine/compiler/instruction_code.h"
#include "engine/core/set_dependencies.h"
#include "engine/generate/bound_loops.h"
#include "engine/messages/message_format.h"

namespace {

using Code = std::vector<std::int32_t>;

// GETNEXT at word 1, then the condition block over the given expression words.
Code conditionBlock(const Code& expr) {
    // Jumps count from the word that holds the offset. With an expression of 5 words, ENDCND is
    // word p = 9 and the IFGOTO offset sits in word 11, so 1 - 9 - 2 = -10 leads back to the
    // GETNEXT at word 1. The 99 after GETNEXT only fills its operand word.
    Code w{OP_GETNEXT, 99, OP_BEGCND};
    w.insert(w.end(), expr.begin(), expr.end());
    const auto p = static_cast<std::int32_t>(w.size()) + 1;  // the ENDCND
    w.push_back(OP_ENDCND);
    w.push_back(OP_IFGOTO);
    w.push_back(1 - p - 2);
    return w;
}

class MemberListsTest : public SetStoreTest {
protected:
    // names("A", 3) gives A1, A2, A3, so a member's number can be read off its name.
    std::vector<std::string> names(const std::string& stem, int n) {
        std::vector<std::string> out;
        for (int i = 1; i <= n; ++i) out.push_back(stem + std::to_string(i));
        return out;
    }
    // Primitive sets A and B of na and nb members and their derived set AB of the pairs
    // cond admits, resolved.
    struct Sets {
        std::int32_t a, b, ab;
    };
    // The condition reads the pair by PUSHATX 1 and 2, the members of A and of B. A failed resolve
    // is only an EXPECT here, so the caller still runs on and its own checks report too.
    Sets resolvedPairs(int na, int nb, const Code& cond) {
        const std::int32_t a = primitive("A", names("A", na));
        const std::int32_t b = primitive("B", names("B", nb));
        const std::int32_t ab = derived("AB", {a, b}, 0, cond);
        std::int32_t q = ab, status = -1;
        RESOLVEOBJ(pool(), st(), &q, &status);
        EXPECT_EQ(status, 0);
        return {a, b, ab};
    }
    // SETTUPLE takes its arguments by address, hence the local copies. It leaves the number of
    // index values in d, and only that many entries of the buffer are returned.
    std::vector<std::int32_t> tupleOf(std::int32_t q, std::int32_t m) {
        std::array<std::int32_t, 64> t{};
        std::int32_t set = q, member = m, d = 0;
        SETTUPLE(pool(), st(), &set, &member, &d, t.data());
        return {t.begin(), t.begin() + d};
    }
};

// The loop's own index values are frame positions 3 and 4; the enclosing ones 1 and 2.
TEST_F(MemberListsTest, AdmittedListsAgreeWithTheCondition) {
    // Nine times five pairs less the five equal ones leave 40 members, so a member's number
    // differs from both of its index values and a mix-up of the two shows.
    const auto [a, b, ab] = resolvedPairs(9, 5, {OP_PUSHATX, 1, OP_PUSHATX, 2, OP_CMPNE});
    struct Case {
        const char* what;
        Code expr;
        bool (*admits)(const std::vector<std::int32_t>& own, const std::array<std::int32_t, 8>& frame);
    };
    // Each case pairs the coded condition with the same test in C++. In the lambdas t is the
    // 0-based tuple, so t[0] is frame position 3 and t[1] is position 4, while f is indexed by the
    // frame position itself.
    const std::vector<Case> cases{
        {"no enclosing value", {OP_PUSHX, 4, OP_PUSHX, 3, OP_CMPGT},
         [](const auto& t, const auto&) { return t[1] > t[0]; }},
        {"one", {OP_PUSHX, 3, OP_PUSHX, 1, OP_CMPNE}, [](const auto& t, const auto& f) { return t[0] != f[1]; }},
        {"two", {OP_PUSHX, 3, OP_PUSHX, 1, OP_CMPNE, OP_PUSHX, 4, OP_PUSHX, 2, OP_CMPLT, OP_AND},
         [](const auto& t, const auto& f) { return t[0] != f[1] && t[1] < f[2]; }},
    };
    boundloop::MemberIndex index;
    for (const Case& c : cases) {
        const Code words = conditionBlock(c.expr);
        boundloop::Filter f;
        // The arguments after the word count are the GETNEXT's word, the first frame position of
        // the loop's own values and how many of them there are.
        ASSERT_TRUE(boundloop::readFilter(st(), words.data(), static_cast<std::int32_t>(words.size()), 1, 3, 2, f))
            << c.what;
        f.calcRules = true;
        // Values beyond the sets, and far beyond, as an unbound position may hold.
        for (const std::int32_t v1 : {1, 4, 9, 0, -3, 5000000})
            for (const std::int32_t v2 : {1, 3, 6}) {
                // Entry 0 is padding, so that position p is frame[p]. The own positions 3 and 4
                // stay zero: the lists must come from the enclosing values alone.
                std::array<std::int32_t, 8> frame{0, v1, v2, 0, 0, 0, 0, 0};
                std::vector<std::int32_t> members, tuples;
                for (std::int32_t m = 1; m <= count(ab); ++m) {
                    const std::vector<std::int32_t> t = tupleOf(ab, m);
                    if (!c.admits(t, frame)) continue;
                    members.push_back(m);
                    tuples.insert(tuples.end(), t.begin(), t.end());
                }
                // The second ask meets an index that has already answered for these values and
                // must give the same members and words.
                for (int again = 0; again < 2; ++again) {
                    std::span<const std::int32_t> out;
                    const std::int32_t* w = nullptr;
                    ASSERT_TRUE(index.admitted(pool(), st(), ab, f, frame.data(), out, w)) << c.what;
                    EXPECT_EQ(std::vector<std::int32_t>(out.begin(), out.end()), members) << c.what << v1 << v2;
                    // For an empty list the word pointer is left unchecked; nothing may be read
                    // through it.
                    if (members.empty()) continue;
                    ASSERT_NE(w, nullptr);
                    EXPECT_EQ(std::vector<std::int32_t>(w, w + tuples.size()), tuples) << c.what << v1 << v2;
                }
            }
        // The filter is found again only under the same description: asking with one own value
        // instead of two finds nothing, and after clear() even the right description finds
        // nothing.
        const boundloop::Filter* known = index.knownFilter(ab, 1, 3, 2, false, true);
        ASSERT_NE(known, nullptr) << c.what;
        EXPECT_EQ(known->steps.size(), f.steps.size());
        EXPECT_EQ(index.knownFilter(ab, 1, 3, 1, false, true), nullptr);
        index.clear();
        EXPECT_EQ(index.knownFilter(ab, 1, 3, 2, false, true), nullptr);
    }
    // A primitive set's member is its index value: no words.
    const Code words = conditionBlock({OP_PUSHX, 3, OP_PUSHX, 1, OP_CMPGT});
    boundloop::Filter f;
    ASSERT_TRUE(boundloop::readFilter(st(), words.data(), static_cast<std::int32_t>(words.size()), 1, 3, 1, f));
    f.primitive = true;
    std::array<std::int32_t, 8> frame{0, 6, 0, 0, 0, 0, 0, 0};
    std::span<const std::int32_t> out;
    // Starts out non-null, so the null check below proves that the call itself reset it.
    const std::int32_t* w = &frame[0];
    ASSERT_TRUE(index.admitted(pool(), st(), a, f, frame.data(), out, w));
    EXPECT_EQ(std::vector<std::int32_t>(out.begin(), out.end()), (std::vector<std::int32_t>{7, 8, 9}));
    EXPECT_EQ(w, nullptr);
}

// Threads that miss the same lists at once, each list made on several of them, get the
// lists one thread gets, by one enclosing value and by two; asked again afterwards, each
// list is the one kept, whichever thread made it.
TEST_F(MemberListsTest, AdmittedListsAgreeWhenThreadsAskAtOnce) {
    // 40 times 30 pairs less the 30 equal ones give 1170 members, enough for the making of a list
    // to be shared among threads.
    const std::int32_t ab = resolvedPairs(40, 30, {OP_PUSHATX, 1, OP_PUSHATX, 2, OP_CMPNE}).ab;
    const std::vector<Code> exprs{
        {OP_PUSHX, 3, OP_PUSHX, 1, OP_CMPLT},
        {OP_PUSHX, 3, OP_PUSHX, 1, OP_CMPNE, OP_PUSHX, 4, OP_PUSHX, 2, OP_CMPGT, OP_AND},
    };
    for (const Code& expr : exprs) {
        const Code words = conditionBlock(expr);
        boundloop::Filter f;
        ASSERT_TRUE(boundloop::readFilter(st(), words.data(), static_cast<std::int32_t>(words.size()), 1, 3, 2, f));
        f.calcRules = true;
        // More values than A has members: 41 to 45 lie outside the set.
        constexpr std::int32_t kValues = 45;
        // The frames repeat every 45 * 7 = 315 asks. For k = 46 the enclosing values are 2 and 2,
        // and k = 361 asks for the same again.
        const auto frameOf = [](std::int32_t k) {
            return std::array<std::int32_t, 8>{0, 1 + k % kValues, 1 + (k / kValues) % 7, 0, 0, 0, 0, 0};
        };
        const std::int32_t asks = 8 * kValues * 7;
        std::vector<std::vector<std::int32_t>> expected(static_cast<std::size_t>(asks));
        {
            // A separate index used by one thread gives the reference, so the shared index below
            // starts empty and its lists are made under contention.
            boundloop::MemberIndex alone;
            for (std::int32_t k = 0; k < asks; ++k) {
                const auto frame = frameOf(k);
                std::span<const std::int32_t> out;
                const std::int32_t* w = nullptr;
                ASSERT_TRUE(alone.admitted(pool(), st(), ab, f, frame.data(), out, w));
                expected[static_cast<std::size_t>(k)].assign(out.begin(), out.end());
            }
        }
        boundloop::MemberIndex index;
        std::vector<std::vector<std::int32_t>> got(static_cast<std::size_t>(asks));
        std::vector<const std::int32_t*> where(static_cast<std::size_t>(asks), nullptr);
#pragma omp parallel for schedule(dynamic, 1) num_threads(8)
        for (std::int32_t k = 0; k < asks; ++k) {
            const auto frame = frameOf(k);
            std::span<const std::int32_t> out;
            const std::int32_t* w = nullptr;
            // An ASSERT would return out of the parallel region, which is not allowed. A refused
            // ask leaves its slot empty instead, and the comparison after the loop shows it
            // wherever members were expected.
            if (index.admitted(pool(), st(), ab, f, frame.data(), out, w)) {
                got[static_cast<std::size_t>(k)].assign(out.begin(), out.end());
                where[static_cast<std::size_t>(k)] = out.data();
            }
        }
        EXPECT_EQ(got, expected);
        for (std::int32_t k = 0; k < asks; ++k) {
            const auto frame = frameOf(k);
            std::span<const std::int32_t> out;
            const std::int32_t* w = nullptr;
            ASSERT_TRUE(index.admitted(pool(), st(), ab, f, frame.data(), out, w));
            // The address handed out in the first round of 315 must be the one every later ask
            // gets, so a list that lost the race to be kept may not have been given to a caller.
            const std::int32_t* first = where[static_cast<std::size_t>(k % (kValues * 7))];
            if (!out.empty()) {
                EXPECT_EQ(out.data(), first) << k;
            }
        }
    }
}

// The members by bound positions carry their index values in the list's order, for one
// position (counted out by value) and two (sorted), values outside the set's included, and
// the same when threads ask for several indexes at once.
TEST_F(MemberListsTest, BoundMembersCarryTheirTuples) {
    const std::int32_t ab = resolvedPairs(7, 6, {OP_PUSHATX, 1, OP_PUSHATX, 2, OP_CMPGT}).ab;
    struct Case {
        std::vector<std::int32_t> positions;
        std::vector<std::vector<std::int32_t>> values;
    };
    // Positions are 0-based places in the tuple and the values follow their order: positions {1,
    // 0} with values {2, 7} mean B = 2 and A = 7, the pair (7, 2). The values {3, 3} are within
    // both sets but no pair has them, since A must exceed B.
    const std::vector<Case> cases{
        {{1}, {{-1}, {0}, {1}, {3}, {6}, {7}, {9}}},
        {{0}, {{0}, {1}, {2}, {7}, {8}}},
        {{1, 0}, {{1, 2}, {2, 7}, {3, 3}, {0, 5}, {6, 8}}},
        {{0, 1}, {{7, 6}, {5, 1}, {9, 1}}},
    };
    const auto bindingOf = [](const Case& c) {
        boundloop::Binding bind;
        bind.count = static_cast<std::int32_t>(c.positions.size());
        for (std::size_t j = 0; j < c.positions.size(); ++j) bind.inner[j] = c.positions[j];
        return bind;
    };
    // Worked out before any thread starts, so the threads only read them.
    std::vector<std::vector<std::int32_t>> tuples;
    for (std::int32_t m = 1; m <= count(ab); ++m) tuples.push_back(tupleOf(ab, m));
    // Returns a verdict instead of using EXPECT, so that threads can run it and the main thread
    // does the reporting.
    const auto check = [&](boundloop::MemberIndex& index, const Case& c) {
        const boundloop::Binding bind = bindingOf(c);
        bool same = true;
        for (const auto& v : c.values) {
            std::vector<std::int32_t> members, words;
            for (std::int32_t m = 1; m <= count(ab); ++m) {
                const auto& t = tuples[static_cast<std::size_t>(m - 1)];
                bool agrees = true;
                for (std::size_t j = 0; j < v.size(); ++j) agrees = agrees && t[static_cast<std::size_t>(c.positions[j])] == v[j];
                if (!agrees) continue;
                members.push_back(m);
                words.insert(words.end(), t.begin(), t.end());
            }
            const std::int32_t* w = nullptr;
            const std::span<const std::int32_t> out = index.members(pool(), st(), ab, bind, v.data(), w);
            same = same && std::vector<std::int32_t>(out.begin(), out.end()) == members &&
                   (members.empty() || (w != nullptr && std::vector<std::int32_t>(w, w + words.size()) == words));
        }
        return same;
    };
    {
        // This index is dropped at the end of the block; the threads below begin with one that
        // holds nothing.
        boundloop::MemberIndex index;
        for (const Case& c : cases) EXPECT_TRUE(check(index, c)) << c.positions.size();
        for (const Case& c : cases) EXPECT_TRUE(check(index, c)) << "again";
    }
    boundloop::MemberIndex index;
    // Twice as many threads as cases, so threads t and t + 4 ask for the same index at once. The
    // flags are char because vector<bool> packs bits, and threads writing neighbouring flags would
    // then race.
    std::vector<char> agreed(2 * cases.size(), 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < agreed.size(); ++t)
        threads.emplace_back([&, t] { agreed[t] = check(index, cases[t % cases.size()]) ? 1 : 0; });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(agreed, std::vector<char>(agreed.size(), 1));
}

}  // namespace
