/*
 * Exchanges scalars, attributes and sets with named objects of an R session through the RLINK
 * calls. Sending collects the object's numbers or member names from the engine, starts the link
 * and hands them over. Fetching asks for the R object's dimensions and then goes to getNames for a
 * set or getNumbers for values. Engine tables run with the last index fastest and R arrays with
 * the first, so tables of two or more dimensions pass through reorder in one direction or the
 * other. Failures of the link, the pool and the set loader are all mapped to the RD_ statuses.
 */
#include "engine/datalinks/r_data_transfer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/calc/executor.h"
#include "engine/core/model_arrays.h"
#include "engine/core/model_text.h"
#include "engine/core/pool.h"
#include "engine/core/set_dependencies.h"
#include "engine/core/set_tables.h"
#include "engine/datalinks/r_link.h"
#include "engine/datalinks/value_stores.h"
#include "engine/messages/message_format.h"
#include "engine/reports/data_exports.h"
#include "engine/reports/query_exports.h"
#include "engine/reports/solution_values.h"

namespace {

// Statuses of the transfer routines.
constexpr std::int32_t RD_DONE = 0, RD_MEMORY = 1, RD_NOLINK = 2, RD_NORHOME = 3, RD_NOLIBRARY = 4,
                       RD_RFAILED = 5, RD_NOTNUMERIC = 6, RD_SYNTAX = 7, RD_SETTWICE = 14,
                       RD_DERIVEDCOUNT = 15, RD_DUPLICATE = 16, RD_SETMEMORY = 22,
                       RD_NOTINPARENT = 23;
// Kind codes of the objects sent.
constexpr std::int32_t OBJ_SCALAR = 0, OBJ_ATTR = 4, OBJ_SET = 12;
constexpr std::size_t kMaxRName = 800;
constexpr std::int32_t kMemberWidth = 64;

std::int32_t linkStatus(std::int32_t result) {
    switch (result) {
    case RLINK_OK: return RD_DONE;
    case RLINK_NOLINK: return RD_NOLINK;
    case RLINK_NORHOME: return RD_NORHOME;
    case RLINK_NOLIBRARY: return RD_NOLIBRARY;
    case RLINK_NOTNUMERIC: return RD_NOTNUMERIC;
    // Link results without a status of their own are reported as a failure inside R.
    default: return RD_RFAILED;
    }
}

// A pool block held for one call; released on every way out.
class PoolBlock {
public:
    PoolBlock(std::int32_t* pool, KSMTYPE* state) : pool_(pool), state_(state) {}
    ~PoolBlock() { RLSBLK(state_, &h_); }
    // A copy would release the same block a second time.
    PoolBlock(const PoolBlock&) = delete;
    PoolBlock& operator=(const PoolBlock&) = delete;

