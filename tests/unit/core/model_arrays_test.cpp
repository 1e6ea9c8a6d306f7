/*
 * Checks how the model's set, row and variable tables grow, keep their data and move it. Tables
 * are columns in a memory pool, reached through integer handles kept in the shared state st().
 * Scalars occupy the low end of the variable tables and set attributes the top end, so growth
 * opens a gap in the middle and shifts the attribute entries and the numbers that refer to them.
 * The tests stamp recognisable values, grow or rebuild, and then look for each stamp at its new
 * place. Cases with a small pool check that a failed growth leaves capacity and data as they were.
 */
#include "engine/core/model_arrays.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/names_pool_fixture.h"
#include "engine/core/symbol_tables.h"

namespace {

// Start value expected in new VARVALUES entries. It has to be in VARINITVALUE before variables are
// added, so variable tests that call resetPool set it again.
constexpr double kInit = 1.0e30;

class ModelArraysTest : public NamesPoolTest {
  protected:
    void SetUp() override {
        NamesPoolTest::SetUp();
        st()->VARINITVALUE = kInit;
    }

    // Returns the routine's status. It starts at -1, so a call that never writes it is not taken
    // for the success value 0.
    std::int32_t addVars(std::int32_t request) {
        std::int32_t status = -1;
        ADDVARSLOTS(pool(), st(), &request, &status);
        return status;
    }
    std::int32_t addRows(std::int32_t request) {
        std::int32_t status = -1;
        ADDROWSLOTS(pool(), st(), &request, &status);
        return status;
    }
    std::int32_t addSets() {
        std::int32_t status = -1;
        ADDSETSLOTS(pool(), st(), &status);
        return status;
    }
    std::int32_t fixLayout(std::int32_t request) {
        std::int32_t status = -1;
        FIXVARLAYOUT(pool(), st(), &request, &status);
        return status;
    }
    // Turns a handle into an address. Growing may move a block, so the tests look the address up
    // again instead of holding it across a call.
    std::int32_t* ints(std::int32_t handle) { return at<std::int32_t>(handle); }
    double* dbls(std::int32_t handle) { return at<double>(handle); }

