#include "engine/core/set_dependencies.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "engine/compiler/instruction_code.h"
#include "engine/compiler/interrupt_polling.h"
#include "engine/core/host.h"
#include "engine/core/model_arrays.h"
#include "engine/core/pool.h"
#include "engine/core/set_members.h"
#include "engine/core/set_tables.h"
#include "engine/core/symbol_tables.h"
#include "engine/eval/expression_evaluator.h"
#include "engine/eval/quick_conditions.h"
#include "engine/generate/thread_count.h"
#include "engine/messages/errmsh.h"

namespace {

using settab::get;
using settab::put;

constexpr std::size_t kStackLimit = 256;
// Below this many members a team costs more than the writing it shares.
constexpr std::int64_t kParallelMembers = std::int64_t{1} << 16;
constexpr std::int64_t kChunkMembers = std::int64_t{1} << 15;
// Writing a product's members is plain copying: a team repays itself on fewer of them.
constexpr std::int64_t kProductMembers = std::int64_t{1} << 14;
// A condition costs far more than writing a member: fewer candidates repay a team.
constexpr std::int64_t kJudgedCandidates = std::int64_t{1} << 13;
constexpr std::int32_t kUnknownStatus = 12;

void message(std::int32_t* pool, KSMTYPE* state, std::int32_t number) {
    ERRMSH(pool, state, &number);
}

// Messages of a failed set computation: `first` (0 for none) as it stands, then `last`
// with ERRINT2 naming the set.
void report(std::int32_t* pool, KSMTYPE* state, std::int32_t set, std::int32_t first,
            std::int32_t last) {
    if (first >= 0) message(pool, state, first);
    state->ERRINT2 = set;
    message(pool, state, last);
}

constexpr std::int32_t kNone = -1;
constexpr std::int32_t kNoMemory = 0;
constexpr std::int32_t kOutOfMemorySet = 177;
constexpr std::int32_t kStackOverflow = 85;
constexpr std::int32_t kConditionError = 43;
constexpr std::int32_t kConditionCycle = 395;
constexpr std::int32_t kConditionVariable = 42;
constexpr std::int32_t kTimeLimit = 90;
constexpr std::int32_t kUserInterrupt = 73;
constexpr std::int32_t kInternal = 9999;

// The first message for a failing condition evaluation; kNone when only 43 follows.
std::int32_t conditionMessage(std::int32_t status) {
    switch (status) {
    case 1: case 5: return 69;
    case 2: return 70;
    case 3: return 216;
    case 4: return 217;
    case 6: return 221;
    case 8: return kStackOverflow;
    case 10: return 212;
    case 11: return 219;
    case 12: return 222;
    case 13: return 140;
    case 14: return 141;
    case 15: return 67;
    case 16: return 236;
    case 17: return 175;
    case 18: return 52;
    default: return kNone;
    }
}

// Empties a set whose computation failed half way, so that the next request computes it
// from the start instead of taking the members found so far for all of them.
void discardMembers(std::int32_t* pool, KSMTYPE* state, std::int32_t t) {
    for (settab::Table tb : {&KSMTYPE::SETTUPLEBLK, &KSMTYPE::SETSLOTBLK}) {
        std::int32_t h = get(pool, state, tb, t);
        RLSBLK(state, &h);
        put(pool, state, tb, t, 0);
    }
    for (settab::Table tb : {&KSMTYPE::SETCOUNT, &KSMTYPE::SETTUPLECAP, &KSMTYPE::SETSLOTCNT})
        put(pool, state, tb, t, 0);
}

class Resolver {
  public:
    Resolver(std::int32_t* pool, KSMTYPE* state) : pool_(pool), state_(state) {}

    // 0, or 1 once the messages are printed.
    std::int32_t run(std::int32_t q) {
        std::vector<std::int32_t> stack;
        stack.reserve(kStackLimit);
        stack.push_back(q);
        while (!stack.empty()) {
            const std::int32_t t = stack.back();
            bool pushed = false;
            for (std::int32_t p : settab::parents(pool_, state_, t)) {
                if (!settab::isSet(state_, p)) return fail(t, kNone, kInternal);
                if (get(pool_, state_, &KSMTYPE::SETREADY, p) > 0) continue;
                if (stack.size() >= kStackLimit) return fail(t, kStackOverflow, kConditionError);
                stack.push_back(p);
                pushed = true;
            }
            if (pushed) continue;
            stack.pop_back();
            if (get(pool_, state_, &KSMTYPE::SETREADY, t) > 0) continue;
            if (compute(t)) continue;
            // A condition that needs a set not yet computed: that set first, then t again;
            // a set waiting for t itself closes a cycle, which no order can compute.
            const std::int32_t q = needed_;
            needed_ = 0;
            if (q == 0) return 1;
            if (q == t || std::find(stack.begin(), stack.end(), q) != stack.end() ||
                !settab::isSet(state_, q))
                return fail(t, kNone, kConditionCycle);
            if (stack.size() + 2 > kStackLimit) return fail(t, kStackOverflow, kConditionError);
            stack.push_back(t);
            stack.push_back(q);
        }
        return 0;
    }

  private:
    std::int32_t fail(std::int32_t t, std::int32_t first, std::int32_t last) {
        report(pool_, state_, t, first, last);
        return 1;
    }

