// Dense matrix routines: LU with partial pivoting (inverse, determinant), Cholesky,
// Householder QR and least squares, and eigenvalues (Jacobi for symmetric matrices,
// Hessenberg form and shifted complex QR with inverse iteration for the others).
// Matrices are row-major; the sizes met here are small.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <new>
#include <numeric>
#include <vector>

#include "solverlib/include/zumra.h"
#include "solverlib/src/distribution_functions.h"

namespace {

using Complex = std::complex<double>;
// Machine epsilon of double, about 2.2e-16. The tests below multiply it by the magnitude of the
// matrix entries, so a cut-off follows the scale of the data instead of being an absolute number.
constexpr double kEps = std::numeric_limits<double>::epsilon();

// A square or rectangular matrix, row-major.
template <typename T>
class Matrix {
public:
    // The vector value-initialises its elements, so a new matrix is all zeros. The identity and
    // the Cholesky factor rely on this for the entries they do not write.
    Matrix(std::int32_t rows, std::int32_t cols)
        : rows_(rows), cols_(cols), data_(static_cast<std::size_t>(rows) * cols) {}
    T& operator()(std::int32_t i, std::int32_t j) { return data_[index(i, j)]; }
    const T& operator()(std::int32_t i, std::int32_t j) const { return data_[index(i, j)]; }
    std::int32_t rows() const { return rows_; }
    std::int32_t cols() const { return cols_; }
    static Matrix identity(std::int32_t n) {
        Matrix m(n, n);
        for (std::int32_t i = 0; i < n; ++i) m(i, i) = T(1);
        return m;
    }

private:
    // Both operands are widened before the multiplication, so the offset is not computed in 32
    // bits. With 3 columns, element (1, 2) is at 1 * 3 + 2 = 5. Indices are not checked; callers
    // must stay within rows and columns.
    std::size_t index(std::int32_t i, std::int32_t j) const {
        return static_cast<std::size_t>(i) * static_cast<std::size_t>(cols_) +
               static_cast<std::size_t>(j);
    }
    std::int32_t rows_, cols_;
    std::vector<T> data_;
};

using Real = Matrix<double>;

// Copies the caller's array, so the factorisations can overwrite their working matrix while the
// input stays as it was.
Real load(std::int32_t m, std::int32_t n, const double* a) {
    Real r(m, n);
    for (std::int32_t i = 0; i < m; ++i)
        for (std::int32_t j = 0; j < n; ++j) r(i, j) = a[static_cast<std::size_t>(i) * n + j];
    return r;
}

void store(const Real& r, double* out) {
    for (std::int32_t i = 0; i < r.rows(); ++i)
        for (std::int32_t j = 0; j < r.cols(); ++j)
            out[static_cast<std::size_t>(i) * r.cols() + j] = r(i, j);
}

// The entry points run this before any arithmetic, because comparisons with NaN are false and
// would upset the pivot searches and convergence tests.
bool allFinite(std::int32_t count, const double* a) {
    for (std::int32_t k = 0; k < count; ++k)
        if (!std::isfinite(a[k])) return false;
    return true;
}

// Returns 0 for an all-zero matrix, which is why callers that need a positive scale put a floor
// under the result.
double maxAbs(const Real& a) {
    double m = 0;
    for (std::int32_t i = 0; i < a.rows(); ++i)
        for (std::int32_t j = 0; j < a.cols(); ++j) m = std::max(m, std::fabs(a(i, j)));
    return m;
}

// LU with partial pivoting in place: PA = LU. False at the first column without a usable
// pivot (its 1-based number in failedAt).
struct LU {
    // After factorLU this holds both factors: U on and above the diagonal, the multipliers of L
    // below it. L's unit diagonal is implied and not stored.
    Real a;
    // perm[i] is the original row that ended up in position i; solveLU reads the right-hand side
    // through it.
    std::vector<std::int32_t> perm;
    // Changes sign with each row swap, so it must start at 1 for the determinant to come out with
    // the right sign.
    std::int32_t sign = 1;
};

// For the rows (0, 2) and (4, 6), the first step swaps them, giving perm {1, 0} and sign -1. The
// multiplier is 0 and the pivots are 4 and 2, so the determinant is -1 * 4 * 2 = -8.
bool factorLU(LU& lu, std::int32_t& failedAt) {
    const std::int32_t n = lu.a.rows();
    // Taken from the matrix before elimination changes it. For n = 2 and a largest entry of 4 the
    // threshold is about 1.8e-15; a pivot no larger than that counts as zero.
    const double tiny = n * kEps * maxAbs(lu.a);
    lu.perm.resize(static_cast<std::size_t>(n));
    std::iota(lu.perm.begin(), lu.perm.end(), 0);
    for (std::int32_t k = 0; k < n; ++k) {
        std::int32_t p = k;
        for (std::int32_t i = k + 1; i < n; ++i)
            if (std::fabs(lu.a(i, k)) > std::fabs(lu.a(p, k))) p = i;
        // The negated comparison also rejects a NaN pivot, and an all-zero matrix, for which tiny
        // itself is 0.
        if (!(std::fabs(lu.a(p, k)) > tiny)) {
            failedAt = k + 1;
            return false;
        }
        if (p != k) {
            // Whole rows are swapped, including the multipliers already stored left of column k;
            // otherwise L would no longer match perm.
            for (std::int32_t j = 0; j < n; ++j) std::swap(lu.a(p, j), lu.a(k, j));
            std::swap(lu.perm[static_cast<std::size_t>(p)], lu.perm[static_cast<std::size_t>(k)]);
            lu.sign = -lu.sign;
        }
        for (std::int32_t i = k + 1; i < n; ++i) {
            const double f = lu.a(i, k) / lu.a(k, k);
            lu.a(i, k) = f;
            for (std::int32_t j = k + 1; j < n; ++j) lu.a(i, j) -= f * lu.a(k, j);
        }
    }
    return true;
}

// Solves LU x = P b for one right-hand side.
std::vector<double> solveLU(const LU& lu, const std::vector<double>& b) {
    // Needs a factorisation for which factorLU returned true, since the back substitution divides
    // by the diagonal of U. The first loop solves L y = P b, the second U x = y in the same
    // vector.
    const std::int32_t n = lu.a.rows();
    std::vector<double> x(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        double s = b[static_cast<std::size_t>(lu.perm[static_cast<std::size_t>(i)])];
        for (std::int32_t j = 0; j < i; ++j) s -= lu.a(i, j) * x[static_cast<std::size_t>(j)];
        x[static_cast<std::size_t>(i)] = s;
    }
    // Runs upwards because x[i] depends on the entries after it, which must already be final.
    for (std::int32_t i = n - 1; i >= 0; --i) {
        double s = x[static_cast<std::size_t>(i)];
        for (std::int32_t j = i + 1; j < n; ++j) s -= lu.a(i, j) * x[static_cast<std::size_t>(j)];
        x[static_cast<std::size_t>(i)] = s / lu.a(i, i);
    }
    return x;
}

// Householder QR of an m x n matrix: Q m x m, R m x n, R's diagonal made non-negative.
void householderQR(const Real& a, Real& q, Real& r) {
    // Each step reflects column k onto a multiple of a unit vector, applying the reflection H = I
    // - 2vv'/v'v to R from the left and to Q from the right, so that Q R stays equal to the input
    // throughout.
    const std::int32_t m = a.rows(), n = a.cols();
    r = a;
    q = Real::identity(m);
    std::vector<double> v(static_cast<std::size_t>(m));
    for (std::int32_t k = 0; k < std::min(m - 1, n); ++k) {
        double norm = 0;
        for (std::int32_t i = k; i < m; ++i) norm = std::hypot(norm, r(i, k));
        if (norm == 0) continue;
        // Taking the sign opposite to r(k, k) makes v's first component a sum of magnitudes,
        // avoiding cancellation. For the column (3, 4) the norm is 5, alpha is -5 and v is (8, 4);
        // the reflection turns the column into (-5, 0).
        const double alpha = r(k, k) > 0 ? -norm : norm;
        double vv = 0;
        for (std::int32_t i = k; i < m; ++i) {
            v[static_cast<std::size_t>(i)] = r(i, k) - (i == k ? alpha : 0.0);
            vv += v[static_cast<std::size_t>(i)] * v[static_cast<std::size_t>(i)];
        }
        if (vv == 0) continue;
        for (std::int32_t j = k; j < n; ++j) {
            double s = 0;
            for (std::int32_t i = k; i < m; ++i) s += v[static_cast<std::size_t>(i)] * r(i, j);
            s = 2 * s / vv;
            for (std::int32_t i = k; i < m; ++i) r(i, j) -= s * v[static_cast<std::size_t>(i)];
        }
        // Q is multiplied on the right, so the reflections accumulate in order and Q itself
        // results, not its transpose.
        for (std::int32_t i = 0; i < m; ++i) {
            double s = 0;
            for (std::int32_t j = k; j < m; ++j) s += q(i, j) * v[static_cast<std::size_t>(j)];
            s = 2 * s / vv;
            for (std::int32_t j = k; j < m; ++j) q(i, j) -= s * v[static_cast<std::size_t>(j)];
        }
        // These entries are zero in exact arithmetic; storing true zeros removes the rounding
        // residue below the diagonal.
        for (std::int32_t i = k + 1; i < m; ++i) r(i, k) = 0;
    }
    // Negating row k of R together with column k of Q leaves the product unchanged. The -5 of the
    // example above becomes 5.
    for (std::int32_t k = 0; k < std::min(m, n); ++k) {
        if (r(k, k) >= 0) continue;
        for (std::int32_t j = 0; j < n; ++j) r(k, j) = -r(k, j);
        for (std::int32_t i = 0; i < m; ++i) q(i, k) = -q(i, k);
    }
}

// Cyclic Jacobi on a symmetric matrix: eigenvalues descending, eigenvectors as columns,
// each with its largest component positive.
void jacobiEigen(Real a, std::vector<double>& values, Real& vectors) {
    // The matrix is taken by value because the rotations destroy it: its diagonal converges to the
    // eigenvalues while v collects the product of the rotations.
    const std::int32_t n = a.rows();
    Real v = Real::identity(n);
    for (std::int32_t sweep = 0; sweep < 100; ++sweep) {
        double off = 0, all = 0;
        for (std::int32_t i = 0; i < n; ++i)
            for (std::int32_t j = 0; j < n; ++j) {
                all += a(i, j) * a(i, j);
                if (i != j) off += a(i, j) * a(i, j);
            }
        // Compares the squared off-diagonal sum with the squared sum of all entries, hence the
        // squared epsilon. The second test is exact and also covers n = 1.
        if (off <= kEps * kEps * all * 1e-4 || off == 0) break;
        for (std::int32_t p = 0; p < n - 1; ++p) {
            for (std::int32_t q = p + 1; q < n; ++q) {
                if (a(p, q) == 0) continue;
                // Picks the smaller rotation angle that zeroes a(p, q), so |t| is at most 1. For
                // the rows (2, 1) and (1, 2), theta is 0, t is 1 and c = s = 0.707; the diagonal
                // becomes 1 and 3, which the later sort returns as 3, 1.
                const double theta = (a(q, q) - a(p, p)) / (2 * a(p, q));
                const double t = (theta >= 0 ? 1.0 : -1.0) /
                                 (std::fabs(theta) + std::sqrt(theta * theta + 1));
                const double c = 1 / std::sqrt(t * t + 1), s = t * c;
                for (std::int32_t k = 0; k < n; ++k) {
                    const double kp = a(k, p), kq = a(k, q);
                    a(k, p) = c * kp - s * kq;
                    a(k, q) = s * kp + c * kq;
                }
                for (std::int32_t k = 0; k < n; ++k) {
                    const double pk = a(p, k), qk = a(q, k);
                    a(p, k) = c * pk - s * qk;
                    a(q, k) = s * pk + c * qk;
                }
                // Rounding would leave a small residue here; exact zeros keep the pair symmetric
                // and let the skip above work.
                a(p, q) = a(q, p) = 0;
                for (std::int32_t k = 0; k < n; ++k) {
                    const double kp = v(k, p), kq = v(k, q);
                    v(k, p) = c * kp - s * kq;
                    v(k, q) = s * kp + c * kq;
                }
            }
        }
    }
    std::vector<std::int32_t> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // Sorts column numbers rather than the matrix, so values and vectors are picked through the
    // same order and stay paired. Equal eigenvalues keep their column order.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::int32_t x, std::int32_t y) { return a(x, x) > a(y, y); });
    values.assign(static_cast<std::size_t>(n), 0.0);
    vectors = Real(n, n);
    for (std::int32_t k = 0; k < n; ++k) {
        const std::int32_t c = order[static_cast<std::size_t>(k)];
        values[static_cast<std::size_t>(k)] = a(c, c);
        // The small margin makes components that are equal up to rounding count as a tie, won by
        // the lowest index, so the sign does not hinge on the last bit.
        std::int32_t big = 0;
        for (std::int32_t i = 1; i < n; ++i)
            if (std::fabs(v(i, c)) > std::fabs(v(big, c)) * (1 + 1e-12)) big = i;
        const double sign = v(big, c) < 0 ? -1.0 : 1.0;
        for (std::int32_t i = 0; i < n; ++i) vectors(i, k) = sign * v(i, c);
    }
}

// Reduces a general matrix to upper Hessenberg form by stabilised elementary similarity
// transformations.
void toHessenberg(Real& a) {
    // Step m clears column m - 1 below its subdiagonal, using the largest candidate as pivot so
    // that multipliers stay at most 1 in magnitude. Matrices of order 1 or 2 already have the form
    // and pass through unchanged.
    const std::int32_t n = a.rows();
    for (std::int32_t m = 1; m < n - 1; ++m) {
        double x = 0;
        std::int32_t p = m;
        for (std::int32_t j = m; j < n; ++j)
            if (std::fabs(a(j, m - 1)) > std::fabs(x)) {
                x = a(j, m - 1);
                p = j;
            }
        if (p != m) {
            // Swapping rows alone would change the eigenvalues; the matching column swap makes it
            // a similarity transformation. The row swap may start at column m - 1 because earlier
            // columns are already zero in both rows.
            for (std::int32_t j = m - 1; j < n; ++j) std::swap(a(p, j), a(m, j));
            for (std::int32_t i = 0; i < n; ++i) std::swap(a(i, p), a(i, m));
        }
        if (x == 0) continue;
        for (std::int32_t i = m + 1; i < n; ++i) {
            const double y = a(i, m - 1) / x;
            if (y == 0) continue;
            // Subtracting y times row m from row i must be paired with adding y times column i to
            // column m, the inverse operation from the right, to keep the eigenvalues.
            for (std::int32_t j = m; j < n; ++j) a(i, j) -= y * a(m, j);
            for (std::int32_t j = 0; j < n; ++j) a(j, m) += y * a(j, i);
            a(i, m - 1) = 0;
        }
    }
}

// Eigenvalues of an upper Hessenberg matrix by single-shift complex QR with Wilkinson
// shifts and deflation. False when it does not converge.
bool hessenbergEigenvalues(const Real& hr, std::vector<Complex>& eig) {
    // Works on the active block l..hi, which shrinks from the bottom as eigenvalues split off.
    // Only that block is updated, which suffices for eigenvalues but leaves no usable Schur form.
    const std::int32_t n = hr.rows();
    Matrix<Complex> h(n, n);
    for (std::int32_t i = 0; i < n; ++i)
        for (std::int32_t j = 0; j < n; ++j) h(i, j) = hr(i, j);
    eig.assign(static_cast<std::size_t>(n), Complex(0));
    // Stands in when two neighbouring diagonal entries are both zero; the floor keeps it positive
    // for an all-zero matrix.
    const double scale = std::max(maxAbs(hr), std::numeric_limits<double>::min());
    std::vector<Complex> cs(static_cast<std::size_t>(n)), sn(static_cast<std::size_t>(n));
    std::int32_t hi = n - 1, iterations = 0;
    while (hi >= 0) {
        if (hi == 0) {
            eig[0] = h(0, 0);
            break;
        }
        std::int32_t l = hi;
        // Searches upwards for a subdiagonal entry negligible beside its diagonal neighbours. It
        // splits the matrix there, and the entry is ignored from then on rather than set to zero.
        while (l > 0) {
            double s = std::abs(h(l, l)) + std::abs(h(l - 1, l - 1));
            if (s == 0) s = scale;
            if (std::abs(h(l, l - 1)) <= kEps * s) break;
            --l;
        }
        if (l == hi) {
            eig[static_cast<std::size_t>(hi)] = h(hi, hi);
            --hi;
            iterations = 0;
            continue;
        }
        // The count restarts whenever an eigenvalue is split off, so the limit applies to each one
        // separately.
        if (++iterations > 60 * n) return false;
        const Complex a = h(hi - 1, hi - 1), b = h(hi - 1, hi), c = h(hi, hi - 1),
                      d = h(hi, hi);
        Complex mu;
        // Replaces the usual shift at iterations 10, 21, 32 and so on for the same eigenvalue.
        if (iterations % 11 == 10) {
            mu = d + Complex(std::abs(c), 0) * 0.75;  // breaks a cycle
        } else {
            // Eigenvalues of the trailing 2 x 2 block, of which the one nearer to d is the shift.
            // For the block (0, -1), (1, 0) they are i and -i, which is how a real matrix reaches
            // complex eigenvalues.
            const Complex half = (a + d) * 0.5;
            const Complex disc = std::sqrt(half * half - (a * d - b * c));
            const Complex m1 = half + disc, m2 = half - disc;
            mu = std::abs(m1 - d) < std::abs(m2 - d) ? m1 : m2;
        }
        // The shift is subtracted here and added back after the two passes, so the step as a whole
        // is a similarity transformation.
        for (std::int32_t k = l; k <= hi; ++k) h(k, k) -= mu;
        // First pass: rotations from the left turn the block into the triangular R. They are all
        // kept in cs and sn, since the second pass needs them after R is complete.
        for (std::int32_t k = l; k < hi; ++k) {
            const Complex x = h(k, k), y = h(k + 1, k);
            const double r = std::hypot(std::abs(x), std::abs(y));
            const Complex c1 = r == 0 ? Complex(1) : x / r, s1 = r == 0 ? Complex(0) : y / r;
            cs[static_cast<std::size_t>(k)] = c1;
            sn[static_cast<std::size_t>(k)] = s1;
            for (std::int32_t j = k; j <= hi; ++j) {
                const Complex u = h(k, j), w = h(k + 1, j);
                h(k, j) = std::conj(c1) * u + std::conj(s1) * w;
                h(k + 1, j) = -s1 * u + c1 * w;
            }
        }
        // Second pass: forms R Q with the conjugate transposes of the same rotations, in the same
        // order. Rows stop at k + 1 because R has nothing lower in these two columns, so the
        // Hessenberg form is restored.
        for (std::int32_t k = l; k < hi; ++k) {
            const Complex c1 = cs[static_cast<std::size_t>(k)], s1 = sn[static_cast<std::size_t>(k)];
            for (std::int32_t i = l; i <= std::min(k + 1, hi); ++i) {
                const Complex u = h(i, k), w = h(i, k + 1);
                h(i, k) = u * c1 + w * s1;
                h(i, k + 1) = -u * std::conj(s1) + w * std::conj(c1);
            }
        }
        for (std::int32_t k = l; k <= hi; ++k) h(k, k) += mu;
    }
    return true;
}

// A unit right eigenvector for eigenvalue lambda by inverse iteration, its largest
// component made real and positive.
std::vector<Complex> inverseIteration(const Real& a, Complex lambda) {
    // Solves (A - shift I) y = x repeatedly, which magnifies the component along the eigenvector
    // whose eigenvalue is nearest the shift. One LU factorisation serves all passes.
    const std::int32_t n = a.rows();
    const double scale = std::max(maxAbs(a), 1e-300);
    // The shift is moved slightly off lambda, because at an exact eigenvalue the matrix would be
    // singular.
    const Complex shift = lambda + Complex(scale * 1e-10, 0);
    Matrix<Complex> m(n, n);
    for (std::int32_t i = 0; i < n; ++i)
        for (std::int32_t j = 0; j < n; ++j) m(i, j) = a(i, j) - (i == j ? shift : Complex(0));
    std::vector<std::int32_t> perm(static_cast<std::size_t>(n));
    std::iota(perm.begin(), perm.end(), 0);
    for (std::int32_t k = 0; k < n; ++k) {
        std::int32_t p = k;
        for (std::int32_t i = k + 1; i < n; ++i)
            if (std::abs(m(i, k)) > std::abs(m(p, k))) p = i;
        if (p != k) {
            for (std::int32_t j = 0; j < n; ++j) std::swap(m(p, j), m(k, j));
            std::swap(perm[static_cast<std::size_t>(p)], perm[static_cast<std::size_t>(k)]);
        }
        // A vanishing pivot is replaced by a tiny one instead of failing: near-singularity is
        // expected here, and the huge solution it yields points along the wanted vector.
        if (std::abs(m(k, k)) < kEps * scale) m(k, k) = kEps * scale;
        for (std::int32_t i = k + 1; i < n; ++i) {
            const Complex f = m(i, k) / m(k, k);
            m(i, k) = f;
            for (std::int32_t j = k + 1; j < n; ++j) m(i, j) -= f * m(k, j);
        }
    }
    std::vector<Complex> x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n));
    // Unequal components make it less likely that the start has no part along the eigenvector, as
    // an all-ones vector would for (1, -1).
    for (std::int32_t i = 0; i < n; ++i) x[static_cast<std::size_t>(i)] = 1.0 + 0.01 * i;
    for (int pass = 0; pass < 4; ++pass) {
        for (std::int32_t i = 0; i < n; ++i) {
            Complex s = x[static_cast<std::size_t>(perm[static_cast<std::size_t>(i)])];
            for (std::int32_t j = 0; j < i; ++j) s -= m(i, j) * y[static_cast<std::size_t>(j)];
            y[static_cast<std::size_t>(i)] = s;
        }
        for (std::int32_t i = n - 1; i >= 0; --i) {
            Complex s = y[static_cast<std::size_t>(i)];
            for (std::int32_t j = i + 1; j < n; ++j) s -= m(i, j) * y[static_cast<std::size_t>(j)];
            y[static_cast<std::size_t>(i)] = s / m(i, i);
        }
        double norm = 0;
        for (const Complex& c : y) norm = std::hypot(norm, std::abs(c));
        if (norm == 0 || !std::isfinite(norm)) break;
        for (std::int32_t i = 0; i < n; ++i) x[static_cast<std::size_t>(i)] = y[static_cast<std::size_t>(i)] / norm;
    }
    std::size_t big = 0;
    for (std::size_t i = 1; i < x.size(); ++i)
        if (std::abs(x[i]) > std::abs(x[big]) * (1 + 1e-9)) big = i;
    // Multiplying by a unit complex number leaves an eigenvector an eigenvector. For a largest
    // component of 0.6i the phase is -i, which turns it into 0.6.
    const Complex phase = std::abs(x[big]) == 0 ? Complex(1) : std::conj(x[big]) / std::abs(x[big]);
    for (Complex& c : x) c *= phase;
    return x;
}

