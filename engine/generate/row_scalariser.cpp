#include "engine/generate/row_scalariser.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/compiler/instruction_code.h"
#include "engine/core/accessors.h"
#include "engine/core/direct_members.h"
#include "numerics/page_prefault.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/core/set_dependencies.h"
#include "engine/core/set_tables.h"
#include "engine/core/timers.h"
#include "engine/core/host.h"
#include "engine/eval/coefficient_program.h"
#include "engine/eval/evaluator_support.h"
#include "numerics/distributions.h"
#include "numerics/division.h"
#include "numerics/inverse_and_rounding.h"
#include "numerics/language_arithmetic.h"
#include "engine/eval/value_services.h"
#include "engine/generate/bound_loops.h"
#include "engine/generate/dense_sets.h"
#include "engine/generate/scalar_code.h"
#include "engine/generate/scalar_store.h"
#include "engine/messages/message_format.h"

namespace rowscal {
namespace {

constexpr std::int32_t KIND_NUMBER = -16000;
constexpr std::int32_t KIND_TEXT = -16001;
constexpr std::int32_t KIND_UNKNOWN = -16003;
constexpr std::int32_t NO_INDEX = -2147483640;
constexpr std::int32_t NO_STAGE = 2147483640;
constexpr double GROWTH_LIMIT = 240000000.0;
constexpr double TINY = 1e-30;

std::int32_t intAt(std::int32_t* pool, const KSMTYPE* state, std::int32_t h, std::int64_t i) {
    if (h < 1 || h > KSM_MAXHANDLES || i < 1 || i > state->BLKSIZE[h]) return 0;
    return blockPtr<std::int32_t>(pool, state, h)[i - 1];
}

double dblAt(std::int32_t* pool, const KSMTYPE* state, std::int32_t h, std::int64_t i) {
    if (h < 1 || h > KSM_MAXHANDLES || i < 1 || i > state->BLKSIZE[h]) return 0;
    return blockPtr<double>(pool, state, h)[i - 1];
}

// Opcodes that never belong to a generated row.
constexpr bool refusedOp(std::int32_t op, Variant variant) {
    if (op < -63 || op > 332) return true;
    if (op == -61 || op == -60 || (op >= -57 && op <= -18) || op == 12 || op == 14) return true;
    const std::pair<std::int32_t, std::int32_t> ranges[] = {
        {16, 20},   {23, 30},   {46, 50},   {85, 94},   {96, 106},  {127, 160},
        {163, 170}, {243, 249}, {253, 279}, {289, 295}, {300, 329}};
    for (const auto& range : ranges)
        if (op >= range.first && op <= range.second) return true;
    if (variant == Variant::Store && ((op >= OP_PSMSTPDF && op <= OP_PSMSTCDF) || op == OP_RLMTD))
        return true;
    return false;
}

// The same as tables over -63..332, one per variant: asked once per instruction (codes
// outside the range are refused).
template <Variant V>
constexpr auto REFUSED = [] {
    std::array<bool, 332 + 63 + 1> table{};
    for (std::int32_t op = -63; op <= 332; ++op) table[static_cast<std::size_t>(op + 63)] = refusedOp(op, V);
    return table;
}();
// The walk's loop takes these without asking.
static_assert([] {
    for (const std::int32_t op : {OP_GETNEXT, OP_GOTO, OP_LINEMARK, OP_BEGSUBSCR})
        if (refusedOp(op, Variant::Store) || refusedOp(op, Variant::OwnArrays)) return false;
    return true;
}());


// Instruction lengths by code, looked up once: the walk asks for one at every step. 1 to 3
// a fixed length, 0 an invalid code, -2 an inline number, -1 a length the operands give.
const std::array<std::int8_t, NUMOPCODES>& lengthTable() {
    static const std::array<std::int8_t, NUMOPCODES> table = [] {
        std::array<std::int8_t, NUMOPCODES> t{};
        for (std::int32_t c = OPCODE_MIN; c <= OPCODE_MAX; ++c) {
            std::int8_t n = -1;
            switch (codeLayout(c)) {
            case CodeLayout::Invalid: n = 0; break;
            case CodeLayout::Plain: n = 1; break;
            case CodeLayout::OneInt: n = 2; break;
            case CodeLayout::Attribute: n = 3; break;
            case CodeLayout::Number: n = -2; break;
            default: break;
            }
            t[static_cast<std::size_t>(c - OPCODE_MIN)] = n;
        }
        return t;
    }();
    return table;
}

// instructionLength, with the fixed layouts answered here.
std::int32_t lengthAt(const std::int32_t* code, std::int32_t end, std::int32_t p,
                      std::int32_t wordsPerDbl) {
    if (p < 1 || p > end) return 0;
    const std::int32_t op = code[p - 1];
    if (op < OPCODE_MIN || op > OPCODE_MAX) return 0;
    const auto fits = [&](std::int64_t len) -> std::int32_t {
        return (len >= 1 && p + len - 1 <= end) ? static_cast<std::int32_t>(len) : 0;
    };
    const std::int32_t n = lengthTable()[static_cast<std::size_t>(op - OPCODE_MIN)];
    if (n == 1) return 1;
    if (n > 1) return fits(n);
    if (n == 0) return 0;
    if (n == -2) return wordsPerDbl < 0 ? 0 : fits(1 + std::int64_t{wordsPerDbl});
    return instructionLength(std::span<const std::int32_t>(code, static_cast<std::size_t>(end)), p,
                             wordsPerDbl);
}

// Simple operations: opcode, the code written, arguments (-1: the operand word counts them).
struct Simple {
    std::int32_t op, code, args;
};
constexpr Simple SIMPLE[] = {
    {OP_ADD, scode::PLUS, 2},          {OP_SUB, scode::MINUS, 2},
    {OP_MUL, scode::MULTIPLY, 2},      {OP_DIV, scode::DIVIDE, 2},
    {OP_POW, scode::POWER, 2},         {OP_POWFN, scode::POWER, 2},
    {OP_SIGNPOWER, scode::EP_SIGNPOWER, 2},
    {OP_CMPEQ, scode::EQUAL, 2},       {OP_CMPNE, scode::NOTEQUAL, 2},
    {OP_CMPLE, scode::LTOREQ, 2},      {OP_CMPGE, scode::GTOREQ, 2},
    {OP_CMPLT, scode::LTHAN, 2},       {OP_CMPGT, scode::GTHAN, 2},
    {OP_AND, scode::AND, 2},           {OP_OR, scode::OR, 2},
    {OP_NEGATE, scode::NEGATE, 1},     {OP_NOT, scode::NOT, 1},
    {OP_ABS, scode::ABS, 1},           {OP_SIN, scode::SIN, 1},
    {OP_COS, scode::COS, 1},           {OP_TAN, scode::TAN, 1},
    {OP_ATAN, scode::ATAN, 1},         {OP_ASIN, scode::ASIN, 1},
    {OP_ACOS, scode::ACOS, 1},         {OP_SINH, scode::SINH, 1},
    {OP_COSH, scode::COSH, 1},         {OP_TANH, scode::TANH, 1},
    {OP_ASINH, scode::ASINH, 1},       {OP_ACOSH, scode::ACOSH, 1},
    {OP_ATANH, scode::ATANH, 1},       {OP_LOG, scode::LN, 1},
    {OP_LOG10, scode::LOG10, 1},       {OP_EXP, scode::EXP, 1},
    {OP_SQRT, scode::SQRT, 1},         {OP_SQR, scode::SQR, 1},
    {OP_SIGN, scode::SIGN, 1},         {OP_FLOOR, scode::FLOOR, 1},
    {OP_INT, scode::INT, 1},           {OP_MOD, scode::MOD, 2},
    {OP_ATAN2, scode::ATAN2, 2},       {OP_LOGB, scode::LOGB, 2},
    {OP_ROUND, scode::EP_ROUND, 2},    {OP_ROUNDUP, scode::EP_ROUNDUP, 2},
    {OP_ROUNDDOWN, scode::EP_ROUNDDOWN, 2},
    {OP_PI, scode::PI_, 0},            {OP_IF, scode::IF, 3},
    {OP_WRAP, scode::WRAP, 2},         {OP_FPA, scode::FPA, 2},
    {OP_FPL, scode::FPL, 2},           {OP_PSN, scode::PSN, 1},
    {OP_PSL, scode::PSL, 1},           {OP_PBN, scode::EP_PBN, 3},
    {OP_PEL, scode::PEL, 2},           {OP_PEB, scode::PEB, 2},
    {OP_PPS, scode::PPS, 2},           {OP_PPL, scode::PPL, 2},
    {OP_PTD, scode::PTD, 2},           {OP_PCX, scode::PCX, 2},
    {OP_PFS, scode::PFS, 3},           {OP_PFD, scode::PFD, 3},
    {OP_PHG, scode::PHG, 4},           {OP_LGM, scode::LGM, 1},
    {OP_RAND, scode::RAND, 1},         {OP_USER, scode::USER, -1},
    {OP_SMAX, scode::MAX, -1},         {OP_SMIN, scode::MIN, -1},
    {OP_MULTINV, scode::MULTINV, -1},  {OP_NORMSINV, scode::NORMSINV, 1},
    {OP_NORMSDENS, scode::NORMSDENS, 1}, {OP_NORMINV, scode::NORMINV, 3},
    {OP_TRIAINV, scode::TRIAINV, 4},   {OP_EXPOINV, scode::EXPOINV, 2},
    {OP_UNIFINV, scode::UNIFINV, 3},   {OP_LMTD, scode::EP_LMTD, 2},
    {OP_RLMTD, scode::EP_RLMTD, 2},
};

constexpr auto SIMPLE_INDEX = [] {
    std::array<std::int16_t, 333> index{};
    index.fill(-1);
    for (std::size_t i = 0; i < std::size(SIMPLE); ++i)
        index[static_cast<std::size_t>(SIMPLE[i].op)] = static_cast<std::int16_t>(i);
    return index;
}();

const Simple* simpleOp(std::int32_t op) {
    if (op < 0 || op >= static_cast<std::int32_t>(SIMPLE_INDEX.size())) return nullptr;
    const std::int16_t i = SIMPLE_INDEX[static_cast<std::size_t>(op)];
    return i < 0 ? nullptr : &SIMPLE[i];
}

// Distribution families in opcode order: density, inverse and distribution codes, the
// arguments (parameters and the point) and the family's type.
struct Family {
    std::int32_t pdf, inv, cdf, args, type;
};
constexpr Family FAMILIES[] = {
    {scode::EP_BTDENS, scode::EP_PBTINV, scode::EP_PBT, 3, 801},
    {scode::EP_CCDENS, scode::EP_PCCINV, scode::EP_PCC, 3, 802},
    {scode::EP_CXDENS, scode::EP_PCXINV, scode::PCX, 2, 803},
    {scode::EP_EXPDENS, scode::EP_EXPNINV, scode::EP_EXPN, 2, 804},
    {scode::EP_FDENS, scode::EP_PFDINV, scode::PFD, 3, 805},
    {scode::EP_GADENS, scode::EP_PGAINV, scode::EP_PGA, 3, 806},
    {scode::EP_GUDENS, scode::EP_PGUINV, scode::EP_PGU, 3, 807},
    {scode::EP_LADENS, scode::EP_PLAINV, scode::EP_PLA, 3, 808},
    {scode::EP_LGTDENS, scode::EP_LGTINV, scode::EP_LGT, 3, 810},
    // The lognormal density has a code of its own, apart from its distribution function.
    {scode::EP_LGNMDENS, scode::EP_LGNMINV, scode::EP_LGNM, 3, 809},
    {scode::EP_NRMDENS, scode::EP_NRMINV, scode::EP_NRM, 3, 811},
    {scode::EP_PTDENS, scode::EP_PPTINV, scode::EP_PPT, 3, 812},
    {scode::EP_TDENS, scode::EP_PTDINV, scode::PTD, 2, 814},
    {scode::EP_TRIADENS, scode::EP_TRIANINV, scode::EP_TRIAN, 4, 815},
    {scode::EP_UNIFDENS, scode::EP_UNIFMINV, scode::EP_UNIFM, 3, 816},
    {scode::EP_WBDENS, scode::EP_PWBINV, scode::EP_PWB, 3, 817},
    {scode::EP_BNDENS, scode::EP_PBNINV, scode::PBN, 3, 701},
    {scode::EP_GEDENS, scode::EP_PGEINV, scode::EP_PGE, 2, 705},
    {scode::EP_HGDENS, scode::EP_PHGINV, scode::PHG, 4, 708},
    {scode::EP_LGDENS, scode::EP_PLGINV, scode::EP_PLG, 2, 707},
    {scode::EP_NGBNDENS, scode::EP_NGBNINV, scode::EP_NGBN, 3, 704},
    {scode::EP_PSDENS, scode::EP_PPSINV, scode::PPS, 2, 706},
};
constexpr Family BETABINOMIAL{scode::EP_BBDENS, scode::EP_PBBINV, scode::EP_PBB, 4, 819};
constexpr Family STABLE{scode::EP_PSSDENS, scode::EP_SSINV, scode::EP_PSS, 2, 820};

// Family of a distribution opcode and its function: 1 density, 2 distribution, 3 inverse.
bool familyOf(std::int32_t op, Family& f, std::int32_t& fn) {
    constexpr std::int32_t count = static_cast<std::int32_t>(std::size(FAMILIES));
    if (op >= OP_PBETAPDF && op < OP_PBETAPDF + count) {
        f = FAMILIES[op - OP_PBETAPDF];
        fn = 1;
    } else if (op >= OP_PBETAINV && op < OP_PBETAINV + count) {
        f = FAMILIES[op - OP_PBETAINV];
        fn = 3;
    } else if (op >= OP_PBETACDF && op < OP_PBETACDF + count) {
        f = FAMILIES[op - OP_PBETACDF];
        fn = 2;
    } else if (op >= OP_PBTBNPDF && op <= OP_PBTBNCDF) {
        f = BETABINOMIAL;
        fn = op == OP_PBTBNPDF ? 1 : (op == OP_PBTBNINV ? 3 : 2);
    } else if (op >= OP_PSMSTPDF && op <= OP_PSMSTCDF) {
        f = STABLE;
        fn = op == OP_PSMSTPDF ? 1 : (op == OP_PSMSTINV ? 3 : 2);
    } else {
        return false;
    }
    return true;
}

std::int32_t writtenCode(const Family& f, std::int32_t fn) {
    return fn == 1 ? f.pdf : (fn == 3 ? f.inv : f.cdf);
}

struct LoopRec {
    std::int32_t set = 0, end = 0, step = 0, pos = 0, count = 0;
    std::int32_t firstPos = 0, member = 0;  // its first frame entry; the member it stands on
    // Positions bound by enclosing loops: the agreeing members, each going on at `resume`
    // after the binding's condition block.
    bool bounded = false;
    std::span<const std::int32_t> bound;
    std::size_t boundAt = 0;
    std::int32_t resume = 0, line = 0;
};

// A loop at a split row's own level that the ranges share out: the members of it one
// range walks (none when to < from), and where the loop began and ended in the words and
// constants that range wrote.
struct SplitLoop {
    std::int32_t setupIp = 0, count = 0, from = 1, to = 0;
    std::int32_t entryWords = -1, entryNums = 0, exitWords = -1, exitNums = 0;
};

// One range walk of a split row. The walk state at every member of a shared loop must be
// the state at its first member, or the ranges would not join. The range keeps its words
// from the entry of loop firstKept (from the row's start for -1) to the exit of loop
// lastKept (to the row's end for loops.size()): any other loop at the row's level is
// walked over its members only there, and over none elsewhere.
struct SplitWindow {
    std::vector<SplitLoop> loops;
    const std::int32_t* words = nullptr;
    const std::int32_t* nums = nullptr;
    std::int32_t next = 0;   // shared loops met so far
    std::int32_t open = -1;  // the shared loop being walked
    std::int32_t firstKept = -1, lastKept = 0;
    std::int32_t sp = 0, depth = 0, nframe = 0;
    std::size_t sections = 0, slots = 0;
    bool broken = false;
};

class Walker {
public:
    Walker(std::int32_t* pool, KSMTYPE* state, RowSink& sink, Variant variant, bool mayResolve,
           RowResult& out)
        : pool_(pool), state_(state), sink_(sink), variant_(variant), mayResolve_(mayResolve),
          out_(&out) {
        val_[0] = 0.0;
        kind_[0] = 0;
        ref_[0] = 0;
    }