    bool compute(std::int32_t t) {
        if (settab::count(pool_, state_, t) <= 0) {
            WINDOZ();
            if (settab::primitive(pool_, state_, t)) {
                // Members come later, from data; so do the set's variables.
                put(pool_, state_, &KSMTYPE::SETREADY, t, 1);
                return true;
            }
            if (enumerate(t) != 0) {
                discardMembers(pool_, state_, t);
                return false;
            }
        }
        if (!placeVariables(t)) {
            report(pool_, state_, t, kNoMemory, kOutOfMemorySet);
            return false;
        }
        put(pool_, state_, &KSMTYPE::SETREADY, t, 1);
        return true;
    }

    struct Parent {
        std::int32_t set;
        std::int32_t width;   // index positions it contributes
        std::int32_t size;    // its members
        bool primitive;
    };

    // Admits every combination of the parents' members that passes the condition; 0, or
    // 1 once the messages are printed.
    std::int32_t enumerate(std::int32_t t) {
        std::vector<Parent> parents;
        std::int32_t mode = -1;
        bool anyEmpty = false;
        std::int32_t width = 0;
        for (std::int32_t p : settab::parents(pool_, state_, t)) {
            const bool prim = settab::primitive(pool_, state_, p);
            Parent e{p, prim ? 1 : settab::positions(pool_, state_, p),
                     settab::count(pool_, state_, p), prim};
            if (get(pool_, state_, &KSMTYPE::SETKIND, p) >= 0) mode = 0;
            if (e.size <= 0) anyEmpty = true;
            width += e.width;
            parents.push_back(e);
        }
        put(pool_, state_, &KSMTYPE::SETKIND, t, mode);
        put(pool_, state_, &KSMTYPE::SETMEMBERSTART, t, 0);
        if (anyEmpty || parents.empty()) return 0;

        const std::int32_t d = settab::dimension(pool_, state_, t);
        if (width != d) return fail(t, kNone, kInternal);

        // The condition's code is copied: the evaluation may move pool blocks.
        const settab::Range cond = settab::range(pool_, state_, &KSMTYPE::SETCONDSTART, t);
        std::vector<std::int32_t> code;
        for (std::int32_t i = 0; i < cond.count; ++i)
            code.push_back(settab::word(pool_, state_, state_->SETCONDCODE,
                                        std::int64_t{cond.first} + i));

        if (code.empty() && parents.size() <= settab::MAXDIM && d <= settab::MAXDIM) {
            // The parents' members are distinct, and so is every combination of them: the
            // checks one member at a time would all pass. A parent with a hash makes the
            // set one that needs its own.
            if (!fillProduct(t, parents, d) || (mode >= 0 && !hashStoredMembers(pool_, state_, t)))
                return fail(t, kNoMemory, kOutOfMemorySet);
        } else {
            const std::int32_t failed = admitEach(t, parents, code, mode);
            if (failed != 0) return failed;
        }

        if (get(pool_, state_, &KSMTYPE::SETKIND, t) != 0) {
            // Every combination is a member: the position finds it, the hash is not needed.
            const std::int32_t n = settab::count(pool_, state_, t);
            put(pool_, state_, &KSMTYPE::SETTUPLECAP, t, n);
            std::int32_t h = get(pool_, state_, &KSMTYPE::SETTUPLEBLK, t);
            std::int32_t type = BT_INT;
            std::int64_t words = std::int64_t{n} * d;
            std::int32_t size = static_cast<std::int32_t>(std::min<std::int64_t>(words, GROWLIMIT));
            std::int32_t blk = 0;
            SETBLK(&type, &size, pool_, state_, &h, &blk);
            put(pool_, state_, &KSMTYPE::SETTUPLEBLK, t, h);
            for (settab::Table tb : {&KSMTYPE::SETSLOTBLK, &KSMTYPE::SETINSMAP}) {
                std::int32_t owned = get(pool_, state_, tb, t);
                RLSBLK(state_, &owned);
                put(pool_, state_, tb, t, 0);
            }
            put(pool_, state_, &KSMTYPE::SETSLOTCNT, t, 0);
            put(pool_, state_, &KSMTYPE::SETINSMAPCAP, t, 0);
        }
        return 0;
    }

