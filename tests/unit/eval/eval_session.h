// A session for the evaluator tests: a state block with a pool, a few variables, sets and
// generated rows, and code written into CODEBLOCK word by word.
#pragma once

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/engine_session.h"
#include "engine/compiler/instruction_code.h"
#include "engine/core/ksmtype.h"
#include "engine/core/pool.h"
#include "engine/eval/expression_evaluator.h"

namespace evaltest {

// Instruction words built one operation at a time.
struct Code {
    std::vector<std::int32_t> w;
    // Pushes the word and returns the object through the comma operator, so that calls can be
    // chained.
    Code& op(std::int32_t o) { return w.push_back(o), *this; }
    Code& op(std::int32_t o, std::int32_t a) {
        w.push_back(o);
        w.push_back(a);
        return *this;
    }
    // Adds three words: the opcode and the eight bytes of the double, copied unchanged in memory
    // order.
    Code& num(double x) {
        std::int32_t words[2];
        std::memcpy(words, &x, 8);
        w.push_back(OP_PUSHN);
        w.push_back(words[0]);
        w.push_back(words[1]);
        return *this;
    }
    Code& var(std::int32_t v) { return op(OP_PUSHV, v); }
    // Writes the opcode, the length in bytes and then the text packed into whole words. The buffer
    // starts zeroed, so the bytes after the text in its last word are 0 and not left over from
    // elsewhere.
    Code& str(std::string_view s) {
        w.push_back(OP_PUSHSTR);
        w.push_back(static_cast<std::int32_t>(s.size()));
        std::vector<std::int32_t> packed(static_cast<std::size_t>(textWords(static_cast<std::int32_t>(s.size()))), 0);
        std::memcpy(packed.data(), s.data(), s.size());
        w.insert(w.end(), packed.begin(), packed.end());
        return *this;
    }
    Code& append(const Code& c) {
        w.insert(w.end(), c.w.begin(), c.w.end());
        return *this;
    }
};

// Collects all that EVALEXPR hands back. stopAt goes both ways: eval sets it before the call and
// the evaluator may change it.
struct Value {
    std::int32_t rc = 0, status = 0;
    double result = 0, penalty = 0;
    std::int32_t stopAt = 0;
};

class Session : public testsupport::EngineSession {
public:
    explicit Session(std::int64_t bytes = 16'000'000) : EngineSession(bytes) {
        s().OPTIONCOPIES.ERRDLG = 0;
    }

    // Allocates n elements of the given type in the pool and returns the block's handle. The block
    // is cleared, and the helpers below rely on that: a new variable has status 0, which means
    // unknown, until known() sets it.
    std::int32_t block(std::int32_t type, std::int32_t n) {
        std::int32_t h = 0, status = 0;
        SETBLK(&type, &n, pool(), state(), &h, &status);
        std::memset(blockPtr<char>(pool(), state(), h), 0, static_cast<std::size_t>(n) * ELSIZE(type));
        return h;
    }

    // n scalar variables, all unknown and free.
    void variables(std::int32_t n) {
        s().VARCOUNT = n;
        s().VARVALUES = block(BT_DOUBLE, n);
        s().VARSTATUS = block(BT_INT, n);
        s().VARINTBLK = block(BT_INT, n);
        s().VARLOWERBLK = block(BT_DOUBLE, n);
        s().VARUPPERBLK = block(BT_DOUBLE, n);
        s().VARREDCOST = block(BT_DOUBLE, n);
        for (std::int32_t v = 1; v <= n; ++v) at<double>(s().VARUPPERBLK)[v - 1] = -s().BOUNDLIMIT;
    }
    // Variables count from 1. Value and status have to be set together, as status 4 is what marks
    // the value as known. Call variables() first, since it creates both blocks.
    void known(std::int32_t v, double x) {
        at<double>(s().VARVALUES)[v - 1] = x;
        at<std::int32_t>(s().VARSTATUS)[v - 1] = 4;
    }
    double& value(std::int32_t v) { return at<double>(s().VARVALUES)[v - 1]; }