    // Writes a recognisable value into every column of variable v.
    void stamp(std::int32_t v, std::int32_t tag) {
        ints(st()->VARFIXPASS)[v - 1] = tag;
        ints(st()->VARSTATUS)[v - 1] = tag + 1;
        ints(st()->VARINTBLK)[v - 1] = tag + 2;
        dbls(st()->VARVALUES)[v - 1] = tag + 0.5;
        dbls(st()->VARREDCOST)[v - 1] = tag + 0.25;
        dbls(st()->VARLOWERBLK)[v - 1] = -tag;
        dbls(st()->VARUPPERBLK)[v - 1] = tag * 10.0;
    }
    void expectStamp(std::int32_t v, std::int32_t tag) {
        EXPECT_EQ(ints(st()->VARFIXPASS)[v - 1], tag) << v;
        EXPECT_EQ(ints(st()->VARSTATUS)[v - 1], tag + 1) << v;
        EXPECT_EQ(ints(st()->VARINTBLK)[v - 1], tag + 2) << v;
        EXPECT_EQ(dbls(st()->VARVALUES)[v - 1], tag + 0.5) << v;
        EXPECT_EQ(dbls(st()->VARREDCOST)[v - 1], tag + 0.25) << v;
        EXPECT_EQ(dbls(st()->VARLOWERBLK)[v - 1], -tag) << v;
        EXPECT_EQ(dbls(st()->VARUPPERBLK)[v - 1], tag * 10.0) << v;
    }
    // Checks the values a new or vacated entry must have. The two bound columns are not checked
    // here.
    void expectUnset(std::int32_t v) {
        EXPECT_EQ(ints(st()->VARFIXPASS)[v - 1], GROWLIMIT) << v;
        EXPECT_EQ(ints(st()->VARSTATUS)[v - 1], 0) << v;
        EXPECT_EQ(ints(st()->VARINTBLK)[v - 1], 0) << v;
        EXPECT_EQ(dbls(st()->VARVALUES)[v - 1], kInit) << v;
        EXPECT_EQ(dbls(st()->VARREDCOST)[v - 1], 0.0) << v;
    }
    // Declares set q with `attrs` attributes and `members` members; the attribute starts
    // run on from the previous set.
    void declareSet(std::int32_t q, std::int32_t attrs, std::int32_t members) {
        if (st()->SETCAP == 0) {
            ASSERT_EQ(addSets(), 0);
        }
        std::int32_t* start = ints(st()->SETATTRSTART);
        if (q == 1) start[0] = 1;
        start[q] = start[q - 1] + attrs;
        st()->SYMTABS[SYMKIND_ATTR].COUNT = start[q] - 1;
        ints(st()->SETCOUNT)[q - 1] = members;
        ints(st()->SETVARBASE)[q - 1] = 0;
        ints(st()->SETINSCOUNT)[q - 1] = 0;
        ints(st()->SETINSMAP)[q - 1] = 0;
        ints(st()->SETINSMAPCAP)[q - 1] = 0;
        st()->NUMSETS = q;
    }
    // The variable of attribute position e (1-based) of member m of set q, as the
    // evaluators address it.
    std::int32_t elementVar(std::int32_t q, std::int32_t m, std::int32_t e) {
        const std::int32_t attrs = ints(st()->SETATTRSTART)[q] - ints(st()->SETATTRSTART)[q - 1];
        const std::int32_t count = ints(st()->SETCOUNT)[q - 1];
        const std::int32_t laid = count - ints(st()->SETINSCOUNT)[q - 1];
        // Members inserted at run time lie outside the regular block, and the map gives each one's
        // first variable. With 4 members of which 1 is inserted, 3 are laid out; member 4 reads
        // map entry 0, and a value of 247 there puts its two attributes at 247 and 248. Once
        // GROWNCOUNT is 0 the plain formula serves all members.
        if (st()->GROWNCOUNT > 0 && ints(st()->SETINSMAP)[q - 1] > 0 && m > laid) {
            return ints(ints(st()->SETINSMAP)[q - 1])[m - laid - 1] + e - 1;
        }
        return ints(st()->SETVARBASE)[q - 1] + (m - 1) * attrs + e - 1;
    }
};

TEST(GrowCap, NewCapacitiesAndWhetherTheNeedIsCovered) {
    struct Case {
        std::int32_t capacity, need, grown;
        bool covered;
    };
    // Small sums are doubled: (100 + 20) * 2 = 240. From a sum of 134217727 on, the capacity grows
    // by that fixed amount instead, so 134217700 + 27 gives 268435427. Results stop at 2147483640,
    // just below the 32-bit maximum, and the return value is 0 when that does not cover the need,
    // as for 2000000000 + 200000000.
    const Case cases[] = {{100, 20, 240, true},
                          {0, 1, 2, true},
                          {134217700, 20, 268435440, true},
                          {134217700, 27, 268435427, true},
                          {134217700, 28, 268435427, true},
                          {1000000000, 5, 1134217727, true},
                          {2000000000, 200000000, 2147483640, false},
                          {2147483640, 1, 2147483640, false}};
    for (const Case& c : cases) {
        std::int32_t cap = c.capacity;
        std::int32_t need = c.need;
        const std::int32_t result = GROWCAP(&cap, &need);
        EXPECT_EQ(cap, c.grown) << c.capacity << " + " << c.need;
        EXPECT_EQ(result, c.covered ? -1 : 0) << c.capacity << " + " << c.need;
    }
}

TEST(DoubleCap, DoublesUpToTheLimit) {
    struct Case {
        std::int32_t capacity, doubled;
    };
    const Case cases[] = {{100, 200},
                          {GROWLIMIT / 2, GROWLIMIT},
                          {GROWLIMIT / 2 + 1, GROWLIMIT},
                          {GROWLIMIT, GROWLIMIT}};
    for (const Case& c : cases) {
        std::int32_t cap = c.capacity;
        DOUBLECAP(&cap);
        EXPECT_EQ(cap, c.doubled) << c.capacity;
    }
}

TEST(ElementAt, PutAndGetAreOneBased) {
    std::int32_t array[3] = {0, 0, 0};
    // Index 2 means the second element, array[1].
    std::int32_t i = 2;
    std::int32_t v = 77;
    PUTI4AT(array, &i, &v);
    EXPECT_EQ(array[1], 77);
    std::int32_t got = 0;
    GETI4AT(array, &i, &got);
    EXPECT_EQ(got, 77);
}

TEST_F(ModelArraysTest, SetTablesGrowThirtyTwoSetsAtATimeAndKeepTheirEntries) {
    ASSERT_EQ(addSets(), 0);
    EXPECT_EQ(st()->SETCAP, 32);
    const SYMTAB& names = st()->SYMTABS[SYMKIND_SET];
    // For 32 sets this is 2048 bytes, or 64 bytes a name.
    EXPECT_EQ(words(names.NAMEBLK), 256 * 8 / 4);  // 256 eight-byte elements
    EXPECT_EQ(names.NAMECAP, 32);
    for (std::int32_t h : {st()->SETPARENTSTART, st()->SETKIND, st()->SETINSMAPCAP}) {
        EXPECT_EQ(words(h), 32);
    }
    for (int q = 0; q < 32; ++q) ints(st()->SETCONDSTART)[q] = 100 + q;
    ASSERT_EQ(addSets(), 0);
    EXPECT_EQ(st()->SETCAP, 64);
    EXPECT_EQ(words(names.NAMEBLK), 512 * 8 / 4);
    EXPECT_EQ(words(st()->SETCONDSTART), 64);
    // The second growth must carry over what was written after the first.
    for (int q = 0; q < 32; ++q) EXPECT_EQ(ints(st()->SETCONDSTART)[q], 100 + q);
}

TEST_F(ModelArraysTest, SetTablesThatCannotGrowKeepTheirCapacity) {
    // 32 sets need 1024 words; 64 sets need 2048, more than the pool.
    resetPool(4 * 1500);
    ASSERT_EQ(addSets(), 0);
    for (int q = 0; q < 32; ++q) ints(st()->SETCOUNT)[q] = q;
    // The pool has 1500 words, enough for the first 32 sets only. The failed call must leave the
    // old capacity and entries usable.
    EXPECT_NE(addSets(), 0);
    EXPECT_EQ(st()->SETCAP, 32);
    for (int q = 0; q < 32; ++q) EXPECT_EQ(ints(st()->SETCOUNT)[q], q);
}

TEST_F(ModelArraysTest, RowTablesGrowToTheRequestAndNeverShrink) {
    // These two markers switch on the optional stage and block columns, which the checks below
    // read.
    st()->GENSTATE = 0;
    st()->BLOCKROWCOUNT = 1;
    ASSERT_EQ(addRows(10), 0);
    // A request for 10 rows still gives the smallest table of 256. The start column has one entry
    // more than there are rows.
    EXPECT_EQ(st()->ROWCAP, 256);
    EXPECT_GE(words(st()->ROWINDEXSTART), 257);
    for (int r = 0; r < 256; ++r) {
        EXPECT_EQ(dbls(st()->ROWDUALS)[r], 0.0);
        EXPECT_EQ(ints(st()->ROWSTAGE)[r], GROWLIMIT);
        EXPECT_EQ(ints(st()->ROWSTAGESET)[r], 0);
        EXPECT_EQ(ints(st()->ROWBLOCK)[r], 0);
        dbls(st()->ROWDUALS)[r] = r + 1.0;
        ints(st()->ROWORDER)[r] = r + 1;
    }
    ASSERT_EQ(addRows(1000), 0);
    EXPECT_EQ(st()->ROWCAP, 1000);
    EXPECT_EQ(words(st()->ROWORDER), 1000);
    // Doubles take two words each, so 1000 rows need 2000.
    EXPECT_EQ(words(st()->ROWAUXDBL), 2000);
    for (int r = 0; r < 256; ++r) {
        EXPECT_EQ(dbls(st()->ROWDUALS)[r], r + 1.0);
        EXPECT_EQ(ints(st()->ROWORDER)[r], r + 1);
    }
    // Only rows beyond the old capacity get start values; the first 256 keep theirs.
    for (int r = 256; r < 1000; ++r) EXPECT_EQ(dbls(st()->ROWDUALS)[r], 0.0);

    // A small request on large tables changes nothing.
    ASSERT_EQ(addRows(10), 0);
    EXPECT_EQ(st()->ROWCAP, 1000);
    EXPECT_EQ(words(st()->ROWORDER), 1000);
    EXPECT_EQ(dbls(st()->ROWDUALS)[999], 0.0);
    EXPECT_EQ(ints(st()->ROWORDER)[255], 256);
}

TEST_F(ModelArraysTest, RowStageAndBlockColumnsOnlyWhenTheirMarkersSayso) {
    ASSERT_EQ(addRows(300), 0);
    // Without the markers the optional columns have no block, which a handle of 0 shows.
    EXPECT_EQ(st()->ROWSTAGE, 0);
    EXPECT_EQ(st()->ROWRNDFLAGS, 0);
    EXPECT_EQ(st()->ROWBLOCK, 0);
    EXPECT_GT(st()->ROWTYPECODES, 0);
    std::int32_t n = 0;
    std::int32_t status = -1;
    // A count of 0 releases the columns, but the start column keeps at least one entry.
    ALLOCROWBLKS(pool(), st(), &n, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(st()->ROWDUALS, 0);
    EXPECT_GE(words(st()->ROWINDEXSTART), 1);
}

TEST_F(ModelArraysTest, VariableTablesGrowByAtLeast256AndInitialiseNewEntries) {
    ASSERT_EQ(addVars(300), 0);
    EXPECT_EQ(st()->VARCOUNT, 300);
    for (int v = 1; v <= 300; ++v) expectUnset(v);
    ASSERT_EQ(addVars(1), 0);
    // Half of 300 is only 150, so the minimum step of 256 applies: 300 + 256 = 556.
    EXPECT_EQ(st()->VARCOUNT, 556);
    EXPECT_EQ(words(st()->VARVALUES), 2 * 556);
    EXPECT_EQ(st()->VARSTAGE, 0);  // no stochastic model
}

TEST_F(ModelArraysTest, GrowingVariablesMovesTheAttributeAreaToTheTop) {
    st()->GENSTATE = 0;
    ASSERT_EQ(addVars(300), 0);
    st()->NUMSCALARS = 10;
    st()->NUMVECVARS = 20;  // entries 281..300
    declareSet(1, 2, 10);
    // The set has 2 * 10 = 20 attribute entries and they fill the top of the 300 entries,
    // 281..300.
    ints(st()->SETVARBASE)[0] = 281;
    for (int v = 1; v <= 10; ++v) stamp(v, v);
    for (int v = 281; v <= 300; ++v) {
        stamp(v, v);
        ints(st()->VARSTAGE)[v - 1] = v;
        ints(st()->VARSTAGEAUX)[v - 1] = -v;
    }
    // Variables asked for at run time: scalar 5 stays, element 290 moves.
    std::int32_t n = 2;
    std::int32_t status = -1;
    std::int32_t type = BT_INT;
    SETBLK(&type, &n, pool(), st(), &st()->RTDATALIST, &status);
    ASSERT_EQ(status, 0);
    st()->RTDATACOUNT = 2;
    // The list holds variable numbers, so growth has to renumber those in the attribute area: 290
    // + 256 = 546, while scalar 5 keeps its number.
    ints(st()->RTDATALIST)[0] = 5;
    ints(st()->RTDATALIST)[1] = 290;

    ASSERT_EQ(addVars(1), 0);
    ASSERT_EQ(st()->VARCOUNT, 556);
    // The area moves up by the growth, 281 + 256 = 537, and ends at the new top, 556.
    EXPECT_EQ(ints(st()->SETVARBASE)[0], 537);
    for (int v = 1; v <= 10; ++v) expectStamp(v, v);
    for (int v = 281; v <= 300; ++v) {
        expectStamp(v + 256, v);
        EXPECT_EQ(ints(st()->VARSTAGE)[v + 255], v);
        EXPECT_EQ(ints(st()->VARSTAGEAUX)[v + 255], -v);
    }
    // The gap includes the area's old places 281..300, which must be reset and not keep stale
    // copies.
    for (int v = 11; v <= 536; ++v) {
        expectUnset(v);
        EXPECT_EQ(ints(st()->VARSTAGE)[v - 1], GROWLIMIT);
        EXPECT_EQ(ints(st()->VARSTAGEAUX)[v - 1], 0);
    }
    EXPECT_EQ(ints(st()->RTDATALIST)[0], 5);
    EXPECT_EQ(ints(st()->RTDATALIST)[1], 546);
}

// The 500 entries at 101..600 move up by 300 to 401..900, so source and target share 401..600. The
// move has to start at the top: taking 101 first would overwrite 401 before that entry had gone to
// 701.
TEST_F(ModelArraysTest, AnAttributeAreaLargerThanTheGrowthMovesOverItself) {
    st()->GENSTATE = 0;
    ASSERT_EQ(addVars(600), 0);
    st()->NUMSCALARS = 10;
    st()->NUMVECVARS = 500;  // entries 101..600, more than the 300 the tables grow by
    declareSet(1, 5, 100);
    ints(st()->SETVARBASE)[0] = 101;
    for (int v = 1; v <= 10; ++v) stamp(v, v);
    for (int v = 101; v <= 600; ++v) {
        stamp(v, v);
        ints(st()->VARSTAGE)[v - 1] = v;
    }
    ASSERT_EQ(addVars(1), 0);
    // 600 grows by half, 300, which is more than the minimum step.
    ASSERT_EQ(st()->VARCOUNT, 900);
    EXPECT_EQ(ints(st()->SETVARBASE)[0], 401);
    for (int v = 1; v <= 10; ++v) expectStamp(v, v);
    for (int v = 101; v <= 600; ++v) {
        expectStamp(v + 300, v);
        EXPECT_EQ(ints(st()->VARSTAGE)[v + 299], v);
    }
    for (int v = 11; v <= 400; ++v) {
        expectUnset(v);
        EXPECT_EQ(ints(st()->VARSTAGE)[v - 1], GROWLIMIT);
    }
}

// A large attribute area moved clear of itself: the same entries on one thread or several.
TEST_F(ModelArraysTest, ALargeAttributeAreaMovesTheSameOnEveryThreadCount) {
    for (const std::int32_t threads : {1, 4}) {
        // Starts from a fresh state, so the second thread count does not inherit the grown tables
        // of the first.
        SetUp();
        st()->OPTIONCOPIES.NTHRDS = threads;
        st()->GENSTATE = 0;
        ASSERT_EQ(addVars(100000), 0);
        st()->NUMSCALARS = 10;
        st()->NUMVECVARS = 70000;  // entries 30001..100000
        declareSet(1, 1, 70000);
        ints(st()->SETVARBASE)[0] = 30001;
        for (int v = 30001; v <= 100000; ++v) {
            stamp(v, v);
            ints(st()->VARSTAGE)[v - 1] = v;
        }
        // The request exceeds half of the table and is used as the step. The 70000 entries move
        // from 30001..100000 to 130001..200000, so source and target do not overlap.
        ASSERT_EQ(addVars(100000), 0);
        ASSERT_EQ(st()->VARCOUNT, 200000);
        EXPECT_EQ(ints(st()->SETVARBASE)[0], 130001);
        for (int v = 30001; v <= 100000; ++v) {
            expectStamp(v + 100000, v);
            ASSERT_EQ(ints(st()->VARSTAGE)[v + 99999], v) << threads << " threads";
        }
        // A sample of the vacated range, with steps of 997 entries to keep the loop short.
        for (int v = 30001; v <= 130000; v += 997) expectUnset(v);
    }
}

TEST_F(ModelArraysTest, VariablesAddedOneAtATimeMoveTheTablesFewTimes) {
    // An imported file declares its scalars one by one: 100000 of them.
    std::int32_t growths = 0;
    for (std::int32_t k = 0; k < 100000; ++k) {
        // Slots are asked for only when the table is full. Growing by half, or by 256 while that
        // is more, gives 256, 512, 768, 1152, 1728 and so on up to 149464, which is 16 growths and
        // within both bounds below. Fixed steps of 256 would need 391.
        if (st()->NUMSCALARS >= st()->VARCOUNT) {
            ASSERT_EQ(addVars(1), 0);
            ++growths;
        }
        ++st()->NUMSCALARS;
    }
    EXPECT_LE(growths, 20);
    EXPECT_LE(st()->VARCOUNT, 150000);
}

TEST_F(ModelArraysTest, ATableWithoutRoomToGrowByHalfGrowsByWhatItNeeds) {
    // 2000 variables take 22000 words of 30000; 3000 would take 33000, 2256 take 24816.
    resetPool(4 * 30000);
    st()->VARINITVALUE = kInit;
    ASSERT_EQ(addVars(2000), 0);
    for (int v = 1; v <= 2000; ++v) stamp(v, v);
    ASSERT_EQ(addVars(1), 0);
    // The step by half fails for lack of memory, so the smaller step of 256 is taken and the call
    // still succeeds.
    EXPECT_EQ(st()->VARCOUNT, 2256);
    for (int v = 1; v <= 2000; ++v) expectStamp(v, v);
}

TEST_F(ModelArraysTest, VariableTablesThatCannotGrowKeepCountAndData) {
    // 300 variables take 3300 words; 556 would take 6116.
    resetPool(4 * 5000);
    st()->VARINITVALUE = kInit;
    ASSERT_EQ(addVars(300), 0);
    for (int v = 1; v <= 300; ++v) stamp(v, v);
    // Neither step fits here. Status 2 reports it, and count and stamps must be unchanged.
    EXPECT_EQ(addVars(1), 2);
    EXPECT_EQ(st()->VARCOUNT, 300);
    for (int v = 1; v <= 300; ++v) expectStamp(v, v);
}

TEST_F(ModelArraysTest, LayoutRebuildMakesGrownAttributesContiguous) {
    // Set 1: 2 attributes over 3 laid-out members plus 1 inserted at run time.
    // Set 2: 1 attribute over 2 members. Two scalars.
    ASSERT_EQ(addVars(256), 0);
    st()->NUMSCALARS = 2;
    declareSet(1, 2, 4);
    declareSet(2, 1, 2);
    // declareSet leaves the bases at 0, so they are set here. The sets are stacked downwards from
    // the top: set 2 in 255..256, the three laid-out members of set 1 below it, and the inserted
    // member below those.
    ints(st()->SETVARBASE)[1] = 255;  // 255..256
    ints(st()->SETVARBASE)[0] = 249;  // 249..254
    std::int32_t mapHandle = 0;
    std::int32_t n = 64;
    std::int32_t status = -1;
    std::int32_t type = BT_INT;
    SETBLK(&type, &n, pool(), st(), &mapHandle, &status);
    ASSERT_EQ(status, 0);
    ints(mapHandle)[0] = 247;  // the inserted member's two elements: 247..248
    ints(st()->SETINSMAP)[0] = mapHandle;
    ints(st()->SETINSMAPCAP)[0] = 64;
    ints(st()->SETINSCOUNT)[0] = 1;
    // Eight elements of set 1, the inserted member's two among them, and two of set 2.
    st()->NUMVECVARS = 10;
    st()->GROWNCOUNT = 1;
    for (int v : {1, 2}) stamp(v, v);
    for (int m = 1; m <= 4; ++m) {
        // elementVar follows the map now and the plain formula after the rebuild, so the same
        // member and attribute are stamped and later checked at different places.
        for (int e = 1; e <= 2; ++e) stamp(elementVar(1, m, e), 1000 + 10 * m + e);
    }
    for (int m = 1; m <= 2; ++m) stamp(elementVar(2, m, 1), 2000 + m);

    ASSERT_EQ(fixLayout(100), 0);
    EXPECT_EQ(st()->GROWNCOUNT, 0);
    // The table becomes 256 + 100 = 356 long and the area is stacked from its top again: set 2 in
    // 355..356, set 1 with all four members in 347..354. The insertion records are cleared because
    // no member lies outside its block any more.
    EXPECT_EQ(st()->VARCOUNT, 356);
    EXPECT_EQ(st()->NUMVECVARS, 10);
    EXPECT_EQ(ints(st()->SETVARBASE)[1], 355);
    EXPECT_EQ(ints(st()->SETVARBASE)[0], 347);
    EXPECT_EQ(ints(st()->SETINSCOUNT)[0], 0);
    EXPECT_EQ(ints(st()->SETINSMAP)[0], 0);
    EXPECT_EQ(ints(st()->SETINSMAPCAP)[0], 0);
    EXPECT_EQ(st()->BLKSTART[mapHandle], 0);  // released
    for (int m = 1; m <= 4; ++m) {
        for (int e = 1; e <= 2; ++e) expectStamp(elementVar(1, m, e), 1000 + 10 * m + e);
    }
    for (int m = 1; m <= 2; ++m) expectStamp(elementVar(2, m, 1), 2000 + m);
    for (int v : {1, 2}) expectStamp(v, v);
    for (int v = 3; v <= 346; ++v) expectUnset(v);
}

TEST_F(ModelArraysTest, LayoutIsLeftAloneWhenNothingGrew) {
    ASSERT_EQ(addVars(256), 0);
    const std::int32_t handle = st()->VARVALUES;
    // With no run-time insertions recorded there is nothing to rebuild, so even the request for 50
    // more is ignored and the handle stays the same.
    ASSERT_EQ(fixLayout(50), 0);
    EXPECT_EQ(st()->VARCOUNT, 256);
    EXPECT_EQ(st()->VARVALUES, handle);
}

TEST_F(ModelArraysTest, GrowingAfterRunTimeInsertionRebuildsTheLayout) {
    ASSERT_EQ(addVars(256), 0);
    st()->NUMSCALARS = 1;
    declareSet(1, 1, 1);
    ints(st()->SETVARBASE)[0] = 256;
    st()->NUMVECVARS = 1;
    st()->GROWNCOUNT = 1;
    stamp(256, 7);
    ASSERT_EQ(addVars(10), 0);  // grows by the request itself on this path
    // Ordinary growth would have given 512. The set's only element moves from 256 to 266, again
    // the top.
    EXPECT_EQ(st()->VARCOUNT, 266);
    EXPECT_EQ(ints(st()->SETVARBASE)[0], 266);
    expectStamp(266, 7);
    EXPECT_EQ(st()->GROWNCOUNT, 0);
}

TEST_F(ModelArraysTest, LayoutRebuildWithoutMemoryKeepsTheOldTables) {
    // 256 variables take 2816 words; the rebuild would need as many again beside them.
    resetPool(4 * 4000);
    st()->VARINITVALUE = kInit;
    ASSERT_EQ(addVars(256), 0);
    st()->NUMSCALARS = 3;
    for (int v = 1; v <= 256; ++v) stamp(v, v);
    st()->GROWNCOUNT = 2;
    const std::int32_t values = st()->VARVALUES;
    EXPECT_EQ(fixLayout(0), 1);
    // The marker stays at 2, so the layout still counts as not rebuilt, in step with the old
    // tables that remain.
    EXPECT_EQ(st()->GROWNCOUNT, 2);
    EXPECT_EQ(st()->VARCOUNT, 256);
    EXPECT_EQ(st()->VARVALUES, values);
    for (int v = 1; v <= 256; ++v) expectStamp(v, v);
    std::int32_t request = 5;
    std::int32_t status = -1;
    ADDVARSLOTS(pool(), st(), &request, &status);
    // The same failure is status 1 from the rebuild itself but 2 when it is reached through
    // ADDVARSLOTS.
    EXPECT_EQ(status, 2);
    EXPECT_EQ(st()->VARCOUNT, 256);
}

TEST_F(ModelArraysTest, StageColumnsFollowTheStochasticMarker) {
    std::int32_t n = 40;
    std::int32_t status = -1;
    ALLOCVARBLKS(pool(), st(), &n, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(n, 40);
    EXPECT_EQ(st()->VARSTAGE, 0);
    st()->GENSTATE = 0;
    ALLOCVARBLKS(pool(), st(), &n, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(words(st()->VARSTAGEKNOWN), 40);
    // The marker is off again while the stage columns still exist. A count of 0 must release them
    // too, so their handles are checked along with the regular ones.
    st()->GENSTATE = -1;
    n = 0;
    ALLOCVARBLKS(pool(), st(), &n, &status);
    EXPECT_EQ(status, 0);
    for (std::int32_t h : {st()->VARVALUES, st()->VARFIXPASS, st()->VARSTAGE, st()->VARSTAGEKNOWN}) {
        EXPECT_EQ(h, 0);
    }
}

}  // namespace
