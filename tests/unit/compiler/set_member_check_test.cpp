/*
 * Checks the search for members that occur twice in a set. The tests fill a set store, some of it
 * with tuples added past the hash, and then call CHECKSETMEMBERS, which answers 0 or -1. On a find
 * it leaves the member's text and length in ERRTEXT and ERRINT1 and the set in ERRINT2, and writes
 * a message to the output.
 */
#include "engine/compiler/set_member_check.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "core/set_store_fixture.h"
#include "engine/core/set_dependencies.h"
#include "engine/core/set_members.h"

namespace {

class SetMemberCheckTest : public SetStoreTest {
  protected:
    std::int32_t check(std::int32_t flags = 0) {
        return CHECKSETMEMBERS(pool(), st(), &flags);
    }
    // Appends a tuple without any test, as a loader that bypassed the hash would.
    void append(std::int32_t q, std::array<std::int32_t, 2> t) {
        std::int32_t status = -1;
        SETHASHAPPEND(pool(), st(), &q, t.data(), &status);
        ASSERT_EQ(status, 0);
    }
    // ERRINT1 gives the length, so no terminator in ERRTEXT is relied on.
    std::string errtext() { return std::string(st()->ERRTEXT, static_cast<std::size_t>(st()->ERRINT1)); }
};

TEST_F(SetMemberCheckTest, ModelWithoutSetsIsClean) { EXPECT_EQ(check(), 0); }

TEST_F(SetMemberCheckTest, PrimitiveDuplicateIsReportedOnce) {
    primitive("CLEAN", {"A", "B"});
    // RED stands at 1 and 3, B at 2 and 5. B in CLEAN as well is no duplicate, being in another
    // set.
    const std::int32_t q = primitive("COLORS", {"RED", "B", "RED", "GREEN", "B"});
    EXPECT_EQ(check(), -1);
    // The earliest member that occurs again.
    EXPECT_EQ(errtext(), "RED");
    EXPECT_EQ(st()->ERRINT3, 3);
    EXPECT_EQ(st()->ERRINT2, q);
    const std::string& out = testhost::output();
    EXPECT_NE(out.find("The following set member:"), std::string::npos) << out;
    EXPECT_NE(out.find("    RED\n"), std::string::npos) << out;
    EXPECT_NE(out.find("    COLORS"), std::string::npos) << out;
    // First and last find coincide, so the message came once although two members repeat.
    EXPECT_EQ(out.find("The following set member:"), out.rfind("The following set member:"));
}

TEST_F(SetMemberCheckTest, DerivedDuplicateShowsItsTuple) {
    const std::int32_t m = primitive("M", {"M1", "M2", "M3"});
    for (std::int32_t q : {m}) entry(&KSMTYPE::SETREADY, q) = 1;
    const std::int32_t mm = derived("MM", {m, m});
    entry(&KSMTYPE::SETKIND, mm) = 0;
    append(mm, {2, 3});
    append(mm, {1, 2});
    append(mm, {3, 1});
    // Repeats the second tuple; 1 and 2 are positions in M, hence the names M1 and M2.
    append(mm, {1, 2});
    EXPECT_EQ(check(1), 0);  // derived sets skipped
    EXPECT_EQ(check(), -1);
    EXPECT_EQ(errtext(), "(M1,M2)");
    EXPECT_EQ(st()->ERRINT2, mm);
}

TEST_F(SetMemberCheckTest, SetsThatCannotHoldDuplicatesAreClean) {
    const std::int32_t a = primitive("A", {"A1", "A2", "A3"});
    std::int32_t pairs = derived("PAIRS", {a, a}, 0, {12, 1, 12, 2, 37});
    std::int32_t dense = derived("DENSE", {a, a});
    std::int32_t status = 0;
    RESOLVEOBJ(pool(), st(), &pairs, &status);
    RESOLVEOBJ(pool(), st(), &dense, &status);
    ASSERT_EQ(entry(&KSMTYPE::SETKIND, pairs), 0);  // sparse with members: no internal error
    // Would be a duplicate in an ordinary primitive set.
    const std::int32_t range = primitive("RANGE", {"X", "X"});
    entry(&KSMTYPE::SETKIND, range) = -2;  // members written by a range are distinct
    EXPECT_EQ(check(), 0);
    EXPECT_EQ(testhost::output(), "");
}

}  // namespace
