/*
 * Rebuilds readable infix text from a postfix instruction list by running the list on a stack of
 * texts instead of numbers. ILISTTOTEXT settles the relation and the limits for operands, then a
 * Writer walks the words in order: operands push a text, operators and functions join the texts on
 * top. Each text on the Renderer's stack carries a Kind, which decides whether the next operator
 * puts it in parentheses. A list is well formed when exactly one text is left, and that text's
 * storage then passes to the caller. On the other ways out the Renderer's destructor frees what is
 * still on the stack.
 */
#include "engine/datalinks/instruction_text.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "engine/core/accessors.h"
#include "numerics/scalar_codes.h"
#include "engine/reports/text_objects.h"
#include "engine/solver/solver_call_layer.h"

namespace {

namespace sc = scalar_codes;

// Marker operands the generator writes; a POWER followed by this one was written as @POW.
constexpr std::int32_t kFuncPowerMark = -201;
// ILISTTOTEXT does not take this return code for a failure: the relation simply stays as the
// caller gave it.
constexpr std::int32_t kNoProperty = 2010;

// How tightly an object's text binds, so that an operand is put in parentheses only
// where the language would read it otherwise.
enum class Kind : std::uint8_t { Simple, Composite, Logical };

// The name includes its opening parenthesis, so function() adds only the arguments and the closing
// one.
struct Function {
    std::int32_t code;
    std::string_view name;
    std::int32_t args;  // -1: the operand word counts them
};

// The library's function codes and the language's names for them.
constexpr Function kFunctions[] = {
    {sc::ABS, "@ABS(", 1},           {sc::SQRT, "@SQRT(", 1},
    {sc::LOG10, "@LOG10(", 1},       {sc::LN, "@LOG(", 1},
    {sc::PI_, "@PI(", 0},            {sc::SIN, "@SIN(", 1},
    {sc::COS, "@COS(", 1},           {sc::TAN, "@TAN(", 1},
    {sc::ATAN2, "@ATAN2(", 2},       {sc::ATAN, "@ATAN(", 1},
    {sc::ASIN, "@ASIN(", 1},         {sc::ACOS, "@ACOS(", 1},
    {sc::EXP, "@EXP(", 1},           {sc::MOD, "@MOD(", 2},
    {sc::IF, "@IF(", 3},             {sc::PSN, "@PSN(", 1},
    {sc::PSL, "@PSL(", 1},           {sc::LGM, "@LGM(", 1},
    {sc::SIGN, "@SIGN(", 1},         {sc::FLOOR, "@FLOOR(", 1},
    {sc::FPA, "@FPA(", 2},           {sc::FPL, "@FPL(", 2},
    {sc::PEL, "@PEL(", 2},           {sc::PEB, "@PEB(", 2},
    {sc::PPS, "@PPS(", 2},           {sc::PPL, "@PPL(", 2},
    {sc::PTD, "@PTD(", 2},           {sc::PCX, "@PCX(", 2},
    {sc::WRAP, "@WRAP(", 2},         {sc::PBN, "@PBINOCDF(", 3},
    {sc::PFS, "@PFS(", 3},           {sc::PFD, "@PFD(", 3},
    {sc::PHG, "@PHG(", 4},           {sc::RAND, "@RAND(", 1},
    {sc::USER, "@USER(", -1},        {sc::MIN, "@SMIN(", -1},
    {sc::MAX, "@SMAX(", -1},         {sc::NORMSDENS, "@NORMSDENS(", 1},
    {sc::NORMINV, "@NORMINV(", 3},   {sc::TRIAINV, "@TRIAINV(", 4},
    {sc::EXPOINV, "@EXPOINV(", 2},   {sc::UNIFINV, "@UNIFINV(", 3},
    {sc::MULTINV, "@MULTINV(", -1},  {sc::SQR, "@SQR(", 1},
    {sc::SINH, "@SINH(", 1},         {sc::COSH, "@COSH(", 1},
    {sc::TANH, "@TANH(", 1},         {sc::ASINH, "@ASINH(", 1},
    {sc::ACOSH, "@ACOSH(", 1},       {sc::ATANH, "@ATANH(", 1},
    {sc::LOGB, "@LOGB(", 2},         {sc::NORMSINV, "@NORMSINV(", 1},
    {sc::INT, "@INT(", 1},           {sc::EP_ROUND, "@ROUND(", 2},
    {sc::EP_ROUNDUP, "@ROUNDUP(", 2}, {sc::EP_ROUNDDOWN, "@ROUNDDOWN(", 2},
    {sc::EP_LMTD, "@LMTD(", 2},      {sc::EP_RLMTD, "@RLMTD(", 2},
    {sc::EP_SIGNPOWER, "@SIGNPOWER(", 2}, {sc::EP_PBN, "@PBN(", 3},
    // Distribution families: density, inverse and distribution function.
    {sc::EP_BTDENS, "@PBETAPDF(", 3},   {sc::EP_PBTINV, "@PBETAINV(", 3},
    {sc::EP_PBT, "@PBETACDF(", 3},      {sc::EP_CCDENS, "@PCACYPDF(", 3},
    {sc::EP_PCCINV, "@PCACYINV(", 3},   {sc::EP_PCC, "@PCACYCDF(", 3},
    {sc::EP_CXDENS, "@PCHISPDF(", 2},   {sc::EP_PCXINV, "@PCHISINV(", 2},
    {sc::EP_EXPDENS, "@PEXPOPDF(", 2},  {sc::EP_EXPNINV, "@PEXPOINV(", 2},
    {sc::EP_EXPN, "@PEXPOCDF(", 2},     {sc::EP_FDENS, "@PFDSTPDF(", 3},
    {sc::EP_PFDINV, "@PFDSTINV(", 3},   {sc::EP_GADENS, "@PGAMMPDF(", 3},
    {sc::EP_PGAINV, "@PGAMMINV(", 3},   {sc::EP_PGA, "@PGAMMCDF(", 3},
    {sc::EP_GUDENS, "@PGMBLPDF(", 3},   {sc::EP_PGUINV, "@PGMBLINV(", 3},
    {sc::EP_PGU, "@PGMBLCDF(", 3},      {sc::EP_LADENS, "@PLAPLPDF(", 3},
    {sc::EP_PLAINV, "@PLAPLINV(", 3},   {sc::EP_PLA, "@PLAPLCDF(", 3},
    {sc::EP_LGTDENS, "@PLGSTPDF(", 3},  {sc::EP_LGTINV, "@PLGSTINV(", 3},
    {sc::EP_LGT, "@PLGSTCDF(", 3},      {sc::EP_LGNMDENS, "@PLOGNPDF(", 3},
    {sc::EP_LGNMINV, "@PLOGNINV(", 3},  {sc::EP_LGNM, "@PLOGNCDF(", 3},
    {sc::EP_NRMDENS, "@PNORMPDF(", 3},  {sc::EP_NRMINV, "@PNORMINV(", 3},
    {sc::EP_NRM, "@PNORMCDF(", 3},      {sc::EP_PTDENS, "@PPRTOPDF(", 3},
    {sc::EP_PPTINV, "@PPRTOINV(", 3},   {sc::EP_PPT, "@PPRTOCDF(", 3},
    {sc::EP_TDENS, "@PSTUTPDF(", 2},    {sc::EP_PTDINV, "@PSTUTINV(", 2},
    {sc::EP_TRIADENS, "@PTRIAPDF(", 4}, {sc::EP_TRIANINV, "@PTRIAINV(", 4},
    {sc::EP_TRIAN, "@PTRIACDF(", 4},    {sc::EP_UNIFDENS, "@PUNIFPDF(", 3},
    {sc::EP_UNIFMINV, "@PUNIFINV(", 3}, {sc::EP_UNIFM, "@PUNIFCDF(", 3},
    {sc::EP_WBDENS, "@PWEIBPDF(", 3},   {sc::EP_PWBINV, "@PWEIBINV(", 3},
    {sc::EP_PWB, "@PWEIBCDF(", 3},      {sc::EP_BNDENS, "@PBINOPDF(", 3},
    {sc::EP_PBNINV, "@PBINOINV(", 3},   {sc::EP_GEDENS, "@PGEOMPDF(", 2},
    {sc::EP_PGEINV, "@PGEOMINV(", 2},   {sc::EP_PGE, "@PGEOMCDF(", 2},
    {sc::EP_HGDENS, "@PHYPGPDF(", 4},   {sc::EP_PHGINV, "@PHYPGINV(", 4},
    {sc::EP_LGDENS, "@PLOGRPDF(", 2},   {sc::EP_PLGINV, "@PLOGRINV(", 2},
    {sc::EP_PLG, "@PLOGRCDF(", 2},      {sc::EP_NGBNDENS, "@PNEGBPDF(", 3},
    {sc::EP_NGBNINV, "@PNEGBINV(", 3},  {sc::EP_NGBN, "@PNEGBCDF(", 3},
    {sc::EP_PSDENS, "@PPOISPDF(", 2},   {sc::EP_PPSINV, "@PPOISINV(", 2},
    {sc::EP_BBDENS, "@PBTBNPDF(", 4},   {sc::EP_PBBINV, "@PBTBNINV(", 4},
    {sc::EP_PBB, "@PBTBNCDF(", 4},      {sc::EP_PSSDENS, "@PSMSTPDF(", 2},
    {sc::EP_SSINV, "@PSMSTINV(", 2},    {sc::EP_PSS, "@PSMSTCDF(", 2},
};

// Built at compile time: maps a code, less FIRSTCODE, to its place in kFunctions. A table entry
// whose code lies outside FIRSTCODE .. LASTCODE would index past the array, which a constant
// expression does not allow, so it stops the build.
constexpr auto kFunctionIndex = [] {
    std::array<std::int16_t, sc::LASTCODE - sc::FIRSTCODE + 1> index{};
    // Zero is a real position (the first entry), so codes without a name need -1 to be told apart.
    index.fill(-1);
    for (std::size_t i = 0; i < std::size(kFunctions); ++i)
        index[static_cast<std::size_t>(kFunctions[i].code - sc::FIRSTCODE)] = static_cast<std::int16_t>(i);
    return index;
}();

const Function* functionOf(std::int32_t code) {
    // The range has to be checked before the subtraction is cast to an unsigned index. Null means
    // the language has no function name for the code.
    if (code < sc::FIRSTCODE || code > sc::LASTCODE) return nullptr;
    const std::int16_t i = kFunctionIndex[static_cast<std::size_t>(code - sc::FIRSTCODE)];
    return i < 0 ? nullptr : &kFunctions[static_cast<std::size_t>(i)];
}

// Binary operators: text, and whether the result is a comparison or a logical value.
struct Operator {
    std::int32_t code;
    std::string_view text;
    bool logical;
};
// The texts start with a blank but do not end with one, because a pushed operand brings its own
// leading blank: " X", " +" and " Y" join to " X + Y".
constexpr Operator kOperators[] = {
    {sc::PLUS, " +", false},       {sc::MINUS, " -", false},    {sc::MULTIPLY, " *", false},
    {sc::DIVIDE, " /", false},     {sc::POWER, " ^", false},    {sc::EQUAL, " #EQ#", true},
    {sc::NOTEQUAL, " #NE#", true}, {sc::LTOREQ, " #LE#", true}, {sc::GTOREQ, " #GE#", true},
    {sc::LTHAN, " #LT#", true},    {sc::GTHAN, " #GT#", true},  {sc::AND, " #AND#", true},
    {sc::OR, " #OR#", true},
};

const Operator* operatorOf(std::int32_t code) {
    for (const Operator& op : kOperators)
        if (op.code == code) return &op;
    return nullptr;
}

// Indexed by the relation, which ILISTTOTEXT has forced into 1 .. 8. Entries 4 and 5 only keep the
// positions right: isConstraint() is false for them, so an objective gets no relation text.
constexpr std::string_view kRelations[] = {"",     " <=",  " =",   " >=", " MIN =",
                                           " MAX =", " <C=", " =C=", " >C="};

bool isConstraint(std::int32_t relation) {
    return relation == 1 || relation == 2 || relation == 3 || (relation >= 6 && relation <= 8);
}

// The unparse stack of one row with a kind per object.
class Renderer {
public:
    explicit Renderer(KSMTYPE* state) : state_(state) {}
    ~Renderer() {
        // Frees whatever an early return or an exception left on the stack. After release() the
        // count is 0, so the text handed out is not freed here.
        for (std::int32_t k = 1; k <= count_; ++k) FREEALLOC(&handles_[static_cast<std::size_t>(k - 1)]);
    }
    // The object owns its heap texts; a copy would free the same handles a second time.
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    std::int32_t count() const { return count_; }

