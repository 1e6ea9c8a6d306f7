// @RAND, the @P...PDF/CDF/INV distribution functions and the @QRAND statement of calc
// sections. The distributions are evaluated by the solver library's sampler (EVALDISTR);
// the executor checks the parameters first, so that a plain number out of range is named.
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/calc/function_rules.h"
#include "engine/calc/set_services.h"
#include "engine/compiler/instruction_code.h"
#include "engine/core/set_tables.h"
#include "engine/core/timers.h"
#include "engine/datalinks/value_stores.h"
#include "numerics/language_arithmetic.h"
#include "numerics/stratified_sampling.h"
#include "engine/eval/value_services.h"

namespace calc {
namespace {

using fnrules::arg;
using fnrules::plain;
using fnrules::prepare;
using fnrules::result;

// Evaluates random numbers, distribution functions and stratified samples for stack operands. For
// a distribution, the opcode selects a row of FAMILIES and a function; the arguments are then
// checked, prepared and passed to EVALDISTR, and the result takes their place. The checks must
// come before the evaluation, because they report the offending value itself. The sampling
// statement instead fills a whole attribute over a dense set of two positions and leaves nothing
// on the stack.
constexpr std::int32_t XERR_DISTPARAM = 86;
constexpr std::int32_t XERR_QRANDTARGET = 132;
constexpr std::int32_t XERR_QRANDONE = 133;
constexpr std::int32_t XERR_QRANDDENSE = 134;

// These numbers do not follow the opcode order, which is density, inverse, distribution function;
// distributionOp translates.
constexpr std::int32_t FN_PDF = 1, FN_CDF = 2, FN_INV = 3;

struct Family {
    std::int32_t type;
    std::int32_t args;  // parameters and X
};

// The 22 families in opcode order, then the beta-binomial and the symmetric stable.
constexpr Family FAMILIES[] = {
    {801, 3}, {802, 3}, {803, 2}, {804, 2}, {805, 3}, {806, 3}, {807, 3}, {808, 3},
    {810, 3}, {809, 3}, {811, 3}, {812, 3}, {814, 2}, {815, 4}, {816, 3}, {817, 3},
    {701, 3}, {705, 2}, {708, 4}, {707, 2}, {704, 3}, {706, 2}, {819, 4}, {820, 2},
};
// This is the length of each of the three main opcode runs, and also the index of the first of the
// two extra rows. A family inserted among the rows would shift the opcodes of those after it.
constexpr std::int32_t NFAMILIES = 22;

// One parameter check: `holds`, over arguments a and b (1-based, 0 for none); the value
// reported is argument `shown`'s.
struct Check {
    // Computed for whatever the entries hold, so a false value counts only when parametersPass
    // finds the compared arguments plain.
    bool holds;
    std::int32_t a;
    std::int32_t b;
    std::int32_t shown;
};

// The checks of a family in their order; X is argument n.
std::vector<Check> checksOf(std::int32_t type, std::int32_t fn, const ExecContext& ctx,
                            std::int32_t n) {
    auto v = [&](std::int32_t i) { return arg(ctx, n, i); };
    // For the inverse the last argument is a probability, not X, so bounds on X are left out.
    const bool pdfCdf = fn != FN_INV;
    switch (type) {
    case 801: case 805: case 806: case 812: case 817:
        return {{v(1) > 0, 1, 0, 1}, {v(2) > 0, 2, 0, 2}};
    case 802: case 807: case 808: case 810: case 809: case 811:
        return {{v(2) > 0, 2, 0, 2}};
    case 803: case 804: case 814: case 706: case 820:
        return {{v(1) > 0, 1, 0, 1}};
    case 815: {
        // Argument 3 must lie between arguments 1 and 2. With 0, 10 and 12 the first check holds,
        // the second fails on 12 <= 10, and 12 is reported.
        std::vector<Check> c = {{v(1) <= v(3), 1, 3, 3}, {v(3) <= v(2), 3, 2, 3}};
        if (pdfCdf) {
            c.push_back({v(1) <= v(4), 1, 4, 4});
            c.push_back({v(4) <= v(2), 4, 2, 4});
        }
        return c;
    }
    case 816: {
        std::vector<Check> c = {{v(1) <= v(2), 1, 2, 1}};
        // Only the upper bound of X is a parameter check; parametersPass treats X below the lower
        // bound as a domain failure.
        if (pdfCdf) c.push_back({v(3) <= v(2), 3, 2, 3});
        return c;
    }
    case 701: return {{v(1) >= 0, 1, 0, 1}, {v(2) >= 0 && v(2) <= 1, 2, 0, 2}};
    case 705: return {{v(1) > 0 && v(1) <= 1, 1, 0, 1}};
    case 708: return {{v(1) >= 1, 1, 0, 1}, {v(2) >= 0, 2, 0, 2}, {v(3) >= 1, 3, 0, 3}};
    case 707: return {{v(1) > 0 && v(1) < 1, 1, 0, 1}};
    case 704: return {{v(1) > 0, 1, 0, 1}, {v(2) > 0 && v(2) < 1, 2, 0, 2}};
    case 819:
        return {{v(1) >= 0, 1, 0, 1}, {v(2) >= 0, 2, 0, 2}, {v(3) >= 0, 3, 0, 3},
                {v(4) >= 0, 4, 0, 4}, {v(4) <= v(1), 4, 1, 4}};
    default: return {};
    }
}

bool plainPair(const ExecContext& ctx, std::int32_t n, const Check& c) {
    // A check of two arguments needs both plain, since a comparison with anything else proves
    // nothing.
    return plain(ctx, n, c.a) && (c.b == 0 || plain(ctx, n, c.b));
}

bool refuse(ExecContext& ctx, double value) {
    // The value must be in the record before fail is called. The false result lets callers return
    // it directly or end an || chain with it.
    ctx.args.record->REALS[0] = value;
    ctx.fail(XERR_DISTPARAM);
    return false;
}

bool parametersPass(ExecContext& ctx, std::int32_t type, std::int32_t fn, std::int32_t n) {
    const bool probabilityFirst = fn == FN_INV && type != 819 && type != 820;
    auto probabilityOk = [&] {
        const double p = arg(ctx, n, n);
        // An argument that is not plain passes here; a plain 1.2 is refused and reported as 1.2.
        return !plain(ctx, n, n) || (p >= 0 && p <= 1) || refuse(ctx, p);
    };
    // The uniform's inverse checks LOW <= HIGH before the probability.
    if (probabilityFirst && type != 816 && !probabilityOk()) return false;
    const std::vector<Check> checks = checksOf(type, fn, ctx, n);
    for (std::size_t k = 0; k < checks.size(); ++k) {
        const Check& c = checks[k];
        // The first broken check decides the report: for type 801 with parameters -1 and -2, the
        // value named is -1.
        if (c.holds || !plainPair(ctx, n, c)) continue;
        return refuse(ctx, arg(ctx, n, c.shown));
    }
    if (probabilityFirst && type == 816 && !probabilityOk()) return false;
    // The uniform's density and distribution function end with X >= LOW.
    if (type == 816 && fn != FN_INV && plain(ctx, n, 3) && plain(ctx, n, 1) &&
        arg(ctx, n, 3) < arg(ctx, n, 1)) {
        // With LOW 2, HIGH 5 and X 1 both listed checks hold, so this case is reached. The entries
        // are prepared first, and the failure then covers all n of them.
        if (!prepare(ctx, n)) return false;
        fnrules::domainFailure(ctx, n, true);
        return false;
    }
    return true;
}

void distribution(ExecContext& ctx, const Family& f, std::int32_t fn) {
    const std::int32_t n = f.args;
    if (ctx.sp < n) return ctx.internalError();
    if (!parametersPass(ctx, f.type, fn, n)) return;
    if (!prepare(ctx, n)) return;
    double params[3] = {0, 0, 0};
    // Places beyond the family's own parameters carry the following entries, unused.
    for (std::int32_t i = 1; i <= 3; ++i) params[i - 1] = ctx.val[fnrules::lowest(ctx, n) + i - 1];
    const double x = arg(ctx, n, n);
    // EVALDISTR takes its inputs by address, hence the local copies of the constant family type
    // and the function number.
    std::int32_t status = 0, type = f.type, function = fn;
    const double v = EVALDISTR(ctx.state, &type, params, &function, &x, &status);
    if (status == 1) return ctx.fail(XERR_WORKARRAY);
    if (status == 2) {
        if (ctx.calcMode) return fnrules::domainFailure(ctx, n, true);
        // Model sections go on with the first parameter's value.
        ctx.sp = fnrules::lowest(ctx, n);
        return;
    }
    result(ctx, n, v);
}

bool distributionOp(ExecContext& ctx, std::int32_t op) {
    // The offset from the start of a run is the row index: OP_PBETAINV + 2 selects {803, 2} with
    // FN_INV.
    if (op >= OP_PBETAPDF && op < OP_PBETAPDF + NFAMILIES)
        distribution(ctx, FAMILIES[op - OP_PBETAPDF], FN_PDF);
    else if (op >= OP_PBETAINV && op < OP_PBETAINV + NFAMILIES)
        distribution(ctx, FAMILIES[op - OP_PBETAINV], FN_INV);
    else if (op >= OP_PBETACDF && op < OP_PBETACDF + NFAMILIES)
        distribution(ctx, FAMILIES[op - OP_PBETACDF], FN_CDF);
    else if (op >= OP_PBTBNPDF && op <= OP_PSMSTCDF) {
        // The extra opcodes come in threes, one group for each family. Offset 4 gives row 22 + 1,
        // which is {820, 2}, and remainder 1, which is FN_INV.
        const Family& f = FAMILIES[NFAMILIES + (op - OP_PBTBNPDF) / 3];
        static constexpr std::int32_t FNS[] = {FN_PDF, FN_INV, FN_CDF};
        distribution(ctx, f, FNS[(op - OP_PBTBNPDF) % 3]);
    } else {
        return false;
    }
    return true;
}

void randomNumber(ExecContext& ctx) {
    if (!prepare(ctx, 1)) return;
    // The generator writes its seed back; the stack entry keeps the user's.
    double seed = ctx.val[ctx.sp], r = 0;
    RANDGEN(&seed, &r);
    result(ctx, 1, r);
}

// target = @QRAND( [seed]): a stratified sample, one row per member of the first index
// position, one column per member of the second.
void qrand(ExecContext& ctx) {
    ctx.ip += 1;
    const std::int32_t withSeed = ctx.word(ctx.ip);
    // The stack must hold the target, plus a seed exactly when the operand is 1.
    const std::int32_t entries = ctx.stackAboveArgs();
    if ((withSeed != 0 && withSeed != 1) || entries < 1 || entries > 2 ||
        entries != 1 + withSeed)
        return ctx.fail(XERR_QRANDONE);
    if (withSeed == 0) {
        std::int32_t hundredths = 0;
        CLOCKHS(&hundredths);
        // The clock reading takes the place of the missing seed, so the code below finds two
        // entries in both forms.
        if (!ctx.push(hundredths)) return;
    }
    const std::int32_t target = ctx.sp - 1, seedEntry = ctx.sp;
    double seedValue = ctx.val[seedEntry];
    std::int32_t seed = QRANDSEED(&seedValue);
    if (ctx.kind[target] != KIND_ATTRREF ||
        (ctx.kind[seedEntry] != KIND_NUMBER && ctx.kind[seedEntry] != KIND_VARREF))
        return ctx.fail(XERR_QRANDTARGET);
    const std::int32_t a = ctx.index[target];
    std::int32_t position = 0;
    const std::int32_t q = fnrules::attributeSet(ctx.pool, ctx.state, a, position);
    if (q == 0) return ctx.fail(XERR_QRANDTARGET);
    // The set must have its members before density, positions and counts are asked for.
    if (!ctx.computeObject(q)) return;
    if (!denseSet(ctx.pool, ctx.state, q)) return ctx.fail(XERR_QRANDDENSE);
    if (settab::positions(ctx.pool, ctx.state, q) != 2) return ctx.fail(XERR_NOTCALC);
    const std::int32_t members = memberCount(ctx.pool, ctx.state, q);
    std::int32_t set = q, second = 2;
    std::int32_t d = SETPOSSIZE(ctx.pool, ctx.state, &set, &second);
    // An empty set leaves nothing to sample, and the statement then only clears its two entries.
    if (d >= 1 && members >= 1) {
        // A dense set has a member for each pair of indices, so the division is exact: 12 members
        // with 3 in the second position give 4 rows, and the table has one value per member.
        std::int32_t n = members / d;
        std::vector<double> table(static_cast<std::size_t>(n) * static_cast<std::size_t>(d));
        std::vector<std::int32_t> counts(static_cast<std::size_t>(d));
        std::vector<double> work(static_cast<std::size_t>(n));
        const std::int32_t status =
            QRANDFILLF(&n, &d, table.data(), &seed, counts.data(), work.data());
        // This status is already an error number, unlike that of EVALDISTR, which distribution
        // translates.
        if (status != 0) return ctx.fail(status);
        std::int32_t attribute = a, single = 0, mode = STORE_SETFIX, st = 0;
        STOREVARVALS(ctx.pool, ctx.state, &attribute, &single, table.data(), &mode, &st);
        ctx.rebase();
    }
    ctx.sp -= 2;
}

}  // namespace

bool runRandomOp(ExecContext& ctx, std::int32_t opcode) {
    switch (opcode) {
    case OP_RAND: randomNumber(ctx); return true;
    case OP_QRAND: qrand(ctx); return true;
    // A false result from distributionOp tells the caller that the opcode belongs to none of these
    // groups.
    default: return distributionOp(ctx, opcode);
    }
}

}  // namespace calc
