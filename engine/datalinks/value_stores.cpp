/*
 * Moves data values into the variable table and member names into the set tables. The variable
 * table holds scalars counted by NUMSCALARS and, taken from its top end downwards, one area per
 * set in which the attributes of each member lie side by side. The small store routines find slots
 * through attributeSlots and write through VarColumns; LOADSETMEMBERS fills a set from names
 * alone, and STOREVALUES reads whole records of names and values. Tables are reached through block
 * handles in KSMTYPE, so pointers into them must be taken again after a call that may allocate.
 */
#include "engine/datalinks/value_stores.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "engine/core/model_arrays.h"
#include "engine/core/pool.h"
#include "engine/core/set_dependencies.h"
#include "engine/core/set_members.h"
#include "engine/core/symbol_tables.h"

namespace {

constexpr std::int32_t kMaxDim = 48;

// Reads entry i (1-based) of an int32 block; a missing handle or an index below 1 reads as 0. The
// upper end is not tested, so callers keep i inside the block.
std::int32_t word(std::int32_t* pool, const KSMTYPE* state, std::int32_t h, std::int32_t i) {
    return h > 0 && i >= 1 ? blockPtr<std::int32_t>(pool, state, h)[i - 1] : 0;
}

// The counterpart of word(): a write to a missing block or an index below 1 is dropped silently.
void setWord(std::int32_t* pool, KSMTYPE* state, std::int32_t h, std::int32_t i, std::int32_t v) {
    if (h > 0 && i >= 1) blockPtr<std::int32_t>(pool, state, h)[i - 1] = v;
}

// The variable table's columns, taken afresh after anything that may allocate.
struct VarColumns {
    double* value = nullptr;
    std::int32_t* status = nullptr;
    std::int32_t* mark = nullptr;
    std::int32_t* stage = nullptr;
    std::int32_t* stageFlag = nullptr;
    std::int32_t count = 0;

