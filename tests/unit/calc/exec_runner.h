// Runs hand-written instruction code through XECUTES_P in either mode and keeps every
// output of the run, for the tests of the executor's frame and core operations.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/test_host.h"
#include "engine/calc/error_state.h"
#include "engine/calc/executor.h"
#include "engine/core/accessors.h"
#include "eval/eval_session.h"

namespace exectest {

using evaltest::Code;
using evaltest::Session;

struct Outcome {
    std::int32_t errnum = 0, failed = 0, numdef = 0, objective = 0, undecided = 0;
    std::int32_t rowName = 0, line = 0, last = 0;
    double result = 0;
    ERRSTATERECORD record{};
    std::string output;
    // Model mode: the ten work arrays as the run left them (entries 1..32 read back).
    std::array<std::vector<std::int32_t>, 10> work;
};

struct Options {
    bool calc = true;
    std::int32_t pass = 1;
    // Model mode: a mark array and list over the session's variables.
    bool marks = false;
};

// Runs words first..last of CODEBLOCK.
inline Outcome runRange(Session& s, std::int32_t first, std::int32_t last, Options o = {}) {
    testhost::clear();
    std::int32_t mode = o.calc ? -1 : 0, option = o.pass;
    Outcome r;
    r.last = last;
    std::int64_t marks = 0, list = 0;
    if (o.marks) {
        const std::int32_t type = BT_INT;
        std::int32_t n = s.s().VARCOUNT + 1, st = 0;
        ALLOCARRAY(&type, &n, &marks, &st);
        n = s.s().VARCOUNT + 1;
        ALLOCARRAY(&type, &n, &list, &st);
        std::memset(reinterpret_cast<void*>(marks), 0, static_cast<std::size_t>(n) * 4);
    }
    std::array<std::int64_t, 10> w{};
    CLEARERRSTATE(&r.record);
    XECUTES_P(s.pool(), s.state(), s.pool(), &first, &r.last, &mode, &r.failed, &r.numdef,
              &marks, &list, &r.objective, &r.undecided, &option, &r.result, &r.rowName, &w[0],
              &w[1], &w[2], &w[3], &w[4], &w[5], &w[6], &w[7], &w[8], &w[9], &r.line, &r.record,
              &r.errnum);
    for (std::size_t k = 0; k < w.size(); ++k) {
        if (w[k] == 0) continue;
        const auto* words = reinterpret_cast<const std::int32_t*>(w[k]);
        r.work[k].assign(words, words + 32);
        FREEALLOC(&w[k]);
    }
    FREEALLOC(&marks);
    FREEALLOC(&list);
    r.output = testhost::output();
    return r;
}

inline Outcome run(Session& s, const Code& c, Options o = {}) {
    const std::int32_t first = s.load(c);
    return runRange(s, first, s.s().NUMINS, o);
}

// A calc assignment target = value, as the compiler writes it.
inline Code assign(std::int32_t target, const Code& value) {
    Code c;
    c.op(OP_BEGROW).var(target).append(value).op(OP_SUB).op(OP_ENDROW, ROW_EQ);
    return c;
}

inline Code number(double x) { return Code().num(x); }

}  // namespace exectest
