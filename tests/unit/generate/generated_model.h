// A generated model for the tests of the scalar-model side: a pool session with columns,
// rows in ROWORDER, a solver environment, and a row scalariser that writes fixed rows.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/generate/scalar_code.h"
#include "engine/generate/scalar_store.h"
#include "engine/solver/solver_call_layer.h"
#include "eval/eval_session.h"

namespace gentest {

// One postfix item of a row: a constant, a 0-based column or an instruction code.
struct Item {
    enum Kind { Num, Var, Op } kind;
    // Columns and instruction codes are kept as doubles as well; a 32-bit integer survives that
    // exactly and is cast back when written.
    double value;
};
inline Item num(double x) { return {Item::Num, x}; }
// Counts from 0, unlike bounds() and integer(): var(0) is the column of engine variable 1.
inline Item var(std::int32_t j) { return {Item::Var, static_cast<double>(j)}; }
inline Item op(std::int32_t code) { return {Item::Op, static_cast<double>(code)}; }

// The rows the fake scalariser writes, by engine row.
inline std::map<std::int32_t, std::vector<Item>>& rowItems() {
    // One map serves the whole program, so two Model objects alive together would share their
    // rows.
    static std::map<std::int32_t, std::vector<Item>> rows;
    return rows;
}

// Appends one row's words and constants to the store as the row scalariser does.
inline std::int32_t writeRow(std::int32_t* pool, KSMTYPE* state, const std::vector<Item>& items) {
    // Two words open the row and each item is counted as two, so three items reserve 8. The room
    // must be there first, because appendScalarWord reports no status.
    std::int32_t room = 2 + 2 * static_cast<std::int32_t>(items.size()), status = 0;
    RESERVESCALARINS(pool, state, &room, &status);
    if (status != 0) return status;
    appendScalarWord(state, scode::MARKER);
    appendScalarWord(state, scode::ROW_MARK);
    for (const Item& it : items) {
        if (it.kind == Item::Num) {
            appendScalarWord(state, scode::PUSHNUM);
            APPENDSCALARNUM(pool, state, &it.value, &status);
            if (status != 0) return status;
        } else if (it.kind == Item::Var) {
            appendScalarWord(state, scode::PUSHVAR);
            appendScalarWord(state, static_cast<std::int32_t>(it.value));
        } else {
            appendScalarWord(state, static_cast<std::int32_t>(it.value));
        }
    }
    return 0;
}

// A row that was never given items gets an empty entry from the map lookup and is written as its
// two opening words alone.
inline void fakeScalariser(std::int32_t* pool, KSMTYPE* state, std::int32_t* row, std::int32_t*,
                           std::int32_t* property, std::int32_t* rnd, std::int32_t* status) {
    *property = 0;
    *rnd = 0;
    *status = writeRow(pool, state, rowItems()[*row]);
}

// Construct it, describe the rows, bounds and integer columns, run the code under test, then call
// solve(). The solver model starts out new, and row() by itself adds nothing to it.
class Model {
public:
    // nv columns (engine variables 1..nv, bounds 0..+inf, continuous), nr rows.
    Model(std::int32_t nv, std::int32_t nr) {
        // Drops the rows an earlier Model left in the shared map.
        rowItems().clear();
        auto& st = s.s();
        // Block sizes are raised to at least 1, while the counts below keep the true number, which
        // may be 0.
        s.variables(std::max(nv, 1));
        st.COLCOUNT = nv;
        st.NUMVARSTOTAL = nv;
        st.COLVARMAP = s.block(BT_INT, std::max(nv, 1));
        st.VARCOLPOS = s.block(BT_INT, std::max(nv, 1));
        // Columns and variables map one to one. The stored numbers count from 1, the arrays from
        // 0.
        for (std::int32_t v = 1; v <= nv; ++v) {
            s.at<std::int32_t>(st.COLVARMAP)[v - 1] = v;
            s.at<std::int32_t>(st.VARCOLPOS)[v - 1] = v;
            s.at<double>(st.VARUPPERBLK)[v - 1] = st.BOUNDLIMIT;
        }
        st.ROWORDER = s.block(BT_INT, std::max(nr, 1));
        st.ROWPOS = s.block(BT_INT, std::max(nr, 1));
        st.ROWTYPECODES = s.block(BT_INT, std::max(nr, 1));
        for (std::int32_t r = 1; r <= nr; ++r) {
            s.at<std::int32_t>(st.ROWORDER)[r - 1] = r;
            s.at<std::int32_t>(st.ROWPOS)[r - 1] = r;
        }
        // Generated rows stand at positions GENBASE + 1 to LASTGENROW, here 1 to nr.
        st.GENBASE = 0;
        st.LASTGENROW = nr;
        std::int32_t product = 0, rc = 0;
        // The environment has to exist before NEWSOLVERMODEL. Failures are reported with EXPECT,
        // as ASSERT cannot be used in a constructor.
        st.ZSENVHANDLE = ZSCREATEENVPRODCODE(&rc, &product);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(NEWSOLVERMODEL(&st), 0);
    }
    ~Model() {
        // Runs while the session still exists, since members are destroyed after this body. The
        // solver model goes before its environment, and a handle of 0 is skipped.
        RLSSCALARINS(s.pool(), s.state());
        FREECONPROP(s.state());
        if (s.s().ZSMODELHANDLE != 0) ZSDELETEMODEL(&s.s().ZSMODELHANDLE);
        if (s.s().ZSENVHANDLE != 0) ZSDELETEENV(&s.s().ZSENVHANDLE);
    }
    // A copy would release the same handles a second time.
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    void row(std::int32_t r, std::int32_t typeCode, std::vector<Item> items) {
        s.at<std::int32_t>(s.s().ROWTYPECODES)[r - 1] = typeCode;
        rowItems()[r] = std::move(items);
    }
    void bounds(std::int32_t v, double lo, double hi) {
        s.at<double>(s.s().VARLOWERBLK)[v - 1] = lo;
        s.at<double>(s.s().VARUPPERBLK)[v - 1] = hi;
    }
    void integer(std::int32_t v) { s.at<std::int32_t>(s.s().VARINTBLK)[v - 1] = 1; }
    // Starts out as p itself, so another value shows that the rows were reordered.
    std::int32_t order(std::int32_t p) { return s.at<std::int32_t>(s.s().ROWORDER)[p - 1]; }

    std::vector<double> solve(std::int32_t* modelStatus = nullptr) {
        std::int32_t method = 0, status = 0, nv = 0, nc = 0, d[8] = {};
        EXPECT_EQ(ZSOPTIMIZE(&s.s().ZSMODELHANDLE, &method, &status), 0);
        if (modelStatus != nullptr) *modelStatus = status;
        // The length of the result comes from the solver model; the other counts are fetched and
        // ignored. Without columns the vector still has one element.
        ZSGETDIMENSIONS(&s.s().ZSMODELHANDLE, &nv, &nc, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5],
                        &d[6], &d[7]);
        std::vector<double> x(static_cast<std::size_t>(std::max(nv, 1)));
        EXPECT_EQ(ZSGETPRIMALSOLUTION(&s.s().ZSMODELHANDLE, x.data()), 0);
        return x;
    }

    evaltest::Session s;
};

}  // namespace gentest
