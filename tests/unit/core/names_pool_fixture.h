// A state block and a registered pool of a chosen size for tests of the name and model
// tables. The state block is large, so it lives on the heap.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/ksmtype.h"
#include "engine/core/pool.h"

class NamesPoolTest : public ::testing::Test {
  protected:
    void SetUp() override { resetPool(64 << 20); }

    void resetPool(std::int64_t bytes) {
        state_ = std::make_unique<KSMTYPE>();
        state_->NUMHANDLES = KSM_MAXHANDLES;
        state_->GENSTATE = -1;
        words_.assign(static_cast<std::size_t>(bytes / 8), 0);
        KESMHEAPSZ(state_.get(), &bytes);
        INTMEM(pool(), state_.get());
    }

    std::int32_t* pool() { return reinterpret_cast<std::int32_t*>(words_.data()); }
    KSMTYPE* st() { return state_.get(); }

    template <class T>
    T* at(std::int32_t handle) {
        return blockPtr<T>(pool(), st(), handle);
    }
    // Size of a block in pool words.
    std::int64_t words(std::int32_t handle) const { return state_->BLKSIZE[handle]; }

  private:
    std::unique_ptr<KSMTYPE> state_;
    std::vector<std::int64_t> words_;
};
