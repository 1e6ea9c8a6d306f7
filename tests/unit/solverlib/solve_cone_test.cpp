// Semi-definite blocks and second-order cones solved through the C interface, checked
// against eigenvalues and closed forms computed here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "load_helpers.h"
#include "solverlib/include/zumra.h"

namespace {

using zstest::List;
using zstest::ModelText;
using zstest::Session;

using Matrix = std::vector<std::vector<double>>;

// Eigenvalues of a symmetric matrix by cyclic Jacobi rotations.
std::vector<double> eigenvalues(Matrix a) {
    const std::size_t n = a.size();
    for (int sweep = 0; sweep < 100; ++sweep) {
        // Half the sum of squares off the diagonal. The rotations drive it towards zero, and below
        // 1e-24 the diagonal holds the eigenvalues to about 1e-12.
        double off = 0.0;
        for (std::size_t p = 0; p < n; ++p)
            for (std::size_t q = p + 1; q < n; ++q) off += a[p][q] * a[p][q];
        if (off < 1e-24) break;
        for (std::size_t p = 0; p < n; ++p)
            for (std::size_t q = p + 1; q < n; ++q) {
                // The next line divides by this entry, and a zero needs no rotation.
                if (std::fabs(a[p][q]) < 1e-300) continue;
                const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
                // The smaller root of t^2 + 2 theta t - 1 = 0, the tangent of an angle of at most
                // 45 degrees. For a diagonal of 2 and 3 with 1 beside it, theta = 0.5 and t =
                // 0.618, which turns the diagonal into 1.382 and 3.618.
                const double t = (theta >= 0 ? 1.0 : -1.0) /
                                 (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
                // Columns first, then rows: both halves are needed to keep the matrix symmetric
                // and its eigenvalues unchanged. Each pair is read before either entry is
                // overwritten.
                for (std::size_t k = 0; k < n; ++k) {
                    const double akp = a[k][p], akq = a[k][q];
                    a[k][p] = c * akp - s * akq;
                    a[k][q] = s * akp + c * akq;
                }
                for (std::size_t k = 0; k < n; ++k) {
                    const double apk = a[p][k], aqk = a[q][k];
                    a[p][k] = c * apk - s * aqk;
                    a[q][k] = s * apk + c * aqk;
                }
            }
    }
    // The values come in diagonal order, not sorted, so callers search for the largest.
    std::vector<double> d(n);
    for (std::size_t i = 0; i < n; ++i) d[i] = a[i][i];
    return d;
}

double dinfo(ZSmodel model, std::int32_t item) {
    double v = 0;
    EXPECT_EQ(ZSgetInfo(model, item, &v), ZS_OK) << item;
    return v;
}

// min t subject to X = tI - A positive semi-definite: column 0 is t, then the lower
// triangle of X row by row. The optimum is A's largest eigenvalue.
ModelText largestEigenvalue(const Matrix& a) {
    const auto n = static_cast<std::int32_t>(a.size());
    // One column for t and one for each entry of the lower triangle: 7 for n = 3. All are free,
    // since both t and the entries of X may be negative.
    ModelText m(1 + n * (n + 1) / 2, -ZS_INFINITE_VALUE, ZS_INFINITE_VALUE);
    List obj = m.list();
    obj.var(0);
    m.objective(obj);
    List psd = m.list(false);
    // The matrix size and the number of entries come first, then one triple of column, row and
    // position in the row for each entry. The count must match the triples added in the loop.
    psd.words = {ZS_OP_POSD, n, n * (n + 1) / 2};
    // Runs along with i and j, so entry (i, j) is column 1 + i(i + 1)/2 + j; entry (2, 1) is
    // column 5.
    std::int32_t col = 1;
    for (std::int32_t i = 0; i < n; ++i)
        for (std::int32_t j = 0; j <= i; ++j, ++col) {
            psd.words.insert(psd.words.end(), {col, i, j});
            // X(i, j) - t [i = j] + A(i, j) = 0
            List r = m.list();
            r.var(col);
            // t stands only on the diagonal, so there the row says X(i, i) = t - A(i, i), and
            // elsewhere X(i, j) = -A(i, j).
            if (i == j) r.var(0).op(ZS_OP_MINUS);
            r.num(a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]).op(ZS_OP_PLUS);
            m.row(r, 'E');
        }
    // Added once its list is complete, after the equality rows that tie its entries to t and A.
    m.row(psd, 'G');
    return m;
}

TEST(SolveCone, LargestEigenvalueIsTheSemidefiniteOptimum) {
    const std::vector<Matrix> cases = {
        {{2, 1, 0}, {1, 3, 1}, {0, 1, 4}},  // 3 + sqrt(3)
        {{4, -1, 2, 0}, {-1, 1, 0.5, 3}, {2, 0.5, -2, 1}, {0, 3, 1, 5}},
    };
    for (const Matrix& a : cases) {
        const std::vector<double> ev = eigenvalues(a);
        const double top = *std::max_element(ev.begin(), ev.end());
        Session s;
        ASSERT_EQ(largestEigenvalue(a).load(s.model), ZS_OK);
        std::int32_t status = 0, type = 0;
        ASSERT_EQ(ZSgetInfo(s.model, ZS_IINFO_MODEL_TYPE, &type), ZS_OK);
        EXPECT_EQ(type, ZS_MODELTYPE_CONE);
        ASSERT_EQ(ZSoptimize(s.model, ZS_METHOD_FREE, &status), ZS_OK);
        EXPECT_EQ(status, ZS_STATUS_OPTIMAL);
        EXPECT_NEAR(dinfo(s.model, ZS_DINFO_POBJ), top, 1e-5);
        // Must hold every column of the model, matrix entries included, although only t in column
        // 0 is checked.
        std::vector<double> x(static_cast<std::size_t>(1 + a.size() * (a.size() + 1) / 2));
        ASSERT_EQ(ZSgetPrimalSolution(s.model, x.data()), ZS_OK);
        EXPECT_NEAR(x[0], top, 1e-5);
    }
    // Checks the Jacobi routine itself, on which the expected values above rest. The eigenvalues
    // of the first matrix are 3 and 3 ± sqrt(3), so the largest is about 4.732.
    const std::vector<double> first = eigenvalues(cases[0]);
    EXPECT_NEAR(*std::ranges::max_element(first), 3 + std::sqrt(3.0), 1e-12);
}

TEST(SolveCone, NegativeDiagonalIsInfeasible) {
    // [[x0, x1], [x1, x2]] PSD with x0 = -1.
    ModelText m(3, -ZS_INFINITE_VALUE, ZS_INFINITE_VALUE);
    // Equal bounds fix x0 at -1. A semi-definite matrix has no negative diagonal entry, so no
    // choice of x1 and x2 can help.
    m.lower[0] = m.upper[0] = -1.0;
    List obj = m.list();
    obj.var(2);
    m.objective(obj);
    List psd = m.list(false);
    // Size 2 with 3 entries, then the triples: column 0 at (0, 0), column 1 at (1, 0), column 2 at
    // (1, 1).
    psd.words = {ZS_OP_POSD, 2, 3, 0, 0, 0, 1, 1, 0, 2, 1, 1};
    m.row(psd, 'G');
    Session s;
    ASSERT_EQ(m.load(s.model), ZS_OK);
    std::int32_t status = 0;
    // The call itself succeeds; infeasibility is reported through the status.
    ASSERT_EQ(ZSoptimize(s.model, ZS_METHOD_FREE, &status), ZS_OK);
    EXPECT_EQ(status, ZS_STATUS_INFEASIBLE);
}

TEST(SolveCone, SemidefiniteWithIntegersIsRefused) {
    ModelText m(1, 0.0, 5.0);
    m.vartype[0] = 'I';
    List obj = m.list();
    obj.var(0);
    m.objective(obj);
    List psd = m.list(false);
    psd.words = {ZS_OP_POSD, 1, 1, 0, 0, 0};
    m.row(psd, 'G');
    Session s;
    // Loading accepts the mix of an integer column and a matrix row; the refusal comes from the
    // solve.
    ASSERT_EQ(m.load(s.model), ZS_OK);
    std::int32_t status = 0;
    EXPECT_EQ(ZSsolveMIP(s.model, &status), ZS_ERR_NOT_AVAILABLE);
}

TEST(SolveCone, SemidefiniteRowsSurviveAnInstructionFileAndNoLinearFile) {
    const Matrix a = {{2, 1, 0}, {1, 3, 1}, {0, 1, 4}};
    Session first;
    ASSERT_EQ(largestEigenvalue(a).load(first.model), ZS_OK);
    const std::string mpi = ::testing::TempDir() + "zumra_posd.mpi";
    ASSERT_EQ(ZSwriteMPIFile(first.model, mpi.c_str()), ZS_OK);
    // A linear file would drop the matrix: refused.
    const std::string mps = ::testing::TempDir() + "zumra_posd.mps";
    EXPECT_EQ(ZSwriteMPSFile(first.model, mps.c_str(), ZS_MPS_FIXED), ZS_ERR_FORMAT_NOT_AVAILABLE);
    EXPECT_EQ(ZSwriteLPFile(first.model, mps.c_str()), ZS_ERR_FORMAT_NOT_AVAILABLE);
    Session second;
    ASSERT_EQ(ZSreadMPIFile(second.model, mpi.c_str()), ZS_OK);
    std::int32_t status = 0;
    ASSERT_EQ(ZSoptimize(second.model, ZS_METHOD_FREE, &status), ZS_OK);
    EXPECT_EQ(status, ZS_STATUS_OPTIMAL);
    // The optimum of the first eigenvalue case, now reached through the file, so a matrix row lost
    // or changed on the way would show.
    EXPECT_NEAR(dinfo(second.model, ZS_DINFO_POBJ), 3 + std::sqrt(3.0), 1e-5);
    std::remove(mpi.c_str());
    std::remove(mps.c_str());
}

struct ConeCase {
    const char* what;
    ModelText model;
    double optimum;
};

TEST(SolveCone, SecondOrderAndRotatedCones) {
    std::vector<ConeCase> cases;
    {
        // min x + y, x^2 + y^2 <= t^2, 0 <= t <= 2: -2 sqrt(2) at x = y = -sqrt(2).
        ModelText m(3, -ZS_INFINITE_VALUE, ZS_INFINITE_VALUE);
        // Without t >= 0 the row would also admit the mirrored cone of negative t, and the set
        // would not be convex.
        m.lower[2] = 0.0;
        m.upper[2] = 2.0;
        List obj = m.list();
        obj.var(0).var(1).op(ZS_OP_PLUS);
        m.objective(obj);
        List c = m.list();
        c.var(0).var(0).op(ZS_OP_MULTIPLY).var(1).var(1).op(ZS_OP_MULTIPLY).op(ZS_OP_PLUS);
        c.var(2).var(2).op(ZS_OP_MULTIPLY).op(ZS_OP_MINUS);
        m.row(c, 'L');
        cases.push_back({"second-order", m, -2.0 * std::sqrt(2.0)});
    }
    {
        // min t, x^2 <= 2 t u, x = 3, u = 1.5: t = 9 / 3 = 3.
        ModelText m(3, 0.0, ZS_INFINITE_VALUE);
        // With x and u fixed the row reads 9 <= 2 * t * 1.5, which leaves t as the only unknown.
        m.lower[0] = m.upper[0] = 3.0;
        m.lower[2] = m.upper[2] = 1.5;
        List obj = m.list();
        obj.var(1);
        m.objective(obj);
        List c = m.list();
        c.var(0).var(0).op(ZS_OP_MULTIPLY);
        c.num(2).var(1).op(ZS_OP_MULTIPLY).var(2).op(ZS_OP_MULTIPLY).op(ZS_OP_MINUS);
        m.row(c, 'L');
        cases.push_back({"rotated", m, 3.0});
    }
    {
        // min x + 4 y, x y >= 1, x, y >= 0: x = 4 y at the optimum, so y = 1/2, x = 2: 4.
        ModelText m(2, 0.0, ZS_INFINITE_VALUE);
        List obj = m.list();
        obj.var(0).num(4).var(1).op(ZS_OP_MULTIPLY).op(ZS_OP_PLUS);
        m.objective(obj);
        List c = m.list();
        // x y - 1 >= 0 is a product of two different columns with no square in it, and the only
        // row here of type G.
        c.var(0).var(1).op(ZS_OP_MULTIPLY).num(1).op(ZS_OP_MINUS);
        m.row(c, 'G');
        cases.push_back({"hyperbolic", m, 4.0});
    }
    {
        // min t, x^2 + 9 <= t^2 with x = 4: t = 5.
        ModelText m(2, 0.0, ZS_INFINITE_VALUE);
        m.lower[0] = m.upper[0] = 4.0;
        List obj = m.list();
        obj.var(1);
        m.objective(obj);
        List c = m.list();
        // With x = 4 the row reads 16 + 9 <= t^2; the lower bound of 0 rules out t = -5 and below.
        c.var(0).var(0).op(ZS_OP_MULTIPLY).num(9).op(ZS_OP_PLUS);
        c.var(1).var(1).op(ZS_OP_MULTIPLY).op(ZS_OP_MINUS);
        m.row(c, 'L');
        cases.push_back({"constant inside the norm", m, 5.0});
    }
    // Every case takes the same general solve call; the label tells which one failed.
    for (const ConeCase& k : cases) {
        Session s;
        ASSERT_EQ(k.model.load(s.model), ZS_OK) << k.what;
        std::int32_t status = 0;
        ASSERT_EQ(ZSoptimize(s.model, ZS_METHOD_FREE, &status), ZS_OK) << k.what;
        EXPECT_EQ(status, ZS_STATUS_OPTIMAL) << k.what;
        EXPECT_NEAR(dinfo(s.model, ZS_DINFO_POBJ), k.optimum, 1e-5) << k.what;
    }
}

}  // namespace