    // The members of a set without a condition over parents that hold every combination:
    // all combinations, written straight into a store of the exact size. False when the
    // pool cannot hold them.
    bool fillProduct(std::int32_t t, const std::vector<Parent>& parents, std::int32_t d) {
        std::int64_t total = 1;
        for (const Parent& p : parents) {
            total *= p.size;
            if (total > GROWLIMIT) return false;
        }
        const std::int64_t words = total * d;
        if (words > GROWLIMIT) return false;

        // Each parent's member tuples, read once; a primitive parent's member k is k.
        std::vector<std::vector<std::int32_t>> tuples(parents.size());
        for (std::size_t j = 0; j < parents.size(); ++j) {
            const Parent& p = parents[j];
            if (p.primitive) continue;
            const std::int64_t words = std::int64_t{p.size} * p.width;
            tuples[j].resize(static_cast<std::size_t>(words));
            // A stored parent's tuples are its store's first words, as memberTuple reads them.
            if (const std::int32_t store = get(pool_, state_, &KSMTYPE::SETTUPLEBLK, p.set);
                settab::holds(state_, store) && words <= state_->BLKSIZE[store] &&
                settab::dimension(pool_, state_, p.set) == p.width) {
                const std::int32_t* from = blockPtr<std::int32_t>(pool_, state_, store);
                std::copy_n(from, words, tuples[j].data());
                continue;
            }
            for (std::int32_t k = 1; k <= p.size; ++k)
                settab::memberTuple(pool_, state_, p.set, k,
                                    tuples[j].data() + std::int64_t{k - 1} * p.width);
        }

        std::int32_t h = get(pool_, state_, &KSMTYPE::SETTUPLEBLK, t);
        std::int32_t type = BT_INT;
        auto size = static_cast<std::int32_t>(words);
        std::int32_t blk = 0;
        SETBLK(&type, &size, pool_, state_, &h, &blk);
        put(pool_, state_, &KSMTYPE::SETTUPLEBLK, t, h);
        if (blk != BLK_DONE) return false;
        put(pool_, state_, &KSMTYPE::SETTUPLECAP, t, static_cast<std::int32_t>(total));

        // No allocation from here until the count is written.
        std::int32_t* out = blockPtr<std::int32_t>(pool_, state_, h);
        const auto np = static_cast<std::int32_t>(parents.size());
        std::array<std::int32_t, settab::MAXDIM> sizes{};
        std::array<std::int32_t, settab::MAXDIM> widths{};
        std::array<const std::int32_t*, settab::MAXDIM> from{};
        for (std::int32_t j = 0; j < np; ++j) {
            const auto u = static_cast<std::size_t>(j);
            sizes[u] = parents[u].size;
            widths[u] = parents[u].width;
            from[u] = parents[u].primitive ? nullptr : tuples[u].data();
        }
        // The combinations of the share [begin, end), the last parent fastest: runs along
        // the last parent behind a head that changes only when the run ends.
        const std::int32_t lastWidth = widths[static_cast<std::size_t>(np - 1)];
        const std::int32_t headWidth = d - lastWidth;
        const std::int32_t* lastFrom = from[static_cast<std::size_t>(np - 1)];
        const std::int32_t lastSize = sizes[static_cast<std::size_t>(np - 1)];
        auto share = [&](std::int64_t begin, std::int64_t end) {
            std::array<std::int32_t, settab::MAXDIM> digit{};
            std::int64_t rest = begin;
            for (std::int32_t j = np - 1; j >= 0; --j) {
                const auto u = static_cast<std::size_t>(j);
                digit[u] = static_cast<std::int32_t>(rest % sizes[u]);
                rest /= sizes[u];
            }
            std::array<std::int32_t, settab::MAXDIM> head{};
            std::int32_t* at = out + begin * d;
            for (std::int64_t i = begin; i < end;) {
                std::int32_t* w = head.data();
                for (std::int32_t j = 0; j + 1 < np; ++j) {
                    const auto u = static_cast<std::size_t>(j);
                    if (from[u] == nullptr) {
                        *w++ = digit[u] + 1;
                    } else {
                        w = std::copy_n(from[u] + std::int64_t{digit[u]} * widths[u], widths[u],
                                        w);
                    }
                }
                std::int32_t& lastDigit = digit[static_cast<std::size_t>(np - 1)];
                const std::int32_t first = lastDigit;
                const auto run =
                    static_cast<std::int32_t>(std::min<std::int64_t>(end - i, lastSize - first));
                if (headWidth == 1 && lastFrom == nullptr) {
                    // One position ahead of a primitive last parent, the common case.
                    for (std::int32_t k = first; k < first + run; ++k, at += 2) {
                        at[0] = head[0];
                        at[1] = k + 1;
                    }
                } else {
                    for (std::int32_t k = first; k < first + run; ++k) {
                        at = std::copy_n(head.data(), headWidth, at);
                        if (lastFrom == nullptr) {
                            *at++ = k + 1;
                        } else {
                            at = std::copy_n(lastFrom + std::int64_t{k} * lastWidth, lastWidth,
                                             at);
                        }
                    }
                }
                i += run;
                lastDigit = first + run;
                for (auto j = static_cast<std::size_t>(np - 1); j > 0 && digit[j] >= sizes[j];
                     --j) {
                    digit[j] = 0;
                    ++digit[j - 1];
                }
            }
        };
        const std::int32_t threads = GETNUMTHREADS(state_);
        if (total < kProductMembers || threads <= 1) {
            share(0, total);
        } else {
            // Chunks taken in turn: a thread the system holds back delays only its own.
            // A few chunks a thread, however few the members.
            const std::int64_t size = std::clamp<std::int64_t>(total / (4 * std::int64_t{threads}), 4096, kChunkMembers);
            const std::int64_t chunks = (total + size - 1) / size;
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads)
            for (std::int64_t chunk = 0; chunk < chunks; ++chunk)
                share(chunk * size, std::min(total, (chunk + 1) * size));
        }
        put(pool_, state_, &KSMTYPE::SETCOUNT, t, static_cast<std::int32_t>(total));
        return true;
    }