    VarColumns(std::int32_t* pool, const KSMTYPE* state) : count(state->VARCOUNT) {
        if (state->VARVALUES > 0) value = blockPtr<double>(pool, state, state->VARVALUES);
        if (state->VARSTATUS > 0) status = blockPtr<std::int32_t>(pool, state, state->VARSTATUS);
        if (state->VARFIXPASS > 0) mark = blockPtr<std::int32_t>(pool, state, state->VARFIXPASS);
        // With GENSTATE below 0 the two stage columns stay null, which turns resetStage into a
        // no-op.
        if (state->GENSTATE >= 0) {
            if (state->VARSTAGE > 0) stage = blockPtr<std::int32_t>(pool, state, state->VARSTAGE);
            if (state->VARSTAGEAUX > 0)
                stageFlag = blockPtr<std::int32_t>(pool, state, state->VARSTAGEAUX);
        }
    }
    // Also false when the value or status column does not exist, so a true result allows both to
    // be used without a further test.
    bool valid(std::int32_t v) const { return v >= 1 && v <= count && value && status; }
    bool fixed(std::int32_t v) const { return status[v - 1] == 5 || status[v - 1] == 6; }
    void resetStage(std::int32_t v) const {
        if (stage) stage[v - 1] = VARNOMARK;
        if (stageFlag) stageFlag[v - 1] = 0;
    }
    void fix(std::int32_t v, double x, std::int32_t m) const {
        value[v - 1] = x;
        status[v - 1] = VARFIXEDBYDATA;
        if (mark) mark[v - 1] = m;
    }
    // The mode table for one slot; false when mode 1 meets a fixed slot.
    bool store(std::int32_t v, double x, std::int32_t mode, bool resetStages) const {
        // A slot outside the table counts as stored, so callers report only the clash with a fixed
        // slot.
        if (!valid(v)) return true;
        // This mode changes the value alone, and only where the status is below 4; other slots are
        // passed over without an error.
        if (mode == STORE_SET) {
            if (status[v - 1] < 4) value[v - 1] = x;
            return true;
        }
        if (mode == STORE_FIX && fixed(v)) return false;
        fix(v, x, 0);
        if (resetStages && mode == STORE_SETFIX) resetStage(v);
        return true;
    }
    // store() for slots first, first + step, ... (n of them, all inside the table), with
    // the mode's test taken out of the loop; the failing slot, or 0.
    std::int32_t storeRun(std::int32_t first, std::int32_t step, std::int32_t n,
                          const double* x, std::int32_t mode, bool resetStages) const {
        // The index is 64-bit because it is stepped once more after the last slot, where a 32-bit
        // sum could overflow.
        const std::int64_t s = step;
        if (mode == STORE_SET) {
            for (std::int64_t i = 0, k = first - 1; i < n; ++i, k += s)
                if (status[k] < 4) value[k] = x[i];
            return 0;
        }
        const bool check = mode == STORE_FIX;
        const bool reset = resetStages && mode == STORE_SETFIX;
        for (std::int64_t i = 0, k = first - 1; i < n; ++i, k += s) {
            // Slots before the failing one keep their new values. The index is 0-based here, hence
            // the + 1 in the slot handed back.
            if (check && (status[k] == 5 || status[k] == 6))
                return static_cast<std::int32_t>(k + 1);
            value[k] = x[i];
            status[k] = VARFIXEDBYDATA;
            if (mark) mark[k] = 0;
            if (reset) {
                if (stage) stage[k] = VARNOMARK;
                if (stageFlag) stageFlag[k] = 0;
            }
        }
        return 0;
    }
};

// Slots of attribute a: the first, the step between members and the member count.
struct AttrSlots {
    // Member i has its value in slot first + (i - 1) * step.
    std::int32_t set = 0, first = 0, step = 0, members = 0;
};

// The step is the set's attribute count. For a set with 3 attributes and its base at 101, the
// second attribute starts at 102, and its value for member 4 is in slot 102 + 3 * 3 = 111.
AttrSlots attributeSlots(std::int32_t* pool, const KSMTYPE* state, std::int32_t a) {
    AttrSlots s;
    std::int32_t firstAttr = 0, attrs = 0;
    s.set = attributeSet(pool, state, a, &firstAttr, &attrs);
    if (s.set == 0) return s;
    s.step = attrs;
    s.members = std::max(0, word(pool, state, state->SETCOUNT, s.set));
    const std::int32_t base = word(pool, state, state->SETVARBASE, s.set);
    s.first = base > 0 ? base + (a - firstAttr) : 0;
    // Without an area the member count is forced to 0, so loops over the members do nothing.
    if (s.first <= 0) s.members = 0;
    return s;
}

// Translates a SET_HASH_ADD_MEMBER status into the caller's own numbering; a code outside the
// table becomes 1.
std::int32_t memberStatus(std::int32_t addStatus, const std::array<std::int32_t, 6>& map) {
    return addStatus >= 0 && addStatus < 6 ? map[static_cast<std::size_t>(addStatus)] : 1;
}

// Position (1-based) of `name` among the members of primitive set p, 0 when absent.
std::int32_t memberInParent(std::int32_t* pool, KSMTYPE* state, std::int32_t p, const char* name,
                            std::int32_t len) {
    // The members of a primitive set are one unbroken run in the shared name table, so start and
    // count are enough to limit the search.
    const std::int32_t low = word(pool, state, state->SETMEMBERSTART, p);
    const std::int32_t size = word(pool, state, state->SETCOUNT, p);
    if (low <= 0 || size <= 0 || state->MEMBERNAMES <= 0) return 0;
    std::int32_t high = low + size - 1;
    std::int32_t lo = low;
    std::int32_t result = 0;
    std::int32_t n = len;
    HASHFINDR(pool, state, &state->MEMBERNAMES, name, &n, &state->MEMBERHASH,
              &state->MEMBERHASHSIZE, &lo, &high, &result);
    // The hash lookup gives a position in the whole name table: with the run at 21 to 25, a hit at
    // 23 becomes member 3. A hit outside the run counts as absent.
    return result >= low && result <= high ? result - low + 1 : 0;
}

// After a successful append callers take MEMBERCOUNT as the position of the new name, so nothing
// may be appended in between.
bool appendMemberName(std::int32_t* pool, KSMTYPE* state, const char* name, std::int32_t len) {
    std::int32_t n = len;
    std::int32_t status = 0;
    HASHINSERT(pool, state, &state->MEMBERNAMES, &state->MEMBERCOUNT, &state->MEMBERNAMECAP, name,
               &n, &state->MEMBERHASH, &state->MEMBERHASHSIZE, &status);
    return status == 0;
}

void copyToMessage(KSMTYPE* state, const char* name, std::int32_t len) {
    // The buffer is blank-padded and then NUL-ended; the clamp turns a negative length into an
    // empty name.
    std::memset(state->ERRTEXT, ' ', KSM_TEXTLEN);
    std::memcpy(state->ERRTEXT, name, static_cast<std::size_t>(std::clamp(len, 0, KSM_TEXTLEN)));
    state->ERRTEXT[KSM_TEXTLEN] = '\0';
}

// Whether a 64-character name block holds names 1..n.
bool holdsNames(const KSMTYPE* state, std::int32_t blk, std::int64_t n) {
    if (n <= 0) return true;
    // BLKSIZE counts 4-byte words, so a block of 32 words is 128 bytes and holds two names.
    return blk > 0 && blk <= KSM_MAXHANDLES && 4 * state->BLKSIZE[blk] >= n * NAMEWIDTH;
}

// Name i (1-based) of a 64-character name block, trimmed of trailing blanks; -1 when the
// block has no such name.
std::int32_t nameAt(std::int32_t* pool, const KSMTYPE* state, std::int32_t blk, std::int64_t i,
                    char* out) {
    // A name made up of blanks gives length 0, which differs from the -1 for a name that is not
    // there. The output gets no closing NUL.
    if (i < 1 || !holdsNames(state, blk, i)) return -1;
    std::memcpy(out, blockPtr<char>(pool, state, blk) + (i - 1) * NAMEWIDTH, NAMEWIDTH);
    std::int32_t len = NAMEWIDTH;
    while (len > 0 && (out[len - 1] == ' ' || out[len - 1] == '\0')) --len;
    return len;
}

// Grows the variable table so that `need` more slots fit above the scalars and the areas in
// use; false when memory runs out.
bool roomForArea(std::int32_t* pool, KSMTYPE* state, std::int32_t need) {
    const std::int64_t used = std::int64_t{state->NUMSCALARS} + need + state->NUMVECVARS;
    // The comparison is strict, so at least one slot stays free between the scalars and the areas.
    if (used < state->VARCOUNT) return true;
    const std::int64_t shortfall = used - state->VARCOUNT + 1;
    // Growth at least doubles the shortfall or the table, whichever is more. With 1000 slots and
    // 1100 in use after the request, the shortfall is 101 and 2000 slots are asked for.
    const std::int64_t grow =
        std::max<std::int64_t>({2 * std::int64_t{state->VARCOUNT}, 2 * shortfall, 256});
    if (grow > GROWLIMIT) return false;
    std::int32_t request = static_cast<std::int32_t>(grow);
    std::int32_t status = 0;
    ADDVARSLOTS(pool, state, &request, &status);
    // The space is measured again after growing, so a zero status alone does not count as success.
    return status == 0 &&
           std::int64_t{state->NUMSCALARS} + need + state->NUMVECVARS < state->VARCOUNT;
}

}  // namespace

