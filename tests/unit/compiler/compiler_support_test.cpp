/*
 * Exercises the compiler's small helper routines directly, without compiling a model. The fixture
 * owns a session whose memory pool and state are passed to the routine under test; a test plants
 * input blocks in the pool, makes the call and reads the result back through handles kept in the
 * state. Counts, statuses and handles travel by address, because the routines take pointers.
 * Status variables often start at a nonzero value, so an expected 0 proves that the call wrote it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <string>
#include <vector>

#include "code_session.h"
#include "engine/compiler/compiler_support.h"
#include "engine/compiler/instruction_code.h"

namespace {

using Words = std::vector<std::int32_t>;

// GoogleTest builds a new fixture for each TEST_F, so request lists, set tables and marks start
// fresh in each test but accumulate between calls within one.
class Support : public ::testing::Test {
protected:
    // A character block of NUL-terminated texts.
    std::int32_t texts(const std::vector<std::string>& items) {
        // The texts are joined first because the block size must be known before SETBLK.
        // {"OUT.TXT", "A"} gives 8 + 2 = 10 bytes, each text with its own NUL; an empty list asks
        // for a block of 0 bytes.
        std::string all;
        for (const std::string& t : items) all += t + '\0';
        std::int32_t type = BT_CHAR, n = static_cast<std::int32_t>(all.size()), h = 0, status = -1;
        SETBLK(&type, &n, session.pool(), session.state(), &h, &status);
        std::memcpy(blockPtr<char>(session.pool(), session.state(), h), all.data(), all.size());
        return h;
    }
    // Copies the used part of the request list, so the result stays valid when a later request
    // changes the block.
    Words requestWords() {
        const std::int32_t* w = blockPtr<std::int32_t>(session.pool(), session.state(), session.s().OUTREQWORDS);
        return Words(w, w + session.s().OUTREQUSED);
    }
    // k counts requests from 1. The entry is the position of that request's last word in the
    // shared word list, not its length.
    std::int32_t requestEnd(std::int32_t k) {
        return blockPtr<std::int32_t>(session.pool(), session.state(), session.s().OUTREQENDS)[k - 1];
    }
    codetest::Session session;
};

// A text takes one count word plus its bytes packed four to a word, rounded up: "ABCDE" needs 1 +
// 2 = 3 words, "ABCD" 1 + 1 = 2, and an empty text just the count.
TEST_F(Support, InlineStringWords) {
    for (auto [text, words] : std::vector<std::pair<std::string, std::int32_t>>{{"", 1}, {"ABCDE", 3}, {"ABCD", 2}}) {
        // Resetting the code length puts every text at word 1, which is where inlineText looks for
        // its count word.
        session.s().NUMINS = 0;
        auto n = static_cast<std::int32_t>(text.size());
        PUTINLINESTR(session.pool(), session.state(), text.data(), &n);
        EXPECT_EQ(session.s().NUMINS, words) << text;
        EXPECT_EQ(inlineText(icode::words(session.pool(), session.state()), 1), text);
    }
}

TEST_F(Support, CopyBytes) {
    // The fourth byte is a sentinel: a copy of three must leave it alone, and a copy of zero must
    // change nothing.
    char to[4] = {'x', 'x', 'x', 'x'};
    std::int32_t n = 3;
    COPYCHARS(&n, "abc", to);
    EXPECT_EQ(std::string(to, 4), "abcx");
    n = 0;
    COPYBYTES(&n, "zzz", to);
    EXPECT_EQ(std::string(to, 4), "abcx");
}

TEST_F(Support, WholeNumbers) {
    struct Case {
        double x;
        std::int32_t result;
        std::int32_t k;
    };
    // The result and k are separate outcomes: -2.5 is refused yet stores -2, while 3e9, too large
    // for 32 bits, leaves k at its preset 99.
    const Case cases[] = {{3.000000001, -1, 3}, {-2.5, 0, -2}, {7.0, -1, 7}, {-4.0, -1, -4},
                          {3e9, 0, 99}, {2147483640.0, -1, 2147483640}};
    for (const Case& c : cases) {
        std::int32_t k = 99;
        EXPECT_EQ(GETWHOLENUM(&c.x, &k), c.result) << c.x;
        EXPECT_EQ(k, c.k) << c.x;
    }
    // NaN compares unequal to everything, itself included, so it gets its own check that k is left
    // untouched.
    const double nan = std::nan("");
    std::int32_t k = 99;
    EXPECT_EQ(GETWHOLENUM(&nan, &k), 0);
    EXPECT_EQ(k, 99);
}

// Names sit in 64-byte, blank-padded slots. Slots 1 and 3 are filled and 2 and 4 stay blank, so
// packing must move GAMMA from offset 128 to 64 and lower the count from 4 to 2.
TEST_F(Support, PackNamesDropsBlanks) {
    std::int32_t type = BT_CHAR, n = 4 * 64, h = 0, status = -1;
    SETBLK(&type, &n, session.pool(), session.state(), &h, &status);
    char* slots = blockPtr<char>(session.pool(), session.state(), h);
    std::memset(slots, ' ', 4 * 64);
    std::memcpy(slots, "ALPHA", 5);
    std::memcpy(slots + 128, "GAMMA", 5);
    std::int32_t count = 4;
    PACKNAMES(session.pool(), session.state(), &h, &count, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(count, 2);
    // The handle went in by address, so the pointer is taken again from h instead of reusing
    // slots.
    const char* packed = blockPtr<char>(session.pool(), session.state(), h);
    EXPECT_EQ(std::string(packed, 5), "ALPHA");
    EXPECT_EQ(std::string(packed + 64, 5), "GAMMA");
}

// Three requests are appended to one word list, and each end position builds on the one before: 3,
// then 3 + 2 = 5, then 5 + 10 = 15.
TEST_F(Support, OutputRequests) {
    const std::int32_t part = session.intBlock({5, 6, 7});
    std::int32_t n = 3, status = -1;
    std::int32_t handle = part;
    ADDOUTREQ(session.pool(), session.state(), &handle, &n, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(session.s().OUTREQCOUNT, 1);
    EXPECT_EQ(requestEnd(1), 3);
    // No argument: an empty file name and the write mode.
    std::int32_t nargs = 0;
    std::int32_t none = texts({});
    ADDOUTFILE(session.pool(), session.state(), &none, &nargs, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(requestWords(), (Words{5, 6, 7, 0, 'W'}));
    // A file name and a one-letter mode: the mode replaces the write mode.
    std::int32_t named = texts({"OUT.TXT", "A"});
    nargs = 2;
    ADDOUTFILE(session.pool(), session.state(), &named, &nargs, &status);
    EXPECT_EQ(status, 0);
    // Five words are already there. OUT.TXT adds seven characters and a closing zero, one per
    // word, and the mode adds 'A' and its own zero: 5 + 8 + 2 = 15.
    EXPECT_EQ(requestWords().size(), 5u + 8 + 2);
    EXPECT_EQ(requestWords().back(), 0);
    EXPECT_EQ(requestWords()[requestWords().size() - 2], 'A');
    EXPECT_EQ(session.s().OUTREQCOUNT, 3);
    EXPECT_EQ(requestEnd(3), 15);
}

// Three arguments, or a mode longer than one letter, give status 2. The counts checked at the end
// show that a refused call leaves no partly written request behind.
TEST_F(Support, OutputFileArgumentsRefused) {
    std::int32_t status = -1;
    std::int32_t three = texts({"A", "B", "C"});
    std::int32_t nargs = 3;
    ADDOUTFILE(session.pool(), session.state(), &three, &nargs, &status);
    EXPECT_EQ(status, 2);
    std::int32_t longMode = texts({"OUT.TXT", "AP"});
    nargs = 2;
    ADDOUTFILE(session.pool(), session.state(), &longMode, &nargs, &status);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(session.s().OUTREQCOUNT, 0);
    EXPECT_EQ(session.s().OUTREQUSED, 0);
}

// A derived set is replaced by its parents, a primitive set stands for itself, and set number 0
// adds nothing. So {3, 0, 1} becomes {1, 2, 1}: dimension 3, with the repeated 1 kept.
TEST_F(Support, IndexSetsOfPrimitiveAndDerivedSets) {
    auto& s = session.s();
    // These tables are filled by hand. Set q owns the parents from its start entry up to just
    // before the next one: set 3 runs from 1 to 3 - 1 = 2, while sets 1 and 2 have empty ranges.
    s.SETCAP = 4;
    s.NUMSETS = 3;
    // Set 3 is derived from sets 1 and 2.
    s.SETPARENTSTART = session.intBlock({1, 1, 1, 3});
    s.SETPARENTS = session.intBlock({1, 2});
    const std::int32_t sets[] = {3, 0, 1};
    std::int32_t count = 3, dimension = 0, status = -1;
    ADDINDEXSETS(session.pool(), session.state(), &count, sets, &dimension, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(dimension, 3);
    const std::int32_t* list = blockPtr<std::int32_t>(session.pool(), session.state(), s.INDEXSETLIST);
    EXPECT_EQ(Words(list, list + s.INDEXSETUSED), (Words{1, 2, 1}));
    EXPECT_GE(s.INDEXSETCAP, 128);
}

// Flags are kept per submodel, with entry 1 for submodel number 0 and entry 2 for submodel 1, the
// one added here as FIRST.
TEST_F(Support, SubmodelSetMarks) {
    auto& s = session.s();
    s.NUMSETS = 2;
    std::int32_t outside = 0, set = 2, status = -1;
    MARKSUBMSET(session.pool(), session.state(), &outside, &set, &status);
    EXPECT_EQ(status, 0);
    session.addName(SYMKIND_SUBMODEL, "FIRST");
    std::int32_t inside = 1;
    set = 1;
    MARKSUBMSET(session.pool(), session.state(), &inside, &set, &status);
    // A set declared after the submodel's first mark grows its flags and is marked.
    s.NUMSETS = 3;
    set = 3;
    status = -7;
    MARKSUBMSET(session.pool(), session.state(), &inside, &set, &status);
    EXPECT_EQ(status, 0);
    MARKSUBMSET(session.pool(), session.state(), &outside, &set, &status);
    EXPECT_EQ(status, 0);
    // Follows two levels: the outer block holds a handle for entry e, and that handle leads to the
    // flags, whose length is kept in a parallel count block.
    auto flagsOf = [&](std::int32_t e) {
        const std::int32_t h = blockPtr<std::int32_t>(session.pool(), session.state(), s.SUBMSETFLAGS)[e - 1];
        const std::int32_t n = blockPtr<std::int32_t>(session.pool(), session.state(), s.SUBMSETCOUNT)[e - 1];
        const std::int32_t* f = blockPtr<std::int32_t>(session.pool(), session.state(), h);
        return Words(f, f + n);
    };
    EXPECT_EQ(flagsOf(1), (Words{0, 1, 1}));
    EXPECT_EQ(flagsOf(2), (Words{1, 0, 1}));
}

TEST_F(Support, ScanForCodes) {
    // The codes are arbitrary but distinct, so each expected result can be traced to one
    // parameter. lo opens a range of four: 63 still matches and 64 does not.
    std::int32_t c1 = 50, lo = 60, c3 = 70, c4 = 40, c5 = 51, c6 = 52, c7 = 53, c8 = 54, c9 = 55;
    // The lists are taken by value because SCANFORCODES gets pointers to their data. It walks from
    // the last entry towards the first and returns -1 on meeting a searched code.
    auto scan = [&](Words values, Words kinds) {
        auto n = static_cast<std::int32_t>(values.size());
        return SCANFORCODES(session.state(), &n, values.data(), kinds.data(), &c1, &lo, &c3, &c4,
                            &c5, &c6, &c7, &c8, &c9);
    };
    EXPECT_EQ(scan({}, {}), 0);
    EXPECT_EQ(scan({50}, {0}), -1);
    EXPECT_EQ(scan({63}, {0}), -1);
    EXPECT_EQ(scan({64}, {0}), 0);
    // c3 steps back by three, a value from c4 on by two, one below c4 by one.
    EXPECT_EQ(scan({50, 9, 70}, {0, 0, 0}), 0);
    EXPECT_EQ(scan({50, 9, 45}, {0, 0, 0}), -1);
    // The step of two from the last 45 lands on the first 45 and jumps over the 50, so a code that
    // is present goes unseen.
    EXPECT_EQ(scan({45, 50, 45}, {0, 0, 0}), 0);
    EXPECT_EQ(scan({50, 30}, {0, 0}), -1);
    // Kinds 1 to 3 step back by two.
    EXPECT_EQ(scan({50, 9, 9}, {0, 9, 1}), -1);
    EXPECT_EQ(scan({9, 50, 9}, {9, 0, 1}), 0);
    // With a nonzero COMPDEPTH the answer is -1 even for an empty list.
    session.s().COMPDEPTH = 1;
    EXPECT_EQ(scan({}, {}), -1);
}

}  // namespace
