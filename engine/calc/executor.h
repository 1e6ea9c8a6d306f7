// The set-level executor of the instruction code. A run executes one stretch of code on a
// value stack, in calc mode (calc sections, compile-time data statements, procedures) or
// model mode (one model expression for the structural analyser, on any thread).
// ExecContext is the frame of one run; opcode handlers in engine/calc work on it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include "engine/calc/error_state.h"
#include "engine/core/ksmtype.h"
#include "engine/core/pool.h"
#include "engine/eval/coefficient_program.h"
#include "engine/generate/analyser_support.h"
#include "engine/generate/bound_loops.h"
#include "engine/generate/dense_sets.h"

namespace calc {

// VALUEKINDS, in table order. Handlers compare kinds against these names only.
inline constexpr std::array<std::int32_t, 15> VALUEKINDS = {
    -16000, -16001, -16002, -16003, -15,    -100,   0,      -16004,
    -16,    -16005, -16006, -16007, -16008, -16009, -16010};
inline constexpr std::int32_t KIND_NUMBER = VALUEKINDS[0];
inline constexpr std::int32_t KIND_STRING = VALUEKINDS[1];   // value = length, index = block
inline constexpr std::int32_t KIND_ROWREF = VALUEKINDS[2];   // calc: index = generated row
inline constexpr std::int32_t KIND_VARREF = VALUEKINDS[3];   // index = variable slot
inline constexpr std::int32_t KIND_NOPPAREN = VALUEKINDS[4];
inline constexpr std::int32_t KIND_ERROR = VALUEKINDS[5];    // computed from a tagged operand
inline constexpr std::int32_t KIND_ZERO = VALUEKINDS[6];
inline constexpr std::int32_t KIND_VARDEP = VALUEKINDS[7];   // depends on decision variables
inline constexpr std::int32_t KIND_LINEMARK = VALUEKINDS[8];
inline constexpr std::int32_t KIND_ATTRREF = VALUEKINDS[9];  // index = attribute
inline constexpr std::int32_t KIND_SETREF = VALUEKINDS[10];  // index = set
inline constexpr std::int32_t KIND_ROWFAMILY = VALUEKINDS[11];
inline constexpr std::int32_t KIND_SUBMODEL = VALUEKINDS[12];
inline constexpr std::int32_t KIND_OMITTED = VALUEKINDS[13];
inline constexpr std::int32_t KIND_PROCREF = VALUEKINDS[14];

// Run error numbers of the frame (argument 28); the compiler's COMPERR maps them to
// engine errors.
inline constexpr std::int32_t XERR_WARN = 1;
inline constexpr std::int32_t XERR_STRING = 4;       // a string where a number is needed
inline constexpr std::int32_t XERR_ARITH = 5;        // arithmetic or domain error
inline constexpr std::int32_t XERR_CALLDEPTH = 7;
inline constexpr std::int32_t XERR_ARGS = 8;         // wrong arguments
inline constexpr std::int32_t XERR_INTERRUPT = 10;
inline constexpr std::int32_t XERR_BOUNDMAG = 11;
inline constexpr std::int32_t XERR_BOUNDS = 12;
inline constexpr std::int32_t XERR_LOOPS = 13;       // too many nested loops (engine error 64)
inline constexpr std::int32_t XERR_OBJECTIVES = 15;
inline constexpr std::int32_t XERR_NOTCALC = 18;     // not a calc statement
inline constexpr std::int32_t XERR_WORKARRAY = 19;
inline constexpr std::int32_t XERR_TEMPS = 21;       // temporary block list full
inline constexpr std::int32_t XERR_MEMORY = 22;
inline constexpr std::int32_t XERR_NOROW = 25;
inline constexpr std::int32_t XERR_NOMEMBER = 28;
inline constexpr std::int32_t XERR_TIMELIMIT = 32;
inline constexpr std::int32_t XERR_ITERLIMIT = 33;
inline constexpr std::int32_t XERR_COMPUTE = 51;     // a set or attribute could not be computed
inline constexpr std::int32_t XERR_UNSUPPORTED = 58;
inline constexpr std::int32_t XERR_OVERFLOW = 100;   // error 85 already printed
inline constexpr std::int32_t XERR_SUBMODEL = 115;
inline constexpr std::int32_t XERR_PROCARG = 136;
inline constexpr std::int32_t XERR_NOSOLUTION = 149;  // a solution question before any solution
inline constexpr std::int32_t XERR_STM2YMDTARGETS = 150;  // @STM2YMD's targets: one to seven
inline constexpr std::int32_t XERR_INTERNAL = 9999;  // corrupt code or stack

// Limits of one run.
inline constexpr std::int32_t STACKSIZE = 496;
// Jumps between two looks at the host's interrupt state.
inline constexpr std::int32_t POLLEVERY = 1000;
inline constexpr std::int32_t MAXSETLOOPS = 31;  // the compiler's and the @FOR levels' limit
inline constexpr std::int32_t MAXINDEXPOS = 60;
inline constexpr std::int32_t MAXCALLS = 32;
inline constexpr std::int32_t MAXTEMPS = 128;
inline constexpr std::int32_t MAXLOOPLEVELS = 32;  // BEGFOR levels, the first is the run's own
inline constexpr std::int32_t NOMEMBER = -2147483640;  // an index position with no member

struct SetLoop {
    std::int32_t set = 0, step = 0, limit = 0, cursor = 0;
    std::int32_t firstPos = 0;  // the level's first index-frame position
    // A loop with positions bound by enclosing loops walks these members only, and each
    // member goes on at `resume`, after the binding's condition block.
    bool bounded = false;
    std::span<const std::int32_t> bound;
    // The bound members' index values, step per member (null: the loop works them out).
    const std::int32_t* boundWords = nullptr;
    std::size_t boundAt = 0;
    std::int32_t resume = 0, line = 0;
};

struct CallFrame {
    std::int32_t procedure = 0, savedCode = 0, argBase = 0, returnIp = 0, indexBase = 0,
                 savedLast = 0;
    std::int32_t nargs = 0;
};

// One part of a statement whose first loop is long: the run walks members from..to of
// that loop only, so that the parts may run side by side. The run notes where the loop
// opened and whether a row was open there; `broken` says the parts cannot stand for the
// whole run (the loop opened twice, or a member's work reached beyond itself).
struct MemberWindow {
    std::int32_t from = 0, to = 0;
    std::int32_t setupIp = 0;
    bool opened = false, rowOpen = false, broken = false;
    // Inside a row: the row's marked variables when the loop opened and when it closed.
    std::int32_t marksAtOpen = -1, marksAtClose = -1;
    // Shared by the parts of one pass, so that the members of a set by bound positions
    // are indexed once, not once per part.
    boundloop::MemberIndex* members = nullptr;
    // Inside a row only the last part keeps what follows its loop: in the others later
    // loops of the row walk no member.
    bool last = true;
};

// The arguments of XECUTES_P after the code array, as the run sees them.
struct ExecArgs {
    std::int32_t* first;
    std::int32_t* last;
    std::int32_t* mode;
    std::int32_t* failed;
    std::int32_t* numdef;
    std::int64_t* markArray;
    std::int64_t* markList;
    std::int32_t* counter11;
    std::int32_t* counter12;
    std::int32_t* option;
    double* result;
    std::int32_t* counter15;
    std::array<std::int64_t*, 10> work;  // arguments 16..25
    std::int32_t* sourceLine;
    ERRSTATERECORD* record;
    std::int32_t* errnum;
};

class ExecContext {
public:
    ExecContext(std::int32_t* pool, KSMTYPE* state, std::int32_t* code, const ExecArgs& args);

