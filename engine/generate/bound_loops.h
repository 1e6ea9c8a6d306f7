// Loops whose index positions are bound by enclosing loops: the compiler writes the
// binding as a condition block right after the loop's GETNEXT; a generator that reads it
// walks only the agreeing members, found through an index of the set's tuples by the
// bound positions, and skips the block.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <span>
#include <vector>

#include "engine/compiler/instruction_code.h"
#include "engine/core/ksmtype.h"

namespace boundloop {

inline constexpr std::int32_t MAXBOUND = 8;

struct Binding {
    std::int32_t count = 0;
    std::array<std::int32_t, MAXBOUND> inner{};  // 0-based positions in the loop's tuple
    std::array<std::int32_t, MAXBOUND> outer{};  // index numbers as compiled
    std::int32_t line = 0;    // the line mark right after the GETNEXT, 0 for none
    std::int32_t resume = 0;  // the first word after the block
};

// The block after the GETNEXT at word `getnext` of words[0..len-1] (word 1 at words[0]):
// [LINEMARK l] BEGCND PUSHX a PUSHX b CMPEQ {PUSHX a PUSHX b CMPEQ AND} ENDCND IFGOTO
// back to the GETNEXT, a within the loop's own index numbers firstIndex..firstIndex+dim-1
// and b below them. False when the loop has no such block.
bool readBinding(const std::int32_t* words, std::int32_t len, std::int32_t getnext,
                 std::int32_t firstIndex, std::int32_t dim, Binding& b);
// The same over a reader of code words: at(p) is word p (any word but the block's words
// where p lies outside the code).
template <class At>
bool readBindingAt(At at, std::int32_t getnext, std::int32_t firstIndex, std::int32_t dim, Binding& b);

// A loop's condition block, [LINEMARK l] BEGCND expr ENDCND IFGOTO back to the GETNEXT, whose
// expression reads nothing but index values and constants through plain arithmetic and
// comparisons: the members it admits depend only on the enclosing loops' index values it
// reads, and are worked out once for each of them.
struct Filter {
    struct Step {
        std::int32_t op = 0, at = 0;  // at: the frame position of a PUSHX
        double number = 0;
    };
    std::vector<Step> steps;
    std::int32_t getnext = 0, resume = 0, line = 0;
    std::int32_t firstIndex = 0, dim = 0;
    bool primitive = false;  // the loop's set: its member number is its index value
    // The calc executor's rules (its comparisons, its modulus and the modulus's failure)
    // rather than the scalariser's.
    bool calcRules = false;
    std::int32_t nouter = 0;
    std::array<std::int32_t, MAXBOUND> outer{};  // the enclosing positions it reads
};
// The filter of the block after the GETNEXT at word `getnext` of words[0..len-1], the
// loop's own index numbers firstIndex..firstIndex+dim-1; false when the block is not one.
bool readFilter(KSMTYPE* state, const std::int32_t* words, std::int32_t len, std::int32_t getnext,
                std::int32_t firstIndex, std::int32_t dim, Filter& f);
// The filter's value at one member, as a row's folded condition gives it: the member's
// own index values own[0..dim-1], the enclosing ones in frame (frame[p] for position p).
double filterValue(const Filter& f, const std::int32_t* own, const std::int32_t* frame, bool& ok);

// The members of sets by the values at some of their positions. Each set and choice of
// positions is indexed once, on first use; lookups may come from several threads.
class MemberIndex {
public:
    MemberIndex();
    ~MemberIndex();
    MemberIndex(const MemberIndex&) = delete;
    MemberIndex& operator=(const MemberIndex&) = delete;

    // The members (1-based, in set order) of computed set q whose index values at
    // positions b.inner[0..b.count-1] are values[0..b.count-1].
    std::span<const std::int32_t> members(std::int32_t* pool, KSMTYPE* state, std::int32_t q,
                                          const Binding& b, const std::int32_t* values);
    // The same, words (when not null) set to the index values of the first of them, one
    // tuple of the set's dimension per member in the members' order.
    std::span<const std::int32_t> members(std::int32_t* pool, KSMTYPE* state, std::int32_t q,
                                          const Binding& b, const std::int32_t* values,
                                          const std::int32_t*& words);

    // The members (1-based, in set order) of computed set q that filter f admits at the
    // enclosing index values frame[p] it reads; false when the condition fails at some
    // member, and the loop then judges its members itself.
    bool admitted(std::int32_t* pool, KSMTYPE* state, std::int32_t q, const Filter& f,
                  const std::int32_t* frame, std::span<const std::int32_t>& out);
    // The same, words set to the members' index values as members() gives them (null for
    // a primitive set, whose member is its index value).
    bool admitted(std::int32_t* pool, KSMTYPE* state, std::int32_t q, const Filter& f,
                  const std::int32_t* frame, std::span<const std::int32_t>& out,
                  const std::int32_t*& words);

    // The filter of the loop over q whose GETNEXT is at getnext (its own index numbers
    // firstIndex..firstIndex+dim-1) as an earlier admitted() took it, null when none did.
    const Filter* knownFilter(std::int32_t q, std::int32_t getnext, std::int32_t firstIndex, std::int32_t dim,
                              bool primitive, bool calcRules);