// The count is the distance from this set's first attribute to the next set's first one.
std::int32_t attributeCount(std::int32_t* pool, const KSMTYPE* state, std::int32_t q) {
    if (q < 1 || q > state->NUMSETS) return 0;
    const std::int32_t f = word(pool, state, state->SETATTRSTART, q);
    std::int32_t e = q + 1 <= state->SETCAP ? word(pool, state, state->SETATTRSTART, q + 1) : 0;
    // The last set may have no following entry yet, so the end of the attribute table stands in:
    // start 7 with 9 attributes in the table gives 10 - 7 = 3.
    if (q == state->NUMSETS && e <= f) e = state->SYMTABS[SYMKIND_ATTR].COUNT + 1;
    return std::max(0, e - f);
}

// Searches the sets in order for the one whose attribute range holds a. A set without attributes
// has an empty range and cannot match; first and count may be null and stay untouched when the
// result is 0.
std::int32_t attributeSet(std::int32_t* pool, const KSMTYPE* state, std::int32_t a,
                          std::int32_t* first, std::int32_t* count) {
    if (a < 1 || a > state->SYMTABS[SYMKIND_ATTR].COUNT || state->SETATTRSTART <= 0) return 0;
    const std::int32_t nsets = std::min(state->NUMSETS, state->SETCAP);
    for (std::int32_t s = 1; s <= nsets; ++s) {
        const std::int32_t f = word(pool, state, state->SETATTRSTART, s);
        const std::int32_t n = attributeCount(pool, state, s);
        if (a >= f && a < f + n) {
            if (first) *first = f;
            if (count) *count = n;
            return s;
        }
    }
    return 0;
}

