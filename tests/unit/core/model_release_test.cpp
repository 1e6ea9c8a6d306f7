/*
 * Checks what three release routines clear and what they leave. RLSGENERATED drops the generated
 * model and the text snapshots, RLSCOMPANDGEN also drops the compiled tables with the blocks they
 * own, and RLSMODEL sets the state up for an empty model. The tests put blocks and counters into
 * the state, call a release and inspect handles, counts and free room.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "core/model_session.h"
#include "engine/core/model_arrays.h"
#include "engine/core/model_release.h"
#include "engine/core/pool.h"
#include "engine/core/symbol_tables.h"

namespace {

class ModelRelease : public ModelSession {
protected:
    // Allocates n elements of the given type and returns the handle. It uses EXPECT because
    // GoogleTest's ASSERT macros cannot be used in a function that returns a value.
    std::int32_t block(std::int32_t type, std::int32_t n) {
        std::int32_t h = 0, status = 0;
        SETBLK(&type, &n, pool(), st(), &h, &status);
        EXPECT_EQ(status, 0);
        return h;
    }
    // Tests the handle first, so that BLKSTART is not looked up for 0, which stands for no block.
    bool holds(std::int32_t h) { return h > 0 && st()->BLKSTART[h] > 0; }
};

TEST_F(ModelRelease, ReleasingAFreshStateReleasesNothing) {
    const std::int64_t freeBefore = st()->FREEWORDS;
    RLSGENERATED(pool(), st());
    RLSGENERATED(pool(), st());
    EXPECT_EQ(st()->FREEWORDS, freeBefore);
    EXPECT_EQ(st()->NUMROWS, 0);
    EXPECT_EQ(st()->GENSTATE, -1);

    // This release does not leave the state bare: a new code block with a capacity of 1000 is in
    // place afterwards, holding no instructions, while the set tables stay at capacity 0.
    RLSCOMPANDGEN(pool(), st());
    EXPECT_GT(st()->CODEBLOCK, 0);
    EXPECT_GE(st()->BLKSIZE[st()->CODEBLOCK], 1000);
    EXPECT_EQ(st()->CODECAP, 1000);
    EXPECT_EQ(st()->NUMINS, 0);
    EXPECT_EQ(st()->NUMSETS, 0);
    EXPECT_EQ(st()->SETCAP, 0);
}

TEST_F(ModelRelease, SnapshotsGoWithTheGeneratedModel) {
    load("MAX = X;\r\nX <= 3;");
    const std::pair<std::int32_t*, std::int32_t*> snapshots[] = {
        {&st()->COMPTEXT, &st()->COMPTEXTLEN},
        {&st()->GENTEXT, &st()->GENTEXTLEN},
        {&st()->SOLVETEXT, &st()->SOLVETEXTLEN}};
    for (auto [h, len] : snapshots) {
        SAVEMODELTEXT(pool(), st(), h, len);
        // SAMEMODELTEXT gives -1 for a match and 0 for none. Asserting the match first shows that
        // the zeros below come from the release.
        ASSERT_EQ(SAMEMODELTEXT(pool(), st(), h, len), -1);
    }
    RLSGENERATED(pool(), st());
    EXPECT_EQ(SAMEMODELTEXT(pool(), st(), &st()->COMPTEXT, &st()->COMPTEXTLEN), 0);
    EXPECT_EQ(SAMEMODELTEXT(pool(), st(), &st()->GENTEXT, &st()->GENTEXTLEN), 0);
    EXPECT_EQ(SAMEMODELTEXT(pool(), st(), &st()->SOLVETEXT, &st()->SOLVETEXTLEN), 0);
    EXPECT_EQ(st()->COMPTEXT, 0);
    EXPECT_EQ(st()->SOLVETEXTLEN, 0);
    EXPECT_EQ(st()->NUMLINES, 2);  // the text itself stays
}

// SETTUPLEBLK and SETSLOTBLK hold, per set, the handle of a further block or 0 for none. Such
// blocks can be reached just through these tables, so they have to be released before the tables
// are. One set owns a tuple block and the other a slot block, which covers both kinds along with
// the zero entries.
TEST_F(ModelRelease, TheCompiledModelGoesWithItsOwnedBlocks) {
    load("SETS: S; ENDSETS");
    std::int32_t status = 0;
    ADDSETSLOTS(pool(), st(), &status);
    ASSERT_EQ(status, 0);
    st()->NUMSETS = 2;
    const std::int32_t tuples = block(BT_INT, 10);
    const std::int32_t slots = block(BT_INT, 10);
    // The addresses are fetched after both allocations and anew for each write, since an
    // allocation can move blocks within the pool.
    blockPtr<std::int32_t>(pool(), st(), st()->SETTUPLEBLK)[0] = tuples;
    blockPtr<std::int32_t>(pool(), st(), st()->SETTUPLEBLK)[1] = 0;
    blockPtr<std::int32_t>(pool(), st(), st()->SETSLOTBLK)[0] = 0;
    blockPtr<std::int32_t>(pool(), st(), st()->SETSLOTBLK)[1] = slots;
    blockPtr<std::int32_t>(pool(), st(), st()->SETINSMAP)[0] = 0;
    blockPtr<std::int32_t>(pool(), st(), st()->SETINSMAP)[1] = 0;
    st()->SYMTABS[SYMKIND_ATTR].NAMEBLK = block(BT_INT8, 64);
    st()->SYMTABS[SYMKIND_ATTR].COUNT = 3;
    st()->EXPRTABLE = block(BT_INT, 64);
    st()->NUMEXP = 5;

    RLSCOMPANDGEN(pool(), st());
    EXPECT_FALSE(holds(tuples));
    EXPECT_FALSE(holds(slots));
    EXPECT_EQ(st()->SETTUPLEBLK, 0);
    EXPECT_EQ(st()->SETCAP, 0);
    EXPECT_EQ(st()->NUMSETS, 0);
    EXPECT_EQ(st()->SYMTABS[SYMKIND_ATTR].NAMEBLK, 0);
    EXPECT_EQ(st()->SYMTABS[SYMKIND_ATTR].COUNT, 0);
    EXPECT_EQ(st()->EXPRTABLE, 0);
    EXPECT_EQ(st()->NUMEXP, 0);
    EXPECT_EQ(st()->NUMLINES, 1);
}

// The fields get values that differ from those of an empty model, so the checks prove that
// RLSMODEL resets them. Unlike RLSCOMPANDGEN, which leaves a set capacity of 0, it allocates room
// for 32 sets. The first start entries are 1 because positions in these lists count from 1.
TEST_F(ModelRelease, RlsmodelStartsAnEmptyModel) {
    RLSCOMPANDGEN(pool(), st());
    st()->SOLSTATUS = 1;
    st()->APIOVRCHANGED = -1;
    st()->BUFFPTR = 40;
    st()->TITLEBLK = block(BT_CHAR, 12);
    st()->TITLELEN = 12;
    std::int32_t status = 9;
    RLSMODEL(pool(), st(), &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(st()->SETCAP, 32);
    EXPECT_EQ(blockPtr<std::int32_t>(pool(), st(), st()->SETMEMBERSTART)[0], 1);
    EXPECT_EQ(blockPtr<std::int32_t>(pool(), st(), st()->SETPARENTSTART)[0], 1);
    EXPECT_EQ(st()->SOLSTATUS, 12);
    EXPECT_EQ(st()->APIOVRCHANGED, 0);
    EXPECT_EQ(st()->BUFFPTR, 1);
    EXPECT_EQ(st()->TITLEBLK, 0);
    EXPECT_EQ(st()->TITLELEN, 0);
    EXPECT_EQ(st()->GENSTATE, -1);
}

}  // namespace