    std::int32_t* pool;
    KSMTYPE* state;
    std::int32_t* code;  // the array the instruction-code block lies in (the pool)
    ExecArgs args;
    bool calcMode;
    std::int32_t thread = 0;
    MemberWindow* window = nullptr;
    // The row's variable marks, one byte per variable (an array of int32 words serves as
    // well, read as bytes).
    std::int8_t& markOf(std::int32_t v) const {
        return reinterpret_cast<std::int8_t*>(static_cast<std::intptr_t>(*args.markArray))[v - 1];
    }

    // Registers. ip stands on the current code word; a handler leaves it on its last
    // operand word, or sets `jumped` after placing it on the next instruction itself.
    std::int32_t ip = 0;
    bool jumped = false;
    std::int64_t base = 0;
    std::int32_t jumps = 0;
    // Word 1 of the current code block, set with base.
    const std::int32_t* words = nullptr;

    // The value stack, entries 1..sp. An entry above entry 1 is written when it is pushed,
    // so the constructor clears entries 0 and 1 only, not 10 KB for every statement.
    std::array<double, STACKSIZE + 2> val;
    std::array<std::int32_t, STACKSIZE + 2> kind;
    std::array<std::int32_t, STACKSIZE + 2> index;
    std::array<std::int32_t, STACKSIZE + 2> tag;
    std::int32_t sp = 0;

