/*
 * Checks that BLKSTART has KSM_MAXHANDLES + 1 entries; sizeof does not evaluate the null pointer.
 */
#include <gtest/gtest.h>

#include "engine/core/ksmtype.h"

TEST(StateBlock, HandleTableHoldsEveryHandle) {
    KSMTYPE* probe = nullptr;
    EXPECT_EQ(sizeof(probe->BLKSTART) / sizeof(probe->BLKSTART[0]), KSM_MAXHANDLES + 1u);
}
