// Matrix statements of calc sections: eigenvalues, Cholesky factor, inverse, transpose,
// determinant, regression, QR factors and products of matrices held in attributes of sets
// with two index positions (row i, column j in the attribute's element order). The
// numeric work is the solver library's; this file checks forms and shapes, moves values
// and reports failures.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/calc/function_rules.h"
#include "engine/calc/set_services.h"
#include "engine/compiler/instruction_code.h"
#include "engine/core/set_tables.h"
#include "engine/datalinks/value_stores.h"
#include "engine/reports/data_exports.h"
#include "engine/solver/solver_call_layer.h"

namespace calc {
namespace {

constexpr std::int32_t XERR_LIBRARY = 121;
constexpr std::int32_t XERR_EIGENUSE = 123;
constexpr std::int32_t XERR_NOTPOSDEF = 124;
constexpr std::int32_t XERR_REGRESSUSE = 128;
constexpr std::int32_t XERR_CHOLESKYUSE = 129;
constexpr std::int32_t XERR_INVERSEUSE = 130;
constexpr std::int32_t XERR_TRANSPOSEUSE = 131;
constexpr std::int32_t XERR_MTXMULUSE = 135;
constexpr std::int32_t XERR_QRUSE = 140;
// The one library code that gets an error number of its own; see libraryFailure.
constexpr std::int32_t LIB_NOTPOSDEF = 2018;

// A matrix held in an attribute: its set, the sizes of its index positions and values.
struct Shape {
    // 0 when no set holds the attribute; the other fields are then 0 too, and the shape tests
    // below fail.
    std::int32_t set = 0;
    std::int32_t dims = 0;
    std::int32_t rows = 0, cols = 0;  // cols 1 for a one-dimensional attribute
    // Smaller than rows * cols when the set leaves out some index pairs.
    std::int32_t members = 0;
};

// The set must have been computed before this is called, as the sizes are read from its current
// members; the callers run computeObject first. With more than two positions, cols is the size of
// the second one, and twoDimensional rejects the shape.
Shape shapeOf(ExecContext& ctx, std::int32_t a) {
    Shape s;
    std::int32_t position = 0;
    s.set = fnrules::attributeSet(ctx.pool, ctx.state, a, position);
    if (s.set == 0) return s;
    s.dims = settab::dimension(ctx.pool, ctx.state, s.set);
    std::int32_t q = s.set, k = 1;
    s.rows = SETPOSSIZE(ctx.pool, ctx.state, &q, &k);
    k = 2;
    s.cols = s.dims >= 2 ? SETPOSSIZE(ctx.pool, ctx.state, &q, &k) : 1;
    s.members = memberCount(ctx.pool, ctx.state, s.set);
    return s;
}

bool twoDimensional(const Shape& s) { return s.set != 0 && s.dims == 2; }
// Square and complete: every (i, j) is an element.
bool squareMatrix(const Shape& s) {
    // The member count shows completeness: a 3 x 3 set with 8 members lacks a pair, and its values
    // could not be addressed as i * n + j.
    return twoDimensional(s) && s.rows == s.cols && s.members == s.rows * s.cols;
}
bool fullMatrix(const Shape& s) { return twoDimensional(s) && s.members == s.rows * s.cols; }

// The values of attribute a in element order; false when they cannot be had.
bool fetch(ExecContext& ctx, std::int32_t a, std::int32_t expected, std::vector<double>& out) {
    // Holds at least one entry, so that the library gets a usable address even when no value is
    // expected; the size is corrected after the call.
    out.assign(static_cast<std::size_t>(std::max(expected, 1)), 0.0);
    std::int32_t attribute = a, flags = 0, count = 0, status = 0;
    GETATTRVALUES(ctx.pool, ctx.state, &attribute, &flags, &count, out.data(), &status);
    ctx.rebase();
    // A differing count is a failure as well, because the callers index the values by the shape
    // they read earlier.
    if (status != 0 || count != expected) {
        ctx.fail(XERR_COMPUTE);
        return false;
    }
    out.resize(static_cast<std::size_t>(expected));
    return true;
}

std::int32_t assignMark(const ExecContext& ctx) { return *ctx.args.option - 1; }

// Stores values into output entry i: an attribute takes as many as it has elements, a
// variable the first.
void storeOutput(ExecContext& ctx, std::int32_t i, const std::vector<double>& values) {
    // An empty vector means that the statement produced nothing for this place, for example a
    // fourth output of an eigenvalue statement's list that was not reached; the target then keeps
    // its values. An omitted output matches neither kind below and is passed over.
    if (values.empty()) return;
    std::int32_t mark = assignMark(ctx);
    if (ctx.kind[i] == KIND_ATTRREF) {
        std::int32_t a = ctx.index[i], n = static_cast<std::int32_t>(values.size());
        SETATTRVALS(ctx.pool, ctx.state, &a, values.data(), &n, &mark);
    } else if (ctx.kind[i] == KIND_VARREF) {
        std::int32_t slot = ctx.index[i];
        SETVARVAL(ctx.pool, ctx.state, &slot, &values[0], &mark);
    }
}

// A failure of a library routine: its code stays in the record.
void libraryFailure(ExecContext& ctx, std::int32_t code) {
    ERRSTATERECORD* r = ctx.args.record;
    r->INTS[0] = code;
    if (code == LIB_NOTPOSDEF) return ctx.fail(XERR_NOTPOSDEF);
    static constexpr char ROUTINE[] = "Matrix Routines";
    // The field is padded with blanks and gets no terminating zero, hence the length less one.
    std::memset(r->FILE, ' ', sizeof(r->FILE));
    std::memcpy(r->FILE, ROUTINE, sizeof(ROUTINE) - 1);
    ctx.fail(XERR_LIBRARY);
}

struct Statement {
    std::int32_t usage;    // its usage failure
    // The err flag is counted in: an inverse has limit 2, its result and the flag.
    std::int32_t limit;    // outputs at most
    std::int32_t inputs;
    bool errOutput;        // the last output may be the err flag
};

// The eigenvalue limit of 5 is made up of real and imaginary values, both vector sets and the
// flag. The default serves the QR statement, so an opcode added to runMatrixOp needs a case here.
Statement statementOf(std::int32_t op) {
    switch (op) {
    case OP_EIGEN: return {XERR_EIGENUSE, 5, 1, true};
    case OP_CHOLESKY: return {XERR_CHOLESKYUSE, 2, 1, true};
    case OP_INVERT: return {XERR_INVERSEUSE, 2, 1, true};
    case OP_TRANSPOSE: return {XERR_TRANSPOSEUSE, 2, 1, false};
    case OP_DETERM_MTX: return {XERR_NOTCALC, 2, 1, true};
    case OP_REGRESS: return {XERR_REGRESSUSE, 7, 2, false};
    default: return {XERR_QRUSE, 3, 1, true};  // OP_QRFACTOR
    }
}

// The symmetry test of the Cholesky factor: square, dense and (i, j) = (j, i) below the
// diagonal, compared as stored.
bool symmetricMatrix(ExecContext& ctx, const Shape& s, const std::vector<double>& a) {
    // The square test has to come first, because the loop addresses a as n * n values.
    if (!squareMatrix(s) || !denseSet(ctx.pool, ctx.state, s.set)) return false;
    const auto n = static_cast<std::size_t>(s.rows);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (a[i * n + j] != a[j * n + i]) return false;
    return true;
}

// The word after the opcode is the number of outputs k. The stack holds the k outputs and above
// them the inputs, the main matrix on top. Forms are checked first, then sets are computed, shapes
// compared, values fetched, the library called and the results stored; a failed check leaves the
// outputs unwritten.
void matrixStatement(ExecContext& ctx, std::int32_t op) {
    ctx.ip += 1;
    const std::int32_t k = ctx.word(ctx.ip);
    const Statement st = statementOf(op);
    const std::int32_t total = k + st.inputs;
    if (k < 1 || k > st.limit || ctx.stackAboveArgs() < total) return ctx.fail(st.usage);
    // Example: a regression with k = 2 has total = 4; with sp = 4, first is 1 and input is 3, so Y
    // is entry 3 and X entry 4.
    const std::int32_t first = ctx.sp - total + 1, input = first + k;
    // A text on top gets the string error; tested after the kind, it would end as a usage failure.
    if (ctx.isString(ctx.sp)) return ctx.fail(XERR_STRING);
    if (ctx.kind[ctx.sp] != KIND_ATTRREF) return ctx.fail(st.usage);
    for (std::int32_t i = input; i <= ctx.sp; ++i)
        if (ctx.kind[i] != KIND_ATTRREF) return ctx.fail(st.usage);
    // The inputs' sets are computed before shapeOf reads their sizes. When computeObject answers
    // false the statement stops without raising a second failure.
    for (std::int32_t i = input; i <= ctx.sp; ++i) {
        std::int32_t pos = 0;
        const std::int32_t q = fnrules::attributeSet(ctx.pool, ctx.state, ctx.index[i], pos);
        if (q == 0) return ctx.fail(st.usage);
        if (!ctx.computeObject(q)) return;
    }
    const Shape in = shapeOf(ctx, ctx.index[ctx.sp]);
    if (!twoDimensional(in)) return ctx.fail(st.usage);
    // Single outputs may be omitted, but a statement with none left has nothing to store and is a
    // usage failure.
    bool any = false;
    for (std::int32_t i = first; i < input; ++i) {
        const std::int32_t kind = ctx.kind[i];
        if (kind != KIND_ATTRREF && kind != KIND_VARREF && kind != KIND_OMITTED)
            return ctx.fail(st.usage);
        any = any || kind != KIND_OMITTED;
        if (kind == KIND_ATTRREF) {
            std::int32_t pos = 0;
            const std::int32_t q = fnrules::attributeSet(ctx.pool, ctx.state, ctx.index[i], pos);
            if (q == 0) return ctx.fail(st.usage);
            if (!ctx.computeObject(q)) return;
        }
    }
    if (!any) return ctx.fail(st.usage);
    // The err flag is a variable, and only the last output.
    const bool hasErr = st.errOutput && ctx.kind[input - 1] == KIND_VARREF && k >= 2;
    const std::int32_t results = hasErr ? k - 1 : k;
    // For a variable or an omitted output the empty shape has set 0 and so fails twoDimensional.
    auto outputShape = [&](std::int32_t i) {
        return ctx.kind[i] == KIND_ATTRREF ? shapeOf(ctx, ctx.index[i]) : Shape{};
    };

    const std::int32_t m = in.rows, n = in.cols;
    std::vector<double> a;
    switch (op) {
    case OP_EIGEN: case OP_INVERT: case OP_DETERM_MTX:
        if (!squareMatrix(in)) return ctx.fail(st.usage);
        break;
    case OP_CHOLESKY:
        // The symmetry test needs the values, so they are fetched here; the fetch further down is
        // skipped once a is filled.
        if (!fetch(ctx, ctx.index[ctx.sp], in.members, a)) return;
        if (!symmetricMatrix(ctx, in, a)) return ctx.fail(st.usage);
        break;
    default:
        if (!fullMatrix(in)) return ctx.fail(st.usage);
        break;
    }
    // Both results have the input's size, so the target must be an attribute of the same rows and
    // columns. The flag is the one other output allowed: k = 2 passes when its last entry is a
    // variable and fails when it is a second attribute.
    if (op == OP_CHOLESKY || op == OP_INVERT) {
        if (ctx.kind[first] != KIND_ATTRREF) return ctx.fail(st.usage);
        const Shape out = outputShape(first);
        if (!twoDimensional(out) || out.rows != m || out.cols != n) return ctx.fail(st.usage);
        if (results != 1) return ctx.fail(st.usage);
    }
    if (op == OP_TRANSPOSE && (k != 1 || ctx.kind[first] != KIND_ATTRREF))
        return ctx.fail(st.usage);
    // For a determinant this rejects a second output that is not the flag.
    if (op != OP_EIGEN && op != OP_QRFACTOR && op != OP_REGRESS && results > 1)
        return ctx.fail(st.usage);
    if (a.empty() && !fetch(ctx, ctx.index[ctx.sp], in.members, a)) return;

    // One slot per output place, the flag's included; a slot left empty is passed over when the
    // results are stored.
    std::vector<std::vector<double>> out(static_cast<std::size_t>(k));
    std::int32_t code = 0, info = 0;
    const std::size_t mn = static_cast<std::size_t>(m) * static_cast<std::size_t>(n);
    // Sizes and zeroes the slot before the library writes into it through the raw pointer.
    auto result = [&](std::int32_t place, std::size_t size) -> std::vector<double>& {
        auto& v = out[static_cast<std::size_t>(place)];
        v.assign(size, 0.0);
        return v;
    };
    switch (op) {
    case OP_EIGEN: {
        std::vector<double> wr(static_cast<std::size_t>(n)), wi(wr), vr(mn), vi(mn);
        code = ZSGETEIGG(&n, "R", a.data(), wr.data(), wi.data(), vr.data(), vi.data(), &info);
        // The statement's output order, which differs from the library's argument order: the real
        // vectors come before the imaginary values. The bound of 4 keeps a fifth output from
        // reading past the list.
        const std::vector<double>* parts[] = {&wr, &vr, &wi, &vi};
        for (std::int32_t i = 0; i < std::min(results, 4); ++i) out[static_cast<std::size_t>(i)] = *parts[i];
        break;
    }
    case OP_CHOLESKY:
        code = ZSGETMATRIXCHOLFACTOR(&n, "L", a.data(), result(0, mn).data(), &info);
        break;
    case OP_INVERT:
        code = ZSGETMATRIXINVERSE(&n, a.data(), result(0, mn).data(), &info);
        break;
    case OP_DETERM_MTX:
        code = ZSGETMATRIXDETERMINANT(&n, a.data(), result(0, 1).data(), &info);
        break;
    case OP_TRANSPOSE: {
        std::vector<double>& t = result(0, mn);
        // Values are held row by row. For a 2 x 3 input, element (0, 2) at a[2] goes to t[2 * 2 +
        // 0] = t[4], row 2 and column 0 of the 3 x 2 result.
        for (std::size_t i = 0; i < static_cast<std::size_t>(m); ++i)
            for (std::size_t j = 0; j < static_cast<std::size_t>(n); ++j)
                t[j * static_cast<std::size_t>(m) + i] = a[i * static_cast<std::size_t>(n) + j];
        break;
    }
    case OP_QRFACTOR: {
        // The first factor is m x m and the second has the input's shape m x n. The second is
        // computed in either case but stored just when asked for.
        std::vector<double> q(static_cast<std::size_t>(m) * static_cast<std::size_t>(m)), r(mn);
        code = ZSGETMATRIXQRFACTOR(&m, &n, a.data(), q.data(), r.data(), &info);
        out[0] = q;
        if (results >= 2) out[1] = r;
        break;
    }
    default: {  // OP_REGRESS: Y (m x 1) then X (m x n)
        // Y lies directly below X on the stack and needs one value per row of X; otherwise the
        // library would read past its end.
        const Shape ys = shapeOf(ctx, ctx.index[ctx.sp - 1]);
        if (ys.members != m) return ctx.fail(st.usage);
        std::vector<double> y;
        if (!fetch(ctx, ctx.index[ctx.sp - 1], m, y)) return;
        std::vector<double> b(static_cast<std::size_t>(n)), res(static_cast<std::size_t>(m));
        double b0 = 0, rsq = 0, f = 0, p = 0, var = 0;
        code = ZSREGRESS(&m, &n, y.data(), a.data(), b.data(), &b0, res.data(), &rsq, &f, &p,
                         &var, &info);
        // The order in which the outputs are listed in the statement. The limit of 7 in
        // statementOf matches these seven parts and keeps the loop inside them.
        const std::vector<double> parts[] = {b, {b0}, res, {rsq}, {f}, {p}, {var}};
        for (std::int32_t i = 0; i < k; ++i) out[static_cast<std::size_t>(i)] = parts[i];
        break;
    }
    }
    ctx.args.record->INTS[0] = code;
    // A statement with the flag does not fail on a library error: the flag becomes 1 and the calc
    // section goes on. On success the flag's slot holds 0 and is stored by the loop below with the
    // other results.
    if (hasErr) {
        out[static_cast<std::size_t>(k - 1)] = {code != 0 ? 1.0 : 0.0};
        if (code != 0) {
            // The flag tells the failure; the results are left as they were.
            storeOutput(ctx, input - 1, out[static_cast<std::size_t>(k - 1)]);
            ctx.sp = first - 1;
            return;
        }
    }
    if (code != 0) return libraryFailure(ctx, code);
    // Goes by output place, so that slot i belongs to stack entry first + i.
    for (std::int32_t i = 0; i < k; ++i) storeOutput(ctx, first + i, out[static_cast<std::size_t>(i)]);
    ctx.rebase();
    ctx.sp = first - 1;
}

// A = @MTXMUL( B, C).
void multiply(ExecContext& ctx) {
    // The target and the two factors must be the sole entries above the arguments, with A deepest.
    if (ctx.stackAboveArgs() != 3) return ctx.fail(XERR_MTXMULUSE);
    const std::int32_t ia = ctx.sp - 2, ib = ctx.sp - 1, ic = ctx.sp;
    for (std::int32_t i = ia; i <= ic; ++i) {
        if (ctx.kind[i] != KIND_ATTRREF) return ctx.fail(XERR_MTXMULUSE);
        std::int32_t pos = 0;
        const std::int32_t q = fnrules::attributeSet(ctx.pool, ctx.state, ctx.index[i], pos);
        if (q == 0) return ctx.fail(XERR_MTXMULUSE);
        // The target's set is computed as well, because its shape is compared below.
        if (!ctx.computeObject(q)) return;
    }
    const Shape sa = shapeOf(ctx, ctx.index[ia]), sb = shapeOf(ctx, ctx.index[ib]),
                sc = shapeOf(ctx, ctx.index[ic]);
    // With A of m x n, B has to be m x p and C p x n: a 2 x 4 target takes a 2 x 3 and a 3 x 4
    // factor. The complete pairs make the row-by-row addressing below valid.
    if (!fullMatrix(sa) || !denseSet(ctx.pool, ctx.state, sa.set) || !fullMatrix(sb) ||
        !fullMatrix(sc) || sb.rows != sa.rows || sc.cols != sa.cols || sb.cols != sc.rows)
        return ctx.fail(XERR_MTXMULUSE);
    std::vector<double> b, c;
    if (!fetch(ctx, ctx.index[ib], sb.members, b) || !fetch(ctx, ctx.index[ic], sc.members, c))
        return;
    const auto m = static_cast<std::size_t>(sa.rows), n = static_cast<std::size_t>(sa.cols),
               p = static_cast<std::size_t>(sb.cols);
    // Built apart and stored at the end, so A may also be one of its own factors.
    std::vector<double> a(m * n, 0.0);
    for (std::size_t i = 0; i < m; ++i)
        for (std::size_t j = 0; j < n; ++j) {
            double s = 0;
            // For p = 3 and n = 4, element (1, 2) adds b[3] * c[2], b[4] * c[6] and b[5] * c[10].
            for (std::size_t l = 0; l < p; ++l) s += b[i * p + l] * c[l * n + j];
            a[i * n + j] = s;
        }
    storeOutput(ctx, ia, a);
    ctx.rebase();
    ctx.sp -= 3;
}

// @DETERMINANT( X) inside an expression.
void determinantValue(ExecContext& ctx) {
    ctx.ip += 1;
    const std::int32_t attribute = ctx.word(ctx.ip);
    std::int32_t pos = 0;
    const std::int32_t q = fnrules::attributeSet(ctx.pool, ctx.state, attribute, pos);
    if (q == 0) return ctx.fail(XERR_EIGENUSE);
    if (!ctx.computeObject(q)) return;
    const Shape s = shapeOf(ctx, attribute);
    if (!squareMatrix(s)) return ctx.fail(XERR_EIGENUSE);
    std::vector<double> a;
    if (!fetch(ctx, attribute, s.members, a)) return;
    double det = 0;
    std::int32_t n = s.rows, info = 0;
    ctx.args.record->INTS[0] = ZSGETMATRIXDETERMINANT(&n, a.data(), &det, &info);
    ctx.push(det);
}

}  // namespace

// True says that the opcode belongs here, not that the statement succeeded; a failure is left in
// the context.
bool runMatrixOp(ExecContext& ctx, std::int32_t opcode) {
    switch (opcode) {
    case OP_EIGEN: case OP_CHOLESKY: case OP_INVERT: case OP_TRANSPOSE: case OP_DETERM_MTX:
    case OP_REGRESS: case OP_QRFACTOR:
        matrixStatement(ctx, opcode);
        return true;
    case OP_MTXMUL: multiply(ctx); return true;
    case OP_DETERM_SCLR: determinantValue(ctx); return true;
    default: return false;
    }
}

}  // namespace calc
