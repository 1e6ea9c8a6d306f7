/*
 * Names, measures and writes the words of a postfix program held in CODEBLOCK. A table built at
 * compile time gives the operand layout of a code, and instructionLength uses it to step from one
 * instruction to the next. On the writing side the emitters end in append, which copies words
 * after NUMINS and has reserve enlarge the block when they do not fit. CODEBLOCK, CODECAP and
 * NUMINS in the state are shared by the emitters: growth replaces the first two, an append raises
 * the third. Table and emitters must agree on word counts, or a walk loses its place.
 */
#include "engine/compiler/instruction_code.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/core/accessors.h"
#include "engine/core/model_arrays.h"
#include "engine/core/pool.h"

// The number behind a line is the code of its first entry. Lookups are plain offsets, so one blank
// too few shifts the later names and both tails, and it still compiles because a short literal is
// filled with zeros.
const char INSTRNAMES[INSTRNAMESLEN + 1] =
    "ALLDIFF     SPDSTSMST   BLOCKROW    SPDSTBTBN   STOPGEN     BEGINGEN    "  // -67
    "PRIORITY    SPDISTTABLE BEGSUBSCR   ENDSUBSCR   SPDSTWILCOX SPDSTWEIBUL "  // -61
    "SPDSTSTBLPARSPDSTPARETO SPDSTLOGIST SPDSTLOGNORMSPDSTLAPLACESPDSTGUMBEL "  // -55
    "SPDSTGAMMA  SPDSTCAUCHY SPDSTBETA   SPDSTLOGR   SPDSTNEGBINOSPDSTSTUDT  "  // -49
    "SPDSTHYPRGEOSPDSTGEOM   SPDSTFDIST  SPDSTEXPO   SPDSTCHIS   SPDSTPOIS   "  // -43
    "SPDSTBINO   SPDSTTRIA   SPDSTUNIF   SPCORRLPEAR SPCORRLKEND SPCORRLPEAR "  // -37
    "SPSTGROW    SPSMPSIZ    SPDSTNRM    SPTBLINST   SPTBLOUTC   SPTBLRNDV   "  // -31
    "SPTBLSHAPE  SPSTGRND    SPSTGVAR    CARD        SOS3        SOS2        "  // -25
    "SOS1        SEMIC       NOP         LINEMARK    NOP )       SUBND       "  // -19
    "SLBND       WARN        BIN         FREE        IMPORT      BND         "  // -13
    "ROWNAME     GIN         BEGCND      ENDCND      BEGFOR      ENDFOR      "  // -7
    "BEGROW      ENDROW      PUSHN       PUSHV       PUSHS       PUSHX       "  // -1
    "PUSHZ       SETUP       GETNEXT     GOTO        IFGOTO      POPSET      "  // 5
    "PUSH INF    PUSH ATX    PUSH STR    WRITEFOR    PUSHSETN    PUSHSR      "  // 11
    "SOLVE       X           X           X           NEGATE      NOT         "  // 17
    "X           X           X           X           X           X           "  // 23
    "X           X           ADD         SUB         MUL         DIV         "  // 29
    "POW         CMPEQ       CMPNE       CMPLE       CMPGE       CMPLT       "  // 35
    "CMPGT       AND         OR          MAX         MIN         X           "  // 41
    "X           X           X           X           ABS         SIN         "  // 47
    "COS         TAN         LOG         EXP         FPA         FPL         "  // 53
    "PSN         PSL         PBN         PEL         PEB         PPS         "  // 59
    "PPL         PFS         PTD         PCX         PFD         LGM         "  // 65
    "SIGN        FLOOR       PHG         WRAP        SMAX        SMIN        "  // 71
    "RAND        USER        IN          IF          SQRT        POW         "  // 77
    "SQR         MOD         DUAL        STATUS      RANGEU      RANGED      "  // 83
    "FORMAT      STRLEN      NEWLINE     ITERS       NAME        WRITE       "  // 89
    "INDEX       NONZ        TYPE        CLASS       IFC         SET         "  // 95
    "STOP        OKBOX       PAUSE       DIVERT      RELEASE     APISET      "  // 101
    "NORMSINV    LOG10       PI          ATAN2       ATAN        ASIN        "  // 107
    "ACOS        NORMSDENS   NORMINV     TRIAINV     EXPOINV     UNIFINV     "  // 113
    "MULTINV     SINH        COSH        TANH        ASINH       ACOSH       "  // 119
    "ATANH       LOGB        TIME        OBJBND      SOLU        SPLDSCEN    "  // 125
    "SPNMSCEN    SPPRSCEN    ?           ?           ?           ?           "  // 131
    "?           ?           ?           PROCPTR     OLE         ODBC        "  // 137
    "TEXT        ?           ?           ?           ?           ?           "  // 143
    "?           DEBUG       PICTURE     SMPI        GEN         RANK        "  // 149
    "PSHATREF    PSHSTREF    ?           ?           POINTER     ROWVEC      "  // 155
    "SIZE        DUPETOS     GENXDE      GENDUAL     SMPS        GENSCEN     "  // 161
    "PUSHSUBM    STATS       CHART       PUSHDEFARG  PBETAPDF    PCACYPDF    "  // 167
    "PCHISPDF    PEXPOPDF    PFDSTPDF    PGAMMPDF    PGMBLPDF    PLAPLPDF    "  // 173
    "PLGSTPDF    PLOGNPDF    PNORMPDF    PPRTOPDF    PSTUTPDF    PTRIAPDF    "  // 179
    "PUNIFPDF    PWEIBPDF    PBINOPDF    PGEOMPDF    PHYPGPDF    PLOGRPDF    "  // 185
    "PNEGBPDF    PPOISPDF    PBETAINV    PCACYINV    PCHISINV    PEXPOINV    "  // 191
    "PFDSTINV    PGAMMINV    PGMBLINV    PLAPLINV    PLGSTINV    PLOGNINV    "  // 197
    "PNORMINV    PPRTOINV    PSTUTINV    PTRIAINV    PUNIFINV    PWEIBINV    "  // 203
    "PBINOINV    PGEOMINV    PHYPGINV    PLOGRINV    PNEGBINV    PPOISINV    "  // 209
    "PBETACDF    PCACYCDF    PCHISCDF    PEXPOCDF    PFDSTCDF    PGAMMCDF    "  // 215
    "PGMBLCDF    PLAPLCDF    PLGSTCDF    PLOGNCDF    PNORMCDF    PPRTOCDF    "  // 221
    "PSTUTCDF    PTRIACDF    PUNIFCDF    PWEIBCDF    PBINOCDF    PGEOMCDF    "  // 227
    "PHYPGCDF    PLOGRCDF    PNEGBCDF    PPOISCDF    PBTBNPDF    PBTBNINV    "  // 233
    "PBTBNCDF    PSMSTPDF    PSMSTINV    PSMSTCDF    SPDSTBTBN   ?           "  // 239
    "?           ?           ?           ?           ?           CONVEXROW   "  // 245
    "QCONVEXROW  CONCAVEROW  SPCHANCE    EXECPROC    INSERT      CHARTBAR    "  // 251
    "CHARTBUBBLE CHARTCONTOURCHARTCURVE  CHARTHIST   CHARTLINE   CHARTNETARC "  // 257
    "CHARTNETNODECHARTPIE    CHARTRADAR  CHARTSCATTERCHARTSURFACECHARTPCURVE "  // 263
    "CHARTPCONTOUCHARTPSURFACCHARTTORNADOCHARTSPACETICHARTSVBAR  CHARTSHBAR  "  // 269
    "CHARTGANTT  ?           ?           ?           ?           YMD2STM     "  // 275
    "STM2YR      STM2MON     STM2DAY     STM2HR      STM2MIN     STM2SEC     "  // 281
    "STM2DWK     STMNOW      ?           ?           ?           ?           "  // 287
    "?           TABLE       INTEGRAL    INT         ROUND       ROUNDUP     "  // 293
    "ROUNDDOWN   POSD        SPMEAN      SPSTDDEV    SPMIN       SPMAX       "  // 299
    "SORT        ?           ?           ?           ?           ?           "  // 305
    "STM2YMDHMS  EIGEN       CHOLESKY    INVERT      TRANSPOSE   DETERM_MTX  "  // 311
    "DETERM_SCLR REGRESS     QRAND       MTXMUL      PUSHDUMMYVARENDPROC     "  // 317
    "ITERATESET  READLN      READRM      NEXTKBEST   QRFACTOR    RCMD        "  // 323
    "R           LMTD        RLMTD       SIGNPOWER   SOLVERLOG   NULLSET     "  // 329
    "GET         VERSION     "  // 335
    "INPUT   OUTPUT  "
    "MNGTEQLTMXVTST";

