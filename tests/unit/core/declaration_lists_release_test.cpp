#include <gtest/gtest.h>

#include <cstdint>

#include "core/model_session.h"
#include "engine/core/model_release.h"

namespace {

class DeclarationLists : public ModelSession {};

// The set memberships and semicontinuous entries name variables of the old model; a new
// model that kept them would load them against its own, unrelated columns.
TEST_F(DeclarationLists, ANewModelStartsWithoutSetMembersOrSemicontinuousVariables) {
    RLSCOMPANDGEN(pool(), st());
    st()->SOSMEMBERCOUNT = 6;
    st()->SEMICCOUNT = 2;
    std::int32_t status = 9;
    RLSMODEL(pool(), st(), &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(st()->SOSMEMBERCOUNT, 0);
    EXPECT_EQ(st()->SEMICCOUNT, 0);
}

}  // namespace
