// An initialised engine state block with its pool, for the front end's tests.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/ksmtype.h"
#include "engine/core/model_release.h"
#include "engine/core/pool.h"
#include "engine/core/state_init.h"
#include "frontend/app/kesmo_app.h"

class DialogsEngine {
public:
    explicit DialogsEngine(std::int64_t bytes = 16 << 20)
        : state_(std::make_unique<KSMTYPE>()),
          storage_(static_cast<std::size_t>(bytes / 8 + 1), 0) {
        INIT(state_.get());
        KESMHEAPSZ(state_.get(), &bytes);
        INTMEM(pool(), state_.get());
        savedPool_ = g_pPool;
        savedState_ = g_pState;
        g_pPool = pool();
        g_pState = state_.get();
    }
    // What a test generated lives partly outside the pool: release it as a session's end does.
    ~DialogsEngine() {
        RLSCOMPANDGEN(pool(), state_.get());
        g_pPool = savedPool_;
        g_pState = savedState_;
    }
    DialogsEngine(const DialogsEngine&) = delete;
    DialogsEngine& operator=(const DialogsEngine&) = delete;

    KSMTYPE* state() { return state_.get(); }
    std::int32_t* pool() { return reinterpret_cast<std::int32_t*>(storage_.data()); }

private:
    std::unique_ptr<KSMTYPE> state_;
    std::vector<std::int64_t> storage_;
    std::int32_t* savedPool_ = nullptr;
    KSMTYPE* savedState_ = nullptr;
};
