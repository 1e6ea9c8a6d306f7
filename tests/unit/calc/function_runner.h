// Runs hand-written instruction code through XECUTES_P in calc mode, for the tests of the
// calc functions and statements.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/calc/error_state.h"
#include "engine/calc/executor.h"
#include "engine/core/accessors.h"
#include "eval/eval_session.h"

namespace calctest {

using evaltest::Code;
using evaltest::Session;

struct Run {
    std::int32_t errnum = 0;
    double result = 0;
    ERRSTATERECORD record{};
    std::string output;
};

inline Run run(Session& s, const Code& c) {
    testhost::clear();
    std::int32_t first = s.load(c), last = s.s().NUMINS;
    std::int32_t mode = -1, failed = 0, numdef = 0, c11 = 0, c12 = 0, option = 1, c15 = 0,
                 line = 0;
    std::int64_t marks = 0, list = 0;
    std::array<std::int64_t, 10> w{};
    Run r;
    CLEARERRSTATE(&r.record);
    XECUTES_P(s.pool(), s.state(), s.pool(), &first, &last, &mode, &failed, &numdef, &marks,
              &list, &c11, &c12, &option, &r.result, &c15, &w[0], &w[1], &w[2], &w[3], &w[4],
              &w[5], &w[6], &w[7], &w[8], &w[9], &line, &r.record, &r.errnum);
    for (auto& x : w) FREEALLOC(&x);
    r.output = testhost::output();
    return r;
}

// The code followed by @WRITE of what it left, so that a deferred error is raised and a
// value shows as the statement prints it.
inline Code written(Code c) { return c.op(OP_WRITE, 0); }

}  // namespace calctest
