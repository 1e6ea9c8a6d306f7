/*
 * Pairs rows with variables by depth-first augmenting paths, and finds a root of one row in one
 * variable by a guarded secant search. TRNREC walks the rows and asks Transversal::eligible
 * whether a variable may be paired with a row. SECSLV drives the root search: it writes a trial
 * point to VARVALUES, gets the residual from ROWVALUE and passes both to SECSTEP, which chooses
 * the next point. SECSTEP keeps nothing between calls; its whole state is in the arrays X, F, D
 * and S that SECSLV owns. Evaluating a row may move pool blocks, so pointers into the pool are
 * taken again afterwards.
 */
#include "engine/eval/row_solving.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/compiler/interrupt_polling.h"
#include "engine/core/host.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/eval/expression_evaluator.h"
#include "numerics/clamps.h"
#include "engine/eval/row_linearity.h"
#include "engine/messages/message_format.h"

namespace {

// Residual and step tolerances: the single-precision constants the search was tuned with.
constexpr double kTol = 9.999999960041972e-13;
constexpr double kSmallStep = 0.009999999776482582;
constexpr double kGrowth = 1.100000023841858;

bool validBlock(const KSMTYPE* state, std::int32_t h) {
    return h >= 1 && h <= KSM_MAXHANDLES && state->BLKSIZE[h] > 0;
}

// BLKSIZE counts 32-bit words and i is a 1-based word index. A missing block or an index outside
// it reads as 0, so an absent list looks like a list of zeros.
std::int32_t word(std::int32_t* pool, const KSMTYPE* state, std::int32_t h, std::int64_t i) {
    if (!validBlock(state, h) || i < 1 || i > state->BLKSIZE[h]) return 0;
    return blockPtr<std::int32_t>(pool, state, h)[i - 1];
}

// A double takes two words: a block of size 10 holds reals 1 to 5, and i = 6 gives nullptr because
// 12 > 10. Callers test the result for null, or have tested the same element before.
double* realAt(std::int32_t* pool, const KSMTYPE* state, std::int32_t h, std::int64_t i) {
    if (!validBlock(state, h) || i < 1 || 2 * i > state->BLKSIZE[h]) return nullptr;
    return blockPtr<double>(pool, state, h) + (i - 1);
}

void traceLine(KSMTYPE* state, const std::string& text) {
    const std::string line = text.substr(0, 802);
    PUTLINE(state, &state->CUROUTPUT, line.c_str(), static_cast<std::int32_t>(line.size()));
    PRINTB();
}

// With 16 digits the longest finite number takes 24 characters including the leading space, sign
// and exponent, so b has room to spare.
std::string fmtG(double x) {
    char b[40];
    std::snprintf(b, sizeof b, " %.16g", x);
    return b;
}

// The marks of block h, read in place; none when count is 0 or the block is absent.
struct MarkBytes {
    const unsigned char* bytes = nullptr;
    std::int64_t size = 0;
    MarkBytes(std::int32_t* pool, const KSMTYPE* state, std::int32_t count, std::int32_t h) {
        if (count <= 0 || !validBlock(state, h)) return;
        bytes = blockPtr<unsigned char>(pool, state, h);
        // There is one mark per byte and four bytes to the word: a block of size 3 covers
        // variables 1 to 12.
        size = 4 * std::int64_t{state->BLKSIZE[h]};
    }
    // Only the byte value 1 counts as a mark; an index outside the block reads as unmarked.
    bool operator()(std::int32_t v) const { return bytes != nullptr && v >= 1 && v <= size && bytes[v - 1] == 1; }
};

class Transversal {
public:
    Transversal(std::int32_t* pool_, KSMTYPE* state_, const std::int32_t* icn_,
                const std::int32_t* ip_, const std::int32_t* lenr_, std::int32_t* linflag_)
        : pool(pool_), state(state_), icn(icn_), ip(ip_), lenr(lenr_), linflag(linflag_),
          keep(pool_, state_, state_->KEEPVARCOUNT, state_->KEEPVARMARK),
          posd(pool_, state_, state_->POSDCOUNT, state_->POSDMARK),
          alldiff(pool_, state_, state_->ALLDIFFCOUNT, state_->ALLDIFFMARK) {
        linearOnly = transversalEvaluatesRows(state);
        if (state->GENSTATE >= 0) {
            stages = validBlock(state, state->VARSTAGE) ? blockPtr<std::int32_t>(pool, state, state->VARSTAGE) : nullptr;
            stageCount = stages != nullptr ? state->BLKSIZE[state->VARSTAGE] : 0;
            // This stays true even when the block is absent, so that refresh() looks for it again
            // after an evaluation.
            staged = true;
        }
    }

