/*
 * Hands a generated linear model to the solver library row by row, so the store holds the words of
 * one row at a time. loadLinearProgram empties the store, runs load and cleans up whatever status
 * load returned. load announces the sizes, moves the objective row to the front, then for each row
 * lets the scalariser fill the store and passes on first the row's constants, then its words.
 * SCNUMBASE carries the number of constants already handed over from one row to the next. The
 * library's build call comes last, once the rows are in.
 */
#include "engine/generate/row_wise_load.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/compiler/interrupt_polling.h"
#include "engine/core/accessors.h"
#include "engine/core/host.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/generate/scalar_code.h"
#include "engine/generate/scalar_store.h"
#include "engine/generate/serial_scalarisation.h"
#include "engine/generate/variable_types.h"
#include "engine/messages/message_format.h"
#include "engine/solver/solver_call_layer.h"

namespace {

// Instruction words the buffer may keep between rows, 4,000,000 bytes at four bytes a word;
// without a limit one very long row would hold its memory until the load ends.
constexpr std::int32_t kMaxKeptWords = 1000000;

// A failed library call: its name and code for the caller's message.
std::int32_t libraryFailure(KSMTYPE* state, std::int32_t code, std::string_view name) {
    recordLibraryFailure(state, code, name);
    return 7;
}

// Turns a polled code into the load's status: 1 and 4 give 9, 2 gives 10 and 3 gives 11. Other
// codes give 0, which the row loop takes as leave to go on.
std::int32_t interruptStatus(std::int32_t code) {
    switch (code) {
        case 1:
        case 4:
            return 9;
        case 2:
            return 10;
        case 3:
            return 11;
        default:
            return 0;
    }
}

// The whole load; the caller removes the status-bar item and empties the store.
std::int32_t load(std::int32_t* pool, KSMTYPE* state, RowScalariser scalarise) {
    std::int32_t st = 0;
    BUILDVTYPEARRAY(pool, state, &st);
    if (st == 1) return 1;
    if (st != 0) return 6;

    // Rows GENBASE + 1 to LASTGENROW, less the objective: with GENBASE 10, LASTGENROW 13 and an
    // objective row, m is 2.
    std::int32_t m = state->LASTGENROW - state->GENBASE - (state->OBJROW != 0 ? 1 : 0);
    // A model without constraints or without columns gets one dummy constraint on one dummy
    // variable, so an objective alone (m = 0) is still announced with ncons = 1.
    state->SCDUMMYROW = (m < 1 || state->COLCOUNT < 1) ? 1 : 0;
    std::int32_t ncons = m + state->SCDUMMYROW, nobjs = 1,
                 nvars = state->COLCOUNT + state->SCDUMMYROW;
    std::int64_t* model = &state->ZSMODELHANDLE;
    if (std::int32_t rc = ZSLOADLPINSTROWWISE2(model, &ncons, &nobjs, &nvars, &state->SCVARTYPE,
                                               &state->SCLOWER, &state->SCUPPER))
        return libraryFailure(state, rc, "ZSloadLPInstRowWise");

    std::int32_t work = 0;
    auto* rowOrder = blockPtr<std::int32_t>(pool, state, state->ROWORDER);
    if (state->OBJROW != 0) {
        auto* rowPos = blockPtr<std::int32_t>(pool, state, state->ROWPOS);
        const std::int32_t p = rowPos[state->OBJROW - 1], first = state->GENBASE + 1;
        // Swaps the objective with whichever row is first and keeps ROWPOS the inverse of
        // ROWORDER. With GENBASE 0, row 5 at position 3 and row 2 at position 1 become row 5 at 1
        // and row 2 at 3. The loop below knows the objective by its position, and SETCONPROPS
        // counts on it lying ahead of the constraints.
        if (p > first) {
            const std::int32_t other = rowOrder[first - 1];
            rowOrder[first - 1] = state->OBJROW;
            rowOrder[p - 1] = other;
            rowPos[state->OBJROW - 1] = first;
            rowPos[other - 1] = p;
        }
        state->SCNUMBASE = 0;
    } else {
        // Without an objective row the library gets the constant 0.0 as its objective. That
        // constant takes index 0, so SCNUMBASE starts at 1 for the rows.
        const double zero = 0.0;
        std::int32_t one = 1, sense = 1, two = 2;
        const std::int32_t words[2] = {scode::PUSHNUM, 0};
        if (std::int32_t rc = ZSADDLRWNUMBERS(model, &one, &zero))
            return libraryFailure(state, rc, "ZSaddLRWNumbers");
        if (std::int32_t rc = ZSADDLRWOBJECTIVE(model, &sense, &two, words, &work))
            return libraryFailure(state, rc, "ZSaddLRWobjective");
        state->SCNUMBASE = 1;
    }
    // The dummy constraint goes first, as in the whole-model load and the row names.
    if (state->SCDUMMYROW == 1) {
        std::int32_t two = 2;
        // COLCOUNT is the 0-based index of the variable just past the model's own columns, the
        // dummy one.
        const std::int32_t words[2] = {scode::PUSHVAR, state->COLCOUNT};
        if (std::int32_t rc = ZSADDLRWCONSTRAINT(model, "E", &two, words, &work))
            return libraryFailure(state, rc, "ZSaddLRWconstraint");
    }

    std::int32_t total = state->LASTGENROW - state->GENBASE;
    static constexpr char kText[] = " Generating linear program ...";
    KSBPOST(state, &total, kText);
    for (std::int32_t u = state->GENBASE + 1; u <= state->LASTGENROW; ++u) {
        std::int32_t step = u - state->GENBASE;
        KSBUPDT(&step);
        if (std::int32_t s = interruptStatus(POLLROWPROGRESS(state))) return s;

        state->SCINSCOUNT = 0;
        // SCNUMCOUNT still holds the previous row's count, so the base must grow before the count
        // is cleared. After rows with 3 and 2 constants the next row's first index is 5, or 6 with
        // the zero objective.
        state->SCNUMBASE += state->SCNUMCOUNT;
        state->SCNUMCOUNT = 0;
        // The pool may move while a row is scalarised: read its tables afresh.
        rowOrder = blockPtr<std::int32_t>(pool, state, state->ROWORDER);
        std::int32_t r = rowOrder[u - 1];
        state->ERRINT1 = r;
        const std::int32_t t = blockPtr<std::int32_t>(pool, state, state->ROWTYPECODES)[r - 1];
        std::int32_t stage = 0, property = 0, rnd = 0;
        scalarise(pool, state, &r, &stage, &property, &rnd, &st);
        if (st > 0) return st;
        if (state->SCNUMCOUNT > 0) {
            if (std::int32_t rc = ZSADDLRWNUMBERS2(model, &state->SCNUMCOUNT, &state->SCNUMBERS))
                return libraryFailure(state, rc, "ZSaddLRWNumbers");
        }
        const bool objective = u == state->GENBASE + 1 && state->OBJROW > 0;
        std::int32_t rc = 0;
        if (objective) {
            std::int32_t sense = t == -2 ? 1 : -1;
            rc = ZSADDLRWOBJECTIVE2(model, &sense, &state->SCINSCOUNT, &state->SCINSTR, &work);
        } else {
            const char* type = t == -1 ? "G" : t == 1 ? "L" : "E";
            rc = ZSADDLRWCONSTRAINT2(model, type, &state->SCINSCOUNT, &state->SCINSTR, &work);
        }
        if (rc == 2054) {
            std::memset(state->ERRFILE, ' ', KSM_TEXTLEN);
            state->ERRFILE[KSM_TEXTLEN] = '\0';
            std::int32_t len = KSM_TEXTLEN;
            ROWNAME(pool, state, &r, state->ERRFILE, &len);
            state->ERRFILE[std::clamp(len, 0, KSM_TEXTLEN)] = '\0';
            return 8;
        }
        // For the objective these two codes fall through to the general library failure, status 7.
        if (!objective && (rc == 11 || rc == 2019)) {
            state->ERRINT1 = r;
            return 16;
        }
        if (rc != 0)
            return libraryFailure(state, rc, objective ? "ZSaddLRWobjective" : "ZSaddLRWconstraint");
        // The row has been passed on and the next one starts at word 0, so cutting the buffer
        // loses nothing. If the cut fails, SCINSCAP goes on describing the larger array and the
        // load continues.
        if (state->SCINSCAP > kMaxKeptWords) {
            if (state->TRACELEVEL > 0) {
                const std::string line = " TRIM BACK MAX INS FROM: " +
                                         std::to_string(state->SCINSCAP) + " TO: " +
                                         std::to_string(kMaxKeptWords);
                PUTLINE(state, &state->CUROUTPUT, line.c_str(),
                        static_cast<std::int32_t>(line.size()));
                PRINTB();
            }
            std::int32_t type = 2, n = kMaxKeptWords, s = 0;
            ALLOCARRAY(&type, &n, &state->SCINSTR, &s);
            if (s == 0) state->SCINSCAP = n;
        }
    }
    if (std::int32_t rc = ZSBUILDLRWMODEL(model)) return libraryFailure(state, rc, "ZSbuildLRWModel");
    return 0;
}

}  // namespace

void loadLinearProgram(std::int32_t* pool, KSMTYPE* state, std::int32_t* status,
                       RowScalariser scalarise) {
    RLSSCALARINS(pool, state);
    FREECONPROP(state);
    *status = load(pool, state, scalarise);
    // Reached on failure too, even when load returned before posting the status bar. The release
    // below leaves SCDUMMYROW and the property pairs alone, and SETCONPROPS needs both.
    KSBREMV();
    RLSSCALARINS(pool, state);
}

extern "C" void LOADLINPROG(std::int32_t* pool, KSMTYPE* state, std::int32_t* status) {
    loadLinearProgram(pool, state, status, SCALARIZEONEROW);
}