    // 0, or ILISTTOTEXT's status for the failure.
    std::int32_t push(std::string_view text, Kind kind) {
        std::int32_t n = static_cast<std::int32_t>(text.size()), st = 0;
        PUSHSTRING(state_, text.data(), &n, handles_.data(), lengths_.data(), &count_, &st);
        // A full stack is told apart from a lack of storage: PUSHSTRING's 2 becomes status 5, any
        // other failure status 2.
        if (st == 2) return 5;
        if (st != 0) return 2;
        // The count has already been raised by the push, so the new object is at count_ - 1 in the
        // 0-based arrays.
        kinds_[static_cast<std::size_t>(count_ - 1)] = kind;
        return 0;
    }
    std::int32_t append(std::int32_t k, std::string_view text) {
        std::int32_t n = static_cast<std::int32_t>(text.size()), st = 0;
        APPENDSTRINGTOOBJ(state_, &k, text.data(), &n, handles_.data(), lengths_.data(), &count_, &st);
        return st == 0 ? 0 : 1;
    }
    std::int32_t prepend(std::int32_t k, std::string_view text) {
        std::int32_t n = static_cast<std::int32_t>(text.size()), st = 0;
        PREPENDSTRINGTOOBJ(state_, &k, text.data(), &n, handles_.data(), lengths_.data(), &count_, &st);
        return st == 0 ? 0 : 1;
    }
    std::int32_t wrap(std::int32_t k) {
        std::int32_t st = 0;
        WRAPTOPWITHPARENS(state_, handles_.data(), lengths_.data(), &k, &st);
        // Text in parentheses can stand as an operand of any operator, so later operators need not
        // wrap it again.
        kinds_[static_cast<std::size_t>(k - 1)] = Kind::Simple;
        return st == 0 ? 0 : 1;
    }
    std::int32_t joinTop(Kind kind) {
        // Needs at least two objects, and has to look at them before the join changes the count.
        // When the left text is a neutral " 0 +" or " 1 *", the result is only the right operand
        // and keeps that operand's kind: after 0 + X the object is still Simple, and multiplying
        // it by Y adds no parentheses.
        const bool dropsLeft = text(count_ - 1) == " 0 +" || text(count_ - 1) == " 1 *";
        const Kind right = kinds_[static_cast<std::size_t>(count_ - 1)];
        std::int32_t st = 0;
        APPENDTOPTWOOBJS(state_, &count_, handles_.data(), lengths_.data(), &st);
        if (st != 0) return 1;
        kinds_[static_cast<std::size_t>(count_ - 1)] = dropsLeft ? right : kind;
        return 0;
    }
    Kind kind(std::int32_t k) const { return kinds_[static_cast<std::size_t>(k - 1)]; }
    void setKind(std::int32_t k, Kind kind) { kinds_[static_cast<std::size_t>(k - 1)] = kind; }

