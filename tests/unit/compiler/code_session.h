// A session for the instruction-code tests: an initialised state block with a pool, an
// empty code block, and the few name tables the listings read.
#pragma once

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/test_host.h"
#include "engine/compiler/instruction_code.h"
#include "engine/core/ksmtype.h"
#include "engine/core/pool.h"
#include "engine/core/state_init.h"
#include "engine/core/symbol_tables.h"

namespace codetest {

class Session {
public:
    explicit Session(std::int64_t bytes = 8'000'000)
        : state_(std::make_unique<KSMTYPE>()), storage_(static_cast<std::size_t>(bytes / 8 + 1), 0) {
        INIT(state_.get());
        KESMHEAPSZ(state_.get(), &bytes);
        INTMEM(pool(), state_.get());
        // Message headers on the screen, not in a dialog.
        state_->OPTIONCOPIES.ERRDLG = 0;
        testhost::clear();
    }
    KSMTYPE* state() { return state_.get(); }
    KSMTYPE& s() { return *state_; }
    std::int32_t* pool() { return reinterpret_cast<std::int32_t*>(storage_.data()); }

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
    std::int32_t intBlock(const std::vector<std::int32_t>& values) {
        std::int32_t type = BT_INT, n = static_cast<std::int32_t>(values.size()), h = 0, status = -1;
        SETBLK(&type, &n, pool(), state(), &h, &status);
        std::memcpy(blockPtr<std::int32_t>(pool(), state(), h), values.data(), values.size() * 4);
        return h;
    }
    // Replaces CODEBLOCK's contents by the words given.
    void setCode(const std::vector<std::int32_t>& words) {
        s().NUMINS = 0;
        icode::emit(pool(), state(), words);
    }
    std::vector<std::int32_t> code() {
        auto w = icode::words(pool(), state());
        return {w.begin(), w.end()};
    }

private:
    std::unique_ptr<KSMTYPE> state_;
    std::vector<std::int64_t> storage_;
};

inline std::vector<std::string> outputLines() {
    std::vector<std::string> lines;
    std::istringstream in(testhost::output());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The two words of an inline double.
inline std::vector<std::int32_t> doubleWords(double x) {
    std::int32_t w[2];
    std::memcpy(w, &x, 8);
    return {w[0], w[1]};
}

}  // namespace codetest
