// The statement compiler's parser, shared by its source files (statement_compiler.cpp,
// parse_expressions.cpp, parse_loops.cpp, parse_sections.cpp, parse_set_members.cpp,
// parse_data.cpp). Not for other callers: they go through COMPILER.
//
// A hand-written recursive-descent parser over GETSYM: every read passes the list of
// tokens admissible at that point, in the order in which they are tried. Expressions are
// compiled by operator precedence on an explicit operator stack; nested constructs
// (parentheses, function calls, set loops, subscript lists) put a marker on the same
// stack, so its limit also bounds the depth of recursion.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/ksmtype.h"
#include "engine/core/model_scanner.h"
#include "engine/core/symbol_tables.h"

namespace stmtc {

// Compiler statuses this parser gives by name (the driver shows message status + 10).
inline constexpr std::int32_t ST_SYNTAX = 1;
inline constexpr std::int32_t ST_RPAREN = 2;
inline constexpr std::int32_t ST_OPSTACK = 4;
inline constexpr std::int32_t ST_NORELATION = 5;
inline constexpr std::int32_t ST_INDEXSTACK = 7;
inline constexpr std::int32_t ST_LOOPSTACK = 8;
inline constexpr std::int32_t ST_INDEXFN = 9;
inline constexpr std::int32_t ST_OWNPARENT = 10;
inline constexpr std::int32_t ST_TWORELATIONS = 12;
inline constexpr std::int32_t ST_ARGCOUNT = 13;
inline constexpr std::int32_t ST_NOTASET = 14;
inline constexpr std::int32_t ST_INDEXCOUNT = 16;
inline constexpr std::int32_t ST_ROWNAME = 18;
inline constexpr std::int32_t ST_NAMEINUSE = 27;
inline constexpr std::int32_t ST_CONDITION = 34;
inline constexpr std::int32_t ST_READER = 35;  // plus the character reader's status
inline constexpr std::int32_t ST_FORUSE = 40;
inline constexpr std::int32_t ST_NOMEMORY = 41;
inline constexpr std::int32_t ST_INUSE = 42;
inline constexpr std::int32_t ST_SETSINSUB = 68;
inline constexpr std::int32_t ST_NOTINMODEL = 73;
inline constexpr std::int32_t ST_NOTBUILT = 142;  // "Command not supported on this platform."
inline constexpr std::int32_t ST_INDEXNAME = 151;
inline constexpr std::int32_t ST_WKX = 182;
inline constexpr std::int32_t ST_LPAREN = 197;
inline constexpr std::int32_t ST_WRITEFORPLACE = 198;
inline constexpr std::int32_t ST_WRITEFORREL = 199;
inline constexpr std::int32_t ST_NOTASSIGN = 215;
inline constexpr std::int32_t ST_IFCDEEP = 231;
inline constexpr std::int32_t ST_IFCUSE = 232;
inline constexpr std::int32_t ST_TWOELSE = 233;
inline constexpr std::int32_t ST_IFCPLACE = 234;
inline constexpr std::int32_t ST_IFCOPEN = 235;
inline constexpr std::int32_t ST_SUBMUSE = 237;
inline constexpr std::int32_t ST_SUBMDUP = 238;
inline constexpr std::int32_t ST_SUBMPLACE = 239;
inline constexpr std::int32_t ST_SUBMUNDEF = 240;
inline constexpr std::int32_t ST_CALCONLY = 243;
inline constexpr std::int32_t ST_SETPARAM = 244;
inline constexpr std::int32_t ST_CALCCMD = 245;
inline constexpr std::int32_t ST_WHILEPLACE = 246;
inline constexpr std::int32_t ST_BREAKPLACE = 250;
inline constexpr std::int32_t ST_RANKUSE = 275;
inline constexpr std::int32_t ST_STM2YMDUSE = 391;
inline constexpr std::int32_t ST_CHARTAPI = 322;
inline constexpr std::int32_t ST_NESTEDCALC = 342;
inline constexpr std::int32_t ST_POSDUSE = 352;
inline constexpr std::int32_t ST_SPCHANCEUSE = 325;
inline constexpr std::int32_t ST_DETERMUSE = 362;
inline constexpr std::int32_t ST_SOLUUSE = 276;
inline constexpr std::int32_t ST_PROCREF = 350;
inline constexpr std::int32_t ST_SETDIM = 357;
inline constexpr std::int32_t ST_SAMESET = 6;
inline constexpr std::int32_t ST_VALUEFILL = 19;
inline constexpr std::int32_t ST_NOTINPARENT = 29;
inline constexpr std::int32_t ST_TUPLEWIDTH = 30;
inline constexpr std::int32_t ST_NOFILENAME = 50;
inline constexpr std::int32_t ST_NULLSETATTR = 114;
inline constexpr std::int32_t ST_NOOLE = 138;
inline constexpr std::int32_t ST_NOODBC = 140;
inline constexpr std::int32_t ST_NOPOINTER = 141;
inline constexpr std::int32_t ST_SETININIT = 143;
inline constexpr std::int32_t ST_SETTWICE = 144;
inline constexpr std::int32_t ST_VALUECOUNT = 146;
inline constexpr std::int32_t ST_DERIVEDMEMBER = 149;
inline constexpr std::int32_t ST_TWOSETS = 150;
inline constexpr std::int32_t ST_OBJECTCOUNT = 153;
inline constexpr std::int32_t ST_ASKMEMBER = 159;
inline constexpr std::int32_t ST_SETMEMORY = 167;
inline constexpr std::int32_t ST_DATATWICE = 204;
inline constexpr std::int32_t ST_DYNAMICSET = 268;
inline constexpr std::int32_t ST_DUPMEMBER = 305;
inline constexpr std::int32_t ST_PTRARGS = 134;
inline constexpr std::int32_t ST_QRANDATTR = 176;
inline constexpr std::int32_t ST_QRANDONE = 177;
inline constexpr std::int32_t ST_QRANDDENSE = 178;
inline constexpr std::int32_t ST_QRANDSEED = 179;
inline constexpr std::int32_t ST_PTRSETS = 274;
inline constexpr std::int32_t ST_NULLSETUSE = 375;

inline constexpr std::int32_t NOROWTYPE = -16;  // no relation or row-typing construct yet
inline constexpr std::int32_t MAXOPSTACK = 384;
inline constexpr std::int32_t MAXSETLOOPS = 31;
inline constexpr std::int32_t MAXCTLLOOPS = 31;
inline constexpr std::int32_t MAXIFCDEPTH = 63;
inline constexpr std::int32_t MAXINDEXVARS = 48;
inline constexpr std::int32_t MAXSETDIM = 48;

// Ends the statement with a compiler status; caught at COMPILER's boundary.
struct Failure {
    std::int32_t status;
};

enum class Section { Model, Sets, Data, Calc, Procedure };

// What one expression held at its own level (nested constructs count as one operand).
struct ExprInfo {
    std::int32_t operands = 0;
    std::int32_t operators = 0;
};

// An open calc loop or @IFC structure: its kind and the GOTO operands of its @BREAKs.
struct Control {
    bool loop;
    std::vector<std::int32_t> breaks;
};

class Parser {
public:
    Parser(std::int32_t* pool, KSMTYPE* state, std::int32_t* pstate, std::int32_t* submodel);
    // The scanner's fields point into the parser.
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    // Compiles one statement or section; throws Failure.
    void run();