    // The tests run from cheap to dear: stage, marks, then the row evaluation, so a marked
    // variable never costs an EVALROW. Without linearOnly the answer depends on v alone and p is
    // not used.
    bool eligible(std::int32_t v, std::int32_t p) {
        // Read through the pointers taken at the start: only a row evaluation (below, the
        // last check) may move blocks, and then they are taken again.
        if (staged && v >= 1 && v <= stageCount && stages[v - 1] < 0) return false;
        if (keep(v) || posd(v) || alldiff(v)) return false;
        if (!linearOnly) return true;
        // EVALROW takes a row number, so the position p is first translated through ROWORDER.
        std::int32_t r = word(pool, state, state->ROWORDER, p), var = v, k = 0;
        if (!validBlock(state, state->CODEBLOCK)) return false;
        EVALROW(pool, state, &r, &var, blockPtr<std::int32_t>(pool, state, state->CODEBLOCK), &k);
        // The stage pointer and the three mark views could point at old addresses after EVALROW,
        // and the next call reads through them.
        refresh();
        // Results 0 and 1 pass: the row must be linear in v, but may also depend on another
        // unknown. A failed evaluation only rejects this pair and leaves its trace in linflag; the
        // search goes on.
        if (k <= 1) return true;
        if (k == ROWCLASS_FAILED) *linflag = -1;
        return false;
    }

    std::int32_t* pool;
    KSMTYPE* state;
    const std::int32_t* icn;
    const std::int32_t* ip;
    const std::int32_t* lenr;
    std::int32_t* linflag;
    bool linearOnly = false;

private:
    void refresh() {
        keep = MarkBytes(pool, state, state->KEEPVARCOUNT, state->KEEPVARMARK);
        posd = MarkBytes(pool, state, state->POSDCOUNT, state->POSDMARK);
        alldiff = MarkBytes(pool, state, state->ALLDIFFCOUNT, state->ALLDIFFMARK);
        if (staged) {
            stages = validBlock(state, state->VARSTAGE) ? blockPtr<std::int32_t>(pool, state, state->VARSTAGE) : nullptr;
            stageCount = stages != nullptr ? state->BLKSIZE[state->VARSTAGE] : 0;
        }
    }
    MarkBytes keep, posd, alldiff;
    const std::int32_t* stages = nullptr;
    std::int64_t stageCount = 0;
    bool staged = false;
};

}  // namespace

