// Row scalariser: one generated row's instruction code, at its frame of index values,
// turned into the solver library's postfix scalar code with constants and columns.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/ksmtype.h"

namespace boundloop {
class MemberIndex;
}

// Status codes of a row's scalarisation.
namespace rowscal {
inline constexpr std::int32_t OK = 0;
inline constexpr std::int32_t NO_BLOCK = 1;     // a store routine or a pool block failed
inline constexpr std::int32_t STACK_FULL = 2;   // value stack of 512 entries
inline constexpr std::int32_t LOOPS_FULL = 3;   // more than 20 nested set loops
inline constexpr std::int32_t FRAME_LONG = 4;   // frame longer than 60 values
inline constexpr std::int32_t NUMERIC = 5;      // numeric failure while folding
inline constexpr std::int32_t NO_MEMORY = 6;
inline constexpr std::int32_t NO_MEMBER = 12;   // maximum or minimum over an empty set
inline constexpr std::int32_t SET_VALUE = 13;   // a set name used as a value
inline constexpr std::int32_t BAD_CODE = 14;
inline constexpr std::int32_t NOT_NUMBER = 15;  // a text, or a variable of unknown value
inline constexpr std::int32_t DATE_PART = 16;
// Internal: a set the row needs is not computed and this caller may not compute it.
inline constexpr std::int32_t NEEDS_SET = -1;

inline constexpr std::int32_t MAXFRAME = 60;
inline constexpr std::int32_t MAXLOOPS = 20;
inline constexpr std::int32_t MAXSTACK = 512;
inline constexpr std::int32_t MAXSLOTS = 256;
inline constexpr std::int32_t MAXGROUP = 128;  // arguments of one MAX or MIN from a loop

// Where a walk writes its words and constants.
class RowSink {
public:
    virtual ~RowSink() = default;
    // Room for 8 more words; a walk status.
    virtual std::int32_t reserve(std::string& trace) = 0;
    // False when reserve always succeeds without doing anything: the walk then does not ask.
    virtual bool reserves() const { return true; }
    virtual void word(std::int32_t w) = 0;
    // The constant and its operand word, after PUSHNUM; a walk status.
    virtual std::int32_t number(double x) = 0;
    // The words and constants written so far, for going back to them; false when this
    // sink cannot go back.
    virtual bool position(std::int32_t& words, std::int32_t& nums) const {
        (void)words;
        (void)nums;
        return false;
    }
    virtual void rewind(std::int32_t words, std::int32_t nums) {
        (void)words;
        (void)nums;
    }
    // A sink that only appends to two lists may hand them over: the walk then appends
    // to them itself, without a call per word. Constant k of nums (0-based) has the
    // operand word k + 1 + numBase; reserve is not asked.
    struct Lists {
        std::vector<std::int32_t>* words = nullptr;
        std::vector<double>* nums = nullptr;
        std::int32_t numBase = 0;
    };
    virtual Lists lists() { return {}; }
};

enum class Variant { OwnArrays, Store };

// What a walk reports besides its status. The message arguments and the source line are
// kept here, so that rows walked side by side do not share them.
struct RowResult {
    std::int32_t stage = -1, property = 0, rndflag = 0;
    std::int32_t arg1 = 0, arg2 = 0, arg3 = 0;
    bool argsSet = false;
    std::int32_t line = 0;  // last source line met, 0 for none
    std::string trace;      // trace lines, each ending in '\n'
};

// Walks the row whose first instruction is word codestart of CODEBLOCK. mayResolve:
// sets not yet computed may be computed (pool allocation); else they give NEEDS_SET.
// index: the members of sets by bound positions, kept from row to row (nullptr: loops
// with bound positions go through their conditions).
std::int32_t walkRow(std::int32_t* pool, KSMTYPE* state, std::int32_t codestart,
                     std::span<const std::int32_t> frame, RowSink& sink, Variant variant,
                     bool mayResolve, RowResult& out, boundloop::MemberIndex* index = nullptr);

// walkRow for a run of rows into one sink (Variant::OwnArrays, mayResolve false), by one
// walker: a row of a few terms would otherwise pay for setting up and tearing down a walker
// and for looking up its dense sets again.
class RowWalker {
public:
    RowWalker(std::int32_t* pool, KSMTYPE* state, RowSink& sink, boundloop::MemberIndex* index);
    ~RowWalker();
    RowWalker(const RowWalker&) = delete;
    RowWalker& operator=(const RowWalker&) = delete;
    std::int32_t walk(std::int32_t codestart, std::span<const std::int32_t> frame, RowResult& out);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The frame of generated row `row` (second half of the list for a named row); empty when
// the row has no index values.
std::span<const std::int32_t> rowFrame(std::int32_t* pool, const KSMTYPE* state,
                                       std::int32_t row);

// LOADFRAME without touching shared state: traces and message arguments stay in out.
std::int32_t loadFrameQuiet(std::int32_t* pool, KSMTYPE* state, std::int32_t row,
                            bool mayResolve, std::int64_t* codeaddr, std::int32_t* nwords,
                            std::int64_t* numaddr, std::int32_t* nnums, RowResult& out,
                            boundloop::MemberIndex* index = nullptr);

// A row that opens with a loop, and whose loops at its own level have many members, may
// be walked in member ranges side by side: the ranges cut those loops' members, one loop
// after another, and their words, joined in range order, are the words of the whole walk.
inline constexpr std::int32_t NOT_SPLIT = -2;
// The member count of the loops the ranges share out when the row may be walked so, else 0.
std::int32_t splitMembers(std::int32_t* pool, const KSMTYPE* state, std::int32_t row);
// A row walked in member ranges (loadFrameQuiet, mayResolve false), each range on its
// own, so that the ranges may be walked side by side with other rows: the ranges are
// walked, finished once all are, and their words copied piece by piece.
class SplitRow {
public:
    // At most `chunks` ranges of `row`; none when the row may not be walked so.
    SplitRow(std::int32_t* pool, KSMTYPE* state, std::int32_t row, std::int32_t chunks);
    ~SplitRow();
    SplitRow(const SplitRow&) = delete;
    SplitRow& operator=(const SplitRow&) = delete;
    std::int32_t ranges() const;
    // Walks range k; distinct ranges may be walked at once. Once one fails, the others
    // are not walked.
    void walk(std::int32_t k);
    // After all ranges: OK with the row's counts and result (its trace and message
    // arguments), or NOT_SPLIT when a range walk failed or a loop turned out not to be
    // separable: the row is then walked whole.
    std::int32_t finish(RowResult& out, std::int32_t& nwords, std::int32_t& nnums);
    // Range k's words wordsFrom..wordsTo - 1 and constants numsFrom..numsTo - 1 of its own
    // lists (constants numbered there as in a row's own arrays) are the row's from wordAt
    // and numAt (0-based); valid after finish gave OK.
    struct Piece {
        const std::int32_t* words = nullptr;
        const double* nums = nullptr;
        std::int32_t wordsFrom = 0, wordsTo = 0, numsFrom = 0, numsTo = 0, wordAt = 0, numAt = 0;
    };
    Piece piece(std::int32_t k) const;
    // Gives back range k's lists once its piece is copied.
    void release(std::int32_t k);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Copies a finished walk's message arguments and source line into the state block.
void publishResult(KSMTYPE* state, const RowResult& out);
// Writes buffered trace lines to the current output channel.
void writeTrace(KSMTYPE* state, const std::string& trace);
}  // namespace rowscal

extern "C" {
void LOADFRAME(std::int32_t* pool, KSMTYPE* state, const std::int32_t* row, std::int32_t* stage,
               std::int32_t* property, std::int32_t* rndflag, std::int64_t* codeaddr,
               std::int32_t* nwords, std::int64_t* numaddr, std::int32_t* nnums,
               std::int32_t* status);
void SCALARIZEROWC(std::int32_t* pool, KSMTYPE* state, const std::int32_t* codestart,
                   const std::int32_t* frame, const std::int32_t* framelength,
                   std::int32_t* stage, std::int32_t* property, std::int32_t* rndflag,
                   std::int64_t* codeaddr, std::int32_t* nwords, std::int64_t* numaddr,
                   std::int32_t* nnums, std::int32_t* status);
// Word nwords + 1 of the code array := w; no capacity check.
void ROWEMITWORD(std::int64_t* codeaddr, std::int32_t* nwords, const std::int32_t* w);
// Constant x at nnums + 1 (growing the array) and its operand word; status 0 or 2.
void ROWAPPENDNUM(std::int32_t* pool, KSMTYPE* state, const double* x, std::int64_t* codeaddr,
                  std::int32_t* nwords, std::int64_t* numaddr, std::int32_t* nnums,
                  std::int32_t* numcap, std::int32_t* status);
}