// Compares exactly, with no tolerance: a matrix that is symmetric only up to rounding goes the
// general way in ZSgetEigg.
bool symmetric(const Real& a) {
    for (std::int32_t i = 0; i < a.rows(); ++i)
        for (std::int32_t j = 0; j < i; ++j)
            if (a(i, j) != a(j, i)) return false;
    return true;
}

// The symmetric matrix of one triangle.
Real fromTriangle(std::int32_t n, char triangle, const double* a) {
    // Reads only the named triangle and mirrors it, so the other one may hold different values.
    // The callers' finiteness check still covers the full array, so those values must be finite
    // too.
    Real s(n, n);
    const bool lower = triangle == 'L' || triangle == 'l';
    for (std::int32_t i = 0; i < n; ++i)
        for (std::int32_t j = 0; j <= i; ++j) {
            const double v = lower ? a[static_cast<std::size_t>(i) * n + j]
                                   : a[static_cast<std::size_t>(j) * n + i];
            s(i, j) = s(j, i) = v;
        }
    return s;
}

bool validTriangle(char t) { return t == 'L' || t == 'l' || t == 'U' || t == 'u'; }

// Clears info before the body runs, so a nonzero value can only come from this call's body, and
// turns exceptions into return codes so that none leaves through the C interface.
template <typename F>
int32_t guarded(int32_t* info, F&& body) {
    if (info) *info = 0;
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return ZS_ERR_NO_MEMORY;
    } catch (...) {
        return ZS_ERR_SOLVER_FAILURE;
    }
}

}  // namespace

