/*
 * Moves set members and values between the model and host memory that is known only by pointer
 * numbers, calling the host through a table of four callbacks. The ptrmem functions do the work
 * for whichever host they are given, and the extern "C" routines bind them to kHostCallbacks and
 * turn exceptions into a status. Reading goes from pointer numbers to a list of Target entries,
 * then through the file-local readValues into a WorkBlock, which is handed to the caller or stored
 * in the model. Writing gathers a table first and sends it afterwards. Pool addresses are fetched
 * again after an allocation, because blocks can move.
 */
#include "engine/datalinks/pointer_memory.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/calc/executor.h"
#include "engine/compiler/compiler_support.h"
#include "engine/core/host.h"
#include "engine/core/pool.h"
#include "engine/core/set_dependencies.h"
#include "engine/core/set_member_text.h"
#include "engine/core/value_transfer.h"
#include "engine/datalinks/value_stores.h"
#include "engine/eval/value_services.h"
#include "engine/messages/errmsh.h"
#include "engine/reports/tabular_report.h"

namespace {

constexpr std::int32_t kNameWidth = 64;
// Room for names on the first try in readSet. A host that reports 250 names gets a second call
// with room for 250.
constexpr std::int32_t kFirstNames = 100;
// Just under the int32 limit of 2147483647, so a rounded pointer number that passes this bound can
// be cast without overflow.
constexpr double kLargestPointer = 2147483640.0;
constexpr std::int32_t kSetKind = 12;
constexpr std::int32_t kEngineVersion = 19;

// Filled by position, so the order must match the fields of PointerHost: getValues, putValues,
// getNames, putSet.
const PointerHost kHostCallbacks{GETPTRVALS, PUTPTRVALS, GETPTRNAMES, PUTPTRSET};

// A pool block owned for the length of one call.
class WorkBlock {
public:
    WorkBlock(std::int32_t* pool, KSMTYPE* state) : pool_(pool), state_(state) {}
    ~WorkBlock() { RLSBLK(state_, &handle_); }
    // Two owners of one handle would release the same block twice.
    WorkBlock(const WorkBlock&) = delete;
    WorkBlock& operator=(const WorkBlock&) = delete;
    // Makes the block, or resizes it when the handle is already set. The file-local readValues
    // calls this repeatedly on one block and relies on the values already read staying in place.
    // At least one element is requested, so an empty result still gets a handle.
    bool size(std::int32_t type, std::int64_t n) {
        if (n > 2147483640) return false;
        std::int32_t t = type;
        std::int32_t count = static_cast<std::int32_t>(std::max<std::int64_t>(n, 1));
        std::int32_t status = 0;
        // count goes in as the size wanted and comes back as the size granted, which is why the
        // next line checks it as well as the status.
        SETBLK(&t, &count, pool_, state_, &handle_, &status);
        return status == 0 && count >= std::max<std::int64_t>(n, 1);
    }
    // Looks the address up on each call. Don't keep the result across anything that allocates in
    // the pool.
    template <class T>
    T* data() const {
        return blockPtr<T>(pool_, state_, handle_);
    }
    std::int32_t& handle() { return handle_; }
    // Passes ownership to the caller: the handle is zeroed here, so the destructor no longer
    // refers to the block.
    std::int32_t release() {
        const std::int32_t h = handle_;
        handle_ = 0;
        return h;
    }

private:
    std::int32_t* pool_;
    KSMTYPE* state_;
    std::int32_t handle_ = 0;
};

// Entry i (1-based) of an int32 block. A missing block or an index outside it gives 0, which
// callers treat as "none" or let fail their own range checks.
std::int32_t word(std::int32_t* pool, const KSMTYPE* state, std::int32_t h, std::int32_t i) {
    return h > 0 && i >= 1 && i <= state->BLKSIZE[h] ? blockPtr<std::int32_t>(pool, state, h)[i - 1]
                                                     : 0;
}

// Literal k of a DATAARGS literal list.
std::string literal(std::int32_t* pool, const KSMTYPE* state, std::int32_t ends, std::int32_t chars,
                    std::int32_t k) {
    if (ends <= 0 || chars <= 0 || k < 1) return {};
    // Entry k of the ends block is the position just after literal k, and that character belongs
    // to no literal. With ends 4 and 8, literal 1 is characters 1 to 3 and literal 2 is characters
    // 5 to 7.
    const std::int32_t from = k == 1 ? 1 : word(pool, state, ends, k - 1) + 1;
    const std::int32_t to = word(pool, state, ends, k) - 1;
    // BLKSIZE counts four-byte words, so four times that is the number of characters the block can
    // hold.
    const auto size =
        static_cast<std::int32_t>(std::min<std::int64_t>(4 * state->BLKSIZE[chars], 2147483640));
    if (from < 1 || to < from || to > size) return {};
    return std::string(blockPtr<char>(pool, state, chars) + (from - 1),
                       static_cast<std::size_t>(to - from + 1));
}

// The whole text must be one finite number. Blank text, trailing characters as in "12abc",
// infinities and NaN all give no value.
std::optional<double> parseNumber(const std::string& text) {
    const std::size_t a = text.find_first_not_of(" \t");
    if (a == std::string::npos) return std::nullopt;
    // The explicit length 3 makes the NUL part of the search set, so trailing NUL characters are
    // trimmed together with blanks and tabs.
    const std::size_t b = text.find_last_not_of(" \t\0", std::string::npos, 3);
    const std::string t = text.substr(a, b - a + 1);
    char* end = nullptr;
    const double x = std::strtod(t.c_str(), &end);
    if (end == t.c_str() || *end != '\0' || !std::isfinite(x)) return std::nullopt;
    return x;
}

// The pointer number of x when it is whole within tol and above 0.
std::optional<std::int32_t> pointerNumber(double x, double tol) {
    const double r = std::nearbyint(x);
    // The negated comparison also turns away NaN, for which every comparison is false. With tol
    // 1e-8, 2.999999999 becomes 3, while 2.5 and 0 are refused.
    if (!(std::fabs(x - r) <= tol) || std::fabs(r) > kLargestPointer || r < 1) return std::nullopt;
    return static_cast<std::int32_t>(r);
}

// Members of the set attribute a is declared with, its set computed first; -1 when that fails.
std::int32_t attributeLength(std::int32_t* pool, KSMTYPE* state, std::int32_t a,
                             std::int32_t* set) {
    std::int32_t q = attributeSet(pool, state, a);
    *set = q;
    if (q == 0) return -1;
    // The member count is only meaningful once the set is computed, so a set that is not ready is
    // resolved before SETCOUNT is read.
    if (word(pool, state, state->SETREADY, q) < 1) {
        std::int32_t status = 0;
        RESOLVEOBJ(pool, state, &q, &status);
        if (status != 0) return -1;
    }
    // Clamped at 0 so that a negative result can only mean failure; an empty set gives length 0.
    return std::max(0, word(pool, state, state->SETCOUNT, q));
}

// One object of a transfer. The defaults describe a scalar: no set and one value. For an
// attribute, attributeLength fills in set and length.
struct Target {
    std::int32_t object = 0;
    bool attribute = false;
    std::int32_t set = 0;  // 0 for a single variable
    std::int32_t length = 1;
};

// Reads the targets' values into block `out` object after object; 0 or a status.
std::int32_t readValues(const PointerHost& host, std::int32_t* pool, KSMTYPE* state,
                        const std::vector<Target>& targets,
                        const std::vector<std::int32_t>& pointers, WorkBlock& out,
                        std::int64_t* total) {
    *total = 0;
    // One pointer per object: each object's values are a separate run of host memory. A single
    // object with a single pointer takes this path too. Lengths 3 and 2 put the second object's
    // values at offset 3 of the block.
    if (pointers.size() == targets.size()) {
        for (std::size_t k = 0; k < targets.size(); ++k) {
            const std::int64_t start = *total;
            *total += targets[k].length;
            // An empty object makes no callback. If all of them are empty the block is never made,
            // so its handle stays 0 while the total is 0.
            if (targets[k].length == 0) continue;
            if (!out.size(BT_DOUBLE, *total)) return 2;
            std::int32_t p = pointers[k];
            std::int32_t n = targets[k].length;
            // The address is fetched after the block has grown, and start is an offset rather than
            // a saved pointer, because growing may move the block.
            if (host.getValues(&state->ENVSLOT, &p, &n, out.data<double>() + start) > 0) return 1;
        }
        return 0;
    }
    // One pointer for several objects: the host memory is a table with a record per member, so the
    // objects must share one set. Scalars all carry set 0 and form a single record; a scalar mixed
    // with an attribute ends in status 3.
    const std::int32_t set = targets.front().set;
    for (const Target& t : targets) {
        if (t.set != set) return 3;
    }
    const std::int64_t length = targets.front().length;
    const std::int64_t objects = static_cast<std::int64_t>(targets.size());
    *total = objects * length;
    if (*total == 0) return out.size(BT_DOUBLE, 0) ? 0 : 2;
    WorkBlock records(pool, state);
    // Both blocks are made before either address is taken, since the second allocation could move
    // the first block.
    if (!records.size(BT_DOUBLE, *total) || !out.size(BT_DOUBLE, *total)) return 2;
    std::int32_t p = pointers.front();
    auto n = static_cast<std::int32_t>(*total);
    if (host.getValues(&state->ENVSLOT, &p, &n, records.data<double>()) > 0) return 1;
    // The caller lays the values out member by member; the engine object by object.
    const double* from = records.data<double>();
    double* to = out.data<double>();
    for (std::int64_t i = 0; i < length; ++i) {
        // Transposes records into runs. With two objects A and B over three members, the host
        // gives A1 B1 A2 B2 A3 B3 and the block becomes A1 A2 A3 B1 B2 B3; B2 (i = 1, j = 1) moves
        // from 3 to 4.
        for (std::int64_t j = 0; j < objects; ++j) to[j * length + i] = from[i * objects + j];
    }
    return 0;
}

}  // namespace

