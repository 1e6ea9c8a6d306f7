/*
 * Copies the model back from the solver library into pool blocks, turning its column-wise matrix
 * into row-wise lists. READBACKMODEL drops the former copy, sizes the blocks, fetches the linear,
 * quadratic and nonlinear data into local vectors, and then places the entries by one of two
 * paths, a direct one for models without nonlinear lists and a general one. ensureReadBack runs it
 * only when no copy is held. Stored columns and positions count from 1, and the objective follows
 * the constraints as row ncons + 1. Status 1 means a block could not be had, 2 that a library call
 * failed.
 */
#include "engine/solver/model_readback.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/host.h"
#include "engine/core/pool.h"
#include "engine/solver/solver_call_layer.h"

namespace {

constexpr std::int32_t kMinWork = 1024;

// The order matters: READBACKMODEL creates blocks 0 to 2 per row and 3 to 6 per variable by their
// index here. A handle added to the list must keep those places and raise kBlocks, or RLSREADBACK
// will not release it.
std::int32_t* handles(KSMTYPE* s, std::size_t i) {
    std::int32_t* const all[] = {&s->RBROWTYPE, &s->RBRHS,    &s->RBROWNL,    &s->RBLOWER,
                                 &s->RBUPPER,   &s->RBCOST,   &s->RBVARNL,    &s->RBROWSTART,
                                 &s->RBQSTART,  &s->RBCOLS,   &s->RBCOEFS};
    return all[i];
}
constexpr std::size_t kBlocks = 11;

// Creates or resizes block h to n elements; false unless all n were granted.
bool makeBlock(std::int32_t* pool, KSMTYPE* state, std::int32_t type, std::int32_t n,
               std::int32_t* h) {
    // The count goes in as the wish and comes back as the grant, so a smaller grant is caught
    // below even when the status is good. An empty model still asks for one element.
    std::int32_t granted = std::max(n, 1);
    std::int32_t status = 0;
    SETBLK(&type, &granted, pool, state, h, &status);
    return status == BLK_DONE && granted >= std::max(n, 1);
}

// Looks the address up from the handle at each use. A pointer obtained here must not be kept
// across GROWREADBACK, which resizes the entry blocks.
template <class T>
T* at(std::int32_t* pool, KSMTYPE* state, std::int32_t h) {
    return blockPtr<T>(pool, state, h);
}

// Returns true after recording the failure and setting status 2, so callers can wrap a library
// call in it and leave at once.
bool failed(KSMTYPE* state, std::int32_t rc, std::string_view routine, std::int32_t* status) {
    if (rc == 0) return false;
    recordLibraryFailure(state, rc, routine);
    *status = 2;
    return true;
}

// With a limit of 1e30, 1e31 becomes 1e30 and -1e31 becomes -1e30; values strictly between the
// limits pass unchanged.
double clampInf(double v, double inf) {
    if (v >= inf) return inf;
    if (v <= -inf) return -inf;
    return v;
}

// A negative count becomes 0; converted directly, it would wrap to a huge unsigned size.
std::size_t sz(std::int32_t n) { return static_cast<std::size_t>(std::max(n, 0)); }

}  // namespace

// The size counts entries, not integers: an entry takes two integers in RBCOLS and one double in
// RBCOEFS. A request for 10 is raised to 1024 in the caller's variable, giving 2048 integers and
// 1024 doubles. block1 and block2 are optional, and a null pointer or a handle not above 0 is
// skipped.
extern "C" void GROWREADBACK(std::int32_t* pool, KSMTYPE* state, std::int32_t* size,
                             std::int32_t* block1, std::int32_t* block2, std::int32_t* status) {
    *status = 0;
    *size = std::max(*size, kMinWork);
    if (!makeBlock(pool, state, BT_INT, 2 * *size, &state->RBCOLS) ||
        !makeBlock(pool, state, BT_DOUBLE, *size, &state->RBCOEFS) ||
        (block1 != nullptr && *block1 > 0 && !makeBlock(pool, state, BT_INT, *size, block1)) ||
        (block2 != nullptr && *block2 > 0 && !makeBlock(pool, state, BT_INT, *size, block2))) {
        *status = 1;
        return;
    }
    // Set only after every block was granted, so the recorded capacity does not run ahead of the
    // storage.
    state->RBWORKCAP = *size;
}

extern "C" void RLSREADBACK(std::int32_t*, KSMTYPE* state) {
    for (std::size_t i = 0; i < kBlocks; ++i) RLSBLK(state, handles(state, i));
    // The counts are cleared along with the blocks, so that they do not describe a model whose
    // entries are gone.
    state->RBROWS = state->RBVARS = state->RBNONZEROS = 0;
    state->RBNLROWNZ = state->RBNLOBJNZ = state->RBQTERMS = 0;
    state->RBOBJSENSE = state->RBWORKCAP = 0;
    state->RBOBJCONST = 0;
}