    std::int32_t run(std::int32_t codestart, std::span<const std::int32_t> frame);
    // The next row of a run walked by this one walker: the state a new walker starts
    // with, but the lists keep their room, and the dense sets' shapes are kept, as no set
    // is computed between the rows (mayResolve false).
    void nextRow(RowResult& out) {
        out_ = &out;
        val_[0] = 0.0;
        kind_[0] = 0;
        ref_[0] = 0;
        sp_ = 0;
        if (loopsUsed_) {
            loops_.fill(LoopRec{});
            frame_.fill(0);
            loopsUsed_ = false;
        } else {
            std::fill_n(frame_.begin(), static_cast<std::size_t>(nframe_) + 1, 0);
        }
        nloops_ = nframe_ = depth_ = npending_ = 0;
        slots_.clear();
        sections_.clear();
        written_.clear();
        keepShapes_ = true;
    }
    void window(SplitWindow* w) { split_ = w; }
    void memberIndex(boundloop::MemberIndex* index) { boundMembers_ = index; }

private:
    std::int32_t* pool_;
    KSMTYPE* state_;
    RowSink& sink_;
    Variant variant_;
    bool mayResolve_;
    RowResult* out_;
    const bool reserves_ = sink_.reserves();
    const RowSink::Lists lists_ = sink_.lists();

    std::int32_t room() { return reserves_ ? sink_.reserve(out_->trace) : OK; }

    void putWord(std::int32_t w) {
        if (lists_.words != nullptr)
            lists_.words->push_back(w);
        else
            sink_.word(w);
    }
    bool where(std::int32_t& words, std::int32_t& nums) const {
        if (lists_.words == nullptr) return sink_.position(words, nums);
        words = static_cast<std::int32_t>(lists_.words->size());
        nums = static_cast<std::int32_t>(lists_.nums->size());
        return true;
    }
    void rewindTo(std::int32_t words, std::int32_t nums) {
        if (lists_.words == nullptr) return sink_.rewind(words, nums);
        lists_.words->resize(static_cast<std::size_t>(words));
        lists_.nums->resize(static_cast<std::size_t>(nums));
    }

    const std::int32_t* code_ = nullptr;
    std::int32_t codeLen_ = 0;
    std::int32_t ip_ = 0;

    // Entries above the top are written by push before they are read; only the empty
    // stack's slot is set, so that a row does not begin by clearing 8 KB.
    std::array<double, MAXSTACK + 1> val_;
    std::array<std::int32_t, MAXSTACK + 1> kind_;
    std::array<std::int32_t, MAXSTACK + 1> ref_;  // text slot or variable
    std::int32_t sp_ = 0;

    std::array<LoopRec, MAXLOOPS + 1> loops_{};
    std::int32_t nloops_ = 0;
    bool loopsUsed_ = false;   // a loop was opened since the last nextRow
    bool keepShapes_ = false;  // the shapes stay valid at the next loadCode
    std::array<std::int32_t, MAXFRAME + 1> frame_{};
    std::int32_t nframe_ = 0;
    std::vector<std::string> slots_;

    std::int32_t depth_ = 0;
    // Each open folded section: the stack depth at its start, and whether it is a section
    // not to be generated, whose values are written when emitting resumes.
    struct Section {
        std::int32_t sp;
        bool notGenerated;
        bool subscript = false;
    };
    std::vector<Section> sections_;
    SplitWindow* split_ = nullptr;
    boundloop::MemberIndex* boundMembers_ = nullptr;
    const bool* refused_ = (variant_ == Variant::Store ? REFUSED<Variant::Store> : REFUSED<Variant::OwnArrays>).data();
    const std::int8_t* lengths_ = lengthTable().data();

    // Inside a shared loop of a split row, at its own level.
    bool inSplitLoop() const { return split_ != nullptr && split_->open >= 0 && nloops_ == 1; }
    void splitSetup(LoopRec& rec, std::int32_t n);
    std::int32_t openLoopSlot(std::int32_t e, std::int32_t q, std::int32_t dim) const;
    std::int32_t openLoopSlotAt(std::int32_t e, std::int32_t q, std::int32_t dim, const double* values) const;
    void bind(LoopRec& rec, std::int32_t entries);
    void filter(LoopRec& rec, std::int32_t entries, bool primitive);

    void loadCode() {
        code_ = blockPtr<std::int32_t>(pool_, state_, state_->CODEBLOCK);
        codeLen_ = static_cast<std::int32_t>(
            std::min<std::int64_t>(state_->NUMINS, state_->BLKSIZE[state_->CODEBLOCK]));
        // Also after a set was computed: the set tables may have changed.
        if (!keepShapes_) {
            for (DenseShape& shape : shapes_) shape.set = 0;
            for (SubscriptForm& form : forms_) form.code = nullptr;
        }
        keepShapes_ = false;
        // Rows without a loop of their own never look a program up.
        if (programsUsed_) {
            programs_.clear();
            programsUsed_ = false;
        }
        valuesRead_ = false;
    }
    coefprog::Cache programs_;
    bool programsUsed_ = false;
    // The variables' values, read when a program first needs them after loadCode.
    coefprog::Values values_;
    bool valuesRead_ = false;
    void readValues() {
        values_ = {};
        const KSMTYPE& s = *state_;
        if (s.VARSTATUS >= 1 && s.VARSTATUS <= KSM_MAXHANDLES && s.VARVALUES >= 1 && s.VARVALUES <= KSM_MAXHANDLES) {
            values_.status = blockPtr<std::int32_t>(pool_, state_, s.VARSTATUS);
            values_.value = blockPtr<double>(pool_, state_, s.VARVALUES);
            values_.count = static_cast<std::int32_t>(std::min<std::int64_t>(
                s.VARCOUNT, std::min(s.BLKSIZE[s.VARSTATUS], s.BLKSIZE[s.VARVALUES])));
        }
        valuesRead_ = true;
    }
    bool runProgram();
    // Where a coefficient program may begin: a word is met again only in a loop, and a
    // stochastic model's stages are left to the walk. A subscript's few index values are
    // worked out as cheaply as they are.
    bool programmable() const {
        return nloops_ > 0 && state_->GENSTATE < 0 && (!folding() || !sections_.back().subscript);
    }
    // Set q's shape when it is a computed dense set, else nullptr.
    std::array<DenseShape, 4> shapes_{};
    std::size_t nextShape_ = 0;
    const DenseShape* dense(std::int32_t q) {
        for (const DenseShape& shape : shapes_)
            if (shape.set == q) return shape.dim > 0 ? &shape : nullptr;
        DenseShape& shape = shapes_[nextShape_];
        nextShape_ = (nextShape_ + 1) % shapes_.size();
        shape = denseShapeOf(pool_, state_, q);
        return shape.dim > 0 ? &shape : nullptr;
    }
    std::int32_t at(std::int32_t p) const { return p >= 1 && p <= codeLen_ ? code_[p - 1] : 99999; }
    bool folding() const { return depth_ > 0; }

