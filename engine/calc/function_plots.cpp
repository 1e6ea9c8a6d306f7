// Plots of a function that a calc procedure computes: curves of one variable, contours and
// surfaces of two, sampled on a regular grid and sent to a new chart window.
#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/calc/calc_runner.h"
#include "engine/calc/chart_builders.h"
#include "engine/calc/executor.h"
#include "engine/compiler/instruction_code.h"
#include "engine/core/host.h"
#include "engine/core/pool.h"
#include "engine/core/set_tables.h"

namespace charts {
namespace {

using calc::KIND_NUMBER;
using calc::KIND_OMITTED;
using calc::KIND_PROCREF;
using calc::KIND_STRING;
using calc::KIND_VARREF;

// Status codes for the caller, where 0 means success. SAMPLEGRID is the exception: it also uses a
// plain 1 when a block can't be had, which build turns into PLOT_NOMEMORY.
constexpr std::int32_t PLOT_BADARG = 110;
constexpr std::int32_t PLOT_FAILED = 108;
constexpr std::int32_t PLOT_NOMEMORY = 22;
constexpr std::int32_t MAXCURVES = 64;
constexpr std::int32_t CURVEPOINTS = 1000;
// Points per side, so one contour or surface runs the procedure 400 * 400 = 160000 times and loads
// 480000 doubles for x, y and z together. A curve needs 1000 runs and 2000 doubles.
constexpr std::int32_t GRIDPOINTS = 400;

// Variables are numbered from 1. The block size is compared with v * 2 because a double fills two
// 32-bit words: variable 5 needs a size of at least 10. The product is formed in 64 bits so that a
// large v can't overflow.
bool validVariable(const KSMTYPE* state, std::int32_t v) {
    return v >= 1 && v <= state->VARCOUNT && settab::holds(state, state->VARVALUES) &&
           std::int64_t{v} * 2 <= state->BLKSIZE[state->VARVALUES];
}

// Makes no check of its own, so v must have passed validVariable. The address is looked up on each
// call; don't hold the reference across a procedure run, which may grow the variable table.
double& variable(std::int32_t* pool, const KSMTYPE* state, std::int32_t v) {
    return blockPtr<double>(pool, state, state->VARVALUES)[v - 1];
}

// Word v of an int32 variable table, or nothing when the table is missing.
std::int32_t* tableWord(std::int32_t* pool, const KSMTYPE* state, std::int32_t h, std::int32_t v) {
    // These tables hold one 32-bit word per variable, hence v is compared with the size directly
    // and not doubled as in validVariable.
    if (!settab::holds(state, h) || v < 1 || v > state->BLKSIZE[h]) return nullptr;
    return blockPtr<std::int32_t>(pool, state, h) + (v - 1);
}

// A result variable as it stood before the plot: value, value kind and element flag.
struct SavedVariable {
    std::int32_t slot = 0;
    double value = 0;
    std::int32_t kind = 0, flag = 0;
};

// Scope guard for the variables that receive procedure results. Sampling overwrites them at each
// grid point; the destructor puts value, kind and flag back on every way out of Plot::run,
// exceptions included.
class SavedResults {
public:
    // The variable count is taken here as the baseline for measuring table growth, so the object
    // must exist before the first procedure run.
    SavedResults(std::int32_t* pool, KSMTYPE* state) : pool_(pool), state_(state), count_(state->VARCOUNT) {}
    SavedResults(const SavedResults&) = delete;
    SavedResults& operator=(const SavedResults&) = delete;
    ~SavedResults() { restore(); }
    // Call this before sampling starts. An invalid number is ignored, and a missing kind or flag
    // table leaves a 0 that restore has nowhere to write. The same variable given for two curves
    // is saved twice with equal contents, so restoring it twice does no harm.
    void keep(std::int32_t v) {
        if (!validVariable(state_, v)) return;
        SavedVariable s{v, variable(pool_, state_, v), 0, 0};
        if (const std::int32_t* k = tableWord(pool_, state_, state_->VARSTATUS, v)) s.kind = *k;
        if (const std::int32_t* f = tableWord(pool_, state_, state_->VARFIXPASS, v)) s.flag = *f;
        saved_.push_back(s);
    }

private:
    void restore() {
        // Attribute variables move up when the variable table grew meanwhile.
        const std::int32_t grown = state_->VARCOUNT - count_;
        for (const SavedVariable& s : saved_) {
            const std::int32_t v = s.slot > state_->NUMSCALARS && grown > 0 ? s.slot + grown : s.slot;
            if (!validVariable(state_, v)) continue;
            variable(pool_, state_, v) = s.value;
            if (std::int32_t* k = tableWord(pool_, state_, state_->VARSTATUS, v)) *k = s.kind;
            if (std::int32_t* f = tableWord(pool_, state_, state_->VARFIXPASS, v)) *f = s.flag;
        }
    }
    std::int32_t* pool_;
    KSMTYPE* state_;
    std::int32_t count_;
    std::vector<SavedVariable> saved_;
};

// Owns one pool block for a scope. SAMPLEGRID fills in h, and the destructor releases it on early
// returns too. The release call is also made while h is still 0, as it is for z in a curve plot.
struct Block {
    explicit Block(KSMTYPE* s) : state(s) {}
    KSMTYPE* state;
    std::int32_t h = 0;
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    ~Block() { RLSBLK(state, &h); }
};

// One plot statement, from argument checks to the shown chart. It keeps pointers to the caller's
// argument arrays, not copies, so they must outlive it. Use an object for a single run, since
// data_, objects_ and nObjects_ only grow.
class Plot {
public:
    Plot(std::int32_t* pool, KSMTYPE* state, std::int32_t op, std::int32_t n, const double* values,
         const std::int32_t* indexes, const std::int32_t* kinds)
        : pool_(pool), state_(state), op_(op), twoVariables_(op != OP_CHARTPCURVE), n_(n),
          values_(values),
          indexes_(indexes), kinds_(kinds) {}