extern "C" {

int32_t ZSgetEigs(int32_t n, char triangle, const double* a, double* values, double* vectors,
                  int32_t* info) {
    return guarded(info, [&]() -> int32_t {
        if (n < 1 || !a || !values || !validTriangle(triangle)) return ZS_ERR_INVALID_ARGUMENT;
        if (!allFinite(n * n, a)) return ZS_ERR_INVALID_ARGUMENT;
        std::vector<double> w;
        Real v(n, n);
        jacobiEigen(fromTriangle(n, triangle, a), w, v);
        std::copy(w.begin(), w.end(), values);
        if (vectors) store(v, vectors);
        return ZS_OK;
    });
}

int32_t ZSgetEigg(int32_t n, char side, const double* a, double* wr, double* wi, double* vr,
                  double* vi, int32_t* info) {
    return guarded(info, [&]() -> int32_t {
        const bool withVectors = side == 'R' || side == 'r';
        if (n < 1 || !a || !wr || !wi || (!withVectors && side != 'N' && side != 'n'))
            return ZS_ERR_INVALID_ARGUMENT;
        if (withVectors && (!vr || !vi)) return ZS_ERR_INVALID_ARGUMENT;
        if (!allFinite(n * n, a)) return ZS_ERR_INVALID_ARGUMENT;
        const Real m = load(n, n, a);
        // A symmetric matrix has real eigenvalues and orthogonal eigenvectors, which the Jacobi
        // method delivers directly; the imaginary outputs are then filled with zeros.
        if (symmetric(m)) {
            std::vector<double> w;
            Real v(n, n);
            jacobiEigen(m, w, v);
            std::copy(w.begin(), w.end(), wr);
            std::fill(wi, wi + n, 0.0);
            if (withVectors) {
                store(v, vr);
                std::fill(vi, vi + static_cast<std::size_t>(n) * n, 0.0);
            }
            return ZS_OK;
        }
        Real h = m;
        toHessenberg(h);
        std::vector<Complex> eig;
        if (!hessenbergEigenvalues(h, eig)) {
            if (info) *info = 1;
            return ZS_ERR_NUMERIC;
        }
        // A real matrix: tiny imaginary parts are rounding, and pairs are exact conjugates.
        const double scale = std::max(maxAbs(m), 1e-300);
        // The cut-off is relative to the largest entry: with a scale of 100, imaginary parts up to
        // 1e-10 become exactly 0, and the eigenvalue is treated as real below.
        for (Complex& e : eig)
            if (std::fabs(e.imag()) <= 1e-12 * scale) e = Complex(e.real(), 0);
        // Descending real part, then descending imaginary part, puts the member with the positive
        // imaginary part first when the real parts are equal: 1 + 2i comes before 1 - 2i.
        std::stable_sort(eig.begin(), eig.end(), [](const Complex& x, const Complex& y) {
            if (x.real() != y.real()) return x.real() > y.real();
            return x.imag() > y.imag();
        });
        for (std::size_t k = 0; k + 1 < eig.size(); ++k) {
            if (eig[k].imag() > 0 && std::abs(eig[k + 1] - std::conj(eig[k])) <= 1e-8 * scale) {
                // Averages one member with the conjugate of the other and writes both back, so the
                // two agree to the last bit. The extra increment skips the partner just handled.
                const Complex mid = (eig[k] + std::conj(eig[k + 1])) * 0.5;
                eig[k] = mid;
                eig[k + 1] = std::conj(mid);
                ++k;
            }
        }
        for (std::int32_t k = 0; k < n; ++k) {
            wr[k] = eig[static_cast<std::size_t>(k)].real();
            wi[k] = eig[static_cast<std::size_t>(k)].imag();
        }
        if (!withVectors) return ZS_OK;
        for (std::int32_t k = 0; k < n; ++k) {
            // Iterates on the original matrix, not on h: toHessenberg does not record its
            // transformations, so vectors of h could not be carried back.
            std::vector<Complex> x = inverseIteration(m, eig[static_cast<std::size_t>(k)]);
            const bool real = wi[k] == 0;
            for (std::int32_t i = 0; i < n; ++i) {
                vr[static_cast<std::size_t>(i) * n + k] = x[static_cast<std::size_t>(i)].real();
                vi[static_cast<std::size_t>(i) * n + k] = real ? 0.0 : x[static_cast<std::size_t>(i)].imag();
            }
            // Dropping the imaginary parts may shorten the vector, so it is scaled to unit length
            // again.
            if (real) {
                double norm = 0;
                for (std::int32_t i = 0; i < n; ++i) norm = std::hypot(norm, vr[static_cast<std::size_t>(i) * n + k]);
                if (norm > 0)
                    for (std::int32_t i = 0; i < n; ++i) vr[static_cast<std::size_t>(i) * n + k] /= norm;
            }
        }
        return ZS_OK;
    });
}

int32_t ZSgetMatrixCholFactor(int32_t n, char triangle, const double* a, double* factor,
                              int32_t* info) {
    return guarded(info, [&]() -> int32_t {
        if (n < 1 || !a || !factor || !validTriangle(triangle)) return ZS_ERR_INVALID_ARGUMENT;
        if (!allFinite(n * n, a)) return ZS_ERR_INVALID_ARGUMENT;
        const Real s = fromTriangle(n, triangle, a);
        Real l(n, n);
        // Builds L column by column from the columns already finished. For the rows (4, 2) and (2,
        // 5): l(0, 0) = 2, l(1, 0) = 2 / 2 = 1 and l(1, 1) = sqrt(5 - 1) = 2.
        for (std::int32_t j = 0; j < n; ++j) {
            double d = s(j, j);
            for (std::int32_t k = 0; k < j; ++k) d -= l(j, k) * l(j, k);
            // A square root of a non-positive number means the matrix is not positive definite;
            // info gives the 1-based column. For (1, 2), (2, 1) the second column gives 1 - 4 =
            // -3, so info is 2 and factor is left unwritten.
            if (!(d > 0)) {
                if (info) *info = j + 1;
                return ZS_ERR_NOT_CONVEX;
            }
            l(j, j) = std::sqrt(d);
            for (std::int32_t i = j + 1; i < n; ++i) {
                double v = s(i, j);
                for (std::int32_t k = 0; k < j; ++k) v -= l(i, k) * l(j, k);
                l(i, j) = v / l(j, j);
            }
        }
        // The upper factor is the transpose of L, so the result satisfies A = L L' or A = U' U.
        // The other triangle is written as zeros.
        const bool lower = triangle == 'L' || triangle == 'l';
        for (std::int32_t i = 0; i < n; ++i)
            for (std::int32_t j = 0; j < n; ++j)
                factor[static_cast<std::size_t>(i) * n + j] = lower ? l(i, j) : l(j, i);
        return ZS_OK;
    });
}

int32_t ZSgetMatrixInverse(int32_t n, const double* a, double* inverse, int32_t* info) {
    return guarded(info, [&]() -> int32_t {
        if (n < 1 || !a || !inverse) return ZS_ERR_INVALID_ARGUMENT;
        if (!allFinite(n * n, a)) return ZS_ERR_INVALID_ARGUMENT;
        LU lu{load(n, n, a), {}, 1};
        std::int32_t failedAt = 0;
        if (!factorLU(lu, failedAt)) {
            if (info) *info = failedAt;
            return ZS_ERR_NUMERIC;
        }
        Real inv(n, n);
        std::vector<double> e(static_cast<std::size_t>(n));
        // Column j of the inverse solves A x = e_j, so one factorisation serves n solves. The
        // result reaches the caller's array only once it is complete.
        for (std::int32_t j = 0; j < n; ++j) {
            std::fill(e.begin(), e.end(), 0.0);
            e[static_cast<std::size_t>(j)] = 1;
            const std::vector<double> x = solveLU(lu, e);
            for (std::int32_t i = 0; i < n; ++i) inv(i, j) = x[static_cast<std::size_t>(i)];
        }
        store(inv, inverse);
        return ZS_OK;
    });
}

int32_t ZSgetMatrixQRFactor(int32_t m, int32_t n, const double* a, double* q, double* r,
                            int32_t* info) {
    return guarded(info, [&]() -> int32_t {
        if (m < 1 || n < 1 || !a || !q || !r) return ZS_ERR_INVALID_ARGUMENT;
        if (!allFinite(m * n, a)) return ZS_ERR_INVALID_ARGUMENT;
        Real qq(m, m), rr(m, n);
        householderQR(load(m, n, a), qq, rr);
        store(qq, q);
        store(rr, r);
        return ZS_OK;
    });
}

int32_t ZSgetMatrixDeterminant(int32_t n, const double* a, double* determinant, int32_t* info) {
    return guarded(info, [&]() -> int32_t {
        if (n < 1 || !a || !determinant) return ZS_ERR_INVALID_ARGUMENT;
        if (!allFinite(n * n, a)) return ZS_ERR_INVALID_ARGUMENT;
        LU lu{load(n, n, a), {}, 1};
        std::int32_t failedAt = 0;
        // A matrix without a usable pivot is an answer here, not an error: the determinant is
        // reported as 0 with ZS_OK, and info stays 0.
        if (!factorLU(lu, failedAt)) {
            *determinant = 0;
            return ZS_OK;
        }
        double d = lu.sign;
        for (std::int32_t i = 0; i < n; ++i) d *= lu.a(i, i);
        *determinant = d;
        return ZS_OK;
    });
}

int32_t ZSregress(int32_t nobs, int32_t ncoef, const double* y, const double* x, double* b,
                  double* b0, double* residuals, double* rsq, double* f, double* p,
                  double* variance, int32_t* info) {
    return guarded(info, [&]() -> int32_t {
        // Demands at least one more observation than coefficients, intercept included, so that the
        // error has at least one degree of freedom and the divisions by dfError are defined.
        if (ncoef < 1 || nobs <= ncoef + 1 || !y || !x) return ZS_ERR_INVALID_ARGUMENT;
        if (!allFinite(nobs, y) || !allFinite(nobs * ncoef, x)) return ZS_ERR_INVALID_ARGUMENT;
        const std::int32_t k = ncoef + 1;
        Real z(nobs, k);
        for (std::int32_t i = 0; i < nobs; ++i) {
            // The leading column of ones carries the intercept, so c[0] is b0 and the caller's
            // coefficient j is c[j + 1].
            z(i, 0) = 1;
            for (std::int32_t j = 0; j < ncoef; ++j) z(i, j + 1) = x[static_cast<std::size_t>(i) * ncoef + j];
        }
        Real q(nobs, nobs), r(nobs, k);
        householderQR(z, q, r);
        double top = 0;
        for (std::int32_t j = 0; j < k; ++j) top = std::max(top, std::fabs(r(j, j)));
        // Relative rank test: a tiny diagonal entry means the column nearly depends on the ones
        // before it. In info, 1 stands for the intercept and 2 for the first column of x.
        for (std::int32_t j = 0; j < k; ++j)
            if (!(std::fabs(r(j, j)) > 1e-12 * top)) {
                if (info) *info = j + 1;
                return ZS_ERR_NUMERIC;
            }
        // R c = Q'y over the first k rows.
        std::vector<double> qty(static_cast<std::size_t>(k)), c(static_cast<std::size_t>(k));
        for (std::int32_t j = 0; j < k; ++j) {
            double s = 0;
            for (std::int32_t i = 0; i < nobs; ++i) s += q(i, j) * y[i];
            qty[static_cast<std::size_t>(j)] = s;
        }
        // Back substitution; the rank test above guarantees nonzero divisors.
        for (std::int32_t j = k - 1; j >= 0; --j) {
            double s = qty[static_cast<std::size_t>(j)];
            for (std::int32_t l = j + 1; l < k; ++l) s -= r(j, l) * c[static_cast<std::size_t>(l)];
            c[static_cast<std::size_t>(j)] = s / r(j, j);
        }
        double mean = 0;
        for (std::int32_t i = 0; i < nobs; ++i) mean += y[i];
        mean /= nobs;
        double sse = 0, sst = 0;
        std::vector<double> res(static_cast<std::size_t>(nobs));
        // For x = 0, 1, 2 and y = 1, 2, 2 the fit has slope 1/2 and intercept 7/6, so sse is 1/6
        // and sst is 2/3. That gives rsq = 0.75 and, with one error degree of freedom, f = 0.5 /
        // (1/6) = 3.
        for (std::int32_t i = 0; i < nobs; ++i) {
            double fit = 0;
            for (std::int32_t j = 0; j < k; ++j) fit += z(i, j) * c[static_cast<std::size_t>(j)];
            res[static_cast<std::size_t>(i)] = y[i] - fit;
            sse += res[static_cast<std::size_t>(i)] * res[static_cast<std::size_t>(i)];
            sst += (y[i] - mean) * (y[i] - mean);
        }
        const double dfModel = ncoef, dfError = nobs - k;
        // Rounding can make sse slightly larger than sst when the model explains nothing; the
        // floor keeps f from going negative.
        const double ssr = std::max(sst - sse, 0.0);
        double fValue = 0, pValue = 1;
        // A perfect fit would divide by zero, so it is handled apart: f becomes the largest double
        // and p 0. If y is constant as well, f stays 0 and p stays 1.
        if (sse > 0) {
            fValue = (ssr / dfModel) / (sse / dfError);
            const double params[2] = {dfModel, dfError};
            double cdf = 0;
            // The p-value is the upper tail of the F distribution; if the distribution function
            // reports failure, p keeps its initial 1.
            if (zumra::distributionValue(ZS_DIST_F, zumra::kDistCdf, params, fValue, cdf))
                pValue = std::clamp(1 - cdf, 0.0, 1.0);
        } else if (ssr > 0) {
            fValue = std::numeric_limits<double>::max();
            pValue = 0;
        }
        // Each output from here on is optional and is skipped when its pointer is null.
        if (b)
            for (std::int32_t j = 0; j < ncoef; ++j) b[j] = c[static_cast<std::size_t>(j + 1)];
        if (b0) *b0 = c[0];
        if (residuals) std::copy(res.begin(), res.end(), residuals);
        // A constant y has no variation to explain, so rsq is set to 1 instead of dividing by
        // zero.
        if (rsq) *rsq = sst > 0 ? 1 - sse / sst : 1;
        if (f) *f = fValue;
        if (p) *p = pValue;
        if (variance) *variance = sse / dfError;
        return ZS_OK;
    });
}

}  // extern "C"