    // Offers the combinations one by one, for the condition or the hash to judge; 0, or 1
    // once the messages are printed.
    std::int32_t admitEach(std::int32_t t, const std::vector<Parent>& parents,
                           const std::vector<std::int32_t>& code, std::int32_t mode) {
        // Over parents without a hash of their own, a candidate needs no membership checks.
        bool plain = true;
        for (const Parent& p : parents)
            plain = plain && (p.primitive || get(pool_, state_, &KSMTYPE::SETKIND, p.set) < 0);
        std::vector<std::int32_t> digits(parents.size(), 1);
        std::array<std::int32_t, settab::MAXDIM + 1> tuple{};
        // A condition that reads nothing but the candidate is judged on all threads a
        // block of candidates at a time; the members are still admitted in order here.
        Judged judged;
        const bool sideBySide = !code.empty() && evalexpr::selfContained(state_, code) &&
                                judged.prepare(state_, code, parents, GETNUMTHREADS(state_));
        if (sideBySide && plain) {
            const std::int32_t done = admitJudged(t, parents, code, judged);
            if (done != kUnjudged) return done;
        }
        std::int64_t candidate = 0;
        for (;; ++candidate) {
            std::int32_t at = 0;
            for (std::size_t j = 0; j < parents.size(); ++j) {
                const Parent& p = parents[j];
                if (p.primitive) {
                    tuple[static_cast<std::size_t>(at)] = digits[j];
                } else {
                    settab::memberTuple(pool_, state_, p.set, digits[j], tuple.data() + at);
                }
                at += p.width;
            }

            std::int32_t status = 0;
            if (!code.empty()) {
                bool admit = false;
                const std::int32_t verdict = sideBySide ? judged.at(pool_, state_, candidate, code) : -1;
                if (verdict >= 0) {
                    admit = verdict == 1;
                    if (candidate % kChunkMembers == 0) {
                        const std::int32_t interrupt = POLLINTERRUPT(state_);
                        if (interrupt == 2) return fail(t, kNone, kTimeLimit);
                        if (interrupt >= 1 && interrupt <= 4) return fail(t, kNone, kUserInterrupt);
                    }
                } else if (const std::int32_t failed = evaluate(t, code, tuple.data(), admit); failed != 0) {
                    return failed;
                }
                if (admit && plain) {
                    addMemberFromParents(pool_, state_, t, tuple.data(), &status);
                } else if (admit) {
                    SET_HASH_ADD_MEMBER(pool_, state_, &t, tuple.data(), &status);
                } else {
                    put(pool_, state_, &KSMTYPE::SETKIND, t, 0);
                }
            } else if (mode < 0) {
                SETHASHAPPEND(pool_, state_, &t, tuple.data(), &status);
            } else if (plain) {
                addMemberFromParents(pool_, state_, t, tuple.data(), &status);
            } else {
                SET_HASH_ADD_MEMBER(pool_, state_, &t, tuple.data(), &status);
            }
            if (status != 0) return fail(t, kNoMemory, kOutOfMemorySet);

            // Odometer: the last parent fastest.
            std::size_t j = parents.size();
            while (j > 0 && digits[j - 1] >= parents[j - 1].size) digits[--j] = 1;
            if (j == 0) break;
            ++digits[j - 1];
        }
        if (sideBySide) {
            // As the evaluations one by one leave them.
            state_->OUTCHARCOUNT = state_->OUTNUMCOUNT = state_->OUTITEMCOUNT = 0;
            state_->ERRREAL1 = 0;
        }
        return 0;
    }

    // The verdicts of a self-contained condition over blocks of candidates, worked out on
    // all threads: 1 admit, 0 not, -1 not judged (an error, left to the serial run, which
    // reports it as it would have without the blocks).
    class Judged {
      public:
        bool prepare(KSMTYPE* state, const std::vector<std::int32_t>& code,
                     const std::vector<Parent>& parents, std::int32_t threads) {
            if (threads < 1 || parents.size() > settab::MAXDIM) return false;
            quick_ = quickCode_.prepare(state, code);
            total_ = 1;
            for (const Parent& p : parents) {
                if (p.size < 1 || total_ > (std::int64_t{1} << 40) / p.size) return false;
                total_ *= p.size;
            }
            if (total_ < kJudgedCandidates) return false;
            parents_ = &parents;
            threads_ = threads;
            return true;
        }

        std::int32_t at(std::int32_t* pool, KSMTYPE* state, std::int64_t candidate,
                        const std::vector<std::int32_t>& code) {
            if (candidate < begin_ || candidate >= begin_ + static_cast<std::int64_t>(verdict_.size()))
                judge(pool, state, candidate, code);
            return verdict_[static_cast<std::size_t>(candidate - begin_)];
        }

        std::int64_t total() const { return total_; }

        // Judges the block of candidates from `from` on, keeping each chunk's admitted
        // tuples (width positions each, in candidate order) after those of the blocks
        // before; the block's size.
        std::int64_t judgeKeeping(std::int32_t* pool, KSMTYPE* state, std::int64_t from,
                                  const std::vector<std::int32_t>& code) {
            keep_ = true;
            judge(pool, state, from, code);
            keep_ = false;
            return std::min(kBlock, total_ - from);
        }
        // Over the block last judged keeping: whether some verdict is left to the
        // evaluator, and whether some candidate was refused.
        bool unjudged() const { return unjudged_; }
        bool refused() const { return refused_; }
        std::int64_t keptWords() const {
            std::int64_t n = 0;
            for (const std::vector<std::int32_t>& chunk : kept_) n += static_cast<std::int64_t>(chunk.size());
            return n;
        }
        // The kept tuples one after another from out, written on the threads where there
        // are many: out is a fresh store whose pages each writer then backs itself.
        void writeKept(std::int32_t* out) {
            std::vector<std::int64_t> at(kept_.size() + 1, 0);
            for (std::size_t c = 0; c < kept_.size(); ++c)
                at[c + 1] = at[c] + static_cast<std::int64_t>(kept_[c].size());
            const auto chunks = static_cast<std::int64_t>(kept_.size());
            const bool team = threads_ > 1 && at.back() >= kParallelMembers;
#pragma omp parallel for schedule(dynamic, 8) num_threads(threads_) if (team)
            for (std::int64_t c = 0; c < chunks; ++c) {
                const std::vector<std::int32_t>& chunk = kept_[static_cast<std::size_t>(c)];
                std::copy(chunk.begin(), chunk.end(), out + at[static_cast<std::size_t>(c)]);
            }
            kept_.clear();
            kept_.shrink_to_fit();
        }
        void dropKept() {
            kept_.clear();
            kept_.shrink_to_fit();
        }

