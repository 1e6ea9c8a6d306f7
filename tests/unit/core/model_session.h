// A fresh engine session with a registered pool, for tests of the model text: load a text,
// read the stored lines back, run commands as an in-memory script.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/engine_session.h"
#include "common/test_host.h"
#include "engine/core/command_input.h"
#include "engine/core/command_processor.h"
#include "engine/core/ksmtype.h"
#include "engine/core/model_text.h"
#include "engine/core/pool.h"

class ModelSession : public ::testing::Test {
protected:
    void SetUp() override {
        session_ = std::make_unique<testsupport::EngineSession>(4 << 20);
        st()->OPTIONCOPIES.ERRDLG = 0;
        testhost::inputLines().clear();
    }
    void TearDown() override { testhost::inputLines().clear(); }

    std::int32_t* pool() { return session_->pool(); }
    KSMTYPE* st() { return session_->state(); }

    void load(std::string_view text, std::int32_t n = -1) {
        const std::string copy(text);
        std::int32_t count = n >= 0 ? n : static_cast<std::int32_t>(copy.size());
        LOADMODEL(pool(), st(), copy.c_str(), &count);
    }
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        for (std::int32_t k = 1; k <= st()->NUMLINES; ++k) out.push_back(modelLine(pool(), st(), k));
        return out;
    }
    std::int32_t entry(std::int32_t k) { return blockPtr<std::int32_t>(pool(), st(), st()->LINETAB)[k - 1]; }

    // Runs the lines as an in-memory script; the host answers QUIT once they are used up.
    void run(const std::vector<std::string>& script) {
        testhost::clear();
        testhost::inputLines() = script;
        std::int32_t status = 1;
        DOMEMTAKE(st(), &status);
        ASSERT_EQ(status, 0);
        std::int64_t env = 77;
        COMMND(pool(), st(), &env);
        UNDOMEMTAKE(st());
    }
    const std::string& out() const { return testhost::output(); }

    static std::size_t countOf(const std::string& text, std::string_view piece) {
        std::size_t n = 0;
        for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
        return n;
    }

private:
    std::unique_ptr<testsupport::EngineSession> session_;
};
