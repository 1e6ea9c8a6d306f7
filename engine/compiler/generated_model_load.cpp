#include "engine/compiler/generated_model_load.h"

#include <malloc.h>

#include <array>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/compiler/generator_support.h"
#include "engine/compiler/interrupt_polling.h"
#include "engine/core/accessors.h"
#include "engine/core/host.h"
#include "engine/core/model_text.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/core/pool_trim.h"
#include "engine/core/timers.h"
#include "engine/generate/parallel_scalarisation.h"
#include "engine/generate/psd_constraints.h"
#include "engine/generate/row_wise_load.h"
#include "engine/generate/scalar_dumps.h"
#include "engine/generate/scalar_store.h"
#include "engine/generate/stochastic_load.h"
#include "engine/messages/errmsh.h"
#include "engine/messages/message_format.h"
#include "engine/solver/library_failure.h"
#include "engine/solver/model_readback.h"
#include "engine/solver/solver_call_layer.h"
#include "engine/solver/solver_environment.h"
#include "engine/solver/solver_parameters.h"
#include "engine/solver/starting_points.h"
#include "engine/solver/stochastic_checks.h"

namespace {

constexpr std::int32_t LOAD_NUMERIC_ERROR = 2019;
constexpr std::int32_t LOAD_INTERRUPTED = 2023;

constexpr std::array<std::int16_t, 16> kScalarMessages = {0,  85,  85,  85, 77,  175, 191, 235,
                                                          73, 90, 109, 197, 346, 347, 67,  217};

void writeLine(KSMTYPE* state, std::string_view text, bool flush) {
    PUTLINE(state, &state->CUROUTPUT, text.data(), static_cast<std::int32_t>(text.size()));
    if (flush) PRINTB();
}

void show(std::int32_t* pool, KSMTYPE* state, std::int32_t n) { ERRMSH(pool, state, &n); }

// The uniform report of a failed solver-library call.
bool libraryFailure(std::int32_t* pool, KSMTYPE* state, std::string_view routine,
                    std::int32_t code) {
    const std::size_t n = std::min<std::size_t>(routine.size(), KSM_TEXTLEN);
    std::memcpy(state->ERRFILE, routine.data(), n);
    state->ERRFILE[n] = '\0';
    state->ERRINT1 = code;
    show(pool, state, 191);
    return false;
}

bool interrupted(std::int32_t* pool, KSMTYPE* state) {
    const std::int32_t n = interruptMessage(POLLINTERRUPT(state));
    if (n == 0) return false;
    show(pool, state, n);
    return true;
}

template <class T>
T* elems(std::int32_t* pool, const KSMTYPE* state, std::int32_t h) {
    return h > 0 ? blockPtr<T>(pool, state, h) : nullptr;
}

std::int32_t word(std::int32_t* pool, const KSMTYPE* state, std::int32_t h, std::int32_t i) {
    const std::int32_t* a = elems<std::int32_t>(pool, state, h);
    return a != nullptr ? a[i - 1] : 0;
}

// A heap work array that frees itself.
struct HeapArray {
    std::int64_t address = 0;
    bool allocate(std::int32_t type, std::int32_t n) {
        std::int32_t t = type, count = n < 1 ? 1 : n, status = 0;
        ALLOCARRAY(&t, &count, &address, &status);
        return status == 0 && address != 0;
    }
    ~HeapArray() {
        if (address != 0) FREEALLOC(&address);
    }
    HeapArray() = default;
    HeapArray(const HeapArray&) = delete;
    HeapArray& operator=(const HeapArray&) = delete;
};

// The matrix load from the scalar-model store.
bool loadStore(std::int32_t* pool, KSMTYPE* state, std::int32_t constraintRows) {
    HeapArray start;
    const std::int32_t nstart = state->COLCOUNT + state->SCDUMMYROW;
    if (!start.allocate(BT_DOUBLE, nstart)) {
        show(pool, state, 175);
        return false;
    }
    double* x = heapElems<double>(start.address);
    const double* values = elems<double>(pool, state, state->VARVALUES);
    const std::int32_t* columnVar = elems<std::int32_t>(pool, state, state->COLVARMAP);
    const std::int32_t ncols = state->COLCOUNT, base = state->GENBASE;
    // On the threads for a large model: the array is fresh, and its pages are backed where
    // they are written.
#pragma omp parallel for schedule(static) if (nstart > (1 << 16))
    for (std::int32_t j = 1; j <= nstart; ++j) {
        const std::int32_t v = j <= ncols && columnVar != nullptr ? columnVar[base + j - 1] : 0;
        x[j - 1] = (v >= 1 && values != nullptr) ? values[v - 1] : 0.0;
    }
    // The library's copy of the model is the largest allocation of the run: let it take
    // the pages that the generation's released work blocks left behind.
    returnFreePoolPages(pool, state);
    malloc_trim(0);
    std::int32_t code = 100;
    KSBPOST(state, &code, " Generating nonzero matrix ...");
    if (const std::int32_t rc = ZSSETUSERCALC(&state->ZSMODELHANDLE, state); rc != 0)
        return libraryFailure(pool, state, "ZSsetUserCalc", rc);
    std::int32_t startFlag = 1;
    double t0 = 0;
    CLOCKSEC(&t0);
    std::int32_t ncons = state->SCDUMMYROW + constraintRows + state->POSDCOUNT + state->POSDSYMROWS;
    std::int32_t nobjs = 1;
    std::int32_t nvars = state->SCDUMMYROW + state->COLCOUNT - state->RNDVARCOUNT;
    std::int32_t noIndex = 0;
    // A traced run keeps the store to inspect; any other hands it over, and the library
    // gives its pages back as it reads them, so that the two copies are not held at once.
    const bool handOver = state->TRACELEVEL <= 0;
    const auto load = handOver ? ZSLOADNLPCODE3 : ZSLOADNLPCODE2;
    const std::int32_t rc = load(
        &state->ZSMODELHANDLE, &ncons, &nobjs, &nvars, &state->SCNUMCOUNT, &state->SCOBJSENSE,
        &state->SCROWTYPE, &state->SCVARTYPE, &state->SCINSTR, &state->SCINSCOUNT, &noIndex,
        nullptr, &state->SCNUMBERS, &startFlag, &start.address, &state->SCOBJBEG,
        &state->SCOBJLEN, &state->SCROWBEG, &state->SCROWLEN, &state->SCLOWER, &state->SCUPPER);
    if (handOver) RLSSCALARINS(pool, state);
    if (state->TRACELEVEL > 0) {
        double t1 = 0;
        CLOCKSEC(&t1);
        writeLine(state, "Time to generate matrix = " + std::to_string(t1 - t0), true);
    }
    if (interrupted(pool, state)) return false;
    state->SHOWPARSELINE = 0;
    if (rc == 0) return true;
    const std::int32_t h = state->OBJROW != 0 ? 1 : 0;
    if (rc == LOAD_NUMERIC_ERROR) {
        std::int32_t row = 0;
        if (const std::int32_t e = ZSGETERRORROWINDEX(&state->ZSMODELHANDLE, &row); e != 0)
            return libraryFailure(pool, state, "ZSgetRowIndexNumericError", e);
        state->ERRINT1 = row == -1 ? state->OBJROW
                                   : word(pool, state, state->ROWORDER, state->GENBASE + h + row + 1);
        state->LINEMARK = -1;
        show(pool, state, 86);
        return false;
    }
    if (rc == ZSERR_VALUERANGE) {
        // Named as the model names them: the library holds no names of a generated model.
        ValueFault fault;
        if (!readValueFault(state, fault)) return libraryFailure(pool, state, "ZSgetValueFault", rc);
        constexpr std::int32_t room = 200;
        if (fault.row != -2) {
            const std::int32_t r = fault.row == -1 ? state->OBJROW
                                                   : word(pool, state, state->ROWORDER, state->GENBASE + h + fault.row + 1);
            fault.rowName = msgfmt::rowName(pool, state, r, room);
        }
        if (fault.column >= 0 && fault.column < state->COLCOUNT) {
            const std::int32_t v = word(pool, state, state->COLVARMAP, state->GENBASE + fault.column + 1);
            if (v >= 1) fault.columnName = msgfmt::variableName(pool, state, v, room);
        }
        showValueFault(pool, state, fault);
        return false;
    }
    if (rc == LOAD_INTERRUPTED) {
        if (state->INTERRUPTSTATUS < 1) state->INTERRUPTSTATUS = 1;
        show(pool, state, 73);
        return false;
    }
    return libraryFailure(pool, state, "ZSLoadNLPCode", rc);
}

bool loadSets(std::int32_t* pool, KSMTYPE* state) {
    std::int32_t status = 0;
    BUILDSOSARRAYS(pool, state, &status);
    constexpr std::array<std::int16_t, 5> messages = {0, 0, 270, 271, 277};
    if (status >= 1 && status <= 4) {
        show(pool, state, messages[static_cast<std::size_t>(status)]);
        return false;
    }
    std::int32_t nsets = sosSetCount(state);
    const std::int32_t rc = ZSLOADSETSDATA(
        &state->ZSMODELHANDLE, &nsets, elems<char>(pool, state, state->SOSTYPEBYTES),
        elems<std::int32_t>(pool, state, state->SOSCARD),
        elems<std::int32_t>(pool, state, state->SOSBEGIN),
        elems<std::int32_t>(pool, state, state->SOSMEMBERCOL));
    RLSBLK(state, &state->SOSTYPEBYTES);
    RLSBLK(state, &state->SOSMEMBERCOL);
    RLSBLK(state, &state->SOSBEGIN);
    state->SOSTYPEBYTES = state->SOSMEMBERCOL = state->SOSBEGIN = 0;
    if (rc != 0) return libraryFailure(pool, state, "ZSloadSetsData", rc);
    state->NUMINTVARS += state->SOSMEMBERCOUNT;
    return true;
}

// Counts of the loaded model for the statistics and the status window.
bool readDimensions(std::int32_t* pool, KSMTYPE* state, std::int32_t h) {
    std::int32_t nvars = 0, ncons = 0, nz = 0, c1 = 0, c2 = 0, c3 = 0, quad = 0, words = 0,
                 consts = 0, objnz = 0;
    const std::int64_t* m = &state->ZSMODELHANDLE;
    // The extra counts: nonlinear constraint and objective nonzeros, cone nonzeros.
    if (const std::int32_t rc = ZSGETDIMENSIONS(m, &nvars, &ncons, &nz, &c3, &c1, &c2, &quad,
                                                &words, &consts, &objnz);
        rc != 0)
        return libraryFailure(pool, state, "ZSgetDimensions", rc);
    const std::int32_t rows = ncons + 1;
    std::int32_t code = -1, value = nvars - state->SCDUMMYROW;
    STATUPD(&state->ENVSLOT, &code, &value);
    code = -2;
    value = rows + h - state->SCDUMMYROW - 1;
    STATUPD(&state->ENVSLOT, &code, &value);
    state->ROWNAMEWIDTH = static_cast<std::int32_t>(std::log10(rows + 1.0) + 3);
    state->VARNAMEWIDTH = static_cast<std::int32_t>(std::log10(nvars > 0 ? nvars : 1) + 3);
    // Nonzeros count every (row, column) entry, the quadratic and nonlinear ones too: nz
    // holds the constraints' entries, the objective's are counted apart.
    std::int32_t item = 11013, ints = 0, bins = 0, objcount = 0, nlnz = 0;
    if (const std::int32_t rc = ZSgetObjectiveNZCount(m, &objcount); rc != 0)
        return libraryFailure(pool, state, "ZSgetObjectiveNZCount", rc);
    // Without nonlinear and quadratic terms their counts are 0; each query would walk
    // every row of the model once more.
    const bool nonlinear = c1 + c2 > 0 || quad > 0;
    if (nonlinear) {
        if (const std::int32_t rc = ZSgetNonlinearNZCount(m, &nlnz); rc != 0)
            return libraryFailure(pool, state, "ZSgetNonlinearNZCount", rc);
    }
    if (const std::int32_t rc = ZSGETINFO(m, &item, &ints); rc != 0)
        return libraryFailure(pool, state, "ZSgetInfoI", rc);
    item = 11014;
    if (const std::int32_t rc = ZSGETINFO(m, &item, &bins); rc != 0)
        return libraryFailure(pool, state, "ZSgetInfoI", rc);
    std::int32_t nlcons = 0, qccons = 0, nlvars = 0, qcvars = 0;
    if (nonlinear) {
        if (const std::int32_t rc = ZSgetNLPConstraintCount(m, &nlcons); rc != 0)
            return libraryFailure(pool, state, "ZSgetNLPConstraintCount", rc);
        if (const std::int32_t rc = ZSgetQCExpressionCount(m, &qccons); rc != 0)
            return libraryFailure(pool, state, "ZSgetQCExpressionCount", rc);
        if (const std::int32_t rc = ZSgetNLPVarCount(m, &nlvars); rc != 0)
            return libraryFailure(pool, state, "ZSgetNLPVarCount", rc);
        if (const std::int32_t rc = ZSgetQCVarCount(m, &qcvars); rc != 0)
            return libraryFailure(pool, state, "ZSgetQCVarCount", rc);
    }
    state->NUMVARS = nvars - state->SCDUMMYROW;
    state->NUMROWS = rows + h - state->SCDUMMYROW - 1;
    state->GENNONZEROS = nz + objcount + c3;
    state->GENNLNONZEROS = nlnz;
    state->NUMINTVARS += ints + bins;
    state->GENNLCONS = nlcons + qccons + ((h == 1 && c2 > 0) ? 1 : 0);
    state->NLPMODEL = nlvars + qcvars;
    const std::int32_t a = state->NUMINTVARS - (state->GENSTATE >= 0 ? 1 : 0);
    const std::int32_t n = state->NUMVARS;
    if (c1 + c2 + c3 < 1 && c3 <= 0) state->MODELCLASS = a < 1 ? 1 : (a == n ? 2 : 3);
    else if (c3 > 0) state->MODELCLASS = a < 1 ? 4 : (a < n ? 6 : 5);
    else state->MODELCLASS = a < 1 ? 7 : (a < n ? 9 : 8);
    // The status window's counts (the calling program's information items) at once:
    // nonzeros, integers, nonlinear nonzeros, rows and variables, and the class.
    const std::int32_t posts[][2] = {{-3, std::max(0, state->GENNONZEROS - state->SCDUMMYROW)},
                                     {-4, state->NUMINTVARS},
                                     {-5, c1 + c2},
                                     {-6, state->GENNLCONS},
                                     {-7, state->NLPMODEL},
                                     {-8, state->MODELCLASS}};
    for (const auto& post : posts) {
        std::int32_t statCode = post[0], statValue = post[1];
        STATUPD(&state->ENVSLOT, &statCode, &statValue);
    }
    return true;
}

// The all-different groups, handed to the library, which models them for its solvers.
bool loadAllDifferent(std::int32_t* pool, KSMTYPE* state) {
    std::int32_t status = 0;
    BUILDALLDIFFARRAYS(pool, state, &status);
    if (status != 0) {
        show(pool, state, 0);
        return false;
    }
    const auto at = [&](std::int32_t h) { return blockPtr<std::int32_t>(pool, state, h); };
    const std::int32_t rc = ZSLOADALLDIFFDATA(&state->ZSMODELHANDLE, &state->ALLDIFFGROUPS,
                                              at(state->ALLDIFFSIZE), at(state->ALLDIFFLOW),
                                              at(state->ALLDIFFHIGH), at(state->ALLDIFFSTART),
                                              at(state->ALLDIFFCOLS));
    for (std::int32_t* h : {&state->ALLDIFFCOLS, &state->ALLDIFFSTART, &state->ALLDIFFSIZE}) {
        RLSBLK(state, h);
        *h = 0;
    }
    if (rc != 0) return libraryFailure(pool, state, "ZSloadAllDiffData", rc);
    return true;
}

bool fillRowMap(std::int32_t* pool, KSMTYPE* state) {
    const std::int32_t nrows = state->LASTGENROW - state->GENBASE;
    if (state->SCROWMAP != 0) FREEALLOC(&state->SCROWMAP);
    std::int32_t t = BT_INT, count = nrows < 1 ? 1 : nrows, status = 0;
    ALLOCARRAY(&t, &count, &state->SCROWMAP, &status);
    if (status != 0) {
        show(pool, state, 175);
        return false;
    }
    std::int32_t* map = heapElems<std::int32_t>(state->SCROWMAP);
    std::int32_t k = 0;
    for (std::int32_t o = 1; o <= nrows; ++o) {
        const std::int32_t r = word(pool, state, state->ROWORDER, state->GENBASE + o);
        map[o - 1] = r == state->OBJROW ? 0 : ++k;
    }
    return true;
}

// Every generation executes the model rows again and appends their @SEMIC entries again:
// one entry per variable stays, the latest, whose bounds are this generation's.
void dropRepeatedSemicontinuous(std::int32_t* pool, KSMTYPE* state) {
    std::int32_t* vars = elems<std::int32_t>(pool, state, state->SEMICVARS);
    double* lows = elems<double>(pool, state, state->SEMICLOWER);
    double* highs = elems<double>(pool, state, state->SEMICUPPER);
    if (vars == nullptr || lows == nullptr || highs == nullptr) return;
    const std::int32_t n = state->SEMICCOUNT;
    std::vector<std::int32_t> latest;  // entry positions, kept in declaration order
    std::set<std::int32_t> seen;
    for (std::int32_t k = n; k >= 1; --k)
        if (seen.insert(vars[k - 1]).second) latest.push_back(k);
    std::int32_t kept = 0;
    for (auto it = latest.rbegin(); it != latest.rend(); ++it) {
        const std::int32_t k = *it;
        vars[kept] = vars[k - 1];
        lows[kept] = lows[k - 1];
        highs[kept] = highs[k - 1];
        ++kept;
    }
    state->SEMICCOUNT = kept;
}

// Semicontinuous variables: a substituted one must lie within its bounds (or be 0), the
// explicit ones go to the library and count as integer variables.
bool loadSemicontinuous(std::int32_t* pool, KSMTYPE* state) {
    constexpr double tolerance = 1e-7;
    dropRepeatedSemicontinuous(pool, state);
    const std::int32_t n = state->SEMICCOUNT;
    const std::int32_t* vars = elems<std::int32_t>(pool, state, state->SEMICVARS);
    const double* lows = elems<double>(pool, state, state->SEMICLOWER);
    const double* highs = elems<double>(pool, state, state->SEMICUPPER);
    const double* values = elems<double>(pool, state, state->VARVALUES);
    if (vars == nullptr || lows == nullptr || highs == nullptr || values == nullptr) return true;
    std::vector<std::int32_t> columns;
    std::vector<double> lower, upper;
    for (std::int32_t k = 1; k <= n; ++k) {
        const std::int32_t v = vars[k - 1];
        const std::int32_t pos = word(pool, state, state->VARCOLPOS, v);
        const double l = lows[k - 1], u = highs[k - 1];
        if (pos <= state->GENBASE) {
            const double x = values[v - 1];
            if (std::fabs(x) > tolerance && (x < l - tolerance || x > u + tolerance)) {
                state->ERRINT1 = v;
                state->ERRREAL1 = x;
                state->ERRREAL2 = l;
                state->ERRREAL3 = u;
                show(pool, state, 135);
                return false;
            }
            continue;
        }
        columns.push_back(pos - state->GENBASE - 1);
        lower.push_back(l);
        upper.push_back(u);
    }
    if (columns.empty()) return true;
    std::int32_t count = static_cast<std::int32_t>(columns.size());
    if (const std::int32_t rc = ZSLOADSEMICONTDATA(&state->ZSMODELHANDLE, &count, columns.data(),
                                                   lower.data(), upper.data());
        rc != 0)
        return libraryFailure(pool, state, "ZSloadSemiContData", rc);
    state->NUMINTVARS += count;
    return true;
}

}  // namespace