      private:
        // One team for a few million candidates: a team that cannot start at once on a busy
        // machine leaves the chunks to the threads that did.
        static constexpr std::int64_t kBlock = std::int64_t{1} << 22;
        static constexpr std::int64_t kChunk = 4096;

        void judge(std::int32_t* pool, KSMTYPE* state, std::int64_t from, const std::vector<std::int32_t>& code) {
            const std::int64_t n = std::min(kBlock, total_ - from);
            // Kept chunks need no verdicts beyond their own: only the look-ups one at a
            // time read the block's.
            if (keep_) {
                verdict_.clear();
            } else {
                begin_ = from;
                verdict_.assign(static_cast<std::size_t>(n), -1);
            }
            const std::vector<Parent>& parents = *parents_;
            const std::int64_t chunks = (n + kChunk - 1) / kChunk;
            const std::size_t base = kept_.size();
            if (keep_) kept_.resize(base + static_cast<std::size_t>(chunks));
            std::int32_t width = 0;
            for (const Parent& p : parents) width += p.width;
            // Each tuple padded with zeros to the highest argument the code reads, as the
            // one-at-a-time tuple is.
            std::int32_t stride = width;
            for (std::size_t p = 0; p + 1 < code.size(); ++p)
                if (code[p] == OP_PUSHATX)
                    stride = std::max(stride, std::min(code[p + 1], settab::MAXDIM + 1));
            std::int32_t unjudged = 0, refused = 0;
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads_) if (threads_ > 1) \
    reduction(|| : unjudged, refused)
            for (std::int64_t c = 0; c < chunks; ++c) {
                const std::int64_t lo = c * kChunk, hi = std::min(n, (c + 1) * kChunk);
                // The candidates' tuples, the last parent fastest, then their verdicts.
                std::vector<std::int32_t> tuples(static_cast<std::size_t>((hi - lo) * stride), 0);
                for (std::int64_t i = lo; i < hi; ++i) {
                    std::int64_t rest = from + i;
                    std::int32_t at = width;
                    std::int32_t* tuple = tuples.data() + (i - lo) * stride;
                    for (auto j = parents.size(); j-- > 0;) {
                        const Parent& p = parents[j];
                        const auto digit = static_cast<std::int32_t>(rest % p.size) + 1;
                        rest /= p.size;
                        at -= p.width;
                        if (p.primitive) tuple[at] = digit;
                        else settab::memberTuple(pool, state, p.set, digit, tuple + at);
                    }
                }
                std::array<std::int8_t, kChunk> own{};
                std::int8_t* verdict = keep_ ? own.data() : verdict_.data() + lo;
                if (!quick_) {
                    evalexpr::judgeQuietly(pool, state, code, tuples.data(), stride, hi - lo, verdict);
                } else {
                    for (std::int64_t i = 0; i < hi - lo; ++i) {
                        double value = 0;
                        verdict[i] = !quickCode_.value(tuples.data() + i * stride, stride, value)
                                         ? -1
                                         : (value != 0.0 ? 1 : 0);
                    }
                }
                if (!keep_) continue;
                std::vector<std::int32_t>& kept = kept_[base + static_cast<std::size_t>(c)];
                for (std::int64_t i = 0; i < hi - lo; ++i) {
                    if (verdict[i] == 1) {
                        const std::int32_t* tuple = tuples.data() + i * stride;
                        kept.insert(kept.end(), tuple, tuple + width);
                    } else if (verdict[i] == 0) {
                        refused = 1;
                    } else {
                        unjudged = 1;
                    }
                }
            }
            unjudged_ = unjudged != 0;
            refused_ = refused != 0;
        }

