// An initialised state block on the heap with a pool registered to it, and the few
// helpers most engine tests lay their tables out with.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/test_host.h"
#include "engine/core/ksmtype.h"
#include "engine/core/model_release.h"
#include "engine/core/pool.h"
#include "engine/core/state_init.h"
#include "engine/core/symbol_tables.h"

namespace testsupport {

class EngineSession {
public:
    // bytes: the pool's size. Collected output starts empty.
    explicit EngineSession(std::int64_t bytes)
        : state_(std::make_unique<KSMTYPE>()),
          storage_(static_cast<std::size_t>(bytes / 8 + 1), 0) {
        INIT(state_.get());
        KESMHEAPSZ(state_.get(), &bytes);
        INTMEM(pool(), state_.get());
        testhost::clear();
    }
    // What a test generated lives partly outside the pool (heap work arrays): release it
    // as the end of a session does, so leak checking sees only real leaks.
    ~EngineSession() {
        if (state_ && !storage_.empty()) RLSCOMPANDGEN(pool(), state_.get());
    }
    // A copy's state would describe another session's words; a move keeps both together.
    EngineSession(const EngineSession&) = delete;
    EngineSession& operator=(const EngineSession&) = delete;
    EngineSession(EngineSession&&) = default;
    EngineSession& operator=(EngineSession&&) = default;

    KSMTYPE* state() { return state_.get(); }
    KSMTYPE& s() { return *state_; }
    std::int32_t* pool() { return reinterpret_cast<std::int32_t*>(storage_.data()); }

    template <class T>
    T* at(std::int32_t h) {
        return blockPtr<T>(pool(), state(), h);
    }

    // A new int32 block holding the values (element 1 first); returns its handle.
    std::int32_t intBlock(const std::vector<std::int32_t>& values) {
        std::int32_t type = BT_INT, n = static_cast<std::int32_t>(values.size()), h = 0,
                     status = -1;
        SETBLK(&type, &n, pool(), state(), &h, &status);
        std::memcpy(at<std::int32_t>(h), values.data(), values.size() * 4);
        return h;
    }

    // Appends a name to the symbol table of a kind; returns its number.
    std::int32_t addName(std::int32_t kind, std::string_view name) {
        SYMTAB& t = s().SYMTABS[kind];
        std::int32_t& count = symbolCount(s(), kind);
        auto len = static_cast<std::int32_t>(name.size());
        std::string buf(name);
        buf.resize(80, ' ');
        std::int32_t status = -1;
        HASHINSERT(pool(), state(), &t.NAMEBLK, &count, &t.NAMECAP, buf.data(), &len, &t.HASHBLK,
                   &t.HSIZE, &status);
        return count;
    }

private:
    std::unique_ptr<KSMTYPE> state_;
    std::vector<std::int64_t> storage_;
};

}  // namespace testsupport