namespace ptrmem {

std::int32_t readSet(const PointerHost& host, std::int32_t* pool, KSMTYPE* state,
                     std::int32_t* items, std::int32_t* litEnds, std::int32_t* litChars,
                     std::int32_t* nPtr, std::int32_t* objBlk, std::int32_t* nameBlk,
                     std::int32_t* nNames, std::int32_t* status) {
    *nameBlk = 0;
    *nNames = 0;
    *status = 1;
    const std::int32_t q = word(pool, state, *objBlk, 1);
    // Exactly one pointer is accepted, the object must be an existing set, and the caller's item
    // count must equal the set's dimension. Otherwise status stays 1.
    if (*nPtr != 1 || q < 1 || q > state->NUMSETS || setDimension(pool, state, q) != *items)
        return 0;
    if (word(pool, state, state->SETREADY, q) > 0) {
        *status = 3;
        return 0;
    }
    const std::optional<double> x = parseNumber(literal(pool, state, *litEnds, *litChars, 1));
    const std::optional<std::int32_t> k = x ? pointerNumber(*x, 1e-8) : std::nullopt;
    if (!k) return 0;

    WorkBlock names(pool, state);
    std::int32_t room = kFirstNames;
    std::int32_t lines = 0;
    // The first pass may find more names than there is room for; the host's total then sets the
    // room for the second and last pass.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!names.size(BT_CHAR, std::int64_t{room} * kNameWidth)) {
            *status = 2;
            return 0;
        }
        // Blank-filled before each call, so a name the host writes short is still padded to the
        // full width.
        std::memset(names.data<char>(), ' ', static_cast<std::size_t>(room) * kNameWidth);
        std::int32_t p = *k;
        std::int32_t width = kNameWidth;
        std::int32_t total = 0;
        std::int32_t cap = room;
        lines = 0;
        if (host.getNames(&state->ENVSLOT, &p, &cap, &width, names.data<char>(), &lines, &total) >
            0)
            return 0;
        // The host's count is held to the room that was offered, so later steps cannot run past
        // the block.
        lines = std::clamp(lines, 0, room);
        if (total <= room) break;
        room = total;
    }
    std::int32_t packStatus = 0;
    // The handle and the count both go by address, and the code below uses them as the call leaves
    // them.
    PACKNAMES(pool, state, &names.handle(), &lines, &packStatus);
    if (packStatus > 0) {
        *status = 2;
        return 0;
    }
    // Each member takes d names. Five names for a two-dimensional set give status 4 and a return
    // of 2, and the block still passes to the caller, who must release it in that case too.
    const std::int32_t d = setDimension(pool, state, q);
    *status = lines % d == 0 ? 0 : 4;
    *nNames = lines;
    *nameBlk = names.release();
    return lines / d;
}