        evalexpr::QuickCode quickCode_;
        bool quick_ = false;
        const std::vector<Parent>* parents_ = nullptr;
        std::int32_t threads_ = 1;
        std::int64_t total_ = 0, begin_ = 0;
        std::vector<std::int8_t> verdict_;
        bool keep_ = false, unjudged_ = false, refused_ = false;
        std::vector<std::vector<std::int32_t>> kept_;
    };

    static constexpr std::int32_t kUnjudged = -1;

    // The admitted candidates, all of them judged, written at once into a store of their
    // number and hashed once when some candidate was refused: what the admission one at a
    // time leaves, without its growth and checks. kUnjudged, with nothing written, when a
    // verdict is left to the evaluator, whose one-at-a-time run then reports it.
    std::int32_t admitJudged(std::int32_t t, const std::vector<Parent>& parents,
                             const std::vector<std::int32_t>& code, Judged& judged) {
        std::int32_t d = 0;
        for (const Parent& p : parents) d += p.width;
        bool refused = false;
        for (std::int64_t from = 0; from < judged.total();) {
            from += judged.judgeKeeping(pool_, state_, from, code);
            if (judged.unjudged()) {
                judged.dropKept();
                return kUnjudged;
            }
            const std::int32_t interrupt = POLLINTERRUPT(state_);
            if (interrupt == 2) return fail(t, kNone, kTimeLimit);
            if (interrupt >= 1 && interrupt <= 4) return fail(t, kNone, kUserInterrupt);
            refused = refused || judged.refused();
        }
        state_->OUTCHARCOUNT = state_->OUTNUMCOUNT = state_->OUTITEMCOUNT = 0;
        state_->ERRREAL1 = 0;
        if (refused) put(pool_, state_, &KSMTYPE::SETKIND, t, 0);
        const std::int64_t words = judged.keptWords();
        if (words == 0) return 0;
        if (words > GROWLIMIT) return fail(t, kNoMemory, kOutOfMemorySet);
        std::int32_t h = get(pool_, state_, &KSMTYPE::SETTUPLEBLK, t);
        std::int32_t type = BT_INT, size = static_cast<std::int32_t>(words), blk = 0;
        SETBLK(&type, &size, pool_, state_, &h, &blk);
        put(pool_, state_, &KSMTYPE::SETTUPLEBLK, t, h);
        if (blk != BLK_DONE) return fail(t, kNoMemory, kOutOfMemorySet);
        judged.writeKept(blockPtr<std::int32_t>(pool_, state_, h));
        const auto n = static_cast<std::int32_t>(words / d);
        put(pool_, state_, &KSMTYPE::SETTUPLECAP, t, n);
        put(pool_, state_, &KSMTYPE::SETCOUNT, t, n);
        if (refused && !hashStoredMembers(pool_, state_, t)) return fail(t, kNoMemory, kOutOfMemorySet);
        return 0;
    }

    // Runs t's condition at the candidate tuple; 0 with admit set, or 1 once the messages
    // are printed.
    std::int32_t evaluate(std::int32_t t, const std::vector<std::int32_t>& code,
                          const std::int32_t* tuple, bool& admit) {
        std::int32_t first = 1;
        auto last = static_cast<std::int32_t>(code.size());
        std::int32_t nidx = 0, stopAt = 0, flags = 0, status = 0;
        double penalty = 0.0, result = 0.0;
        const std::int32_t usesVariable = EVALEXPR(pool_, state_, code.data(), &first, &last, tuple,
                                                   &nidx, tuple, &stopAt, &flags, &status,
                                                   &penalty, &result);
        if (usesVariable != 0) return fail(t, kNone, kConditionVariable);
        if (status == EVAL_MEMORY) return fail(t, kNoMemory, kOutOfMemorySet);
        if (status == EVAL_RESOLVE) {
            needed_ = state_->ERRINT1;
            return 1;
        }
        if (status != 0) return fail(t, conditionMessage(status), kConditionError);
        const std::int32_t interrupt = POLLINTERRUPT(state_);
        if (interrupt == 2) return fail(t, kNone, kTimeLimit);
        if (interrupt >= 1 && interrupt <= 4) return fail(t, kNone, kUserInterrupt);
        admit = result != 0.0;
        return 0;
    }

    // Gives t its block of attribute variables, laid out from the top of the variable
    // tables downwards.
    bool placeVariables(std::int32_t t) {
        if (get(pool_, state_, &KSMTYPE::SETVARBASE, t) > 0) return true;
        const std::int64_t s = std::int64_t{std::max(0, settab::count(pool_, state_, t))} *
                               settab::attributes(pool_, state_, t);
        const std::int64_t cap = std::max(0, state_->VARCOUNT);
        const std::int64_t used = std::int64_t{std::max(0, state_->NUMSCALARS)} +
                                  std::max(0, state_->NUMVECVARS);
        if (used + s >= cap) {
            put(pool_, state_, &KSMTYPE::SETVARBASE, t, 0);
            // Room for the set and a quarter as much again, at least doubling the tables: a
            // large set does not leave as many unused entries as it fills, and later growth
            // stays rare.
            const std::int64_t slack = std::max<std::int64_t>(cap, (used + s) / 4);
            const std::int64_t request = std::max<std::int64_t>(used + s - cap + slack, 256);
            if (request > GROWLIMIT) return false;
            auto r = static_cast<std::int32_t>(request);
            std::int32_t status = 0;
            ADDVARSLOTS(pool_, state_, &r, &status);
            if (status != 0) return false;
        }
        const std::int64_t given = std::int64_t{std::max(0, state_->NUMVECVARS)} + s;
        if (given + std::max(0, state_->NUMSCALARS) > state_->VARCOUNT) return false;
        state_->NUMVECVARS = static_cast<std::int32_t>(given);
        put(pool_, state_, &KSMTYPE::SETVARBASE, t,
            static_cast<std::int32_t>(state_->VARCOUNT - given + 1));
        return true;
    }

    std::int32_t* pool_;
    KSMTYPE* state_;
    std::int32_t needed_ = 0;  // the set a condition needs computed first
};