    std::array<SetLoop, MAXSETLOOPS + 1> loops{};  // levels 1..nloops
    std::int32_t nloops = 0;
    std::array<std::int32_t, MAXINDEXPOS + 1> frame{};  // index positions 1..nframe
    std::int32_t nframe = 0;

    std::array<CallFrame, MAXCALLS + 1> calls{};  // depths 1..depth
    std::int32_t depth = 0;
    std::int32_t outerCode = 0;  // code block handle when the outermost call was made

    std::array<std::int32_t, MAXTEMPS + 1> temps{};  // temporary blocks 1..ntemps
    std::int32_t ntemps = 0;

    DEFERREDSTORE deferred;
    std::int32_t marks = 0;  // variables marked in the mark list during the run

    // Model-statement registers.
    std::int32_t level = 1;
    std::array<std::int32_t, MAXLOOPLEVELS + 2> levelTag{};
    std::array<std::int32_t, MAXLOOPLEVELS + 2> levelFlag{};
    std::int32_t NAILRW = 0;
    std::int32_t NOTDFL = 0;
    std::int32_t condDepth = 0;
    bool rowOpen = false;
    std::int32_t rowStart = 0;
    std::int32_t rowVarCount = 0;  // entries of the row variable list (in the mark list)
    std::int32_t rowCount = 0;     // row records in use, for the growth of the arrays
    std::int32_t objectiveRow = 0;
    // Model mode: int32 entries in use and allocated in each of the ten work arrays.
    std::array<std::int32_t, 10> workUsed{};
    std::array<std::int32_t, 10> workCap{};

    // Assignment recognised by SUB, stored by ENDROW.
    bool assignPending = false;
    std::int32_t assignSlot = 0;
    double assignValue = 0;

    std::int32_t errnum = 0;
    bool ended = false;

    // Code word p of the current instruction-code block.
    std::int32_t word(std::int32_t p) const { return words[p - 1]; }
    const std::int32_t* wordAddress(std::int32_t p) const { return words + (p - 1); }
    // The inline double whose first word is p.
    double inlineDouble(std::int32_t p) const;
    // The characters of the inline text whose count word is at p.
    std::string_view inlineText(std::int32_t p) const;
    // CODEBASE: after anything that may allocate pool memory (which may also change the
    // set tables: the dense shapes are forgotten).
    void rebase();
    // The shape of set q when q is a computed dense set of 1..MAXDIM positions; nullptr
    // otherwise (the general path then applies).
    const DenseShape* denseShape(std::int32_t q) {
        if (q < 1) return nullptr;
        // A calc statement may change the data a derived set depends on: a set that is no
        // longer computed takes the general path, which computes it and forgets the shapes.
        if (calcMode && !setReady(q)) return nullptr;
        for (const DenseShape& shape : shapes)
            if (shape.set == q) return shape.dim > 0 ? &shape : nullptr;
        return newDenseShape(q);
    }
    bool setReady(std::int32_t q) const;
    // Looks set q's shape up and remembers it, also when not dense (the test is made once).
    const DenseShape* newDenseShape(std::int32_t q);
    std::array<DenseShape, 4> shapes{};
    std::size_t nextShape = 0;
    // Model mode: the coefficient programs of the plain loops' bodies.
    coefprog::Cache coefficients;
    // Whether the loop body after the GETNEXT at g is plain, `test` deciding it once per
    // code block.
    template <class Test>
    std::int32_t plainLoopKnown(std::int32_t g, Test test) {
        for (const auto& [at, plain] : plainLoops)
            if (at == g) return plain;
        auto& entry = plainLoops[nextPlainLoop];
        nextPlainLoop = (nextPlainLoop + 1) % plainLoops.size();
        entry = {g, test()};
        return entry.second;
    }
    std::array<std::pair<std::int32_t, std::int32_t>, 4> plainLoops{};
    std::size_t nextPlainLoop = 0;
    // Model mode: the sets' members by their bound positions, for loops nested in others.
    boundloop::MemberIndex boundMembers;

    // Ends the run with error number n (the first error wins).
    void fail(std::int32_t n);
    // Prints error 85 and ends the run with error number 100.
    void overflow();
    // " Unsupported function code: " and the opcode on the screen channel; error number 58.
    void unsupportedOp(std::int32_t op);
    // A failure inside a handler that should never happen: error number 9999.
    void internalError() { fail(XERR_INTERNAL); }