    std::int32_t numeric() {
        out_->arg1 = out_->arg3 = ip_;
        out_->argsSet = true;
        return NUMERIC;
    }
    std::int32_t push(double v, std::int32_t kind = KIND_NUMBER, std::int32_t ref = 0) {
        if (sp_ >= MAXSTACK) return STACK_FULL;
        ++sp_;
        val_[sp_] = v;
        kind_[sp_] = kind;
        ref_[sp_] = ref;
        return OK;
    }
    // The constants just written, each one PUSHNUM and its operand: an operation on
    // constants only is folded into one, so that a coefficient worked out from indices
    // and data costs what a data coefficient costs.
    struct Written {
        std::int32_t words0, nums0, words1;
        double value;
    };
    std::vector<Written> written_;
    void forgetWritten() { written_.clear(); }
    std::int32_t emitNumber(double x) {
        if (lists_.words != nullptr) {
            std::vector<std::int32_t>& words = *lists_.words;
            std::vector<double>& nums = *lists_.nums;
            const auto words0 = static_cast<std::int32_t>(words.size());
            const auto nums0 = static_cast<std::int32_t>(nums.size());
            nums.push_back(x);
            words.push_back(scode::PUSHNUM);
            words.push_back(nums0 + 1 + lists_.numBase);
            if (written_.capacity() == 0) written_.reserve(16);
            written_.push_back(Written{words0, nums0, words0 + 2, x});
            return OK;
        }
        Written w{};
        const bool tracked = where(w.words0, w.nums0);
        putWord(scode::PUSHNUM);
        const std::int32_t st = sink_.number(x);
        std::int32_t nums = 0;
        if (tracked && st == OK && where(w.words1, nums)) {
            w.value = x;
            // A row of a few terms would otherwise grow the list several times.
            if (written_.capacity() == 0) written_.reserve(16);
            written_.push_back(w);
        }
        return st;
    }
    bool foldWritten(std::int32_t code, std::int32_t n, std::int32_t& st);
    // The newest constants of the row, not yet written: a coefficient worked out from
    // indices is folded here without writing and taking back each of its parts. They are
    // written, oldest first, before anything else is.
    static constexpr std::int32_t MAXPENDING = 4;
    std::array<double, MAXPENDING> pending_{};
    std::int32_t npending_ = 0;
    // Leaves the room a step may write in, as at its start.
    std::int32_t flushPending() {
        for (std::int32_t i = 0; i < npending_; ++i) {
            if (const std::int32_t st = room()) return st;
            if (const std::int32_t st = emitNumber(pending_[static_cast<std::size_t>(i)])) return st;
        }
        npending_ = 0;
        return room();
    }
    std::int32_t pend(double x) {
        if (npending_ == MAXPENDING)
            if (const std::int32_t st = flushPending()) return st;
        pending_[static_cast<std::size_t>(npending_++)] = x;
        return OK;
    }
    // Whether op leaves the unwritten constants as they are: it pushes one, writes nothing
    // (a subscript is worked out on the stack), or is an operation on the newest of them or
    // on the stack. A variable's push, and a distribution written as such, write them first
    // themselves.
    bool keepsPending(std::int32_t op) const {
        switch (op) {
        case OP_PUSHN: case OP_PUSHX: case OP_PUSHZ: case OP_LINEMARK: case OP_PUSHV: case OP_PUSHS:
        case OP_BEGSUBSCR:
            return true;
        case OP_ENDSUBSCR:
            return !sections_.empty() && !sections_.back().notGenerated;
        default: {
            const Simple* s = simpleOp(op);
            return s != nullptr && s->args >= 1 && (folding() || s->args <= npending_);
        }
        }
    }
    bool foldPending(std::int32_t code, std::int32_t n, std::int32_t& st);
    // A number result: pushed while folding, kept to be written otherwise.
    std::int32_t result(double x) { return folding() ? push(x) : pend(x); }
    void dropText(std::int32_t i) {
        if (kind_[i] == KIND_TEXT && ref_[i] == static_cast<std::int32_t>(slots_.size()))
            slots_.pop_back();
    }
    // The top n entries as numbers (args[0] deepest); they are popped.
    std::int32_t numbers(std::int32_t n, double* args);
    std::int32_t newSlot(std::string text, std::int32_t& slot) {
        if (static_cast<std::int32_t>(slots_.size()) >= MAXSLOTS) return NO_MEMORY;
        slots_.push_back(std::move(text));
        slot = static_cast<std::int32_t>(slots_.size());
        return OK;
    }
    std::int32_t setReady(std::int32_t q);
    std::int32_t setDim(std::int32_t q) const {
        return intAt(pool_, state_, state_->SETPARENTSTART, q + 1) -
               intAt(pool_, state_, state_->SETPARENTSTART, q);
    }
    std::int32_t variable(std::int32_t v);
    std::int32_t writeVariable(std::int32_t v);
    std::int32_t step(bool& done);
    bool quick(std::int32_t& st);
    std::int32_t pushSubscripted(std::int32_t e, std::int32_t q, bool& failed);
    bool frameSubscript(std::int32_t& st);
    // A subscript's words read once for every row of its statement: the frame entry or
    // constant of each index, and the attribute and set after them. k = 0: not such a
    // subscript; k < 0: too long to keep, read each time.
    static constexpr std::int32_t MAXFORM = 8;
    struct SubscriptForm {
        // The rest is filled when code is set: a walker made for one row clears little.
        const std::int32_t* code = nullptr;
        std::int32_t codeLen, ip;
        std::int32_t k, end, e, q;
        std::array<std::int32_t, MAXFORM> frameAt;  // NOT_FRAME: the constant
        std::array<double, MAXFORM> constant;
    };
    static constexpr std::int32_t NOT_FRAME = std::numeric_limits<std::int32_t>::min();
    std::array<SubscriptForm, 32> forms_;
    const SubscriptForm& subscriptForm();
    std::int32_t readSubscript(std::span<double> values, std::int32_t& end) const;
    bool subscriptValue(std::int32_t k, std::int32_t end, std::int32_t e, std::int32_t q, const double* values,
                        std::int32_t& st);
    std::int32_t setup(std::int32_t q);
    std::int32_t getNext(std::int32_t operandPos);
    std::int32_t popSet();
    std::int32_t combine(std::int32_t c);
    std::int32_t memberTest(std::int32_t op, std::int32_t q);
    std::int32_t dates(std::int32_t op);
    std::int32_t operation(std::int32_t op);
    std::int32_t foldSimple(std::int32_t op, std::int32_t n);
    std::int32_t foldDistribution(const Family& f, std::int32_t fn, std::int32_t op);
    std::int32_t closeSection();
};

std::int32_t Walker::numbers(std::int32_t n, double* args) {
    if (sp_ < n) return BAD_CODE;
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int32_t e = sp_ - n + 1 + i;
        if (kind_[e] == KIND_TEXT) return NOT_NUMBER;
        if (kind_[e] == KIND_UNKNOWN) {
            // Generation cannot decide on a value that only the solve will give.
            out_->arg1 = out_->arg3 = ip_;
            out_->arg2 = ref_[e];
            out_->argsSet = true;
            return NOT_NUMBER;
        }
        args[i] = val_[e];
    }
    sp_ -= n;
    return OK;
}

std::int32_t Walker::setReady(std::int32_t q) {
    if (q < 1 || q > state_->NUMSETS) return NO_MEMORY;
    if (intAt(pool_, state_, state_->SETREADY, q) >= 1) return OK;
    if (!mayResolve_) return NEEDS_SET;
    std::int32_t st = 0;
    RESOLVEOBJ(pool_, state_, &q, &st);
    loadCode();  // the pool may have moved
    return st == 0 ? OK : NO_MEMORY;
}

std::int32_t Walker::writeVariable(std::int32_t v) {
    const KSMTYPE& s = *state_;
    const std::int32_t col = intAt(pool_, state_, s.VARCOLPOS, v);
    if (s.GENSTATE >= 0 && col > s.COLCOUNT + s.GENBASE - s.RNDVARCOUNT) {
        putWord(scode::PUSHRNDV);
        putWord(s.RNDVARCOUNT + col - s.GENBASE - s.COLCOUNT - 1);
        out_->rndflag = 1;
    } else {
        putWord(scode::PUSHVAR);
        putWord(col - s.GENBASE - 1);
    }
    return OK;
}

std::int32_t Walker::variable(std::int32_t v) {
    if (v < 1 || v > state_->VARCOUNT) return result(0);
    const std::int32_t s = intAt(pool_, state_, state_->VARSTATUS, v);
    const double x = s >= 4 ? dblAt(pool_, state_, state_->VARVALUES, v) : 0.0;
    if (state_->GENSTATE >= 0) {
        std::int32_t g = intAt(pool_, state_, state_->VARSTAGE, v);
        if (g < 0) g = ~g;
        if (g != NO_STAGE) out_->stage = std::max(out_->stage, g);
    }
    if (folding()) return s < 4 ? push(0.0, KIND_UNKNOWN, v) : push(x);
    if (s >= 4) return pend(x);
    if (npending_ > 0)
        if (const std::int32_t st = flushPending()) return st;
    return writeVariable(v);
}

std::int32_t Walker::setup(std::int32_t q) {
    if (const std::int32_t st = setReady(q)) return st;
    if (nloops_ >= MAXLOOPS) return LOOPS_FULL;
    const std::int32_t n = intAt(pool_, state_, state_->SETCOUNT, q);
    const std::int32_t dim = setDim(q);
    LoopRec rec;
    rec.set = q;
    if (dim < 1) {
        rec.pos = 0;
        rec.step = -1;
        rec.end = n;
    } else {
        rec.pos = intAt(pool_, state_, state_->SETMEMBERSTART, q) - dim;
        rec.step = dim;
        rec.end = rec.pos + n * dim;
    }
    if (n < 1) rec.end -= 1;
    const std::int32_t entries = std::max(dim, 1);
    if (nframe_ + entries > MAXFRAME) return FRAME_LONG;
    rec.firstPos = nframe_ + 1;
    if (boundMembers_ != nullptr) bind(rec, entries);
    // A row walked in member ranges keeps its loops whole.
    if (boundMembers_ != nullptr && !rec.bounded && split_ == nullptr) filter(rec, entries, dim < 1);
    if (split_ != nullptr && nloops_ == 0) splitSetup(rec, n);
    loops_[++nloops_] = rec;
    loopsUsed_ = true;
    for (std::int32_t i = 0; i < entries; ++i) frame_[++nframe_] = NO_INDEX;
    return OK;
}

// A loop whose positions enclosing loops bind walks the agreeing members only.
void Walker::bind(LoopRec& rec, std::int32_t entries) {
    boundloop::Binding b;
    if (!boundloop::readBinding(code_, codeLen_, ip_ + 2, nframe_ + 1, entries, b)) return;
    std::array<std::int32_t, boundloop::MAXBOUND> values{};
    for (std::int32_t k = 0; k < b.count; ++k)
        values[static_cast<std::size_t>(k)] = frame_[static_cast<std::size_t>(b.outer[static_cast<std::size_t>(k)])];
    rec.bound = boundMembers_->members(pool_, state_, rec.set, b, values.data());
    rec.boundAt = 0;
    rec.resume = b.resume;
    rec.line = b.line;
    rec.bounded = true;
}

// A loop whose condition reads only index values and constants walks the members it
// admits at the enclosing values, worked out once for them.
void Walker::filter(LoopRec& rec, std::int32_t entries, bool primitive) {
    boundloop::Filter f;
    if (!boundloop::readFilter(state_, code_, codeLen_, ip_ + 2, nframe_ + 1, entries, f)) return;
    f.primitive = primitive;
    if (!boundMembers_->admitted(pool_, state_, rec.set, f, frame_.data(), rec.bound)) return;
    rec.boundAt = 0;
    rec.resume = f.resume;
    rec.line = f.line;
    rec.bounded = true;
}

// The slot of attribute e of the member of derived set q that the top dim stack entries
// name, when an open loop over q stands on that member: no look-up is needed. 0 otherwise.
std::int32_t Walker::openLoopSlot(std::int32_t e, std::int32_t q, std::int32_t dim) const {
    if (e < 1 || sp_ < dim) return 0;
    for (std::int32_t i = sp_ - dim + 1; i <= sp_; ++i)
        if (kind_[i] != KIND_NUMBER) return 0;
    return openLoopSlotAt(e, q, dim, val_.data() + sp_ - dim + 1);
}

// The same for the index values values[0..dim-1].
std::int32_t Walker::openLoopSlotAt(std::int32_t e, std::int32_t q, std::int32_t dim, const double* values) const {
    if (e < 1) return 0;
    for (std::int32_t k = nloops_; k >= 1; --k) {
        const LoopRec& rec = loops_[static_cast<std::size_t>(k)];
        if (rec.set != q || rec.step != dim || rec.member < 1) continue;
        for (std::int32_t j = 0; j < dim; ++j) {
            const std::int32_t v = frame_[static_cast<std::size_t>(rec.firstPos + j)];
            if (v < 1 || values[j] != static_cast<double>(v)) return 0;
        }
        return memberSlot(pool_, state_, q, rec.member, e);
    }
    return 0;
}

void Walker::splitSetup(LoopRec& rec, std::int32_t n) {
    SplitWindow& w = *split_;
    const auto shared = static_cast<std::int32_t>(w.loops.size());
    rec.bounded = false;
    if (w.next < shared && ip_ == w.loops[static_cast<std::size_t>(w.next)].setupIp) {
        SplitLoop& l = w.loops[static_cast<std::size_t>(w.next)];
        w.open = w.next++;
        if (folding() || n != l.count) w.broken = true;
        const std::int32_t stride = std::abs(rec.step), first = rec.pos;
        if (l.to < l.from) {
            rec.end = rec.pos;
        } else {
            rec.pos = first + (l.from - 1) * stride;
            rec.end = first + l.to * stride;
        }
        l.entryWords = *w.words;
        l.entryNums = *w.nums;
        forgetWritten();  // the ranges' words are copied apart here
        w.sp = sp_;
        w.depth = depth_;
        w.sections = sections_.size();
        w.slots = slots_.size();
        w.nframe = nframe_ + std::max(stride, 1);
        return;
    }
    const bool kept = w.next > w.firstKept && (w.lastKept >= shared || w.next <= w.lastKept);
    if (!kept) rec.end = rec.pos;
}

std::int32_t Walker::getNext(std::int32_t operandPos) {
    if (nloops_ < 1) return BAD_CODE;
    // Nothing is folded across members: a row walked whole and one walked in member
    // ranges are written alike.
    forgetWritten();
    LoopRec& rec = loops_[nloops_];
    if (inSplitLoop()) {
        SplitWindow& w = *split_;
        if (sp_ != w.sp || depth_ != w.depth || sections_.size() != w.sections ||
            slots_.size() != w.slots || nframe_ != w.nframe)
            w.broken = true;
    }
    std::int32_t member = 0;
    if (rec.bounded) {
        member = rec.boundAt < rec.bound.size() ? rec.bound[rec.boundAt++] : 0;
    } else {
        rec.pos += std::abs(rec.step);
    }
    if (rec.bounded ? member == 0 : rec.pos > rec.end) {
        if (inSplitLoop()) {
            SplitLoop& l = split_->loops[static_cast<std::size_t>(split_->open)];
            l.exitWords = *split_->words;
            l.exitNums = *split_->nums;
            split_->open = -1;
            forgetWritten();
        }
        ip_ = operandPos + at(operandPos);
        return OK;
    }
    if (rec.step < 0) {
        frame_[nframe_] = rec.bounded ? member : rec.pos;
    } else if (const DenseShape* shape = dense(rec.set); shape != nullptr && shape->dim == rec.step) {
        if (!rec.bounded) member = (rec.pos - shape->memberStart) / rec.step + 1;
        shape->tuple(member, [this, &rec](std::int32_t j, std::int32_t v) {
            frame_[static_cast<std::size_t>(nframe_ - rec.step + 1 + j)] = v;
        });
    } else {
        std::int32_t q = rec.set, d = 0;
        if (!rec.bounded) member = (rec.pos - intAt(pool_, state_, state_->SETMEMBERSTART, q)) / rec.step + 1;
        // A stored set's tuples lie one after another: the member's words are read at once.
        const KSMTYPE& s = *state_;
        const std::int32_t block = intAt(pool_, state_, s.SETTUPLEBLK, q);
        const bool listed = q >= 1 && q <= s.NUMSETS && q + 1 <= s.SETCAP && s.SETPARENTSTART >= 1 &&
                            s.SETPARENTSTART <= KSM_MAXHANDLES && q + 1 <= s.BLKSIZE[s.SETPARENTSTART];
        if (listed && rec.step <= settab::MAXDIM && rec.step == std::max(1, setDim(q)) &&
            intAt(pool_, state_, s.SETKIND, q) >= 0 && block >= 1 && block <= KSM_MAXHANDLES && member >= 1 &&
            std::int64_t{member} * rec.step <= s.BLKSIZE[block]) {
            std::copy_n(blockPtr<std::int32_t>(pool_, state_, block) + std::int64_t{member - 1} * rec.step, rec.step,
                        frame_.data() + nframe_ - rec.step + 1);
        } else {
            std::array<std::int32_t, 64> tuple{};
            SETTUPLE(pool_, state_, &q, &member, &d, tuple.data());
            for (std::int32_t i = 0; i < rec.step && i < d; ++i)
                frame_[nframe_ - rec.step + 1 + i] = tuple[static_cast<std::size_t>(i)];
        }
        rec.member = member;
    }
    if (rec.bounded) {
        // The condition block holds for every member taken.
        if (rec.line != 0) out_->line = rec.line;
        ip_ = rec.resume;
        return OK;
    }
    ip_ = operandPos + 1;
    return OK;
}

// The pending arguments of a loop's MAX or MIN combined: counter c, |c| >= 2.
std::int32_t Walker::combine(std::int32_t c) {
    const std::int32_t n = std::abs(c);
    if (!folding()) {
        putWord(c > 0 ? scode::MAX : scode::MIN);
        putWord(n);
        return OK;
    }
    std::vector<double> a(static_cast<std::size_t>(n));
    if (const std::int32_t st = numbers(n, a.data())) return st;
    const double v = c > 0 ? *std::max_element(a.begin(), a.end()) : *std::min_element(a.begin(), a.end());
    return push(v);
}

std::int32_t Walker::popSet() {
    if (nloops_ < 1) return BAD_CODE;
    const LoopRec rec = loops_[nloops_];
    nframe_ = std::max(0, nframe_ - std::abs(rec.step));
    if (std::abs(rec.count) >= 2) {
        if (const std::int32_t st = combine(rec.count)) return st;
    } else if (rec.count == 0) {
        // A maximum or minimum over a loop that met no member.
        const std::int32_t last = at(ip_ - 3);
        if (at(ip_ - 2) == OP_GOTO && (last == OP_MAX || last == OP_MIN) && at(ip_ - 4) != OP_NOPPAREN)
            return NO_MEMBER;
    }
    --nloops_;
    return OK;
}

std::int32_t Walker::memberTest(std::int32_t op, std::int32_t q) {
    std::int32_t member = 0;
    if (q >= 1 && q <= state_->NUMSETS && setDim(q) >= 1) {
        if (const std::int32_t st = setReady(q)) return st;
        const std::int32_t dim = setDim(q);
        if (sp_ < dim) return BAD_CODE;
        const std::int32_t pstart = intAt(pool_, state_, state_->SETPARENTSTART, q);
        for (std::int32_t i = 0; i < dim; ++i) {
            const std::int32_t e = sp_ - dim + 1 + i;
            if (kind_[e] == KIND_TEXT) {
                const std::int32_t parent = intAt(pool_, state_, state_->SETPARENTS, pstart + i);
                const std::string& name = slots_[static_cast<std::size_t>(ref_[e] - 1)];
                val_[e] = findPrimitiveMember(pool_, state_, parent, name);
                dropText(e);
                kind_[e] = KIND_NUMBER;
            }
        }
        double tmp[64];
        if (const std::int32_t st = numbers(dim, tmp)) return st;
        std::int32_t zero = 0, mode = 0, depth = sp_ + dim, pos = 0;
        MEMBERPOS(pool_, state_, &zero, &q, &mode, val_.data() + 1, kind_.data() + 1, &depth, &pos);
        member = pos >= 1 ? (pos - 1) / dim + 1 : 0;
    } else {
        if (q >= 1)
            if (const std::int32_t st = setReady(q)) return st;
        if (sp_ < 1) return BAD_CODE;
        double x = 0;
        if (kind_[sp_] == KIND_TEXT) {
            const std::string& name = slots_[static_cast<std::size_t>(ref_[sp_] - 1)];
            x = findPrimitiveMember(pool_, state_, q >= 1 ? q : 0, name);
            dropText(sp_);
            --sp_;
        } else {
            if (const std::int32_t st = numbers(1, &x)) return st;
            x = std::round(x);
        }
        const double n = q >= 1 ? intAt(pool_, state_, state_->SETCOUNT, q) : 2147483640.0;
        member = (x >= 1 && x <= n) ? static_cast<std::int32_t>(x) : 0;
    }
    const double v = op == OP_IN ? (member > 0 ? 1.0 : 0.0) : member;
    return result(v);
}

std::int32_t Walker::dates(std::int32_t op) {
    double v = 0;
    if (op == OP_YMD2STM) {
        if (sp_ < 6) return BAD_CODE;
        for (std::int32_t i = sp_ - 5; i <= sp_; ++i)
            if (kind_[i] != KIND_NUMBER) return BAD_CODE;
        double a[6];
        if (const std::int32_t st = numbers(6, a)) return st;
        for (std::int32_t i = 0; i < 5; ++i)
            if (a[i] != std::floor(a[i]) || std::fabs(a[i]) > 2147483640.0) return numeric();
        std::int32_t y = static_cast<std::int32_t>(a[0]), mo = static_cast<std::int32_t>(a[1]),
                     d = static_cast<std::int32_t>(a[2]), h = static_cast<std::int32_t>(a[3]),
                     mi = static_cast<std::int32_t>(a[4]);
        if (YMDHMS2STM(state_, &y, &mo, &d, &h, &mi, &a[5], &v) == 0) return numeric();
    } else if (op == OP_STMNOW) {
        v = TIMENOW(state_);
    } else {
        if (sp_ < 1) return BAD_CODE;
        if (kind_[sp_] != KIND_NUMBER) return DATE_PART;
        double t = 0;
        if (const std::int32_t st = numbers(1, &t)) return st;
        std::int32_t y = 0, mo = 0, d = 0, h = 0, mi = 0, wd = 0;
        double sec = 0;
        if (STM2DMY(state_, &t, &y, &mo, &d, &h, &mi, &sec, &wd) == 0) return numeric();
        const double parts[] = {double(y), double(mo), double(d), double(h), double(mi), sec, double(wd)};
        v = parts[op - OP_STM2YR];
    }
    return result(v);
}

// The power rule of the language on base x and exponent y.
bool power(double x, double y, double explimit, double& r) {
    if (x == 0) {
        if (y > 0) return r = 0, true;
        return false;
    }
    double sign = 1;
    if (x < 0) {
        const double m = std::fabs(std::fmod(y, 2.0));
        if (m != 0 && m != 1) return false;
        if (m == 1) sign = -1;
        x = -x;
    }
    if (std::fabs(y) > 1) {
        const double b = std::max(x, 1 / x);
        const double t = std::fabs(y) / explimit;
        if (t * (0.25 * b + 1) > 1 && t * std::log(b) > 1) {
            if ((x > 1 && y > 0) || (x < 1 && y < 0)) return false;
        }
    }
    r = sign * std::pow(x, y);
    return true;
}

std::int32_t Walker::foldSimple(std::int32_t op, std::int32_t n) {
    const KSMTYPE& s = *state_;
    if (op == OP_ADD && sp_ >= 2 && kind_[sp_] == KIND_TEXT && kind_[sp_ - 1] == KIND_TEXT) {
        std::string joined = slots_[static_cast<std::size_t>(ref_[sp_ - 1] - 1)] +
                             slots_[static_cast<std::size_t>(ref_[sp_] - 1)];
        dropText(sp_);
        dropText(sp_ - 1);
        sp_ -= 2;
        const double len = static_cast<double>(joined.size());
        std::int32_t slot = 0;
        if (const std::int32_t st = newSlot(std::move(joined), slot)) return st;
        return push(len, KIND_TEXT, slot);
    }
    if (op == OP_IF) {
        if (sp_ < 3) return BAD_CODE;
        double c = 0;
        // The condition sits under the two choices.
        const std::int32_t ce = sp_ - 2;
        if (kind_[ce] == KIND_TEXT) return NOT_NUMBER;
        if (kind_[ce] == KIND_UNKNOWN) {
            out_->arg1 = out_->arg3 = ip_;
            out_->arg2 = ref_[ce];
            out_->argsSet = true;
            return NOT_NUMBER;
        }
        c = val_[ce];
        const std::int32_t keep = (c != 0 || std::isnan(c)) ? sp_ - 1 : sp_;
        const std::int32_t drop = keep == sp_ ? sp_ - 1 : sp_;
        dropText(drop);
        val_[ce] = val_[keep];
        kind_[ce] = kind_[keep];
        ref_[ce] = ref_[keep];
        sp_ -= 2;
        return OK;
    }
    // Most operations take a few arguments: those stay off the heap.
    std::array<double, 8> few{};
    std::vector<double> many;
    if (n > static_cast<std::int32_t>(few.size())) many.resize(static_cast<std::size_t>(n));
    const std::span<double> a = many.empty() ? std::span<double>(few) : std::span<double>(many);
    if (const std::int32_t st = numbers(n, a.data())) return st;
    const double x = n >= 1 ? a[0] : 0, y = n >= 2 ? a[1] : 0;
    double r = 0;
    switch (op) {
    case OP_ADD: r = x + y; break;
    case OP_SUB: r = x - y; break;
    case OP_MUL: r = x * y; break;
    case OP_DIV: {
        double lim = s.BOUNDLIMIT;
        if (DIVIDEF(&x, &y, &lim, &r) != 0) return numeric();
        break;
    }
    case OP_POW: case OP_POWFN:
        if (!power(x, y, s.LNBOUNDLIMIT, r)) return numeric();
        break;
    case OP_SIGNPOWER:
        if (!power(std::fabs(x), y, s.LNBOUNDLIMIT, r)) return numeric();
        if (x < 0) r = -r;
        break;
    case OP_CMPEQ: r = x == y; break;
    case OP_CMPNE: r = !(x == y); break;
    case OP_CMPLE: r = x <= y; break;
    case OP_CMPGE: r = x >= y; break;
    case OP_CMPLT: r = x < y; break;
    case OP_CMPGT: r = x > y; break;
    case OP_AND: r = (x != 0) && (y != 0); break;
    case OP_OR: r = (x != 0) || (y != 0); break;
    case OP_NEGATE: r = -x; break;
    case OP_NOT: r = x == 0; break;
    case OP_ABS: r = std::fabs(x); break;
    case OP_SIN: r = std::sin(x); break;
    case OP_COS: r = std::cos(x); break;
    case OP_TAN: r = std::tan(x); break;
    case OP_ATAN: r = std::atan(x); break;
    case OP_ASIN: r = std::asin(x); break;
    case OP_ACOS: r = std::acos(x); break;
    case OP_SINH: r = std::sinh(x); break;
    case OP_COSH: r = std::cosh(x); break;
    case OP_TANH: r = std::tanh(x); break;
    case OP_ASINH: r = std::asinh(x); break;
    case OP_ACOSH:
        if (!(x > 1)) return numeric();
        r = std::acosh(x);
        break;
    case OP_ATANH:
        if (!(std::fabs(x) < 1)) return numeric();
        r = std::atanh(x);
        break;
    case OP_LOG: case OP_LOG10:
        if (!(x > TINY)) return numeric();
        r = op == OP_LOG ? std::log(x) : std::log10(x);
        break;
    case OP_EXP:
        if (x < -s.LNBOUNDLIMIT) r = 0;
        else if (x > s.LNBOUNDLIMIT) return numeric();
        else r = std::exp(x);
        break;
    case OP_SQRT:
        if (!(x >= 0)) return numeric();
        r = std::sqrt(x);
        break;
    case OP_SQR: r = x * x; break;
    case OP_SIGN: r = x > 0 ? 1 : (x < 0 ? -1 : 0); break;
    case OP_FLOOR:
        if (variant_ == Variant::Store) {
            if (!(std::fabs(x) <= 2147483640.0)) return numeric();
            r = static_cast<double>(static_cast<std::int32_t>(x));
        } else {
            double xx = x;
            std::int32_t w = 0;
            INTPARTF(&xx, &r, &w);
        }
        break;
    case OP_INT: {
        if (!(std::fabs(x) < 2147483640.0)) return numeric();
        // The whole number at or below x: a negative whole number is its own @INT.
        double xx = x;
        r = INTF(&xx);
        break;
    }
    case OP_MOD: {
        double xx = x, yy = y;
        FMODF(&xx, &yy, &r);
        break;
    }
    case OP_ATAN2:
        if (x == 0 && y == 0) return numeric();
        r = std::atan2(y, x);
        break;
    case OP_LOGB:
        if (!(x > 0) || !(y > 0) || y == 1) return numeric();
        r = std::log(x) / std::log(y);
        break;
    case OP_ROUND: case OP_ROUNDUP: case OP_ROUNDDOWN: {
        double xx = x, yy = y;
        r = op == OP_ROUND ? ROUNDF(&xx, &yy) : (op == OP_ROUNDUP ? ROUNDUPF(&xx, &yy) : ROUNDDOWNF(&xx, &yy));
        break;
    }
    case OP_PI: r = 3.14159265358979323846; break;
    case OP_WRAP:
        if (!(y > TINY)) return numeric();
        r = std::fmod(x - 1, y) + 1;
        if (r < 1) r += y;
        break;
    case OP_FPA: case OP_FPL:
        if (!(x >= 0) || !(y >= 0)) return numeric();
        r = op == OP_FPL ? std::pow(1 + x, -y) : (x == 0 ? y : (1 - std::pow(1 + x, -y)) / x);
        break;
    case OP_PSN: case OP_PSL: {
        double xx = x, p = 0, w = 0;
        PNORMCDF(&xx, &p, &w);
        r = op == OP_PSN ? p : 0.3989422803 * std::exp(-x * x / 2) - x * (1 - p);
        break;
    }
    case OP_PBN: {
        double p = a[0], trials = a[1], k = a[2], w = 0;
        BINOCDF(&trials, &p, &k, &r, &w);
        if (r < 0) return numeric();
        break;
    }
    case OP_PEL: case OP_PEB: case OP_PPS: case OP_PPL: case OP_PTD: case OP_PCX: {
        double a0 = x, a1 = y, w = 0, w2 = 0, w3 = 0, loss = 0;
        if (op == OP_PEL) ERLLOSS(&a0, &a1, &r, &w);
        else if (op == OP_PEB) ERLBUSY(&a0, &a1, &r, &w);
        else if (op == OP_PTD) TDISTCDF(&a1, &a0, &r, &w);
        else if (op == OP_PCX) CHISQCDF(&a0, &a1, &r, &w);
        else {
            POISCDF(&a0, &a1, &r, &w, &w2, &loss, &w3);
            if (op == OP_PPL) r = loss;
        }
        if (r < -TINY) return numeric();
        break;
    }
    case OP_PFS: case OP_PFD: {
        double a0 = a[0], a1 = a[1], a2 = a[2], w = 0;
        if (op == OP_PFS) FINSOURCE(&a1, &a2, &a0, &r, &w);
        else FDISTCDF(&a0, &a1, &a2, &r, &w);
        if (r < 0) return numeric();
        break;
    }
    case OP_PHG: {
        double a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3], w = 0;
        HYPGCDF(&a0, &a1, &a2, &a3, &r, &w);
        if (!(r > -TINY)) return numeric();
        break;
    }
    case OP_LGM: {
        double xx = x, err = 0;
        LGAMMA(&xx, &r, &err);
        if (err != 0) return numeric();
        break;
    }
    case OP_RAND: {
        double u = x;
        RANDGEN(&u, &r);
        break;
    }
    case OP_USER: r = userFunction(state_, n, a.data()); break;
    case OP_SMAX: r = n > 0 ? *std::max_element(a.begin(), a.begin() + n) : 0; break;
    case OP_SMIN: r = n > 0 ? *std::min_element(a.begin(), a.begin() + n) : 0; break;
    case OP_MULTINV: {
        const std::int32_t m = (n - 1) / 2;
        double sum = 0;
        std::int32_t used = 0;
        for (std::int32_t i = 1; i <= m; ++i) {
            const double p = a[static_cast<std::size_t>(i)];
            if (!(p >= 0 && p <= 1)) return numeric();
            sum += p;
            used = i;
            if (sum >= x) break;
        }
        used = std::max(used, 1);
        r = m >= 1 ? a[static_cast<std::size_t>(m + used)] : 0;
        break;
    }
    case OP_NORMSINV: {
        if (!(x >= 0 && x <= 1)) return numeric();
        double p = x;
        r = NORMSINVF(&p);
        break;
    }
    case OP_NORMSDENS: {
        double xx = x;
        r = NORMSDENSF(&xx);
        break;
    }
    case OP_NORMINV: {
        // The probability comes first, as every evaluator reads it.
        if (!(a[0] >= 0 && a[0] <= 1) || a[2] < 0) return numeric();
        double p = a[0], mu = a[1], sd = a[2];
        std::int32_t err = 0;
        r = NORMINVF(&p, &mu, &sd, &err);
        if (err != 0) return numeric();
        break;
    }
    case OP_TRIAINV: {
        double p = a[0], lo = a[1], mo = a[2], hi = a[3];
        if (!(p >= 0 && p <= 1) || !(lo <= mo && mo <= hi)) return numeric();
        r = TRIANINVF(&p, &lo, &mo, &hi);
        break;
    }
    case OP_EXPOINV: {
        if (!(x >= 0) || !(y >= 0)) return numeric();
        double p = x, mean = y;
        std::int32_t err = 0;
        r = EXPOINVF(&p, &mean, &err);
        if (err != 0) return numeric();
        break;
    }
    case OP_UNIFINV: {
        double p = a[0], lo = a[1], hi = a[2];
        if (!(p >= 0 && p <= 1) || !(hi >= lo)) return numeric();
        std::int32_t err = 0;
        r = UNIFINVF(&p, &lo, &hi, &err);
        break;
    }
    case OP_LMTD: case OP_RLMTD: {
        double xx = x, yy = y;
        const std::int32_t err = op == OP_LMTD ? LMTDF(&xx, &yy, &r) : RLMTDF(&xx, &yy, &r);
        if (err % 2 == 1) return numeric();
        break;
    }
    default:
        return BAD_CODE;
    }
    return push(r);
}