// Position of the first blank (or the end) of a name of at most 64 characters.
std::string_view toFirstBlank(const char* name, std::int32_t len) {
    std::size_t n = 0;
    const auto limit = static_cast<std::size_t>(std::clamp(len, 0, 64));
    while (n < limit && name[n] != ' ' && name[n] != '\0') ++n;
    return {name, n};
}

// Position of `key` among the members of primitive set p, 0 when absent.
std::int32_t findIn(std::int32_t* pool, KSMTYPE* state, std::int32_t p, std::string_view key) {
    const std::int32_t first = get(pool, state, &KSMTYPE::SETMEMBERSTART, p);
    const std::int32_t n = settab::count(pool, state, p);
    if (first < 1 || n < 1) return 0;
    std::int32_t last = std::min(first + n - 1, state->MEMBERCOUNT);
    if (settab::holds(state, state->MEMBERHASH) && state->MEMBERHASHSIZE > 0) {
        std::int32_t low = first, high = last, found = 0;
        auto len = static_cast<std::int32_t>(key.size());
        HASHFINDR(pool, state, &state->MEMBERNAMES, key.data(), &len, &state->MEMBERHASH,
                  &state->MEMBERHASHSIZE, &low, &high, &found);
        return found > 0 ? found - first + 1 : 0;
    }
    for (std::int32_t m = first; m <= last; ++m) {
        const std::string_view stored = settab::memberName(pool, state, m);
        if (stored.substr(0, stored.find(' ')) == key) return m - first + 1;
    }
    return 0;
}

// f(p) for each direct parent p of q in settab::parents' order, without building the list
// (the membership checks run once per candidate member); false once f returns false.
template <class F>
bool eachParent(std::int32_t* pool, const KSMTYPE* state, std::int32_t q, F f) {
    const settab::Range deps = settab::range(pool, state, &KSMTYPE::SETDEPSTART, q);
    if (deps.count > 0) {
        for (std::int32_t i = 0; i < deps.count; ++i) {
            if (!f(settab::word(pool, state, state->SETDEPLIST, std::int64_t{deps.first} + i)))
                return false;
        }
        return true;
    }
    const std::int32_t n = settab::positions(pool, state, q);
    for (std::int32_t j = 1; j <= n; ++j) {
        if (!f(settab::positionSet(pool, state, q, j))) return false;
    }
    return true;
}

bool isNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

extern "C" {

std::int32_t SETEMPTY(std::int32_t* pool, KSMTYPE* state, std::int32_t* q) {
    return settab::primitive(pool, state, *q) ? -1 : 0;
}

void RESOLVEOBJ(std::int32_t* pool, KSMTYPE* state, std::int32_t* q, std::int32_t* status) {
    if (get(pool, state, &KSMTYPE::SETREADY, *q) > 0 && settab::isSet(state, *q)) {
        *status = 0;
        return;
    }
    if (!settab::isSet(state, *q)) {
        report(pool, state, *q, kNone, kInternal);
        *status = 1;
        return;
    }
    try {
        *status = Resolver(pool, state).run(*q);
    } catch (const std::bad_alloc&) {
        report(pool, state, *q, kNoMemory, kOutOfMemorySet);
        *status = 1;
    }
}

void RESOLVEDEPS(std::int32_t* pool, KSMTYPE* state, std::int32_t* q, std::int32_t* status) {
    *status = 0;
    eachParent(pool, state, *q, [&](std::int32_t p) {
        std::int32_t s = 0;
        RESOLVEOBJ(pool, state, &p, &s);
        if (s == 0) return true;
        state->ERRINT2 = p;
        *status = 1;
        return false;
    });
}

std::int32_t CHKMEMBERTUPLE(std::int32_t* pool, KSMTYPE* state, std::int32_t* q,
                            const std::int32_t* tuple) {
    auto within = [&](std::int32_t v, std::int32_t set) {
        return v >= 1 && v <= settab::count(pool, state, set);
    };
    if (settab::primitive(pool, state, *q)) return within(tuple[0], *q) ? -1 : 0;
    std::int32_t at = 0;
    const bool inside = eachParent(pool, state, *q, [&](std::int32_t p) {
        if (settab::primitive(pool, state, p)) return within(tuple[at++], p);
        const std::int32_t w = settab::positions(pool, state, p);
        if (get(pool, state, &KSMTYPE::SETKIND, p) >= 0) {
            std::int32_t found = 0;
            if (SETHASHINSERT(pool, state, &p, tuple + at, &found) == 0) return false;
        } else {
            for (std::int32_t j = 1; j <= w; ++j) {
                if (!within(tuple[at + j - 1], settab::positionSet(pool, state, p, j)))
                    return false;
            }
        }
        at += w;
        return true;
    });
    return inside ? -1 : 0;
}

void SETMEMBERNAME(std::int32_t* pool, KSMTYPE* state, std::int32_t* q, std::int32_t* k,
                   char* text, std::int32_t* len, std::int32_t* status) {
    const std::int32_t room = std::max(0, *len);
    *len = 0;
    *status = 1;
    if (!settab::isSet(state, *q) || *k < 1 || *k > settab::count(pool, state, *q)) return;
    std::string name;
    if (settab::primitive(pool, state, *q)) {
        name = settab::memberName(
            pool, state, get(pool, state, &KSMTYPE::SETMEMBERSTART, *q) + *k - 1);
    } else {
        std::array<std::int32_t, settab::MAXDIM + 1> tuple{};
        const std::int32_t d = settab::memberTuple(pool, state, *q, *k, tuple.data());
        if (d > 1) name += '(';
        for (std::int32_t j = 1; j <= d; ++j) {
            const std::int32_t p = settab::positionSet(pool, state, *q, j);
            name += settab::memberName(
                pool, state, get(pool, state, &KSMTYPE::SETMEMBERSTART, p) + tuple[j - 1] - 1);
            if (j < d) name += ',';
        }
        if (d > 1) name += ')';
    }
    const auto n = static_cast<std::int32_t>(std::min<std::size_t>(name.size(), room));
    std::memcpy(text, name.data(), static_cast<std::size_t>(n));
    *len = n;
    *status = 0;
}

void FINDMEMBER(std::int32_t* pool, KSMTYPE* state, const char* name, std::int32_t* namelen,
                std::int32_t* q, std::int32_t* pos) {
    *pos = 0;
    if (state->NUMSETS <= 0 || state->MEMBERCOUNT <= 0 || *q > state->NUMSETS) return;
    const std::string_view key = toFirstBlank(name, *namelen);
    if (*q > 0) {
        if (settab::primitive(pool, state, *q)) *pos = findIn(pool, state, *q, key);
        return;
    }
    for (std::int32_t p = 1; p <= state->NUMSETS; ++p) {
        if (!settab::primitive(pool, state, p)) continue;
        const std::int32_t found = findIn(pool, state, p, key);
        if (found > 0) {
            *pos = found;
            if (*q == 0) *q = p;
            return;
        }
    }
}

void CLEANNAMES(std::int32_t* pool, KSMTYPE* state, std::int32_t* h, std::int32_t* n,
                std::int32_t* flags, std::int32_t* empty, std::int32_t* changed) {
    *empty = 0;
    *changed = 0;
    if (!settab::holds(state, *h)) return;
    const auto fits = static_cast<std::int32_t>(std::min<std::int64_t>(*n, state->BLKSIZE[*h] / 16));
    char* names = blockPtr<char>(pool, state, *h);
    for (std::int32_t i = 0; i < fits; ++i) {
        char* slot = names + std::int64_t{i} * 64;
        std::string_view old(slot, 64);
        const std::size_t last = old.find_last_not_of(' ');
        if (last == std::string_view::npos) {
            *empty = -1;
            continue;
        }
        std::string name(old.substr(0, last + 1));
        name.erase(0, name.find_first_not_of(' '));
        if ((*flags & 1) != 0 && name[0] >= '0' && name[0] <= '9') {
            name.insert(name.begin(), '_');
            if (name.size() > 64) name.resize(64);
        }
        for (char& c : name) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            if (!isNameChar(c)) c = '_';
        }
        name.resize(64, ' ');
        if (std::memcmp(slot, name.data(), 64) != 0) {
            std::memcpy(slot, name.data(), 64);
            ++*changed;
        }
    }
}