void readData(const PointerHost& host, std::int32_t* pool, KSMTYPE* state, std::int32_t* nObj,
              std::int32_t* litEnds, std::int32_t* litChars, std::int32_t* nPtr,
              std::int32_t* objBlk, std::int32_t* kindBlk, std::int32_t* valueBlk,
              std::int32_t* nValues, std::int32_t* status) {
    *valueBlk = 0;
    *nValues = 0;
    *status = 1;
    // Either one pointer shared by the objects or one for each of them; no other count is
    // accepted.
    if (*nObj < 1 || (*nPtr != 1 && *nPtr != *nObj)) return;
    std::vector<std::int32_t> pointers;
    for (std::int32_t k = 1; k <= *nPtr; ++k) {
        const std::optional<double> x = parseNumber(literal(pool, state, *litEnds, *litChars, k));
        const std::optional<std::int32_t> p = x ? pointerNumber(*x, 1e-8) : std::nullopt;
        if (!p) return;
        pointers.push_back(*p);
    }
    std::vector<Target> targets;
    for (std::int32_t k = 1; k <= *nObj; ++k) {
        Target t;
        t.object = word(pool, state, *objBlk, k);
        const std::int32_t kind = word(pool, state, *kindBlk, k);
        // Kinds up to 3 are treated as a single value and 4 as an attribute. Anything higher
        // leaves status 1.
        if (kind > 4) return;
        t.attribute = kind == 4;
        if (t.attribute) {
            t.length = attributeLength(pool, state, t.object, &t.set);
            if (t.length < 0) return;
        }
        targets.push_back(t);
    }
    WorkBlock values(pool, state);
    std::int64_t total = 0;
    *status = ::readValues(host, pool, state, targets, pointers, values, &total);
    if (*status != 0) return;
    *nValues = static_cast<std::int32_t>(total);
    *valueBlk = values.release();
}

