#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "code_session.h"
#include "engine/compiler/compile_driver.h"
#include "engine/compiler/instruction_code.h"
#include "engine/core/config.h"
#include "engine/core/model_text.h"

namespace {

using Words = std::vector<std::int32_t>;

// What the stand-in statement compiler does on one call.
struct Step {
    // May be empty, in which case the call emits no words.
    Words code;
    std::int32_t iscalc = 0;
    std::int32_t isproc = 0;
    std::int32_t safe = 1;
    std::int32_t status = 0;
    std::int32_t errarg = 0;
    bool end = false;        // parse state 15 afterwards
    std::int32_t opensub = -1;  // unchanged when negative
    bool addProcedure = false;
};

std::deque<Step> script;
int calls = 0;

void scriptedCompiler(std::int32_t* pool, KSMTYPE* state, std::int32_t* parse, std::int32_t* errarg,
                      std::int32_t* iscalc, std::int32_t* isproc, std::int32_t* opensub,
                      std::int32_t*, std::int32_t* safe, std::int32_t* status) {
    ++calls;
    // Only the first call after SetUp is checked, as the counter runs on through later compiles of
    // the same test.
    if (calls == 1) {
        EXPECT_EQ(*parse, 126);
    }
    // An exhausted script acts as an empty step with end set, so a test may leave out the closing
    // step and the loop still finishes.
    Step step = script.empty() ? Step{{}, 0, 0, 1, 0, 0, true} : script.front();
    if (!script.empty()) script.pop_front();
    if (step.addProcedure) {
        // Enters the name PROC in the procedure table before the body is emitted. The buffer is
        // blank-filled with no NUL, and the length 4 is passed separately.
        SYMTAB& t = state->SYMTABS[SYMKIND_PROC];
        char name[64];
        std::memset(name, ' ', 64);
        std::memcpy(name, "PROC", 4);
        std::int32_t len = 4, s = 0;
        HASHINSERT(pool, state, &t.NAMEBLK, &t.COUNT, &t.NAMECAP, name, &len, &t.HASHBLK, &t.HSIZE, &s);
    }
    // The words go out even when the step reports a failing status, so the driver has something to
    // discard on error.
    icode::emit(pool, state, step.code);
    *iscalc = step.iscalc;
    *isproc = step.isproc;
    *safe = step.safe;
    *status = step.status;
    *errarg = step.errarg;
    if (step.opensub >= 0) *opensub = step.opensub;
    if (step.end) *parse = 15;
}

// One statement of the form variable - 1, closed with the given row type. It takes 8 words, which
// is where the starts 1, 9 and 17 in the tests come from.
Words row(std::int32_t variable, std::int32_t type = ROW_LE) {
    return {OP_BEGROW, OP_PUSHV, variable, OP_PUSHZ, 1, OP_SUB, OP_ENDROW, type};
}

class Driver : public ::testing::Test {
protected:
    void SetUp() override {
        script.clear();
        calls = 0;
        // The generator-relevant settings as a solve request leaves them.
        SAVEGENPARAMS(session.state());
        // Recompile only when the text changes (the default compiles every time).
        session.s().OPTIONCOPIES.MREGEN = 0;
        load("MODEL:\nX <= 1;\nEND\n");
    }
    // The flag belongs to the process and would otherwise stop compiles in later tests.
    void TearDown() override { testhost::interruptRequested = 0; }
    void load(const std::string& text) {
        auto n = static_cast<std::int32_t>(text.size());
        LOADMODEL(session.pool(), session.state(), text.c_str(), &n);
    }
    std::int32_t compile() {
        testhost::clear();
        return compileModel(session.pool(), session.state(), 0, &scriptedCompiler);
    }
    Words table(std::int32_t handle, std::int32_t n) {
        // Returns a copy, so the result does not depend on the block staying in place.
        const std::int32_t* w = blockPtr<std::int32_t>(session.pool(), session.state(), handle);
        return Words(w, w + n);
    }
    bool printed(const std::string& text) { return testhost::output().find(text) != std::string::npos; }