std::int32_t Walker::foldDistribution(const Family& f, std::int32_t fn, std::int32_t op) {
    if (variant_ == Variant::Store && op != OP_PEXPOINV && op != OP_PLOGRCDF) {
        // Only these two check their operands here; a text elsewhere is read as its length.
        if (sp_ < f.args) return BAD_CODE;
        for (std::int32_t i = sp_ - f.args + 1; i <= sp_; ++i)
            if (kind_[i] == KIND_TEXT) {
                dropText(i);
                kind_[i] = KIND_NUMBER;
            }
    }
    double a[4] = {0, 0, 0, 0};
    if (const std::int32_t st = numbers(f.args, a)) return st;
    double params[3] = {0.5, 0.5, 0.5};
    for (std::int32_t i = 0; i + 1 < f.args; ++i) params[i] = a[i];
    std::int32_t st = 0;
    const double v = distributionValue(state_, f.type, params, fn, a[f.args - 1], st);
    if (st == 1) return NO_MEMORY;
    if (st != 0) return numeric();
    return push(v);
}

// Folds the operation when its n operands are the last n constants written, one after the
// other at the end of the words: they are then the top n values of the row's stack.
bool Walker::foldWritten(std::int32_t code, std::int32_t n, std::int32_t& st) {
    const auto k = static_cast<std::size_t>(n);
    if (n < 1 || n > 3 || written_.size() < k) return false;
    // The constants must follow each other, known before the sink is asked where it is.
    const std::size_t first = written_.size() - k;
    for (std::size_t i = first + 1; i < written_.size(); ++i)
        if (written_[i - 1].words1 != written_[i].words0) return false;
    std::int32_t words = 0, nums = 0;
    if (!where(words, nums) || written_.back().words1 != words) return false;
    std::array<double, 3> values{};
    for (std::size_t i = 0; i < k; ++i) values[i] = written_[first + i].value;
    double r = 0.0;
    if (!coefprog::foldValue(code, std::span<const double>(values.data(), k), r)) return false;
    rewindTo(written_[first].words0, written_[first].nums0);
    written_.resize(first);
    st = emitNumber(r);
    return true;
}

