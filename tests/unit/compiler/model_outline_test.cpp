/*
 * Checks two lists of model objects that are read the same way, by an index from 1. The outline
 * grows by hand: addOutlineObject adds an entry with kind, level, line and name, and
 * ADDOBJTOOUTLINE lengthens the name of the last one. The object view is built in one go by
 * BUILDOBJVIEW from the session's symbol and set tables, which the tests fill directly. Both lists
 * can be trimmed without losing entries and then emptied.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "code_session.h"
#include "engine/compiler/model_outline.h"

namespace {

// The default comparison lets a test compare whole lists; the line is absent because GETOBJVWOBJ
// does not give one.
struct Object {
    std::int32_t kind;
    std::int32_t level;
    std::string name;
    bool operator==(const Object&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and prints a failed entry as, say, 6/2 PLANTS
// rather than as raw bytes.
void PrintTo(const Object& o, std::ostream* os) { *os << o.kind << "/" << o.level << " " << o.name; }

std::vector<Object> objectView(codetest::Session& session) {
    std::vector<Object> objects;
    const std::int32_t n = GETOBJVWCOUNT(session.pool(), session.state());
    for (std::int32_t i = 1; i <= n; ++i) {
        Object o{};
        char name[256];
        GETOBJVWOBJ(session.pool(), session.state(), &i, &o.kind, &o.level, name);
        o.name = name;
        objects.push_back(o);
    }
    return objects;
}

TEST(Outline, ObjectsKeepKindLevelLineAndName) {
    codetest::Session session;
    ASSERT_EQ(addOutlineObject(session.pool(), session.state(), 6, 2, 3, "CITIES", 6), 0);
    // The count of 2 takes in the trailing blank, which the stored name keeps.
    std::int32_t n = 2, status = -1;
    // Must run before the next object is added, since the text goes to the last one.
    ADDOBJTOOUTLINE(session.pool(), session.state(), "( ", &n, &status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(addOutlineObject(session.pool(), session.state(), 1, 1, 1, "SETS:", 5), 0);
    EXPECT_EQ(GETOUTLOBJCOUNT(session.pool(), session.state()), 2);
    EXPECT_EQ(session.s().OUTLINESTORE.SECTION, 1);
    std::int32_t i = 1, kind = 0, level = 0, line = 0;
    char name[256];
    GETOUTLOBJ(session.pool(), session.state(), &i, &kind, &level, &line, name);
    EXPECT_EQ(std::vector<std::int32_t>({kind, level, line}), std::vector<std::int32_t>({6, 2, 3}));
    EXPECT_STREQ(name, "CITIES( ");
    i = 2;
    GETOUTLOBJ(session.pool(), session.state(), &i, &kind, &level, &line, name);
    EXPECT_STREQ(name, "SETS:");
}

TEST(Outline, OutOfRangeObjectsAreEmpty) {
    codetest::Session session;
    addOutlineObject(session.pool(), session.state(), 6, 2, 3, "X", 1);
    // With one object stored, 1 is the sole valid index; these lie on both sides of it.
    for (std::int32_t i : {0, 2, -1}) {
        std::int32_t kind = 0, level = 0, line = 0;
        char name[256] = "junk";
        GETOUTLOBJ(session.pool(), session.state(), &i, &kind, &level, &line, name);
        EXPECT_EQ(std::vector<std::int32_t>({kind, level, line}), std::vector<std::int32_t>({-1, -1, -1}));
        EXPECT_STREQ(name, "");
        kind = level = 0;
        // The object view was not built here, so it has no entries at all.
        GETOBJVWOBJ(session.pool(), session.state(), &i, &kind, &level, name);
        EXPECT_EQ(kind, -1);
        EXPECT_EQ(level, -1);
    }
}

TEST(Outline, LongNamesAreCutTo255Characters) {
    codetest::Session session;
    const std::string longName(300, 'N');
    addOutlineObject(session.pool(), session.state(), 10, 2, 1, longName.c_str(), 300);
    std::int32_t i = 1, kind = 0, level = 0, line = 0;
    // Room for the 255 characters kept and the terminator.
    char name[256];
    GETOUTLOBJ(session.pool(), session.state(), &i, &kind, &level, &line, name);
    EXPECT_EQ(std::string(name), std::string(255, 'N'));
}

TEST(Outline, AppendingToAnEmptyOutlineIsAnInternalError) {
    codetest::Session session;
    // The -1 is neither outcome, so the check proves that the call wrote status.
    std::int32_t n = 1, status = -1;
    ADDOBJTOOUTLINE(session.pool(), session.state(), ")", &n, &status);
    EXPECT_EQ(status, 2);
    EXPECT_NE(testhost::output().find("Error Code:"), std::string::npos);
}

TEST(Outline, DeleteAndTrim) {
    codetest::Session session;
    for (int k = 0; k < 70; ++k) addOutlineObject(session.pool(), session.state(), 12, 2, k, "ROW", 3);
    EXPECT_GE(session.s().OUTLINESTORE.CAP, 70);
    TRIMOUTLINE(session.pool(), session.state());
    EXPECT_EQ(session.s().OUTLINESTORE.CAP, 70);
    // 70 names of 3 characters make 210, which leaves no room for terminators.
    EXPECT_EQ(session.s().OUTLINESTORE.CHARCAP, 210);
    std::int32_t i = 70, kind = 0, level = 0, line = 0;
    char name[256];
    GETOUTLOBJ(session.pool(), session.state(), &i, &kind, &level, &line, name);
    EXPECT_EQ(line, 69);
    EXPECT_STREQ(name, "ROW");
    DELETEOUTLINE(session.pool(), session.state());
    EXPECT_EQ(GETOUTLOBJCOUNT(session.pool(), session.state()), 0);
    EXPECT_EQ(session.s().OUTLINESTORE.SECTION, -1);
    EXPECT_EQ(session.s().OUTLINESTORE.CHARS, 0);
}

TEST(ObjectView, ListsTheModelSetsRowsAndScalars) {
    codetest::Session session;
    session.addName(SYMKIND_SET, "PLANTS");
    session.addName(SYMKIND_SET, "MARKETS");
    session.addName(SYMKIND_SET, "LINKS");
    session.addName(SYMKIND_ATTR, "CAP");
    session.addName(SYMKIND_ATTR, "COST");
    session.addName(SYMKIND_ROW, "SUPPLY");
    session.addName(SYMKIND_SCALAR, "TOTAL");
    auto& s = session.s();
    s.SETCAP = 4;
    // LINKS is derived from PLANTS and MARKETS; CAP is on PLANTS, COST on LINKS.
    s.SETPARENTSTART = session.intBlock({1, 1, 1, 3});
    // The starts count from 1 and the fourth entry closes the third set: LINKS has parents 1 to 2,
    // the others none.
    s.SETPARENTS = session.intBlock({1, 2});
    // By the same scheme PLANTS owns attribute 1, MARKETS none and LINKS attribute 2.
    s.SETATTRSTART = session.intBlock({1, 2, 2, 3});
    s.LASTGENROW = 3;
    // Row 1 has name 1; a 0 marks an unnamed row, listed by its number under a heading of its own.
    s.ROWNAMEDROW = session.intBlock({1, 0, 0});
    std::int32_t status = -1;
    BUILDOBJVIEW(session.pool(), session.state(), &status);
    EXPECT_EQ(status, 0);
    const std::vector<Object> expected = {
        {0, 0, "MODEL:"},       {1, 1, "SETS:"},         {6, 2, "PLANTS"},
        {7, 3, "CAP"},          {6, 2, "MARKETS"},       {6, 2, "LINKS( PLANTS, MARKETS)"},
        {7, 3, "COST"},         {17, 1, "ROWS:"},        {12, 2, "SUPPLY"},
        {13, 2, "<UNNAMED ROWS>"}, {12, 3, "2"},         {12, 3, "3"},
        {16, 1, "SCALARS:"},    {10, 2, "TOTAL"},
    };
    EXPECT_EQ(objectView(session), expected);
    TRIMOBJVIEW(session.pool(), session.state());
    EXPECT_EQ(objectView(session), expected);
    RLSOBJVIEW(session.pool(), session.state());
    EXPECT_EQ(GETOBJVWCOUNT(session.pool(), session.state()), 0);
}

TEST(ObjectView, AnEmptyModelHasOnlyTheModelAndRowsHeaders) {
    codetest::Session session;
    std::int32_t status = -1;
    BUILDOBJVIEW(session.pool(), session.state(), &status);
    EXPECT_EQ(objectView(session), (std::vector<Object>{{0, 0, "MODEL:"}, {17, 1, "ROWS:"}}));
}

}  // namespace