    codetest::Session session;
};

TEST_F(Driver, RecordsEachStatementAsAnExpression) {
    script = {{row(1), 0, 0, 1}, {row(2), 0, 0, 0}, {{}, 0, 0, 1, 0, 0, true}};
    EXPECT_EQ(compile(), -1);
    auto& s = session.s();
    EXPECT_EQ(s.NUMEXP, 2);
    // Two rows of 8 words start at 1 and 9, and the extra entry 17 marks the end. The closing step
    // without code adds no expression.
    EXPECT_EQ(table(s.EXPRTABLE, 3), (Words{1, 9, 17}));
    EXPECT_EQ(table(s.EXPRSAFE, 2), (Words{1, 0}));
    EXPECT_EQ(s.NUMINS, 16);
    EXPECT_GT(s.COMPTEXT, 0);
    EXPECT_EQ(s.SHOWPARSELINE, 0);
    EXPECT_EQ(testhost::output(), "");
}

TEST_F(Driver, AnUnchangedModelIsNotCompiledAgain) {
    script = {{row(1), 0, 0, 1, 0, 0, true}};
    ASSERT_EQ(compile(), -1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(NEEDTOCOMPILE(session.pool(), session.state()), 0);
    // Still reports success, but the counter below stays at 1: the earlier result is reused
    // without calling the compiler.
    EXPECT_EQ(compile(), -1);
    EXPECT_EQ(calls, 1);
    // One character changed, the length kept.
    load("MODEL:\nY <= 1;\nEND\n");
    EXPECT_EQ(NEEDTOCOMPILE(session.pool(), session.state()), -1);
    script = {{row(1), 0, 0, 1, 0, 0, true}};
    EXPECT_EQ(compile(), -1);
    EXPECT_EQ(calls, 2);
}

TEST_F(Driver, SettingsForceACompile) {
    script = {{row(1), 0, 0, 1, 0, 0, true}};
    ASSERT_EQ(compile(), -1);
    auto& o = session.s().OPTIONCOPIES;
    // Traces how the settings combine on an unchanged text: MREGEN 2 always asks for a compile, 1
    // only once EXTREFCOUNT is above 0, and 0 ignores that count. LOWMEM asks for one even with
    // MREGEN at 0.
    o.MREGEN = 2;
    EXPECT_EQ(NEEDTOCOMPILE(session.pool(), session.state()), -1);
    o.MREGEN = 1;
    EXPECT_EQ(NEEDTOCOMPILE(session.pool(), session.state()), 0);
    session.s().EXTREFCOUNT = 1;
    EXPECT_EQ(NEEDTOCOMPILE(session.pool(), session.state()), -1);
    o.MREGEN = 0;
    EXPECT_EQ(NEEDTOCOMPILE(session.pool(), session.state()), 0);
    o.LOWMEM = 1;
    EXPECT_EQ(NEEDTOCOMPILE(session.pool(), session.state()), -1);
}

TEST_F(Driver, ACompilerStatusIsShownAsMessageStatusPlusTen) {
    // The second step reports status 2, hence message 2 + 10 = 12.
    script = {{row(1)}, {{OP_BEGROW}, 0, 0, 1, 2, 0}};
    EXPECT_EQ(compile(), 0);
    EXPECT_TRUE(printed("[Error Code:   12]"));
    EXPECT_TRUE(printed("Missing right parenthesis"));
    // The first row's 8 words were good, yet they go as well: a failed compile keeps no code and
    // no text snapshot.
    EXPECT_EQ(session.s().NUMINS, 0);
    EXPECT_EQ(session.s().COMPTEXT, 0);
    // The failed model is compiled again next time.
    script = {{row(1), 0, 0, 1, 0, 0, true}};
    EXPECT_EQ(compile(), -1);
}

TEST_F(Driver, CalcSectionsAreListedAndNotKeptAmongTheExpressions) {
    session.s().TRACELEVEL = 1;
    script = {{row(1)}, {{OP_BEGROW, OP_PUSHZ, 1, OP_ENDROW, ROW_CALC}, 1, 0, 0}};
    EXPECT_EQ(compile(), -1);
    const std::string out = testhost::output();
    EXPECT_NE(out.find(" HAVE A NEW EXPRESSION, NUMEXP= 1\n EXPRESSION IS THREAD SAFE\n"), std::string::npos);
    // The row fills words 1 to 8, so the section is listed from 9. PUSHZ takes two words, which
    // puts ENDROW at 12.
    EXPECT_NE(out.find("\n\n CALC/PROC SECTION I-LIST:\n         9)   BEGROW\n"), std::string::npos);
    EXPECT_NE(out.find("        12)   ENDROW               ST\n\n"), std::string::npos);
    // The section runs at once and is not kept among the model's expressions.
    EXPECT_FALSE(printed("[Error Code:"));
    EXPECT_EQ(session.s().NUMEXP, 1);
}

TEST_F(Driver, ProceduresAreStoredForLater) {
    const Words body = {OP_BEGROW, OP_PUSHZ, 1, OP_ENDROW, ROW_CALC};
    // Flagged as both calc and procedure. With isproc set, the body is stored instead of being
    // run.
    Step proc{body, 1, 1, 0};
    proc.addProcedure = true;
    script = {{row(1)}, proc, {row(2), 0, 0, 1, 0, 0, true}};
    EXPECT_EQ(compile(), -1);
    auto& s = session.s();
    EXPECT_EQ(s.NUMEXP, 2);
    // The second row starts at 9, right after the first, so the body's words have left the code
    // block. They are found in PROCCODE at 1 to 5, with PROCSEG giving the start 1 and the end
    // mark 6.
    EXPECT_EQ(table(s.EXPRTABLE, 3), (Words{1, 9, 17}));
    EXPECT_EQ(s.PROCCODEUSED, 5);
    EXPECT_EQ(table(s.PROCSEG, 2), (Words{1, 6}));
    EXPECT_EQ(table(s.PROCCODE, 5), body);
}

TEST_F(Driver, ExpressionTablesGrowFrom64To128) {
    for (int k = 0; k < 64; ++k) script.push_back({row(1)});
    script.back().end = true;
    EXPECT_EQ(compile(), -1);
    EXPECT_EQ(session.s().NUMEXP, 64);
    // The start table needs one entry more than there are expressions, so 64 expressions take 65
    // entries and the capacity has already doubled.
    EXPECT_EQ(session.s().EXPRCAP, 128);
}

TEST_F(Driver, CodeBlockTrimmedToItsUse) {
    struct Case {
        std::size_t words;
        std::int32_t capacity;
    };
    for (const Case c : {Case{500, 1000}, Case{5000, 5000}}) {
        // The word count is written into the text so that the two cases differ; with the same text
        // the second compile would be skipped.
        load("MODEL:\nX <= " + std::to_string(c.words) + ";\nEND\n");
        // The two words of ENDROW bring the total to exactly c.words. The block is cut to 5000 for
        // 5000 words, but keeps 1000 for 500.
        Words code(c.words - 2, OP_NOP);
        code.push_back(OP_ENDROW);
        code.push_back(ROW_LE);
        script = {{code, 0, 0, 1, 0, 0, true}};
        EXPECT_EQ(compile(), -1);
        EXPECT_EQ(session.s().CODECAP, c.capacity);
    }
}

TEST_F(Driver, AnOpenSubmodelFailsTheCompile) {
    Step open{row(1)};
    // A submodel is still open when the text ends, which the driver itself must notice, as the
    // step reports status 0.
    open.opensub = 1;
    open.end = true;
    script = {open};
    EXPECT_EQ(compile(), 0);
    EXPECT_TRUE(printed("[Error Code:  251]"));
}

TEST_F(Driver, AnInterruptStopsTheCompile) {
    testhost::interruptRequested = 1;
    script = {{row(1), 0, 0, 1, 0, 0, true}};
    EXPECT_EQ(compile(), 0);
    // The interrupt is noticed before the first statement, so the compiler is not called even
    // once.
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(printed("[Error Code:   73]"));
}

TEST_F(Driver, TraceLevelTwoShowsTheStatementLoop) {
    session.s().TRACELEVEL = 2;
    script = {{row(1), 0, 0, 1, 0, 0, true}};
    EXPECT_EQ(compile(), -1);
    const std::string out = testhost::output();
    EXPECT_NE(out.find(" BEGIN COMPILATION AT BUFFPTR, NUMINS: "), std::string::npos);
    // The figures are 0 errors and the 8 words of the one row.
    EXPECT_NE(out.find(" BACK FROM COMPILER, NERR, NUMINS, VARS= 0 8 "), std::string::npos);
    EXPECT_NE(out.find(" COMPILATION COMPLETE...\n"), std::string::npos);
    EXPECT_NE(out.find(" FREEING UP UNUSED COMPILATION SPACE...\n"), std::string::npos);
}

TEST_F(Driver, NoModelText) {
    auto& s = session.s();
    std::int32_t first = 1, last = s.NUMLINES;
    DELLINES(session.pool(), session.state(), &first, &last);
    // Having no text is not a failure: the result is -1, with a message and no compiler call.
    EXPECT_EQ(compile(), -1);
    EXPECT_TRUE(printed("There is no current model."));
    EXPECT_EQ(calls, 0);
}

TEST(LpSyntax, FirstSwitchSetsTheOutputOptions) {
    codetest::Session session;
    auto& s = session.s();
    s.OPTIONCOPIES.OUTLEVEL = 1;
    s.OPTIONCOPIES.DUALCO = 0;
    std::int32_t on = 1, off = 0;
    SETLPSYNTAX(session.state(), &on);
    EXPECT_EQ(s.OLDSYNTAX, 1);
    EXPECT_EQ(s.OLDSYNTAX2, 1);
    EXPECT_EQ(s.OPTIONCOPIES.OUTLEVEL, 0);
    EXPECT_EQ(s.OPTIONCOPIES.DUALCO, 2);
    SETLPSYNTAX(session.state(), &off);
    // Set back by hand to show that switching on a second time leaves the output options alone.
    s.OPTIONCOPIES.OUTLEVEL = 1;
    SETLPSYNTAX(session.state(), &on);
    EXPECT_EQ(s.OPTIONCOPIES.OUTLEVEL, 1);
}

TEST(GenerationCheck, SameTestsOnTheGenerationSnapshot) {
    codetest::Session session;
    SAVEGENPARAMS(session.state());
    session.s().OPTIONCOPIES.MREGEN = 0;
    const std::string text = "MODEL:\nMAX = X;\nEND\n";
    auto n = static_cast<std::int32_t>(text.size());
    LOADMODEL(session.pool(), session.state(), text.c_str(), &n);
    EXPECT_EQ(NEEDTOGENERATE(session.pool(), session.state()), -1);
    // Stores the text as a generation would leave it, without running one, so that the check has a
    // snapshot to compare with.
    SAVEMODELTEXT(session.pool(), session.state(), &session.s().GENTEXT, &session.s().GENTEXTLEN);
    EXPECT_EQ(NEEDTOGENERATE(session.pool(), session.state()), 0);
    session.s().OPTIONCOPIES.MREGEN = 2;
    EXPECT_EQ(NEEDTOGENERATE(session.pool(), session.state()), -1);
}

}  // namespace

namespace {

TEST_F(Driver, ACompilerThatMakesNoProgressIsStopped) {
    // The second step emits nothing, reports status 0 and does not end the parse. The driver must
    // give up at that call, since going on could repeat it for ever.
    script = {{row(1)}, {}};
    EXPECT_EQ(compile(), 0);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(printed("[Error Code:   11]"));
}

}  // namespace
