/*
 * Interprets instruction code on a stack machine: EVALEXPR sets up a Machine, runCode repeats step
 * until the code ends or the machine fails, and the bottom stack value becomes the result. A
 * failure takes one of two ways: fail ends the run, while defer stores the message arguments as a
 * record that travels with a stack entry and counts only if that entry is used or is left on top.
 * Loops keep their current members in frame entries above the caller's index values. The quiet
 * entry points run the same cycle, but turn each deferred error into an immediate end.
 */
#include "engine/eval/expression_evaluator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "engine/compiler/instruction_code.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/core/symtab.h"
#include "engine/eval/evaluator_support.h"
#include "engine/eval/expression_machine.h"
#include "engine/messages/errmsh.h"
#include "engine/messages/message_format.h"
#include "engine/reports/solution_values.h"

namespace evalexpr {

namespace {

bool validBlock(const KSMTYPE* state, std::int32_t h) {
    return h >= 1 && h <= KSM_MAXHANDLES && state->BLKSIZE[h] > 0;
}

}  // namespace

Machine::Machine(std::int32_t* pool_, KSMTYPE* state_, const std::int32_t* code,
                 std::int32_t flags_)
    : pool(pool_), state(state_), flags(flags_), rawCode_(code) {
    // Entries 0 and 1 need values before the first push, because EVALEXPR takes val[1] from a
    // failed run even when the stack is empty.
    for (std::size_t i = 0; i < 2; ++i) {
        val[i] = 0;
        kind[i] = ref[i] = rec[i] = 0;
    }
    // Code that lives in a pool block moves when a text is allocated: follow its handle.
    for (std::int32_t h : {state->CODEBLOCK, state->PROCCODE})
        if (validBlock(state, h) && code == blockPtr<std::int32_t>(pool, state, h)) codeHandle_ = h;
}

// Word numbers are 1-based. The address is worked out afresh from the handle on each call, so a
// returned pointer holds only until the next allocation in the pool.
const std::int32_t* Machine::wordPtr(std::int32_t p) const {
    const std::int32_t* base =
        codeHandle_ ? blockPtr<std::int32_t>(pool, state, codeHandle_) : rawCode_;
    return base + (p - 1);
}

std::int32_t Machine::at(std::int32_t p) const {
    // A jump or operand outside a code block reads as the end of a row and so ends the run. Raw
    // code has no handle to take a length from; there only the caller's last word limits the run.
    if (codeHandle_ && (p < 1 || p > state->BLKSIZE[codeHandle_])) return OP_ENDROW;
    return *wordPtr(p);
}

std::int32_t Machine::intWord(std::int32_t h, std::int64_t i) const {
    if (!validBlock(state, h) || i < 1 || i > state->BLKSIZE[h]) return 0;
    return blockPtr<std::int32_t>(pool, state, h)[i - 1];
}

// Does not unwind anything: the current instruction still returns normally and runCode stops on
// ended after it. A second call replaces the first status.
void Machine::fail(std::int32_t st) {
    status = st;
    ended = true;
}

void Machine::overflow() {
    // A quiet run gives the status alone, without the message.
    if (quiet) return fail(EVAL_OVERFLOW);
    std::int32_t n = 85;
    ERRMSH(pool, state, &n);
    fail(EVAL_OVERFLOW);
}

// The record copies ERRINT1..4 and ERRREAL1..5 out of state, so callers set these first. The entry
// stays on the stack with value 0 and kind VK_ERROR, and evaluation goes on. False means that the
// run has ended instead.
bool Machine::defer(std::int32_t st, std::int32_t i) {
    if (quiet) {
        fail(st);
        return false;
    }
    double severity = 1.0;
    std::int32_t s = st, depth = i;
    // The machine's arrays start at 1 while EVALERRSAVE writes recField[depth - 1]; passing
    // rec.data() + 1 makes that rec[i].
    if (EVALERRSAVE(pool, state, &s, &recHi, &recHd, &recCount, &recCap, rec.data() + 1, &depth,
                    &severity) == 0) {
        fail(EVAL_MEMORY);
        return false;
    }
    val[i] = 0;
    kind[i] = VK_ERROR;
    ref[i] = 0;
    return true;
}

bool Machine::domain(std::int32_t i, double measure) {
    if (quiet) return defer(EVAL_DOMAIN, i);
    state->ERRREAL1 = measure;
    return defer(EVAL_DOMAIN, i);
}

void Machine::loadRecord(std::int32_t i) {
    std::int32_t depth = i, out = 0;
    EVALERRLOAD(pool, state, &status, &recHi, &recHd, rec.data() + 1, &depth, &out);
}

// Used where an entry with a record is really needed. The detail of the error goes into val[1],
// which EVALEXPR hands out as the result whenever the status is not EVAL_OK.
void Machine::endWithRecord(std::int32_t i) {
    loadRecord(i);
    if (status == EVAL_DOMAIN) val[1] = state->ERRREAL1;
    if (status == EVAL_RESOLVE) val[1] = state->ERRINT1;
    ended = true;
}

// Records are numbered as they are saved, so the highest number is the latest error among the
// entries; 0 means that none has one.
std::int32_t Machine::maxRecord(std::int32_t lo, std::int32_t hi) const {
    std::int32_t r = 0;
    for (std::int32_t i = std::max(lo, 1); i <= hi; ++i) r = std::max(r, rec[i]);
    return r;
}

// Hands an existing record on to another entry, without storing a new one as defer does.
void Machine::setError(std::int32_t i, std::int32_t r) {
    val[i] = 0;
    kind[i] = VK_ERROR;
    ref[i] = 0;
    rec[i] = r;
}

void Machine::setNumber(std::int32_t i, double v) {
    val[i] = v;
    kind[i] = VK_NUMBER;
    ref[i] = -1;
    rec[i] = 0;
}

bool Machine::push(double v, std::int32_t k, std::int32_t r) {
    if (sp >= EVAL_MAXSTACK) {
        overflow();
        return false;
    }
    ++sp;
    val[sp] = v;
    kind[sp] = k;
    ref[sp] = r;
    // Clears what an earlier, popped entry left here; otherwise a good value would inherit its
    // error.
    rec[sp] = 0;
    return true;
}

// For a text only the handle is copied. Both entries then name one block, which stays owned by the
// texts list.
void Machine::copyEntry(std::int32_t to, std::int32_t from) {
    val[to] = val[from];
    kind[to] = kind[from];
    ref[to] = ref[from];
    rec[to] = rec[from];
}

// Each text is entered in texts and released from there, not by popping its entry. The characters
// must not lie in the pool, because the allocation can move them before they are copied.
std::int32_t Machine::newText(std::string_view chars) {
    if (ntexts >= EVAL_MAXTEXTS) {
        state->ERRINT1 = ip;
        fail(EVAL_TEXTS);
        return 0;
    }
    // Keeps the length plus its NUL within int32.
    if (chars.size() > 2147483000u) {
        fail(EVAL_MEMORY);
        return 0;
    }
    std::int32_t type = BT_CHAR, n = static_cast<std::int32_t>(chars.size()) + 1, h = 0, st = 0;
    const std::int32_t want = n;
    SETBLK(&type, &n, pool, state, &h, &st);
    if (st != 0 || n < want) {
        // A block that came out too short is given back here, since it is not in texts yet and
        // nothing else would release it.
        if (h > 0) RLSBLK(state, &h);
        fail(EVAL_MEMORY);
        return 0;
    }
    char* dst = blockPtr<char>(pool, state, h);
    std::memcpy(dst, chars.data(), chars.size());
    dst[chars.size()] = '\0';
    texts[++ntexts] = h;
    return h;
}

char* Machine::textChars(std::int32_t handle) const {
    return blockPtr<char>(pool, state, handle);
}

std::string_view Machine::text(std::int32_t i) const {
    if (!isText(i) || !validBlock(state, ref[i])) return {};
    // The value of a text entry is its length in characters, so the view needs no search for the
    // NUL.
    return {textChars(ref[i]), static_cast<std::size_t>(std::max(0.0, val[i]))};
}

void Machine::releaseTexts() {
    for (std::int32_t i = 1; i <= ntexts; ++i) RLSBLK(state, &texts[i]);
    ntexts = 0;
}

std::int32_t Machine::setDimension(std::int32_t q) const {
    if (q < 1 || q + 1 > state->SETCAP) return 0;
    return std::max(0, intWord(state->SETPARENTSTART, q + 1) - intWord(state->SETPARENTSTART, q));
}

std::int32_t Machine::memberCount(std::int32_t q) const { return intWord(state->SETCOUNT, q); }

bool Machine::setReady(std::int32_t q) {
    if (q < 1 || q > state->NUMSETS) return false;
    // Sets are computed by the set subsystem before they are read; one that is not ready
    // here cannot be made so by the evaluator.
    return intWord(state->SETREADY, q) >= 1;
}

namespace {

// A value of a scalar variable as the solution reports it.
double variableValue(const Machine& m, std::int32_t v) {
    // A number outside the variables, or a solution without a value block, reads as 0.
    if (v < 1 || v > m.state->VARCOUNT || !validBlock(m.state, m.state->VARVALUES)) return 0;
    return blockPtr<double>(m.pool, m.state, m.state->VARVALUES)[v - 1];
}

bool variableKnown(const Machine& m, std::int32_t v) {
    return v >= 1 && v <= m.state->VARCOUNT && m.intWord(m.state->VARSTATUS, v) >= 4;
}

void pushVariable(Machine& m, std::int32_t v) {
    // Reading an unknown variable is not an error: its value is still pushed, and the mark is what
    // EVALEXPR returns to its caller.
    if (!variableKnown(m, v)) m.unknownRead = -1;
    m.push(variableValue(m, v), VK_VARREF, v);
}

// The name of the member addressed by the top entries, for PUSHSETN; status 2 when they
// address no member.
std::int32_t memberText(Machine& m, std::int32_t q, std::int32_t& handle) {
    const std::int32_t dim = std::max(1, m.setDimension(q));
    // An ordinal of 0 asks MEMBERPOS for the list position of the member instead of a variable.
    std::int32_t zero = 0, mode = 0, depth = m.sp, pos = 0;
    MEMBERPOS(m.pool, m.state, &zero, &q, &mode, m.val.data() + 1, m.kind.data() + 1, &depth, &pos);
    if (pos < 1) return 2;
    std::string name;
    if (m.setDimension(q) == 0) {
        // For a primitive set MEMBERPOS already gives the member's global entry.
        name = msgfmt::tableName(m.pool, m.state, m.state->MEMBERNAMES, m.state->MEMBERCOUNT, pos);
    } else {
        // Undoes the position formula of MEMBERPOS: pos = 5 with dim = 2 is member (5 - 1) / 2 + 1
        // = 3.
        std::int32_t member = (pos - 1) / dim + 1, d = 0;
        std::array<std::int32_t, 64> tuple{};
        SETTUPLE(m.pool, m.state, &q, &member, &d, tuple.data());
        const std::int32_t pstart = m.intWord(m.state->SETPARENTSTART, q);
        for (std::int32_t j = 1; j <= d; ++j) {
            const std::int32_t parent = m.intWord(m.state->SETPARENTS, pstart + j - 1);
            if (j > 1) name += ',';
            // A tuple holds positions within each parent, while names are stored by global member:
            // a parent starting at 11 with position 3 gives name 13.
            name += msgfmt::tableName(m.pool, m.state, m.state->MEMBERNAMES, m.state->MEMBERCOUNT,
                                      m.intWord(m.state->SETMEMBERSTART, parent) + tuple[j - 1] - 1);
        }
    }
    handle = m.newText(name);
    return handle ? 0 : 1;
}

// Grows an output buffer block to hold `need` elements.
bool growBuffer(Machine& m, std::int32_t type, std::int32_t& h, std::int32_t& cap,
                std::int64_t count, std::int64_t need, std::int64_t extra) {
    // Without a block a capacity left over from an earlier one does not count.
    if (h < 1) cap = 0;
    if (need <= cap) return true;
    // Doubling keeps the number of reallocations low: count 300, need 301 and extra 2 give 602,
    // and small buffers start at 256. The capacity is changed only once the block has really
    // grown.
    std::int64_t want = std::max<std::int64_t>({256, 2 * count + extra, need});
    if (want > 2147483000) return false;
    std::int32_t n = static_cast<std::int32_t>(want), st = 0, t = type;
    SETBLK(&t, &n, m.pool, m.state, &h, &st);
    if (st != 0 || n < want) return false;
    cap = static_cast<std::int32_t>(want);
    return true;
}

bool appendItem(Machine& m, std::int32_t itemKind, std::int64_t itemRef) {
    KSMTYPE* s = m.state;
    const std::int64_t count = s->OUTITEMCOUNT;
    // Both item blocks share one stored capacity. Each gets its own copy, because growing the
    // first would otherwise raise the shared number and hide that the second still has to grow.
    std::int32_t capKinds = s->OUTITEMCAP, capRefs = s->OUTITEMCAP;
    if (!growBuffer(m, BT_INT, s->OUTITEMKIND, capKinds, count, count + 1, 0) ||
        !growBuffer(m, BT_INT8, s->OUTITEMREF, capRefs, count, count + 1, 0))
        return false;
    s->OUTITEMCAP = std::min(capKinds, capRefs);
    // Both addresses are taken after both growths, as the second can move the first block.
    blockPtr<std::int32_t>(m.pool, s, s->OUTITEMKIND)[count] = itemKind;
    blockPtr<std::int64_t>(m.pool, s, s->OUTITEMREF)[count] = itemRef;
    s->OUTITEMCOUNT = static_cast<std::int32_t>(count + 1);
    return true;
}

bool writeNumber(Machine& m, double v) {
    KSMTYPE* s = m.state;
    const std::int64_t count = s->OUTNUMCOUNT;
    if (!growBuffer(m, BT_DOUBLE, s->OUTNUMBERS, s->OUTNUMCAP, count, count + 1, 2)) return false;
    blockPtr<double>(m.pool, s, s->OUTNUMBERS)[count] = v;
    s->OUTNUMCOUNT = static_cast<std::int32_t>(count + 1);
    // The item refers to its number by 1-based position, hence count + 1; a text item refers to
    // its first character in the same way.
    return appendItem(m, 0, count + 1);
}

bool writeText(Machine& m, std::int32_t i) {
    KSMTYPE* s = m.state;
    const std::string_view t = m.text(i);
    const std::int64_t count = s->OUTCHARCOUNT;
    // Rounds up to a multiple of 4 with room for at least one NUL: from count 0 a text of 3
    // characters uses 4, one of 4 uses 8. Each text therefore starts on a four-byte boundary.
    const std::int64_t used = (count + static_cast<std::int64_t>(t.size()) + 1 + 3) / 4 * 4;
    if (!growBuffer(m, BT_CHAR, s->OUTCHARS, s->OUTCHARCAP, count, used, 2)) return false;
    char* dst = blockPtr<char>(m.pool, s, s->OUTCHARS) + count;
    std::memcpy(dst, t.data(), t.size());
    std::memset(dst + t.size(), 0, static_cast<std::size_t>(used - count) - t.size());
    s->OUTCHARCOUNT = static_cast<std::int32_t>(used);
    return appendItem(m, 1, count + 1);
}

// WRITE and WRITEFOR: every stack entry becomes one output item.
void writeItems(Machine& m, std::int32_t operand) {
    if (m.sp <= 0) {
        m.state->OUTITEMLAST = 0;
        return;
    }
    // Holds the operand while items are being written and the number of items only after all went
    // through, so an early end leaves the operand here.
    m.state->OUTITEMLAST = operand;
    for (std::int32_t i = 1; i <= m.sp; ++i) {
        // An entry with an error cannot be written. The run ends here, and items already appended
        // stay in the buffers.
        if (m.hasRecord(i)) {
            m.endWithRecord(i);
            return;
        }
        const bool ok = m.isText(i) ? writeText(m, i) : writeNumber(m, m.val[i]);
        if (!ok) {
            m.fail(EVAL_MEMORY);
            return;
        }
    }
    m.state->OUTITEMLAST = m.sp;
    // The stack is emptied along with the release, since its text entries would otherwise name
    // released blocks. The output buffers hold their own copies.
    m.sp = 0;
    m.releaseTexts();
}

// The top max(1, dimension) entries address a set member; an index entry with a record
// makes the result carry it.
bool indexRecord(Machine& m, std::int32_t n) {
    const std::int32_t r = m.maxRecord(m.sp - n + 1, m.sp);
    if (r == 0) return false;
    // The n index entries shrink to the one that stands for the result: sp = 5 with n = 2 leaves
    // entry 4 carrying the record.
    m.sp -= n - 1;
    m.setError(m.sp, r);
    return true;
}

void pushElement(Machine& m, std::int32_t e, std::int32_t q) {
    if (!m.setReady(q)) {
        m.state->ERRINT1 = q;
        // A record needs an entry to sit on, so an empty stack first gets a 0.
        if (m.sp < 1 && !m.push(0)) return;
        m.defer(EVAL_RESOLVE, m.sp);
        return;
    }
    const std::int32_t n = std::max(1, m.setDimension(q));
    if (n > m.sp) {
        m.fail(EVAL_INTERNAL);
        return;
    }
    if (indexRecord(m, n)) return;
    std::int32_t mode = 0, depth = m.sp, v = 0;
    MEMBERPOS(m.pool, m.state, &e, &q, &mode, m.val.data() + 1, m.kind.data() + 1, &depth, &v);
    if (v < 1) {
        KSMTYPE* s = m.state;
        s->ERRINT1 = q;
        s->ERRINT2 = e;
        s->ERRINT3 = m.ip;
        s->ERRINT4 = 0;
        // The index values go into the message arguments only when there is a field for each;
        // ERRINT4 = 1 says that they are there. With n = 2 and sp = 4, val[3] and val[4] become
        // ERRREAL1 and ERRREAL2. All of this comes before defer, which copies the fields.
        if (n <= 5 && n <= m.sp) {
            double* slots[] = {&s->ERRREAL1, &s->ERRREAL2, &s->ERRREAL3, &s->ERRREAL4, &s->ERRREAL5};
            for (std::int32_t i = 0; i < n; ++i) *slots[i] = m.val[m.sp - n + 1 + i];
            s->ERRINT4 = 1;
        }
        m.sp -= n - 1;
        m.defer(EVAL_NOMEMBER, m.sp);
        return;
    }
    // At least one entry is popped first, so the push cannot overflow.
    m.sp -= n;
    pushVariable(m, v);
}

void pushMemberName(Machine& m, std::int32_t q) {
    if (!m.setReady(q)) {
        m.state->ERRINT1 = q;
        if (m.sp < 1 && !m.push(0)) return;
        m.defer(EVAL_RESOLVE, m.sp);
        return;
    }
    const std::int32_t n = std::max(1, m.setDimension(q));
    if (n > m.sp) {
        m.fail(EVAL_INTERNAL);
        return;
    }
    if (indexRecord(m, n)) return;
    std::int32_t h = 0;
    // The name is made while the index entries are still on the stack, because MEMBERPOS reads
    // them there.
    const std::int32_t st = memberText(m, q, h);
    if (st == 1) {
        // newText has already set its own status as a rule, and that one is kept.
        if (!m.ended) m.fail(EVAL_MEMORY);
        return;
    }
    m.sp -= n - 1;
    if (st != 0) {
        m.state->ERRINT1 = q;
        m.defer(EVAL_NONAME, m.sp);
        return;
    }
    m.val[m.sp] = static_cast<double>(std::strlen(m.textChars(h)));
    m.kind[m.sp] = VK_TEXT;
    m.ref[m.sp] = h;
    m.rec[m.sp] = 0;
}

void pushRowRef(Machine& m, std::int32_t r) {
    const std::int32_t d = std::max(0, m.intWord(m.state->ROWNIDX, r));
    if (d > m.sp || d > EVAL_MAXFRAME) {
        m.fail(EVAL_INTERNAL);
        return;
    }
    if (d > 0 && indexRecord(m, d)) return;
    std::array<std::int32_t, EVAL_MAXFRAME + 1> sets{};
    const std::int32_t start = m.intWord(m.state->ROWSETSTART, r);
    for (std::int32_t i = 0; i < d && i < EVAL_MAXFRAME; ++i)
        sets[i] = m.intWord(m.state->ROWSETLIST, start + i);
    std::int32_t last = m.sp, g = 0, row = r;
    FINDGENROW(m.pool, m.state, &row, sets.data(), m.val.data() + 1, &last, &g);
    // A row without indexes has no entry to reuse, so one is pushed; otherwise the d index entries
    // shrink to one. This comes after FINDGENROW has read them and before the test of g, so that
    // an error has its entry as well.
    if (d == 0 && !m.push(0)) return;
    m.sp -= std::max(0, d - 1);
    if (g < 1) {
        m.state->ERRINT1 = r;
        m.defer(EVAL_NOROW, m.sp);
        return;
    }
    // The reference carries the row's slack, as in calc statements.
    std::int32_t noTolerance = 0;
    double slack = 0, dualPrice = 0;
    GETROWVALS(m.pool, m.state, &g, &slack, &dualPrice, &noTolerance);
    m.val[m.sp] = slack;
    m.kind[m.sp] = VK_ROWREF;
    m.ref[m.sp] = g;
    m.rec[m.sp] = 0;
}

// A loop whose positions enclosing loops bind walks the agreeing members only. Its first
// opening in an evaluation goes through the condition; from the second on the set's
// members are indexed by those positions.
void bindLoop(Machine& m, Loop& loop, std::int32_t entries) {
    // SETUP has already moved ip past itself, so this is the word of the loop's GETNEXT. It serves
    // as the loop's identity in boundOpened.
    const std::int32_t getnext = m.ip;
    boundloop::Binding b;
    if (!boundloop::readBindingAt([&m](std::int32_t p) { return m.at(p); }, getnext, m.nframe + 1, entries, b))
        return;
    if (std::find(m.boundOpened.begin(), m.boundOpened.end(), getnext) == m.boundOpened.end()) {
        m.boundOpened.push_back(getnext);
        return;
    }
    std::array<std::int32_t, boundloop::MAXBOUND> values{};
    // The enclosing loops stand still while this one is open, so their positions can be read once
    // for the whole walk.
    for (std::int32_t k = 0; k < b.count; ++k)
        values[static_cast<std::size_t>(k)] = m.frame[static_cast<std::size_t>(b.outer[static_cast<std::size_t>(k)])];
    loop.bound = m.boundMembers.members(m.pool, m.state, loop.set, b, values.data());
    loop.boundAt = 0;
    loop.resume = b.resume;
    loop.line = b.line;
    loop.bounded = true;
}

void setupLoop(Machine& m, std::int32_t q) {
    if (!m.setReady(q)) {
        m.state->ERRINT1 = q;
        if (m.sp < 1) {
            m.fail(EVAL_RESOLVE);
            return;
        }
        // The error is deferred, and the loop is still opened with 0 members, so that its GETNEXT
        // leaves at once and its POPSET finds a loop to close.
        if (!m.defer(EVAL_RESOLVE, m.sp)) return;
    }
    if (m.nloops >= EVAL_MAXLOOPS) {
        m.overflow();
        return;
    }
    const std::int32_t k = m.setDimension(q);
    const std::int32_t count = m.setReady(q) ? m.memberCount(q) : 0;
    Loop loop;
    loop.set = q;
    if (k == 0) {
        loop.limit = count;
        // The sign tells the two kinds of loop apart: negative for a primitive set with one frame
        // entry, positive k for a derived one with k entries. The size is both the advance of pos
        // and the number of entries.
        loop.step = -1;
        loop.pos = 0;
    } else {
        // pos walks the tuple list by first entries. For k = 2 and 3 members it starts at -1 and
        // takes 1, 3 and 5; 7 is past the limit of 6.
        loop.limit = k * count;
        loop.step = k;
        loop.pos = 1 - k;
    }
    const std::int32_t entries = std::max(1, k);
    if (m.nframe + entries > EVAL_MAXFRAME) {
        m.overflow();
        return;
    }
    if (m.setReady(q)) bindLoop(m, loop, entries);
    m.loops[++m.nloops] = loop;
    // The entries are reserved now but hold no member until the first GETNEXT.
    for (std::int32_t i = 0; i < entries; ++i) m.frame[++m.nframe] = EVAL_NOINDEX;
}

// GETNEXT: true when a member was taken, false when the loop is exhausted.
bool nextMember(Machine& m) {
    // An exhausted loop stays open with its frame entries; only POPSET removes it.
    if (m.nloops < 1) return false;
    Loop& loop = m.loops[m.nloops];
    std::int32_t member = 0;
    if (loop.bounded) {
        if (loop.boundAt >= loop.bound.size()) return false;
        member = loop.bound[loop.boundAt++];
        // The jump to the loop's resume word passes over code, so the line mark kept with the
        // binding is set here instead.
        if (loop.line != 0) m.state->LINEMARK = loop.line;
    } else {
        loop.pos += std::abs(loop.step);
        if (loop.pos > loop.limit) return false;
    }
    if (loop.step < 0) {
        m.frame[m.nframe] = loop.bounded ? member : loop.pos;
        return true;
    }
    const std::int32_t k = loop.step;
    // From list position to member number: pos = 5 with k = 2 is member 3.
    if (!loop.bounded) member = (loop.pos - 1) / k + 1;
    std::int32_t d = 0, q = loop.set;
    std::array<std::int32_t, 64> tuple{};
    SETTUPLE(m.pool, m.state, &q, &member, &d, tuple.data());
    // The loop's k entries are the top ones of the frame, first index lowest: nframe = 6 and k = 2
    // fill entries 5 and 6.
    for (std::int32_t i = 0; i < k && i < d; ++i) m.frame[m.nframe - k + 1 + i] = tuple[i];
    return true;
}

void popLoop(Machine& m) {
    if (m.nloops < 1) return;
    // Must give back just as many entries as setupLoop took, or the positions of the enclosing
    // loops would shift.
    const std::int32_t n = std::max(1, std::abs(m.loops[m.nloops].step));
    m.nframe = std::max(0, m.nframe - n);
    --m.nloops;
}

void unsupported(Machine& m, std::int32_t op) {
    char line[40];
    const int len = std::snprintf(line, sizeof line, "UNSUPPORTED FUNCTION: %10d", op);
    PUTLINE(m.state, &m.state->SCREENCHANNEL, line, len);
    m.fail(EVAL_INTERNAL);
}

// One instruction at m.ip; false when the evaluation ended normally here.
bool step(Machine& m, std::int32_t& stopAt, bool stopAtBegrow) {
    const std::int32_t op = m.at(m.ip);
    if (op <= 0) {
        if (op == OP_ENDROW) {
            stopAt = m.ip + 2;
            return false;
        }
        if (op == OP_BEGROW && stopAtBegrow) {
            stopAt = m.ip;
            return false;
        }
        if (op == OP_LINEMARK) {
            m.state->LINEMARK = m.at(m.ip + 1);
            m.ip += 2;
        } else if (op == OP_NOPPAREN) {
            m.ip += 2;
        } else {
            m.ip += 1;
        }
        return true;
    }
    // Only the instructions that have an operand word read one.
    const bool hasOperand = op == OP_PUSHV || op == OP_PUSHX || op == OP_PUSHZ ||
                            op == OP_SETUP || op == OP_GETNEXT || op == OP_GOTO ||
                            op == OP_IFGOTO || op == OP_PUSHATX || op == OP_PUSHSTR ||
                            op == OP_WRITEFOR || op == OP_PUSHSETN || op == OP_PUSHSR ||
                            op == OP_WRITE || op == OP_PUSHS;
    const std::int32_t operand = hasOperand ? m.at(m.ip + 1) : 0;
    switch (op) {
    case OP_PUSHN: {
        double x = 0;
        GETINLINEDBL(m.state, m.wordPtr(m.ip + 1), &x);
        // The constant lies in the code itself, taking WORDSPERDBL words after the instruction
        // word.
        m.ip += 1 + std::max(0, m.state->WORDSPERDBL);
        m.push(x);
        return true;
    }
    case OP_PUSHV:
        m.ip += 2;
        pushVariable(m, operand);
        return true;
    case OP_PUSHS: {
        const std::int32_t q = m.at(m.ip + 2);
        // ip is moved only afterwards, so that an error inside reports the word of this
        // instruction.
        pushElement(m, operand, q);
        m.ip += 3;
        return true;
    }
    case OP_PUSHX:
        m.ip += 2;
        m.push(operand >= 1 && operand <= EVAL_MAXFRAME ? m.frame[operand] : 0);
        return true;
    case OP_PUSHZ:
        m.ip += 2;
        // Tested for all entries together, so an overflow leaves the stack as it was.
        if (m.sp + operand > EVAL_MAXSTACK) {
            m.overflow();
            return true;
        }
        for (std::int32_t i = 0; i < operand; ++i) m.push(0);
        return true;
    case OP_PUSHINF:
        m.ip += 1;
        m.push(m.state->BOUNDLIMIT);
        return true;
    case OP_PUSHATX:
        m.ip += 2;
        m.push(m.args && operand >= 1 ? m.args[operand - 1] : 0);
        return true;
    case OP_PUSHSTR: {
        const std::int32_t n = std::max(0, operand);
        const std::string_view chars(reinterpret_cast<const char*>(m.wordPtr(m.ip + 2)),
                                     static_cast<std::size_t>(n));
        const std::string copy(chars);  // the code may move while the text is allocated
        // The characters follow their count, packed into whole words, so the step depends on n.
        m.ip += 2 + textWords(n);
        const std::int32_t h = m.newText(copy);
        if (h) m.push(n, VK_TEXT, h);
        return true;
    }
    case OP_PUSHSETN:
        m.ip += 2;
        pushMemberName(m, operand);
        return true;
    case OP_PUSHSR:
        m.ip += 2;
        pushRowRef(m, operand);
        return true;
    case OP_DUPETOS:
        m.ip += 1;
        if (m.sp < 1) {
            m.fail(EVAL_INTERNAL);
            return true;
        }
        // The push makes room with a 0 and the copy then overwrites it, so a record on the entry
        // is duplicated too.
        if (m.push(0)) m.copyEntry(m.sp, m.sp - 1);
        return true;
    case OP_SETUP:
        // Must come before setupLoop, which looks for the GETNEXT at ip.
        m.ip += 2;
        setupLoop(m, operand);
        return true;
    case OP_GETNEXT:
        if (nextMember(m)) {
            // A bound loop's member holds its binding's condition: the block is passed.
            m.ip = m.loops[m.nloops].bounded ? m.loops[m.nloops].resume : m.ip + 2;
        } else {
            // Jumps count from the operand word: at ip = 10 an operand of 7 leads to word 18. A
            // target of 0 or below is a normal end, and the caller gets it as the stop word.
            m.ip = m.ip + operand + 1;
            if (m.ip <= 0) {
                stopAt = m.ip;
                return false;
            }
        }
        return true;
    case OP_POPSET:
        m.ip += 1;
        popLoop(m);
        return true;
    case OP_GOTO:
        m.ip = m.ip + operand + 1;
        stopAt = m.ip;
        return m.ip > 0;
    case OP_IFGOTO: {
        if (m.sp < 1) {
            m.fail(EVAL_INTERNAL);
            return true;
        }
        if (m.isText(m.sp)) {
            m.fail(EVAL_TEXT);
            return true;
        }
        // Without a value the branch cannot be chosen, so a deferred error becomes final here.
        if (m.hasRecord(m.sp)) {
            m.endWithRecord(m.sp);
            return true;
        }
        const double c = m.val[m.sp--];
        // Non-zero goes on with the next instruction; zero takes the jump.
        if (c != 0) {
            m.ip += 2;
        } else {
            m.ip = m.ip + operand + 1;
            if (m.ip <= 0) {
                stopAt = m.ip;
                return false;
            }
        }
        return true;
    }
    case OP_WRITE:
    case OP_WRITEFOR:
        m.ip += 2;
        writeItems(m, operand);
        return true;
    // These marks change no value and are stepped over.
    case OP_CONVEXROW:
    case OP_QCONVEXROW:
    case OP_CONCAVEROW:
        m.ip += 1;
        return true;
    default:
        break;
    }
    if (op > 340 || !runFunction(m, op)) unsupported(m, op);
    return true;
}

// Runs the code from m.ip up to word last; true when the run ended normally, with
// stopWord the word it stopped at. Kept out of line: its one instruction cycle, which it
// holds inlined, serves both callers.
[[gnu::noinline]] bool runCode(Machine& m, std::int32_t last, std::int32_t& stopWord, bool stopAtBegrow) {
    while (true) {
        if (m.ip > last) {
            stopWord = m.ip;
            return true;
        }
        // Tested before each instruction, so one push fits without further checks.
        if (m.sp > EVAL_MAXSTACK - 1) {
            m.overflow();
            return false;
        }
        // The two ends differ: step answers false for a normal end, while a failure shows only in
        // ended.
        if (!step(m, stopWord, stopAtBegrow)) return true;
        if (m.ended) {
            stopWord = m.ip;
            return false;
        }
    }
}

}  // namespace

// Accepts only code made of constants, arguments, frame entries and the listed operators. It has
// no jumps, so one pass from front to back meets each instruction; one unlisted code rejects the
// whole.
bool selfContained(const KSMTYPE* state, std::span<const std::int32_t> code) {
    if (code.empty()) return false;
    for (std::size_t p = 0; p < code.size();) {
        const std::int32_t op = code[p];
        std::size_t len = 1;
        switch (op) {
        // The lengths must match what step adds to ip for the same codes, or the walk would take
        // an operand for an instruction.
        case OP_PUSHN: len = 1 + static_cast<std::size_t>(std::max(0, state->WORDSPERDBL)); break;
        case OP_PUSHATX: case OP_PUSHX: case OP_NOPPAREN: len = 2; break;
        case OP_NEGATE: case OP_NOT: case OP_ADD: case OP_SUB: case OP_MUL: case OP_DIV:
        case OP_POW: case OP_CMPEQ: case OP_CMPNE: case OP_CMPLE: case OP_CMPGE: case OP_CMPLT:
        case OP_CMPGT: case OP_AND: case OP_OR: case OP_IF: case OP_ABS: case OP_SIGN:
        case OP_FLOOR: case OP_INT: case OP_SQRT: case OP_SQR: case OP_MOD:
            break;
        default: return false;
        }
        p += len;
    }
    return true;
}

std::int32_t evaluateQuietly(std::int32_t* pool, KSMTYPE* state, std::span<const std::int32_t> code,
                             const std::int32_t* args, double& result) {
    Machine m(pool, state, code.data(), 0);
    m.quiet = true;
    m.args = args;
    m.ip = 1;
    std::int32_t stopWord = 1;
    // On failure result is left unchanged. A run that failed without a status still answers an
    // error, never EVAL_OK.
    if (!runCode(m, static_cast<std::int32_t>(code.size()), stopWord, false))
        return m.status != EVAL_OK ? m.status : EVAL_INTERNAL;
    result = m.sp > 0 ? m.val[1] : 0;
    return EVAL_OK;
}

void judgeQuietly(std::int32_t* pool, KSMTYPE* state, std::span<const std::int32_t> code,
                  const std::int32_t* args, std::int32_t width, std::int64_t n, std::int8_t* verdict) {
    // Such code leaves nothing behind but its stack: each run starts the one machine over,
    // and a new one follows a failed run.
    std::optional<Machine> m;
    const auto last = static_cast<std::int32_t>(code.size());
    for (std::int64_t k = 0; k < n; ++k) {
        if (!m) {
            m.emplace(pool, state, code.data(), 0);
            m->quiet = true;
        }
        // Row k of the arguments: with width 2, row 3 starts at args + 6. The stack and ip are put
        // back as well, since the machine is used again.
        m->args = args + k * width;
        m->ip = 1;
        m->sp = 0;
        std::int32_t stopWord = 1;
        const bool ran = runCode(*m, last, stopWord, false);
        // -1 for a failed run, 1 for a non-zero value, 0 for zero or for code that left nothing on
        // the stack.
        verdict[k] = !ran ? -1 : (m->sp > 0 && m->val[1] != 0.0 ? 1 : 0);
        if (!ran || m->status != EVAL_OK || m->ended) m.reset();
    }
}

}  // namespace evalexpr