    std::int32_t run();

private:
    // Argument numbers start at 1. Only this accessor checks the range, giving 0 outside it; index
    // and value read the arrays directly, so test the kind or the argument count first.
    std::int32_t kind(std::int32_t i) const { return i >= 1 && i <= n_ ? kinds_[i - 1] : 0; }
    std::int32_t index(std::int32_t i) const { return indexes_[i - 1]; }
    double value(std::int32_t i) const { return values_[i - 1]; }
    // A range limit may be a literal number or a variable; in both cases the number is read from
    // values_.
    bool bound(std::int32_t i) const { return kind(i) == KIND_NUMBER || kind(i) == KIND_VARREF; }
    std::string text(std::int32_t i) const { return blockText(pool_, state_, index(i)); }
    std::int32_t build(std::int64_t* handle);
    void appendBlock(std::int32_t h, std::int32_t count);

    std::int32_t* pool_;
    KSMTYPE* state_;
    std::int32_t op_;
    bool twoVariables_;
    std::int32_t n_;
    const double* values_;
    const std::int32_t* indexes_;
    const std::int32_t* kinds_;
    // data_ and objects_ run in parallel: each value has the number of its object beside it.
    // Objects are numbered from 1 in the order they are appended.
    std::vector<double> data_;
    std::vector<std::int32_t> objects_;
    std::int32_t nObjects_ = 0;
};

std::int32_t Plot::run() {
    // Curves: title, three axes' worth of arguments, then a legend and result per curve.
    std::int32_t curves = 1;
    // The shortest curve statement has 9 arguments: title, two axis titles, procedure, x variable,
    // two limits, legend and result. Each further curve adds 2, so 13 arguments give (13 - 9) / 2
    // + 1 = 3 curves. An odd one left over, as with 10, is rounded away here and refused by build.
    if (!twoVariables_) {
        if (n_ < 9) return PLOT_BADARG;
        curves = (n_ - 9) / 2 + 1;
        if (curves > MAXCURVES) return PLOT_FAILED;
    } else if (n_ != 13) {
        return PLOT_BADARG;
    }
    SavedResults saved(pool_, state_);
    for (std::int32_t j = 1; j <= curves; ++j) {
        // Result positions must match the order in which build reads the arguments: 9, 11, 13 and
        // so on for curves, and 13 for the two-variable forms.
        const std::int32_t r = twoVariables_ ? 13 : 7 + 2 * j;
        if (kind(r) == KIND_VARREF) saved.keep(index(r));
    }
    std::int64_t handle = 0;
    if (CHART2CREATE(&handle) == 0) return PLOT_FAILED;
    std::int32_t st = PLOT_FAILED;
    // Memory exhaustion is caught here, while the handle is still at hand, so that the half-built
    // chart is deleted like one from any other failure. After success the chart stays, because
    // build has already shown it.
    try {
        st = build(&handle);
    } catch (const std::bad_alloc&) {
        st = PLOT_NOMEMORY;
    }
    if (st != 0) CHART2DELETE(&handle);
    return st;
}

// Appends the first count values of double block h as the next object.
void Plot::appendBlock(std::int32_t h, std::int32_t count) {
    const double* p = blockPtr<double>(pool_, state_, h);
    data_.insert(data_.end(), p, p + count);
    // A block of 1000 values appended as object 3 adds a thousand 3s.
    objects_.insert(objects_.end(), static_cast<std::size_t>(count), ++nObjects_);
}

std::int32_t Plot::build(std::int64_t* handle) {
    const char* type = op_ == OP_CHARTPCURVE ? "CURVE" : op_ == OP_CHARTPCONTOU ? "CONTOUR" : "SURFACE";
    if (!sendType(handle, type)) return PLOT_FAILED;
    if (kind(1) == KIND_STRING) {
        std::string title = text(1);
        auto len = static_cast<std::int32_t>(title.size());
        // A title that ISNONE recognises is sent as an empty one, whereas an omitted title makes
        // no title call at all.
        if (ISNONE(title.data(), 1, &len) != 0) title.clear();
        if (!sendTitle(CHART2TITLE, handle, title)) return PLOT_FAILED;
    } else if (kind(1) != KIND_OMITTED) {
        return PLOT_BADARG;
    }
    static constexpr std::array axes = {CHART2XAXISTITLE, CHART2YAXISTITLE, CHART2ZAXISTITLE};
    static constexpr std::array<const char*, 3> axisNames = {"X", "Y", "Z"};
    const std::int32_t nAxes = twoVariables_ ? 3 : 2;
    for (std::int32_t k = 0; k < nAxes; ++k) {
        const std::int32_t i = 2 + k;
        if (kind(i) != KIND_STRING && kind(i) != KIND_OMITTED) return PLOT_BADARG;
        const std::string title = kind(i) == KIND_STRING ? text(i) : std::string(axisNames[static_cast<std::size_t>(k)]);
        if (!sendTitle(axes[static_cast<std::size_t>(k)], handle, title)) return PLOT_FAILED;
    }
    // From here cursor is the last argument consumed. It starts at 3 for curves and 4 for the
    // two-variable forms, which puts the procedure at argument 4 or 5.
    std::int32_t cursor = 1 + nAxes;
    const std::int32_t proc = ++cursor;
    const std::int32_t xVarArg = ++cursor;
    if (kind(proc) != KIND_PROCREF || kind(xVarArg) != KIND_VARREF || !bound(cursor + 1) ||
        !bound(cursor + 2))
        return PLOT_BADARG;
    double xMin = value(cursor + 1), xMax = value(cursor + 2);
    cursor += 2;
    std::int32_t yVarArg = 0;
    double yMin = 0, yMax = 0;
    if (twoVariables_) {
        yVarArg = ++cursor;
        if (kind(yVarArg) != KIND_VARREF || !bound(cursor + 1) || !bound(cursor + 2)) return PLOT_BADARG;
        yMin = value(cursor + 1);
        yMax = value(cursor + 2);
        cursor += 2;
    }
    std::string legends;
    std::vector<std::int32_t> groups;
    std::int32_t curves = 0;
    // Variable references move up when a procedure run grows the variable table.
    std::int32_t grown = 0;
    auto slot = [&](std::int32_t i) {
        const std::int32_t v = index(i);
        return v > state_->NUMSCALARS ? v + grown : v;
    };
    // Each pass consumes a legend and a result and samples one curve, or the single surface. The
    // limit on curves ends the loop even when arguments remain; the check after it then rejects
    // them.
    while (cursor < n_ && curves < (twoVariables_ ? 1 : MAXCURVES)) {
        if (n_ - cursor < 2) return PLOT_BADARG;
        const std::int32_t legend = ++cursor, result = ++cursor;
        if (kind(legend) == KIND_STRING) {
            const std::string t = text(legend);
            if (static_cast<std::int64_t>(legends.size() + t.size()) + 2 > state_->LINECAP)
                return PLOT_BADARG;
            legends += t;
        } else if (kind(legend) != KIND_OMITTED) {
            return PLOT_BADARG;
        }
        // Legends are packed end to end, each closed by a null: "sin" and "cos" take 8 bytes. An
        // omitted legend still adds its null, which keeps the entries in step with the curves.
        legends.push_back('\0');
        if (kind(result) != KIND_VARREF) return PLOT_BADARG;
        ++curves;
        // Records how many objects precede this curve, which is where its group starts.
        groups.push_back(nObjects_);
        // SAMPLEGRID takes these by pointer and shifts the variable numbers when the table grows,
        // so every curve gets fresh locals. For a curve the result variable takes the place of y
        // and zVar is 0.
        std::int32_t two = twoVariables_ ? 1 : 0, procedure = index(proc), xVar = slot(xVarArg);
        std::int32_t yVar = twoVariables_ ? slot(yVarArg) : slot(result);
        std::int32_t zVar = twoVariables_ ? slot(result) : 0;
        Block x(state_), y(state_), z(state_);
        std::int32_t nx = 0, ny = 0, st = 0;
        const std::int32_t before = state_->VARCOUNT;
        SAMPLEGRID(pool_, state_, &two, &procedure, &xVar, &yVar, &zVar, &xMin, &xMax, &yMin, &yMax,
                   &x.h, &y.h, &z.h, &nx, &ny, &st);
        // The next curve starts again from the original argument numbers, so growth has to be
        // summed over all the curves sampled so far.
        grown += state_->VARCOUNT - before;
        if (st == 1) return PLOT_NOMEMORY;
        if (st != 0) return st;
        const std::int32_t points = nx * ny;
        // The values are copied out now because the three blocks are released at the end of this
        // pass. The order x, y, z fixes the object numbers within the group.
        appendBlock(x.h, points);
        appendBlock(y.h, points);
        if (twoVariables_) appendBlock(z.h, points);
    }
    // Arguments beyond the last curve fit no form of the statement.
    if (cursor != n_ || curves == 0) return PLOT_BADARG;
    // The closing entry makes groups one longer than the number of curves. Two curves have objects
    // 1 to 4 and groups 0, 2, 4; a surface has groups 0, 3.
    groups.push_back(nObjects_);
    // The counts are taken before the trailing zeros are added, so those zeros are not part of the
    // data announced to the chart.
    std::int32_t nValues = static_cast<std::int32_t>(data_.size()), count = nObjects_, k = curves;
    data_.push_back(0);
    objects_.push_back(0);
    if (CHART2LOADDATA(handle, &nValues, data_.data()) == 0 ||
        CHART2LOADOBJECTDATA(handle, &count, objects_.data()) == 0 ||
        CHART2LOADGROUPDATA(handle, &k, groups.data()) == 0 ||
        CHART2LEGENDS(handle, &k, legends.data(), 1) == 0)
        return PLOT_FAILED;
    CHART2SHOW(handle);
    return 0;
}

}  // namespace
}  // namespace charts