bool Walker::foldPending(std::int32_t code, std::int32_t n, std::int32_t& st) {
    if (n < 1 || n > 3 || n > npending_) return false;
    const auto first = static_cast<std::size_t>(npending_ - n);
    double r = 0.0;
    if (!coefprog::foldValue(code, std::span<const double>(pending_.data() + first, static_cast<std::size_t>(n)), r))
        return false;
    npending_ -= n;
    st = pend(r);
    return true;
}

std::int32_t Walker::operation(std::int32_t op) {
    Family fam{};
    std::int32_t fn = 0;
    if (familyOf(op, fam, fn)) {
        if (folding()) return foldDistribution(fam, fn, op);
        if (npending_ > 0)
            if (const std::int32_t st = flushPending()) return st;
        putWord(writtenCode(fam, fn));
        return OK;
    }
    const Simple* s = simpleOp(op);
    if (s == nullptr) return BAD_CODE;
    const std::int32_t n = s->args >= 0 ? s->args : at(ip_ + 1);
    if (folding()) {
        if (variant_ == Variant::Store && (op == OP_ROUND || op == OP_ROUNDUP || op == OP_ROUNDDOWN)) {
            if (sp_ < 2) return BAD_CODE;
            if (kind_[sp_] == KIND_TEXT || kind_[sp_ - 1] == KIND_TEXT) return NOT_NUMBER;
        }
        if (n < 0 || n > MAXSTACK) return BAD_CODE;
        return foldSimple(op, n);
    }
    if (s->args >= 0) {
        std::int32_t st = OK;
        if (npending_ > 0) {
            if (foldPending(s->code, n, st)) return st;
            if ((st = flushPending())) return st;
        }
        if (foldWritten(s->code, n, st)) return st;
    }
    putWord(s->code);
    if (s->args < 0) putWord(n);
    if (op == OP_POWFN) {
        putWord(scode::MARKER);
        putWord(scode::FUNCPOWER_MARK);
    }
    return OK;
}

// The coefficient program beginning at this word, when there is one and it folds at this
// frame: its values wait to be written as the walk's own would. False: the walk goes on
// as it is.
bool Walker::runProgram() {
    bool compile = false;
    programsUsed_ = true;
    const coefprog::Program* prog = programs_.lookup(ip_, compile);
    if (!valuesRead_) readValues();
    if (compile) {
        class Adapter final : public coefprog::Model {
        public:
            explicit Adapter(Walker& w) : w_(w) {}
            const DenseShape* shape(std::int32_t q) override {
                if (q < 1 || q > w_.state_->NUMSETS || intAt(w_.pool_, w_.state_, w_.state_->SETREADY, q) < 1)
                    return nullptr;
                return w_.dense(q);
            }
            bool known(std::int32_t slot) const override {
                return slot >= 1 && slot <= w_.values_.count && w_.values_.status[slot - 1] >= 4;
            }
            bool number(const std::int32_t* words, double& x) const override {
                icode::getInlineDouble(w_.state_, words, &x);
                return true;
            }

        private:
            Walker& w_;
        } model(*this);
        prog = programs_.compile(code_, codeLen_, state_->WORDSPERDBL, frame_.data(), nframe_, model);
    }
    if (prog == nullptr) return false;
    // Folding, the values go on the stack; else they wait as the walk's own would, and no
    // more may wait than it keeps.
    const bool folded = folding();
    if (folded ? sp_ + prog->depth() > MAXSTACK : npending_ + prog->depth() > MAXPENDING) return false;
    std::array<double, coefprog::Program::MAXDEPTH> values{};
    if (!prog->run(frame_.data(), nframe_, values_, values.data(), folded)) {
        programs_.declined();
        return false;
    }
    programs_.ran();
    for (std::int32_t i = 0; i < prog->results(); ++i) {
        const double x = values[static_cast<std::size_t>(i)];
        if (folded)
            push(x);
        else
            pending_[static_cast<std::size_t>(npending_++)] = x;
    }
    if (prog->line() != 0) out_->line = prog->line();
    ip_ = prog->end();
    return true;
}

// Closes a folded section; the values of a section not to be generated are written.
std::int32_t Walker::closeSection() {
    if (depth_ < 1 || sections_.empty()) return BAD_CODE;
    const Section section = sections_.back();
    sections_.pop_back();
    --depth_;
    if (!section.notGenerated || depth_ > 0) return OK;
    const std::int32_t from = section.sp;
    for (std::int32_t i = from + 1; i <= sp_; ++i) {
        if (kind_[i] == KIND_TEXT) return NOT_NUMBER;
        const std::int32_t st = kind_[i] == KIND_UNKNOWN ? writeVariable(ref_[i]) : emitNumber(val_[i]);
        if (st) return st;
        if (i < sp_)
            if (const std::int32_t r = room()) return r;
    }
    sp_ = std::min(sp_, from);
    return OK;
}

// PUSHS e q: attribute e of the member of set q that the top entries name. failed: the
// walk stops here, before the step is done.
std::int32_t Walker::pushSubscripted(std::int32_t e, std::int32_t q, bool& failed) {
    failed = true;
    if (const std::int32_t st = setReady(q)) return st;
    const std::int32_t dim = std::max(setDim(q), 1);
    if (sp_ < dim) return BAD_CODE;
    for (std::int32_t i = sp_ - dim + 1; i <= sp_; ++i) {
        if (kind_[i] == KIND_TEXT) return NOT_NUMBER;
        if (kind_[i] == KIND_UNKNOWN) {
            double tmp[64];
            return numbers(dim, tmp);
        }
    }
    failed = false;
    std::int32_t v = 0;
    const DenseShape* shape = e >= 1 ? dense(q) : nullptr;
    if (const std::int64_t p = shape != nullptr && shape->dim == dim ? shape->member(val_.data() + sp_ - dim + 1) : 0; p >= 1)
        v = shape->slot(p, e);
    if (v < 1) v = openLoopSlot(e, q, dim);
    if (v < 1) {
        std::int32_t mode = 0, depth = sp_;
        MEMBERPOS(pool_, state_, &e, &q, &mode, val_.data() + 1, kind_.data() + 1, &depth, &v);
    }
    sp_ -= dim;
    return variable(v);
}