    std::int32_t executable = 0;
    std::int32_t procno = 0;
    std::int32_t threadsafe = 1;
    // Position in SYMBUFF of the symbol the statement failed on (the caret's column).
    std::int32_t errpos = 0;

    [[noreturn]] void fail(std::int32_t status) const { throw Failure{status}; }

    // ---- reading (statement_compiler.cpp) ----
    // The next symbol: a token of `list` (token number), 0 when none is admissible there,
    // -1 at the end of the text.
    std::int32_t read(std::span<const std::int32_t> list, std::int32_t flags = 0);
    // The same with the list's dispatch given (nullptr: tried token by token).
    std::int32_t read(std::span<const std::int32_t> list, const TokenDispatch* dispatch,
                      std::int32_t flags = 0);
    [[gnu::cold]] std::int32_t readWithout(std::span<const std::int32_t> list, std::int32_t token,
                                           std::int32_t flags);
    // The first symbol of an operand (with "&" where a membership condition is read).
    std::int32_t readOperandStart();
    std::int32_t read1(std::int32_t token) { return read(std::span<const std::int32_t>(&token, 1)); }
    void expect(std::int32_t token, std::int32_t status = ST_SYNTAX);
    std::string_view name() const { return {name_, static_cast<std::size_t>(nameLen_)}; }
    std::string_view text() const { return {text_, static_cast<std::size_t>(textLen_)}; }
    double real() const { return real_; }
    std::int32_t integer() const { return integer_; }
    void newState(std::int32_t s) const;