extern "C" {

// Entry point with C linkage. No exception may leave it, so each outcome, success included,
// becomes a number in status.
void CHARTFUNCPLOT(std::int32_t* pool, KSMTYPE* state, std::int32_t* opcode, std::int32_t* n,
                   double* values, std::int32_t* indexes, std::int32_t* kinds,
                   std::int32_t* status) {
    try {
        *status = charts::Plot(pool, state, *opcode, *n, values, indexes, kinds).run();
    } catch (const std::bad_alloc&) {
        *status = charts::PLOT_NOMEMORY;
    } catch (...) {
        *status = charts::PLOT_FAILED;
    }
}

// Runs the procedure at each grid point and stores the coordinates and result in new blocks. The
// caller owns the blocks even on failure, when some may already be allocated. With one variable,
// yVar names the result and zVar, zBlock and the y limits play no part in the sampling.
void SAMPLEGRID(std::int32_t* pool, KSMTYPE* state, std::int32_t* twoVariables,
                std::int32_t* procedure, std::int32_t* xVar, std::int32_t* yVar,
                std::int32_t* zVar, double* xMin, double* xMax, double* yMin, double* yMax,
                std::int32_t* xBlock, std::int32_t* yBlock, std::int32_t* zBlock,
                std::int32_t* nx, std::int32_t* ny, std::int32_t* status) {
    using namespace charts;
    const bool two = *twoVariables != 0;
    *nx = two ? GRIDPOINTS : CURVEPOINTS;
    *ny = two ? GRIDPOINTS : 1;
    *status = 0;
    const std::int32_t points = *nx * *ny;
    for (std::int32_t* h : {xBlock, yBlock, zBlock}) {
        if (h == zBlock && !two) break;
        std::int32_t type = BT_DOUBLE, size = points, st = 0;
        SETBLK(&type, &size, pool, state, h, &st);
        // SETBLK may change size, so a block smaller than the grid is refused as well as an
        // outright failure.
        if (st != 0 || size < points) {
            *status = 1;
            return;
        }
    }
    std::array<std::int32_t*, 3> vars = {xVar, yVar, zVar};
    const std::int32_t used = two ? 3 : 2;
    // All the variables in use are checked before the first is read, since variable itself doesn't
    // check.
    for (std::int32_t k = 0; k < used; ++k) {
        if (!validVariable(state, *vars[static_cast<std::size_t>(k)])) {
            *status = PLOT_BADARG;
            return;
        }
    }
    // The values from before sampling, written back once the grid is complete. If one variable is
    // passed in two roles, both copies hold the same original value.
    std::array<double, 3> kept{};
    for (std::int32_t k = 0; k < used; ++k)
        kept[static_cast<std::size_t>(k)] = variable(pool, state, *vars[static_cast<std::size_t>(k)]);
    // Dividing by the number of gaps, not points, places samples at both ends: 0 to 999 over 1000
    // points gives a step of 1. Limits in descending order give a negative step. A single row
    // would divide by zero, so its step is 0.
    const double dx = *nx > 1 ? (*xMax - *xMin) / (*nx - 1) : 0;
    const double dy = *ny > 1 ? (*yMax - *yMin) / (*ny - 1) : 0;
    std::int32_t p = 0;
    for (std::int32_t r = 1; r <= *ny; ++r) {
        const double y = *yMin + (r - 1) * dy;
        double x = *xMin;
        // x varies fastest, so the points lie row by row: with 400 columns, the first point of row
        // 2 is stored at offset 400.
        for (std::int32_t c = 1; c <= *nx; ++c, x += dx) {
            ++p;
            // The inputs are set anew before each run, so a procedure that changes them can't
            // disturb the following points.
            variable(pool, state, *xVar) = x;
            blockPtr<double>(pool, state, *xBlock)[p - 1] = x;
            if (two) {
                variable(pool, state, *yVar) = y;
                blockPtr<double>(pool, state, *yBlock)[p - 1] = y;
            }
            // The scalar count must come from before the run, because it decides which of the old
            // variable numbers have moved. With 10 scalars and growth from 15 to 18 variables,
            // number 12 becomes 15 while number 4 stays. An unused zVar of 0 is not shifted.
            const std::int32_t before = state->VARCOUNT, scalars = state->NUMSCALARS;
            const std::int32_t running = state->CALCRUNNING, line = state->LINEMARK;
            RUNPROC(pool, state, procedure, status);
            // Put back before the status is looked at, so the caller finds its own values even
            // when the procedure fails.
            state->CALCRUNNING = running;
            state->LINEMARK = line;
            // Attribute variables move up when the run grew the variable table.
            if (const std::int32_t grown = state->VARCOUNT - before; grown > 0)
                for (std::int32_t* v : vars)
                    if (*v > scalars) *v += grown;
            if (*status != 0) return;
            // Read only after the shift above, since the result may have moved during this very
            // run. A number that is no longer valid plots as 0.
            const std::int32_t result = two ? *zVar : *yVar;
            const double value = validVariable(state, result) ? variable(pool, state, result) : 0;
            blockPtr<double>(pool, state, two ? *zBlock : *yBlock)[p - 1] = value;
        }
    }
    for (std::int32_t k = 0; k < used; ++k)
        if (validVariable(state, *vars[static_cast<std::size_t>(k)]))
            variable(pool, state, *vars[static_cast<std::size_t>(k)]) = kept[static_cast<std::size_t>(k)];
}

}  // extern "C"
