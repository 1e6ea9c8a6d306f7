/*
 * Checks the readers that take numbers, integers and names out of a text, and two lookups, one in
 * a list of fixed-width names and one in a table of expression starts. The readers share a
 * pattern: pos goes in as a 0-based start and comes out just past what was read, or unchanged when
 * nothing was, while end is the length of the text. The case tables run against a new state from
 * numberState, and their expected values depend on the limit and switches set there.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/names_pool_fixture.h"
#include "engine/core/text_numbers.h"

namespace {

// BOUNDLIMIT caps what a read number may be: 1E308 becomes 1.0e307 with the flag NUM_CUT. With
// DIGITNAMES at 11 a name cannot begin with a digit, and an Enkode case sets 1 to allow it.
// COMMENTCH opens a comment that runs to the next ';'.
std::unique_ptr<KSMTYPE> numberState(std::int32_t oldSyntax = 0) {
    auto s = std::make_unique<KSMTYPE>();
    s->BOUNDLIMIT = 1.0e307;
    s->OLDSYNTAX = oldSyntax;
    s->COMMENTCH = '!';
    s->DIGITNAMES = 11;
    return s;
}

struct RealCase {
    std::string text;
    std::int32_t flag;
    double value;      // when the flag is not NUM_NONE
    std::int32_t pos;  // where the position ends (the start, 0, when nothing was read)
    std::int32_t oldSyntax = 0;
};

class Txt2nm : public ::testing::TestWithParam<RealCase> {};

TEST_P(Txt2nm, ReadsOrRefusesANumber) {
    const RealCase& c = GetParam();
    auto s = numberState(c.oldSyntax);
    std::int32_t pos = 0, end = static_cast<std::int32_t>(c.text.size()), flag = -1;
    double value = -1.0;
    TXT2NM(s.get(), c.text.data(), &pos, &end, &flag, &value);
    EXPECT_EQ(flag, c.flag) << c.text;
    // A refused text must set the value to 0.0 and so overwrite the -1.0 put in. In the other
    // branch the tolerance is relative, which makes an expected 0.0 an exact demand.
    if (c.flag == NUM_NONE) {
        EXPECT_EQ(value, 0.0) << c.text;
    } else {
        EXPECT_NEAR(value, c.value, std::abs(c.value) * 1e-14) << c.text;
    }
    EXPECT_EQ(pos, c.pos) << c.text;
}

// 128 digits are still read, and one more is refused. The number 777...7 is 7/9 of 999...9, hence
// the expected 7/9 * 1e128.
const std::string k128(128, '7');

// An E counts only when digits follow: "2E+x" reads 2 and stops at position 1, before the E. A
// second point refuses the whole number, so "1.2.3" does not give 1.2. 4294967297 is 2^32 + 1,
// which would wrap to 1 in 32 bits and give 10 instead of the limit.
INSTANTIATE_TEST_SUITE_P(
    Numbers, Txt2nm,
    ::testing::Values(
        RealCase{"12.5", NUM_READ, 12.5, 4}, RealCase{".5;", NUM_READ, 0.5, 2},
        RealCase{"5.", NUM_READ, 5.0, 2}, RealCase{"  42 x", NUM_READ, 42.0, 4},
        RealCase{"1.2.3", NUM_NONE, 0, 0}, RealCase{"1..3", NUM_NONE, 0, 0},
        RealCase{".", NUM_NONE, 0, 0}, RealCase{"x1", NUM_NONE, 0, 0},
        RealCase{"2E3", NUM_READ, 2000.0, 3}, RealCase{"2e-3", NUM_READ, 0.002, 4},
        RealCase{"2.5E+2)", NUM_READ, 250.0, 6}, RealCase{"2E", NUM_READ, 2.0, 1},
        RealCase{"2E+", NUM_READ, 2.0, 1}, RealCase{"2E+x", NUM_READ, 2.0, 1},
        RealCase{"2EE3", NUM_READ, 2.0, 1}, RealCase{"E5", NUM_NONE, 0, 0},
        RealCase{"1E0", NUM_READ, 1.0, 3}, RealCase{"9E306", NUM_READ, 9e306, 5},
        RealCase{"1E308", NUM_CUT, 1e307, 5}, RealCase{"1E400", NUM_CUT, 1e307, 5},
        // An exponent too long for any integer saturates instead of wrapping.
        RealCase{"1E999999999999", NUM_CUT, 1e307, 14},
        RealCase{"1E-999999999999", NUM_READ, 0.0, 15},
        RealCase{"1E4294967297", NUM_CUT, 1e307, 12},
        RealCase{k128, NUM_READ, 7.0 / 9.0 * 1e128, 128},
        RealCase{k128 + "E-127", NUM_READ, 7.0 / 9.0 * 10.0, 133},
        RealCase{k128 + "7", NUM_NONE, 0, 0},
        // The older syntax has no exponents.
        RealCase{"2E3", NUM_READ, 2.0, 1, 1}, RealCase{"1.5e2", NUM_READ, 1.5, 3, 1}));

// With noExp at 1 reading stops at the E, so 4E2 gives 4. fromChars picks the source, 1 for the
// second text and 0 for the first; the other text is xxx, which cannot give a number.
TEST(Txt2nmx, TakesTheExponentSwitchAndTheSource) {
    auto s = numberState();
    std::int32_t pos = 0, end = 3, noExp = 1, fromChars = 1, flag = -1;
    double value = 0;
    TXT2NMX(s.get(), "xxx", "4E2", &pos, &end, &noExp, &flag, &fromChars, &value);
    EXPECT_EQ(flag, NUM_READ);
    EXPECT_EQ(value, 4.0);
    // The first call moved pos past the 4, so it has to go back to the start.
    pos = 0;
    noExp = 0;
    fromChars = 0;
    TXT2NMX(s.get(), "4E2", "xxx", &pos, &end, &noExp, &flag, &fromChars, &value);
    EXPECT_EQ(value, 400.0);
}

TEST(Txt2nm, ANegativePositionReadsNothing) {
    auto s = numberState();
    std::int32_t pos = -1, end = 1, flag = 0;
    double value = 9;
    TXT2NM(s.get(), "5", &pos, &end, &flag, &value);
    EXPECT_EQ(flag, NUM_NONE);
    EXPECT_EQ(pos, -1);
}

// With an exponent of zero a number is read digit by digit and never scaled: plain
// numbers of every length and point position must give that very double.
TEST(Txt2nm, PlainNumbersGiveTheDoubleOfTheDigitByDigitReading) {
    auto s = numberState();
    std::uint64_t seed = 12345;
    // A linear congruential generator with a fixed seed, so every run sees the same digits. The
    // product wraps modulo 2^64, which is well defined for unsigned types, and the shift drops the
    // low bits, which repeat with short periods.
    auto digit = [&] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<char>('0' + (seed >> 33) % 10);
    };
    auto read = [&](const std::string& text, std::int32_t* pos) {
        std::int32_t end = static_cast<std::int32_t>(text.size()), flag = -1;
        double value = -1.0;
        *pos = 0;
        TXT2NM(s.get(), text.data(), pos, &end, &flag, &value);
        EXPECT_EQ(flag, NUM_READ) << text;
        return value;
    };
    // Nineteen digits is the longest run that always fits an unsigned 64-bit integer.
    for (int length = 1; length <= 19; ++length) {
        for (int point = 0; point <= length; ++point) {
            for (int sample = 0; sample < 20; ++sample) {
                std::string digits;
                // Samples 0 and 1 are all zeros and all nines; the other 18 take generated digits.
                for (int i = 0; i < length; ++i) digits += sample < 2 ? "09"[sample] : digit();
                std::string text = point == length ? digits : digits.substr(0, point) + "." + digits.substr(point);
                // With point at 0 the text would begin with '.', so a 0 goes in front. With point
                // equal to length the text has no point at all.
                if (text.front() == '.') text = "0" + text;
                std::int32_t plainEnd = 0, longEnd = 0;
                const double plain = read(text + " ", &plainEnd);
                const double digitByDigit = read(text + "E0 ", &longEnd);
                // Comparing bit patterns lets not even the last bit differ, and would tell 0.0
                // from -0.0.
                EXPECT_EQ(std::bit_cast<std::uint64_t>(plain), std::bit_cast<std::uint64_t>(digitByDigit))
                    << text;
                EXPECT_EQ(plainEnd, static_cast<std::int32_t>(text.size())) << text;
                EXPECT_EQ(longEnd, plainEnd + 2) << text;
            }
        }
    }
}

struct IntCase {
    std::string text;
    std::int32_t flag, value, pos;
};

class Txt2int : public ::testing::TestWithParam<IntCase> {};

TEST_P(Txt2int, ReadsAnUnsignedInteger) {
    const IntCase& c = GetParam();
    auto s = numberState();
    std::int32_t pos = 0, end = static_cast<std::int32_t>(c.text.size()), flag = -1, value = -1;
    TXT2INT(s.get(), c.text.data(), &pos, &end, &flag, &value);
    EXPECT_EQ(flag, c.flag) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(pos, c.pos) << c.text;
}

// Digits are taken while the value stays at or below 2147483640. In 2147483641 the last digit
// would pass that, so the result is 214748364 with pos at 9, and the flag is still 0 for a number
// read. Flag 1 means that no digit was found.
INSTANTIATE_TEST_SUITE_P(Integers, Txt2int,
                         ::testing::Values(IntCase{"2147483640", 0, 2147483640, 10},
                                           IntCase{"2147483641", 0, 214748364, 9},
                                           IntCase{"99999999999", 0, 999999999, 9},
                                           IntCase{"  7x", 0, 7, 3}, IntCase{"12.5", 0, 12, 2},
                                           IntCase{"x7", 1, 0, 0}, IntCase{"   ", 1, 0, 0},
                                           IntCase{"0", 0, 0, 1}));

struct NameCase {
    std::string text;
    std::int32_t digitNames;
    std::string name;  // empty: no name
    std::int32_t pos;
};

class Enkode : public ::testing::TestWithParam<NameCase> {};

TEST_P(Enkode, ReadsAName) {
    const NameCase& c = GetParam();
    auto s = numberState();
    s->DIGITNAMES = c.digitNames;
    char name[NAMEWIDTH];
    std::int32_t pos = 0, end = static_cast<std::int32_t>(c.text.size()), spare = 0, len = -1;
    ENKODE(nullptr, s.get(), c.text.data(), &pos, &end, &spare, name, &len);
    EXPECT_EQ(len, static_cast<std::int32_t>(c.name.size())) << c.text;
    // The output has no NUL: it is in capitals and filled with blanks up to NAMEWIDTH. When there
    // is no name, the whole buffer is blank.
    std::string padded = c.name;
    padded.resize(NAMEWIDTH, ' ');
    EXPECT_EQ(std::string(name, NAMEWIDTH), padded) << c.text;
    EXPECT_EQ(pos, c.pos) << c.text;
}

// In "  ! note; cost" the comment ends at the ';' in position 8, and the name ends at 14. Of the
// 70 letters 64 are taken, and pos stays on the first one left over.
INSTANTIATE_TEST_SUITE_P(
    Names, Enkode,
    ::testing::Values(NameCase{"abc_1+", 11, "ABC_1", 5}, NameCase{"_x", 11, "_X", 2},
                      NameCase{"9ab", 11, "", 0}, NameCase{"9ab", 1, "9AB", 3},
                      NameCase{"A.B", 11, "A", 1}, NameCase{"  ! note; cost", 11, "COST", 14},
                      NameCase{"+x", 11, "", 0},
                      NameCase{std::string(70, 'q'), 11, std::string(64, 'Q'), 64}));

TEST(FindListName, FindsTheLastEqualEntry) {
    const std::string full(64, 'K');
    auto pad = [](std::string s) { return s.resize(64, ' '), s; };
    // The entries lie end to end with no separator. The one made of K fills its 64 characters, so
    // no blank marks where it ends.
    const std::string list = pad("A") + full + pad("B") + pad("A");
    std::int32_t w = 64, n = 4, index = 0;
    FINDLISTNAME(pad("A").data(), list.data(), &n, &w, &index);
    EXPECT_EQ(index, 4);
    FINDLISTNAME(full.data(), list.data(), &n, &w, &index);
    EXPECT_EQ(index, 2);
    // A name that is not in the list gives n + 1: 5 for four entries, and 1 for an empty list.
    FINDLISTNAME(pad("C").data(), list.data(), &n, &w, &index);
    EXPECT_EQ(index, 5);
    n = 0;
    FINDLISTNAME(pad("A").data(), list.data(), &n, &w, &index);
    EXPECT_EQ(index, 1);
}

class FindExpr : public NamesPoolTest {
protected:
    // count is passed apart from the starts, because a table may hold one more start after its
    // last expression, as the first test does with 12.
    void table(const std::vector<std::int32_t>& starts, std::int32_t count, std::int32_t numins) {
        std::int32_t type = BT_INT, n = static_cast<std::int32_t>(starts.size()), status = -1;
        SETBLK(&type, &n, pool(), st(), &st()->EXPRTABLE, &status);
        std::memcpy(at<std::int32_t>(st()->EXPRTABLE), starts.data(), starts.size() * 4);
        st()->NUMEXP = count;
        st()->NUMINS = numins;
    }
    std::int32_t find(std::int32_t p) { return FINDEXPR(pool(), st(), &p); }
};

TEST_F(FindExpr, NamesTheExpressionThatHoldsAPosition) {
    // Starts are taken by their magnitude; the sign is the compiler's flag.
    table({1, 5, -9, 12}, 3, 11);
    // An expression runs from its start to the position before the next one: 8 is below 9, the
    // magnitude of -9, and belongs to 2, while 9 to 11 belong to 3. Positions 0 and 12 lie outside
    // the code and give 0.
    const std::pair<std::int32_t, std::int32_t> cases[] = {{1, 1}, {4, 1}, {5, 2}, {8, 2},
                                                           {9, 3}, {11, 3}, {12, 0}, {0, 0}};
    for (auto [p, k] : cases) EXPECT_EQ(find(p), k) << p;
}

TEST_F(FindExpr, TheLastExpressionEndsWithTheCode) {
    // No start follows the second one here, so its end comes from numins, which is 7.
    table({1, 5}, 2, 7);
    EXPECT_EQ(find(7), 2);
    EXPECT_EQ(find(8), 0);
    st()->NUMEXP = 0;
    EXPECT_EQ(find(1), 0);
}

}  // namespace
