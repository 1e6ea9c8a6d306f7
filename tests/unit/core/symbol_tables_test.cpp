/*
 * Tests the routines that enter names into per-kind symbol tables and find them again, with the
 * name-slot and scalar-text helpers around them. A SYMTAB refers to blocks of the pool:
 * 64-character name slots and a hash of 1-based entry numbers, where 0 marks an empty slot. The
 * fixture's insert and find hand one table's fields to HASHINSERT and HASHFIND, while findName
 * goes through FINDNAME, which looks across the kinds in a set order. Expected indices follow from
 * the order of insertion, so moving an insert changes a test's numbers. Two tests shrink the pool
 * to make growth fail.
 */
#include "engine/core/symbol_tables.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/names_pool_fixture.h"
#include "engine/core/model_arrays.h"

namespace {

class SymbolTablesTest : public NamesPoolTest {
  protected:
    // Returns the status: 0 when the name was entered, 1 when the pool has no room. It starts at
    // -1, so a status never written also fails the callers' comparison with 0. The counter comes
    // through symbolCount instead of t.COUNT, since scalars are counted in NUMSCALARS, which one
    // test lowers by hand.
    std::int32_t insert(std::int32_t kind, const std::string& name) {
        SYMTAB& t = st()->SYMTABS[kind];
        auto len = static_cast<std::int32_t>(name.size());
        std::int32_t status = -1;
        HASHINSERT(pool(), st(), &t.NAMEBLK, &symbolCount(*st(), kind), &t.NAMECAP, name.c_str(),
                   &len, &t.HASHBLK, &t.HSIZE, &status);
        return status;
    }
    // There are three outcomes: a positive 1-based entry number when found, 0 when the table has
    // no hash yet, and -slot when absent, slot being the 1-based empty place where the probing
    // stopped.
    std::int32_t find(std::int32_t kind, const std::string& name) {
        SYMTAB& t = st()->SYMTABS[kind];
        auto len = static_cast<std::int32_t>(name.size());
        std::int32_t result = 99;
        HASHFIND(pool(), st(), &t.NAMEBLK, name.c_str(), &len, &t.HASHBLK, &t.HSIZE, &result);
        return result;
    }
    // FINDNAME gets no length: the name ends at a NUL, at the first blank or after 64 characters.
    // A miss gives {0, 0}, so the -1 starting values reveal an output that was never written.
    std::pair<std::int32_t, std::int32_t> findName(const std::string& name) {
        std::int32_t kind = -1;
        std::int32_t index = -1;
        FINDNAME(pool(), st(), name.c_str(), &kind, &index);
        return {kind, index};
    }
    // Loop names bypass HASHINSERT: the text goes straight into a blank-padded slot of 64
    // characters, and NUMLOOPVARS tells how many slots count. j is 1-based, so the first name sits
    // in LOOPVARNAMES[0] and is reported as index 1. The name must not be longer than 64
    // characters, as memcpy does not check.
    void addLoopVar(const std::string& name) {
        const std::int32_t j = ++st()->NUMLOOPVARS;
        std::memset(st()->LOOPVARNAMES[j - 1], ' ', 64);
        std::memcpy(st()->LOOPVARNAMES[j - 1], name.data(), name.size());
    }
};

// 0 and 1 come back unchanged, though neither is prime. 24 gives 29 because 25 is 5 * 5 and 27 is
// 3 * 9. The last answer, 2147483647, is the largest signed 32-bit integer, so the search has to
// reach it without overflowing. 134 is twice 67, and 137 is the size to which the first hash
// grows.
TEST(NextPrime, GivesTheSmallestPrimeNotBelowN) {
    struct Case {
        std::int32_t n, p;
    };
    // Squares of primes (9, 25, 49, 121) are not prime.
    const Case cases[] = {{0, 0},     {1, 1},     {2, 2},     {3, 3},     {4, 5},
                          {8, 11},    {9, 11},    {24, 29},   {25, 29},   {48, 53},
                          {64, 67},   {120, 127}, {134, 137}, {274, 277}, {1114, 1117},
                          {2147483640, 2147483647}};
    for (const Case& c : cases) {
        std::int32_t n = c.n;
        std::int32_t p = -1;
        NEXTPRIME(&n, &p);
        EXPECT_EQ(p, c.p) << "n = " << c.n;
    }
}

// Slots are 1-based, so the empty text gives 1 and not 0. In the last text the T is no hexadecimal
// digit, which is what ends the first escape after two digits.
TEST(HashStr, MatchesHandComputedSlots) {
    struct Case {
        const char* text;
        std::int32_t size, slot;
    };
    // Bytes count as signed: 0xFF is -1, which wraps the accumulator and forces a reduction.
    const Case cases[] = {{"A", 67, 25},         {"AB", 67, 60},       {"", 67, 1},
                          {"\xff", 67, 10},      {"ABCDEFGH", 137, 29}, {"PLANT_1", 277, 238},
                          {"\xe9T\xe9", 67, 28}};
    for (const Case& c : cases) {
        std::int32_t size = c.size;
        std::int32_t slot = 0;
        HASHSTR(c.text, &size, &slot);
        EXPECT_EQ(slot, c.slot) << c.text;
    }
}

// The count decides how many integers are read. For the empty list it is 0, data() may be null,
// and the slot is 1 as for an empty text. The single element -1 gives slot 10 of 67, the same as
// the byte 0xFF in the HashStr cases.
TEST(HashIList, MatchesHandComputedSlots) {
    struct Case {
        std::vector<std::int32_t> list;
        std::int32_t size, slot;
    };
    const Case cases[] = {{{1, 2, 3}, 67, 66}, {{-1}, 67, 10}, {{}, 67, 1},
                          {{5, -7, 2147483647}, 1117, 991}};
    for (const Case& c : cases) {
        auto count = static_cast<std::int32_t>(c.list.size());
        std::int32_t size = c.size;
        std::int32_t slot = 0;
        HASHILIST(c.list.data(), &count, &size, &slot);
        EXPECT_EQ(slot, c.slot);
    }
}

TEST_F(SymbolTablesTest, FirstInsertionsSizeTheTablesAndTheHashGrowsBeforeHalfFull) {
    const SYMTAB& t = st()->SYMTABS[SYMKIND_ATTR];
    ASSERT_EQ(insert(SYMKIND_ATTR, "COST"), 0);
    EXPECT_EQ(t.NAMECAP, 64);
    // 64 slots of 64 characters are 4096 bytes, or 1024 four-byte words.
    EXPECT_EQ(words(t.NAMEBLK), 64 * 64 / 4);
    EXPECT_EQ(t.HSIZE, 67);
    // COST is entry 1, so this loop brings the table to 33 names. Its last insert meets 32 names,
    // and 2*32 + 1 = 65 is still below 67, so the hash keeps its size.
    for (int i = 2; i <= 33; ++i) ASSERT_EQ(insert(SYMKIND_ATTR, "A" + std::to_string(i)), 0);
    EXPECT_EQ(t.HSIZE, 67);
    ASSERT_EQ(insert(SYMKIND_ATTR, "A34"), 0);  // 2*33 + 1 >= 67
    EXPECT_EQ(t.HSIZE, 137);
    EXPECT_EQ(t.COUNT, 34);
    // A name from before the growth and the one that caused it must both be found: growing gives
    // the old entries new hash slots but keeps their entry numbers.
    EXPECT_EQ(find(SYMKIND_ATTR, "COST"), 1);
    EXPECT_EQ(find(SYMKIND_ATTR, "A34"), 34);
}

// The names go round 12 tables, so each table gets 8333 or 8334 of them (100000 = 12 * 8333 + 4).
// The running number i makes each name unique, so FINDNAME can meet it in one kind only.
TEST_F(SymbolTablesTest, HundredThousandNamesAreFoundAgainAfterRehashing) {
    const std::int32_t kinds[] = {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    constexpr int total = 100000;
    for (int i = 0; i < total; ++i) {
        const std::int32_t kind = kinds[i % 12];
        ASSERT_EQ(insert(kind, "N" + std::to_string(kind) + "_" + std::to_string(i)), 0) << i;
    }
    for (std::int32_t kind : kinds) {
        const SYMTAB& t = st()->SYMTABS[kind];
        // Staying less than half full leaves empty slots, which are what ends the search for an
        // absent name.
        EXPECT_GT(t.HSIZE, 2 * symbolCount(*st(), kind));
    }
    // Indexed by kind, and kinds start at 1, hence the extra element. The running count per kind
    // is the entry number to expect: i = 12 is the second name of kind 1, so its index is 2.
    std::vector<std::int32_t> seen(KSM_NUMSYMKINDS + 1, 0);
    for (int i = 0; i < total; ++i) {
        const std::int32_t kind = kinds[i % 12];
        const auto [k, index] = findName("N" + std::to_string(kind) + "_" + std::to_string(i));
        ASSERT_EQ(k, kind) << i;
        ASSERT_EQ(index, ++seen[kind]) << i;
    }
    // The numbers stop at 99999, so this name was never entered.
    EXPECT_EQ(findName("N1_100000"), std::make_pair(0, 0));
}

// As a compile meets each new variable: looked up (absent), entered, then found, through
// every growth of the table; a name never entered stays absent.
TEST_F(SymbolTablesTest, EachNewNameIsAbsentUntilEnteredAndFoundAfter) {
    constexpr int total = 5000;
    for (int i = 1; i <= total; ++i) {
        const std::string name = "X_" + std::to_string(i) + "_";
        ASSERT_EQ(findName(name), std::make_pair(0, 0)) << i;
        ASSERT_EQ(insert(SYMKIND_SCALAR, name), 0) << i;
        ASSERT_EQ(findName(name), std::make_pair(SYMKIND_SCALAR, i)) << i;
    }
    // With the table at its final size, names are looked up from entry 5000 down in steps of 7:
    // 5000, 4993, 4986 and so on.
    for (int i = total; i >= 1; i -= 7)
        EXPECT_EQ(findName("X_" + std::to_string(i) + "_"), std::make_pair(SYMKIND_SCALAR, i)) << i;
    // These are near misses: numbers just outside 1 to 5000, a name without its last underscore
    // and one in lower case.
    for (const char* absent : {"X_0_", "X_5001_", "X_1", "x_1_"})
        EXPECT_EQ(findName(absent), std::make_pair(0, 0)) << absent;
}

TEST_F(SymbolTablesTest, FindNameSearchesInItsFixedOrder) {
    // Each name is entered in two tables; the earlier table in the search order wins.
    struct Case {
        const char* name;
        std::int32_t first, second;
    };
    // The kind numbers do not give the search order: 4 and 5 both come before 2, and 2 comes
    // before 6.
    const Case cases[] = {{"BOTH_SET_ATTR", 1, 4}, {"BOTH_ATTR_ROW", 4, 2},
                          {"BOTH_SCALAR_ROW", 5, 2}, {"BOTH_ROW_SUB", 2, 6},
                          {"BOTH_PROC_ARG", 11, 12}, {"BOTH_SET_ALLDIFF", 1, 13}};
    // The table that should win is filled last, so a lookup that went by the time of entry would
    // give the wrong kind.
    for (const Case& c : cases) {
        ASSERT_EQ(insert(c.second, c.name), 0);
        ASSERT_EQ(insert(c.first, c.name), 0);
    }
    for (const Case& c : cases) EXPECT_EQ(findName(c.name).first, c.first) << c.name;

    // A loop index hides an attribute, and the latest of two equal loop names is found.
    ASSERT_EQ(insert(SYMKIND_ATTR, "I"), 0);
    addLoopVar("J");
    addLoopVar("I");
    addLoopVar("I");
    EXPECT_EQ(findName("I"), std::make_pair(SYMKIND_LOOPVAR, 3));
    EXPECT_EQ(findName("J"), std::make_pair(SYMKIND_LOOPVAR, 1));
    // But a set comes before every loop index.
    addLoopVar("BOTH_SET_ATTR");
    EXPECT_EQ(findName("BOTH_SET_ATTR").first, SYMKIND_SET);
    st()->NUMLOOPVARS = 0;
    EXPECT_EQ(findName("I").first, SYMKIND_ATTR);
}

TEST_F(SymbolTablesTest, TrailingBlanksDoNotCountButCaseDoes) {
    // The length passed is 2, yet the entry equals X: blanks at the end are cut off on entering as
    // well as on finding.
    ASSERT_EQ(insert(SYMKIND_SCALAR, "X "), 0);
    EXPECT_EQ(find(SYMKIND_SCALAR, "X"), 1);
    EXPECT_EQ(find(SYMKIND_SCALAR, "X   "), 1);
    EXPECT_LT(find(SYMKIND_SCALAR, "x"), 0);
    // FINDNAME stops at the first blank, so only X is looked up.
    EXPECT_EQ(findName("X rest ignored"), std::make_pair(SYMKIND_SCALAR, 1));
    EXPECT_EQ(findName("x").first, 0);
}

TEST_F(SymbolTablesTest, LookupsOnEmptyOrMissingGiveZeroOrAnEmptySlot) {
    // Before the first insertion there is no hash and so no slot to report, which is why the
    // result is 0 and not a negative number.
    EXPECT_EQ(find(SYMKIND_ROW, "ANY"), 0);
    EXPECT_EQ(findName("ANY"), std::make_pair(0, 0));
    ASSERT_EQ(insert(SYMKIND_ROW, "DEMAND"), 0);
    const std::int32_t r = find(SYMKIND_ROW, "SUPPLY");
    ASSERT_LT(r, 0);
    const SYMTAB& t = st()->SYMTABS[SYMKIND_ROW];
    ASSERT_LE(-r, t.HSIZE);
    // A result of -s names the 1-based slot s, which is element s - 1 of the block. The 0 there
    // means that no entry uses it.
    EXPECT_EQ(at<std::int32_t>(t.HASHBLK)[-r - 1], 0);
}

TEST_F(SymbolTablesTest, FullLengthNamesAreNeverWrittenOrReadPastTheirEnd) {
    // A 64-character name ends exactly at a read-only page followed by an inaccessible one.
    const long page = sysconf(_SC_PAGESIZE);
    void* mem = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mem, MAP_FAILED);
    // The last character of the name is the last byte of the first page, so reading even one byte
    // more, for instance to look for a NUL, faults.
    char* name = static_cast<char*>(mem) + page - 64;
    // The fill has to come before the mprotect calls, because afterwards a write to this page
    // faults too.
    std::memset(name, 'Q', 64);
    ASSERT_EQ(mprotect(mem, page, PROT_READ), 0);
    ASSERT_EQ(mprotect(static_cast<char*>(mem) + page, page, PROT_NONE), 0);

    SYMTAB& t = st()->SYMTABS[SYMKIND_ATTR];
    std::int32_t len = 64;
    std::int32_t status = -1;
    HASHINSERT(pool(), st(), &t.NAMEBLK, &t.COUNT, &t.NAMECAP, name, &len, &t.HASHBLK, &t.HSIZE,
               &status);
    EXPECT_EQ(status, 0);
    std::int32_t result = 0;
    HASHFIND(pool(), st(), &t.NAMEBLK, name, &len, &t.HASHBLK, &t.HSIZE, &result);
    EXPECT_EQ(result, 1);
    std::int32_t low = 1;
    std::int32_t high = 1;
    HASHFINDR(pool(), st(), &t.NAMEBLK, name, &len, &t.HASHBLK, &t.HSIZE, &low, &high, &result);
    EXPECT_EQ(result, 1);
    std::int32_t kind = 0;
    // FINDNAME has no length to go by and meets no NUL here, so it has to stop by itself after 64
    // characters.
    FINDNAME(pool(), st(), name, &kind, &result);
    EXPECT_EQ(kind, SYMKIND_ATTR);
    munmap(mem, 2 * page);
}

TEST_F(SymbolTablesTest, RangedFindMatchesOnlyEntriesInsideTheRange) {
    SYMTAB& t = st()->SYMTABS[SYMKIND_PROCARG];
    // HASHINSERT accepts equal names: MON becomes entries 1 and 3, TUE is 2 and WED is 4.
    for (const char* n : {"MON", "TUE", "MON", "WED"}) ASSERT_EQ(insert(SYMKIND_PROCARG, n), 0);
    auto ranged = [&](const char* n, std::int32_t low, std::int32_t high) {
        std::int32_t len = static_cast<std::int32_t>(std::strlen(n));
        std::int32_t result = 0;
        HASHFINDR(pool(), st(), &t.NAMEBLK, n, &len, &t.HASHBLK, &t.HSIZE, &low, &high, &result);
        return result;
    };
    // The lowest match inside the range wins: 1 to 4 gives entry 1, while 2 to 4 passes over it
    // and gives 3. TUE is entry 2, below the range 3 to 4, and so counts as absent.
    EXPECT_EQ(ranged("MON", 1, 4), 1);
    EXPECT_EQ(ranged("MON", 2, 4), 3);
    EXPECT_LT(ranged("TUE", 3, 4), 0);
    std::int32_t len = 3;
    std::int32_t dup = -1;
    std::int32_t status = -1;
    // HASHINSERTD reports an equal name already present but enters the new one all the same: dup
    // is 4, and the table then has 5 entries.
    HASHINSERTD(pool(), st(), &t.NAMEBLK, &t.COUNT, &t.NAMECAP, "WED", &len, &t.HASHBLK,
                &t.HSIZE, &dup, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(dup, 4);
    EXPECT_EQ(t.COUNT, 5);
}

TEST_F(SymbolTablesTest, LookupsInEntryOrderOrAtAStepFindEveryName) {
    constexpr int kRows = 7;
    constexpr int kCols = 9;
    auto name = [](int i, int j) { return "X_" + std::to_string(i) + "_" + std::to_string(j); };
    for (int i = 1; i <= kRows; ++i)
        for (int j = 1; j <= kCols; ++j) ASSERT_EQ(insert(SYMKIND_SCALAR, name(i, j)), 0);
    // Names were entered row by row, so X_3_4 is entry 2 * 9 + 4 = 22.
    auto index = [](int i, int j) { return (i - 1) * kCols + j; };
    // By rows (entry after entry), by columns (a step of kCols), then backwards.
    for (int i = 1; i <= kRows; ++i)
        for (int j = 1; j <= kCols; ++j)
            EXPECT_EQ(findName(name(i, j)), std::make_pair(SYMKIND_SCALAR, index(i, j)));
    // Down a column the entry number rises by 9 a step, then drops at the next column: X_7_1 is
    // entry 55 and X_1_2 is entry 2. A step seen in earlier lookups must therefore not decide the
    // answer.
    for (int j = 1; j <= kCols; ++j)
        for (int i = 1; i <= kRows; ++i)
            EXPECT_EQ(findName(name(i, j)), std::make_pair(SYMKIND_SCALAR, index(i, j)));
    for (int i = kRows; i >= 1; --i)
        EXPECT_EQ(findName(name(i, 1)), std::make_pair(SYMKIND_SCALAR, index(i, 1)));
    // There is no eighth row, so this stays absent after a run of lookups that all succeeded.
    EXPECT_EQ(findName("X_8_1").first, 0);
}

TEST_F(SymbolTablesTest, ARepeatedNameIsFoundAtItsFirstEntryWhateverWasFoundBefore) {
    for (const char* n : {"A", "B", "A", "C", "B"}) ASSERT_EQ(insert(SYMKIND_ROW, n), 0);
    // After B (entry 2) the entry after it, 3, holds A; after C (4), 5 holds B.
    EXPECT_EQ(findName("B"), std::make_pair(SYMKIND_ROW, 2));
    EXPECT_EQ(findName("A"), std::make_pair(SYMKIND_ROW, 1));
    EXPECT_EQ(findName("C"), std::make_pair(SYMKIND_ROW, 4));
    EXPECT_EQ(findName("B"), std::make_pair(SYMKIND_ROW, 2));
}

TEST_F(SymbolTablesTest, EntriesBeyondTheCountAreNotFoundAfterTheirNeighbour) {
    for (const char* n : {"P", "Q", "R"}) ASSERT_EQ(insert(SYMKIND_SCALAR, n), 0);
    EXPECT_EQ(findName("Q"), std::make_pair(SYMKIND_SCALAR, 2));
    // Drops R by lowering the count alone. Its text and its hash slot stay behind, so the lookup
    // has to hold entry number 3 against the count of 2. Q was found just before, which makes
    // entry 3 the next neighbour.
    st()->NUMSCALARS = 2;
    EXPECT_EQ(findName("R").first, 0);
    // S takes entry 3 over from R. After that R must stay unfound, even if a hash slot still leads
    // to that entry.
    ASSERT_EQ(insert(SYMKIND_SCALAR, "S"), 0);
    EXPECT_EQ(findName("Q"), std::make_pair(SYMKIND_SCALAR, 2));
    EXPECT_EQ(findName("S"), std::make_pair(SYMKIND_SCALAR, 3));
    EXPECT_EQ(findName("R").first, 0);
}

// The pool is 8192 bytes, and 128 slots of 64 characters would need all of it. The hash grows once
// on the way, at the 34th name, and that fits: 1024 + 68 + 138 words out of 2048.
TEST_F(SymbolTablesTest, NameBlockThatCannotGrowLeavesTheTableIntact) {
    // Room for a 64-slot name table and its hashes, not for 128 slots.
    resetPool(8 * 1024);
    SYMTAB& t = st()->SYMTABS[SYMKIND_SUBMODEL];
    for (int i = 1; i <= 64; ++i) ASSERT_EQ(insert(SYMKIND_SUBMODEL, "S" + std::to_string(i)), 0);
    // Entry 65 needs a larger name block. The refusal must leave the count and the old block as
    // they were, so that the 64 names can still be found.
    EXPECT_EQ(insert(SYMKIND_SUBMODEL, "S65"), 1);
    EXPECT_EQ(t.COUNT, 64);
    EXPECT_EQ(t.NAMECAP, 64);
    for (int i = 1; i <= 64; ++i) EXPECT_EQ(find(SYMKIND_SUBMODEL, "S" + std::to_string(i)), i);
    EXPECT_LT(find(SYMKIND_SUBMODEL, "S65"), 0);
}

TEST_F(SymbolTablesTest, HashThatCannotGrowKeepsTheOldOne) {
    // 1024 words of names and the 68-word first hash fit; the 138-word second does not.
    resetPool(4 * (1024 + 68 + 100));
    SYMTAB& t = st()->SYMTABS[SYMKIND_PROC];
    for (int i = 1; i <= 33; ++i) ASSERT_EQ(insert(SYMKIND_PROC, "P" + std::to_string(i)), 0);
    // With 33 names in, 2*33 + 1 reaches 67 and a larger hash is needed before P34 can go in. The
    // insert is refused as a whole, so no name is counted without a hash slot leading to it.
    EXPECT_EQ(insert(SYMKIND_PROC, "P34"), 1);
    EXPECT_EQ(t.COUNT, 33);
    EXPECT_EQ(t.HSIZE, 67);
    for (int i = 1; i <= 33; ++i) EXPECT_EQ(find(SYMKIND_PROC, "P" + std::to_string(i)), i);
}

TEST(NameSlots, PutAndGetPadAndTrim) {
    std::vector<char> table(3 * 64, '#');
    std::int32_t n = 2;
    std::int32_t len = 5;
    // Only the first 5 of the 8 characters count, and blanks fill the rest of the slot. Slot 2
    // covers bytes 64 to 127, so the '#' at 63 and at 128 show that neither neighbour was touched.
    PUTTBLNAME(nullptr, table.data(), &n, "PLANTXYZ", &len);
    EXPECT_EQ(std::string(table.data() + 64, 64), "PLANT" + std::string(59, ' '));
    EXPECT_EQ(table[63], '#');
    EXPECT_EQ(table[128], '#');
    char buffer[64];
    std::int32_t got = -1;
    GETNAME(table.data(), &n, buffer, &got);
    EXPECT_EQ(got, 5);
    EXPECT_EQ(std::string(buffer, 5), "PLANT");

    char plain[30];
    std::memset(plain, '#', sizeof plain);
    // PUTBUFNAME and GETTBLNAME take the slot width from the caller. With a width of 10, slot 2
    // covers bytes 10 to 19 of the 30.
    std::int32_t width = 10;
    len = 3;
    PUTBUFNAME(plain, &n, "ABCDEF", &len, &width);
    EXPECT_EQ(std::string(plain + 10, 10), "ABC       ");
    EXPECT_EQ(plain[9], '#');
    EXPECT_EQ(plain[20], '#');
    char out[10];
    GETTBLNAME(plain, &n, &width, out, &got);
    EXPECT_EQ(got, 3);
    n = 1;
    // An all-blank slot trims to length 0.
    std::memset(plain, ' ', 10);
    GETTBLNAME(plain, &n, &width, out, &got);
    EXPECT_EQ(got, 0);
}

TEST_F(SymbolTablesTest, SetAndAttributeNamesForTheFrontEnd) {
    std::int32_t status = -1;
    ADDSETSLOTS(pool(), st(), &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(insert(SYMKIND_SET, "PLANTS"), 0);
    ASSERT_EQ(insert(SYMKIND_SET, "MARKETS"), 0);
    ASSERT_EQ(insert(SYMKIND_ATTR, "CAPACITY"), 0);
    struct Case {
        bool set;
        std::int32_t n;
        const char* name;  // nullptr: out of range
    };
    const Case cases[] = {{true, 1, "PLANTS"},    {true, 2, "MARKETS"}, {true, 0, nullptr},
                          {true, 3, nullptr},     {false, 1, "CAPACITY"}, {false, 2, nullptr},
                          {false, -1, nullptr}};
    for (const Case& c : cases) {
        char buffer[64];
        // The '@' shows whether the buffer was written: for a number out of range the length
        // becomes 0 and the buffer keeps its contents. For a valid number the text is taken by the
        // returned length, without relying on a NUL.
        std::memset(buffer, '@', sizeof buffer);
        std::int32_t n = c.n;
        std::int32_t len = -1;
        if (c.set) {
            GETSETNAME(pool(), st(), &n, buffer, &len);
        } else {
            GTATTR(pool(), st(), &n, buffer, &len);
        }
        if (c.name == nullptr) {
            EXPECT_EQ(len, 0);
            EXPECT_EQ(buffer[0], '@');
        } else {
            EXPECT_EQ(std::string(buffer, len), c.name);
        }
    }
}

TEST_F(SymbolTablesTest, ScalarClassAndScalarTexts) {
    ASSERT_EQ(insert(SYMKIND_SCALAR, "X"), 0);
    ASSERT_EQ(insert(SYMKIND_SCALAR, "Y"), 0);
    ASSERT_EQ(insert(SYMKIND_SET, "S"), 0);
    std::int32_t request = 1;
    std::int32_t status = -1;
    ADDVARSLOTS(pool(), st(), &request, &status);
    ASSERT_EQ(status, 0);
    // VARSTATUS is indexed from 0 while entry numbers start at 1, so element 1 belongs to Y, entry
    // 2.
    at<std::int32_t>(st()->VARSTATUS)[1] = 5;
    EXPECT_EQ(GETSCALARCLASS(pool(), st(), "Y"), 5);
    // X still has the 0 of a new slot. S is a set and Z is unknown, and both give -1, which sets
    // "not a scalar" apart from class 0.
    EXPECT_EQ(GETSCALARCLASS(pool(), st(), "X"), 0);
    EXPECT_EQ(GETSCALARCLASS(pool(), st(), "S"), -1);
    EXPECT_EQ(GETSCALARCLASS(pool(), st(), "Z"), -1);

    struct Case {
        const char* text;
        std::int32_t index;
    };
    // Blanks around the name are skipped, but the whole text has to be one scalar's name. Anything
    // after the name, a set's name or an empty text gives 0.
    const Case cases[] = {{"Y", 2}, {" X ", 1}, {"X(1)", 0}, {"S", 0}, {"X-1", 0}, {"", 0},
                          {"Z", 0}};
    for (const Case& c : cases) {
        std::int32_t len = static_cast<std::int32_t>(std::strlen(c.text));
        std::int32_t index = -1;
        PARSESCALAR(pool(), st(), c.text, &len, &index);
        EXPECT_EQ(index, c.index) << c.text;
    }
}

TEST_F(SymbolTablesTest, ScalarTextsOfAttributeElements) {
    // PLANTS /A B C/: CAP;  DAYS /MON TUE/;  LINKS(PLANTS, DAYS): COST, FLOW (every pair);
    // ROUTES(PLANTS, DAYS) /A TUE, C MON/: USE.
    std::int32_t status = -1;
    ADDSETSLOTS(pool(), st(), &status);
    ASSERT_EQ(status, 0);
    // The order fixes the numbers used below: sets PLANTS 1, DAYS 2, LINKS 3, ROUTES 4, and
    // attributes CAP 1, COST 2, FLOW 3, USE 4.
    for (const char* n : {"PLANTS", "DAYS", "LINKS", "ROUTES"}) ASSERT_EQ(insert(SYMKIND_SET, n), 0);
    for (const char* n : {"CAP", "COST", "FLOW", "USE"}) ASSERT_EQ(insert(SYMKIND_ATTR, n), 0);
    auto block = [&](std::int32_t type, std::int32_t n) {
        std::int32_t h = 0;
        std::int32_t st2 = -1;
        SETBLK(&type, &n, pool(), st(), &h, &st2);
        EXPECT_EQ(st2, 0);
        return h;
    };
    // Five names of 64 bytes take 320 bytes, requested as 40 units of 8.
    st()->MEMBERNAMES = block(BT_INT8, 5 * 8);
    st()->MEMBERCOUNT = 5;
    std::int32_t n = 1;
    // The members of both plain sets share one list: A, B and C are 1 to 3, MON and TUE are 4 and
    // 5. That is why DAYS has memberStart 4 below.
    for (const char* m : {"A", "B", "C", "MON", "TUE"}) {
        std::int32_t len = static_cast<std::int32_t>(std::strlen(m));
        PUTTBLNAME(pool(), at<char>(st()->MEMBERNAMES), &n, m, &len);
        ++n;
    }
    st()->SETPARENTS = block(BT_INT, 4);
    // Set numbers of the parents, first for LINKS and then for ROUTES: PLANTS and DAYS each time.
    const std::int32_t parents[] = {1, 2, 1, 2};
    std::memcpy(at<std::int32_t>(st()->SETPARENTS), parents, sizeof parents);
    const std::int32_t tuples = block(BT_INT, 4);
    // Two pairs, one after the other, as positions within each parent set: (1, 2) is A TUE and (3,
    // 1) is C MON.
    const std::int32_t members[] = {1, 2, 3, 1};
    std::memcpy(at<std::int32_t>(tuples), members, sizeof members);
    std::int32_t request = 256;
    ADDVARSLOTS(pool(), st(), &request, &status);
    ASSERT_EQ(status, 0);
    // One row across the parallel set arrays. Parents and attributes run from a set's own start up
    // to the start in the next row, so equal starts mean none: DAYS and LINKS both have attrStart
    // 2, which leaves DAYS without attributes.
    struct SetRow {
        std::int32_t parentStart, attrStart, memberStart, count, kind, base, tupleBlk;
    };
    const SetRow rows[] = {{1, 1, 1, 3, -1, 100, 0},
                           {1, 2, 4, 2, -1, 0, 0},
                           {1, 2, 0, 6, -1, 110, 0},
                           {3, 4, 0, 2, 0, 130, tuples},
                           {5, 5, 0, 0, 0, 0, 0}};
    // The fifth row is no set. Its starts of 5 close the parent and attribute ranges of ROUTES, so
    // four sets need five rows filled.
    for (int q = 0; q < 5; ++q) {
        at<std::int32_t>(st()->SETPARENTSTART)[q] = rows[q].parentStart;
        at<std::int32_t>(st()->SETATTRSTART)[q] = rows[q].attrStart;
        at<std::int32_t>(st()->SETMEMBERSTART)[q] = rows[q].memberStart;
        at<std::int32_t>(st()->SETCOUNT)[q] = rows[q].count;
        at<std::int32_t>(st()->SETKIND)[q] = rows[q].kind;
        at<std::int32_t>(st()->SETVARBASE)[q] = rows[q].base;
        at<std::int32_t>(st()->SETTUPLEBLK)[q] = rows[q].tupleBlk;
        at<std::int32_t>(st()->SETINSCOUNT)[q] = 0;
        at<std::int32_t>(st()->SETINSMAP)[q] = 0;
    }
    struct Case {
        const char* text;
        std::int32_t index;
    };
    // The index is base + position * attributes per element + attribute offset, counting from 0.
    // COST(C,TUE) is pair (3 - 1) * 2 + 2 = 6 of LINKS, so position 5: 110 + 5 * 2 + 0 = 120, and
    // FLOW is one further. USE(C,MON) is the second listed pair, 130 + 1 = 131. A result of 0
    // refuses the text: a pair that is not listed, an unknown member, the wrong number of members,
    // the wrong letter case or characters left over.
    const Case cases[] = {{"CAP(B)", 101},        {"COST(C,TUE)", 120}, {"FLOW(C,TUE)", 121},
                          {"FLOW(A,MON)", 111},   {" COST( C , TUE ) ", 120},
                          {"USE(C,MON)", 131},    {"USE(A,TUE)", 130},  {"USE(A,MON)", 0},
                          {"CAP", 0},             {"CAP(D)", 0},        {"CAP(B)X", 0},
                          {"CAP(B,MON)", 0},      {"CAP(b)", 0},        {"CAP(B", 0},
                          {"CAP(B;)", 0},         {"COST(C,,TUE)", 0},  {"PLANTS(A)", 0}};
    for (const Case& c : cases) {
        std::int32_t len = static_cast<std::int32_t>(std::strlen(c.text));
        std::int32_t index = -1;
        PARSESCALAR(pool(), st(), c.text, &len, &index);
        EXPECT_EQ(index, c.index) << c.text;
    }
}

}  // namespace

namespace {

// Names of every length up to the slot width, in tables that grow several times: each is
// found again, and a name not there gives the first empty slot of its HASHSTR probe path.
TEST_F(SymbolTablesTest, NamesOfEveryLengthHashAsHashStrDoes) {
    std::vector<std::string> names;
    for (int i = 0; i < 700; ++i) {
        // Names are cut to lengths 1 to 64 in turn. Short ones repeat: i = 0, 64, 128 and so on
        // all give just N, so the next loop passes over names already entered.
        std::string n = "N" + std::to_string(i * 7919);
        while (n.size() < 64) n += static_cast<char>('A' + (i + n.size()) % 26);
        names.push_back(n.substr(0, static_cast<std::size_t>(1 + i % 64)));
    }
    std::vector<std::string> kept;
    for (const std::string& n : names) {
        if (find(SYMKIND_SCALAR, n) > 0) continue;
        ASSERT_EQ(insert(SYMKIND_SCALAR, n), 0);
        kept.push_back(n);
    }
    ASSERT_GT(kept.size(), 600u);
    const SYMTAB& t = st()->SYMTABS[SYMKIND_SCALAR];
    for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(find(SYMKIND_SCALAR, kept[i]), static_cast<std::int32_t>(i + 1)) << kept[i];
        EXPECT_EQ(findName(kept[i]), std::make_pair(SYMKIND_SCALAR, static_cast<std::int32_t>(i + 1)));
        // One letter added behind or in front gives a near copy of an entered name. Beyond 64
        // characters it would not fit a slot and is left out.
        for (const std::string& missing : {kept[i] + "Q", "Q" + kept[i]}) {
            if (missing.size() > 64) continue;
            std::string text = missing;
            std::int32_t size = t.HSIZE, home = 0;
            HASHSTR(text.c_str(), &size, &home);
            // Walks the probe path by hand, from the home slot onwards and from HSIZE back to 1,
            // up to the first 0. It ends because growth keeps more than half of the slots empty.
            // Slots count from 1, hence home - 1.
            const std::int32_t* slots = blockPtr<std::int32_t>(pool(), st(), t.HASHBLK);
            while (slots[home - 1] != 0) home = home == t.HSIZE ? 1 : home + 1;
            if (find(SYMKIND_SCALAR, missing) > 0) continue;  // another name of the list
            EXPECT_EQ(find(SYMKIND_SCALAR, missing), -home) << missing;
            EXPECT_EQ(findName(missing).first, 0) << missing;
        }
    }
}

}  // namespace