    // Pushes one entry; false (and the run ended on a full stack) when there is no room.
    bool push(double v, std::int32_t k = KIND_NUMBER, std::int32_t idx = -1, std::int32_t t = 0) {
        if (sp >= STACKSIZE) {
            overflow();
            return false;
        }
        // One read of sp: the stores below could otherwise be taken to change it.
        const std::int32_t i = ++sp;
        val[i] = v;
        kind[i] = k;
        index[i] = idx;
        tag[i] = t;
        return true;
    }
    void setNumber(std::int32_t i, double v) {
        val[i] = v;
        kind[i] = KIND_NUMBER;
        index[i] = -1;
    }
    void copyEntry(std::int32_t to, std::int32_t from) {
        val[to] = val[from];
        kind[to] = kind[from];
        index[to] = index[from];
        tag[to] = tag[from];
    }
    bool isString(std::int32_t i) const { return kind[i] == KIND_STRING; }
    // True when entry i may be read as a number; else the run ends with error number 4.
    bool needNumber(std::int32_t i) {
        if (kind[i] != KIND_STRING) return true;
        fail(XERR_STRING);
        return false;
    }
    // The base of the current procedure frame: the entry below the statement's own
    // (the call's last argument; 0 at depth 0).
    std::int32_t frameBase() const {
        return depth > 0 ? calls[static_cast<std::size_t>(depth)].argBase +
                               calls[static_cast<std::size_t>(depth)].nargs
                         : 0;
    }
    // The number of stack entries above the current procedure's arguments (sp at depth 0).
    std::int32_t stackAboveArgs() const { return sp - frameBase(); }

    // Deferred errors.
    bool hasDeferred() const { return deferred.count > 0; }
    // The largest tag among entries lo..hi.
    std::int32_t maxTag(std::int32_t lo, std::int32_t hi) const;
    // Notes error n on entry i (kind becomes KIND_ERROR) with the record's arguments already
    // filled, or ends the run with n when deferral is off. False when the run ended.
    bool defer(std::int32_t n, std::int32_t i, bool constant = true);
    // The arithmetic-error path: record integers 1 and 3 = ip, then defer on entry i.
    bool arithmeticError(std::int32_t i);
    // Ends the run with the deferred error that entry i carries.
    void raise(std::int32_t i);
    bool deferral = true;

    // Temporary blocks: a new block of n elements of `type` on the list (error 21 when
    // the list is full, 22 when memory is short); 0 when the run ended.
    std::int32_t newTemp(std::int32_t type, std::int32_t n);
    // A string entry holding `text`, pushed (push) or written over entry i (setString).
    bool pushString(std::string_view text);
    bool setString(std::int32_t i, std::string_view text);
    // The characters of string entry i (up to its NUL).
    std::string_view stringAt(std::int32_t i) const;
    // Releases block h when it is the newest temporary block.
    void releaseIfNewest(std::int32_t h);
    void releaseTemps();

    // Makes set or attribute `object` computed (RESOLVEOBJ) and re-bases the run; false
    // (error 51, record integer 2 = object) when it cannot be computed.
    bool computeObject(std::int32_t object);
    // The index positions that an element of set q takes (at least 1), q made computed;
    // 0 when it cannot be computed (the run ended). Model mode keeps the last sets asked
    // for: there a computed set stays computed for the run, and a set's positions are
    // fixed.
    std::int32_t elementDims(std::int32_t q) {
        if (!calcMode && q >= 1) {
            const auto& entry = elementSets[static_cast<std::size_t>(q) % elementSets.size()];
            if (entry.first == q) return entry.second;
        }
        return newElementDims(q);
    }
    std::int32_t newElementDims(std::int32_t q);
    std::array<std::pair<std::int32_t, std::int32_t>, 8> elementSets{};
    // After the variable table grew by n slots: re-base and shift variable references.
    void variablesGrew(std::int32_t n);
    // COMBINEKINDS over entries i..i+n-1; the result kind and index go into entry i.
    void combineKinds(std::int32_t i, std::int32_t n) {
        const std::int32_t h = state->VARSTATUS;
        const bool held = h >= 1 && h <= KSM_MAXHANDLES;
        combineKindsOver(&kind[i], &index[i], n, held ? blockPtr<std::int32_t>(pool, state, h) : nullptr,
                         held ? state->BLKSIZE[h] : 0, KIND_NUMBER, KIND_VARREF, KIND_VARDEP);
    }
    // The variable slot's value and status words.
    double variableValue(std::int32_t slot) const {
        if (slot < 1 || slot > state->VARCOUNT || state->VARVALUES < 1) return 0;
        return blockPtr<double>(pool, state, state->VARVALUES)[slot - 1];
    }
    std::int32_t variableStatus(std::int32_t slot) const {
        if (slot < 1 || slot > state->VARCOUNT || state->VARSTATUS < 1) return 0;
        return blockPtr<std::int32_t>(pool, state, state->VARSTATUS)[slot - 1];
    }

