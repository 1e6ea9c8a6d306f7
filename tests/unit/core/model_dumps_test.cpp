/*
 * Checks the printed tables for sets, procedures and the coefficient slot list. The tests fill the
 * tables in the shared state through fixture helpers or directly, call a dump routine and compare
 * the collected output, either as a whole or by selected lines. Because whole texts are compared,
 * a change of column width, blank lines or headings in a dump shows up here.
 */
#include "engine/core/model_dumps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/set_store_fixture.h"
#include "engine/core/set_dependencies.h"

namespace {

class ModelDumpsTest : public SetStoreTest {
  protected:
    void SetUp() override {
        SetStoreTest::SetUp();
        // Written after the base class has set up the state; 200 is wider than any line of the
        // expected texts.
        st()->OPTIONCOPIES.LINLEN = 200;
    }
};

// One primitive set of three members and no attributes.
const char* const kOneSetDump =
    "\n"
    "\n"
    "    SETS=     1 ATTRIBUTES=     0 VARS =       0\n"
    "\n"
    "    SET COLLISIONS=         0 LOOKUPS=           0 SET REHASHES=     0\n"
    "\n"
    "                     PTR TO      PTR TO      NO. OF   START OF  START OF\n"
    "    INDEX  SET NAME  INDEX STUB  ATTR STUB   ENTRIES  INDX ENT  ATTR ENT\n"
    "           (KSNAME)  (LXSTUB)    (LASTUB)    (IHSMNMEMS) (INXNTR)  (INANTR)  (ITSDNS)\n"
    "    ------------------------------------------------------------------------------\n"
    "       1)   WAREHOUS       1           1         3         1         0        -1\n"
    "       2)   ---            1           1\n"
    "\n"
    "    SET        PRIM SET ELEMENTS\n"
    "    (KSNAME)   (KPNAME)\n"
    "    ----------------------------\n"
    "    WAREHOUSES\n"
    "               WH1\n"
    "               WH2\n"
    "               WH3\n"
    "\n"
    "    DERIVED SET ELEMENTS (IHSMLIST)\n"
    "    -------------------------------\n"
    "    WAREHOUSES\n"
    "       1)       1\n"
    "       2)       2\n"
    "       3)       3\n"
    "\n"
    "    INDEX STUB LIST:\n"
    "    INDEX     ID OF SET\n"
    "              (NDXSTB)\n"
    "    -------------------\n"
    "\n"
    "    ATTRIBUTE STUB LIST:\n"
    "    INDEX   NAME     ID OF OWNER\n"
    "            (KANAME)    (IDOWNR)\n"
    "    ----------------------------\n"
    "\n";


// With empty tables both dumps stay silent and do not even print their headings.
TEST_F(ModelDumpsTest, NothingWithoutSetsOrProcedures) {
    DUMPDERIVEDSETS(pool(), st());
    DUMPPROCS(pool(), st());
    EXPECT_EQ(testhost::output(), "");
}

// The table cuts the name to eight characters, WAREHOUS, while the element lists below it print it
// in full. The closing row "---" carries the stub positions one past the last set, so that a set's
// stubs run from its own pointer to just before the next row's.
TEST_F(ModelDumpsTest, OnePrimitiveSet) {
    primitive("WAREHOUSES", {"WH1", "WH2", "WH3"});
    DUMPDERIVEDSETS(pool(), st());
    EXPECT_EQ(testhost::output(), kOneSetDump);
}

// Two plants and one market give ROUTES_LONGNAME the members (1,1) and (2,1), printed one index
// per row as 1, 1, 2, 1. Its row starts at index stub 1 and attribute stub 2, and the closing row
// at 3 and 4, so it owns index stubs 1 and 2 and attribute stubs 2 and 3. Attribute stub 1 belongs
// to PLANTS.
TEST_F(ModelDumpsTest, DerivedSetsStubsAndAttributeOwners) {
    const std::int32_t a = primitive("PLANTS", {"P1", "P2"}, 1);
    const std::int32_t b = primitive("MARKETS", {"M1"});
    std::int32_t ab = derived("ROUTES_LONGNAME", {a, b}, 2);
    std::int32_t status = 0;
    RESOLVEOBJ(pool(), st(), &ab, &status);
    // Stops here if resolving fails, so that the cause is not hidden behind a list of missing dump
    // lines.
    ASSERT_EQ(status, 0);
    DUMPDERIVEDSETS(pool(), st());
    const std::string& out = testhost::output();
    // The newlines at both ends of the texts tie a match to whole lines, so a shifted column
    // cannot pass as part of a longer line.
    for (const char* line : {
             "\n    SETS=     3 ATTRIBUTES=     3 VARS =       0\n",
             "\n       3)   ROUTES_L       1           2         2         0       251        -1\n",
             "\n       4)   ---            3           4\n",
             "\n    ROUTES_LONGNAME\n       1)       1\n       2)       1\n       3)       2\n"
             "       4)       1\n\n",
             "\n       1)             1\n       2)             2\n\n",
             "\n       1)   PLANTS_A           1\n       2)   ROUTES_L           3\n"
             "       3)   ROUTES_L           3\n\n",
         }) {
        EXPECT_NE(out.find(line), std::string::npos) << line << "in\n" << out;
    }
}

// The procedures are entered by name through HASHINSERT, and their code starts are then written
// straight into PROCSEG, whose entry i - 1 belongs to procedure i. The starts 1 and 40 must come
// back in the last column. The first name is cut to 16 characters, PROC_WITH_A_LONG.
TEST_F(ModelDumpsTest, ProceduresWithTheirCodeStart) {
    SYMTAB& procs = st()->SYMTABS[SYMKIND_PROC];
    for (const char* name : {"PROC_WITH_A_LONG_NAME", "P2"}) {
        std::int32_t len = static_cast<std::int32_t>(std::string(name).size()), status = 0;
        HASHINSERT(pool(), st(), &procs.NAMEBLK, &procs.COUNT, &procs.NAMECAP, name, &len,
                   &procs.HASHBLK, &procs.HSIZE, &status);
    }
    std::int32_t type = BT_INT, n = 3, status = 0;
    // The block has room for one entry more than there are procedures; that third entry is not set
    // here and must not show in the dump.
    SETBLK(&type, &n, pool(), st(), &st()->PROCSEG, &status);
    at<std::int32_t>(st()->PROCSEG)[0] = 1;
    at<std::int32_t>(st()->PROCSEG)[1] = 40;
    DUMPPROCS(pool(), st());
    EXPECT_EQ(testhost::output(),
              "\n\n    PROC COUNT=     2 MAX PROCS =      64\n\n"
              "   PROC ID   NAME/ARGS         ARGS   INS PTR\n"
              "          1   PROC_WITH_A_LONG     0         1\n"
              "          2   P2                   0        40\n\n\n");
}

TEST_F(ModelDumpsTest, CoefficientSlotList) {
    std::vector<double> coef(3, 9.0);
    // The arrays start with 9 so that the zeros and links found later must come from INITCOEFLIST.
    std::vector<std::int32_t> ids(3, 9), next(3, 9), fourth(3, 9);
    std::int32_t n = 3;
    INITCOEFLIST(st(), &n, coef.data(), ids.data(), next.data(), fourth.data());
    // Slots are numbered from 1 and 0 ends the chain: the free list runs 1, 2, 3 and stops.
    EXPECT_EQ(next, (std::vector<std::int32_t>{2, 3, 0}));
    EXPECT_EQ(coef, (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(fourth, (std::vector<std::int32_t>{0, 0, 0}));
    EXPECT_EQ(st()->COEFSLOTCOUNT, 3);
    EXPECT_EQ(st()->COEFFREESLOT, 1);
    // Index 1 of the vector is slot 2 in the dump. Writing to the arrays directly takes nothing
    // off the free list, so the next free slot is still 1.
    coef[1] = 2.5;
    ids[1] = 7;
    DUMPCOEFLIST(st(), coef.data(), ids.data(), next.data());
    EXPECT_EQ(testhost::output(),
              "\n  INDEX       COEFFICIENT        VAR ID     NEXT SLOT\n"
              "      1                 0             0             2\n"
              "      2               2.5             7             3\n"
              "      3                 0             0             0\n"
              "\n NEXT FREE SLOT:     1\n");
}

}  // namespace