std::int32_t scalarMessage(std::int32_t status, ScalarSource source) {
    if (status < 1 || status > 16) return 0;
    if (status == 16) return source == ScalarSource::RowWise ? 86 : 217;
    return kScalarMessages[static_cast<std::size_t>(status - 1)];
}

extern "C" {

void SCALARMSG(std::int32_t* pool, KSMTYPE* state, std::int32_t* status, std::int32_t* rowwise) {
    const ScalarSource source = *rowwise != 0 ? ScalarSource::RowWise : ScalarSource::Parallel;
    if (source == ScalarSource::RowWise && *status == 16) state->LINEMARK = -1;
    std::int32_t n = scalarMessage(*status, source);
    if (*status >= 1 && *status <= 16) ERRMSH(pool, state, &n);
}
}

bool loadGeneratedModel(std::int32_t* pool, KSMTYPE* state) {
    state->NLPMODEL = 0;
    state->GENNLCONS = 0;
    state->GENNLNONZEROS = 0;
    state->NUMINTVARS = 0;
    const std::int32_t h = state->OBJROW != 0 ? 1 : 0;
    const std::int32_t constraintRows = state->LASTGENROW - state->GENBASE - h;
    SETSOLVERPARAMS(state);
    state->SCOBJSENSE = 1;
    if (h == 1 && word(pool, state, state->ROWTYPECODES, state->OBJROW) > 0) state->SCOBJSENSE = -1;
    if (const std::int32_t rc = ZSSETCALLBACK(
            &state->ZSMODELHANDLE,
            [](std::uint64_t model, std::int32_t location, void* user) {
                return SPGENCALLBACK(model, location, user);
            },
            state);
        rc != 0)
        return libraryFailure(pool, state, "ZSsetCallback", rc);
    WINDOZ();
    // A model that the structural analysis solved whole still goes to the library, as the
    // dummy model that carries its objective, so that it is solved and reported like any.
    {
        state->SHOWPARSELINE = 1;
        std::int32_t status = 0;
        // The row-wise load takes linear rows only: a model with @POSD matrices takes the
        // instruction-list load, which carries them, whatever the linearity option says.
        if (state->OPTIONCOPIES.LINEAR > 0 && state->POSDCOUNT == 0) {
            LOADLINPROG(pool, state, &status);
            state->SHOWPARSELINE = 0;
            if (status >= 1 && status <= 16) {
                std::int32_t rowwise = 1;
                SCALARMSG(pool, state, &status, &rowwise);
                return false;
            }
        } else {
            std::int32_t t0 = 0, t1 = 0;
            if (state->TRACELEVEL > 0) CLOCKHS(&t0);
            // The structural analysis leaves its released work blocks' pages behind; the
            // scalar store and the library's copy that follow need the room.
            returnFreePoolPages(pool, state);
            malloc_trim(0);
            SCALARIZEMODEL_P(pool, state, &status);
            if (status >= 1 && status <= 16) {
                std::int32_t rowwise = 0;
                SCALARMSG(pool, state, &status, &rowwise);
                return false;
            }
            if (state->POSDCOUNT > 0) {
                // Each matrix becomes one semi-definite row, and a dense one also the
                // rows that keep it symmetric.
                state->POSDSYMROWS = state->POSDDIMSUM = 0;
                ADDPOSDROWS(pool, state, &status);
                if (status != 0) {
                    show(pool, state, status == 1 ? 0 : 362);
                    return false;
                }
            }
            if (state->TRACELEVEL > 0) {
                CLOCKHS(&t1);
                writeLine(state, "BACK FROM SCALARIZEMODEL, NERR=" + std::to_string(status), false);
                writeLine(state, "TIME TO SCALARIZE: " + std::to_string((t1 - t0) / 100.0), true);
                DUMPSCALARMODEL(pool, state);
            }
            if (!loadStore(pool, state, constraintRows)) return false;
            // The library holds its own copy now; a traced run keeps the store to inspect.
            if (state->TRACELEVEL <= 0) {
                RLSSCALARINS(pool, state);
                malloc_trim(0);
            }
        }
    }
    {
        std::int32_t status = 0;
        LOADPRIORITIES(pool, state, &status);
        if (status == 1 || status == 2) {
            show(pool, state, status == 1 ? 0 : 191);
            return false;
        }
    }
    if (state->CONPROPCOUNT > 0) {
        std::int32_t status = 0;
        SETCONPROPS(pool, state, &status);
        if (state->TRACELEVEL > 0)
            writeLine(state, " NUMBER OF CONVEX ROWS: " + std::to_string(state->CONPROPCOUNT), false);
        if (status > 0) return libraryFailure(pool, state, "ZSsetConstraintProperty", status);
    }
    if (sosSetCount(state) > 0 && !loadSets(pool, state)) return false;
    if (state->ALLDIFFCOUNT > 0 && !loadAllDifferent(pool, state)) return false;
    if (!readDimensions(pool, state, h)) return false;
    if (state->GENSTATE >= 0 && state->OPTIONCOPIES.SPERRC > 0) {
        std::int32_t status = 0;
        CHKBLOCKS(pool, state, &status);
        if (status != 0) return false;
    }
    if (state->GENSTATE >= 0 && !loadStochasticData(pool, state)) return false;
    if (!fillRowMap(pool, state)) return false;
    WINDOZ();
    if (state->SEMICCOUNT > 0 && !loadSemicontinuous(pool, state)) return false;
    // The read-back of an earlier model is stale now; a new one is made when a listing
    // first asks for it (ensureReadBack), since a model that is only counted or solved
    // never needs that second copy.
    RLSREADBACK(pool, state);
    SAVEMODELTEXT(pool, state, &state->GENTEXT, &state->GENTEXTLEN);
    if (interrupted(pool, state)) return false;
    if (state->NEGPRIORITY != 0 && state->OPTIONCOPIES.OUTLEVEL == 0) {
        writeLine(state, "", false);
        writeLine(state, " Warning: Negative branching priority replaced by 0.", false);
        writeLine(state, "", false);
    }
    return true;
}

void endGeneration(std::int32_t* pool, KSMTYPE* state, bool ok) {
    // The generator's own work blocks live only for one run, so that no handle of them
    // outlives a release of the pool.
    for (std::int32_t* h : {&state->KEEPVARMARK, &state->ROWVARLIST, &state->SOSTYPEBYTES,
                            &state->SOSBEGIN, &state->SOSMEMBERCOL, &state->ALLDIFFSIZE,
                            &state->ALLDIFFSTART, &state->ALLDIFFCOLS}) {
        if (*h > 0) RLSBLK(state, h);
        *h = 0;
    }
    state->ROWVARCOUNT = state->ROWVARCAP = 0;
    state->KEEPVARCOUNT = 0;
    KSBREMV();
    WINDOZ();
    state->LINEMARK = 0;
    state->SHOWPARSELINE = 0;
    if (ok && state->OPTIONCOPIES.LNRISE > 1 && state->GENSTATE >= 0) show(pool, state, 308);
}