    // The handle is the address of the characters as an integer, and the length comes from the
    // parallel array because the text has no terminator. The view holds only until the object is
    // next changed or freed.
    std::string_view text(std::int32_t k) const {
        const std::int64_t h = handles_[static_cast<std::size_t>(k - 1)];
        if (h == 0) return {};
        return {reinterpret_cast<const char*>(static_cast<std::intptr_t>(h)),
                static_cast<std::size_t>(lengths_[static_cast<std::size_t>(k - 1)])};
    }
    // Hands object 1 to the caller; the stack must hold exactly it.
    void release(std::int64_t* handle, std::int32_t* length) {
        *handle = handles_[0];
        *length = lengths_[0];
        // Clearing the slot and the count gives up ownership, so the destructor leaves the
        // caller's text alone.
        handles_[0] = 0;
        lengths_[0] = 0;
        count_ = 0;
    }

private:
    KSMTYPE* state_;
    std::int32_t count_ = 0;
    // The three arrays run in parallel: object k, counted from 1, is at index k - 1 in each, and
    // only the first count_ entries are live.
    std::array<std::int64_t, UNPARSEMAX> handles_{};
    std::array<std::int32_t, UNPARSEMAX> lengths_{};
    std::array<Kind, UNPARSEMAX> kinds_{};
};

// Looks names up by 0-based column. With ends {1, 3} and the characters "XAB", column 0 is "X" and
// column 1 runs from 1 to 3, "AB". The column must already be checked against the number of names;
// ends that run backwards give an empty name.
struct Names {
    const std::int32_t* ends;
    const char* chars;

