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
    // A row walked in ranges: where each range after the first begins in its words and
    // constants, instruction boundaries at which the words may be copied apart.
    std::vector<std::int32_t> pieceWords, pieceNums;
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
// loadFrameQuiet (mayResolve false) in `chunks` member ranges on up to `threads` threads;
// NOT_SPLIT, with nothing kept, when a range walk fails or the loop turns out not to be
// separable, and the caller then walks the row whole.
std::int32_t loadFrameSplit(std::int32_t* pool, KSMTYPE* state, std::int32_t row,
                            std::int32_t chunks, std::int32_t threads, std::int64_t* codeaddr,
                            std::int32_t* nwords, std::int64_t* numaddr, std::int32_t* nnums,
                            RowResult& out);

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
