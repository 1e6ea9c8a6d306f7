// Set member lists, membership conditions and DATA/INIT statements, compiled one call at a
// time as the compile driver makes them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "code_session.h"
#include "engine/compiler/statement_compiler.h"
#include "engine/core/model_release.h"
#include "engine/core/model_text.h"
#include "engine/core/pool.h"
#include "engine/core/set_dependencies.h"
#include "engine/core/set_tables.h"
#include "engine/core/symbol_tables.h"
#include "engine/datalinks/value_stores.h"

namespace {

using Names = std::vector<std::string>;
using Values = std::vector<double>;

// Tests compile a model text, then look up its names and read members or values from the session's
// tables. The lookups refer to whatever compile() handled last.
class DataSectionsTest : public ::testing::Test {
protected:
    codetest::Session session;

    // Returns the first nonzero status, or 0 when the driver loop ends without one. It may be
    // called repeatedly in one test, since it releases the earlier model and resets the reading
    // position and code counters first.
    std::int32_t compile(const std::string& text) {
        KSMTYPE* s = session.state();
        std::int32_t* pool = session.pool();
        auto n = static_cast<std::int32_t>(text.size());
        LOADMODEL(pool, s, text.c_str(), &n);
        RLSCOMPANDGEN(pool, s);
        std::int32_t st = 0;
        RLSMODEL(pool, s, &st);
        s->MODPTR = 0;
        s->READLINE = 0;
        s->SRCLINE = 1;
        s->NUMINS = 0;
        s->NUMEXP = 0;
        // These three live outside the loop because each COMPILER call continues from what the
        // previous one left in them; the other arguments are reset for each call.
        std::int32_t pstate = PSTATE_START, submodel = 0, outline = 0;
        for (int calls = 0; calls < 1000; ++calls) {
            // The reading position is noted before the call. If neither pointer has moved
            // afterwards, the loop stops instead of repeating the same call, and the limit of 1000
            // bounds it in any case.
            const std::int32_t modptr = s->MODPTR, buffptr = s->BUFFPTR;
            std::int32_t line = 0, executable = 0, procno = 0, safe = 0, status = 0;
            COMPILER(pool, s, &pstate, &line, &executable, &procno, &submodel, &outline, &safe,
                     &status);
            if (status != 0) return status;
            if (pstate == PSTATE_END) break;
            if (s->MODPTR == modptr && s->BUFFPTR == buffptr) break;
        }
        return 0;
    }

    // Returns the index of a name of the given kind, or 0 when the lookup yields another kind.
    std::int32_t number(std::int32_t kind, const std::string& name) {
        std::string buf = name;
        // FINDNAME gets a name field of 64 characters padded with blanks, so the buffer is brought
        // to exactly that width.
        buf.resize(64, ' ');
        std::int32_t k = 0, index = 0;
        FINDNAME(session.pool(), session.state(), buf.c_str(), &k, &index);
        return k == kind ? index : 0;
    }

    // Members of a set in its order, computed first.
    Names members(const std::string& set) {
        std::int32_t q = number(SYMKIND_SET, set);
        std::int32_t status = 0;
        // Members of a derived set are worked out on demand, so this must come before the count is
        // read.
        RESOLVEOBJ(session.pool(), session.state(), &q, &status);
        Names out;
        // A marker that matches no expected list, so a failed computation shows up in the
        // comparison instead of passing for an empty set.
        if (status != 0) return {"<failed>"};
        const std::int32_t n = settab::count(session.pool(), session.state(), q);
        for (std::int32_t k = 1; k <= n; ++k) {
            char text[400];
            // len goes in as the buffer size and is used afterwards as the length of the name.
            std::int32_t len = sizeof text, st = 0;
            SETMEMBERNAME(session.pool(), session.state(), &q, &k, text, &len, &st);
            out.emplace_back(text, static_cast<std::size_t>(len));
        }
        return out;
    }

    // Finds the variable number of an attribute at member k, counted from 1.
    std::int32_t variable(const std::string& attr, std::int32_t k) {
        const std::int32_t a = number(SYMKIND_ATTR, attr);
        std::int32_t first = 0, count = 0;
        const std::int32_t q = attributeSet(session.pool(), session.state(), a, &first, &count);
        const std::int32_t base = settab::get(session.pool(), session.state(), &KSMTYPE::SETVARBASE, q);
        // Variables are grouped by member, with the set's attributes side by side. With X and Y on
        // one set, X at member 2 is base + 1 * 2 + 0 = base + 2, and Y at member 1 is base + 1.
        return base + (k - 1) * count + (a - first);
    }

