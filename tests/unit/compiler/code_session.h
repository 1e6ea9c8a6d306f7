// A session for the instruction-code tests: an initialised state block with a pool, an
// empty code block, and the few name tables the listings read.
#pragma once

#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/engine_session.h"
#include "common/test_host.h"
#include "engine/compiler/compile_driver.h"
#include "engine/compiler/instruction_code.h"
#include "engine/core/model_text.h"
#include "engine/core/pool.h"
#include "engine/core/ksmtype.h"

namespace codetest {

class Session : public testsupport::EngineSession {
public:
    explicit Session(std::int64_t bytes = 8'000'000) : EngineSession(bytes) {
        // Message headers on the screen, not in a dialog.
        s().OPTIONCOPIES.ERRDLG = 0;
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
    // Stores the text as the model and compiles it; the collected output starts empty.
    std::int32_t compile(const std::string& text) {
        auto n = static_cast<std::int32_t>(text.size());
        LOADMODEL(pool(), state(), text.c_str(), &n);
        testhost::clear();
        std::int32_t mode = 0;
        return COMPILE(pool(), state(), &mode);
    }
    // Word i (from 1) of a pool block.
    std::int32_t word(std::int32_t handle, std::int32_t i) { return at<std::int32_t>(handle)[i - 1]; }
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