    // A new block of n elements of `type` (at least one); false when it cannot be had.
    bool make(std::int32_t type, std::int64_t n) {
        if (n > 2147483640) return false;
        const auto want = static_cast<std::int32_t>(std::max<std::int64_t>(n, 1));
        std::int32_t t = type, got = want, status = 0;
        // The old block is released first, so making a block again does not keep its contents.
        RLSBLK(state_, &h_);
        SETBLK(&t, &got, pool_, state_, &h_, &status);
        // A status up to BLK_CUT is tolerated, but a grant smaller than the request still counts
        // as failure.
        return status <= BLK_CUT && got >= want && h_ > 0;
    }
    // The address holds only until the next allocation in the pool; fetch it again after one.
    template <class T>
    T* at() const { return blockPtr<T>(pool_, state_, h_); }
    std::int32_t& handle() { return h_; }

private:
    std::int32_t* pool_;
    KSMTYPE* state_;
    std::int32_t h_ = 0;
};

// Engine position (1-based) of the tuple (i1..id) over sizes c1..cd: last index fastest.
std::int64_t enginePosition(const std::int32_t* sizes, const std::vector<std::int32_t>& tuple) {
    std::int64_t p = 0;
    // Treats the tuple as digits in a mixed base. With sizes 2 and 3, tuple (2,1) gives 1, then 1
    // * 3 + 0 = 3, and so position 4.
    for (std::size_t k = 0; k < tuple.size(); ++k) p = p * sizes[k] + (tuple[k] - 1);
    return p + 1;
}

// Walks the tuples in R's order (first index fastest) and hands each with its engine
// position to visit(j, p), j and p 1-based. The block of d sizes is read as given.
template <class Visit>
void columnMajorWalk(const std::int32_t* sizes, std::int32_t d, Visit visit) {
    std::int64_t total = 1;
    // A zero or negative size makes the product 0, so an empty table visits nothing.
    for (std::int32_t k = 0; k < d; ++k) total *= std::max(sizes[k], 0);
    if (d < 1 || total < 1) return;
    std::vector<std::int32_t> tuple(static_cast<std::size_t>(d), 1);
    for (std::int64_t j = 1; j <= total; ++j) {
        visit(j, enginePosition(sizes, tuple));
        // Steps like an odometer whose first digit turns fastest: an index past its size returns
        // to 1 and carries into the next one. For sizes 2 and 3 the tuples run (1,1), (2,1),
        // (1,2), and their engine positions are 1, 4, 2.
        for (std::int32_t k = 0; k < d; ++k) {
            if (++tuple[static_cast<std::size_t>(k)] <= sizes[k]) break;
            tuple[static_cast<std::size_t>(k)] = 1;
        }
    }
}

// Copies a table of doubles into a new block in the other index order; returns 0, or 1 when the
// block cannot be had. The source is left alone, and on success the caller owns *dst.
std::int32_t reorder(std::int32_t* pool, KSMTYPE* state, std::int32_t d, std::int32_t sizesBlk,
                     std::int32_t srcBlk, std::int32_t* dst, bool toColumnMajor) {
    std::int64_t total = 1;
    for (std::int32_t k = 0; k < d; ++k)
        total *= std::max(blockPtr<std::int32_t>(pool, state, sizesBlk)[k], 0);
    std::int32_t type = BT_DOUBLE, n = static_cast<std::int32_t>(std::max<std::int64_t>(total, 1)),
                 status = 0;
    const std::int32_t want = n;
    *dst = 0;
    // Checked before n is used: a total beyond this limit does not fit the 32-bit count passed to
    // SETBLK.
    if (total > 2147483640) return 1;
    SETBLK(&type, &n, pool, state, dst, &status);
    if (status > BLK_CUT || n < want) {
        RLSBLK(state, dst);
        return 1;
    }
    // Taken after the allocation: blocks move when one is made.
    const std::int32_t* sizes = blockPtr<std::int32_t>(pool, state, sizesBlk);
    const double* src = blockPtr<double>(pool, state, srcBlk);
    double* out = blockPtr<double>(pool, state, *dst);
    // j counts in R's order and p in the engine's, so one walk serves both directions. In a 2 by 3
    // table, j = 2 pairs with p = 4: sending copies src[3] to out[1], fetching copies src[1] to
    // out[3].
    columnMajorWalk(sizes, d, [&](std::int64_t j, std::int64_t p) {
        if (toColumnMajor)
            out[j - 1] = src[p - 1];
        else
            out[p - 1] = src[j - 1];
    });
    return 0;
}

// The member name an R string becomes: upper case, A-Z and 0-9 kept and everything else
// "_", a "_" before a leading digit, cut to 64 characters and blank-padded.
void memberName(std::string_view text, char* out) {
    std::string name;
    if (!text.empty() && text[0] >= '0' && text[0] <= '9') name += '_';
    // Works byte by byte, so a character that takes two bytes in UTF-8 becomes two underscores.
    // "2nd item" becomes _2ND_ITEM.
    for (char c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        name += (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ? c : '_';
    }
    // One resize does both jobs: it cuts a longer name to 64 characters and pads a shorter one
    // with blanks. No terminator is written.
    name.resize(kMemberWidth, ' ');
    std::copy(name.begin(), name.end(), out);
}

std::int32_t loadStatus(KSMTYPE* state, std::int32_t set, std::int32_t load) {
    switch (load) {
    case 0: return RD_DONE;
    case 1: return RD_MEMORY;
    case 2: return RD_SETTWICE;
    case 3: return RD_DERIVEDCOUNT;
    case 6: return RD_DUPLICATE;
    // These two cases also leave the set number in ERRINT2 for the message; the cases above return
    // a status alone.
    case 4: state->ERRINT2 = set; return RD_NOTINPARENT;
    case 5: state->ERRINT2 = set; return RD_SETMEMORY;
    default: return RD_RFAILED;
    }
}

// Sends one object under the R name held in nameBlock. The values are gathered completely before
// the link is started, so a set that cannot be computed or a missing name fails without touching
// R.
std::int32_t putObject(std::int32_t* pool, KSMTYPE* state, std::int32_t nameBlock,
                       std::int32_t index, std::int32_t kind) {
    std::int64_t* module = &state->RMODULE;
    std::int64_t* session = &state->RSESSION;
    // What goes: numbers with their shape, or the member names of a set.
    std::vector<double> numbers;
    std::vector<std::int32_t> shape;
    std::string names;
    std::int32_t d = 1, members = 0;
    if (kind == OBJ_ATTR || kind == OBJ_SET) {
        std::int32_t set = kind == OBJ_SET ? index : attributeSet(pool, state, index);
        if (set < 1) return RD_MEMORY;
        std::int32_t resolved = 0;
        // The set must be computed before its count, position sizes and labels are read below.
        RESOLVEOBJ(pool, state, &set, &resolved);
        if (resolved != 0) return RD_MEMORY;
        d = std::max<std::int32_t>(SETDIM(pool, state, &set), 1);
        members = settab::count(pool, state, set);
        // One size per index position. For a derived set that holds only some combinations, the
        // product of these sizes exceeds the member count, and that difference decides further
        // down whether the shape is sent.
        for (std::int32_t k = 1; k <= d; ++k) shape.push_back(SETPOSSIZE(pool, state, &set, &k));
        if (kind == OBJ_SET) {
            std::int32_t h = 0, length = 0, status = 0, count = 0;
            SETLABELS(pool, state, &set, &h, &length, &status);
            if (status == 0 && length > 0) SPLITLABELS(pool, state, &h, &length, &count, &status);
            if (status == 0 && length > 0)
                names.assign(blockPtr<char>(pool, state, h), static_cast<std::size_t>(length));
            // Released before the status is tested, so the failing path frees the labels too;
            // names already has its own copy.
            RLSBLK(state, &h);
            if (status != 0) return RD_MEMORY;
            // The library reads exactly one name per position of each member.
            if (std::int64_t{count} != std::int64_t{members} * d && members > 0) return RD_RFAILED;
        } else if (members > 0) {
            // When GROWNCOUNT is above 0, FIXVARLAYOUT has to succeed before the attribute's
            // values are read.
            if (state->GROWNCOUNT > 0) {
                std::int32_t request = 0, status = 0;
                FIXVARLAYOUT(pool, state, &request, &status);
                if (status != 0) return RD_MEMORY;
            }
            numbers.assign(static_cast<std::size_t>(members), 0.0);
            std::int32_t a = index, flags = 0, count = 0, status = 0;
            GETATTRVALUES(pool, state, &a, &flags, &count, numbers.data(), &status);
            // A count other than the set's would leave numbers out of step with members, and
            // members is the length given to R.
            if (status != 0 || count != members) return RD_MEMORY;
        }
    } else if (kind == OBJ_SCALAR) {
        double value = 0, reduced = 0;
        std::int32_t slot = index, tolerance = 0;
        GETVARVALS(pool, state, &slot, &value, &reduced, &tolerance);
        numbers.push_back(value);
        members = 1;
        shape.assign(1, 1);
    } else {
        return RD_SYNTAX;
    }

    // The buffer is sized from LINECAP, with one more character for the terminator, because
    // GETBLKSTR writes into it directly. The name is then cut to the reported length and to at
    // most 800 characters.
    std::string name(static_cast<std::size_t>(std::max(state->LINECAP, 1)) + 1, '\0');
    std::int32_t start = 1, length = 0;
    GETBLKSTR(pool, state, &nameBlock, &start, name.data(), &length);
    name.resize(std::min<std::size_t>(static_cast<std::size_t>(std::max(length, 0)), kMaxRName));
    if (name.empty()) return RD_SYNTAX;

    if (const std::int32_t r = RLINKSTART(state); r != RLINK_OK) return linkStatus(r);
    std::int32_t result = 0;
    if (kind == OBJ_SET) {
        result = RLINKPUTSTRINGS(module, session, name.c_str(), &d, &members, names.c_str());
    } else {
        // A full table of two or more positions goes with its shape, in R's order; an
        // attribute of one position, or of a sparse derived set, as a plain vector.
        std::int64_t full = 1;
        for (std::int32_t s : shape) full *= s;
        std::int32_t nDims = 1;
        std::vector<std::int32_t> dims = {members};
        // The shape goes along only when every combination is a member. A 2 by 3 attribute with 6
        // members is sent with dimensions 2 and 3; with 4 members it goes as a vector of length 4.
        if (kind == OBJ_ATTR && d >= 2 && full == members && members > 0) {
            PoolBlock sizes(pool, state), src(pool, state);
            if (!sizes.make(BT_INT4, d) || !src.make(BT_DOUBLE, members)) return RD_MEMORY;
            // Filled only after both blocks exist, so neither address is upset by the other's
            // allocation. They are pool blocks because COLMAJORORDER takes handles.
            std::copy(shape.begin(), shape.end(), sizes.at<std::int32_t>());
            std::copy(numbers.begin(), numbers.end(), src.at<double>());
            PoolBlock dst(pool, state);
            if (COLMAJORORDER(pool, state, &d, &sizes.handle(), &src.handle(), &dst.handle()) != 0)
                return RD_MEMORY;
            const double* ordered = dst.at<double>();
            // Copied out of the pool here, since the block behind ordered is released at the end
            // of this scope.
            numbers.assign(ordered, ordered + members);
            nDims = d;
            dims = shape;
        }
        result = RLINKPUTNUMERIC(module, session, name.c_str(), &nDims, dims.data(), &members,
                                 numbers.data());
    }
    return linkStatus(result);
}

// The numbers of the R object into an attribute or a variable.
std::int32_t getNumbers(std::int32_t* pool, KSMTYPE* state, std::int32_t target, bool attribute,
                        std::int32_t marker, const char* name, std::int32_t d,
                        const std::vector<std::int32_t>& dims, std::int32_t n) {
    std::int64_t* module = &state->RMODULE;
    std::int64_t* session = &state->RSESSION;
    // Used only for an attribute: the number of values its set needs. A variable skips the shape
    // and count checks.
    std::int32_t elements = 1;
    if (attribute) {
        std::int32_t set = attributeSet(pool, state, target), resolved = 0;
        if (set < 1) return RD_RFAILED;
        RESOLVEOBJ(pool, state, &set, &resolved);
        if (resolved != 0) return RD_RFAILED;
        elements = settab::count(pool, state, set);
        // Too few values would leave part of the attribute as it was.
        if (n < elements) return RD_SYNTAX;
        // A full table of as many positions must have the attribute's shape.
        if (d >= 2 && SETDIM(pool, state, &set) == d) {
            // Compares shapes only when the set is full. A 3 by 2 matrix is refused for a 2 by 3
            // attribute although both hold 6 values, because the values would land on the wrong
            // members. For a sparse set the product differs from the count and the shape is not
            // compared.
            std::int64_t full = 1;
            bool same = true;
            for (std::int32_t k = 1; k <= d; ++k) {
                const std::int32_t size = SETPOSSIZE(pool, state, &set, &k);
                full *= size;
                same = same && size == dims[static_cast<std::size_t>(k - 1)];
            }
            if (full == elements && !same) return RD_SYNTAX;
        }
    }
    PoolBlock values(pool, state);
    if (!values.make(BT_DOUBLE, n)) return RD_MEMORY;
    // Goes in as the room available and comes back as the number delivered; any difference from
    // the size asked for earlier is a failure.
    std::int32_t count = n;
    if (const std::int32_t r = RLINKGETNUMERIC(module, session, name, &count, values.at<double>());
        r != RLINK_OK)
        return linkStatus(r);
    if (count != n) return RD_RFAILED;
    // Declared outside the branch so that the reordered block is still alive when source points to
    // it at the store below.
    PoolBlock ordered(pool, state);
    const PoolBlock* source = &values;
    // With one dimension or none the two orders are the same, so the values are stored straight
    // from the first block.
    if (d > 1) {
        PoolBlock sizes(pool, state);
        if (!sizes.make(BT_INT4, d)) return RD_MEMORY;
        std::copy(dims.begin(), dims.end(), sizes.at<std::int32_t>());
        std::int32_t dd = d;
        std::int32_t& to = ordered.handle();
        if (ROWMAJORORDER(pool, state, &dd, &sizes.handle(), &values.handle(), &to) != 0)
            return RD_MEMORY;
        source = &ordered;
    }
    if (attribute) {
        std::int32_t a = target, stored = n;
        SETATTRVALS(pool, state, &a, source->at<double>(), &stored, &marker);
    } else {
        std::int32_t slot = target;
        // Passes the address of the values without a count, so how many the R object holds plays
        // no part in this call.
        SETVARVAL(pool, state, &slot, source->at<double>(), &marker);
    }
    return RD_DONE;
}

// The R object's strings as the members of a set that has none yet.
std::int32_t getNames(std::int32_t* pool, KSMTYPE* state, std::int32_t set, const char* name) {
    std::int64_t* module = &state->RMODULE;
    std::int64_t* session = &state->RSESSION;
    // The sizes are asked for first, the blocks are made to fit, and the text is fetched by a
    // second call.
    std::int32_t strings = 0, total = 0;
    if (const std::int32_t r = RLINKGETTEXTSIZE(module, session, name, &strings, &total);
        r != RLINK_OK)
        return linkStatus(r);
    if (strings < 1 || total < strings) return RD_SYNTAX;
    PoolBlock ints(pool, state), chars(pool, state), members(pool, state);
    // Two integers per string: the 0-based start of its text and its length.
    if (!ints.make(BT_INT4, std::max<std::int64_t>(2 * std::int64_t{strings}, 8)) ||
        !chars.make(BT_CHAR, std::max(total, 8)) ||
        !members.make(BT_CHAR, std::int64_t{strings} * kMemberWidth))
        return RD_MEMORY;
    std::int32_t count = strings, room = total;
    if (const std::int32_t r = RLINKGETTEXT(module, session, name, &count, ints.at<std::int32_t>(),
                                            &room, chars.at<char>());
        r != RLINK_OK)
        return linkStatus(r);
    // The second call must agree with the sizes from the first; the blocks were made for those.
    if (count != strings || room > total) return RD_RFAILED;
    // All three addresses are taken after the last allocation and are used until the set is
    // loaded. An allocation added between here and there could leave them pointing at the old
    // places.
    const std::int32_t* where = ints.at<std::int32_t>();
    const char* text = chars.at<char>();
    char* out = members.at<char>();
    for (std::int32_t k = 0; k < strings; ++k) {
        const std::int32_t at = where[2 * k], len = where[2 * k + 1];
        // Adds in 64 bits so that a large start cannot wrap. The strict bound asks for at least
        // one character of the text beyond each string.
        if (at < 0 || len < 0 || std::int64_t{at} + len >= total) return RD_RFAILED;
        // An empty string would make a member without a name.
        if (len == 0) return RD_SYNTAX;
        memberName(std::string_view(text + at, static_cast<std::size_t>(len)),
                   out + std::int64_t{k} * kMemberWidth);
    }
    // The store takes a primitive set's names as they come: two strings that make the same
    // member are refused here.
    if (positionSet(pool, state, set, 1) == set) {
        // The views look straight into the pool block instead of copying names. They compare the
        // converted forms, so "a b" and "A_B" collide as A_B, as do strings that differ only after
        // the 64th character.
        std::unordered_set<std::string_view> seen;
        for (std::int32_t k = 0; k < strings; ++k) {
            const std::string_view member(out + std::int64_t{k} * kMemberWidth, kMemberWidth);
            if (seen.insert(member).second) continue;
            // The padding is left out of the reported length. The conversion produces no blanks
            // itself, so the last non-blank ends the name.
            const std::size_t len = member.find_last_not_of(' ') + 1;
            // Blanks the whole text field, copies the name in and ends the field at its full
            // width, so nothing from an earlier message remains. ERRINT1 and ERRINT3 both get the
            // name's length and ERRINT2 the set.
            std::memset(state->ERRTEXT, ' ', KSM_TEXTLEN);
            std::memcpy(state->ERRTEXT, member.data(), len);
            state->ERRTEXT[KSM_TEXTLEN] = '\0';
            state->ERRINT1 = state->ERRINT3 = static_cast<std::int32_t>(len);
            state->ERRINT2 = set;
            return RD_DUPLICATE;
        }
    }
    std::int32_t q = set, first = 1, n = strings, load = 0;
    LOADSETMEMBERS(pool, state, &q, &members.handle(), &first, &n, &load);
    return loadStatus(state, set, load);
}

}  // namespace

extern "C" {

// Engine order to R's order. Returns 1 when memory runs out or an exception is raised, so none
// crosses the C interface.
std::int32_t COLMAJORORDER(std::int32_t* pool, KSMTYPE* state, std::int32_t* d, std::int32_t* sizes,
                           std::int32_t* src, std::int32_t* dst) {
    try {
        return reorder(pool, state, *d, *sizes, *src, dst, true);
    } catch (...) {
        return 1;
    }
}

// The inverse of COLMAJORORDER, called with the same list of sizes. Running one after the other
// gives back the original table.
std::int32_t ROWMAJORORDER(std::int32_t* pool, KSMTYPE* state, std::int32_t* d, std::int32_t* sizes,
                           std::int32_t* src, std::int32_t* dst) {
    try {
        return reorder(pool, state, *d, *sizes, *src, dst, false);
    } catch (...) {
        return 1;
    }
}

void PUTRDATA(std::int32_t* pool, KSMTYPE* state, std::int32_t* nameBlock,
              const std::int32_t* object, std::int32_t* nNames, std::int32_t* nObjects,
              std::int32_t* status) {
    try {
        // Exactly one object goes out under one name. The object is a pair of integers: its index,
        // then its kind code.
        if (*nNames != 1 || *nObjects != 1) {
            *status = RD_SYNTAX;
            return;
        }
        *status = putObject(pool, state, *nameBlock, object[0], object[1]);
    } catch (...) {
        *status = RD_MEMORY;
    }
}

void GETRDATA(std::int32_t* pool, KSMTYPE* state, std::int32_t* target, std::int32_t* targetKind,
              std::int32_t* marker, const char* name, std::int32_t* status) {
    try {
        const std::int32_t kind = *targetKind;
        // An unsuitable target is turned away before R is asked anything.
        if (kind != calc::KIND_SETREF && kind != calc::KIND_ATTRREF && kind != calc::KIND_VARREF) {
            *status = RD_SYNTAX;
            return;
        }
        std::int64_t* module = &state->RMODULE;
        std::int64_t* session = &state->RSESSION;
        // The first call passes -1 and no array, to learn only the number of dimensions and
        // elements; the second passes an array of that size to be filled.
        std::int32_t d = -1, n = 0;
        if (const std::int32_t r = RLINKGETDIMS(module, session, name, &d, nullptr, &n);
            r != RLINK_OK) {
            *status = linkStatus(r);
            return;
        }
        std::vector<std::int32_t> dims;
        // An object without dimensions skips this and is handled as a plain vector, with d passed
        // on as 0.
        if (d > 0) {
            if (d > settab::MAXDIM) {
                *status = RD_SYNTAX;
                return;
            }
            dims.assign(static_cast<std::size_t>(d), 0);
            std::int32_t room = d;
            if (const std::int32_t r = RLINKGETDIMS(module, session, name, &room, dims.data(), &n);
                r != RLINK_OK) {
                *status = linkStatus(r);
                return;
            }
        }
        // An empty R object is refused for every kind of target, so the helpers can count on at
        // least one element.
        if (n <= 0) {
            *status = RD_SYNTAX;
            return;
        }
        *status = kind == calc::KIND_SETREF
                      ? getNames(pool, state, *target, name)
                      : getNumbers(pool, state, *target, kind == calc::KIND_ATTRREF, *marker, name,
                                   std::max(d, 0), dims, n);
    } catch (...) {
        *status = RD_MEMORY;
    }
}

}  // extern "C"