    // Variable numbers start at 1, the value block at 0.
    double value(std::int32_t v) {
        return blockPtr<double>(session.pool(), session.state(), session.s().VARVALUES)[v - 1];
    }

    // Lists an attribute's values in member order. Unlike members(), it does not compute the set
    // first, so it relies on the count already being known.
    Values values(const std::string& attr) {
        const std::int32_t a = number(SYMKIND_ATTR, attr);
        const std::int32_t q = attributeSet(session.pool(), session.state(), a);
        Values out;
        for (std::int32_t k = 1; k <= settab::count(session.pool(), session.state(), q); ++k)
            out.push_back(value(variable(attr, k)));
        return out;
    }
};

// The last parent varies fastest: X runs through 1, 2 and 3 before Y begins.
TEST_F(DataSectionsTest, DerivedMembersRunInOdometerOrder) {
    ASSERT_EQ(compile("SETS:\n A /X Y/;\n B /1 2 3/;\n C(A, B): V;\nENDSETS\n"), 0);
    EXPECT_EQ(members("B"), (Names{"1", "2", "3"}));
    EXPECT_EQ(members("C"), (Names{"(X,1)", "(X,2)", "(X,3)", "(Y,1)", "(Y,2)", "(Y,3)"}));
}

// Ranges can run over weekday names, numbered names, months with years, and plain integers.
// JAN2020..DEC2021 spans two years, hence 24 members; the last case mixes commas, blanks and a
// range for 1 + 3 + 1 = 5.
TEST_F(DataSectionsTest, MemberRangesOfEveryKind) {
    struct Case {
        const char* list;
        std::size_t count;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        {"MON..FRI", 5, "MON", "FRI"},
        {"X1..X10", 10, "X1", "X10"},
        {"JAN2020..DEC2021", 24, "JAN2020", "DEC2021"},
        {"1..4", 4, "1", "4"},
        {"A, B1..B3 C", 5, "A", "C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        ASSERT_EQ(compile(std::string("SETS:\n S /") + c.list + "/: V;\nENDSETS\n"), 0);
        const Names m = members("S");
        // The size is asserted first because front() and back() need a list that is not empty.
        ASSERT_EQ(m.size(), c.count);
        EXPECT_EQ(m.front(), c.first);
        EXPECT_EQ(m.back(), c.last);
    }
}

// Of the 4 * 4 = 16 pairs, P keeps the six whose first index is below the second. Q filters a
// single parent in the same model.
TEST_F(DataSectionsTest, ConditionKeepsTheTuplesItAdmits) {
    ASSERT_EQ(compile("SETS:\n A /1..4/: W;\n P(A, A) | &1 #LT# &2: Z;\n Q(A) | &1 #GE# 3;\n"
                      "ENDSETS\n"),
              0);
    EXPECT_EQ(members("P"), (Names{"(1,2)", "(1,3)", "(1,4)", "(2,3)", "(2,4)", "(3,4)"}));
    // Each set keeps its own condition code.
    EXPECT_EQ(members("Q"), (Names{"3", "4"}));
}

// L admits just the three diagonal pairs, so M must cross those three with B for 3 * 2 = 6
// members, not all nine pairs. The names list the primitive components flat, as in (1,1,P).
TEST_F(DataSectionsTest, DerivedParentKeepsItsOwnMembers) {
    ASSERT_EQ(compile("SETS:\n A /1..3/;\n B /P Q/;\n L(A, A) | &1 #EQ# &2;\n M(L, B): V;\nENDSETS\n"),
              0);
    EXPECT_EQ(members("M"), (Names{"(1,1,P)", "(1,1,Q)", "(2,2,P)", "(2,2,Q)", "(3,3,P)", "(3,3,Q)"}));
}

TEST_F(DataSectionsTest, ExplicitDerivedMembers) {
    // L has two parents, so the list is read two names at a time: X 2 is one member and Y 1 the
    // next.
    ASSERT_EQ(compile("SETS:\n A /X Y/;\n B /1 2/;\n L(A, B) /X 2, Y 1/: C;\nENDSETS\n"), 0);
    EXPECT_EQ(members("L"), (Names{"(X,2)", "(Y,1)"}));
}

// Values go to the attributes in turn, member by member: 1 to X(A), 2 to Y(A), 3 to X(B), and so
// on. The blank before -6 separates two values; it is not read as the subtraction 5 - 6.
TEST_F(DataSectionsTest, ValuesAreDealtRoundRobin) {
    ASSERT_EQ(compile("SETS:\n S /A B C/: X, Y;\nENDSETS\nDATA:\n X, Y = 1 2 3, 4 5 -6;\nENDDATA\n"),
              0);
    EXPECT_EQ(values("X"), (Values{1, 3, 5}));
    EXPECT_EQ(values("Y"), (Values{2, 4, -6}));
}

// Each record carries one name per parent and then the attribute's value, so X 2 5 creates member
// (X,2) and sets its C to 5.
TEST_F(DataSectionsTest, SparseDerivedSetAndItsValuesFromOneStatement) {
    ASSERT_EQ(compile("SETS:\n A /X Y/;\n B /1 2 3/;\n L(A, B): C;\nENDSETS\n"
                      "DATA:\n L, C = X 2 5  Y 3 6;\nENDDATA\n"),
              0);
    EXPECT_EQ(members("L"), (Names{"(X,2)", "(Y,3)"}));
    EXPECT_EQ(values("C"), (Values{5, 6}));
}

// Numbers in a set's data are taken as member names, so 12 and 2024 stand beside B7 unchanged.
TEST_F(DataSectionsTest, SetMembersFromData) {
    ASSERT_EQ(compile("SETS:\n S: V;\nENDSETS\nDATA:\n S = 12 B7 2024;\n V = 1 2 3;\nENDDATA\n"), 0);
    EXPECT_EQ(members("S"), (Names{"12", "B7", "2024"}));
    EXPECT_EQ(values("V"), (Values{1, 2, 3}));
}

// An attribute's values can size a set that has no members yet, which are then named 1, 2, 3 and
// so on. For D(E, F) the count is divided by the known parent: 6 values over 3 members of F give E
// two members.
TEST_F(DataSectionsTest, ValuesDefineAnEmptySet) {
    ASSERT_EQ(compile("SETS:\n S: V;\nENDSETS\nDATA:\n V = 5 4 3 2 1;\nENDDATA\n"), 0);
    EXPECT_EQ(members("S"), (Names{"1", "2", "3", "4", "5"}));
    ASSERT_EQ(compile("SETS:\n E;\n F /A B C/;\n D(E, F): V;\nENDSETS\nDATA:\n V = 1 2 3 4 5 6;\nENDDATA\n"),
              0);
    EXPECT_EQ(members("E"), (Names{"1", "2"}));
    EXPECT_EQ(values("V"), (Values{1, 2, 3, 4, 5, 6}));
}

TEST_F(DataSectionsTest, ScalarsAndInitValues) {
    ASSERT_EQ(compile("DATA:\n R = 7;\nENDDATA\nINIT:\n R = 9; T = 4;\nENDINIT\n"), 0);
    // The DATA value stays; INIT gives a start only where DATA did not.
    EXPECT_EQ(value(number(SYMKIND_SCALAR, "R")), 7.0);
    // The index of a scalar serves directly as its variable number, so no attribute arithmetic is
    // needed.
    EXPECT_EQ(value(number(SYMKIND_SCALAR, "T")), 4.0);
}

// A question mark in DATA and one in INIT go to separate lists: X at member 2 and R to the first,
// T to the second.
TEST_F(DataSectionsTest, AskedValuesAreListed) {
    ASSERT_EQ(compile("SETS:\n S /A B/: X;\nENDSETS\nDATA:\n X = 1 ?;\n R = ?;\nENDDATA\n"
                      "INIT:\n T = ?;\nENDINIT\n"),
              0);
    KSMTYPE& s = session.s();
    ASSERT_EQ(s.RTDATACOUNT, 2);
    ASSERT_EQ(s.RTSTARTCOUNT, 1);
    const std::int32_t* list = blockPtr<std::int32_t>(session.pool(), &s, s.RTDATALIST);
    EXPECT_EQ(list[0], variable("X", 2));
    EXPECT_EQ(list[1], number(SYMKIND_SCALAR, "R"));
    // A value still to be asked for is held as a number at or beyond BOUNDLIMIT, which tells it
    // apart from the ordinary 1.0 at member 1.
    EXPECT_GE(value(variable("X", 2)), s.BOUNDLIMIT);
    EXPECT_EQ(value(variable("X", 1)), 1.0);
}

TEST_F(DataSectionsTest, QuasiRandomSampleCoversEverySlice) {
    ASSERT_EQ(compile("SETS:\n R /1..4/;\n C /A B/;\n RC(R, C): U;\nENDSETS\n"
                      "DATA:\n U = @QRAND(5);\nENDDATA\n"),
              0);
    const Values u = values("U");
    ASSERT_EQ(u.size(), 8u);
    // Each column takes one value from each quarter of (0, 1).
    for (std::size_t c = 0; c < 2; ++c) {
        std::vector<int> slices(4, 0);
        for (std::size_t r = 0; r < 4; ++r) {
            // Members of RC run with C fastest, so row r, column c sits at r * 2 + c.
            const double x = u[r * 2 + c];
            ASSERT_GT(x, 0.0);
            ASSERT_LT(x, 1.0);
            // Truncating x * 4 gives the quarter: 0.6 * 4 = 2.4 counts in slice 2. The two
            // assertions above keep the index within 0 to 3.
            ++slices[static_cast<std::size_t>(x * 4)];
        }
        EXPECT_EQ(slices, (std::vector<int>{1, 1, 1, 1}));
    }
}

TEST_F(DataSectionsTest, StatusesOfDeclarationsAndData) {
    struct Case {
        const char* text;
        std::int32_t status;
    };
    // Shared declarations for the cases that hold just a DATA or INIT section: S has members, E is
    // empty, and D depends on both E and F.
    const std::string sets = "SETS:\n S /A B C/: X, Y;\n E: W;\n F /P Q R/;\n D(E, F): V;\nENDSETS\n";
    // Several cases turn on counts: 7 values cannot be dealt evenly to X and Y (146), 2 do not
    // fill the three members of S (153), and 7 do not divide by the three members of F (268).
    const Case cases[] = {
        {"SETS:\n S /A B A/;\nENDSETS\n", 305},
        {"SETS:\n A /1 2/;\n P(A, A) | &3 #EQ# 1;\nENDSETS\n", 16},
        {"SETS:\n A /X/;\n L(A) /Y/;\nENDSETS\n", 149},
        {"SETS:\n A /X/;\n B /Y/;\n L(A, B) /X Y X/;\nENDSETS\n", 30},
        // A workbook that is not there: the link's message 13.
        {"SETS:\n S /@OLE('B.XLS')/;\nENDSETS\n", 3},
        {"DATA:\n X, Y = 1 2 3 4 5 6 7;\nENDDATA\n", 146},
        {"DATA:\n X = 1 2;\nENDDATA\n", 153},
        {"DATA:\n X = 1 2 3;\n X = 1 2 3;\nENDDATA\n", 204},
        {"DATA:\n S = A;\nENDDATA\n", 144},
        {"DATA:\n E = ?;\nENDDATA\n", 159},
        {"INIT:\n E = A;\nENDINIT\n", 143},
        {"DATA:\n V = 1 2 3 4 5 6 7;\nENDDATA\n", 268},
        {"DATA:\n X, W = 1 2;\nENDDATA\n", 6},
        {"DATA:\n X = @ODBC('S', 'T', 'A', 'B');\nENDDATA\n", 35},
        {"DATA:\n X = @TEXT();\nENDDATA\n", 50},
        {"DATA:\n E = A B A;\nENDDATA\n", 305},
        {"DATA:\n R = @QRAND();\nENDDATA\n", 176},
        {"DATA:\n X, Y = @QRAND();\nENDDATA\n", 177},
        {"SETS:\n A /1 2/;\n B(A) /1/: Z;\nENDSETS\nDATA:\n Z = @QRAND();\nENDDATA\n", 178},
        {"DATA:\n X = @QRAND(NOSEED);\nENDDATA\n", 179},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // rfind with start 0 can match just at the beginning, so it tests for the prefix. Texts
        // that bring their own SETS section are compiled as they are.
        const std::string text = std::string(c.text).rfind("SETS", 0) == 0 ? c.text : sets + c.text;
        EXPECT_EQ(compile(text), c.status);
    }
}

// T is declared first so that S is set 2; the reported set number then cannot be mistaken for a
// default or for the first set.
TEST_F(DataSectionsTest, DuplicateMemberNamesItAndItsSet) {
    ASSERT_EQ(compile("SETS:\n T;\n S /A B A/;\nENDSETS\n"), 305);
    KSMTYPE& s = session.s();
    // The error text is taken by its stored length, ERRINT3, and not up to a NUL.
    EXPECT_EQ(std::string(s.ERRTEXT, static_cast<std::size_t>(s.ERRINT3)), "A");
    EXPECT_EQ(s.ERRINT2, 2);
}

}  // namespace