    std::string_view of(std::int32_t column) const {
        const std::int32_t from = column == 0 ? 0 : ends[column - 1], to = ends[column];
        if (to < from) return {};
        return {chars + from, static_cast<std::size_t>(to - from)};
    }
};

// Positions in the list are 1-based throughout: the word at position p is list_[p - 1], and the
// operand that follows it is list_[p].
class Writer {
public:
    Writer(KSMTYPE* state, const std::int32_t* list, const double* numbers,
           std::int32_t numberCount, std::int32_t first, std::int32_t count, Names names,
           std::int32_t columns)
        : state_(state), stack_(state), list_(list), numbers_(numbers),
          numberCount_(numberCount), first_(first),
          last_(first + count - 1), names_(names), columns_(columns) {}

    std::int32_t run(std::int32_t relation, std::int64_t* handle, std::int32_t* length) {
        // For a constraint the closing MINUS is not a subtraction but the place of the relation,
        // so its position is found before anything is written.
        const std::int32_t split = isConstraint(relation) ? finalMinus() : 0;
        for (std::int32_t p = first_; p <= last_;) {
            const std::int32_t code = list_[p - 1];
            // Position of the next instruction. A PUSHVAR at position 3 has its column at 4, so
            // next is 5; next - 1 is then the last word the instruction uses, and it must not lie
            // past the list's end.
            std::int32_t next = p + 1 + operandWords(code);
            if (next - 1 > last_) return bad(code);
            std::int32_t st = 0;
            if (p == split) {
                // The operands are left without added parentheses, since the relation separates
                // two whole sides: X 4 MINUS with relation 1 becomes " X <= 4".
                st = binary(code, kRelations[relation], Kind::Logical, false);
            } else if (code == sc::POWER && next + 1 <= last_ && list_[next - 1] == sc::MARKER &&
                       list_[next] == kFuncPowerMark) {
                // The power was written as a function call, so it goes back as one: X 2 POWER with
                // the mark gives " @POW( X, 2)" instead of " X ^ 2". The marker and its operand
                // are consumed here too.
                st = function(code, "@POW(", 2);
                next += 2;
            } else {
                st = instruction(code, p);
            }
            if (st != 0) return st;
            p = next;
        }
        // An empty list still has to give an expression, so it is written as zero; a constraint
        // then reads " 0 <= 0".
        if (stack_.count() == 0) {
            if (const std::int32_t st = stack_.push(" 0", Kind::Simple)) return st;
        }
        // More than one text left means that operands were pushed which no operator used up.
        if (stack_.count() != 1) return bad(list_[last_ - 1]);
        // Without a closing MINUS the whole expression is the left side and is compared with zero.
        if (isConstraint(relation) && split == 0) {
            if (stack_.append(1, kRelations[relation]) != 0 || stack_.append(1, " 0") != 0) return 1;
        }
        stack_.release(handle, length);
        return 0;
    }

private:
    // Both walks over the list, run() and finalMinus(), step by this count. A code that carries an
    // operand but is not listed here would have its operand read as an instruction.
    static std::int32_t operandWords(std::int32_t code) {
        switch (code) {
        case sc::PUSHNUM: case sc::PUSHVAR: case sc::PUSHRNDV: case sc::MIN: case sc::MAX:
        case sc::USER: case sc::MULTINV: case sc::MARKER:
            return 1;
        default:
            return 0;
        }
    }

