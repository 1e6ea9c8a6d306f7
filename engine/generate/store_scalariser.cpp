/*
 * Walks one row's code and appends its words and constants directly to the scalar-model store.
 * Both entry points share one walk, which emits through a sink that forwards to the store's append
 * routines. The row's stage, property and random flag go back through the caller's pointers, along
 * with a status.
 */
#include "engine/generate/store_scalariser.h"

#include <algorithm>
#include <vector>

#include "engine/generate/row_scalariser.h"
#include "engine/generate/scalar_store.h"
#include "engine/generate/serial_scalarisation.h"

namespace {

// Store failures: 1 stays 1, 2 (no memory) becomes 6.
std::int32_t storeStatus(std::int32_t st) {
    // Any other nonzero store status also ends as NO_BLOCK.
    return st == 0 ? rowscal::OK : (st == 2 ? rowscal::NO_MEMORY : rowscal::NO_BLOCK);
}

class StoreSink final : public rowscal::RowSink {
public:
    StoreSink(std::int32_t* pool, KSMTYPE* state) : pool_(pool), state_(state) {}

    std::int32_t reserve(std::string&) override {
        const std::int32_t n = 8;
        std::int32_t st = 0;
        RESERVESCALARINS(pool_, state_, &n, &st);
        return storeStatus(st);
    }
    // The append returns no status, so a shortage of room for words can only be reported by
    // reserve.
    void word(std::int32_t w) override { APPENDSCALARINS(pool_, state_, &w); }
    std::int32_t number(double x) override {
        std::int32_t st = 0;
        APPENDSCALARNUM(pool_, state_, &x, &st);
        return storeStatus(st);
    }
    bool position(std::int32_t& words, std::int32_t& nums) const override {
        words = state_->SCINSCOUNT;
        nums = state_->SCNUMCOUNT;
        return true;
    }
    // Takes a pair obtained from position; only the two counts go back, and no storage is released
    // here.
    void rewind(std::int32_t words, std::int32_t nums) override {
        state_->SCINSCOUNT = words;
        state_->SCNUMCOUNT = nums;
    }

private:
    std::int32_t* pool_;
    KSMTYPE* state_;
};

}  // namespace

extern "C" void SCALARIZEROW(std::int32_t* pool, KSMTYPE* state, const std::int32_t* codestart,
                             const std::int32_t* frame, const std::int32_t* framelength,
                             std::int32_t* stage, std::int32_t* property, std::int32_t* rndflag,
                             std::int32_t* status) {
    // Without an index, no set members are carried over from earlier rows.
    scalarizeRowIndexed(pool, state, codestart, frame, framelength, stage, property, rndflag, status,
                        nullptr);
}

void scalarizeRowIndexed(std::int32_t* pool, KSMTYPE* state, const std::int32_t* codestart,
                         const std::int32_t* frame, const std::int32_t* framelength,
                         std::int32_t* stage, std::int32_t* property, std::int32_t* rndflag,
                         std::int32_t* status, boundloop::MemberIndex* index) {
    // Declared outside the try because the outputs below are written from it even after an
    // exception.
    rowscal::RowResult out;
    // A negative length counts as an empty frame: -3 gives 0.
    const std::int32_t len = std::max(0, *framelength);
    try {
        const std::vector<std::int32_t> copy(frame, frame + len);
        StoreSink sink(pool, state);
        *status = rowscal::walkRow(pool, state, *codestart, copy, sink, rowscal::Variant::Store,
                                   true, out, index);
    } catch (...) {
        *status = rowscal::NO_MEMORY;
    }
    *stage = out.stage;
    *property = out.property;
    *rndflag = out.rndflag;
    rowscal::publishResult(state, out);
    rowscal::writeTrace(state, out.trace);
}