// BEGSUBSCR (PUSHX | PUSHN).. ENDSUBSCR PUSHS, an attribute at the loops' index values
// and constants (the commonest subscript by far), taken in one step: the stack, the
// sections and what is written end as the steps one by one leave them. False when the
// words are not of that form.
// The index values before ENDSUBSCR at ip_, frame entries and constants only; their count,
// 0 when another word comes first. end: the position after them.
std::int32_t Walker::readSubscript(std::span<double> values, std::int32_t& end) const {
    const std::int32_t wpd = state_->WORDSPERDBL;
    const auto most = static_cast<std::int32_t>(values.size());
    std::int32_t k = 0, p = ip_ + 1;
    while (p <= codeLen_ && k < most) {
        const std::int32_t op = code_[p - 1];
        if (op == OP_PUSHX && p + 1 <= codeLen_) {
            const std::int32_t f = code_[p];
            values[static_cast<std::size_t>(k++)] = f >= 1 && f <= nframe_ ? frame_[static_cast<std::size_t>(f)] : 0;
            p += 2;
        } else if (op == OP_PUSHN && wpd >= 0 && p + wpd <= codeLen_) {
            double x = 0;
            icode::getInlineDouble(state_, code_ + p, &x);
            values[static_cast<std::size_t>(k++)] = x;
            p += 1 + wpd;
        } else {
            break;
        }
    }
    end = p;
    return k;
}

const Walker::SubscriptForm& Walker::subscriptForm() {
    SubscriptForm& form = forms_[static_cast<std::size_t>(ip_) % forms_.size()];
    if (form.code == code_ && form.codeLen == codeLen_ && form.ip == ip_) return form;
    form.k = form.end = form.e = form.q = 0;
    form.code = code_;
    form.codeLen = codeLen_;
    form.ip = ip_;
    std::array<double, 64> values;
    std::int32_t p = 0;
    const std::int32_t k = readSubscript(values, p);
    if (k < 1 || p + 3 > codeLen_ || code_[p - 1] != OP_ENDSUBSCR || code_[p] != OP_PUSHS ||
        refused_[static_cast<std::size_t>(OP_ENDSUBSCR + 63)] || refused_[static_cast<std::size_t>(OP_PUSHS + 63)])
        return form;
    const std::int32_t q = code_[p + 2];
    if (q < 1 || q > state_->NUMSETS || std::max(setDim(q), 1) != k) return form;
    if (k > MAXFORM) {
        form.k = -1;
        return form;
    }
    // Read again, frame entries by number.
    const std::int32_t wpd = state_->WORDSPERDBL;
    for (std::int32_t i = 0, at = ip_ + 1; i < k; ++i) {
        if (code_[at - 1] == OP_PUSHX) {
            form.frameAt[static_cast<std::size_t>(i)] = code_[at];
            at += 2;
        } else {
            form.frameAt[static_cast<std::size_t>(i)] = NOT_FRAME;
            form.constant[static_cast<std::size_t>(i)] = values[static_cast<std::size_t>(i)];
            at += 1 + wpd;
        }
    }
    form.k = k;
    form.end = p;
    form.e = code_[p + 1];
    form.q = q;
    return form;
}

// BEGSUBSCR (PUSHX | PUSHN).. ENDSUBSCR PUSHS, an attribute at the loops' index values
// and constants (the commonest subscript by far), taken in one step: the stack, the
// sections and what is written end as the steps one by one leave them. False when the
// words are not of that form.
bool Walker::frameSubscript(std::int32_t& st) {
    const SubscriptForm& form = subscriptForm();
    if (form.k == 0) return false;
    if (form.k > 0) {
        std::array<double, MAXFORM> values;
        for (std::int32_t i = 0; i < form.k; ++i) {
            const std::int32_t f = form.frameAt[static_cast<std::size_t>(i)];
            values[static_cast<std::size_t>(i)] = f == NOT_FRAME ? form.constant[static_cast<std::size_t>(i)]
                                                  : f >= 1 && f <= nframe_ ? frame_[static_cast<std::size_t>(f)]
                                                                           : 0;
        }
        return subscriptValue(form.k, form.end, form.e, form.q, values.data(), st);
    }
    std::array<double, 64> values;
    std::int32_t p = 0;
    const std::int32_t k = readSubscript(values, p);
    return subscriptValue(k, p, code_[p + 1], code_[p + 2], values.data(), st);
}

// The attribute e of set q at the k index values of a subscript whose ENDSUBSCR is at p.
bool Walker::subscriptValue(std::int32_t k, std::int32_t p, std::int32_t e, std::int32_t q, const double* values,
                            std::int32_t& st) {
    if (e >= 1 && sp_ + k <= MAXSTACK && intAt(pool_, state_, state_->SETREADY, q) >= 1) {
        std::int32_t v = 0;
        if (const DenseShape* shape = dense(q); shape != nullptr && shape->dim == k) {
            // A member of a computed dense set is found by arithmetic, without the stack.
            const std::int64_t m = shape->member(values);
            v = m >= 1 ? shape->slot(m, e) : 0;
        } else if (shape == nullptr && k <= DenseShape::MAXDIM) {
            // A stored set's element as the stack's look-up finds it: the member an open
            // loop stands on, else the set's direct table.
            v = openLoopSlotAt(e, q, k, values);
            if (v < 1) v = directSlot(pool_, state_, q, e, values, k);
        }
        if (v >= 1) {
            ip_ = p + 1;
            st = variable(v);
            ip_ = p + 4;
            return true;
        }
    }
    for (std::int32_t i = 0; i < k; ++i)
        if ((st = push(values[i]))) return true;
    ip_ = p + 1;
    bool failed = false;
    st = pushSubscripted(e, q, failed);
    if (!failed) ip_ = p + 4;
    return true;
}

// The commonest steps that need no room check nor length lookup, taken inside the walk's
// loop; false when the step at ip_ is not one of them.
inline bool Walker::quick(std::int32_t& st) {
    const std::int32_t op = at(ip_);
    st = OK;
    switch (op) {
    // A loop's steps write nothing: the next step that writes asks for the room at the
    // same count of words. A waiting constant is written first, by step().
    case OP_GETNEXT:
        if (npending_ != 0) return false;
        st = getNext(ip_ + 1);
        return true;
    case OP_GOTO:
        if (npending_ != 0) return false;
        ip_ = ip_ + 1 + at(ip_ + 1);
        return true;
    case OP_LINEMARK:
        if (ip_ + 1 > codeLen_ || lengths_[static_cast<std::size_t>(OP_LINEMARK - OPCODE_MIN)] != 2) return false;
        out_->line = code_[ip_];
        ip_ += 2;
        return true;
    // The commonest pushes of a constant write nothing (the newest constants wait), so they
    // need neither the room check nor the length lookup.
    case OP_PUSHX: {
        if (ip_ + 1 > codeLen_) return false;
        if (programmable() && runProgram()) return true;
        const std::int32_t p = code_[ip_];
        st = result(p >= 1 && p <= nframe_ ? frame_[static_cast<std::size_t>(p)] : 0);
        ip_ += 2;
        return true;
    }
    case OP_PUSHN: {
        const std::int32_t wpd = state_->WORDSPERDBL;
        if (wpd < 0 || ip_ + wpd > codeLen_) return false;
        if (programmable() && runProgram()) return true;
        double x = 0;
        icode::getInlineDouble(state_, code_ + ip_, &x);
        st = result(x);
        ip_ += 1 + wpd;
        return true;
    }
    // A sum's or a product's operation with no constant waiting and no folded section
    // open: written, or folded into the constants just written, as operation() would.
    case OP_ADD: case OP_MUL: case OP_SUB: {
        if (reserves_ || refused_[static_cast<std::size_t>(op + 63)] || lengths_[static_cast<std::size_t>(op - OPCODE_MIN)] != 1)
            return false;
        if (folding()) {
            // Two numbers on the stack, as in a subscript's index arithmetic: worked out in
            // place, as the general fold leaves them.
            if (sp_ < 2 || kind_[sp_] != KIND_NUMBER || kind_[sp_ - 1] != KIND_NUMBER) return false;
            const double x = val_[sp_ - 1], y = val_[sp_];
            --sp_;
            val_[sp_] = op == OP_ADD ? x + y : op == OP_SUB ? x - y : x * y;
            ref_[sp_] = 0;
            ++ip_;
            return true;
        }
        // Both operands still waiting: folded into one waiting constant, as operation() would.
        if (npending_ >= 2) {
            if (!foldPending(simpleOp(op)->code, 2, st)) return false;
            ++ip_;
            return true;
        }
        if (npending_ != 0 || op == OP_SUB) return false;
        const std::int32_t code = simpleOp(op)->code;
        if (!foldWritten(code, 2, st)) putWord(code);
        ++ip_;
        return true;
    }
    // A subscript: a coefficient's program, a variable at the loops' index values, or else
    // the section opened as step() opens it.
    case OP_BEGSUBSCR:
        if (reserves_ || lengths_[static_cast<std::size_t>(OP_BEGSUBSCR - OPCODE_MIN)] != 1) return false;
        if (programmable() && runProgram()) return true;
        if (frameSubscript(st)) return true;
        sections_.push_back({sp_, false, true});
        ++depth_;
        ++ip_;
        return true;
    // A subscript's end and its attribute, as step() takes them: the section only closes.
    case OP_ENDSUBSCR:
        if (reserves_ || refused_[static_cast<std::size_t>(op + 63)] ||
            lengths_[static_cast<std::size_t>(op - OPCODE_MIN)] != 1 || depth_ < 1 || sections_.empty() ||
            sections_.back().notGenerated)
            return false;
        sections_.pop_back();
        --depth_;
        ++ip_;
        return true;
    case OP_PUSHS: {
        if (reserves_ || refused_[static_cast<std::size_t>(op + 63)] ||
            lengths_[static_cast<std::size_t>(op - OPCODE_MIN)] != 3 || ip_ + 2 > codeLen_)
            return false;
        bool failed = false;
        st = pushSubscripted(code_[ip_], code_[ip_ + 1], failed);
        if (!failed) ip_ += 3;
        return true;
    }
    default:
        return false;
    }
}

std::int32_t Walker::step(bool& done) {
    const std::int32_t op = at(ip_);
    if (op == scode::MARKER) {
        ++ip_;
        return OK;
    }
    if (op == OP_BEGSUBSCR && programmable() && runProgram()) return OK;
    if (const std::int32_t st = room()) return st;
    if (op < -63 || op > 332 || refused_[static_cast<std::size_t>(op + 63)]) return BAD_CODE;
    if (npending_ > 0 && !keepsPending(op))
        if (const std::int32_t st = flushPending()) return st;
    if (op == OP_BEGSUBSCR) {
        std::int32_t st = OK;
        if (frameSubscript(st)) return st;
    }
    std::int32_t next = 0;
    if (op != OP_GOTO && op != OP_IFGOTO && op != OP_GETNEXT && op != OP_ENDROW) {
        // ip_ holds a code here (at() gave one that is not refused); most have a fixed
        // length that fits, the rest are measured.
        const std::int32_t n = op >= OPCODE_MIN && op <= OPCODE_MAX
                                   ? lengths_[static_cast<std::size_t>(op - OPCODE_MIN)]
                                   : 0;
        // A number's length is its inline double's, the commonest of the measured ones.
        const std::int32_t len = n == -2 && state_->WORDSPERDBL >= 0 ? 1 + state_->WORDSPERDBL : n;
        const bool fixed = len >= 1 && ip_ + len - 1 <= codeLen_;
        next = ip_ + (fixed ? len : lengthAt(code_, codeLen_, ip_, state_->WORDSPERDBL));
        if (next == ip_) return BAD_CODE;
    }
    std::int32_t st = OK;
    switch (op) {
    case OP_STOPGEN: case OP_BEGSUBSCR: case OP_BEGCND:
        sections_.push_back({sp_, op == OP_STOPGEN, op == OP_BEGSUBSCR});
        ++depth_;
        break;
    case OP_BEGINGEN: case OP_ENDSUBSCR: case OP_ENDCND:
        st = closeSection();
        break;
    case OP_LINEMARK:
        out_->line = at(ip_ + 1);
        break;
    case OP_NOPPAREN:
        if (!folding() && at(ip_ + 1) == OP_MAX) {
            putWord(scode::MARKER);
            putWord(scode::GROUP_MARK);
        }
        break;
    case OP_ENDROW:
        done = true;
        return OK;
    case OP_GOTO:
        ip_ = ip_ + 1 + at(ip_ + 1);
        return OK;
    case OP_IFGOTO: {
        double c = 0;
        if ((st = numbers(1, &c))) return st;
        ip_ = c == 0 ? ip_ + 1 + at(ip_ + 1) : ip_ + 2;
        return OK;
    }
    case OP_GETNEXT:
        return getNext(ip_ + 1);
    case OP_CONVEXROW: case OP_QCONVEXROW:
        out_->property = 1;
        break;
    case OP_CONCAVEROW:
        out_->property = 2;
        break;
    case OP_PUSHINF:
        // The start value of a loop's MAX or MIN: the loop's counter writes the combination
        // of its members alone, so the start value (and its NEGATE) leaves nothing behind.
        if (at(next) == OP_NEGATE) ++next;
        break;
    case OP_PUSHSETN:
        out_->arg2 = at(ip_ + 1);
        out_->argsSet = true;
        return SET_VALUE;
    case OP_PUSHN: {
        double x = 0;
        icode::getInlineDouble(state_, code_ + ip_, &x);
        st = result(x);
        break;
    }
    case OP_PUSHX: {
        const std::int32_t p = at(ip_ + 1);
        st = result(p >= 1 && p <= nframe_ ? frame_[static_cast<std::size_t>(p)] : 0);
        break;
    }
    case OP_PUSHZ:
        if (at(ip_ + 1) != 1) {
            out_->trace += "MULTIPLE 0 PUSH\n";
            return BAD_CODE;
        }
        st = result(0);
        break;
    case OP_SIZE: {
        const std::int32_t q = at(ip_ + 1);
        if ((st = setReady(q))) return st;
        st = result(intAt(pool_, state_, state_->SETCOUNT, q));
        break;
    }
    case OP_STMNOW:
        st = dates(op);
        break;
    case OP_PUSHV:
        st = variable(at(ip_ + 1));
        break;
    case OP_PUSHS: {
        bool failed = false;
        st = pushSubscripted(at(ip_ + 1), at(ip_ + 2), failed);
        if (failed) return st;
        break;
    }
    case OP_PUSHSTR: {
        const std::int32_t n = std::max(0, at(ip_ + 1));
        std::string text(reinterpret_cast<const char*>(code_ + ip_ + 1), static_cast<std::size_t>(n));
        std::int32_t slot = 0;
        if ((st = newSlot(std::move(text), slot))) return st;
        st = push(n, KIND_TEXT, slot);
        break;
    }
    case OP_DUPETOS:
        if (sp_ < 1) return BAD_CODE;
        if (kind_[sp_] == KIND_TEXT) {
            std::int32_t slot = 0;
            if ((st = newSlot(slots_[static_cast<std::size_t>(ref_[sp_] - 1)], slot))) return st;
            st = push(val_[sp_], KIND_TEXT, slot);
        } else {
            st = push(val_[sp_], kind_[sp_], ref_[sp_]);
        }
        break;
    case OP_SETUP:
        st = setup(at(ip_ + 1));
        break;
    case OP_POPSET:
        st = popSet();
        break;
    case OP_MAX: case OP_MIN: {
        if (nloops_ < 1) return BAD_CODE;
        // The pending count would carry from one member range into the next.
        if (inSplitLoop()) split_->broken = true;
        std::int32_t& c = loops_[nloops_].count;
        c += op == OP_MAX ? 1 : -1;
        if (std::abs(c) >= MAXGROUP) {
            if ((st = combine(c))) return st;
            c = op == OP_MAX ? 1 : -1;
        }
        break;
    }
    case OP_IN: case OP_INDEX:
        st = memberTest(op, at(ip_ + 1));
        break;
    default:
        if (op >= OP_YMD2STM && op <= OP_STM2DWK) {
            st = dates(op);
        } else if (op < 0) {
            // -17, -14..-6 and -3..-1: nothing to do.
        } else {
            st = operation(op);
        }
        break;
    }
    ip_ = next;
    return st;
}

