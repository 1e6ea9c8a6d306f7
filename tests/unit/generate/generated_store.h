// Generating a model and keeping what it left in the scalar store, to compare one
// generation with another.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/test_host.h"
#include "engine/compiler/generation_driver.h"
#include "engine/core/model_text.h"
#include "engine/generate/scalar_store.h"
#include "engine/solver/model_readback.h"
#include "eval/eval_session.h"

// What a generation produced: counts, the scalar store and the column order.
struct GeneratedStore {
    // The counts and positions are plain copies of session fields. The vectors own their elements,
    // so a kept result stays valid when the next generation replaces the store it was read from.
    std::int32_t rows = 0, columns = 0, fixed = 0, objBeg = 0, objLen = 0;
    std::vector<std::int32_t> words, beg, len, columnVars;
    std::vector<double> constants;
    // Comparison is exact for the doubles too: two thread counts have to give identical constants,
    // not merely close ones.
    bool operator==(const GeneratedStore&) const = default;
};

// The model as the solver library holds it after a generation without tracing (which
// the long-loop and long-row paths need), read back entry by entry.
struct LoadedModel {
    std::int32_t rows = 0, vars = 0;
    std::vector<std::int32_t> rowStart, cols, types, columnVars;
    std::vector<double> coefs, rhs, costs;
    bool operator==(const LoadedModel&) const = default;
};

class StoreGeneration : public ::testing::Test {
protected:
    evaltest::Session s;
    KSMTYPE& st = s.s();

    // TearDown runs before the fixture's members are destroyed, so the session is still alive when
    // its scalar store is released.
    void TearDown() override { RLSSCALARINS(s.pool(), s.state()); }

    void run(const std::string& text, std::int32_t threads, std::int32_t trace) {
        // The same text is generated repeatedly with different thread counts, so each run has to
        // be a real generation. A skipped one would compare a result with itself.
        st.OPTIONCOPIES.MREGEN = 2;
        st.OPTIONCOPIES.NTHRDS = threads;
        st.TRACELEVEL = trace;
        std::int32_t n = static_cast<std::int32_t>(text.size());
        LOADMODEL(s.pool(), s.state(), text.c_str(), &n);
        std::int32_t nsub = 0, compiled = 0, skip = 0, mode = 0;
        // A result of -1 means success. This is an EXPECT, so after a failure the callers still go
        // on to read the session's fields.
        EXPECT_EQ(GENMODEL(s.pool(), s.state(), &nsub, nullptr, &compiled, &skip, &mode), -1)
            << testhost::output();
    }

    GeneratedStore generate(const std::string& text, std::int32_t threads) {
        run(text, threads, 1);  // tracing keeps the store to compare
        GeneratedStore g;
        g.rows = st.LASTGENROW;
        g.columns = st.COLCOUNT;
        g.fixed = st.GENBASE;
        g.objBeg = st.SCOBJBEG;
        g.objLen = st.SCOBJLEN;
        if (const std::int32_t* w = heapElems<std::int32_t>(st.SCINSTR)) g.words.assign(w, w + st.SCINSCOUNT);
        if (const double* c = heapElems<double>(st.SCNUMBERS)) g.constants.assign(c, c + st.SCNUMCOUNT);
        // Leaves out the fixed rows and the objective row, if there is one, and adds the dummy row
        // count. With 25 rows, 12 of them fixed, an objective and no dummy row, 25 - 12 - 1 + 0
        // gives 12 entries.
        const std::int32_t m = st.LASTGENROW - st.GENBASE - (st.OBJROW > 0 ? 1 : 0) + st.SCDUMMYROW;
        for (std::int32_t i = 0; i < m; ++i) {
            g.beg.push_back(heapElems<std::int32_t>(st.SCROWBEG)[i]);
            g.len.push_back(heapElems<std::int32_t>(st.SCROWLEN)[i]);
        }
        const std::int32_t* map = s.at<std::int32_t>(st.COLVARMAP);
        g.columnVars.assign(map, map + st.NUMVARSTOTAL);
        return g;
    }

    LoadedModel generateLoaded(const std::string& text, std::int32_t threads) {
        run(text, threads, 0);
        LoadedModel m;
        EXPECT_EQ(ensureReadBack(s.pool(), s.state()), 0);
        m.rows = st.RBROWS;
        m.vars = st.RBVARS;
        const auto* start = s.at<std::int32_t>(st.RBROWSTART);
        // Positions count from 1, and the last one lies just past the final entry. Two rows with
        // 16 entries, the objective's included, have four positions ending in 17, so 17 - 1 gives
        // the entry count.
        m.rowStart.assign(start, start + m.rows + 2);
        const std::int32_t entries = m.rowStart.back() - 1;
        const auto* cols = s.at<std::int32_t>(st.RBCOLS);
        // There are two integers per entry here, against one coefficient per entry below.
        m.cols.assign(cols, cols + 2 * entries);
        const auto* coefs = s.at<double>(st.RBCOEFS);
        m.coefs.assign(coefs, coefs + entries);
        const auto* rhs = s.at<double>(st.RBRHS);
        m.rhs.assign(rhs, rhs + m.rows);
        const auto* types = s.at<std::int32_t>(st.RBROWTYPE);
        m.types.assign(types, types + m.rows);
        const auto* costs = s.at<double>(st.RBCOST);
        m.costs.assign(costs, costs + m.vars);
        const std::int32_t* map = s.at<std::int32_t>(st.COLVARMAP);
        m.columnVars.assign(map, map + st.NUMVARSTOTAL);
        return m;
    }

    // The model loaded on one thread, after checking that each of `threads` loads the same.
    LoadedModel loadedAlikeOn(const std::string& text, std::initializer_list<std::int32_t> threads) {
        // The one-thread result is the reference. It is held in its own vectors, so the later
        // generations in the same session cannot change it.
        const LoadedModel one = generateLoaded(text, 1);
        for (std::int32_t n : threads) EXPECT_TRUE(generateLoaded(text, n) == one) << n << " threads";
        return one;
    }
};