    // ---- emitting ----
    std::int32_t here() const { return state_->NUMINS + 1; }
    template <std::size_t N>
    void put(const std::int32_t (&words)[N]);
    void op(std::int32_t code);
    void op(std::int32_t code, std::int32_t a);
    void op(std::int32_t code, std::int32_t a, std::int32_t b);
    void number(double x);
    void pushText(std::string_view t);
    void patchJump(std::int32_t operandPos, std::int32_t target);
    void header();  // BEGROW and, on a new line, LINEMARK
    void lineMark();

    // ---- names ----
    struct Found {
        std::int32_t kind = 0;
        std::int32_t index = 0;
    };
    Found find(std::string_view n);
    Found findName();  // the name just read
    // Names found in this statement are kept until the tables or the open indices change.
    void forgetNames() { ++namesEpoch_; }
    std::int32_t insert(std::int32_t kind, std::string_view n);
    std::int32_t newScalar(std::string_view n);
    std::int32_t setDim(std::int32_t q);
    // The set an attribute is defined on, and its position among that set's attributes.
    Found attributeSet(std::int32_t a);
    std::int32_t& setWord(std::int32_t handle, std::int32_t q);
    void growInts(std::int32_t& handle, std::int64_t need);
    void markSet(std::int32_t q);
    std::int32_t pushIndexVar(std::string_view n);
    void popIndexVars(std::int32_t count);

    // ---- expressions (parse_expressions.cpp) ----
    // Compiles an expression whose first token may already have been read; returns the
    // token of `terms` that ended it.
    std::int32_t expression(std::span<const std::int32_t> terms, std::int32_t first = 0,
                            ExprInfo* info = nullptr);
    void operand(std::int32_t t);
    // memberSet, memberPlace: the set and index place when the name begins a subscript.
    void nameOperand(std::int32_t memberSet = 0, std::int32_t memberPlace = 0);
    void functionCall(std::int32_t t);
    void genericCall(std::int32_t t, std::int32_t code);
    std::int32_t argumentList(std::int32_t allowed);  // through ")"; the argument count
    // Subscripts of a name read at namePos: a list after "(" or the innermost index
    // variables; a count that does not fit the dimension fails at the name.
    // q (0 for none) is the set whose places they address: a member's name is a subscript.
    void subscripts(std::int32_t dim, std::int32_t namePos, std::int32_t q = 0);
    std::int32_t memberSubscript(std::string_view n, const Found& f, std::int32_t q,
                                 std::int32_t place);
    void impliedSubscripts(std::int32_t dim, std::int32_t namePos);
    void pushMarker(std::int32_t entries);
    void popMarker(std::int32_t entries);

    // ---- statements and loops (parse_loops.cpp) ----
    std::int32_t statement(std::int32_t first, bool inBlock);
    std::int32_t rowStatement(std::int32_t first, bool inBlock);
    std::int32_t calcStatement(std::int32_t first, bool inBlock);
    void setRelation(std::int32_t t);
    void finishRow();
    void setLoop(std::int32_t t);
    bool indexCondition(std::int32_t from, std::int32_t to) const;
    void ifFunction();
    void bindingCondition(std::span<const std::pair<std::int32_t, std::int32_t>> bound, std::int32_t getnext);
    // Named row `row` is indexed by the primitive sets of the open @FOR loops.
    void recordRowSets(std::int32_t row);
    std::int32_t blockBody(bool thenPart);
    void ifc();
    void whileLoop();
    void breakStatement();
    void procedureCall(std::int32_t p);
    void solverCommand(std::int32_t t);

    // ---- sections (parse_sections.cpp) ----
    void setsSection();
    void setDeclaration();
    // Member lists and conditions of a declaration (parse_set_members.cpp).
    void primitiveMembers(std::int32_t q);
    void derivedMembers(std::int32_t q);
    void membershipCondition(std::int32_t q);
    void finishDeclaration(std::int32_t q, bool listed);
    // DATA and INIT sections (parse_data.cpp).
    void dataSection(bool init);
    void dataStatement();
    void storeValue(std::int32_t v, double x, bool asked);
    std::vector<std::string> pointerArguments();
    void qrandValues(std::int32_t q, std::int32_t ntargets, bool attributes,
                     std::vector<double>& out);
    std::vector<std::string> pointerMembers(std::int32_t q, const std::vector<std::string>& args);
    void calcSection();
    void procedure();
    void submodel();
    void endSubmodel();
    void modelHeader();
    void title();