extern "C" std::int32_t EVALEXPR(std::int32_t* pool, KSMTYPE* state, const std::int32_t* code,
                                 std::int32_t* first, std::int32_t* last,
                                 const std::int32_t* indexValues, std::int32_t* nidx,
                                 const std::int32_t* argValues, std::int32_t* stopAt,
                                 std::int32_t* flags, std::int32_t* status, double* penalty,
                                 double* result) {
    using evalexpr::Machine;
    *penalty = 0;
    *result = 0;
    // Checked before a machine exists, as the index values are copied into its frame of fixed
    // size. Penalty and result are already 0 at this point.
    if (*nidx > EVAL_MAXFRAME) {
        std::int32_t n = 85;
        ERRMSH(pool, state, &n);
        *status = EVAL_OVERFLOW;
        return 0;
    }
    Machine m(pool, state, code, flags ? *flags : 0);
    m.args = argValues;
    // The caller's index values take the lowest frame entries, and loops opened by the code add
    // theirs above.
    m.nframe = std::max(0, *nidx);
    for (std::int32_t i = 1; i <= m.nframe; ++i) m.frame[i] = indexValues[i - 1];
    // The output of an earlier evaluation is given up here. Only the counts are reset; the blocks
    // stay for reuse, so a caller has to read the output before the next call.
    state->OUTCHARCOUNT = 0;
    state->OUTNUMCOUNT = 0;
    state->OUTITEMCOUNT = 0;
    state->ERRREAL1 = 0;
    // stopAt works both ways: a positive value on entry asks for a stop at the next row start, and
    // on return it holds the word where the run stopped.
    const bool stopAtBegrow = *stopAt > 0;
    std::int32_t stopWord = *first;
    m.ip = *first;
    const bool normal = evalexpr::runCode(m, *last, stopWord, stopAtBegrow);
    if (normal) {
        m.status = EVAL_OK;
        // A run can end normally with an error still deferred on its top entry. It is brought out
        // now, with the same detail in val[1] as endWithRecord gives; records of entries below the
        // top are not reported.
        if (m.sp > 0 && m.recCount > 0 && m.hasRecord(m.sp)) {
            m.loadRecord(m.sp);
            if (m.status == EVAL_DOMAIN) m.val[1] = state->ERRREAL1;
            if (m.status == EVAL_RESOLVE) m.val[1] = state->ERRINT1;
        }
    }
    *status = m.status;
    *penalty = m.penalty;
    *result = m.sp > 0 || m.status != EVAL_OK ? m.val[1] : 0;
    *stopAt = stopWord;
    // Comes last because the record blocks must outlive loadRecord above.
    m.releaseTexts();
    RLSBLK(state, &m.recHi);
    RLSBLK(state, &m.recHd);
    return m.unknownRead;
}
