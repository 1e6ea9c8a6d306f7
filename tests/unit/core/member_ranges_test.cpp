/*
 * Checks how a first and a last text become a range of names, first with the range routines alone
 * and then with the names stored as members of a set. The expand helper runs the two steps in
 * their required order: RANGESIZE gives a byte count or a negative code, and that count sizes the
 * buffer RANGEEXPAND fills. The AddRangeMembersTest fixture calls ADDRANGEMEMBERS on the shared
 * store and reads the members back through the set's start and count. Refused ranges are expected
 * to leave the set empty.
 */
#include "engine/core/member_ranges.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/set_store_fixture.h"
#include "engine/core/set_tables.h"

namespace {

// Result of one expand call. size is in bytes, terminators included, or a negative code, in which
// case members stays empty.
struct Expansion {
    std::int32_t size = 0;
    std::vector<std::string> members;
    std::string first, last;  // the texts as the routines left them
};

Expansion expand(const std::string& from, const std::string& to) {
    // The routines change the texts in place, so they get writable, terminated copies and the
    // caller's strings stay as they were.
    std::vector<char> f(from.begin(), from.end()), l(to.begin(), to.end());
    f.push_back('\0');
    l.push_back('\0');
    Expansion e;
    e.size = RANGESIZE(f.data(), l.data());
    e.first = f.data();
    e.last = l.data();
    if (e.size < 0) return e;
    // The '#' fill keeps a missing terminator from being hidden by zeroed memory.
    std::vector<char> out(static_cast<std::size_t>(e.size) + 1, '#');
    const std::int32_t n = RANGEEXPAND(f.data(), l.data(), out.data());
    const char* p = out.data();
    for (std::int32_t k = 0; k < n; ++k, p += std::strlen(p) + 1) {
        // Each name together with its terminator must end inside the size that RANGESIZE promised;
        // the size may be larger than needed but not smaller.
        EXPECT_LE(p + std::strlen(p) + 1, out.data() + e.size) << from << ".." << to;
        e.members.emplace_back(p);
    }
    return e;
}

using Names = std::vector<std::string>;

TEST(MemberRanges, EveryKindOfRange) {
    struct Case {
        const char* first;
        const char* last;
        std::int32_t size;
        Names members;
    };
    // The expected size is the member count times the length of the longer given text plus one.
    // X1..X10 gives 10 * 4 = 40, though the names fill only 31 bytes, and X01..X03 gives 3 * 4 =
    // 12 for names that lose their zero. Weekdays and months wrap past the end of the week or
    // year, while numbers may also count down: JAN2021..JAN2020 yields just those two names, not a
    // run of months.
    const Case cases[] = {
        {"mon", "fri", 20, {"MON", "TUE", "WED", "THU", "FRI"}},
        {"FRI", "MON", 16, {"FRI", "SAT", "SUN", "MON"}},
        {"SAT", "SUN", 8, {"SAT", "SUN"}},
        {"NOV", "FEB", 16, {"NOV", "DEC", "JAN", "FEB"}},
        {"DEC", "JAN", 8, {"DEC", "JAN"}},
        {"JAN", "JAN", 4, {"JAN"}},
        {"A", "D", 8, {"A", "B", "C", "D"}},
        {"X1", "X10", 40, {"X1", "X2", "X3", "X4", "X5", "X6", "X7", "X8", "X9", "X10"}},
        {"X10", "X8", 12, {"X10", "X9", "X8"}},
        {"X01", "X03", 12, {"X1", "X2", "X3"}},
        {"1", "5", 10, {"1", "2", "3", "4", "5"}},
        {"2000", "2002", 15, {"2000", "2001", "2002"}},
        {"JAN2021", "JAN2020", 16, {"JAN2021", "JAN2020"}},
        {"NOV2020", "FEB2021", 32, {"NOV2020", "DEC2020", "JAN2021", "FEB2021"}},
        {"ALPHA", "ALPHA", 6, {"ALPHA"}},
    };
    for (const Case& c : cases) {
        const Expansion e = expand(c.first, c.last);
        EXPECT_EQ(e.size, c.size) << c.first << ".." << c.last;
        EXPECT_EQ(e.members, c.members) << c.first << ".." << c.last;
    }
}

TEST(MemberRanges, PairsThatAreNoRange) {
    // Single letters and months with a year do not run backwards, numbered names need the same
    // prefix, and a weekday does not pair with a month.
    const char* cases[][2] = {
        {"Z", "A"}, {"MAR2021", "FEB2021"}, {"AB1", "A10"}, {"ALPHA", "BETA"}, {"MON", "JAN"},
        {"X1", "Y2"},
    };
    for (const auto& c : cases) EXPECT_EQ(expand(c[0], c[1]).size, RANGE_NONE) << c[0] << ".." << c[1];
}

TEST(MemberRanges, TextsAreUpperCasedInPlace) {
    const Expansion e = expand("mon", "fri");
    EXPECT_EQ(e.first, "MON");
    EXPECT_EQ(e.last, "FRI");
}

TEST(MemberRanges, WholeAlphabetAndTwoYears) {
    const Expansion letters = expand("A", "Z");
    // 26 letters of two bytes each; below, 24 months of eight bytes each make 192, and index 12 is
    // the first month of the second year.
    EXPECT_EQ(letters.size, 52);
    EXPECT_EQ(letters.members.size(), 26u);
    const Expansion months = expand("JAN2020", "DEC2021");
    EXPECT_EQ(months.size, 192);
    ASSERT_EQ(months.members.size(), 24u);
    EXPECT_EQ(months.members[12], "JAN2021");
}

// X1..X999999999 would need 999999999 * 11 bytes, about 1.1e10, far above the 32-bit maximum of
// 2147483647. The answer has to be a refusal code, since a size cut to 32 bits would lead to a
// buffer that is too small.
TEST(MemberRanges, SizesBeyondThirtyTwoBitsAreRefusedNotCut) {
    const char* cases[][2] = {
        {"X1", "X999999999"},          // 1e9 members of up to 11 bytes
        {"1", "4000000000"},           // the count itself passes 32 bits
        {"N1", "N1234567890123456789012"},  // a digit run no counter holds
    };
    for (const auto& c : cases) EXPECT_EQ(expand(c[0], c[1]).size, RANGE_TOOLARGE) << c[1];
    // Leading zeros do not make a number large.
    EXPECT_EQ(expand("X0000000000000000000001", "X0000000000000000000002").members,
              (Names{"X1", "X2"}));
}

TEST(MemberRanges, IndexesAndYearText) {
    EXPECT_EQ(WEEKDAYINDEX("SUN"), 0);
    EXPECT_EQ(WEEKDAYINDEX("SAT"), 6);
    // A weekday must be the whole text, while a month is recognised with a year behind it.
    EXPECT_EQ(WEEKDAYINDEX("SATX"), -1);
    EXPECT_EQ(MONTHINDEX("DEC2021"), 11);
    EXPECT_EQ(MONTHINDEX("JA"), -1);
    // Twelve bytes hold the longest 32-bit number: a sign, ten digits and the terminator. Years
    // are padded to four digits but longer ones are not cut.
    char out[12];
    for (auto [n, text] : {std::pair{7, "0007"}, {2021, "2021"}, {12345, "12345"}}) {
        std::int32_t v = n;
        YEARTEXT4(&v, out);
        EXPECT_STREQ(out, text);
    }
}

class AddRangeMembersTest : public SetStoreTest {
  protected:
    // Adds the range start..end to set q and returns the status. r is the number of a member
    // already stored that begins the range, or 0 when start gives the first text.
    std::int32_t add(std::int32_t q, std::int32_t r, const std::string& start,
                     const std::string& end) {
        std::vector<char> e(end.begin(), end.end());
        e.resize(64, ' ');
        std::int32_t startlen = static_cast<std::int32_t>(start.size());
        // The length comes from end and not from the padded buffer, so the spaces are not counted.
        std::int32_t endlen = static_cast<std::int32_t>(end.size());
        std::int32_t status = -1, set = q, stored = r;
        ADDRANGEMEMBERS(pool(), st(), &set, &stored, start.data(), &startlen, e.data(), &endlen,
                        &status);
        return status;
    }
    // A set's members are consecutive in the store, so the start and the count are enough to list
    // them.
    Names members(std::int32_t q) {
        Names out;
        const std::int32_t first = entry(&KSMTYPE::SETMEMBERSTART, q);
        for (std::int32_t k = 0; k < count(q); ++k)
            out.emplace_back(settab::memberName(pool(), st(), first + k));
        return out;
    }
};

TEST_F(AddRangeMembersTest, RangeBecomesTheSetsMembers) {
    const std::int32_t other = primitive("OTHER", {"P", "Q"});
    const std::int32_t days = primitive("DAYS", {});
    ASSERT_EQ(add(days, 0, "mon", "wed"), ADDRANGE_DONE);
    EXPECT_EQ(members(days), (Names{"MON", "TUE", "WED"}));
    // P and Q of the other set are members 1 and 2, so the new names take 3, 4 and 5, and TUE is
    // found as 4 below.
    EXPECT_EQ(entry(&KSMTYPE::SETMEMBERSTART, days), 3);
    EXPECT_EQ(entry(&KSMTYPE::SETKIND, days), -2);
    EXPECT_EQ(members(other), (Names{"P", "Q"}));
    // The names are in the member hash as well.
    std::int32_t len = 3, found = 0;
    HASHFIND(pool(), st(), &st()->MEMBERNAMES, "TUE", &len, &st()->MEMBERHASH,
             &st()->MEMBERHASHSIZE, &found);
    EXPECT_EQ(found, 4);
}

TEST_F(AddRangeMembersTest, StoredFirstMemberStartsTheRange) {
    const std::int32_t x = primitive("XS", {"X1"});
    // Member 1 is X1 itself, so the range adds only X2, X3 and X4, and the store ends with four
    // members, not five.
    ASSERT_EQ(add(x, 1, "", "X4"), ADDRANGE_DONE);
    EXPECT_EQ(members(x), (Names{"X1", "X2", "X3", "X4"}));
    EXPECT_EQ(st()->MEMBERCOUNT, 4);
}

TEST_F(AddRangeMembersTest, NumericRangesStartAtOne) {
    struct Case {
        const char* start;
        const char* end;
        std::int32_t status;
    };
    // A purely numeric range is accepted only from 1. An empty start without a stored member gives
    // no range, and neither does "A" with "Z9".
    const Case cases[] = {
        {"2", "10", ADDRANGE_INVALID}, {"10", "20", ADDRANGE_INVALID}, {"1", "10", ADDRANGE_DONE},
        {"", "10", ADDRANGE_INVALID},  {"A", "Z9", ADDRANGE_INVALID},
    };
    for (const Case& c : cases) {
        const std::int32_t q = primitive(std::string("S") + c.start + "_" + c.end, {});
        EXPECT_EQ(add(q, 0, c.start, c.end), c.status) << c.start << ".." << c.end;
        if (c.status != ADDRANGE_DONE) {
            EXPECT_EQ(count(q), 0);
        }
    }
}

TEST_F(AddRangeMembersTest, KnownScalarEndsANumericRange) {
    SYMTAB& scalars = st()->SYMTABS[SYMKIND_SCALAR];
    std::int32_t len = 1, status = 0;
    HASHINSERT(pool(), st(), &scalars.NAMEBLK, &st()->NUMSCALARS, &scalars.NAMECAP, "N", &len,
               &scalars.HASHBLK, &scalars.HSIZE, &status);
    std::int32_t request = 1;
    ADDVARSLOTS(pool(), st(), &request, &status);
    ASSERT_EQ(status, 0);
    // With status 6 and value 4.0 in the first variable, "N" stands for 4 and 1..N becomes 1..4.
    at<std::int32_t>(st()->VARSTATUS)[0] = 6;
    at<double>(st()->VARVALUES)[0] = 4.0;
    const std::int32_t q = primitive("NUMS", {});
    ASSERT_EQ(add(q, 0, "1", "N"), ADDRANGE_DONE);
    EXPECT_EQ(members(q), (Names{"1", "2", "3", "4"}));

    // Without a known value the name is only a name.
    at<std::int32_t>(st()->VARSTATUS)[0] = 0;
    const std::int32_t r = primitive("NAMES", {});
    EXPECT_EQ(add(r, 0, "1", "N"), ADDRANGE_INVALID);
}

TEST_F(AddRangeMembersTest, HugeRangesAreRefusedBeforeAnythingIsStored) {
    const std::int32_t q = primitive("HUGE", {});
    EXPECT_EQ(add(q, 0, "X1", "X999999999"), ADDRANGE_TOOMANY);
    // At ten bytes a name this needs 400000000 bytes, which still fits 32 bits, yet storing so
    // many members is refused all the same.
    EXPECT_EQ(add(q, 0, "X1", "X40000000"), ADDRANGE_TOOMANY);
    EXPECT_EQ(count(q), 0);
    EXPECT_EQ(st()->MEMBERCOUNT, 0);
    // A numbered name that no longer fits a name slot.
    const std::string prefix(63, 'P');
    EXPECT_EQ(add(q, 0, prefix + "8", prefix + "12"), ADDRANGE_INVALID);
    // The names ending in 8 and 9 are one character shorter than those from 10 on, but none of
    // them may be stored either.
    EXPECT_EQ(st()->MEMBERCOUNT, 0);
}

}  // namespace