    std::int32_t bad(std::int32_t code) {
        state_->ERRINT1 = code;
        return 3;
    }

    // The position of a MINUS that ends the list (markers after it aside), 0 when none.
    std::int32_t finalMinus() const {
        // Goes through the list instruction by instruction, because an operand word may happen to
        // equal the code of MINUS. Every later instruction except a marker resets the result: X 4
        // MINUS NEGATE gives 0, while a MINUS followed only by markers is found.
        std::int32_t found = 0;
        for (std::int32_t p = first_; p <= last_;) {
            const std::int32_t code = list_[p - 1];
            if (code != sc::MARKER) found = code == sc::MINUS ? p : 0;
            p += 1 + operandWords(code);
        }
        return found;
    }

    std::int32_t instruction(std::int32_t code, std::int32_t p) {
        switch (code) {
        case sc::MARKER:
            return 0;
        // A unary plus adds no text; it only has to have an operand.
        case sc::POSATE:
            return stack_.count() >= 1 ? 0 : bad(code);
        case sc::PUSHNUM: {
            // The operand is a 0-based index into the constants, not the value itself.
            const std::int32_t index = list_[p];
            if (index < 0 || index >= numberCount_) return bad(code);
            const double value = numbers_[index];
            char buffer[FMT_BUFLEN + 1];
            const std::int32_t n = FMTG16(&value, buffer);
            return stack_.push(" " + std::string(buffer, static_cast<std::size_t>(n)), Kind::Simple);
        }
        case sc::PUSHVAR: {
            const std::int32_t column = list_[p];
            if (column < 0 || column >= columns_) return bad(code);
            return stack_.push(" " + std::string(names_.of(column)), Kind::Simple);
        }
        // The operand is wrapped whatever its kind, so the sign covers all of it; the result
        // counts as Simple and is not wrapped again by an operator around it.
        case sc::NEGATE: {
            if (stack_.count() < 1) return bad(code);
            const std::int32_t top = stack_.count();
            if (stack_.wrap(top) != 0 || stack_.prepend(top, " -") != 0) return 1;
            stack_.setKind(top, Kind::Simple);
            return 0;
        }
        case sc::NOT: {
            // A unary operator: it reads one operand.
            if (stack_.count() < 1) return bad(code);
            const std::int32_t top = stack_.count();
            if (stack_.kind(top) != Kind::Simple && stack_.wrap(top) != 0) return 1;
            if (stack_.prepend(top, " #NOT#") != 0) return 1;
            // As tight as a negation: an operand of any operator as it stands.
            stack_.setKind(top, Kind::Simple);
            return 0;
        }
        default:
            break;
        }
        // Operators are tried before functions, and a code found in neither table ends in status
        // 3. PUSHRNDV takes this way out: its operand is counted, but it has no text.
        if (const Operator* op = operatorOf(code))
            return binary(code, op->text, op->logical ? Kind::Logical : Kind::Composite, true);
        // Functions with a variable number of arguments are listed with -1 and take the count from
        // their operand word, so @SMIN with operand 3 joins three texts.
        if (const Function* f = functionOf(code))
            return function(code, f->name, f->args >= 0 ? f->args : list_[p]);
        return bad(code);
    }