    // A jump whose operand word is at p; false when the run ended on an interrupt.
    bool jump(std::int32_t operandPos) {
        ip = operandPos + word(operandPos);
        jumped = true;
        return ++jumps <= POLLEVERY || pollAfterJumps();
    }
    // Every POLLEVERY jumps: the host's interrupt state, on the calling thread.
    bool pollAfterJumps();
    // Skips LINEMARK instructions after ip (recording each line); ip stays on the last
    // word skipped.
    void skipLineMarks();
    // The common ending of a declaration: skip LINEMARKs, empty the stack and continue
    // after the terminating ENDROW (skipRow) or at the next word.
    void endStatement(bool skipRow);
};

// Handlers shared by the files of the executor. Each runs the instruction at ctx.ip.
void runCoreOp(ExecContext& ctx, std::int32_t opcode);       // core_operations.cpp
// The instruction loop (core_operations.cpp): the core operations run in it, every other
// opcode through runOtherOp (executor.cpp), which is false when the run must stop.
void runInstructions(ExecContext& ctx);
bool runOtherOp(ExecContext& ctx, std::int32_t opcode);
bool runProcedureOp(ExecContext& ctx, std::int32_t opcode);  // procedures.cpp
bool runSetChangeOp(ExecContext& ctx, std::int32_t opcode);  // set_changes.cpp
bool runModelRowOp(ExecContext& ctx, std::int32_t opcode);   // model_statement_rows.cpp
bool runDomainOp(ExecContext& ctx, std::int32_t opcode);     // domain_declarations.cpp
// The assignment that a calc-mode ENDROW completes.
void storeAssignment(ExecContext& ctx);

// Whether a statement of such operations only may be walked in windows: each member's
// work stays with the member (no declarations, functions, set changes or procedures).
bool windowSafeOp(std::int32_t op);
// XECUTES_P with its arguments gathered; with a window (model mode) the run walks only
// that part of the statement's first loop.
void executeStatement(std::int32_t* pool, KSMTYPE* state, std::int32_t* code, const ExecArgs& args,
                      MemberWindow* window);

}  // namespace calc

extern "C" {
// Runs code words *first..*last of the current instruction-code block (see ExecArgs for
// the arguments); *errnum 0 on success.
void XECUTES_P(std::int32_t* pool, KSMTYPE* state, std::int32_t* code, std::int32_t* first,
               std::int32_t* last, std::int32_t* mode, std::int32_t* failed,
               std::int32_t* numdef, std::int64_t* markArray, std::int64_t* markList,
               std::int32_t* counter11, std::int32_t* counter12, std::int32_t* option,
               double* result, std::int32_t* counter15, std::int64_t* work0,
               std::int64_t* work1, std::int64_t* work2, std::int64_t* work3,
               std::int64_t* work4, std::int64_t* work5, std::int64_t* work6,
               std::int64_t* work7, std::int64_t* work8, std::int64_t* work9,
               std::int32_t* sourceLine, ERRSTATERECORD* record, std::int32_t* errnum);
// Merges new bounds into variable *variable's: status 0 done, 1 a bound's magnitude
// exceeds the engine's infinity, 2 the bounds conflict (nothing stored).
void SETVARBOUNDS(std::int32_t* pool, KSMTYPE* state, std::int32_t* variable, double* lower,
                  double* upper, std::int32_t* status);
// The position of the current instruction-code block in the pool.
void CODEBASE(KSMTYPE* state, std::int64_t* base);
// Adds *n to the index of every variable reference among entries 1..*sp above the
// scalar names.
void SHIFTSTACKVARS(std::int32_t* pool, KSMTYPE* state, const std::int32_t* kinds,
                    std::int32_t* indexes, const std::int32_t* sp, const std::int32_t* n);
}