void readValues(const PointerHost& host, std::int32_t* pool, KSMTYPE* state, const double* values,
                const std::int32_t* indexes, const std::int32_t* kinds, std::int32_t* nObj,
                std::int32_t* nPtr, std::int32_t* status) {
    *status = 1;
    const std::int32_t objects = *nObj;
    if (objects < 1 || (*nPtr != 1 && *nPtr != objects)) return;
    // A pointer per object must be whole within 1e-8. One pointer shared by several objects gets
    // the ABSINT option as its tolerance, but never a tighter one than 1e-8.
    const double tol = *nPtr == objects ? 1e-8 : std::max(state->OPTIONCOPIES.ABSINT, 1e-8);
    std::vector<std::int32_t> pointers;
    for (std::int32_t k = 0; k < *nPtr; ++k) {
        // The pointer numbers follow the objects on the stack: with three objects, the first
        // pointer is entry 3 counting from 0.
        const std::size_t e = static_cast<std::size_t>(objects + k);
        if (kinds[e] != calc::KIND_NUMBER && kinds[e] != calc::KIND_ZERO) return;
        // Zero, negative and NaN entries end with status 1. A positive one that is not whole ends
        // with status 4 and its clamped, truncated value in ERRINT1, so 2.5 is reported as 2.
        if (!(values[e] > 0)) return;
        const std::optional<std::int32_t> p = pointerNumber(values[e], tol);
        if (!p) {
            state->ERRINT1 =
                static_cast<std::int32_t>(std::clamp(values[e], -kLargestPointer, kLargestPointer));
            *status = 4;
            return;
        }
        pointers.push_back(*p);
    }
    std::vector<Target> targets;
    for (std::int32_t k = 0; k < objects; ++k) {
        Target t;
        t.object = indexes[k];
        if (kinds[k] == calc::KIND_ATTRREF) {
            t.attribute = true;
            t.length = attributeLength(pool, state, t.object, &t.set);
            if (t.length < 0) return;
        } else if (kinds[k] != calc::KIND_VARREF) {
            return;
        }
        targets.push_back(t);
    }
    WorkBlock read(pool, state);
    WorkBlock objectList(pool, state);
    WorkBlock kindList(pool, state);
    std::int64_t total = 0;
    *status = ::readValues(host, pool, state, targets, pointers, read, &total);
    if (*status != 0) return;
    if (!objectList.size(BT_INT, objects) || !kindList.size(BT_INT, objects)) {
        *status = 2;
        return;
    }
    // Translates the stack's reference kinds into the 0 and 4 codes that readData also uses, in
    // pool blocks because STORELISTVALS takes handles.
    for (std::int32_t k = 0; k < objects; ++k) {
        objectList.data<std::int32_t>()[k] = targets[static_cast<std::size_t>(k)].object;
        kindList.data<std::int32_t>()[k] = targets[static_cast<std::size_t>(k)].attribute ? 4 : 0;
    }
    // Only empty attributes were named: there is nothing to store, and that counts as success.
    if (total == 0) {
        *status = 0;
        return;
    }
    std::int32_t n = objects;
    std::int32_t mode = STORE_SETFIX;
    std::int32_t storeStatus = 0;
    STORELISTVALS(pool, state, &read.handle(), &objectList.handle(), &kindList.handle(), &n, &mode,
                  &storeStatus);
    *status = storeStatus != 0 ? 1 : 0;
}

