// The stack machine of EVALEXPR, shared by its instruction cycle and its operator and
// function rules. Private to engine/eval.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/ksmtype.h"
#include "engine/eval/expression_evaluator.h"
#include "engine/generate/bound_loops.h"

namespace evalexpr {

struct Loop {
    std::int32_t set = 0, limit = 0, step = 0, pos = 0;
    // Positions bound by enclosing loops: the agreeing members, each going on at `resume`
    // after the binding's condition block.
    bool bounded = false;
    std::span<const std::int32_t> bound;
    std::size_t boundAt = 0;
    std::int32_t resume = 0, line = 0;
};

class Machine {
public:
    Machine(std::int32_t* pool, KSMTYPE* state, const std::int32_t* code, std::int32_t flags);

    std::int32_t* pool;
    KSMTYPE* state;
    std::int32_t flags;
    const std::int32_t* args = nullptr;  // the list PUSH ATX reads

    // Stack columns, entries 1..sp (index 0 unused). Left unset but for the first two: a
    // set's condition makes one machine per candidate member, and every push sets its
    // entry.
    std::array<double, EVAL_MAXSTACK + 2> val;
    std::array<std::int32_t, EVAL_MAXSTACK + 2> kind;
    std::array<std::int32_t, EVAL_MAXSTACK + 2> ref;
    std::array<std::int32_t, EVAL_MAXSTACK + 2> rec;
    std::int32_t sp = 0;

    std::array<std::int32_t, EVAL_MAXFRAME + 1> frame{};
    std::int32_t nframe = 0;
    std::array<Loop, EVAL_MAXLOOPS + 1> loops{};
    std::int32_t nloops = 0;
    // The sets' members by bound positions, indexed for loops opened more than once in
    // the evaluation (the SETUP positions opened once so far).
    boundloop::MemberIndex boundMembers;
    std::vector<std::int32_t> boundOpened;

    std::array<std::int32_t, EVAL_MAXTEXTS + 1> texts;  // entries 1..ntexts
    std::int32_t ntexts = 0;

    std::int32_t recHi = 0, recHd = 0, recCount = 0, recCap = 0;

    std::int32_t ip = 0;
    std::int32_t status = EVAL_OK;
    double penalty = 0;
    std::int32_t unknownRead = 0;  // -1 once a variable not known yet was read
    bool ended = false;
    // Writes nothing shared: an error ends the run instead of being recorded or reported.
    bool quiet = false;

    // Word p of the code and its address (followed across pool moves for code blocks).
    std::int32_t at(std::int32_t p) const;
    const std::int32_t* wordPtr(std::int32_t p) const;

    // Ends the evaluation with a status that is not deferred.
    void fail(std::int32_t st);
    // Message 85 and status 8.
    void overflow();
    // Turns entry i into ERRVALUE carrying a new record of st and the message arguments
    // already set; false (and status 7) when the record cannot be stored.
    bool defer(std::int32_t st, std::int32_t i);
    // Deferred domain error on entry i with ERRREAL1 = measure.
    bool domain(std::int32_t i, double measure);
    // Ends the evaluation at once reporting the record of entry i.
    void endWithRecord(std::int32_t i);
    // Restores entry i's record into STATUS and the message arguments.
    void loadRecord(std::int32_t i);

    bool isText(std::int32_t i) const { return kind[i] == VK_TEXT; }
    bool hasRecord(std::int32_t i) const { return rec[i] > 0; }
    // The largest record among entries lo..hi, 0 for none.
    std::int32_t maxRecord(std::int32_t lo, std::int32_t hi) const;
    // Entry i := ERRVALUE carrying record r.
    void setError(std::int32_t i, std::int32_t r);
    void setNumber(std::int32_t i, double v);
    bool push(double v, std::int32_t k = VK_NUMBER, std::int32_t r = -1);
    void copyEntry(std::int32_t to, std::int32_t from);

    // A new temporary text; 0 (and the evaluation ended) when it cannot be had.
    std::int32_t newText(std::string_view chars);
    std::string_view text(std::int32_t i) const;
    char* textChars(std::int32_t handle) const;
    void releaseTexts();

    // Makes set q ready; false when it cannot be computed.
    bool setReady(std::int32_t q);
    std::int32_t setDimension(std::int32_t q) const;
    std::int32_t memberCount(std::int32_t q) const;
    std::int32_t intWord(std::int32_t h, std::int64_t i) const;

private:
    const std::int32_t* rawCode_;
    std::int32_t codeHandle_ = 0;
};

// Runs operator or function `op` at the top of the stack (ip at its opcode) and moves ip
// past it; false when the evaluator has no rule for it.
bool runFunction(Machine& m, std::int32_t op);

}  // namespace evalexpr