std::int32_t Walker::run(std::int32_t codestart, std::span<const std::int32_t> frame) {
    if (static_cast<std::int32_t>(frame.size()) > MAXFRAME) return FRAME_LONG;
    nframe_ = static_cast<std::int32_t>(frame.size());
    for (std::int32_t i = 0; i < nframe_; ++i) frame_[static_cast<std::size_t>(i + 1)] = frame[static_cast<std::size_t>(i)];
    if (const std::int32_t st = room()) return st;
    putWord(scode::MARKER);
    putWord(scode::ROW_MARK);
    loadCode();
    ip_ = codestart;
    bool done = false;
    while (!done) {
        std::int32_t st = OK;
        if (!quick(st)) st = step(done);
        if (st) return st;
    }
    return OK;
}

// The row's own arrays, grown by the walk.
class ArraySink final : public RowSink {
public:
    ArraySink(std::int32_t* pool, KSMTYPE* state, std::int64_t* code, std::int32_t* nwords,
              std::int64_t* nums, std::int32_t* nnums)
        : pool_(pool), state_(state), code_(code), nwords_(nwords), nums_(nums), nnums_(nnums) {}
    std::int32_t cap = 0, numcap = 0;

    std::int32_t reserve(std::string& trace) override {
        if (*nwords_ < cap - 8) return OK;
        std::int32_t want = 0;
        if (cap < GROWTH_LIMIT) {
            want = std::max(2 * cap + 16, 64);
        } else {
            want = static_cast<std::int32_t>(static_cast<float>(*nwords_ + 8) * 1.1f);
        }
        std::int32_t type = BT_INT, st = 0;
        ALLOCARRAY(&type, &want, code_, &st);
        if (st != 0) return NO_MEMORY;
        cap = want;
        if (state_->TRACELEVEL > 0) {
            char line[80];
            std::snprintf(line, sizeof line, " SUCCESSFUL SCALAR INS ALLOCATION OF: %d\n", cap);
            trace += line;
        }
        return OK;
    }
    void word(std::int32_t w) override { ROWEMITWORD(code_, nwords_, &w); }
    std::int32_t number(double x) override {
        std::int32_t st = 0;
        ROWAPPENDNUM(pool_, state_, &x, code_, nwords_, nums_, nnums_, &numcap, &st);
        return st == 0 ? OK : NO_MEMORY;
    }
    bool position(std::int32_t& words, std::int32_t& nums) const override {
        words = *nwords_;
        nums = *nnums_;
        return true;
    }
    void rewind(std::int32_t words, std::int32_t nums) override {
        *nwords_ = words;
        *nnums_ = nums;
    }

private:
    std::int32_t* pool_;
    KSMTYPE* state_;
    std::int64_t* code_;
    std::int32_t* nwords_;
    std::int64_t* nums_;
    std::int32_t* nnums_;
};

// Both arrays cut to exactly their counts: a model of many short rows keeps every row's
// arrays to the end, and rounding them up to the work arrays' steps of 32 elements cost
// more than the rows themselves. False when a trim fails.
bool trim(std::int64_t* addr, std::int32_t type, std::int32_t count) {
    if (*addr == 0 || count < 1) return true;
    const std::int64_t bytes = static_cast<std::int64_t>(ELSIZE(type)) * count;
    return CREALLOC(addr, &bytes) == 0;
}

std::int32_t scalariseOwn(std::int32_t* pool, KSMTYPE* state, std::int32_t codestart,
                          std::span<const std::int32_t> frame, bool mayResolve,
                          std::int64_t* codeaddr, std::int32_t* nwords, std::int64_t* numaddr,
                          std::int32_t* nnums, RowResult& out, SplitWindow* window = nullptr,
                          boundloop::MemberIndex* index = nullptr) {
    *codeaddr = 0;
    *numaddr = 0;
    *nwords = 0;
    *nnums = 0;
    ArraySink sink(pool, state, codeaddr, nwords, numaddr, nnums);
    std::int32_t st = sink.reserve(out.trace);
    if (st == OK) {
        Walker walker(pool, state, sink, Variant::OwnArrays, mayResolve, out);
        walker.memberIndex(index);
        if (window != nullptr) {
            window->words = nwords;
            window->nums = nnums;
            walker.window(window);
        }
        st = walker.run(codestart, frame);
    }
    const bool trimmed = trim(codeaddr, BT_INT, *nwords) & trim(numaddr, BT_DOUBLE, *nnums);
    if (!trimmed && st == OK) st = NO_MEMORY;
    return st;
}

// The POPSET closing the loop whose SETUP is at p, 0 when the loop is not laid out as
// compiled (SETUP q, GETNEXT to the POPSET).
std::int32_t loopEnd(const std::int32_t* code, std::int32_t len, std::int32_t p) {
    if (p + 2 > len || code[p + 1] != OP_GETNEXT) return 0;
    const std::int64_t end = std::int64_t{p} + 3 + code[p + 2];
    if (end <= p + 2 || end > len || code[end - 1] != OP_POPSET) return 0;
    return static_cast<std::int32_t>(end);
}

// Most loops a split row shares out; later loops are left to the ranges that keep them.
constexpr std::size_t MAXSHARED = 64;

// The loops at the row's own level that its ranges share out, in code order: the opening
// loop (only constants and line marks may come before it, so that every range reaches it
// alike), then each later loop outside any section up to the first jump at the row's
// level. A loop bound by the row's own index values walks only the members that agree
// and is not shared. Their member count, 0 (and none) when the row does not open with a
// loop.
std::int64_t sharedLoops(std::int32_t* pool, const KSMTYPE* state, std::int32_t row,
                         std::vector<SplitLoop>* loops) {
    const std::int32_t h = state->CODEBLOCK;
    if (h < 1 || h > KSM_MAXHANDLES) return 0;
    const std::int32_t* code = blockPtr<std::int32_t>(pool, state, h);
    const auto len = static_cast<std::int32_t>(std::min<std::int64_t>(state->NUMINS, state->BLKSIZE[h]));
    const auto firstPos = static_cast<std::int32_t>(rowFrame(pool, state, row).size()) + 1;
    // The loop at p when it may be shared: its member count, else -1.
    const auto members = [&](std::int32_t p) -> std::int32_t {
        if (p + 1 > len) return -1;
        const std::int32_t q = code[p];
        if (q < 1 || q > state->NUMSETS || intAt(pool, state, state->SETREADY, q) < 1) return -1;
        boundloop::Binding b;
        if (boundloop::readBinding(code, len, p + 2, firstPos, MAXFRAME, b)) return -1;
        return std::max(0, intAt(pool, state, state->SETCOUNT, q));
    };
    std::int32_t p = intAt(pool, state, state->ROWCODESTART, row);
    for (std::int32_t k = 0;; ++k) {
        if (k == 8 || p < 1 || p > len) return 0;
        const std::int32_t op = code[p - 1];
        if (op == OP_SETUP) break;
        if (op != OP_BEGROW && op != OP_LINEMARK && op != OP_PUSHZ && op != OP_PUSHN) return 0;
        const std::int32_t l = lengthAt(code, len, p, state->WORDSPERDBL);
        if (l < 1) return 0;
        p += l;
    }
    const std::int32_t opening = members(p);
    if (opening < 0) return 0;
    std::int64_t total = opening;
    if (loops != nullptr) loops->push_back({p, opening});
    std::int32_t depth = 0, shared = 1;
    for (std::int32_t end = loopEnd(code, len, p); end > 0 && shared < static_cast<std::int32_t>(MAXSHARED);) {
        p = end + 1;
        end = 0;
        while (p >= 1 && p <= len) {
            const std::int32_t op = code[p - 1];
            if (op == OP_ENDROW || op == OP_GOTO || op == OP_IFGOTO) break;
            if (op == OP_SETUP) {
                end = loopEnd(code, len, p);
                break;
            }
            if (op == OP_STOPGEN || op == OP_BEGSUBSCR || op == OP_BEGCND) {
                ++depth;
            } else if ((op == OP_BEGINGEN || op == OP_ENDSUBSCR || op == OP_ENDCND) && --depth < 0) {
                break;
            }
            const std::int32_t l = lengthAt(code, len, p, state->WORDSPERDBL);
            if (l < 1) break;
            p += l;
        }
        if (end == 0 || depth != 0) continue;
        const std::int32_t n = members(p);
        if (n < 0) continue;
        total += n;
        ++shared;
        if (loops != nullptr) loops->push_back({p, n});
    }
    return total;
}

struct RangeWalk {
    std::int64_t code = 0, nums = 0;
    std::int32_t nwords = 0, nnums = 0, status = OK;
    bool walked = false;  // and its words may be joined to the other ranges' words
    SplitWindow window;
    RowResult result;
    RangeWalk() = default;
    RangeWalk(const RangeWalk&) = delete;
    RangeWalk& operator=(const RangeWalk&) = delete;
    ~RangeWalk() {
        if (code != 0) FREEALLOC(&code);
        if (nums != 0) FREEALLOC(&nums);
    }
};

}  // namespace

std::int32_t splitMembers(std::int32_t* pool, const KSMTYPE* state, std::int32_t row) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(sharedLoops(pool, state, row, nullptr), 2147483000));
}

struct SplitRow::Impl {
    std::int32_t* pool = nullptr;
    KSMTYPE* state = nullptr;
    std::int32_t codestart = 0, shared = 0;
    std::vector<std::int32_t> frame;
    std::vector<RangeWalk> parts;
    std::atomic<bool> failed{false};
    // Where each range's kept words and constants go in the row's, once joined.
    std::vector<std::int64_t> wordAt, numAt;

    const SplitLoop& loopIn(std::size_t k, std::int32_t j) const {
        return parts[k].window.loops[static_cast<std::size_t>(j)];
    }
    // The first walk keeps what comes before the first shared loop, the last what comes
    // after the last; a cut inside a loop falls at one walk's exit and the next one's entry.
    std::int32_t keptFrom(std::size_t k, std::int32_t SplitLoop::*entry) const {
        const std::int32_t j = parts[k].window.firstKept;
        return j < 0 ? 0 : loopIn(k, j).*entry;
    }
    std::int32_t keptTo(std::size_t k, std::int32_t SplitLoop::*exit, std::int32_t RangeWalk::*all) const {
        const std::int32_t j = parts[k].window.lastKept;
        return j >= shared ? parts[k].*all : loopIn(k, j).*exit;
    }
    std::int32_t wordsFrom(std::size_t k) const { return keptFrom(k, &SplitLoop::entryWords); }
    std::int32_t wordsTo(std::size_t k) const { return keptTo(k, &SplitLoop::exitWords, &RangeWalk::nwords); }
    std::int32_t numsFrom(std::size_t k) const { return keptFrom(k, &SplitLoop::entryNums); }
    std::int32_t numsTo(std::size_t k) const { return keptTo(k, &SplitLoop::exitNums, &RangeWalk::nnums); }
};