    // Joins the top two objects around an operator text; wrapping as the language needs.
    std::int32_t binary(std::int32_t code, std::string_view text, Kind result, bool wrapOperands) {
        if (stack_.count() < 2) return bad(code);
        // Postfix order: the left operand was pushed first and lies below the right one.
        const std::int32_t right = stack_.count(), left = right - 1;
        if (wrapOperands) {
            // A sum needs parentheses only around a comparison or a logical value.
            const auto needs = [&](std::int32_t k) {
                // A * B + C therefore stays bare, while A + B multiplied by C has its sum wrapped.
                // Other operators wrap a composite operand on either side, which keeps the
                // grouping of A - (B - C).
                return code == sc::PLUS ? stack_.kind(k) == Kind::Logical
                                        : stack_.kind(k) != Kind::Simple;
            };
            if (needs(right) && stack_.wrap(right) != 0) return 1;
            if (needs(left) && stack_.wrap(left) != 0) return 1;
        }
        // The operator goes onto the left text before the join, which is the form joinTop()
        // compares with " 0 +" and " 1 *".
        if (stack_.append(left, text) != 0) return 1;
        return stack_.joinTop(result);
    }

    std::int32_t function(std::int32_t code, std::string_view name, std::int32_t args) {
        // The count may come straight from the list, so a negative one is refused as well as one
        // larger than the stack.
        if (args < 0 || stack_.count() < args) return bad(code);
        if (args == 0) return stack_.push(" " + std::string(name) + ")", Kind::Simple);
        // Joins from the top downwards, args - 1 times. For A, B, C under @IF: ", C" joins B to "
        // B, C", then ", B, C" joins A to " A, B, C", and the name and ")" close it to " @IF( A,
        // B, C)".
        for (std::int32_t i = 1; i < args; ++i) {
            if (stack_.prepend(stack_.count(), ",") != 0) return 1;
            // The arguments are whole expressions: joining them never drops one.
            if (stack_.joinTop(Kind::Simple) != 0) return 1;
        }
        const std::int32_t top = stack_.count();
        if (stack_.prepend(top, " " + std::string(name)) != 0 || stack_.append(top, ")") != 0)
            return 1;
        stack_.setKind(top, Kind::Simple);
        return 0;
    }

