/*
 * Compiles small model texts with COMPILER and compares the resulting code words, set tables,
 * titles and statuses with expected ones. The fixture's compile method plays the part of the
 * driver: it loads a text, calls the compiler statement by statement and gathers the outcome in a
 * Compiled record. Two tables carry the short cases, one pairing a text with its code and one with
 * its status and the symbol it stops at. Words of code are numbered from 1 in the jump arithmetic,
 * while the vectors holding them count from 0.
 */
#include "engine/compiler/statement_compiler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "code_session.h"
#include "engine/compiler/instruction_code.h"
#include "engine/core/model_release.h"
#include "engine/core/output_channels.h"
#include "engine/core/model_text.h"
#include "engine/core/pool.h"
#include "engine/core/symbol_tables.h"
#include "engine/solver/session_commands.h"

namespace {

using Words = std::vector<std::int32_t>;

// The outcome of compiling a model text statement by statement, as the compile driver
// calls the compiler (calc code is left in place rather than run).
struct Compiled {
    std::int32_t status = 0;
    char caret = '\0';  // the character under the caret of a failure
    Words code;
    std::vector<std::int32_t> safe;       // THREADSAFE of every call that left code
    std::vector<std::int32_t> executable; // EXECUTABLE and PROCNO of every call, paired
};

// One session serves every compile of a test, so each compile starts by clearing what the one
// before left; tests can still read the session's tables afterwards.
class StatementCompilerTest : public ::testing::Test {
protected:
    codetest::Session session;