namespace {

constexpr std::array<CodeLayout, NUMOPCODES> buildLayouts() {
    std::array<CodeLayout, NUMOPCODES> t{};
    // Value initialisation leaves zeros, which mean Invalid, so this loop makes Plain the default.
    // A code named in no call below therefore counts as one word long.
    for (auto& l : t) l = CodeLayout::Plain;
    // Shifts a code to its table index: -67 goes to 0, 336 to 403. A code outside the range stops
    // compilation, because LAYOUTS is a constant expression.
    auto set = [&t](std::int32_t c, CodeLayout l) { t[static_cast<std::size_t>(c - OPCODE_MIN)] = l; };
    auto range = [&set](std::int32_t a, std::int32_t b, CodeLayout l) {
        for (std::int32_t c = a; c <= b; ++c) set(c, l);
    };
    // Keep a code in one list only: the calls run from top to bottom and the last one wins.
    for (std::int32_t c : {0, 2, 6, 79, 161, 255, 334, 15, 95, 16, -7, 160, 155, 317, 156, 166,
                           167, -15, -60, -16, 4, 5, 7, 8, 9, 12, 14, 75, 76, 78, 94, 100, 101, 119,
                           102, 103, 104, 106, 129, 140, 152, 165, 169, 253, 254, 294, 311, 312,
                           313, 314, 315, 316, 318, 319, 321, 327, 328, 333})
        set(c, CodeLayout::OneInt);
    range(256, 275, CodeLayout::OneInt);
    set(1, CodeLayout::Number);
    set(3, CodeLayout::Attribute);
    set(13, CodeLayout::Text);
    for (std::int32_t c : {17, 150, 151, 153, 163, 164, 168}) set(c, CodeLayout::SubmodelList);
    for (std::int32_t c : {141, 142, 143, 159, 324, 325, 329, 335}) set(c, CodeLayout::DataOp);
    set(154, CodeLayout::RankSort);
    set(305, CodeLayout::RankSort);
    set(323, CodeLayout::IterateSet);
    // Entries listed as "?" are marked Invalid, while those listed as "X", such as 18 to 20, are
    // not mentioned and stay Plain.
    range(133, 139, CodeLayout::Invalid);
    range(144, 149, CodeLayout::Invalid);
    range(157, 158, CodeLayout::Invalid);
    // Code 243 has a name in INSTRNAMES, the same as -64, and is still Invalid: validity comes
    // from this table, not from the name.
    range(243, 249, CodeLayout::Invalid);
    range(276, 279, CodeLayout::Invalid);
    range(289, 293, CodeLayout::Invalid);
    set(300, CodeLayout::Invalid);
    range(306, 310, CodeLayout::Invalid);
    return t;
}

constexpr auto LAYOUTS = buildLayouts();

// Blanks inside a name stay, so "PUSH INF" keeps its gap; a string of blanks ends up empty.
std::string_view trimRight(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

}  // namespace

CodeLayout codeLayout(std::int32_t code) {
    // The code may be any word taken from a program, so the range is tested before it becomes an
    // index.
    if (code < OPCODE_MIN || code > OPCODE_MAX) return CodeLayout::Invalid;
    return LAYOUTS[static_cast<std::size_t>(code - OPCODE_MIN)];
}

std::string_view instructionName(std::int32_t code) {
    if (code < OPCODE_MIN || code > OPCODE_MAX) return {};
    // Code 0 starts at character 67 * 12 = 804. The view has no terminator after it, the next name
    // follows at once, so use it with its length.
    return std::string_view(INSTRNAMES + (code - OPCODE_MIN) * OPNAMELEN, OPNAMELEN);
}

std::string_view instructionNameTrimmed(std::int32_t code) { return trimRight(instructionName(code)); }

std::string_view rowTypeCode(std::int32_t type) {
    if (type < ROW_MIN || type > ROW_CALC) return {};
    // Skips 404 * 12 name characters and the 16 of the direction names, then two per type: -2
    // gives offset 0 and "MN", 4 gives offset 12 and "ST".
    return std::string_view(INSTRNAMES + NUMOPCODES * OPNAMELEN + 16 + 2 * (type + 2), 2);
}

// A walk adds the result to p to reach the next instruction. It has to stop on 0, since adding 0
// would keep it on the same word forever.
std::int32_t instructionLength(std::span<const std::int32_t> code, std::int32_t p,
                               std::int32_t wordsPerDbl) {
    const auto end = static_cast<std::int64_t>(code.size());
    if (p < 1 || p > end) return 0;
    auto at = [&code](std::int64_t q) { return code[static_cast<std::size_t>(q - 1)]; };
    // Lengths are 64-bit so that a huge count cannot wrap: a RankSort count of 2000000000 makes
    // 4000000002 words and is refused here.
    auto fits = [&](std::int64_t len) -> std::int32_t {
        return (len >= 1 && p + len - 1 <= end) ? static_cast<std::int32_t>(len) : 0;
    };
    // Operand words must lie inside the range before they are read.
    auto operand = [&](std::int64_t q, std::int32_t& v) {
        if (q > end) return false;
        v = at(q);
        return true;
    };
    std::int32_t a = 0;
    switch (codeLayout(at(p))) {
    case CodeLayout::Invalid: return 0;
    case CodeLayout::Plain: return 1;
    case CodeLayout::OneInt: return fits(2);
    // With two words per double the length is 3; with 0 the opcode stands alone.
    case CodeLayout::Number: return wordsPerDbl < 0 ? 0 : fits(1 + std::int64_t{wordsPerDbl});
    case CodeLayout::Attribute: return fits(3);
    case CodeLayout::Text:
        if (!operand(p + 1, a) || a < 0) return 0;
        // Opcode and count make 2 words, the packed characters the rest: 5 characters give 2 + 2 =
        // 4.
        return fits(2 + std::int64_t{textWords(a)});
    case CodeLayout::SubmodelList:
        if (!operand(p + 1, a) || a < 0) return 0;
        return fits(2 + std::int64_t{a});
    case CodeLayout::RankSort:
        if (!operand(p + 1, a) || a < 0) return 0;
        return fits(2 + 2 * std::int64_t{a});
    case CodeLayout::DataOp: {
        std::int32_t dir = 0, rhs = 0;
        // The left-hand count at p + 2 does not affect the length, so it is skipped. The
        // right-hand word has to exist for an input operation too.
        if (!operand(p + 1, dir) || !operand(p + 3, rhs)) return 0;
        if (dir == DATA_INPUT) return fits(4);
        if (dir != DATA_OUTPUT || rhs < 0) return 0;
        // Line-mark pairs do not count toward the right-hand count.
        std::int64_t q = p + 4;
        for (std::int32_t seen = 0; seen < rhs; q += 2) {
            std::int32_t obj = 0;
            // Both words of the pair must lie inside the code. This also ends the loop on a
            // damaged count, as q moves on by 2 each round.
            if (!operand(q, obj) || q + 1 > end) return 0;
            if (obj != OP_LINEMARK) ++seen;
        }
        // With a right-hand count of 1 and one line-mark pair before the real pair, q stops at p +
        // 8 and the length is 8.
        return fits(q - p);
    }
    case CodeLayout::IterateSet: {
        std::int32_t l1 = 0, l2 = 0;
        if (!operand(p + 2, l1) || l1 < 0) return 0;
        // The second count word follows the first text, so its place is known only after the first
        // count: a 3-character text takes one word and puts it at p + 4.
        const std::int64_t q2 = p + 3 + std::int64_t{textWords(l1)};
        if (!operand(q2, l2) || l2 < 0) return 0;
        // Texts of 3 and 5 characters give 4 + 1 + 2 = 7 words.
        return fits(q2 + 1 + textWords(l2) - p);
    }
    }
    return 0;
}

std::string_view inlineText(std::span<const std::int32_t> code, std::int32_t q) {
    if (q < 1 || q > static_cast<std::int64_t>(code.size())) return {};
    const std::int32_t len = code[static_cast<std::size_t>(q - 1)];
    // The characters fill words q + 1 to q + textWords(len); a count of 5 at word 10 needs words
    // 11 and 12. An empty text and a bad one both return an empty view.
    if (len <= 0 || q + std::int64_t{textWords(len)} > static_cast<std::int64_t>(code.size()))
        return {};
    // The view points into the code itself and is lost when the block moves.
    return std::string_view(reinterpret_cast<const char*>(code.data() + q), static_cast<std::size_t>(len));
}

extern "C" {
void PUTINLINEDBL(KSMTYPE* state, const double* value, std::int32_t* words) {
    if (state->WORDSPERDBL < 1) return;
    // At most 8 bytes are copied, and 4 when a double has one word. Words past the second are left
    // as the caller had them.
    const auto n = std::min<std::size_t>(sizeof(double), 4 * static_cast<std::size_t>(state->WORDSPERDBL));
    std::memcpy(words, value, n);
}
void GETINLINEDBL(KSMTYPE* state, const std::int32_t* words, double* value) {
    // A caller that may run with WORDSPERDBL below 1 has to set *value first, because the return
    // above leaves it untouched.
    if (state->WORDSPERDBL < 1) return;
    *value = 0.0;
    const auto n = std::min<std::size_t>(sizeof(double), 4 * static_cast<std::size_t>(state->WORDSPERDBL));
    std::memcpy(value, words, n);
}
}

namespace icode {
namespace {

// The address is worked out anew on each use, since growing the block can move it.
std::int32_t* codeBase(std::int32_t* pool, const KSMTYPE* state) {
    return blockPtr<std::int32_t>(pool, state, state->CODEBLOCK);
}

// Grows CODEBLOCK so that `more` words fit after NUMINS.
std::int32_t reserve(std::int32_t* pool, KSMTYPE* state, std::int64_t more) {
    // 64-bit sums keep NUMINS + more and the doubling below from overflowing.
    const std::int64_t need = std::int64_t{state->NUMINS} + more;
    if (state->CODEBLOCK >= 1 && need <= state->CODECAP) return 0;
    // Doubling keeps the number of growths low for many small appends. With 990 words used of
    // 1000, a request for 20 needs 1010 and asks for 2000; the first request of 3 words asks for
    // 1000.
    std::int64_t cap = std::max<std::int64_t>(std::int64_t{state->CODECAP} * 2, MINCAPACITY);
    while (cap < need) cap *= 2;
    if (cap > GROWLIMIT) {
        if (need > GROWLIMIT) return BLK_NOMEMORY;
        // The doubled size is over the limit but the needed one is not, so the request is cut to
        // the limit instead of failing.
        cap = GROWLIMIT;
    }
    std::int32_t type = IWORD;
    auto n = static_cast<std::int32_t>(cap);
    std::int32_t h = state->CODEBLOCK;
    std::int32_t status = 0;
    SETBLK(&type, &n, pool, state, &h, &status);
    // SETBLK may grant less than was asked; that is good enough as long as the needed words fit.
    if (status == BLK_CUT && n >= need) status = 0;
    if (status != 0) return status == BLK_CUT ? BLK_NOMEMORY : status;
    state->CODEBLOCK = h;
    state->CODECAP = n;
    return 0;
}

// The words go after NUMINS in one copy; the block grows only when they do not fit.
inline std::int32_t append(std::int32_t* pool, KSMTYPE* state, const std::int32_t* words,
                           std::int32_t count) {
    // The same test as in reserve, made here to save the call on the common path.
    if (state->CODEBLOCK < 1 || std::int64_t{state->NUMINS} + count > state->CODECAP) {
        if (const std::int32_t s = reserve(pool, state, count); s != 0) return s;
    }
    // An empty span may have a null data pointer, which memcpy must not receive even for zero
    // bytes. The source is read after any growth, so it must not lie in CODEBLOCK.
    if (count > 0)
        std::memcpy(codeBase(pool, state) + state->NUMINS, words,
                    static_cast<std::size_t>(count) * sizeof(std::int32_t));
    state->NUMINS += count;
    return 0;
}

}  // namespace

std::int32_t makeRoom(std::int32_t* pool, KSMTYPE* state) {
    if (state->CODEBLOCK >= 1 && state->NUMINS < state->CODECAP - HEADROOM) return 0;
    // The second argument of max makes the need exceed CODECAP, which forces growth. With 744 of
    // 1000 words used, 256 more would just fit and reserve would do nothing; 257 makes it ask for
    // 2000.
    return reserve(pool, state, std::max<std::int64_t>(HEADROOM, std::int64_t{state->CODECAP} - state->NUMINS + 1));
}

std::int32_t emit(std::int32_t* pool, KSMTYPE* state, std::span<const std::int32_t> words) {
    // Tested before the size is narrowed to 32 bits.
    if (words.size() > static_cast<std::size_t>(GROWLIMIT)) return BLK_NOMEMORY;
    return append(pool, state, words.data(), static_cast<std::int32_t>(words.size()));
}

std::int32_t emitOp(std::int32_t* pool, KSMTYPE* state, std::int32_t op) {
    const std::int32_t w[] = {op};
    // Opcode and operands go in one append, here and in the overloads, so a failed growth never
    // leaves half an instruction behind.
    return append(pool, state, w, 1);
}

std::int32_t emitOp(std::int32_t* pool, KSMTYPE* state, std::int32_t op, std::int32_t operand) {
    const std::int32_t w[] = {op, operand};
    return append(pool, state, w, 2);
}

std::int32_t emitOp(std::int32_t* pool, KSMTYPE* state, std::int32_t op, std::int32_t a,
                    std::int32_t b) {
    const std::int32_t w[] = {op, a, b};
    return append(pool, state, w, 3);
}

std::int32_t emitNumber(std::int32_t* pool, KSMTYPE* state, double value) {
    // The limit of 8 matches the buffer of one opcode and 8 operand words.
    const std::int32_t n = std::min(std::max(state->WORDSPERDBL, 0), 8);
    // The remaining words start at zero, so those PUTINLINEDBL does not fill are emitted as 0.
    std::int32_t words[9] = {OP_PUSHN};
    PUTINLINEDBL(state, &value, words + 1);
    return append(pool, state, words, 1 + n);
}

std::int32_t emitTextOperand(std::int32_t* pool, KSMTYPE* state, std::string_view text) {
    const auto len = static_cast<std::int32_t>(text.size());
    const std::int32_t nw = textWords(len);
    // Room for the whole operand is secured first. The emits below then cannot run out of space,
    // which is why their status is not looked at. The text must not lie in a block this growth can
    // move.
    if (const std::int32_t s = reserve(pool, state, 1 + std::int64_t{nw}); s != 0) return s;
    const std::int32_t head[] = {len};
    emit(pool, state, head);
    for (std::int32_t k = 0; k < nw; ++k) {
        // Starting from zero pads the last word: "ABCDE" becomes 5, "ABCD" and "E" with three zero
        // bytes.
        std::int32_t w = 0;
        const std::size_t from = static_cast<std::size_t>(k) * CHARSPERWORD;
        std::memcpy(&w, text.data() + from, std::min<std::size_t>(CHARSPERWORD, text.size() - from));
        const std::int32_t one[] = {w};
        emit(pool, state, one);
    }
    return 0;
}

std::int32_t emitText(std::int32_t* pool, KSMTYPE* state, std::string_view text) {
    // Reserves opcode, count and characters together; otherwise the opcode could be written and
    // its operand then fail.
    if (const std::int32_t s = reserve(pool, state, 2 + std::int64_t{textWords(static_cast<std::int32_t>(text.size()))}); s != 0)
        return s;
    emitOp(pool, state, OP_PUSHSTR);
    return emitTextOperand(pool, state, text);
}

std::int32_t word(std::int32_t* pool, const KSMTYPE* state, std::int32_t p) {
    std::int32_t v = 0;
    PEEKI4(codeBase(pool, state), &p, &v);
    return v;
}

void setWord(std::int32_t* pool, KSMTYPE* state, std::int32_t p, std::int32_t value) {
    POKEI4(codeBase(pool, state), &p, &value);
}

void patchJump(std::int32_t* pool, KSMTYPE* state, std::int32_t operandPos, std::int32_t target) {
    // The distance is counted from the operand word, not from the opcode or the next instruction:
    // an operand at 11 with target 20 holds 9, with target 5 it holds -6. It stays right when jump
    // and target move by the same amount.
    setWord(pool, state, operandPos, target - operandPos);
}

std::span<const std::int32_t> words(std::int32_t* pool, const KSMTYPE* state) {
    // Without a block there is no address to take. The span covers the words in use, not the
    // capacity.
    if (state->CODEBLOCK < 1 || state->NUMINS < 1) return {};
    return {codeBase(pool, state), static_cast<std::size_t>(state->NUMINS)};
}

}  // namespace icode
