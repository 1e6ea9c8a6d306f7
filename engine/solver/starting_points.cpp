/*
 * Hands the solver library three optional extras for the model it has already loaded: a starting
 * point, branching priorities and a row-to-block map. Each routine asks the library for the
 * model's dimensions, then fills arrays in the library's zero-based order from the engine's
 * one-based pool tables, allowing for GENBASE, after which the generated rows and columns begin.
 * PASSSTART shows its own error message, while LOADPRIORITIES and LOADBLOCKS record the failure
 * and return status 2.
 */
#include "engine/solver/starting_points.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/messages/errmsh.h"
#include "engine/messages/message_format.h"
#include "engine/solver/solver_call_layer.h"

namespace {

constexpr std::int32_t kNameRoom = 800;

// The loaded model's column and row counts; the library's code.
std::int32_t dimensions(KSMTYPE* state, std::int32_t& nvars, std::int32_t& ncons) {
    std::array<std::int32_t, 8> rest{};
    nvars = ncons = 0;
    return ZSGETDIMENSIONS(&state->ZSMODELHANDLE, &nvars, &ncons, &rest[0], &rest[1], &rest[2],
                           &rest[3], &rest[4], &rest[5], &rest[6], &rest[7]);
}

// The name of variable or row k, trailing blanks cut.
template <class Namer>
std::string objectName(std::int32_t* pool, KSMTYPE* state, std::int32_t k, Namer namer) {
    // len goes in as the room and is read back as the length, so it is clamped before the resize
    // in case namer leaves a value outside the buffer.
    std::string text(kNameRoom, ' ');
    std::int32_t len = kNameRoom;
    namer(pool, state, &k, text.data(), &len);
    text.resize(static_cast<std::size_t>(std::clamp(len, 0, kNameRoom)));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

void traceLine(KSMTYPE* state, const std::string& line) {
    PUTLINE(state, &state->CUROUTPUT, line.c_str(), static_cast<std::int32_t>(line.size()));
}

}  // namespace

extern "C" void PASSSTART(std::int32_t* pool, KSMTYPE* state, std::int32_t* status) {
    *status = 0;
    std::int32_t form = state->OPTIONCOPIES.IPSTRT;
    const bool integers = state->INTVARCOUNT > 0;
    // Form 9 chooses by model: 8 with integer variables, 7 without.
    if (form == 9) form = integers ? 8 : 7;
    if (form <= 0 || form > 8) return;
    // Every kind of model takes the current values (initial values or the last solution)
    // as its start: a nonlinear solver's local optimum depends on where it begins.
    std::int32_t n = 0, rows = 0;
    // A model without columns, or a failed query, ends quietly with status 0 and no starting
    // point.
    if (dimensions(state, n, rows) != 0 || n < 1) return;
    // Columns the library has beyond COLCOUNT have no engine variable. With n 12 and COLCOUNT 10,
    // extra is 2 and the loop below covers columns 1 to 10.
    const std::int32_t extra = std::max(n - state->COLCOUNT, 0);
    const std::int32_t m = state->COLCOUNT;
    // Forms 1 and 2 pass the whole point, the others a list of values and their columns.
    const bool allColumns = form == 1 || form == 2;
    // Zero filling matters for forms 1 and 2: the loop does not reach the extra columns, which
    // keep 0.
    std::vector<double> all(allColumns ? static_cast<std::size_t>(n) : 0, 0.0), values;
    std::vector<std::int32_t> indexes;
    if (!allColumns) {
        values.reserve(static_cast<std::size_t>(n));
        indexes.reserve(static_cast<std::size_t>(n));
    }
    const bool integerOnly = form == 5 || form == 6 || form == 8;
    const bool whole = form == 4 || form == 6 || form == 8;
    const std::int32_t* colVar = blockPtr<std::int32_t>(pool, state, state->COLVARMAP) + state->GENBASE;
    const double* current = blockPtr<double>(pool, state, state->VARVALUES);
    const std::int32_t* isInt = blockPtr<std::int32_t>(pool, state, state->VARINTBLK);
    for (std::int32_t j = 1; j <= n - extra; ++j) {
        const std::int32_t v = j <= m ? colVar[j - 1] : 0;
        const double value = v >= 1 && v <= state->VARCOUNT ? current[v - 1] : 0.0;
        if (allColumns) all[static_cast<std::size_t>(j - 1)] = value;
        // The range test must come first, because isInt is read at v - 1.
        if (integerOnly && (v < 1 || v > state->VARCOUNT || isInt[v - 1] == 0)) continue;
        if (!allColumns) {
            // Truncation is toward zero: 2.7 is passed as 2 and -2.7 as -2.
            values.push_back(whole ? std::trunc(value) : value);
            indexes.push_back(j - 1);
        }
        if (state->TRACELEVEL > 0) {
            std::string name = std::to_string(j);
            if (v >= 1 && v <= state->VARCOUNT) name = objectName(pool, state, v, VARNAME);
            const std::string line = " PASSING POINT: " + name + "   " + std::to_string(value);
            PUTLINE(state, &state->CUROUTPUT, line.c_str(), static_cast<std::int32_t>(line.size()));
        }
    }
    // Forms 3 and 4 list the last column with 0; forms 1 and 2 also pass here, but their calls use
    // only the full array.
    if (extra > 0 && form <= 4) {
        values.push_back(0.0);
        indexes.push_back(n - 1);
    }
    std::int32_t count = static_cast<std::int32_t>(values.size());
    const std::int64_t* model = &state->ZSMODELHANDLE;
    std::int32_t rc = 0;
    switch (form) {
    case 1: rc = ZSLOADVARSTARTPOINT(model, all.data()); break;
    case 2: rc = ZSLOADMIPVARSTARTPOINT(model, all.data()); break;
    case 3:
    case 5: rc = ZSLOADVARSTARTPOINTPARTIAL(model, &count, indexes.data(), values.data()); break;
    case 4:
    case 6: rc = ZSLOADMIPVARSTARTPOINTPARTIAL(model, &count, indexes.data(), values.data()); break;
    default: rc = ZSLOADPRIMALSTARTPOINT(model, &count, indexes.data(), values.data()); break;
    }
    // A refused start is shown as error 191 but is not fatal: *status stays 0, so the caller sees
    // no failure.
    if (rc != 0) {
        recordLibraryFailure(state, rc, "ZSloadPrimalStartPoint");
        std::int32_t msg = 191;
        ERRMSH(pool, state, &msg);
    }
}

extern "C" void LOADPRIORITIES(std::int32_t* pool, KSMTYPE* state, std::int32_t* status) {
    if (state->PRIORCOUNT < 1) return;
    std::int32_t n = 0, rows = 0;
    if (const std::int32_t rc = dimensions(state, n, rows)) {
        recordLibraryFailure(state, rc, "ZSgetDimensions");
        *status = 2;
        return;
    }
    std::vector<std::int32_t> priorities(static_cast<std::size_t>(std::max(n, 1)), 0);
    const std::int32_t* vars = blockPtr<std::int32_t>(pool, state, state->PRIORVARS);
    const std::int32_t* prios = blockPtr<std::int32_t>(pool, state, state->PRIORVALUES);
    const std::int32_t* pos = blockPtr<std::int32_t>(pool, state, state->VARCOLPOS);
    for (std::int32_t e = 1; e <= state->PRIORCOUNT; ++e) {
        const std::int32_t v = vars[e - 1];
        if (v < 1 || v > state->VARCOUNT) continue;
        // With GENBASE 100, position 103 is column 3 and fills element 2. Variables outside the
        // generated columns are passed over, columns without an entry keep priority 0, and a
        // variable listed twice ends with its last value.
        const std::int32_t c = pos[v - 1] - state->GENBASE;
        if (c >= 1 && c <= std::min(state->COLCOUNT, n))
            priorities[static_cast<std::size_t>(c - 1)] = prios[e - 1];
    }
    if (const std::int32_t rc = ZSLOADVARPRIORITIES(&state->ZSMODELHANDLE, priorities.data())) {
        recordLibraryFailure(state, rc, "ZSloadVarPriorities");
        *status = 2;
        return;
    }
    *status = 0;
}

extern "C" void LOADBLOCKS(std::int32_t* pool, KSMTYPE* state, std::int32_t* status) {
    *status = 0;
    std::int32_t n = 0, r = 0;
    if (const std::int32_t rc = dimensions(state, n, r)) {
        recordLibraryFailure(state, rc, "ZSgetDimensions");
        *status = 2;
        return;
    }
    std::vector<std::int32_t> rowBlocks(static_cast<std::size_t>(std::max(r, 0)) + 1, 0);
    std::int32_t largest = 0;
    // Without generated rows or block data, every row stays in block 0 and the structure is still
    // passed, with BLOCKCOUNT 1.
    if (state->BLOCKROWCOUNT > 0 && state->LASTGENROW > state->GENBASE) {
        const std::int32_t* order = blockPtr<std::int32_t>(pool, state, state->ROWORDER);
        const std::int32_t* block = blockPtr<std::int32_t>(pool, state, state->ROWBLOCK);
        // The solver library's row 0 is the placeholder row when the model has one.
        std::int32_t api = state->SCDUMMYROW - 1;
        // api is raised before use: SCDUMMYROW 1 puts the first constraint at library row 1, 0
        // puts it at row 0. The objective is skipped before the increment and so takes no library
        // row.
        for (std::int32_t k = state->GENBASE + 1; k <= state->LASTGENROW; ++k) {
            std::int32_t g = order[k - 1];
            if (g == state->OBJROW) continue;
            ++api;
            // Stops once the library's own row count is used up, which keeps the index inside
            // rowBlocks.
            if (api >= r) break;
            const std::int32_t b = block[g - 1];
            rowBlocks[static_cast<std::size_t>(api)] = b;
            largest = std::max(largest, b);
            if (state->TRACELEVEL > 1)
                traceLine(state, " ASSIGN ROW: " + objectName(pool, state, g, ROWNAME) +
                                     " TO BLOCK: " + std::to_string(b) +
                                     " API ROW INDEX: " + std::to_string(api));
        }
    }
    // Block numbers start at 0, so a largest block of 3 makes four blocks. The count is stored
    // before the load and is not taken back if the load fails.
    state->BLOCKCOUNT = largest + 1;
    std::vector<std::int32_t> colBlocks(static_cast<std::size_t>(std::max(n, 1)), 0);
    const std::int32_t byRows = 0;
    if (const std::int32_t rc = ZSLOADBLOCKSTRUCTURE(&state->ZSMODELHANDLE, &state->BLOCKCOUNT,
                                                     rowBlocks.data(), colBlocks.data(), &byRows)) {
        recordLibraryFailure(state, rc, "ZSloadBlockStructure");
        *status = 2;
    }
}