SplitRow::SplitRow(std::int32_t* pool, KSMTYPE* state, std::int32_t row, std::int32_t chunks)
    : impl_(std::make_unique<Impl>()) {
    Impl& s = *impl_;
    s.pool = pool;
    s.state = state;
    std::vector<SplitLoop> loops;
    const std::int64_t n = sharedLoops(pool, state, row, &loops);
    chunks = static_cast<std::int32_t>(std::min<std::int64_t>(chunks, n));
    if (chunks < 2 || state->TRACELEVEL > 0) return;
    const std::span<const std::int32_t> frame = rowFrame(pool, state, row);
    if (static_cast<std::int32_t>(frame.size()) > MAXFRAME) return;
    s.frame.assign(frame.begin(), frame.end());
    s.codestart = intAt(pool, state, state->ROWCODESTART, row);
    // The ranges cut the shared loops' members, one loop after another, into equal parts.
    s.shared = static_cast<std::int32_t>(loops.size());
    std::vector<std::int64_t> before(loops.size() + 1, 0);
    for (std::size_t j = 0; j < loops.size(); ++j) before[j + 1] = before[j] + loops[j].count;
    // The loop holding member g (0-based, g < n) of them all.
    const auto loopOf = [&](std::int64_t g) {
        return static_cast<std::int32_t>(std::upper_bound(before.begin(), before.end(), g) - before.begin()) - 1;
    };
    s.parts = std::vector<RangeWalk>(static_cast<std::size_t>(chunks));
    for (std::int32_t k = 0; k < chunks; ++k) {
        SplitWindow& w = s.parts[static_cast<std::size_t>(k)].window;
        const std::int64_t from = n * k / chunks, to = n * (k + 1) / chunks;
        w.loops = loops;
        for (std::size_t j = 0; j < loops.size(); ++j) {
            const std::int64_t lo = std::max(from, before[j]), hi = std::min(to, before[j + 1]);
            if (lo >= hi) continue;
            w.loops[j].from = static_cast<std::int32_t>(lo - before[j]) + 1;
            w.loops[j].to = static_cast<std::int32_t>(hi - before[j]);
        }
        w.firstKept = k == 0 ? -1 : loopOf(from);
        w.lastKept = k == chunks - 1 ? s.shared : loopOf(to);
    }
}

SplitRow::~SplitRow() = default;

std::int32_t SplitRow::ranges() const { return static_cast<std::int32_t>(impl_->parts.size()); }

void SplitRow::walk(std::int32_t k) {
    Impl& s = *impl_;
    if (s.failed.load(std::memory_order_relaxed)) return;
    RangeWalk& r = s.parts[static_cast<std::size_t>(k)];
    try {
        r.status = scalariseOwn(s.pool, s.state, s.codestart, s.frame, false, &r.code, &r.nwords, &r.nums,
                                &r.nnums, r.result, &r.window);
    } catch (...) {
        r.status = NO_MEMORY;
    }
    const SplitWindow& w = r.window;
    bool whole = r.status == OK && !w.broken && w.next == s.shared && w.open < 0;
    for (const SplitLoop& l : w.loops) whole = whole && l.entryWords >= 0 && l.exitWords >= l.entryWords;
    const auto u = static_cast<std::size_t>(k);
    whole = whole && s.wordsTo(u) >= s.wordsFrom(u) && s.numsTo(u) >= s.numsFrom(u);
    if (!whole) s.failed.store(true);
    r.walked = whole;
}

std::int32_t SplitRow::finish(RowResult& out, std::int32_t& nwords, std::int32_t& nnums) {
    Impl& s = *impl_;
    if (s.parts.empty() || s.failed.load()) return NOT_SPLIT;
    const std::size_t chunks = s.parts.size();
    s.wordAt.assign(chunks + 1, 0);
    s.numAt.assign(chunks + 1, 0);
    for (std::size_t k = 0; k < chunks; ++k) {
        if (!s.parts[k].walked) return NOT_SPLIT;
        s.wordAt[k + 1] = s.wordAt[k] + s.wordsTo(k) - s.wordsFrom(k);
        s.numAt[k + 1] = s.numAt[k] + s.numsTo(k) - s.numsFrom(k);
    }
    const std::int64_t words = s.wordAt.back(), consts = s.numAt.back();
    if (words < 1 || words > 2147483000 || consts > 2147483000) return NOT_SPLIT;
    nwords = static_cast<std::int32_t>(words);
    nnums = static_cast<std::int32_t>(consts);
    // The last walk met the row's last line mark, as the whole walk would have.
    out = std::move(s.parts.back().result);
    for (const RangeWalk& r : s.parts) {
        out.stage = std::max(out.stage, r.result.stage);
        out.property = std::max(out.property, r.result.property);
        out.rndflag = std::max(out.rndflag, r.result.rndflag);
    }
    return OK;
}

SplitRow::Piece SplitRow::piece(std::int32_t k) const {
    const Impl& s = *impl_;
    const auto u = static_cast<std::size_t>(k);
    const RangeWalk& r = s.parts[u];
    Piece p;
    p.words = heapElems<std::int32_t>(r.code);
    p.nums = heapElems<double>(r.nums);
    p.wordsFrom = s.wordsFrom(u);
    p.wordsTo = s.wordsTo(u);
    p.numsFrom = s.numsFrom(u);
    p.numsTo = s.numsTo(u);
    p.wordAt = static_cast<std::int32_t>(s.wordAt[u]);
    p.numAt = static_cast<std::int32_t>(s.numAt[u]);
    return p;
}

void SplitRow::release(std::int32_t k) {
    RangeWalk& r = impl_->parts[static_cast<std::size_t>(k)];
    // Their pages go back at once: the allocator would keep them for lists not asked for again.
    if (r.code != 0) {
        releasePages(heapElems<std::int32_t>(r.code), static_cast<std::size_t>(r.nwords) * sizeof(std::int32_t));
        FREEALLOC(&r.code);
    }
    if (r.nums != 0) {
        releasePages(heapElems<double>(r.nums), static_cast<std::size_t>(r.nnums) * sizeof(double));
        FREEALLOC(&r.nums);
    }
}

std::int32_t walkRow(std::int32_t* pool, KSMTYPE* state, std::int32_t codestart,
                     std::span<const std::int32_t> frame, RowSink& sink, Variant variant,
                     bool mayResolve, RowResult& out, boundloop::MemberIndex* index) {
    Walker walker(pool, state, sink, variant, mayResolve, out);
    walker.memberIndex(index);
    return walker.run(codestart, frame);
}

struct RowWalker::Impl {
    RowResult first;  // stands in until the first row's own result is given
    Walker walker;
    Impl(std::int32_t* pool, KSMTYPE* state, RowSink& sink)
        : walker(pool, state, sink, Variant::OwnArrays, false, first) {}
};

RowWalker::RowWalker(std::int32_t* pool, KSMTYPE* state, RowSink& sink, boundloop::MemberIndex* index)
    : impl_(std::make_unique<Impl>(pool, state, sink)) {
    impl_->walker.memberIndex(index);
}

RowWalker::~RowWalker() = default;

std::int32_t RowWalker::walk(std::int32_t codestart, std::span<const std::int32_t> frame, RowResult& out) {
    impl_->walker.nextRow(out);
    return impl_->walker.run(codestart, frame);
}

std::span<const std::int32_t> rowFrame(std::int32_t* pool, const KSMTYPE* state, std::int32_t row) {
    std::int32_t first = intAt(pool, state, state->ROWINDEXSTART, row);
    std::int32_t len = intAt(pool, state, state->ROWINDEXSTART, row + 1) - first;
    const std::int32_t h = state->ROWINDEXLIST;
    if (len < 1 || first < 1 || h < 1 || h > KSM_MAXHANDLES) return {};
    if (intAt(pool, state, state->ROWNAMEDROW, row) > 0) {
        len /= 2;
        first += len;
    }
    if (first + len - 1 > state->BLKSIZE[h]) return {};
    return {blockPtr<std::int32_t>(pool, state, h) + (first - 1), static_cast<std::size_t>(len)};
}

std::int32_t loadFrameQuiet(std::int32_t* pool, KSMTYPE* state, std::int32_t row, bool mayResolve,
                            std::int64_t* codeaddr, std::int32_t* nwords, std::int64_t* numaddr,
                            std::int32_t* nnums, RowResult& out, boundloop::MemberIndex* index) {
    *codeaddr = 0;
    *nwords = 0;
    *numaddr = 0;
    *nnums = 0;
    const std::span<const std::int32_t> frame = rowFrame(pool, state, row);
    if (static_cast<std::int32_t>(frame.size()) > MAXFRAME) return FRAME_LONG;
    if (state->TRACELEVEL > 0) {
        char line[160];
        std::snprintf(line, sizeof line, "LOADING FRAME FOR ROW, FRAME LENGTH =%10d%10d\n", row,
                      static_cast<std::int32_t>(frame.size()));
        out.trace += line;
        std::string f = "FRAME: ";
        for (std::size_t i = 0; i < frame.size() && i < 5; ++i) {
            std::snprintf(line, sizeof line, "%10d", frame[i]);
            f += line;
        }
        out.trace += f + "\n";
    }
    // The frame may live in the pool, which a set computation can move: take a copy.
    const std::vector<std::int32_t> copy(frame.begin(), frame.end());
    return scalariseOwn(pool, state, intAt(pool, state, state->ROWCODESTART, row), copy, mayResolve,
                        codeaddr, nwords, numaddr, nnums, out, nullptr, index);
}

void publishResult(KSMTYPE* state, const RowResult& out) {
    if (out.line > 0) state->LINEMARK = out.line;
    if (out.argsSet) {
        state->ERRINT1 = out.arg1;
        state->ERRINT2 = out.arg2;
        state->ERRINT3 = out.arg3;
    }
}

void writeTrace(KSMTYPE* state, const std::string& trace) {
    std::size_t from = 0;
    while (from < trace.size()) {
        std::size_t end = trace.find('\n', from);
        if (end == std::string::npos) end = trace.size();
        PUTLINE(state, &state->CUROUTPUT, trace.data() + from, static_cast<std::int32_t>(end - from));
        from = end + 1;
    }
    if (!trace.empty()) PRINTB();
}

}  // namespace rowscal

extern "C" {

void ROWEMITWORD(std::int64_t* codeaddr, std::int32_t* nwords, const std::int32_t* w) {
    *nwords += 1;
    heapElems<std::int32_t>(*codeaddr)[*nwords - 1] = *w;
}

void ROWAPPENDNUM(std::int32_t*, KSMTYPE* state, const double* x, std::int64_t* codeaddr,
                  std::int32_t* nwords, std::int64_t* numaddr, std::int32_t* nnums,
                  std::int32_t* numcap, std::int32_t* status) {
    *status = 0;
    if (*nnums >= *numcap) {
        std::int32_t want = std::max(2 * *numcap, 32), type = BT_DOUBLE, st = 0;
        ALLOCARRAY(&type, &want, numaddr, &st);
        if (st != 0) {
            *status = 2;
            return;
        }
        *numcap = want;
    }
    heapElems<double>(*numaddr)[*nnums] = *x;
    *nnums += 1;
    const std::int32_t operand = *nnums + state->SCNUMBASE - 1;
    ROWEMITWORD(codeaddr, nwords, &operand);
}

void SCALARIZEROWC(std::int32_t* pool, KSMTYPE* state, const std::int32_t* codestart,
                   const std::int32_t* frame, const std::int32_t* framelength,
                   std::int32_t* stage, std::int32_t* property, std::int32_t* rndflag,
                   std::int64_t* codeaddr, std::int32_t* nwords, std::int64_t* numaddr,
                   std::int32_t* nnums, std::int32_t* status) {
    rowscal::RowResult out;
    const std::int32_t len = std::max(0, *framelength);
    const std::vector<std::int32_t> copy(frame, frame + len);
    try {
        *status = rowscal::scalariseOwn(pool, state, *codestart, copy, true, codeaddr, nwords,
                                        numaddr, nnums, out);
    } catch (...) {
        *status = rowscal::NO_MEMORY;
    }
    *stage = out.stage;
    *property = out.property;
    *rndflag = out.rndflag;
    rowscal::publishResult(state, out);
    rowscal::writeTrace(state, out.trace);
}

void LOADFRAME(std::int32_t* pool, KSMTYPE* state, const std::int32_t* row, std::int32_t* stage,
               std::int32_t* property, std::int32_t* rndflag, std::int64_t* codeaddr,
               std::int32_t* nwords, std::int64_t* numaddr, std::int32_t* nnums,
               std::int32_t* status) {
    rowscal::RowResult out;
    try {
        *status = rowscal::loadFrameQuiet(pool, state, *row, true, codeaddr, nwords, numaddr,
                                          nnums, out);
    } catch (...) {
        *status = rowscal::NO_MEMORY;
    }
    *stage = out.stage;
    *property = out.property;
    *rndflag = out.rndflag;
    rowscal::publishResult(state, out);
    rowscal::writeTrace(state, out.trace);
}

}  // extern "C"