void writeData(const PointerHost& host, std::int32_t* pool, KSMTYPE* state, const double* pointers,
               const std::int32_t* objects, const std::int32_t* kinds, std::int32_t* nPtr,
               std::int32_t* nObj, std::int32_t* /*option*/, std::int32_t* status) {
    *status = 1;
    const std::int32_t np = *nPtr;
    const std::int32_t no = *nObj;
    if (np < 1 || no < 1) return;
    // Shared by pointers that are not valid numbers and by callbacks that refuse one; both give
    // status 4 with the pointer in ERRINT1.
    auto badPointer = [&](double x) {
        state->ERRINT1 =
            static_cast<std::int32_t>(std::clamp(x, -kLargestPointer, kLargestPointer));
        *status = 4;
    };

    if (np == 1 && no == 1 && kinds[0] == kSetKind && objects[0] >= 1 &&
        objects[0] <= state->NUMSETS) {
        WorkBlock text(pool, state);
        std::int32_t q = objects[0];
        std::int32_t len = 0;
        std::int32_t streamStatus = 0;
        // The set goes out as text with a newline passed as separator. The text is built before
        // the pointer is checked, so a set that fails is reported ahead of a bad pointer.
        STREAMSET(pool, state, &q, "\n", &text.handle(), &len, &streamStatus);
        if (streamStatus != 0) {
            *status = streamStatus == 1 ? 3 : 5;
            return;
        }
        const std::optional<std::int32_t> p = pointerNumber(pointers[0], 1e-6);
        if (!p) return badPointer(pointers[0]);
        std::int32_t k = *p;
        if (host.putSet(&state->ENVSLOT, &k, &len, text.data<char>()) > 0)
            return badPointer(pointers[0]);
        *status = 0;
        return;
    }
    if (np != no && np != 1) return;

    // The table: one column per object, one row per member (one for a scalar).
    std::vector<Target> columns;
    for (std::int32_t k = 0; k < no; ++k) {
        // Reached when a set does not stand alone with one pointer: as the first object it gives
        // status 1, later in the list status 2.
        if (kinds[k] == kSetKind) {
            *status = k == 0 ? 1 : 2;
            return;
        }
        Target t;
        t.object = objects[k];
        if (kinds[k] == 4) {
            t.attribute = true;
            t.length = attributeLength(pool, state, t.object, &t.set);
            if (t.length < 0) return;
        } else if (kinds[k] != 0) {
            return;  // only primal values of scalars and attributes are gathered here
        }
        columns.push_back(t);
    }
    const std::int32_t rows = columns.front().length;
    // Columns need equal lengths but not the same set, which is looser than reading through one
    // shared pointer. A scalar can sit beside an attribute of a one-member set.
    for (const Target& t : columns) {
        if (t.length != rows) return;
    }
    // No rows means no callback, and the pointer numbers are not checked either.
    if (rows == 0) {
        *status = 0;
        return;
    }
    WorkBlock table(pool, state);
    const std::int64_t cells = std::int64_t{rows} * no;
    if (!table.size(BT_DOUBLE, cells)) {
        *status = 3;
        return;
    }
    // Taken after the table is allocated, so the address stays good. Without stored values the
    // cells are written as 0.
    const double* x =
        state->VARVALUES > 0 ? blockPtr<double>(pool, state, state->VARVALUES) : nullptr;
    const bool byRecord = np == 1;
    for (std::int32_t c = 0; c < no; ++c) {
        const Target& t = columns[static_cast<std::size_t>(c)];
        std::int32_t first = t.object, step = 0;
        if (t.attribute) {
            std::int32_t firstAttr = 0, attrs = 0;
            attributeSet(pool, state, t.object, &firstAttr, &attrs);
            // The attributes of a set lie interleaved, one group per member. With base 10 and
            // three attributes, the second one starts at variable 11 and continues at 14 and 17.
            first = word(pool, state, state->SETVARBASE, t.set) + (t.object - firstAttr);
            step = attrs;
        }
        for (std::int32_t r = 0; r < rows; ++r) {
            const std::int32_t v = first + r * step;
            const double value = x != nullptr && v >= 1 && v <= state->VARCOUNT ? x[v - 1] : 0.0;
            // One pointer gets the table record by record, several get it column by column. With
            // two objects and three rows, row 1 of column 0 is cell 2 in the first layout and cell
            // 1 in the second.
            const std::int64_t at =
                byRecord ? std::int64_t{r} * no + c : std::int64_t{c} * rows + r;
            table.data<double>()[at] = value;
        }
    }
    // Pointers are checked and served one at a time, so a failure at a later pointer leaves the
    // earlier ones already written.
    for (std::int32_t k = 0; k < np; ++k) {
        const std::optional<std::int32_t> p = pointerNumber(pointers[k], 1e-6);
        if (!p) return badPointer(pointers[k]);
        std::int32_t pk = *p;
        std::int32_t n = byRecord ? static_cast<std::int32_t>(cells) : rows;
        const double* from = table.data<double>() + (byRecord ? 0 : std::int64_t{k} * rows);
        if (host.putValues(&state->ENVSLOT, &pk, &n, from) > 0) return badPointer(pointers[k]);
    }
    *status = 0;
}

}  // namespace ptrmem

