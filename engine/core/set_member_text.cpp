/*
 * Flattens a set into one separator-delimited text block and reports set sizes. STREAMSET walks
 * the members in order, turns each index tuple into primitive member names and appends them
 * through TextBlock, which owns the growth of the pool block. The handle can change while the
 * block grows, so it goes back to the caller on success and on failure alike. Both entry points
 * read the member count as it stands and compute no set.
 */
#include "engine/core/set_member_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/core/output_channels.h"
#include "engine/core/model_arrays.h"
#include "engine/core/pool.h"
#include "engine/core/set_tables.h"

namespace {

constexpr std::int32_t kFirstRoom = 1024;

// The character block being filled; grown by doubling, 1024 characters at least.
class TextBlock {
  public:
    // A handle without a live block becomes 0, so the first resize creates one; an existing block
    // is overwritten from its start.
    TextBlock(std::int32_t* pool, KSMTYPE* state, std::int32_t h)
        : pool_(pool), state_(state), h_(settab::holds(state, h) ? h : 0) {}

    // Makes room for `more` characters and the two that may follow them.
    bool reserve(std::int64_t more) {
        // BLKSIZE counts 4-byte words, hence the factor. With 1000 characters written and 30 more
        // wanted, 1032 does not fit in 1024, so the block grows to 2064.
        const std::int64_t room = h_ > 0 ? state_->BLKSIZE[h_] * 4 : 0;
        if (length_ + more + 2 < room) return true;
        return resize(std::max<std::int64_t>(2 * (length_ + more + 2), kFirstRoom));
    }
    void append(std::string_view text) {
        // The address is looked up on every call because a resize may have moved the block.
        std::memcpy(blockPtr<char>(pool_, state_, h_) + length_, text.data(), text.size());
        length_ += static_cast<std::int64_t>(text.size());
    }
    bool resize(std::int64_t n) {
        if (n > GROWLIMIT) return false;
        std::int32_t type = BT_CHAR;
        auto size = static_cast<std::int32_t>(n);
        std::int32_t status = 0;
        SETBLK(&type, &size, pool_, state_, &h_, &status);
        return status == 0;
    }
    std::int32_t handle() const { return h_; }
    std::int64_t length() const { return length_; }
    const char* text() const { return blockPtr<char>(pool_, state_, h_); }

  private:
    std::int32_t* pool_;
    KSMTYPE* state_;
    std::int32_t h_;
    std::int64_t length_ = 0;
};

void trace(KSMTYPE* state, std::string_view text) {
    std::string_view heading = "STREAMSET OUTPUT:";
    PUTLINE(state, &state->CUROUTPUT, heading.data(), static_cast<std::int32_t>(heading.size()));
    // A width of at least 1 keeps the loop below advancing; 200 characters at width 80 print as
    // 80, 80 and 40.
    const auto width = static_cast<std::size_t>(
        std::clamp(state->OPTIONCOPIES.LINLEN, 1, static_cast<std::int32_t>(KSM_TEXTLEN)));
    for (std::size_t at = 0; at < text.size(); at += width) {
        const std::string_view line = text.substr(at, width);
        PUTLINE(state, &state->CUROUTPUT, line.data(), static_cast<std::int32_t>(line.size()));
    }
}

}  // namespace

extern "C" {

void STREAMSET(std::int32_t* pool, KSMTYPE* state, std::int32_t* q, const char* separator,
               std::int32_t* h, std::int32_t* len, std::int32_t* status) {
    *len = 0;
    if (!settab::isSet(state, *q)) {
        *status = 2;
        return;
    }
    TextBlock block(pool, state, *h);
    const std::string_view sep(separator, 1);
    const std::int32_t n = settab::count(pool, state, *q);
    const std::int32_t d = settab::dimension(pool, state, *q);
    std::array<std::int32_t, settab::MAXDIM + 1> tuple{};
    for (std::int32_t k = 1; k <= n; ++k) {
        settab::memberTuple(pool, state, *q, k, tuple.data());
        for (std::int32_t j = 1; j <= d; ++j) {
            const std::int32_t p = settab::positionSet(pool, state, *q, j);
            // Tuple entries count from 1 within their primitive set: with first = 11, entry 3 is
            // name 13 of the member-name table.
            const std::int32_t first = settab::get(pool, state, &KSMTYPE::SETMEMBERSTART, p);
            // The name is copied: growing the block may move the name table.
            const std::string name(settab::memberName(pool, state, first + tuple[j - 1] - 1));
            if (!block.reserve(static_cast<std::int64_t>(name.size()))) {
                *h = block.handle();
                *status = 1;
                return;
            }
            block.append(name);
            // Positions are not grouped by member: (a,x) and (a,y) with a comma give "a,x,a,y,".
            block.append(sep);
        }
    }
    // For a set without members this is the call that creates the block.
    if (!block.reserve(0)) {
        *h = block.handle();
        *status = 1;
        return;
    }
    block.append(std::string_view("", 1));
    block.resize(block.length());
    *h = block.handle();
    *len = static_cast<std::int32_t>(block.length());
    // The trace leaves out the closing NUL.
    if (state->TRACELEVEL > 0)
        trace(state, std::string_view(block.text(), static_cast<std::size_t>(block.length() - 1)));
    *status = 0;
}

std::int32_t SETLEN1(std::int32_t* pool, KSMTYPE* state, std::int32_t* q) {
    if (!settab::isSet(state, *q)) return 0;
    return std::max(1, settab::count(pool, state, *q));
}

}  // extern "C"