    // Forgets every index (the sets may have changed); no span given out may be in use.
    void clear();

private:
    struct Entry {
        std::int32_t set = 0, size = 0, npos = 0, dim = 0;
        std::array<std::int32_t, MAXBOUND> pos{};
        std::vector<std::int32_t> keys;     // npos values per member, in key order
        // Instead of keys, for one position counted out by value: the members of value
        // lowest + v are members[starts[v]..starts[v + 1]-1].
        std::vector<std::int32_t> starts;
        std::int32_t lowest = 0;
        std::vector<std::int32_t> members;  // the members in key order, set order within a key
        std::vector<std::int32_t> words;    // dim index values per member, in key order
        std::mutex building;
        std::atomic<bool> built{false};     // the lists above are filled
    };
    const Entry& entry(std::int32_t* pool, KSMTYPE* state, std::int32_t q, const Binding& b);
    static void build(std::int32_t* pool, KSMTYPE* state, Entry& e);
    std::mutex lock_;  // the list of entries, not their building
    std::vector<std::unique_ptr<Entry>> entries_;

    // The members a filter admits at one choice of the enclosing values, with their index
    // values (none for a primitive set); null members: the filter failed at some member.
    struct List {
        const std::int32_t* members = nullptr;
        std::size_t count = 0;
        const std::int32_t* words = nullptr;  // null when there are none
        bool failed = false;
    };
    struct Worked {
        std::vector<std::int32_t> members, words;
        bool failed = false;
    };
    static Worked admittedList(std::int32_t* pool, KSMTYPE* state, std::int32_t q, const Filter& f,
                               const std::int32_t* frame);
    // The lists' members and words in large pieces, let go at once: a loop over many
    // enclosing values keeps thousands of short lists, and freeing each one by one held
    // up the thread that dropped the index.
    class Lists {
    public:
        const List& keep(const Worked& w);

    private:
        const std::int32_t* copy(const std::vector<std::int32_t>& v);
        std::vector<std::unique_ptr<std::int32_t[]>> pieces_;
        std::int32_t* next_ = nullptr;
        std::size_t left_ = 0, pieceSize_ = 0;
        // The lists themselves, in pieces as well; nothing is allocated before the first.
        std::vector<std::unique_ptr<List[]>> listPieces_;
        List* nextList_ = nullptr;
        std::size_t listsLeft_ = 0;
    };
    // One loop's filter (set, GETNEXT position, rules): its lists by the one enclosing
    // value it reads, found without a lock; other keys go to the shards below.
    struct Site;
    Site* site(std::int32_t q, const Filter& f);
    static constexpr std::size_t kSites = 128;
    struct Sites {
        std::mutex lock;
        std::atomic<std::size_t> count{0};
        std::array<std::atomic<Site*>, kSites> at{};
        std::vector<std::unique_ptr<Site>> owned;
    };
    // Admitted members by set, GETNEXT position and the enclosing values read, in shards
    // by the key's hash so that the threads' look-ups seldom meet on one lock.
    struct AdmittedShard {
        std::shared_mutex lock;
        std::map<std::vector<std::int32_t>, const List*> lists;
    };
    static constexpr std::size_t kAdmittedShards = 64;
    // Where a thread keeps the lists it made, by its number in the team: a fresh piece's
    // pages are faulted in under this thread's own lock, not under one all threads wait on.
    struct Keeper {
        std::mutex lock;
        Lists kept;
    };
    static constexpr std::size_t kKeepers = 64;
    const List& keep(const Worked& w);
    std::unique_ptr<std::array<Keeper, kKeepers>> keepers_;
    // Made on the first look-up: most indexes (an evaluator's) never see one.
    std::once_flag admittedMade_;
    std::unique_ptr<std::array<AdmittedShard, kAdmittedShards>> admitted_;
    std::unique_ptr<Sites> sites_;
    Sites& made();  // the shards and sites, made on first use
};

template <class At>
bool readBindingAt(At at, std::int32_t getnext, std::int32_t firstIndex, std::int32_t dim, Binding& b) {
    b = Binding{};
    std::int32_t p = getnext + 2;
    if (at(p) == OP_LINEMARK) {
        b.line = at(p + 1);
        p += 2;
    }
    if (at(p) != OP_BEGCND) return false;
    ++p;
    for (;;) {
        if (at(p) != OP_PUSHX || at(p + 2) != OP_PUSHX || at(p + 4) != OP_CMPEQ) return false;
        const std::int32_t inner = at(p + 1) - firstIndex, outer = at(p + 3);
        if (inner < 0 || inner >= dim || outer < 1 || outer >= firstIndex || b.count >= MAXBOUND)
            return false;
        for (std::int32_t k = 0; k < b.count; ++k)
            if (b.inner[static_cast<std::size_t>(k)] == inner) return false;
        b.inner[static_cast<std::size_t>(b.count)] = inner;
        b.outer[static_cast<std::size_t>(b.count)] = outer;
        p += 5;
        if (b.count > 0) {
            if (at(p) != OP_AND) return false;
            ++p;
        }
        ++b.count;
        if (at(p) == OP_ENDCND) break;
    }
    if (at(p + 1) != OP_IFGOTO || p + 2 + at(p + 2) != getnext) return false;
    b.resume = p + 3;
    return true;
}

}  // namespace boundloop