// Entries of row i run from RBROWSTART[i-1] up to, but not including, RBROWSTART[i], linear ones
// first and quadratic ones from RBQSTART[i-1]. Entry p keeps its column pair at 2*(p-1) in RBCOLS.
// The second number is 0 for a plain linear entry, -1 for a column that is nonlinear in that row,
// and the other variable for a quadratic term.
extern "C" void READBACKMODEL(std::int32_t* pool, KSMTYPE* state, std::int32_t* status) {
    *status = 0;
    WINDOZ();
    RLSREADBACK(pool, state);
    const std::int64_t* model = &state->ZSMODELHANDLE;

    std::int32_t nvars = 0, ncons = 0, nz = 0, cone = 0, nlc = 0, nlo = 0, quad = 0, words = 0,
                 consts = 0, objnz = 0;
    if (failed(state,
               ZSGETDIMENSIONS(model, &nvars, &ncons, &nz, &cone, &nlc, &nlo, &quad, &words,
                               &consts, &objnz),
               "ZSgetDimensions", status))
        return;
    nvars = std::max(nvars, 0);
    ncons = std::max(ncons, 0);
    nz = std::max(nz, 0);
    quad = std::max(quad, 0);
    state->RBROWS = ncons;
    state->RBVARS = nvars;
    state->RBNONZEROS = nz;
    state->RBNLROWNZ = nlc;
    state->RBNLOBJNZ = nlo;
    state->RBQTERMS = quad;

    // Entries are counted per row before they are placed, so only the entry blocks grow.
    std::int32_t work1 = 0, work2 = 0;
    // Returns void, so that "return finish(1)" can set the status and leave in one statement.
    auto finish = [&](std::int32_t st) { *status = st; };
    std::int32_t intCount = 0;
    {
        // Types of blocks 0 to 2 in the order of handles(): row type, right-hand side, nonlinear
        // flag. In the next loop index 6, RBVARNL, is the one integer block.
        const std::int32_t perRow[] = {BT_INT, BT_DOUBLE, BT_INT};
        for (std::size_t i = 0; i < 3; ++i)
            if (!makeBlock(pool, state, perRow[i], ncons, handles(state, i))) return finish(1);
        for (std::size_t i = 3; i < 7; ++i)
            if (!makeBlock(pool, state, i == 6 ? BT_INT : BT_DOUBLE, nvars, handles(state, i)))
                return finish(1);
        // Row starts need two places beyond the constraints, for the objective and for the end
        // mark. Quadratic starts need only the objective's, as the next row start ends them.
        if (!makeBlock(pool, state, BT_INT, ncons + 2, &state->RBROWSTART) ||
            !makeBlock(pool, state, BT_INT, ncons + 1, &state->RBQSTART))
            return finish(1);
        std::vector<char> vtypes(sz(nvars) + 1, 'C');
        // The integer count only adds room to the first size, so a failure here is not passed on.
        if (nvars > 0 && ZSGETVARTYPE(model, vtypes.data()) == 0)
            intCount = static_cast<std::int32_t>(
                std::count_if(vtypes.begin(), vtypes.begin() + nvars,
                              [](char c) { return c == 'I' || c == 'B'; }));
        // A first guess that leaves out quadratic terms; both paths below grow the blocks if it
        // falls short. With nz 100, nlc 10, nlo 2, 20 variables and 5 of them integer it is 137,
        // which GROWREADBACK raises to 1024.
        std::int32_t size = nz + std::max(nlc, 0) + std::max(nlo, 0) + nvars + intCount;
        std::int32_t st = 0;
        GROWREADBACK(pool, state, &size, &work1, &work2, &st);
        if (st != 0) return finish(1);
    }
    // Gives the fresh blocks defined values before the library calls that may fail.
    for (std::int32_t i = 1; i <= ncons; ++i) {
        at<std::int32_t>(pool, state, state->RBROWTYPE)[i - 1] = 'N';
        at<double>(pool, state, state->RBRHS)[i - 1] = 0;
        at<std::int32_t>(pool, state, state->RBROWNL)[i - 1] = 0;
    }
    for (std::int32_t j = 1; j <= nvars; ++j) {
        at<double>(pool, state, state->RBLOWER)[j - 1] = 0;
        at<double>(pool, state, state->RBUPPER)[j - 1] = 0;
        at<double>(pool, state, state->RBCOST)[j - 1] = 0;
        at<std::int32_t>(pool, state, state->RBVARNL)[j - 1] = 0;
    }

    std::int32_t sense = 1;
    double objconst = 0;
    // The extra element keeps data() pointing at real storage when a count is 0.
    std::vector<double> cost(sz(nvars) + 1), rhs(sz(ncons) + 1), values(sz(nz) + 1),
        lower(sz(nvars) + 1), upper(sz(nvars) + 1);
    std::vector<char> contype(sz(ncons) + 1);
    std::vector<std::int32_t> colStart(sz(nvars) + 1), colLength(sz(nvars) + 1),
        rowIndex(sz(nz) + 1);
    if (failed(state,
               ZSGETLPDATA7(model, &sense, &objconst, cost.data(), rhs.data(), contype.data(),
                            colStart.data(), colLength.data(), values.data(), rowIndex.data(),
                            lower.data(), upper.data()),
               "ZSgetLPData", status))
        return finish(2);
    state->RBOBJSENSE = sense;
    state->RBOBJCONST = objconst;
    const double inf = state->BOUNDLIMIT > 0 ? state->BOUNDLIMIT : 1.0e30;
    for (std::int32_t i = 1; i <= ncons; ++i) {
        // Going through unsigned char keeps a character code above 127 from turning negative in
        // the integer block.
        at<std::int32_t>(pool, state, state->RBROWTYPE)[i - 1] =
            static_cast<unsigned char>(contype[sz(i - 1)]);
        at<double>(pool, state, state->RBRHS)[i - 1] = clampInf(rhs[sz(i - 1)], inf);
    }
    for (std::int32_t j = 1; j <= nvars; ++j) {
        at<double>(pool, state, state->RBLOWER)[j - 1] = clampInf(lower[sz(j - 1)], inf);
        at<double>(pool, state, state->RBUPPER)[j - 1] = clampInf(upper[sz(j - 1)], inf);
        at<double>(pool, state, state->RBCOST)[j - 1] = cost[sz(j - 1)];
    }

    // Quadratic terms, bucketed by row below; the objective's (row -1) go with it.
    std::vector<std::int32_t> qrow(sz(quad) + 1), qv1(sz(quad) + 1), qv2(sz(quad) + 1);
    std::vector<double> qcoef(sz(quad) + 1);
    if (quad > 0 && failed(state, ZSGETQCDATA(model, qrow.data(), qv1.data(), qv2.data(),
                                              qcoef.data()),
                           "ZSgetQCData", status))
        return finish(2);

    // The nonlinear column lists: which columns occur nonlinearly in which row.
    const std::size_t objIndex = sz(ncons);  // the objective in the per-row lists
    std::vector<std::vector<std::int32_t>> nlByRow(sz(ncons) + 1);
    // Without nonlinear entries the flags keep the zeros set above and the per-row lists stay
    // empty.
    if (nlc > 0 || nlo > 0) {
        std::vector<std::int32_t> nlStart(sz(nvars) + 1), nlLength(sz(nvars) + 1),
            nlRows(sz(std::max(nlc, 0)) + 1), objCols(sz(std::max(nlo, 0)) + 1);
        std::vector<char> rowFlags(sz(ncons) + 1), colFlags(sz(nvars) + 1);
        std::int32_t nobjCols = 0;
        if (failed(state,
                   ZSGETNLPDATA(model, nlStart.data(), nlLength.data(), nlRows.data(), &nobjCols,
                                objCols.data(), rowFlags.data(), colFlags.data()),
                   "ZSgetNLPData", status))
            return finish(2);
        for (std::int32_t i = 1; i <= ncons; ++i)
            at<std::int32_t>(pool, state, state->RBROWNL)[i - 1] = rowFlags[sz(i - 1)] != 0 ? 1 : 0;
        for (std::int32_t j = 1; j <= nvars; ++j)
            at<std::int32_t>(pool, state, state->RBVARNL)[j - 1] = colFlags[sz(j - 1)] != 0 ? 1 : 0;
        for (std::int32_t j = 0; j < nvars; ++j) {
            const std::int32_t b = std::max(nlStart[sz(j)], 0);
            // Bounded by nlc as well as by the column's length, so inconsistent starts or lengths
            // cannot read past nlRows.
            for (std::int32_t k = b; k < b + nlLength[sz(j)] && k < nlc; ++k) {
                const std::int32_t r = nlRows[sz(k)];
                if (r >= 0 && r < ncons) nlByRow[sz(r)].push_back(j + 1);
            }
        }
        for (std::int32_t k = 0; k < std::min(nobjCols, std::max(nlo, 0)); ++k)
            if (objCols[sz(k)] >= 0 && objCols[sz(k)] < nvars)
                nlByRow[objIndex].push_back(objCols[sz(k)] + 1);
        // The binary searches of the general path need sorted lists.
        for (auto& cols : nlByRow) std::sort(cols.begin(), cols.end());
    }

    if (nlc <= 0 && nlo <= 0) {
        // No nonlinear lists: the entries go straight into the read-back blocks, counted
        // per row first, in the order the general path below gives them.
        std::vector<std::int32_t> cursor(sz(ncons) + 2, 0);
        for (std::int32_t j = 0; j < nvars; ++j) {
            const std::int32_t b = std::max(colStart[sz(j)], 0);
            for (std::int32_t k = b; k < b + colLength[sz(j)] && k < nz; ++k) {
                const std::int32_t r = rowIndex[sz(k)];
                if (r >= 0 && r < ncons) ++cursor[sz(r)];
            }
        }
        for (std::int32_t j = 0; j < nvars; ++j)
            if (cost[sz(j)] != 0) ++cursor[objIndex];
        // Taken before the quadratic terms are counted, so it holds the linear entries alone and
        // later gives the distance from a row's start to its quadratic part.
        std::vector<std::int32_t> linearCount(cursor.begin(), cursor.end());
        for (std::int32_t t = 0; t < quad; ++t) {
            const std::int32_t r = qrow[sz(t)];
            if (r >= 0 && r < ncons) ++cursor[sz(r)];
            else if (r < 0) ++cursor[objIndex];
        }
        // Turns counts into starting positions: counts 2, 0, 3 become 1, 3, 3 with a total of 5.
        // An empty row thus starts where the next one does.
        std::int64_t total = 0;
        for (std::size_t r = 0; r <= objIndex; ++r) {
            const std::int32_t n = cursor[r];
            cursor[r] = static_cast<std::int32_t>(total) + 1;
            total += n;
        }
        // Positions are stored as 32-bit integers, so the total has to stay below their limit.
        if (total > 2147483000) return finish(1);
        if (total > state->RBWORKCAP) {
            std::int32_t size = static_cast<std::int32_t>(total), st = 0;
            GROWREADBACK(pool, state, &size, &work1, &work2, &st);
            if (st != 0) return finish(1);
        }
        // These addresses are taken after the growth above and stay in use to the end of this
        // path, so no block may be resized from here on.
        std::int32_t* rowStart = at<std::int32_t>(pool, state, state->RBROWSTART);
        std::int32_t* qStart = at<std::int32_t>(pool, state, state->RBQSTART);
        for (std::size_t r = 0; r <= objIndex; ++r) {
            rowStart[r] = cursor[r];
            qStart[r] = cursor[r] + linearCount[r];
        }
        rowStart[ncons + 1] = static_cast<std::int32_t>(total) + 1;
        std::int32_t* cols = at<std::int32_t>(pool, state, state->RBCOLS);
        double* coefs = at<double>(pool, state, state->RBCOEFS);
        // Places one entry at the row's next free position and moves the cursor on. Position 3
        // fills cols[4], cols[5] and coefs[2].
        auto put = [&](std::size_t r, std::int32_t c1, std::int32_t c2, double v) {
            const std::int32_t p = cursor[r]++;
            cols[2 * (p - 1)] = c1;
            cols[2 * (p - 1) + 1] = c2;
            coefs[p - 1] = v;
        };
        // Must visit the same entries under the same conditions as the counting pass, or one row
        // would run into the next. Going by column leaves each row's linear entries in ascending
        // column order.
        for (std::int32_t j = 0; j < nvars; ++j) {
            const std::int32_t b = std::max(colStart[sz(j)], 0);
            for (std::int32_t k = b; k < b + colLength[sz(j)] && k < nz; ++k) {
                const std::int32_t r = rowIndex[sz(k)];
                if (r >= 0 && r < ncons) put(sz(r), j + 1, 0, values[sz(k)]);
            }
        }
        for (std::int32_t j = 0; j < nvars; ++j)
            if (cost[sz(j)] != 0) put(objIndex, j + 1, 0, cost[sz(j)]);
        // Comes last because qStart expects the quadratic terms behind all linear entries of their
        // row. The library's variable numbers start at 0, hence the + 1.
        for (std::int32_t t = 0; t < quad; ++t) {
            const std::int32_t r = qrow[sz(t)];
            if (r >= 0 && r < ncons) put(sz(r), qv1[sz(t)] + 1, qv2[sz(t)] + 1, qcoef[sz(t)]);
            else if (r < 0) put(objIndex, qv1[sz(t)] + 1, qv2[sz(t)] + 1, qcoef[sz(t)]);
        }
        return finish(0);
    }

    // Column-wise to row-wise: (column, coefficient) per row, the objective last.
    struct Linear {
        std::int32_t col;
        double coef;
    };
    std::vector<std::vector<Linear>> byRow(sz(ncons) + 1);
    for (std::int32_t j = 0; j < nvars; ++j) {
        const std::int32_t b = std::max(colStart[sz(j)], 0);
        for (std::int32_t k = b; k < b + colLength[sz(j)] && k < nz; ++k) {
            const std::int32_t r = rowIndex[sz(k)];
            if (r >= 0 && r < ncons) byRow[sz(r)].push_back({j + 1, values[sz(k)]});
        }
    }
    {
        // A column that is nonlinear in the objective gets an entry even at cost 0, so its mark
        // has a place in column order.
        const auto& nlObj = nlByRow[objIndex];
        for (std::int32_t j = 1; j <= nvars; ++j)
            if (cost[sz(j - 1)] != 0 || std::binary_search(nlObj.begin(), nlObj.end(), j))
                byRow[objIndex].push_back({j, cost[sz(j - 1)]});
    }
    // Holds term numbers, not the terms; their variables and coefficients are looked up in qv1,
    // qv2 and qcoef when the row is written.
    std::vector<std::vector<std::int32_t>> quadByRow(sz(ncons) + 1);
    for (std::int32_t t = 0; t < quad; ++t) {
        const std::int32_t r = qrow[sz(t)];
        if (r >= 0 && r < ncons) quadByRow[sz(r)].push_back(t);
        else if (r < 0) quadByRow[objIndex].push_back(t);
    }
    // A column listed as nonlinear but absent from the row's linear part still gets an
    // entry (coefficient 0) to carry its mark.
    for (std::size_t r = 0; r < byRow.size(); ++r)
        for (std::int32_t c : nlByRow[r])
            if (std::none_of(byRow[r].begin(), byRow[r].end(),
                             [c](const Linear& e) { return e.col == c; }))
                byRow[r].push_back({c, 0.0});

    std::int32_t next = 1;
    for (std::int32_t i = 1; i <= ncons + 1; ++i) {
        const auto& lin = byRow[sz(i - 1)];
        const auto& qt = quadByRow[sz(i - 1)];
        const auto& nl = nlByRow[sz(i - 1)];
        // Entries in use once this row is placed: with next at 11, 3 linear and 2 quadratic ones
        // make 15.
        const std::int32_t need = next - 1 + static_cast<std::int32_t>(lin.size() + qt.size());
        if (need > state->RBWORKCAP) {
            // At least doubling the capacity keeps the number of resizes low when many rows
            // follow.
            std::int32_t size = std::max(need, 2 * state->RBWORKCAP), st = 0;
            GROWREADBACK(pool, state, &size, &work1, &work2, &st);
            if (st != 0) return finish(1);
        }
        at<std::int32_t>(pool, state, state->RBROWSTART)[i - 1] = next;
        auto put = [&](std::int32_t c1, std::int32_t c2, double v) {
            // Looked up for each entry, since the blocks may have been resized between two rows.
            std::int32_t* cols = at<std::int32_t>(pool, state, state->RBCOLS);
            cols[2 * (next - 1)] = c1;
            cols[2 * (next - 1) + 1] = c2;
            at<double>(pool, state, state->RBCOEFS)[next - 1] = v;
            ++next;
        };
        for (const Linear& e : lin)
            put(e.col, std::binary_search(nl.begin(), nl.end(), e.col) ? -1 : 0, e.coef);
        at<std::int32_t>(pool, state, state->RBQSTART)[i - 1] = next;
        for (std::int32_t t : qt) put(qv1[sz(t)] + 1, qv2[sz(t)] + 1, qcoef[sz(t)]);
    }
    // The end mark: it closes the objective row and equals the number of entries plus 1.
    at<std::int32_t>(pool, state, state->RBROWSTART)[ncons + 1] = next;
    finish(0);
}

// A positive RBROWSTART is taken as a complete copy, so a model changed since is not noticed until
// RLSREADBACK has run. That block is created before the library data arrive, which is why a failed
// read-back is released here and not left half filled.
std::int32_t ensureReadBack(std::int32_t* pool, KSMTYPE* state) {
    if (state->RBROWSTART > 0) return 0;
    std::int32_t status = 0;
    READBACKMODEL(pool, state, &status);
    if (status != 0) RLSREADBACK(pool, state);
    return status;
}