    // ---- lists ----
    std::span<const std::int32_t> operandStarts() const;
    std::span<const std::int32_t> conditionStarts() const;  // also "&" of a tuple member
    std::span<const std::int32_t> statementStarts(bool first) const;
    std::span<const std::int32_t> calcStarts() const;
    std::span<const std::int32_t> rowNameFollowers() const;  // after "[NAME]": MAX=, MIN=, an operand
    std::span<const std::int32_t> bodyStarts(bool model) const;

    bool modelStatement() const {
        return section_ == Section::Model && dataArgs_ == 0 && writefor_ == 0;
    }
    bool inCalc() const { return section_ == Section::Calc || section_ == Section::Procedure; }

    std::int32_t* pool_;
    KSMTYPE* state_;
    std::int32_t* pstate_;
    std::int32_t* submodel_;
    std::int32_t end_ = 0;  // the model text's character count

    Section section_ = Section::Model;
    std::int32_t rowType_ = NOROWTYPE;
    std::int32_t lastOp_ = 0;
    std::int32_t dataArgs_ = 0;
    std::int32_t writefor_ = 0;
    std::int32_t outputArgs_ = 0;   // arguments of an output function: names as references
    std::int32_t rowArgs_ = 0;      // arguments of a declaration that names rows
    std::int32_t plotArgs_ = 0;     // arguments of a function plot: a procedure may stand
    std::int32_t condDim_ = 0;      // dimension of the set whose membership condition is read
    bool init_ = false;             // the data section is an INIT section
    std::int32_t lastTerm_ = 0;     // the token that ended a membership condition
    std::vector<std::string> pending_;  // members listed in the declaration being read
    std::int32_t setLoops_ = 0;
    std::vector<std::int32_t> forSets_;  // the sets of the open @FOR loops, outermost first
    std::int32_t ifcDepth_ = 0;
    std::int32_t ctlLoops_ = 0;
    std::vector<Control> controls_;
    struct OpEntry {
        std::int32_t token;
        std::int32_t kind;  // 0 an operator; else a marker taking `kind` entries
    };
    std::vector<OpEntry> ops_;
    std::int32_t opEntries_ = 0;

    char name_[72] = {};
    std::int32_t nameLen_ = 0;
    // The set and place of the subscript whose first operand is being read.
    std::int32_t memberSet_ = 0;
    std::int32_t memberPlace_ = 0;
    // Read only up to textLen_, which is set once the scanner wrote the text: not cleared,
    // as a parser is made for every statement.
    char text_[KSM_TEXTLEN + 8];
    std::int32_t textLen_ = 0;
    double real_ = 0.0;
    std::int32_t integer_ = 0;
    // The scanner's outputs, set once: a symbol's value is kept above when its token is.
    ScanFields scan_{};
    std::int32_t scanNameLen_ = 0;
    std::int32_t scanTextLen_ = 0;
    std::int32_t scanInteger_ = 0;
    std::int32_t scanSpare_ = 0;
    double scanReal_ = 0.0;