extern "C" {

std::int32_t READPTRSET(std::int32_t* pool, KSMTYPE* state, std::int32_t* items,
                        std::int32_t* litEnds, std::int32_t* litChars, std::int32_t* nPtr,
                        std::int32_t* objBlk, std::int32_t* nameBlk, std::int32_t* nNames,
                        std::int32_t* status) {
    // No exception may cross the C interface. One raised on the way, such as a failed vector
    // allocation, is reported as the no-memory status, which is 2 for the reading routines and 3
    // for WRITEPTRDATA.
    try {
        return ptrmem::readSet(kHostCallbacks, pool, state, items, litEnds, litChars, nPtr, objBlk,
                               nameBlk, nNames, status);
    } catch (...) {
        *status = 2;
        return 0;
    }
}

void READPTRDATA(std::int32_t* pool, KSMTYPE* state, std::int32_t* nObj, std::int32_t* litEnds,
                 std::int32_t* litChars, std::int32_t* nPtr, std::int32_t* objBlk,
                 std::int32_t* kindBlk, std::int32_t* valueBlk, std::int32_t* nValues,
                 std::int32_t* status) {
    try {
        ptrmem::readData(kHostCallbacks, pool, state, nObj, litEnds, litChars, nPtr, objBlk,
                         kindBlk, valueBlk, nValues, status);
    } catch (...) {
        *status = 2;
    }
}

void READPTRVALS(std::int32_t* pool, KSMTYPE* state, const double* values,
                 const std::int32_t* indexes, const std::int32_t* kinds, std::int32_t* nObj,
                 std::int32_t* nPtr, std::int32_t* status) {
    try {
        ptrmem::readValues(kHostCallbacks, pool, state, values, indexes, kinds, nObj, nPtr, status);
    } catch (...) {
        *status = 2;
    }
}

void WRITEPTRDATA(std::int32_t* pool, KSMTYPE* state, const double* pointers,
                  const std::int32_t* objects, const std::int32_t* kinds, std::int32_t* nPtr,
                  std::int32_t* nObj, std::int32_t* option, std::int32_t* status) {
    try {
        ptrmem::writeData(kHostCallbacks, pool, state, pointers, objects, kinds, nPtr, nObj, option,
                          status);
    } catch (...) {
        *status = 3;
    }
}

void GETOBJVALUES(std::int32_t* pool, KSMTYPE* state, std::int32_t* block, std::int32_t* type,
                  const char* name, std::int32_t* len, std::int32_t* i, std::int32_t* n,
                  std::int32_t* count, std::int32_t* status) {
    *count = 0;
    try {
        const tabrep::Object objects[] = {
            {std::string(name, static_cast<std::size_t>(std::max(*len, 0))), *type}};
        tabrep::Table table;
        *status = tabrep::reportData(pool, state, objects, table);
        if (*status != 0) {
            // Indexed by the status of reportData, with larger statuses falling back to 142.
            // Status 3 gives error 0, the same number used below when the block cannot grow.
            static constexpr std::int32_t kErrors[] = {142, 48, 102, 0, 140, 141, 142, 143, 184};
            std::int32_t error = *status <= 8 ? kErrors[*status] : 142;
            ERRMSH(pool, state, &error);
            return;
        }
        std::vector<double> values;
        for (const auto& cols : table.objects)
            for (const tabrep::Column& c : cols)
                if (!c.text) values.insert(values.end(), c.numbers.begin(), c.numbers.end());
        // *i is both the number of entries in use and the offset of the next one. With 10 in use,
        // 5 new values and a capacity of 12, the block is resized to 15.
        const std::int64_t need = std::int64_t{*i} + static_cast<std::int64_t>(values.size());
        if (need > *n || *block < 1) {
            std::int32_t t = BT_DOUBLE, size = static_cast<std::int32_t>(std::max<std::int64_t>(need, 1));
            std::int32_t st = 0;
            SETBLK(&t, &size, pool, state, block, &st);
            if (st != 0) {
                std::int32_t error = 0;
                ERRMSH(pool, state, &error);
                *status = 3;
                return;
            }
            *n = size;
        }
        // Copied only after any growth, with the address looked up again, and the counters advance
        // only once the values are in place.
        std::copy(values.begin(), values.end(), blockPtr<double>(pool, state, *block) + *i);
        *i = static_cast<std::int32_t>(need);
        *count = static_cast<std::int32_t>(values.size());
    } catch (...) {
        *status = 3;
    }
}

void PUTPTROUT(std::int32_t* pool, KSMTYPE* state, std::int32_t* pointer, const char* /*name*/,
               std::int32_t* /*len*/, std::int32_t* code, std::int32_t* status) {
    (void)pool;
    double value = 0;
    // Each result is widened to double, because the value callback carries nothing else. An
    // unknown code returns before the host is called.
    switch (*code) {
    case -1: {
        std::int32_t external = 0;
        STATUSCODE(state, &external);
        value = external;
        break;
    }
    case -2: value = state->LASTITERS; break;
    case -3: value = runTimeSeconds(state); break;
    case -4: value = state->LASTOBJECTIVE; break;
    case -5: value = kEngineVersion; break;
    default: *status = 2; return;
    }
    std::int32_t k = *pointer, one = 1;
    *status = PUTPTRVALS(&state->ENVSLOT, &k, &one, &value) > 0 ? 1 : 0;
}

}  // extern "C"