    // Feeds the text to COMPILER one statement per call until a call fails, the state reaches
    // PSTATE_END or a call takes no more text. Code gathered up to that point is returned even
    // after a failure.
    Compiled compile(const std::string& text) {
        KSMTYPE* s = session.state();
        std::int32_t* pool = session.pool();
        std::int32_t n = static_cast<std::int32_t>(text.size());
        LOADMODEL(pool, s, text.c_str(), &n);
        RLSCOMPANDGEN(pool, s);
        std::int32_t st = 0;
        RLSMODEL(pool, s, &st);
        // Reading starts afresh and the code and expression counts return to zero; otherwise a
        // second text would be compiled behind the code of the first.
        s->MODPTR = 0;
        s->READLINE = 0;
        s->SRCLINE = 1;
        s->NUMINS = 0;
        s->NUMEXP = 0;

        Compiled out;
        // Passed back in on every call, so they live outside the loop; the variables set to 0
        // inside it are fresh for each statement.
        std::int32_t pstate = PSTATE_START, submodel = 0, outline = 0;
        for (int calls = 0; calls < 10000; ++calls) {
            const std::int32_t before = s->NUMINS;
            const std::int32_t modptr = s->MODPTR, buffptr = s->BUFFPTR;
            std::int32_t line = 0, executable = 0, procno = 0, safe = 0, status = 0;
            COMPILER(pool, s, &pstate, &line, &executable, &procno, &submodel, &outline, &safe,
                     &status);
            if (status != 0) {
                out.status = status;
                // On a failure line holds a position in SYMBUFF counted from 1, hence the - 1;
                // outside 1 to BUFFEND the caret keeps its null character.
                if (line >= 1 && line <= s->BUFFEND) out.caret = s->SYMBUFF[line - 1];
                break;
            }
            // An empty statement or a set declaration leaves no code and must not count as an
            // expression.
            if (s->NUMINS > before) {
                out.safe.push_back(safe);
                ++s->NUMEXP;
            }
            out.executable.push_back(executable);
            out.executable.push_back(procno);
            if (pstate == PSTATE_END) break;
            // Neither read position moved, so the text is used up; this ends texts without an END.
            if (s->MODPTR == modptr && s->BUFFPTR == buffptr) break;
        }
        out.code = session.code();
        return out;
    }
    std::int32_t status(const std::string& text) { return compile(text).status; }
};

Words cat(std::initializer_list<Words> parts) {
    Words w;
    for (const Words& p : parts) w.insert(w.end(), p.begin(), p.end());
    return w;
}

// A literal takes three words, OP_PUSHN and the two halves of the double; the word numbers worked
// out in later tests count on this.
Words num(double x) {
    Words w = {OP_PUSHN};
    for (std::int32_t d : codetest::doubleWords(x)) w.push_back(d);
    return w;
}

// The header of a statement on a new line.
Words row(std::int32_t line) { return {OP_BEGROW, OP_LINEMARK, line}; }

struct CodeCase {
    const char* text;
    Words code;
};

// Scalars are numbered in order of first appearance: X 1, Y 2, Z 3.
const std::vector<CodeCase> kCodeCases = {
    {"X >= 3;", cat({row(1), {OP_PUSHV, 1}, num(3), {OP_SUB, OP_ENDROW, ROW_GE}})},
    {"MAX = X;", cat({row(1), {OP_PUSHV, 1, OP_ENDROW, ROW_MAX}})},
    {"MIN = X;", cat({row(1), {OP_PUSHV, 1, OP_ENDROW, ROW_MIN}})},
    {"X < Y;", cat({row(1), {OP_PUSHV, 1, OP_PUSHV, 2, OP_SUB, OP_ENDROW, ROW_LE}})},
    {"X = Y;", cat({row(1), {OP_PUSHV, 1, OP_PUSHV, 2, OP_SUB, OP_ENDROW, ROW_EQ}})},
    {"X > Y;", cat({row(1), {OP_PUSHV, 1, OP_PUSHV, 2, OP_SUB, OP_ENDROW, ROW_GE}})},
    // The convex markers stand before the right-hand side.
    {"X <C= Y;", cat({row(1), {OP_PUSHV, 1, OP_CONVEXROW, OP_PUSHV, 2, OP_SUB, OP_ENDROW, ROW_LE}})},
    {"X =C= Y;", cat({row(1), {OP_PUSHV, 1, OP_QCONVEXROW, OP_PUSHV, 2, OP_SUB, OP_ENDROW, ROW_EQ}})},
    {"X >C= Y;", cat({row(1), {OP_PUSHV, 1, OP_CONCAVEROW, OP_PUSHV, 2, OP_SUB, OP_ENDROW, ROW_GE}})},
    // Left-associative, and unary minus above "^".
    {"MIN = 2^3^2;", cat({row(1), num(2), num(3), {OP_POW}, num(2), {OP_POW, OP_ENDROW, ROW_MIN}})},
    {"MIN = -2^2;", cat({row(1), num(2), {OP_NEGATE}, num(2), {OP_POW, OP_ENDROW, ROW_MIN}})},
    {"MIN = X - Y - Z;",
     cat({row(1), {OP_PUSHV, 1, OP_PUSHV, 2, OP_SUB, OP_PUSHV, 3, OP_SUB, OP_ENDROW, ROW_MIN}})},
    {"MIN = X + Y * Z;",
     cat({row(1), {OP_PUSHV, 1, OP_PUSHV, 2, OP_PUSHV, 3, OP_MUL, OP_ADD, OP_ENDROW, ROW_MIN}})},
    {"MIN = (X + Y) * Z;",
     cat({row(1), {OP_PUSHV, 1, OP_PUSHV, 2, OP_ADD, OP_PUSHV, 3, OP_MUL, OP_ENDROW, ROW_MIN}})},
    {"MIN = +X / -Y;", cat({row(1), {OP_PUSHV, 1, OP_PUSHV, 2, OP_NEGATE, OP_DIV, OP_ENDROW, ROW_MIN}})},
    {"MIN = #NOT# X #AND# Y #OR# Z #GE# 1;",
     cat({row(1), {OP_PUSHV, 1, OP_NOT, OP_PUSHV, 2, OP_AND, OP_PUSHV, 3}, num(1),
          {OP_CMPGE, OP_OR, OP_ENDROW, ROW_MIN}})},
    {"MIN = @IF(X #GT# 1, @ABS(Y), @POW(Z, 2));",
     cat({row(1), {OP_PUSHV, 1}, num(1), {OP_CMPGT, OP_PUSHV, 2, OP_ABS, OP_PUSHV, 3}, num(2),
          {OP_POWFN, OP_IF, OP_ENDROW, ROW_MIN}})},
    // Functions of any arity carry their argument count.
    {"MIN = @SMAX(X, Y, Z);",
     cat({row(1), {OP_PUSHV, 1, OP_PUSHV, 2, OP_PUSHV, 3, OP_SMAX, 3, OP_ENDROW, ROW_MIN}})},
    {"MIN = @PI();", cat({row(1), {OP_PI, OP_ENDROW, ROW_MIN}})},
    {"[ROW1] X = 1;",
     cat({row(1), {OP_ROWNAME, 1, OP_LINEMARK, 1, OP_PUSHV, 1}, num(1), {OP_SUB, OP_ENDROW, ROW_EQ}})},
    {"@GIN(X);", cat({row(1), {OP_PUSHV, 1, OP_GIN, OP_ENDROW, ROW_DECL}})},
    {"@FREE(X);", cat({row(1), {OP_PUSHV, 1, OP_FREE, OP_ENDROW, ROW_DECL}})},
    {"@BND(1, X, 2);", cat({row(1), num(1), {OP_PUSHV, 1}, num(2), {OP_BND, OP_ENDROW, ROW_DECL}})},
    {"@WARN('bad', X #LT# 0);",
     cat({row(1), {OP_PUSHSTR, 3, 'b' | 'a' << 8 | 'd' << 16, OP_PUSHV, 1}, num(0),
          {OP_CMPLT, OP_WARN, OP_ENDROW, ROW_DECL}})},
    // A second statement on the same line gets no second line mark; an empty one no code.
    {"X >= 1; Y >= 2;;\nZ >= 3;",
     cat({row(1), {OP_PUSHV, 1}, num(1), {OP_SUB, OP_ENDROW, ROW_GE, OP_BEGROW, OP_PUSHV, 2}, num(2),
          {OP_SUB, OP_ENDROW, ROW_GE}, row(2), {OP_PUSHV, 3}, num(3), {OP_SUB, OP_ENDROW, ROW_GE}})},
    {"MODEL:\nMIN = X;\nEND", cat({row(2), {OP_PUSHV, 1, OP_ENDROW, ROW_MIN}})},
    // A name that merely begins with a keyword is a name.
    {"TITLES >= 1;", cat({row(1), {OP_PUSHV, 1}, num(1), {OP_SUB, OP_ENDROW, ROW_GE}})},
};

// One session compiles every text in turn, so this also shows that scalars are numbered afresh
// each time: TITLES gets number 1 in the last case although X, Y and Z came before.
TEST_F(StatementCompilerTest, StatementsCompileToTheirCode) {
    for (const CodeCase& c : kCodeCases) {
        const Compiled r = compile(c.text);
        EXPECT_EQ(r.status, 0) << c.text;
        EXPECT_EQ(r.code, c.code) << c.text;
    }
}

// One primitive set S with attribute V, a set T with W, and their product ST with A.
constexpr const char* kSets =
    "SETS:\n S: V;\n T: W;\n ST(S, T): A;\nENDSETS\n";

TEST_F(StatementCompilerTest, SetLoopsEmitTheirAccumulatorsAndJumps) {
    struct Case {
        const char* statement;
        Words start;
        Words combine;
        Words close;
    };
    // Each accumulator starts at a value its operation leaves unchanged: a product at 1, a maximum
    // at the negated OP_PUSHINF, a minimum at OP_PUSHINF.
    const Case cases[] = {
        {"MIN = @SUM(S: V);", {OP_PUSHZ, 1}, {OP_ADD}, {OP_NOPPAREN, 44}},
        {"MIN = @MAX(S: V);", {OP_PUSHINF, OP_NEGATE}, {OP_MAX}, {OP_NOPPAREN, 69}},
        {"MIN = @MIN(S: V);", {OP_PUSHINF}, {OP_MIN}, {OP_NOPPAREN, 69}},
        {"MIN = @PROD(S: V);", num(1), {OP_MUL}, {OP_NOPPAREN, 44}},
    };
    for (const Case& c : cases) {
        const Compiled r = compile(std::string(kSets) + c.statement);
        ASSERT_EQ(r.status, 0) << c.statement;
        // BEGROW LINEMARK 6, start, SETUP 1, GETNEXT d, LINEMARK 6, V(i), combine, GOTO, POPSET.
        const auto k = static_cast<std::int32_t>(c.start.size());
        // Three words of row header, k start words and two of OP_SETUP come first. For @SUM k is
        // 2, so OP_GETNEXT is word 8, the body starts at 12, OP_GOTO is word 20 and OP_POPSET 22.
        const std::int32_t getnext = 3 + k + 3;  // word number of GETNEXT
        const std::int32_t body = getnext + 4;
        const std::int32_t got0 = body + 7 + static_cast<std::int32_t>(c.combine.size());
        const std::int32_t popset = got0 + 2;
        // A jump is relative to its own operand word. For @SUM the operand of OP_GETNEXT is word 9
        // and holds 22 - 9 = 13; that of OP_GOTO is word 21 and holds 8 - 21 = -13.
        const Words expected =
            cat({row(6), c.start, {OP_SETUP, 1, OP_GETNEXT, popset - (getnext + 1), OP_LINEMARK, 6},
                 {OP_BEGSUBSCR, OP_PUSHX, 1, OP_ENDSUBSCR, OP_PUSHS, 1, 1}, c.combine,
                 {OP_GOTO, getnext - (got0 + 1), OP_POPSET}, c.close, {OP_ENDROW, ROW_MIN}});
        EXPECT_EQ(r.code, expected) << c.statement;
    }
}

TEST_F(StatementCompilerTest, ForLoopWithConditionAndNamedIndices) {
    const Compiled r = compile(std::string(kSets) +
                               "@FOR(ST(I, J) | A(I, J) #GT# 0: [CAP] A(I, J) <= W(J));");
    ASSERT_EQ(r.status, 0);
    // 1 BEGFOR, 2 SETUP 3, 4 GETNEXT, 6 LINEMARK 6, 8 BEGCND ... IFGOTO back to 4.
    const Words cond = {OP_BEGCND, OP_BEGSUBSCR, OP_PUSHX, 1, OP_PUSHX, 2, OP_ENDSUBSCR,
                        OP_PUSHS, 1, 3};
    // The operand of OP_IFGOTO is word 24, so 4 - 24 = -20 leads a tuple that fails the condition
    // back to OP_GETNEXT; the closing OP_GOTO does the same from word 50 with -46.
    const Words expected = cat(
        {{OP_BEGFOR, OP_SETUP, 3, OP_GETNEXT, 46, OP_LINEMARK, 6}, cond, num(0),
         {OP_CMPGT, OP_ENDCND, OP_IFGOTO, 4 - 24},
         {OP_BEGROW, OP_ROWNAME, 1, OP_LINEMARK, 6, OP_BEGSUBSCR, OP_PUSHX, 1, OP_PUSHX, 2,
          OP_ENDSUBSCR, OP_PUSHS, 1, 3, OP_BEGSUBSCR, OP_PUSHX, 2, OP_ENDSUBSCR, OP_PUSHS, 1, 2,
          OP_SUB, OP_ENDROW, ROW_LE},
         {OP_GOTO, 4 - 50, OP_POPSET, OP_ENDFOR}});
    EXPECT_EQ(r.code, expected);
    // Index 4 is word 5, the operand of OP_GETNEXT: 46 + 5 = 51.
    EXPECT_EQ(r.code[4] + 5, 51);  // GETNEXT leaves at the POPSET
}

TEST_F(StatementCompilerTest, ImpliedIndicesTakeTheInnermostLoopVariables) {
    // @SUM over a one-dimensional set without an index list opens one unnamed index.
    const Compiled implied = compile(std::string(kSets) + "MIN = @SUM(S: V);");
    const Compiled named = compile(std::string(kSets) + "MIN = @SUM(S(I): V(I));");
    ASSERT_EQ(implied.status, 0);
    ASSERT_EQ(named.status, 0);
    EXPECT_EQ(implied.code, named.code);
    // A derived set's attribute in a loop over a primitive set has too few indices.
    EXPECT_EQ(status(std::string(kSets) + "MIN = @SUM(S: A);"), 16);
    // Outer J and inner I: the attribute of ST takes the two innermost, in order.
    const Compiled two = compile(std::string(kSets) + "MIN = @SUM(T(J): @SUM(S(I): A));");
    ASSERT_EQ(two.status, 0);
    const Words a = {OP_BEGSUBSCR, OP_PUSHX, 1, OP_PUSHX, 2, OP_ENDSUBSCR, OP_PUSHS, 1, 3};
    EXPECT_NE(std::search(two.code.begin(), two.code.end(), a.begin(), a.end()), two.code.end());
}

TEST_F(StatementCompilerTest, SetDeclarationsFillTheSetTables) {
    const Compiled r =
        compile("SETS:\n A: X, Y;\n B;\n C(A, B): Z;\n D(C, A);\nENDSETS\nMIN = @SIZE(D);");
    ASSERT_EQ(r.status, 0);
    KSMTYPE& s = session.s();
    std::int32_t* pool = session.pool();
    ASSERT_EQ(s.NUMSETS, 4);
    ASSERT_EQ(symbolCount(s, SYMKIND_ATTR), 3);
    // Set k has its entries from starts[k-1] up to but not including starts[k], counted from 1, so
    // four sets need five starts.
    const std::int32_t* starts = blockPtr<std::int32_t>(pool, &s, s.SETPARENTSTART);
    const std::int32_t* parents = blockPtr<std::int32_t>(pool, &s, s.SETPARENTS);
    const std::int32_t* attrs = blockPtr<std::int32_t>(pool, &s, s.SETATTRSTART);
    // Dimensions 1, 1, 2, 3: D over C and A has the index positions A, B, A.
    EXPECT_EQ(starts[1] - starts[0], 0);
    EXPECT_EQ(starts[2] - starts[1], 0);
    EXPECT_EQ(starts[3] - starts[2], 2);
    EXPECT_EQ(starts[4] - starts[3], 3);
    // C is replaced by its own parents A and B, and A follows: 1, 2, 1. The - 1 turns positions
    // counted from 1 into pointers.
    EXPECT_EQ(Words(parents + starts[3] - 1, parents + starts[4] - 1), (Words{1, 2, 1}));
    // A owns attributes 1 and 2, B none, C 3 and D none; an empty range shows as two equal starts.
    EXPECT_EQ(Words(attrs, attrs + 5), (Words{1, 3, 3, 4, 4}));
    EXPECT_EQ(r.code, cat({row(7), {OP_SIZE, 4, OP_ENDROW, ROW_MIN}}));
}

TEST_F(StatementCompilerTest, SetDimensionLimitIs48) {
    // Derives D from the same set P n times, so n is also its number of dimensions.
    auto derived = [](int n) {
        std::string t = "SETS:\n P;\n D(";
        for (int i = 0; i < n; ++i) t += i ? ",P" : "P";
        return t + ");\nENDSETS\n";
    };
    EXPECT_EQ(status(derived(48)), 0);
    EXPECT_EQ(status(derived(49)), 357);
}

TEST_F(StatementCompilerTest, CalcStatementsAndControlFlow) {
    const Compiled r = compile(
        "CALC:\n"
        " @WHILE(X #LT# 5: X = X + 1; @IFC(X #EQ# 3: @BREAK; @ELSE Y = X;););\n"
        "ENDCALC");
    ASSERT_EQ(r.status, 0);
    ASSERT_GE(r.executable.size(), 2u);
    // The first call returns code to run, EXECUTABLE 1, that belongs to no procedure, PROCNO 0.
    EXPECT_EQ(Words(r.executable.begin(), r.executable.begin() + 2), (Words{1, 0}));
    const Words& c = r.code;
    // 1 LINEMARK 2, BEGCND, X<5, ENDCND, IFGOTO exit; X = X + 1; LINEMARK 2, BEGCND X=3
    // ENDCND IFGOTO else; BEGROW GOTO break; GOTO end-if; else: Y = X; end-if: GOTO back
    // to 1, so each test of the condition marks its line again.
    ASSERT_EQ(Words(c.begin(), c.begin() + 3), (Words{OP_LINEMARK, 2, OP_BEGCND}));
    const auto at = [&](std::int32_t p) { return c[static_cast<std::size_t>(p - 1)]; };
    const std::int32_t n = static_cast<std::int32_t>(c.size());
    // The last two words are the OP_GOTO and its operand; as word n the operand must hold 1 - n to
    // reach word 1.
    ASSERT_EQ(at(n - 1), OP_GOTO);
    EXPECT_EQ(n + at(n), 1);  // back to the loop's BEGCND
    // The exit IFGOTO and the @BREAK both leave to the word after the loop.
    std::vector<std::int32_t> targets;
    // The scan also passes over operands that may equal an opcode, so a hit needs the exact target
    // as well: operand position p + 1 plus its value must be n + 1.
    for (std::int32_t p = 1; p < n; ++p) {
        if ((at(p) == OP_IFGOTO || at(p) == OP_GOTO) && p + 1 + at(p + 1) == n + 1)
            targets.push_back(p);
    }
    EXPECT_EQ(targets.size(), 2u);
}

TEST_F(StatementCompilerTest, ProceduresReturnTheirNumberAndEndWithEndproc) {
    const Compiled r = compile("PROCEDURE P(Z):\n Y = Z + 1;\nENDPROCEDURE\nCALC:\n P(2);\nENDCALC");
    ASSERT_EQ(r.status, 0);
    // Two calls make two pairs: the procedure as number 1, then the calc statement with PROCNO 0.
    ASSERT_GE(r.executable.size(), 4u);
    EXPECT_EQ(r.executable[0], 1);
    EXPECT_EQ(r.executable[1], 1);
    EXPECT_EQ(r.executable[2], 1);
    EXPECT_EQ(r.executable[3], 0);
    // Y is scalar 1, while the argument Z is pushed as dummy 1 and takes no scalar number.
    const Words proc = cat({row(2), {OP_PUSHV, 1, OP_PUSHDUMMYVAR, 1}, num(1),
                            {OP_ADD, OP_SUB, OP_ENDROW, ROW_EQ, OP_ENDPROC}});
    // A call pushes its arguments and names the procedure by number; no OP_ENDROW closes it.
    const Words call = cat({row(5), num(2), {OP_EXECPROC, 1}});
    EXPECT_EQ(r.code, cat({proc, call}));
    // The argument names are gone after the procedure.
    EXPECT_EQ(status("PROCEDURE P(Z):\n Y = Z;\nENDPROCEDURE\nCALC:\n W = Z;\nENDCALC"), 0);
    // Y, W and the Z of the CALC section; the Z inside the procedure adds none.
    EXPECT_EQ(session.s().NUMSCALARS, 3);
}

TEST_F(StatementCompilerTest, SolverCommandsListTheirSubmodels) {
    const Compiled r = compile(
        "SUBMODEL A:\n MIN = X;\nENDSUBMODEL\nSUBMODEL B:\n X >= 1;\nENDSUBMODEL\n"
        "CALC:\n @SOLVE(A, B);\n @SOLVE();\nENDCALC");
    ASSERT_EQ(r.status, 0);
    // OP_SOLVE is followed by a count and then that many submodel numbers; an empty list leaves
    // just the 0.
    const Words tail = {OP_SOLVE, 2, 1, 2, OP_SOLVE, 0};
    ASSERT_GE(r.code.size(), tail.size());
    EXPECT_EQ(Words(r.code.end() - 6, r.code.end()), tail);
    const std::int32_t* ranges = blockPtr<std::int32_t>(session.pool(), session.state(),
                                                        session.s().SUBMRANGES);
    // A pair for each submodel, first and last: A holds statement 1 alone, B statement 2 alone.
    EXPECT_EQ(Words(ranges, ranges + 4), (Words{1, 1, 2, 2}));
    // A name that is not known gives 240, one known as something other than a submodel 237.
    EXPECT_EQ(status("CALC:\n @SOLVE(NOSUCH);\nENDCALC"), 240);
    EXPECT_EQ(status("MIN = X;\nCALC:\n @SOLVE(X);\nENDCALC"), 237);
}

TEST_F(StatementCompilerTest, ARangeTableHandleLeftByAPoolResetIsNotReleased) {
    ASSERT_EQ(status("SUBMODEL A:\n MIN = X;\nENDSUBMODEL"), 0);
    KSMTYPE* s = session.state();
    const std::int32_t stale = s->SUBMRANGES;
    ASSERT_GT(stale, 0);
    // After this the handle numbers are given out afresh, so the old one can come to name an
    // unrelated block.
    INTMEM(session.pool(), s);
    s->SUBMRANGES = stale;  // as a reset that does not know the field leaves it
    // Blocks are made until one takes the old number.
    std::int32_t h = 0;
    for (int i = 0; i < stale + 8 && h != stale; ++i) {
        // A zero handle asks SETBLK for a new block; a kept one would name the block just made.
        h = 0;
        std::int32_t type = BT_INT, n = 10, st = 0;
        SETBLK(&type, &n, session.pool(), s, &h, &st);
    }
    ASSERT_EQ(h, stale);
    // A mark in the unrelated block, to be found again after the compile.
    blockPtr<std::int32_t>(session.pool(), s, h)[0] = 77;
    EXPECT_EQ(status("SUBMODEL B:\n MIN = X;\nENDSUBMODEL"), 0);
    // Size and mark unchanged show that the compile neither released nor wrote over the block.
    EXPECT_EQ(s->BLKSIZE[stale], 10);
    EXPECT_EQ(blockPtr<std::int32_t>(session.pool(), s, stale)[0], 77);
    EXPECT_NE(s->SUBMRANGES, stale);
}

TEST_F(StatementCompilerTest, ThreadSafetyFollowsTheTokens) {
    const Compiled r = compile("MIN = X + @LOG(Y);\nCALC:\n T = @TIME();\nENDCALC");
    ASSERT_EQ(r.status, 0);
    // One entry for each statement that left code: the @LOG row gives 1, the @TIME assignment 0.
    EXPECT_EQ(r.safe, (Words{1, 0}));
    // A set name as a value makes the statement unsafe.
    const Compiled s = compile(std::string(kSets) + "@FOR(S(I): V(I) >= S(I));");
    EXPECT_EQ(s.status, 0);
    // One entry, since the set declarations leave no code.
    EXPECT_EQ(s.safe, (Words{0}));
}

TEST_F(StatementCompilerTest, ModelHeaderSetsTheTitle) {
    EXPECT_EQ(status("MODEL PLAN:\nMIN = X;"), 0);
    char title[KSM_TEXTLEN + 1];
    GETTITLE(session.pool(), session.state(), title);
    EXPECT_STREQ(title, "PLAN");
    EXPECT_EQ(status("TITLE Best plan;\nMIN = X;"), 0);
    GETTITLE(session.pool(), session.state(), title);
    EXPECT_STREQ(title, "Best plan");
    // MODEL is only the first statement.
    EXPECT_EQ(status("MIN = X;\nMODEL:"), 1);
}

struct StatusCase {
    const char* text;
    std::int32_t status;
    // Compared as a character and not as a position, so with two R in the text either would pass;
    // it is null where the status is 0.
    char caret;
};

// The caret shows where the compiler refused. @FPA(1, 2, 3) stops at a comma, and @FPA(1) at the
// closing parenthesis, where a second argument is due. Some codes depend on context: @SOLVE in an
// expression gives 243 outside CALC and 245 inside. A loop index X may share its name with a
// scalar first seen later (status 0) but not with one already known (151).
const std::vector<StatusCase> kStatusCases = {
    {"X + (Y >= 2;", 2, '>'},
    {"MIN = (X + Y;", 2, ';'},
    {"MIN = @ABSS(X);", 1, '@'},
    {"MIN = X Y;", 1, 'Y'},
    {"MIN = @FPA(1, 2, 3);", 13, ','},
    {"MIN = @FPA(1);", 13, ')'},
    {"MIN = @PI(1);", 13, '1'},
    {"MIN = @SMAX();", 1, ')'},
    {"MIN = @SUM(PLANTS: COST);", 14, 'P'},
    {"X + Y;", 5, ';'},
    {"X <= Y <= Z;", 12, '<'},
    {"MIN = X >= 2;", 12, '>'},
    {"X >= 1 + @GIN(Y);", 12, '@'},
    {"@DUAL(X) >= 1;", 73, '@'},
    {"MIN = @TIME();", 73, '@'},
    {"@SOLVE();", 243, '@'},
    {"MIN = X + @SOLVE();", 243, '@'},
    {"@SET('TERSEO', 1);", 243, '@'},
    {"@WHILE(X: Y = 1);", 246, '@'},
    {"@IFC(X: Y = 1);", 234, '@'},
    {"@BREAK;", 250, '@'},
    {"MIN = @FOR(S: X);", 40, '@'},
    {"@WRITEFOR(S: X);", 198, '@'},
    {"[R] X >= 1; [R] Y >= 1;", 27, 'R'},
    {"DATA:\n @WKX('A') = X;\nENDDATA", 182, '@'},
    {"@POSD(X);", 352, 'X'},
    {"CALC:\n @POSD(X);\nENDCALC", 352, '@'},
    {"SETS:\n S /1..2/: V;\nENDSETS\n@POSD(V);", 352, 'V'},
    {"ENDSETS", 1, 'E'},
    {"SETS:\n S;\n S;\nENDSETS", 27, 'S'},
    {"SETS:\n S(S);\nENDSETS", 10, 'S'},
    {"SETS:\n T(U);\nENDSETS", 14, 'U'},
    {"SETS:\n S /@OLE('D')/;\nENDSETS", 3, ')'},
    {"SETS:\n S /@ODBC('D', 'T', 'C', 'E')/;\nENDSETS", 35, ')'},
    {"SETS:\n S /A, @ODBC('D')/;\nENDSETS", 1, '@'},
    {"SETS:\n S: X, X;\nENDSETS", 27, 'X'},
    {"SETS:\n S;\nENDSETS\nMIN = @SUM(S(I, J): 1);", 16, 'J'},
    {"SETS:\n S: V;\nENDSETS\nMIN = V;", 16, 'V'},
    {"SETS:\n S: V;\nENDSETS\nMIN = V(1, 2);", 16, 'V'},
    {"SETS:\n S;\nENDSETS\nMIN = @SUM(S(X): 1) + X;", 0, '\0'},
    {"X >= 1;\nSETS:\n S;\nENDSETS\nMIN = @SUM(S(X): 1);", 151, 'X'},
    {"[R] X >= 1;\nMIN = R;", 18, 'R'},
    {"SUBMODEL A:\nSUBMODEL B:", 239, 'S'},
    {"SUBMODEL A:\nENDSUBMODEL\nSUBMODEL A:", 238, 'A'},
    {"SUBMODEL A:\nSETS:\n S;\nENDSETS", 68, 'S'},
    {"SUBMODEL A:\nMIN = A;", 237, 'A'},
    {"ENDSUBMODEL", 1, 'E'},
    {"SUBMODEL A:\nCALC:\nENDCALC", 1, 'C'},
    {"CALC:\nCALC:\nENDCALC", 342, 'C'},
    {"CALC:\n PROCEDURE P:", 342, 'P'},
    {"CALC:\n X + 1 = 2;\nENDCALC", 215, '='},
    {"CALC:\n X >= 2;\nENDCALC", 215, '>'},
    {"CALC:\n X + 1;\nENDCALC", 215, ';'},
    {"CALC:\n @ELSE X = 1;\nENDCALC", 232, '@'},
    {"CALC:\n @IFC(X: Y = 1;\nENDCALC", 235, 'E'},
    {"CALC:\n @IFC(X: Y = 1; @ELSE Y = 2; @ELSE Y = 3;);\nENDCALC", 233, '@'},
    {"CALC:\n @BREAK;\nENDCALC", 250, '@'},
    {"CALC:\n @FOR(S: X = 1);\nENDCALC", 14, 'S'},
    {"CALC:\n @SET(TERSEO, 1);\nENDCALC", 244, 'T'},
    {"CALC:\n @SET('TERSEO', 1) + 1;\nENDCALC", 245, ';'},
    {"CALC:\n X = @SOLVE();\nENDCALC", 245, '@'},
    {"CALC:\n @CHART('A', 'BAR');\nENDCALC", 0, '\0'},
    {"CALC:\n @NULLSET(X);\nENDCALC", 375, 'X'},
    {"CALC:\n X = 1 + @TEXT('A.TXT');\nENDCALC", 142, '@'},
    {"CALC:\n X = @WKX('A');\nENDCALC", 182, '@'},
    {"CALC:\n Y = @DUAL(X);\nENDCALC", 0, '\0'},
    {"CALC:\n X = 1;\nEND", 1, 'E'},
    {"PROCEDURE P:\n X = 1;\nENDPROCEDURE\nPROCEDURE P:", 238, 'P'},
    {"PROCEDURE P:\n X = 1;\nENDPROCEDURE\nMIN = P;", 350, 'P'},
    {"MIN = @INTEGRAL(X, 0, 1, 2, 3);", 73, '@'},
    {"MIN = X);", 197, ')'},
    {"[R] X >= 1;\n@BLOCKROW(1, R);", 0, '\0'},
    {"[R] X >= 1;\n@BLOCKROW(1, R) + R >= 1;", 18, 'R'},
};

TEST_F(StatementCompilerTest, EveryStatusAtItsSymbol) {
    for (const StatusCase& c : kStatusCases) {
        const Compiled r = compile(c.text);
        EXPECT_EQ(r.status, c.status) << c.text;
        if (c.status != 0) {
            EXPECT_EQ(r.caret, c.caret) << c.text;
        }
    }
}

TEST_F(StatementCompilerTest, ChartsCompileInTheDesktopBuild) {
    // The unit tests link the desktop console; the callable build refuses charts (the
    // end-to-end scripts run it).
    ASSERT_EQ(ISAPIBUILD(), 0);
    const Compiled r = compile("CALC:\n @CHARTPIE('A', 'B');\nENDCALC");
    ASSERT_EQ(r.status, 0);
    // The 2 is the argument count; the two strings pushed before it are left out of the
    // comparison.
    const Words tail = {OP_CHARTPIE, 2, OP_ENDROW, ROW_CALC};
    EXPECT_EQ(Words(r.code.end() - 4, r.code.end()), tail);
}

TEST_F(StatementCompilerTest, NestingLimits) {
    auto sums = [](int n) {
        std::string t = "SETS:\n S;\nENDSETS\nMIN = ";
        for (int i = 0; i < n; ++i) t += "@SUM(S: ";
        t += "1";
        for (int i = 0; i < n; ++i) t += ")";
        return t + ";";
    };
    EXPECT_EQ(status(sums(31)), 0);
    EXPECT_EQ(status(sums(32)), 8);

    // Two loops over a set of 24 index positions open 48 index variables; one more is 49.
    std::string sets = "SETS:\n P;\n D(";
    for (int i = 0; i < 24; ++i) sets += i ? ",P" : "P";
    sets += ");\nENDSETS\n";
    EXPECT_EQ(status(sets + "MIN = @SUM(D: @SUM(D: 1));"), 0);
    EXPECT_EQ(status(sets + "MIN = @SUM(D: @SUM(D: @SUM(P: 1)));"), 7);

    auto parens = [](int n) { return "MIN = " + std::string(n, '(') + "1" + std::string(n, ')') + ";"; };
    // The limit lies between these two counts; the test does not fix the exact depth.
    EXPECT_EQ(status(parens(380)), 0);
    EXPECT_EQ(status(parens(400)), 4);

    auto ifcs = [](int n) {
        std::string t = "CALC:\n";
        for (int i = 0; i < n; ++i) t += "@IFC(1: ";
        t += "X = 1;";
        for (int i = 0; i < n; ++i) t += ");";
        return t + "\nENDCALC";
    };
    EXPECT_EQ(status(ifcs(63)), 0);
    // Cleared so that the 63 found below must come from the failing compile; it is the deepest
    // nesting that passed.
    session.s().ERRINT2 = 0;
    EXPECT_EQ(status(ifcs(64)), 231);
    EXPECT_EQ(session.s().ERRINT2, 63);
}

// Every prefix of a model that uses each construct ends in a status or a complete
// compile, never anything else.
TEST_F(StatementCompilerTest, EveryPrefixOfAModelIsHandled) {
    const std::string model =
        "MODEL M:\nTITLE T;\nSETS:\n S: V, W;\n T;\n ST(S, T): A;\nENDSETS\n"
        "[OBJ] MAX = @SUM(ST(I, J) | A(I, J) #GT# 0: A(I, J) * V(I)) + @SMAX(X, Y, -2^2);\n"
        "@FOR(S(I): [CAP] @PROD(T: A(I, &1)) <= W; @BND(0, V, 10));\n"
        "SUBMODEL SUB:\n X + Y >=C= 1;\nENDSUBMODEL\n"
        "PROCEDURE P(Q):\n Z = Q * 2;\nENDPROCEDURE\n"
        "CALC:\n @WHILE(Z #LT# 9: Z = Z + 1; @IFC(Z #EQ# 4: @BREAK; @ELSE P;););\n"
        " @FOR(S(I): V(I) = @IF(I #GT# 1, 2, 3));\n @SOLVE(SUB);\n @WRITE('Z=', Z);\n"
        "ENDCALC\nEND\n";
    // Runs from the empty text to the full one, so cuts fall inside names, strings and operators
    // too.
    for (std::size_t n = 0; n <= model.size(); ++n) {
        const Compiled r = compile(model.substr(0, n));
        EXPECT_GE(r.status, 0) << n;
    }
    EXPECT_EQ(compile(model).status, 1);  // "&1" stands only in set conditions
}

TEST_F(StatementCompilerTest, CodeBlockGrowsByDoubling) {
    std::string text;
    // Each statement takes 11 words: 3 of row header, 2 for the scalar, 3 for the literal, 3 for
    // OP_SUB and the row end. 400 of them make 4400, so a block of 1000 words has to grow several
    // times.
    for (int i = 0; i < 400; ++i) text += "X" + std::to_string(i) + " >= " + std::to_string(i) + ";\n";
    ASSERT_EQ(status(text), 0);
    const KSMTYPE& s = session.s();
    EXPECT_GT(s.NUMINS, 4000);
    EXPECT_LE(s.NUMINS, s.CODECAP);
    // Doubling from 1000 meets CODECAP exactly only if the capacity follows that rule; with 4400
    // words it is 8000 or more.
    std::int32_t cap = 1000;
    while (cap < s.CODECAP) cap *= 2;
    EXPECT_EQ(cap, s.CODECAP);
    EXPECT_EQ(s.NUMSCALARS, 400);
}

}  // namespace