    // The long lists this statement has read, each with its dispatch by first character.
    struct ListDispatch {
        const std::int32_t* data;
        std::vector<std::int32_t> tokens;
        TokenDispatch dispatch;
    };
    std::vector<ListDispatch> dispatches_;
    // The lists found last, by address and contents: a long row reads the operand and the
    // operator lists in turn, thousands of times.
    struct RecentDispatch {
        const std::int32_t* data = nullptr;
        std::vector<std::int32_t> tokens;
        const TokenDispatch* dispatch = nullptr;
    };
    std::array<RecentDispatch, 4> recent_{};
    std::size_t nextRecent_ = 0;
    const TokenDispatch* dispatchFor(std::span<const std::int32_t> list);
    // What may follow an operand of an expression ending in `terms`: the operators, then
    // the terms. Kept for the whole run.
    struct FollowList {
        FollowList(std::vector<std::int32_t> ends, std::vector<std::int32_t> list);
        std::vector<std::int32_t> terms;
        std::vector<std::int32_t> tokens;
        TokenDispatch dispatch;
    };
    std::array<const FollowList*, 8> follows_{};  // those this statement has used
    std::size_t followsUsed_ = 0;
    struct NameHit {
        std::array<char, NAMEWIDTH> name;  // read only once `epoch` is current
        std::size_t len = 0;
        std::uint64_t head = 0;
        Found found;
        std::uint32_t epoch = 0;
    };
    // 16: the slot is the top four bits of a hash. Default-initialised: each entry's epoch
    // starts stale, and its name is read only once the entry is filled.
    std::array<NameHit, 16> names_;
    std::uint32_t namesEpoch_ = 1;
    const FollowList& followList(std::span<const std::int32_t> terms);
};

// SUBMRANGES ends in this word, combined with its handle, so that a later compile knows
// the block is still its own.
inline constexpr std::int32_t SUBMRANGES_MARK = 0x53554252;
bool ownsSubmodelRanges(std::int32_t* pool, const KSMTYPE* state);

// A message's text argument (ERRTEXT), NUL-terminated.
inline void copyText(char* field, std::string_view text) {
    const std::size_t n = text.size() < KSM_TEXTLEN ? text.size() : KSM_TEXTLEN;
    for (std::size_t i = 0; i < n; ++i) field[i] = text[i];
    field[n] = '\0';
}

// Token groups.
bool isSolverCommand(std::int32_t t);
bool isCalcCommand(std::int32_t t);
bool isChart(std::int32_t t);
bool isDeclaration(std::int32_t t);
bool isDataSource(std::int32_t t);
bool isRelation(std::int32_t t);

// Data statements of calc sections (parse_calc_data.cpp).
bool calcInputAhead(const Parser& p);
void calcDataInput(Parser& p);
std::int32_t calcDataOutput(Parser& p, std::int32_t source, std::span<const std::int32_t> ends);
// Statements with outputs before "=" (parse_matrix_statements.cpp): matrix statements
// and @QRAND in calc sections.
bool matrixStatementAhead(const Parser& p);
void matrixStatement(Parser& p);
// Operations after which a statement ends without ENDROW.
bool endsOwnStatement(std::int32_t code);
bool isCalcCommandCode(std::int32_t code);

// Token numbers used by name.
inline constexpr std::int32_t T_NOT = 4, T_PLUS = 5, T_MINUS = 6, T_SLASH = 8, T_MAXEQ = 18, T_MINEQ = 19,
                              T_END = 20, T_SEMI = 21, T_LE = 22, T_LEC = 23, T_LT = 24,
                              T_EQ = 25, T_EQC = 26, T_GE = 27, T_GEC = 28, T_GT = 29,
                              T_RPAREN = 30, T_COMMA = 31, T_COLON = 32, T_BAR = 33,
                              T_AMP = 34, T_LBRACKET = 35, T_RBRACKET = 36, T_SIZE = 37,
                              T_FOR = 38, T_SUM = 39, T_MAXFN = 40, T_MINFN = 41, T_PROD = 42,
                              T_WRITEFOR = 43, T_LPAREN = 44;
inline constexpr std::int32_t T_SYSTEM = 89, T_RIM = 93, T_NONZ = 94, T_CLASS = 96, T_IN = 73,
                              T_USER = 72, T_SET = 98, T_IFC = 97, T_IFFN = 74, T_FREE = 221,
                              T_WKX = 272, T_R = 279, T_INDEX = 281,
                              T_DATA = 293, T_DATAB = 294, T_ENDDATA = 295, T_SETS = 297,
                              T_SETSB = 298, T_ENDSETS = 299, T_INIT = 301, T_INITB = 302,
                              T_ENDINIT = 303, T_TITLE = 304, T_CALC = 309, T_CALCB = 310,
                              T_ENDCALC = 311, T_ELSE = 319, T_SUBMODEL = 320,
                              T_ENDSUBMODEL = 321, T_WHILE = 322, T_BREAK = 323, T_MODEL = 324,
                              T_RANK = 325, T_SORT = 326, T_GENDUAL = 327, T_GENXDET = 328,
                              T_SMPS = 329, T_GENSCENE = 330, T_BREAKP = 334, T_PROCEDURE = 335,
                              T_ENDPROCEDURE = 336, T_INSERT = 337, T_NULLSET = 338,
                              T_IMPORT = 271, T_OLE = 273, T_ODBC = 274, T_TEXTSRC = 275,
                              T_QRAND = 282, T_ASK = 296, T_POINTER = 305, T_DOTS = 307,
                              T_INTEGRAL = 360, T_POSD = 361, T_RCMD = 362,
                              T_SPCHANCE = 333, T_DETERMINANT = 290,
                              T_SOLU = 213;
inline constexpr std::int32_t T_NEXTKBEST = 318;
inline constexpr std::int32_t T_SPLOADSCENE = 214;

}  // namespace stmtc