void NULLSETOP(std::int32_t* pool, KSMTYPE* state, std::int32_t* q, std::int32_t* status) {
    if (!settab::isSet(state, *q) || settab::primitive(pool, state, *q)) {
        *status = NULLSET_NOTDERIVED;
        return;
    }
    std::int32_t none = 0;
    FIXVARLAYOUT(pool, state, &none, status);
    if (*status != 0) return;
    try {
        std::vector<std::int32_t> list{*q};
        for (std::size_t i = 0; i < list.size(); ++i) {
            for (std::int32_t s = 1; s <= state->NUMSETS; ++s) {
                const std::vector<std::int32_t> deps = settab::parents(pool, state, s);
                if (std::find(deps.begin(), deps.end(), list[i]) == deps.end()) continue;
                if (list.size() >= kStackLimit) {
                    *status = NULLSET_TOOMANY;
                    return;
                }
                list.push_back(s);
            }
        }
        state->SOLSTATUS = kUnknownStatus;
        for (std::int32_t x : list) {
            std::int32_t kind = get(pool, state, &KSMTYPE::SETKIND, x);
            if (kind > 0) RLSBLK(state, &kind);
            put(pool, state, &KSMTYPE::SETKIND, x, 0);
            const std::int64_t freed = std::int64_t{std::max(0, settab::count(pool, state, x))} *
                                       settab::attributes(pool, state, x);
            state->NUMVECVARS = static_cast<std::int32_t>(
                std::max<std::int64_t>(0, state->NUMVECVARS - freed));
            put(pool, state, &KSMTYPE::SETCOUNT, x, 0);
            put(pool, state, &KSMTYPE::SETREADY, x, x == *q ? 1 : 0);
            put(pool, state, &KSMTYPE::SETINSCOUNT, x, 0);
            std::int32_t map = get(pool, state, &KSMTYPE::SETINSMAP, x);
            RLSBLK(state, &map);
            put(pool, state, &KSMTYPE::SETINSMAP, x, 0);
            put(pool, state, &KSMTYPE::SETINSMAPCAP, x, 0);
            // The condition code stays the set's own: a dependent computed again must
            // still pass it, and the next set's code keeps its start.
            SET_HASH_INIT(pool, state, &x, status);
            if (*status != 0) return;
        }
    } catch (const std::bad_alloc&) {
        *status = 1;
        return;
    }
    *status = rebuildVarLayout(pool, state, 0);
}

}  // extern "C"