    KSMTYPE* state_;
    // Owns every text under construction, so a return from any point of run() leaks nothing.
    Renderer stack_;
    const std::int32_t* list_;
    const double* numbers_;
    std::int32_t numberCount_;
    // Both ends are inclusive; an empty list has last_ = first_ - 1, and the loops do not start.
    std::int32_t first_, last_;
    Names names_;
    std::int32_t columns_;
};

}  // namespace

// Nothing thrown may cross this C interface, so the whole body runs inside a try block and an
// exception becomes status 1.
extern "C" void ILISTTOTEXT(std::int32_t* pool, KSMTYPE* state, const std::int32_t* row,
                            const std::int32_t* list, const double* numbers,
                            const std::int32_t* numberCount, const std::int32_t* first,
                            const std::int32_t* count, std::int64_t* textHandle, std::int32_t* textLength,
                            const std::int32_t* relation, const std::int32_t* varCount,
                            const std::int32_t* varNameEnds, const char* varNameChars,
                            std::int32_t* status) {
    (void)pool;
    *textHandle = 0;
    *textLength = 0;
    try {
        std::int32_t rel = *relation;
        // The objective (row 0) has no constraint property, and without a library model there is
        // none to ask for; the relation is then used as given.
        if (*row >= 1 && state->ZSMODELHANDLE != 0) {
            // The library counts rows from 0: row 5 here is its constraint 4.
            const std::int32_t libraryRow = *row - 1;
            std::int32_t property = 0;
            const std::int32_t rc =
                ZSGETCONSTRAINTPROPERTY(&state->ZSMODELHANDLE, &libraryRow, &property);
            if (rc != 0 && rc != kNoProperty) {
                recordLibraryFailure(state, rc, "ZSgetConstraintProperty");
                *status = 4;
                return;
            }
            // These properties turn <= into 6 and = into 7, the pair below turns >= into 8 and =
            // into 7. A relation that does not match its property's direction stays an ordinary
            // one.
            if (rc == 0 && (property == 3 || property == 5)) {
                if (rel == 1) rel = 6;
                if (rel == 2) rel = 7;
            } else if (rc == 0 && (property == 4 || property == 6)) {
                if (rel == 3) rel = 8;
                if (rel == 2) rel = 7;
            }
        }
        // Anything outside the table is treated like an objective: the expression alone, with no
        // relation.
        if (rel < 1 || rel > 8) rel = 4;
        // The columns a name list can answer for.
        const std::int32_t columns =
            varNameEnds != nullptr && varNameChars != nullptr ? std::max(*varCount, 0) : 0;
        // Without an array of constants the count becomes 0, so a PUSHNUM ends in status 3 instead
        // of reading through a null pointer.
        Writer writer(state, list, numbers, numbers != nullptr ? std::max(*numberCount, 0) : 0,
                      *first, *count,
                      Names{varNameEnds, varNameChars}, columns);
        *status = writer.run(rel, textHandle, textLength);
    } catch (...) {
        // If the text had already been handed over it belongs to the caller's handle, no longer to
        // the stack, and has to be freed here.
        if (*textHandle != 0) FREEALLOC(textHandle);
        *textLength = 0;
        *status = 1;
    }
}