    // Set tables with room for `cap` sets; sets are added in order.
    void setTables(std::int32_t cap = 16) {
        s().SETCAP = cap;
        // Goes through the per-set tables by pointer to member and gives each its own cleared
        // block of cap entries.
        for (std::int32_t KSMTYPE::*h : {&KSMTYPE::SETPARENTSTART, &KSMTYPE::SETCOUNT, &KSMTYPE::SETKIND,
                                         &KSMTYPE::SETMEMBERSTART, &KSMTYPE::SETVARBASE,
                                         &KSMTYPE::SETATTRSTART, &KSMTYPE::SETREADY,
                                         &KSMTYPE::SETTUPLEBLK})
            s().*h = block(BT_INT, cap);
        s().SETPARENTS = block(BT_INT, 64);
        // Parent lists of all sets share one block of 64 entries, with positions counted from 1,
        // so the first set's list starts at 1.
        at<std::int32_t>(s().SETPARENTSTART)[0] = 1;
    }
    // A set with `members` members and the given parents (none: primitive); returns q.
    std::int32_t addSet(std::int32_t members, const std::vector<std::int32_t>& parents = {},
                        std::int32_t kind = 0) {
        // Sets are numbered from 1 in the order they are added, and each call also writes where
        // the next set's parents start. After a primitive set 1 the start is still 1; a set 2 with
        // parents {1, 1} fills positions 1 and 2 and moves the next start to 3. Sets therefore
        // have to be added one after the other.
        const std::int32_t q = ++s().NUMSETS;
        auto* ps = at<std::int32_t>(s().SETPARENTSTART);
        const std::int32_t start = ps[q - 1];
        for (std::size_t i = 0; i < parents.size(); ++i)
            at<std::int32_t>(s().SETPARENTS)[start - 1 + static_cast<std::int32_t>(i)] = parents[i];
        ps[q] = start + static_cast<std::int32_t>(parents.size());
        at<std::int32_t>(s().SETCOUNT)[q - 1] = members;
        at<std::int32_t>(s().SETKIND)[q - 1] = kind;
        at<std::int32_t>(s().SETREADY)[q - 1] = 1;
        at<std::int32_t>(s().SETMEMBERSTART)[q - 1] = 1;
        return q;
    }
    void tuples(std::int32_t q, const std::vector<std::int32_t>& list) {
        const std::int32_t h = block(BT_INT, static_cast<std::int32_t>(list.size()));
        std::memcpy(at<std::int32_t>(h), list.data(), list.size() * 4);
        at<std::int32_t>(s().SETTUPLEBLK)[q - 1] = h;
    }

    // Code appended to CODEBLOCK; returns its first word.
    std::int32_t load(const Code& c) {
        // NUMINS is the last word in use, so the new code begins one after it. It has to be read
        // before emit moves it on.
        const std::int32_t first = s().NUMINS + 1;
        icode::emit(pool(), state(), c.w);
        return first;
    }

    Value eval(const Code& c, const std::vector<std::int32_t>& frame = {}, std::int32_t flags = 0,
               std::int32_t stopAt = 0) {
        // The two initialisers run in order, so last is read after load has appended the code and
        // marks its final word.
        std::int32_t first = load(c), last = s().NUMINS;
        Value v;
        std::int32_t nidx = static_cast<std::int32_t>(frame.size());
        v.stopAt = stopAt;
        // The address of CODEBLOCK is taken after the code is loaded. Inputs and results alike are
        // passed by pointer, which is why even first, last and flags need variables of their own.
        v.rc = EVALEXPR(pool(), state(), blockPtr<std::int32_t>(pool(), state(), s().CODEBLOCK),
                        &first, &last, frame.data(), &nidx, nullptr, &v.stopAt, &flags, &v.status,
                        &v.penalty, &v.result);
        return v;
    }

    // Generated rows 1..n with their code (ending in ENDROW) and index values.
    void rows(std::int32_t n) {
        s().ROWCAP = n;
        s().ROWCODESTART = block(BT_INT, n);
        // One entry more than there are rows, so that row r's index values run from entry r up to
        // the start in entry r + 1. With every start set to 1 below, each row begins with no index
        // values.
        s().ROWINDEXSTART = block(BT_INT, n + 1);
        s().ROWNAMEDROW = block(BT_INT, n);
        s().ROWDUALS = block(BT_DOUBLE, n);
        s().ROWORDER = block(BT_INT, n);
        s().ROWINDEXLIST = block(BT_INT, 64);
        for (std::int32_t r = 1; r <= n + 1; ++r) at<std::int32_t>(s().ROWINDEXSTART)[r - 1] = 1;
        for (std::int32_t r = 1; r <= n; ++r) at<std::int32_t>(s().ROWORDER)[r - 1] = r;
        s().LASTGENROW = n;
    }
    void rowCode(std::int32_t r, Code c) {
        // c is a copy, so adding ENDROW leaves the caller's code as it was. rows() must have been
        // called first, as the start of the code goes into its ROWCODESTART block.
        c.op(OP_ENDROW, ROW_EQ);
        at<std::int32_t>(s().ROWCODESTART)[r - 1] = load(c);
    }
};

}  // namespace evaltest