extern "C" {

// Each row first tries to take a free variable, and failing that follows a chain of rows that
// might hand theirs on. pr links a row to the one before it in the chain, and cv holds the last
// jord that entered a variable, so one search enters no variable twice. A row that cannot be
// placed is skipped. linflag and intr are written only on special events, so the caller must set
// them beforehand.
void TRNREC(std::int32_t* pool, KSMTYPE* state, std::int32_t* nvar, std::int32_t* m,
            const std::int32_t* icn, std::int32_t*, const std::int32_t* ip,
            const std::int32_t* lenr, std::int32_t* iperm, std::int32_t* numnz,
            std::int32_t* pr, std::int32_t* arp, std::int32_t* cv, std::int32_t* out,
            std::int32_t* linflag, std::int32_t* intr) {
    Transversal t(pool, state, icn, ip, lenr, linflag);
    const std::int32_t rows = *m, vars = *nvar;
    // Arrays by row position p are at [p - 1], by variable v at [v - 1], icn by entry.
    const auto IP = [&](std::int32_t p) { return ip[p - 1]; };
    const auto LENR = [&](std::int32_t p) { return lenr[p - 1]; };
    const auto ICN = [&](std::int32_t ii) { return icn[ii - 1]; };
    // arp and out hold the number of entries left to scan, less one, counted from the row's end.
    // With IP 5 and LENR 3 the last entry is 7, and arp = 2 starts the scan at entry 5. An empty
    // row gets -1, which means nothing to scan.
    for (std::int32_t p = 1; p <= rows; ++p) arp[p - 1] = LENR(p) - 1;
    for (std::int32_t v = 1; v <= vars; ++v) cv[v - 1] = iperm[v - 1] = 0;
    *numnz = 0;
    if (rows < 1) return;
    // No pairing can have more pairs than this, so the loop may end as soon as it is reached.
    const std::int32_t limit = std::min(vars, rows);
    // Asking the host and reading the clock cost more than most rows' search: they are
    // asked every few hundred rows, a stop already raised is seen at every row.
    constexpr std::int32_t kPollEvery = 256;
    for (std::int32_t jord = 1; jord <= rows; ++jord) {
        if (*numnz >= limit) break;
        std::int32_t interrupt = state->INTERRUPTSTATUS;
        // True at rows 1, 257, 513 and so on.
        if ((jord - 1) % kPollEvery == 0) {
            WINDOZ();
            interrupt = POLLINTERRUPT(state);
        }
        if (interrupt >= 1 && interrupt <= 4) {
            *intr = -1;
            *numnz = 0;
            // numnz = 0 tells the caller that there is no result; iperm can still hold pairs of
            // earlier rows.
            return;
        }
        std::int32_t j = jord;
        // The -1 ends the chain: backing up and the final flip both stop on it.
        pr[j - 1] = -1;
        std::int32_t assigned = 0, at = 0, in2 = 0;
        bool gaveUp = false;
        bool levels = false;
        for (std::int32_t k = 1; k <= jord && !assigned && !gaveUp; ++k) {
            // A cheap assignment: a free, eligible variable of row j.
            if (arp[j - 1] >= 0) {
                in2 = IP(j) + LENR(j) - 1;
                // Goes on where the last scan of row j ended. Passed entries need no second look
                // for a free variable, because a paired variable stays paired and only its row
                // changes.
                for (std::int32_t ii = in2 - arp[j - 1]; ii <= in2; ++ii) {
                    const std::int32_t v = ICN(ii);
                    if (iperm[v - 1] == 0 && t.eligible(v, j)) {
                        assigned = v;
                        at = ii;
                        break;
                    }
                }
                if (assigned) {
                    // With in2 = 7 and a hit at entry 6, arp becomes 0 and the next scan starts at
                    // entry 7.
                    arp[j - 1] = in2 - at - 1;
                    break;
                }
                arp[j - 1] = -1;
            }
            // Extend the chain from row j by one variable, or back up.
            out[j - 1] = LENR(j) - 1;
            bool extended = false;
            for (std::int32_t kk = 1; kk <= jord && !extended; ++kk) {
                if (out[j - 1] >= 0) {
                    in2 = IP(j) + LENR(j) - 1;
                    for (std::int32_t ii = in2 - out[j - 1]; ii <= in2; ++ii) {
                        const std::int32_t v = ICN(ii);
                        // A variable already entered for this jord is on the chain or led to a
                        // dead end; entering it again could go round in a circle.
                        if (cv[v - 1] == jord || !t.eligible(v, j)) continue;
                        const std::int32_t j1 = j;
                        // Moves on to the row that holds v. This relies on the scans above having
                        // left row j without a free eligible variable: a 0 from iperm would index
                        // in front of pr.
                        j = iperm[v - 1];
                        cv[v - 1] = jord;
                        pr[j - 1] = j1;
                        // Remembers the entry after ii, both for resuming this row after a dead
                        // end and for finding ii again in the flip.
                        out[j1 - 1] = in2 - ii - 1;
                        extended = true;
                        break;
                    }
                    if (extended) break;
                }
                // Dead end: return to the previous row of the chain, whose out tells where its own
                // scan stopped. Reaching -1 means that row jord stays unpaired.
                j = pr[j - 1];
                if (j == -1) {
                    gaveUp = true;
                    break;
                }
            }
            if (!extended && !gaveUp) gaveUp = true;
            // At most jord - 1 earlier rows hold a variable, and each can be entered once, so a
            // consistent pairing never allows extension number jord. If it happens, the whole
            // result is dropped below.
            if (extended && k == jord) levels = true;
        }
        if (levels && !assigned) {
            if (state->TRACELEVEL > 0) traceLine(state, "TROUBLE FINDING TRANSVERSAL...EXITING...");
            *numnz = 0;
            *linflag = 0;
            return;
        }
        if (!assigned) continue;
        iperm[assigned - 1] = j;
        *numnz += 1;
        // Flip the augmenting path back to the row that started it.
        for (std::int32_t k = 1; k <= jord; ++k) {
            j = pr[j - 1];
            if (j == -1) break;
            // Undoes the formula that set out: IP 5, LENR 3 and out 0 give 5 + 3 - 0 - 2 = 6, the
            // entry through which the chain left row j. Row j takes over that variable, whose
            // former row has just received another.
            const std::int32_t ii = IP(j) + LENR(j) - out[j - 1] - 2;
            iperm[ICN(ii) - 1] = j;
        }
    }
}

// Builds the row's index frame from its slice of ROWINDEXLIST and runs the row's code on it.
// Callers must look at rc first: on the early returns value is 0, which by itself would look like
// a solved row.
void ROWVALUE(std::int32_t* pool, KSMTYPE* state, std::int32_t* row, double* value,
              std::int32_t* rc, double* extra) {
    *value = 0;
    *extra = 0;
    const std::int32_t r = *row;
    const std::int32_t start = word(pool, state, state->ROWINDEXSTART, r);
    std::int32_t count = word(pool, state, state->ROWINDEXSTART, r + 1) - start, from = start;
    if (word(pool, state, state->ROWNAMEDROW, r) > 0) {
        // Here the frame is the second half of the slice: a start of 11 and a next start of 17
        // give 3 indices, from entry 14 on.
        count /= 2;
        from = start + count;
    }
    if (count > EVAL_MAXFRAME) {
        *rc = EVAL_OVERFLOW;
        return;
    }
    std::array<std::int32_t, EVAL_MAXFRAME> frame{};
    for (std::int32_t i = 0; i < count; ++i)
        frame[static_cast<std::size_t>(i)] = word(pool, state, state->ROWINDEXLIST, from + i);
    if (!validBlock(state, state->CODEBLOCK)) {
        *rc = EVAL_INTERNAL;
        return;
    }
    std::int32_t first = word(pool, state, state->ROWCODESTART, r), last = 2147483640,
                 n = std::max(0, count), stopAt = 0, flags = 0, status = 0;
    double penalty = 0, result = 0;
    EVALEXPR(pool, state, blockPtr<std::int32_t>(pool, state, state->CODEBLOCK), &first, &last,
             frame.data(), &n, nullptr, &stopAt, &flags, &status, &penalty, &result);
    *rc = status < 1 ? 0 : status;
    *value = status == EVAL_DOMAIN ? state->ERRREAL1 : result;
    *extra = penalty;
}

// A sign of 0 marks a point without a usable residual, either undefined or out of bounds; d then
// steers the search. On return, mode 1 means a step by d, 2 and 3 steps around the usable point A,
// and 4 a bracketed root. The caller must fill f[0], d[0] and st[0] for the new x[0] before the
// next call.
void SECSTEP(double* x, double* f, double* d, std::int32_t* st) {
    constexpr double tiny = 9.99999983775159e-18;
    constexpr double rel = 9.9999998245167e-15;
    constexpr double push = 1.0000000116860974e-07;
    std::int32_t& s0 = st[0];
    std::int32_t& s1 = st[1];
    std::int32_t& s2 = st[2];
    std::int32_t& mode = st[3];
    const auto move = [&](int to, int from) {
        x[to] = x[from];
        f[to] = f[from];
        d[to] = d[from];
        st[to] = st[from];
    };
    // The limit grows with |x|: at x = 0 a residual of about 1e-17 ends the search, at x = 99 one
    // of about 1e-15 does.
    if (s0 != 0 && std::fabs(f[0]) <= (std::fabs(x[0]) + 1) * tiny && f[0] <= rel) {
        mode = 0;
        return;
    }
    const bool first = mode == 0;
    if (first) {
        // On the first call only A and the newest point are set, so B starts as a copy of A.
        move(2, 1);
        if (s1 != 0 && std::fabs(f[1]) <= tiny) {
            move(0, 1);
            mode = 0;
            return;
        }
    }
    // Takes the secant through the d values instead of the residuals and aims at d = 0. With A at
    // 1, d = 3, and the newest point at 2, d = 1, the next point is (1 * 1 - 3 * 2) / (1 - 3) =
    // 2.5. The point with the smaller |d| is kept as A.
    const auto slopeStep = [&]() {
        mode = 1;
        double d0 = d[0], d1 = d[1];
        if (d0 == 0) d0 = std::copysign(push, d1);
        if (d1 == 0) d1 = std::copysign(push, d0);
        double next = 0;
        if (std::fabs(d0 - d1) > tiny) {
            next = (x[1] * d0 - d1 * x[0]) / (d0 - d1);
            if (std::fabs(d0) < std::fabs(d1)) {
                move(2, 1);
                move(1, 0);
            } else {
                move(2, 0);
            }
        } else {
            // Equal d values give no direction, so the step is a jump: 3 goes to -12, and 0, which
            // multiplying cannot move, goes to 16.
            next = -4 * x[0];
            if (next == 0) next = 16;
            move(2, 1);
            move(1, 0);
        }
        x[0] = next;
    };
    if (mode == 4) {
        // Bracketed: A (lower x) and B (higher x) have opposite signs; s1 remembers which
        // end was replaced last (1 A, 2 B).
        const std::int32_t signA = -s2;
        double next = 0;
        // A point without a residual cannot replace an end, so the middle of the unchanged
        // interval is tried.
        if (s0 == 0) {
            next = 0.5 * (x[1] + x[2]);
        } else {
            const int end = s0 == signA ? 1 : 2;
            const bool sameSide = s1 == end;
            const double xn = x[0];
            move(end, 0);
            // While bracketed, st[1] serves as the memory of the last end and not as A's sign, so
            // the sign is not taken from there.
            st[end] = end == 1 ? signA : s2;
            // Replacing the same end twice running means that interpolation creeps in from one
            // side; halving the interval breaks that.
            if (sameSide) {
                next = 0.5 * (xn + x[end == 1 ? 2 : 1]);
            } else {
                next = (x[2] * f[1] - x[1] * f[2]) / (f[1] - f[2]);
                // Rounding can put the interpolated point on an end or beyond it, and the middle
                // keeps the bracket valid.
                if (!(next > x[1] && next < x[2])) next = 0.5 * (x[1] + x[2]);
            }
            s1 = end;
        }
        x[0] = next;
        const double kept = s1 == 1 ? x[2] : x[1];
        // Ends when the interval is within about 1e-14 of |next|, or when next is practically 0.
        // x[0] has not been evaluated at this point, so f[0] does not belong to it.
        if (std::fabs(x[2] - x[1]) <= rel * std::fabs(next) ||
            (std::fabs(next) < tiny && std::fabs(next - kept) <= tiny))
            mode = 0;
        return;
    }
    if ((mode == 2 || mode == 3) && s0 == 0) {
        // The newest point is unusable but has a smaller |d| than B, so the search goes on along
        // d.
        if (std::fabs(d[0]) + tiny < std::fabs(d[2]) && d[0] != d[2]) {
            const double next = (x[2] * d[0] - d[2] * x[0]) / (d[0] - d[2]);
            move(2, 0);
            x[0] = next;
        } else {
            // Otherwise it returns three quarters of the way to A: with A at 2 and the newest
            // point at 6, the next is 3.
            x[0] = 0.75 * x[1] + 0.25 * x[0];
            mode = 3;
        }
        return;
    }
    const std::int32_t p = s0 * s1;
    if (p == 1) {
        // Equal residuals would make the secant below divide by zero.
        if (std::fabs(f[0] - f[1]) <= tiny) return slopeStep();
        const bool later = mode == 3;
        // Shrinking A's residual lengthens the step, in the hope of crossing the root. With A at
        // 0, f = 4, and the newest point at 1, f = 2, the plain secant gives 2; with f[1] lowered
        // to 3 it gives 3.
        if (later && std::fabs(f[0]) < std::fabs(f[1])) f[1] = 0.5 * (f[0] + f[1]);
        double next = (f[0] * x[1] - f[1] * x[0]) / (f[0] - f[1]);
        // After this A is the point with the smaller residual, and B the other.
        if (std::fabs(f[0]) < std::fabs(f[1])) {
            move(2, 1);
            move(1, 0);
        } else {
            move(2, 0);
        }
        const double shift = later ? push * std::fabs(x[2]) : 0;
        next += next >= x[1] ? shift : -shift;
        // When B lies in the direction of the step, the step must not pass it; the middle between
        // A and B is taken instead.
        if (later && ((x[2] > x[1] && next > x[2]) || (x[2] < x[1] && next < x[2])))
            next = 0.5 * (x[1] + x[2]);
        x[0] = next;
        mode = 3;
        return;
    }
    // The signs differ, so a root is enclosed if the row is continuous. The points are sorted by x
    // because mode 4 expects A below B.
    if (p == -1) {
        if (x[0] < x[1]) {
            move(2, 1);
            move(1, 0);
        } else {
            move(2, 0);
        }
        // No end has been replaced yet, so the first bracketed step cannot count as a repeat.
        s1 = 0;
        mode = 4;
        x[0] = (x[2] * f[1] - x[1] * f[2]) / (f[1] - f[2]);
        return;
    }
    if (s0 != 0 || s1 != 0) {
        if (s0 != 0) {
            move(2, 1);
            move(1, 0);
        } else {
            move(2, 0);
        }
        // Only A is usable here. The step goes from A away from B by 1/128 of their distance: A =
        // 1 and B = 129 give 0.
        x[0] = 1.0078125 * x[1] - 0.0078125 * x[2];
        mode = 2;
        return;
    }
    slopeStep();
}

// Tries the current value first, then a guess that solves simple linear rows, then the open
// search, and last a bracketed search if a sign change was seen. Each evaluation overwrites the
// variable, so the root is written back at the end; after a failure that is the last point tried.
// nundef counts the undefined evaluations of the whole call, probes included.
void SECSLV(std::int32_t* pool, KSMTYPE* state, std::int32_t* row, std::int32_t* var,
            std::int32_t* nundef, std::int32_t* status) {
    const std::int32_t v = *var;
    const bool trace = state->TRACELEVEL > 2;
    double* value = realAt(pool, state, state->VARVALUES, v);
    *nundef = 0;
    if (!value) {
        *status = SECSLV_FAILED;
        return;
    }
    if (trace) {
        traceLine(state, "");
        traceLine(state, " IN SECSLV, ROW, VAR, DTEMP: " + msgfmt::rowName(pool, state, *row, 60) +
                             " " + msgfmt::variableName(pool, state, v, 60) + fmtG(*value));
    }
    const double inf = state->BOUNDLIMIT;
    const double* lop = realAt(pool, state, state->VARLOWERBLK, v);
    const double* hip = realAt(pool, state, state->VARUPPERBLK, v);
    double lo = lop ? *lop : -inf, hi = hip ? *hip : inf;
    // This pair is taken to mean no bounds; left as it is, it would fail the lo > hi test below.
    if (lo == 0 && hi == -inf) {
        lo = -inf;
        hi = inf;
    }
    const bool integer = word(pool, state, state->VARINTBLK, v) == 1;
    if (integer) {
        lo = CEILCLAMP(&lo);
        hi = FLOORCLAMP(&hi);
    }
    // std::clamp has undefined behaviour when lo > hi, so an empty range must end here.
    if (lo > hi) {
        *status = SECSLV_FAILED;
        return;
    }
    const auto clampX = [&](double x) { return std::clamp(x, lo, hi); };
    // The residual at x; the variable keeps x. Addresses are taken afresh: the evaluation
    // may move pool blocks.
    const auto evaluate = [&](double x, double& f, double& extra) {
        *realAt(pool, state, state->VARVALUES, v) = x;
        std::int32_t rc = 0, r = *row;
        ROWVALUE(pool, state, &r, &f, &rc, &extra);
        if (rc == EVAL_DOMAIN) ++*nundef;
        return rc;
    };
    // Zero counts as positive, because sign 0 is reserved for points without a usable residual.
    const auto sign = [](double f) { return f >= 0 ? 1 : -1; };

    double x0 = *value;
    if (integer) x0 = NINTCLAMP(&x0);
    x0 = clampX(x0);
    double f0 = 0, e0 = 0;
    const std::int32_t rc0 = evaluate(x0, f0, e0);
    double root = x0, froot = f0;
    bool found = rc0 == 0 && std::fabs(f0) <= kTol;
    bool failed = false;

    std::array<double, 3> X{}, F{}, D{};
    std::array<std::int32_t, 4> S{};
    // A point inside the bounds whose residual has the other sign than at x0's.
    bool bracketed = false;
    double xb = 0, fb = 0, eb = 0;
    if (!found) {
        X[1] = x0;
        F[1] = f0;
        D[1] = rc0 == 0 ? e0 : x0 - 1;
        S[1] = rc0 == 0 ? sign(f0) : 0;
        // A linear row is solved by its value at 0.
        double fz = 0, ez = 0;
        if (evaluate(0, fz, ez) == 0) {
            // Exact when the variable has coefficient 1: x - 5 gives -5 at 0, hence x1 = 5. For 2x
            // - 6 it gives 6, where the residual is 6; with x0 = 1 and residual -4 that is still a
            // sign change to fall back on.
            double x1 = -fz;
            // A guess that coincides with x0 would add no information, so it is moved a little.
            if (std::fabs(x1 - x0) <= 1e-11) x1 += kSmallStep;
            double f1 = 0, e1 = 0;
            if (evaluate(x1, f1, e1) == 0 && x1 >= lo && x1 <= hi) {
                if (std::fabs(f1) <= kTol) {
                    found = true;
                    root = x1;
                    froot = f1;
                } else if (rc0 == 0 && sign(f1) != sign(f0)) {
                    bracketed = true;
                    xb = x1;
                    fb = f1;
                    eb = e1;
                }
            }
        }
    }
    // The search from the points set up, to a root (found) or to no end (failed).
    const auto search = [&]() {
        for (std::int32_t k = 1;; ++k) {
            SECSTEP(X.data(), F.data(), D.data(), S.data());
            if (S[3] == 0) {
                found = true;
                root = X[0];
                double e = 0;
                // SECSTEP can stop at a point that was never evaluated, so the residual is
                // computed here, which also leaves the variable at the root.
                evaluate(root, froot, e);
                break;
            }
            if (S[3] < 0 || k > 120) {
                failed = true;
                break;
            }
            const double x = X[0];
            double f = 0, e = 0;
            const std::int32_t rc = evaluate(x, f, e);
            F[0] = f;
            root = x;
            froot = f;
            const double tol = state->OPTIONCOPIES.FLFTOL;
            if (rc < 1 && x >= lo - tol && x <= hi + tol) {
                D[0] = e;
                S[0] = sign(f);
            } else if (rc < 1) {
                S[0] = 0;
                // Outside the bounds, d is the distance to a point just inside the nearer bound,
                // so a step by d leads back there. With lo = 0, hi = 10 and k = 1, x = -2 gives
                // 2.00001. The margin shrinks as k grows, and the min and max keep the target
                // inside a very narrow range.
                D[0] = x < lo - tol ? std::min(lo + 1e-5 / k, hi) - x : x - std::max(hi - 1e-5 / k, lo);
            } else {
                S[0] = 0;
                // Two undefined points steer to x = 1, where this d is zero: 5 and 3 have d = 4
                // and 2, and the secant through them meets 0 at 1.
                D[0] = x - 1;
            }
            if (trace)
                traceLine(state, " " + std::to_string(k) + fmtG(x) + fmtG(f) + " " + std::to_string(S[3]));
            if (k == 120) {
                // The point just evaluated may already meet the stop test, so it gets one last
                // step before the search gives up.
                SECSTEP(X.data(), F.data(), D.data(), S.data());
                if (S[3] == 0) {
                    found = true;
                    root = X[0];
                    double e2b = 0;
                    evaluate(root, froot, e2b);
                } else {
                    failed = true;
                }
                break;
            }
        }
    };
    if (!found) {
        double x2 = kGrowth * x0 + kSmallStep;
        // x0 = -0.1 is the case: 1.1 * -0.1 + 0.01 is -0.1 again, and two equal points define no
        // secant.
        if (std::fabs(x2 - x0) < 1e-11) x2 = x0 + kSmallStep;
        double f2 = 0, e2 = 0;
        const std::int32_t rc2 = evaluate(x2, f2, e2);
        X[0] = x2;
        F[0] = f2;
        const bool inside = x2 >= lo && x2 <= hi;
        S[0] = rc2 == 0 && inside ? sign(f2) : 0;
        D[0] = rc2 == 0 ? (inside ? e2 : (x2 < lo ? std::min(lo + 1e-5, hi) - x2
                                                  : x2 - std::max(hi - 1e-5, lo)))
                        : x2 - 1;
        // Mode 0 makes SECSTEP treat this as a first call and fill B itself.
        S[3] = 0;
        root = x2;
        froot = f2;
        search();
    }
    if (!found && bracketed) {
        // A search that did not end still has the sign change seen on the way in: the
        // root lies between x0 and that point, and the search keeps it bracketed.
        failed = false;
        const bool up = xb > x0;
        X[1] = up ? x0 : xb;
        F[1] = up ? f0 : fb;
        D[1] = up ? e0 : eb;
        X[2] = up ? xb : x0;
        F[2] = up ? fb : f0;
        D[2] = up ? eb : e0;
        // SECSTEP derives A's sign from B's, so only S[2] needs a sign; S[1] = 0 says that no end
        // has been replaced yet.
        S[2] = sign(F[2]);
        S[1] = 0;
        S[3] = 4;
        double x = (X[2] * F[1] - X[1] * F[2]) / (F[1] - F[2]);
        if (!(x > X[1] && x < X[2])) x = 0.5 * (X[1] + X[2]);
        double f = 0, e = 0;
        const std::int32_t rc = evaluate(x, f, e);
        X[0] = x;
        F[0] = f;
        D[0] = rc == 0 ? e : x - 1;
        S[0] = rc == 0 ? sign(f) : 0;
        root = x;
        froot = f;
        search();
    }
    std::int32_t result = SECSLV_UNIQUE;
    if (failed) {
        result = SECSLV_FAILED;
    } else if (integer && std::fabs(root - std::round(root)) > kTol) {
        result = SECSLV_FAILED;
    } else {
        // Another root nearby? The first evaluation that succeeds decides.
        bool decided = false;
        const auto probe = [&](double y) {
            // Once clamped, a probe can land on the root itself, for example at a bound, and would
            // then wrongly report a second root.
            if (decided || std::fabs(y - root) < kTol) return;
            double f = 0, e = 0;
            if (evaluate(y, f, e) != 0) return;
            decided = true;
            result = std::fabs(f) > kTol ? SECSLV_UNIQUE : SECSLV_OTHERROOT;
        };
        // Relative probes need a root away from 0. A root of 10 is probed at 11, about 9.09, 10.1
        // and 9.9 in turn, until one can be evaluated; if none can, the status stays
        // SECSLV_UNIQUE.
        if (!integer && std::fabs(root) > kTol) {
            probe(clampX(root * 1.1));
            probe(clampX(root / 1.1));
        }
        const double step = integer ? 1.0 : 0.1;
        probe(clampX(root + step));
        probe(clampX(root - step));
    }
    *realAt(pool, state, state->VARVALUES, v) = root;
    // froot was taken before the probes, so it belongs to the root and not to the last probe.
    if (double* dual = realAt(pool, state, state->ROWDUALS, *row)) *dual = froot;
    if (trace)
        traceLine(state, " SECSLV STATUS: " + std::to_string(result) + fmtG(root) + fmtG(froot));
    *status = result;
}
}