std::int32_t setDimension(std::int32_t* pool, const KSMTYPE* state, std::int32_t q) {
    if (q < 1 || q >= state->SETCAP) return 1;
    const std::int32_t d = word(pool, state, state->SETPARENTSTART, q + 1) -
                           word(pool, state, state->SETPARENTSTART, q);
    // A primitive set has no parents and still counts as one position. The upper limit keeps
    // tuples within the kMaxDim arrays used by the loaders.
    return std::clamp(d, 1, kMaxDim);
}

std::int32_t positionSet(std::int32_t* pool, const KSMTYPE* state, std::int32_t q, std::int32_t k) {
    if (q < 1 || q >= state->SETCAP) return 0;
    const std::int32_t start = word(pool, state, state->SETPARENTSTART, q);
    const std::int32_t d = word(pool, state, state->SETPARENTSTART, q + 1) - start;
    // A primitive set is its own set for position 1, so callers need no separate case for it.
    if (d <= 0) return k == 1 ? q : 0;
    return k >= 1 && k <= d ? word(pool, state, state->SETPARENTS, start + k - 1) : 0;
}

// Rewrites the name in place and returns its length, without adding a NUL. Letters become upper
// case and anything but letters, digits and underscore becomes an underscore: "  New York" with
// length 10 becomes NEW_YORK with length 8. Trailing blanks inside the length would turn into
// underscores too, so trim them first.
std::int32_t makeMemberName(char* text, std::int32_t length) {
    std::int32_t from = 0;
    while (from < length && text[from] == ' ') ++from;
    const std::int32_t n = std::min(length - from, NAMEWIDTH);
    for (std::int32_t i = 0; i < n; ++i) {
        char c = text[from + i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        // Writing at i while reading at from + i is fine in one buffer, since the write position
        // is never ahead of the read position.
        text[i] = ok ? c : '_';
    }
    return std::max(n, 0);
}

extern "C" {

void STOREVARVAL(std::int32_t* pool, KSMTYPE* state, std::int32_t* slot, const double* value,
                 std::int32_t* mode, std::int32_t* status) {
    *status = 0;
    const VarColumns vars(pool, state);
    if (!vars.store(*slot, *value, *mode, true)) {
        state->ERRINT2 = *slot;
        *status = 1;
    }
}

// Stores one value, or one for each member of an attribute; on a clash the slot goes to ERRINT2
// and the values stored before it remain.
void STOREVARVALS(std::int32_t* pool, KSMTYPE* state, std::int32_t* target, std::int32_t* single,
                  const double* values, std::int32_t* mode, std::int32_t* status) {
    if (*single != 0) {
        STOREVARVAL(pool, state, target, values, mode, status);
        return;
    }
    *status = 0;
    const AttrSlots a = attributeSlots(pool, state, *target);
    const VarColumns vars(pool, state);
    // Computed in 64 bits so that a large set cannot wrap round and pass the range test below.
    const std::int64_t lastSlot = a.first + std::int64_t{a.members - 1} * a.step;
    // When the whole run lies inside the table, one test replaces the test per slot. Otherwise the
    // loop further down goes slot by slot and skips those outside the table.
    if (a.members > 0 && a.step > 0 && a.first >= 1 && lastSlot <= vars.count && vars.value &&
        vars.status) {
        const std::int32_t failed = vars.storeRun(a.first, a.step, a.members, values, *mode, true);
        if (failed != 0) {
            state->ERRINT2 = failed;
            *status = 1;
        }
        return;
    }
    for (std::int32_t i = 1; i <= a.members; ++i) {
        const std::int32_t v = a.first + (i - 1) * a.step;
        if (!vars.store(v, values[i - 1], *mode, true)) {
            state->ERRINT2 = v;
            *status = 1;
            return;
        }
    }
}

void STORELISTVALS(std::int32_t* pool, KSMTYPE* state, std::int32_t* valueBlk, std::int32_t* objBlk,
                   std::int32_t* kindBlk, std::int32_t* n, std::int32_t* mode,
                   std::int32_t* status) {
    *status = 0;
    if (*n <= 0) return;
    const VarColumns vars(pool, state);
    const double* values = blockPtr<double>(pool, state, *valueBlk);
    // Two 4-byte words make one double, hence the division by 2.
    const std::int64_t available = *valueBlk > 0 ? state->BLKSIZE[*valueBlk] / 2 : 0;
    std::int64_t next = 0;
    // Values are dealt in object order from one running index. A slot outside the table still uses
    // up its value, so the later ones stay lined up with their objects.
    auto put = [&](std::int32_t v) {
        if (next >= available) return true;  // the caller gave fewer values than the objects hold
        const double x = values[next++];
        if (vars.store(v, x, *mode, false)) return true;
        state->ERRINT2 = v;
        *status = 1;
        return false;
    };
    for (std::int32_t k = 1; k <= *n; ++k) {
        const std::int32_t object = word(pool, state, *objBlk, k);
        // Kinds from 4 up name an attribute and take one value per member; lower kinds name a
        // single slot.
        if (word(pool, state, *kindBlk, k) >= 4) {
            const AttrSlots a = attributeSlots(pool, state, object);
            for (std::int32_t i = 1; i <= a.members; ++i) {
                if (!put(a.first + (i - 1) * a.step)) return;
            }
        } else if (!put(object)) {
            return;
        }
    }
}

// Fixes the values without regard to an earlier fix and records *mark with each, unlike the
// mode-driven stores, which record 0. Surplus values and surplus members are both ignored.
void SETATTRVALS(std::int32_t* pool, KSMTYPE* state, std::int32_t* a, const double* values,
                 std::int32_t* n, std::int32_t* mark) {
    const AttrSlots s = attributeSlots(pool, state, *a);
    const VarColumns vars(pool, state);
    const std::int32_t count = std::min(*n, s.members);
    for (std::int32_t i = 1; i <= count; ++i) {
        const std::int32_t v = s.first + (i - 1) * s.step;
        // A skipped slot also skips its value, because both follow the member index.
        if (!vars.valid(v)) continue;
        vars.fix(v, values[i - 1], *mark);
        vars.resetStage(v);
    }
}

void SETVARVAL(std::int32_t* pool, KSMTYPE* state, std::int32_t* slot, const double* value,
               std::int32_t* mark) {
    const VarColumns vars(pool, state);
    if (!vars.valid(*slot)) return;
    vars.fix(*slot, *value, *mark);
    vars.resetStage(*slot);
}

// Gives the member count of the set at position k of set q, or 0 when q or k is out of range.
std::int32_t SETPOSSIZE(std::int32_t* pool, KSMTYPE* state, std::int32_t* q, std::int32_t* k) {
    if (*q < 1 || *q > state->NUMSETS || *k < 1 || *k > setDimension(pool, state, *q)) return 0;
    const std::int32_t p = positionSet(pool, state, *q, *k);
    return p > 0 ? word(pool, state, state->SETCOUNT, p) : 0;
}

void LOADSETMEMBERS(std::int32_t* pool, KSMTYPE* state, std::int32_t* q, std::int32_t* nameBlk,
                    std::int32_t* first, std::int32_t* n, std::int32_t* status) {
    const std::int32_t set = *q;
    // A computed set, also an empty one, has its attributes laid out: no members join it.
    if (word(pool, state, state->SETCOUNT, set) > 0 || word(pool, state, state->SETREADY, set) >= 1) {
        *status = 2;
        return;
    }
    // Parent ranges are compared directly because setDimension returns 1 both for a primitive set
    // and for a set with one parent.
    const bool primitive = word(pool, state, state->SETPARENTSTART, set + 1) ==
                           word(pool, state, state->SETPARENTSTART, set);
    const std::int32_t d = primitive ? 1 : setDimension(pool, state, set);
    const std::int32_t names = std::max(*n, 0);
    // The names must lie inside the block, and whole members must be given.
    const bool inBlock =
        names == 0 ||
        (*first >= 1 && holdsNames(state, *nameBlk, std::int64_t{*first} - 1 + names));
    // With two positions, 7 names would leave half a member, so the load is refused before
    // anything is changed.
    if (names % d != 0 || !inBlock) {
        *status = 3;
        return;
    }
    if (!primitive) {
        std::int32_t s = 0;
        // The parents must be resolved first: memberInParent finds nothing while a parent's count
        // or start is still 0.
        RESOLVEDEPS(pool, state, q, &s);
        if (s != 0) {
            state->ERRINT1 = state->ERRINT2;
            *status = 5;
            return;
        }
    }
    const std::int32_t m = names / d;
    std::array<std::int32_t, kMaxDim> tuple{};
    char name[NAMEWIDTH];
    for (std::int32_t l = 1; l <= m; ++l) {
        for (std::int32_t i = 1; i <= d; ++i) {
            // Names lie member by member. With first = 5 and d = 2, position 2 of member 3 is name
            // 5 + 4 + 1 = 10.
            const std::int64_t at = std::int64_t{*first} + std::int64_t{l - 1} * d + (i - 1);
            const std::int32_t len = nameAt(pool, state, *nameBlk, at, name);
            if (primitive) {
                if (!appendMemberName(pool, state, name, len)) {
                    *status = 1;
                    return;
                }
                // MEMBERCOUNT is now the position of the first name; the rest of the set follows
                // it without a gap.
                if (l == 1) setWord(pool, state, state->SETMEMBERSTART, set, state->MEMBERCOUNT);
                continue;
            }
            const std::int32_t pos =
                memberInParent(pool, state, positionSet(pool, state, set, i), name, len);
            if (pos == 0) {
                copyToMessage(state, name, len);
                *status = 4;
                return;
            }
            tuple[static_cast<std::size_t>(i - 1)] = pos;
        }
        if (primitive) continue;
        setWord(pool, state, state->SETKIND, set, 0);
        std::int32_t s = 0;
        SET_HASH_ADD_MEMBER(pool, state, q, tuple.data(), &s);
        if (s != 0) {
            // Status 3 of the add is reported like a failed RESOLVEDEPS, as status 5 with ERRINT1
            // filled from ERRINT2.
            if (s == 3) state->ERRINT1 = state->ERRINT2;
            *status = memberStatus(s, {0, 1, 6, 5, 4, 4});
            return;
        }
    }
    setWord(pool, state, state->SETCOUNT, set, m);
    if (m == 0) {
        // An empty set gets the base that an area of 0 slots would have, and is marked ready, so a
        // later load into it ends with status 2.
        setWord(pool, state, state->SETVARBASE, set, state->VARCOUNT - state->NUMVECVARS + 1);
        setWord(pool, state, state->SETKIND, set, 0);
        setWord(pool, state, state->SETREADY, set, 1);
    }
    std::int32_t s = 0;
    RESOLVEOBJ(pool, state, q, &s);
    if (s != 0) {
        state->ERRINT1 = state->ERRINT2;
        *status = 5;
        return;
    }
    *status = 0;
}

// Works in two phases. The first reserves and clears the variable area of the set being loaded and
// points its attribute columns there; the second walks the records, adding names and storing
// values. Status 1 covers lack of room and failed lookups of names in the block, and 2 a name that
// is not in its parent set, left in ERRTEXT.
void STOREVALUES(std::int32_t* pool, KSMTYPE* state, std::int32_t* objBlk, std::int32_t* strideBlk,
                 std::int32_t* kindBlk, std::int32_t* partnerBlk, std::int32_t* nameBlk,
                 std::int32_t* valueBlk, std::int32_t* records, std::int32_t* items,
                 std::int32_t* mode, std::int32_t* status) {
    *status = 0;
    const std::int32_t nitems = std::max(*items, 0);
    const std::int32_t nrec = std::max(*records, 0);
    std::int32_t loaded = 0;
    // The first name column decides which set is loaded; further name columns do not reserve
    // another area.
    for (std::int32_t j = 1; j <= nitems && loaded == 0; ++j) {
        const std::int32_t kind = word(pool, state, *kindBlk, j);
        if (kind == 4 || kind == 5) loaded = word(pool, state, *objBlk, j);
    }
    if (loaded > 0) {
        // A primitive set gets one member per record, so its count is known before its names are
        // read.
        if (word(pool, state, state->SETPARENTSTART, loaded + 1) ==
            word(pool, state, state->SETPARENTSTART, loaded)) {
            setWord(pool, state, state->SETCOUNT, loaded, nrec);
        }
        const std::int32_t attrs = attributeCount(pool, state, loaded);
        const std::int64_t need64 = std::int64_t{attrs} * nrec;
        if (need64 > GROWLIMIT) {
            *status = 1;
            return;
        }
        const auto need = static_cast<std::int32_t>(need64);
        if (!roomForArea(pool, state, need)) {
            *status = 1;
            return;
        }
        // Areas are stacked downwards from the top. With 1000 slots, 600 in use by areas and 200
        // needed, the new one is 201 to 400. NUMVECVARS must be raised after this line, not before
        // it.
        const std::int32_t base = state->VARCOUNT - need - state->NUMVECVARS + 1;
        state->NUMVECVARS += need;
        setWord(pool, state, state->SETVARBASE, loaded, base);
        // Taken only now because roomForArea may have enlarged the table.
        const VarColumns vars(pool, state);
        for (std::int32_t v = base; v < base + need; ++v) {
            if (!vars.valid(v)) continue;
            vars.status[v - 1] = 0;
            vars.resetStage(v);
        }
        const std::int32_t firstAttr = word(pool, state, state->SETATTRSTART, loaded);
        for (std::int32_t j = 1; j <= nitems; ++j) {
            const std::int32_t kind = word(pool, state, *kindBlk, j);
            if (kind == 4 || kind == 5) continue;
            const std::int32_t a = word(pool, state, *partnerBlk, j);
            // A column for an attribute of another set keeps the slot and stride the caller gave
            // it.
            if (a < firstAttr || a >= firstAttr + attrs) continue;
            // The column starts at its attribute's slot for the first member and moves on by the
            // attribute count with each record.
            setWord(pool, state, *objBlk, j, base + (a - firstAttr));
            setWord(pool, state, *strideBlk, j, attrs);
        }
    }

    // Names and values come from separate blocks, each with its own running index over the records
    // and their columns.
    std::int64_t nextName = 0, nextValue = 0;
    const std::int64_t valuesGiven = *valueBlk > 0 ? state->BLKSIZE[*valueBlk] / 2 : 0;
    std::array<std::int32_t, kMaxDim> tuple{};
    std::int32_t filled = 0;
    char name[NAMEWIDTH];
    for (std::int32_t r = 1; r <= nrec; ++r) {
        for (std::int32_t j = 1; j <= nitems; ++j) {
            const std::int32_t kind = word(pool, state, *kindBlk, j);
            const std::int32_t object = word(pool, state, *objBlk, j);
            if (kind == 4) {
                std::int32_t len = nameAt(pool, state, *nameBlk, ++nextName, name);
                if (len < 0) {
                    *status = 1;
                    return;
                }
                len = makeMemberName(name, len);
                if (!appendMemberName(pool, state, name, len)) {
                    *status = 1;
                    return;
                }
                if (word(pool, state, state->SETMEMBERSTART, object) <= 0)
                    setWord(pool, state, state->SETMEMBERSTART, object, state->MEMBERCOUNT);
            } else if (kind == 5) {
                std::int32_t set = object;
                // Dependencies are resolved in the first record, before a tuple is begun, so that
                // the parent lookups below have members to search.
                if (r == 1 && filled == 0) {
                    std::int32_t s = 0;
                    RESOLVEDEPS(pool, state, &set, &s);
                    if (s != 0) {
                        *status = 1;
                        return;
                    }
                }
                std::int32_t len = nameAt(pool, state, *nameBlk, ++nextName, name);
                if (len < 0) {
                    *status = 1;
                    return;
                }
                len = makeMemberName(name, len);
                const std::int32_t pos =
                    memberInParent(pool, state, word(pool, state, *partnerBlk, j), name, len);
                if (pos == 0) {
                    copyToMessage(state, name, len);
                    *status = 2;
                    return;
                }
                // Each name column supplies one position; the member is added once the tuple is
                // full, and filled then returns to 0 for the next one.
                tuple[static_cast<std::size_t>(filled++)] = pos;
                if (filled >= setDimension(pool, state, set)) {
                    std::int32_t s = 0;
                    SET_HASH_ADD_MEMBER(pool, state, &set, tuple.data(), &s);
                    if (s != 0) {
                        *status = memberStatus(s, {0, 1, 4, 3, 2, 2});
                        return;
                    }
                    filled = 0;
                    if (word(pool, state, state->SETMEMBERSTART, set) == 0) {
                        setWord(pool, state, state->SETMEMBERSTART, set, 0);
                        setWord(pool, state, state->SETKIND, set, 0);
                    }
                }
            } else {
                // The column moves on before the value is looked at, so the skips below cannot
                // leave it behind, while object still holds this record's slot. With base 201 and
                // stride 3, records 1 to 3 use 201, 204 and 207.
                setWord(pool, state, *objBlk, j, object + word(pool, state, *strideBlk, j));
                if (nextValue >= valuesGiven) continue;
                const double x = blockPtr<double>(pool, state, *valueBlk)[nextValue++];
                // A negative mode uses up the value without storing it.
                if (*mode < 0) continue;
                // Taken again for each value, since adding a name earlier in the record may have
                // allocated.
                const VarColumns vars(pool, state);
                if (!vars.valid(object)) continue;
                // A positive mode overwrites and fixes even a slot that is already fixed; mode 0
                // sets the value only where the status is below 4 and leaves the status alone.
                if (*mode > 0) {
                    vars.fix(object, x, 0);
                } else if (vars.status[object - 1] < 4) {
                    vars.value[object - 1] = x;
                }
            }
        }
    }
}

}  // extern "C"
