// Error-state records and the deferred-error store of an executor run.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/calc/error_state.h"
#include "engine/core/symbol_tables.h"
#include "eval/eval_session.h"

using evaltest::Session;

namespace {

TEST(ErrorState, MergingAnEmptyRecordChangesNothing) {
    Session s;
    s.s().ERRINT2 = 5;
    s.s().ERRREAL3 = 2.5;
    std::strcpy(s.s().ERRTEXT, "KEEP");
    ERRSTATERECORD r;
    // Clearing marks all fields as not held, which is why the merge below leaves even the numeric
    // fields 5 and 2.5 alone.
    CLEARERRSTATE(&r);
    MERGEERRSTATE(s.pool(), s.state(), &r);
    EXPECT_EQ(s.s().ERRINT2, 5);
    EXPECT_EQ(s.s().ERRREAL3, 2.5);
    EXPECT_STREQ(s.s().ERRTEXT, "KEEP");
}

TEST(ErrorState, MergingCopiesOnlyWhatTheRecordHolds) {
    Session s;
    s.s().ERRINT1 = 1;
    s.s().ERRINT2 = 2;
    std::strcpy(s.s().ERRFILE, "old.txt");
    ERRSTATERECORD r;
    CLEARERRSTATE(&r);
    // The record's arrays count from 0 and the state's fields from 1: INTS[1] is ERRINT2 and
    // REALS[4] is ERRREAL5.
    r.INTS[1] = 9;
    r.REALS[4] = -1.5;
    // Only the four letters are copied, without a null; the merge has to end the text itself in
    // ERRTEXT.
    std::memcpy(r.TEXT, "NAME", 4);
    MERGEERRSTATE(s.pool(), s.state(), &r);
    EXPECT_EQ(s.s().ERRINT1, 1);
    EXPECT_EQ(s.s().ERRINT2, 9);
    EXPECT_EQ(s.s().ERRREAL5, -1.5);
    EXPECT_STREQ(s.s().ERRTEXT, "NAME");
    EXPECT_STREQ(s.s().ERRFILE, "old.txt");
}

TEST(ErrorState, SaveAndRestoreAreInverse) {
    Session s;
    s.s().ERRINT4 = 44;
    s.s().ERRREAL1 = 0.25;
    std::strcpy(s.s().ERRTEXT, "ROW7");
    std::strcpy(s.s().ERRFILE, "data.txt");
    ERRSTATERECORD r;
    SAVEERRSTATE(s.pool(), s.state(), &r);
    // The state is wiped so that the values checked below can come only from the saved record.
    s.s().ERRINT4 = 0;
    s.s().ERRREAL1 = 0;
    s.s().ERRTEXT[0] = '\0';
    s.s().ERRFILE[0] = '\0';
    RESTOREERRSTATE(s.state(), &r);
    EXPECT_EQ(s.s().ERRINT4, 44);
    EXPECT_EQ(s.s().ERRREAL1, 0.25);
    EXPECT_STREQ(s.s().ERRTEXT, "ROW7");
    EXPECT_STREQ(s.s().ERRFILE, "data.txt");
}

TEST(ErrorState, DeferredRecordsGrowTheStoreAndReadBack) {
    Session s;
    DEFERREDSTORE store;
    std::int32_t tags[8] = {};
    // The capacity expected after each call: it changes at the second and at the sixth record and
    // holds in between.
    const std::int32_t expectedCapacity[] = {24, 48, 48, 48, 48, 144, 144};
    for (std::int32_t k = 1; k <= 7; ++k) {
        ERRSTATERECORD r;
        CLEARERRSTATE(&r);
        r.INTS[0] = 100 + k;
        r.REALS[0] = k / 2.0;
        // Record 3 alone gets error 25, so that reading back a wrong record would show.
        std::int32_t line = 10 * k, errnum = k == 3 ? 25 : 5, sp = k, constant = k % 2;
        ASSERT_EQ(DEFERERROR(s.pool(), s.state(), &r, &line, &errnum, &store, tags, &sp, &constant), 1);
        EXPECT_EQ(store.capacity, expectedCapacity[k - 1]) << k;
        EXPECT_EQ(tags[k - 1], k);
    }
    ERRSTATERECORD back;
    CLEARERRSTATE(&back);
    std::int32_t line = 0, errnum = 0, sp = 3, constant = -1;
    RAISEDEFERRED(s.pool(), s.state(), &back, &line, &errnum, &store, tags, &sp, &constant);
    EXPECT_EQ(line, 30);
    EXPECT_EQ(errnum, 25);
    EXPECT_EQ(back.INTS[0], 103);
    EXPECT_EQ(back.REALS[0], 1.5);
    EXPECT_EQ(constant, 1);
}

TEST(ErrorState, FormatsAnElementReference) {
    Session s;
    s.setTables();
    const std::int32_t p = s.addSet(3);
    const std::int32_t pair = s.addSet(2, {p, p});
    SYMTAB& attrs = s.s().SYMTABS[SYMKIND_ATTR];
    const char name[] = "COST";
    std::int32_t len = 4, st = 0;
    // COST becomes the first entry of the attribute table, so attribute number 1 below finds this
    // name.
    HASHINSERT(s.pool(), s.state(), &attrs.NAMEBLK, &attrs.COUNT, &attrs.NAMECAP, name, &len,
               &attrs.HASHBLK, &attrs.HSIZE, &st);
    ASSERT_EQ(st, 0);
    char text[KSM_TEXTLEN + 1] = {};
    const double values[] = {2, 0.5};
    std::int32_t a = 1, q = pair, n = 0;
    FMTERRREF(s.pool(), s.state(), &a, &q, values, text, &n);
    EXPECT_EQ(std::string(text, static_cast<std::size_t>(n)), "COST(2,0.5)");
    // There is no second attribute. The length must come back as 0 and the earlier text must be
    // blanked, not left standing.
    a = 2;
    FMTERRREF(s.pool(), s.state(), &a, &q, values, text, &n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(text[0], ' ');
}

}  // namespace
