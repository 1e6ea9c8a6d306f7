// Stochastic programs written as SMPS files: core, time and stoch files that say the
// program, and nothing left behind when the program has no such form.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "load_helpers.h"
#include "solverlib/include/zumra.h"

namespace {

using zstest::ModelText;
using zstest::Session;

// Writes a small two-stage program as SMPS and as SMPI files and compares the time and stoch files
// word for word. The core file is read back into a fresh session and solved, which shows that it
// stands alone as the first scenario. loadNewsvendor builds the program for both formats, with a
// switch for a curved row that the linear format cannot hold. The failure tests check that neither
// the named files nor their ".tmp" companions remain. All paths lie in the test framework's
// temporary folder.
std::string temp(const std::string& name) { return ::testing::TempDir() + name; }

// A file that cannot be opened reads as an empty text, so a missing file shows up as a failed
// comparison.
std::string text(const std::string& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool exists(const std::string& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0;
}

// Buy x at 1 before the demand d is known, sell y <= min(x, d) at 2: min x - 2y, the
// demand 50, 100 or 150.
void loadNewsvendor(ZSmodel model, bool linear) {
    ModelText m(2);
    m.objective(m.list().term(1, 0, true).term(-2, 1));
    if (linear)
        m.row(m.list().term(1, 1, true).term(-1, 0), 'L');
    else
        m.row(m.list().var(1).op(ZS_OP_EXP).term(-1, 0), 'L');
    // y - d <= 0, where d is random parameter 0 pushed straight into the row's list. The writers
    // have to turn it into a number for the core.
    m.row(m.list().term(1, 1, true).op(ZS_OP_PUSHRNDV, 0).op(ZS_OP_MINUS), 'L');
    // A failed ASSERT leaves only this helper, not the calling test, and needs the function to
    // return void.
    ASSERT_EQ(m.load(model), 0);
    const char* rows[] = {"STOCK", "DEMAND"};
    const char* cols[] = {"BUY", "SELL"};
    ASSERT_EQ(ZSloadNameData(model, "NEWS", "COST", nullptr, nullptr, nullptr, rows, cols, nullptr), 0);
    ASSERT_EQ(ZSsetNumStages(model, 2), 0);
    // Stages count from 0 here and from 1 in the files: BUY in stage 0 is written under STAGE1,
    // SELL in stage 1 under STAGE2. Both rows are in the second stage, as both contain y.
    const std::int32_t vstages[] = {0, 1}, cstages[] = {1, 1}, pstages[] = {1};
    ASSERT_EQ(ZSloadVariableStages(model, vstages), 0);
    ASSERT_EQ(ZSloadConstraintStages(model, cstages), 0);
    ASSERT_EQ(ZSloadStocParData(model, 1, pstages), 0);
    const std::int32_t params[] = {0};
    // One probability for each demand, in the same order, adding up to 1. The first pair, 0.3 and
    // 50, becomes SCEN1 and the core.
    const double probs[] = {0.3, 0.4, 0.3}, demand[] = {50, 100, 150};
    ASSERT_EQ(ZSaddDiscreteBlocks(model, 1, params, 3, probs, demand, nullptr, nullptr), 0);
}

TEST(SmpsWriter, CoreTimeAndStochFilesSayTheProgram) {
    Session s;
    loadNewsvendor(s.model, true);
    const std::string core = temp("news.cor"), time = temp("news.tim"), stoch = temp("news.sto");
    ASSERT_EQ(ZSwriteSMPSFile(s.model, core.c_str(), time.c_str(), stoch.c_str(), ZS_MPS_FREE), ZS_OK);
    // The implicit form names only the first column and first row of each stage, so it relies on
    // the order of the core; the objective COST opens STAGE1.
    EXPECT_EQ(text(time),
              "TIME          NEWS\nPERIODS       IMPLICIT\n    BUY  COST  STAGE1\n"
              "    SELL  STOCK  STAGE2\nENDATA\n");
    // SCEN1 has no RHS line because its demand of 50 is already in the core. Each later scenario
    // names the one before it as its parent and gives only what differs.
    EXPECT_EQ(text(stoch),
              "STOCH         NEWS\nSCENARIOS     DISCRETE\n SC SCEN1  ROOT  0.3  STAGE1\n"
              " SC SCEN2  SCEN1  0.4  STAGE2\n    RHS  DEMAND  100\n"
              " SC SCEN3  SCEN2  0.3  STAGE2\n    RHS  DEMAND  150\nENDATA\n");
    // The core is the first scenario: demand 50, so buy and sell 50.
    Session t;
    ASSERT_EQ(ZSreadMPSFile(t.model, core.c_str(), ZS_MPS_FREE), ZS_OK);
    std::int32_t status = 0;
    double objective = 0;
    ASSERT_EQ(ZSoptimize(t.model, ZS_METHOD_FREE, &status), ZS_OK);
    ZSgetInfo(t.model, ZS_DINFO_POBJ, &objective);
    // x = y = 50 gives 50 - 2 * 50 = -50. The objective starts at 0, so a failed query would show
    // here.
    EXPECT_NEAR(objective, -50.0, 1e-9);
    for (const std::string& f : {core, time, stoch}) std::remove(f.c_str());
}

TEST(SmpsWriter, AProgramWithoutThatFormLeavesNoFiles) {
    Session s;
    // The row exp(y) - x <= 0 replaces y - x <= 0, and no linear core can state it.
    loadNewsvendor(s.model, false);
    const std::string core = temp("curve.cor"), time = temp("curve.tim"), stoch = temp("curve.sto");
    EXPECT_EQ(ZSwriteSMPSFile(s.model, core.c_str(), time.c_str(), stoch.c_str(), ZS_MPS_FREE),
              ZS_ERR_FORMAT_NOT_AVAILABLE);
    for (const std::string& f : {core, time, stoch}) {
        EXPECT_FALSE(exists(f)) << f;
        EXPECT_FALSE(exists(f + ".tmp")) << f;
    }
    // A model with no stages or random data is refused for another reason: there is no stochastic
    // program to write.
    Session plain;
    ModelText m(1);
    m.objective(m.list().term(1, 0, true));
    ASSERT_EQ(m.load(plain.model), 0);
    EXPECT_EQ(ZSwriteSMPSFile(plain.model, core.c_str(), time.c_str(), stoch.c_str(), ZS_MPS_FREE),
              ZS_ERR_NOT_LOADED);
    EXPECT_FALSE(exists(core));
}

}  // namespace

namespace {

TEST(SmpiWriter, CoreTimeAndStochFilesSayTheProgram) {
    Session s;
    loadNewsvendor(s.model, true);
    const std::string core = temp("news.CORE"), time = temp("news.TIME"), stoch = temp("news.STOC");
    ASSERT_EQ(ZSwriteSMPIFile(s.model, core.c_str(), time.c_str(), stoch.c_str()), ZS_OK);
    // The explicit form gives the stage of each column and row by name, so unlike the implicit one
    // it does not depend on their order.
    EXPECT_EQ(text(time),
              "TIME          NEWS\nPERIODS       EXPLICIT\nCOLUMNS\n    BUY  STAGE1\n    SELL  STAGE2\n"
              "ROWS\n    STOCK  STAGE2\n    DEMAND  STAGE2\nENDATA\n");
    // The stoch entry's place is that of the demand's constant in DEMAND's list in the core.
    const std::string c = text(core);
    EXPECT_EQ(c.find("PUSHRNDV"), std::string::npos);
    std::istringstream list(c.substr(c.find("INSTRUCT 2 ")));
    std::string line;
    // The first line read is the INSTRUCT line itself, so six reads end on the fifth line after
    // it.
    for (int k = 0; k <= 5; ++k) std::getline(list, line);
    EXPECT_EQ(line, "  PUSHNUM 50") << c;
    // The same scenario tree as in the SMPS file, but an entry names a row, a place in its list
    // and the new value, instead of a right-hand side.
    EXPECT_EQ(text(stoch),
              "STOCH         NEWS\nSCENARIOS     DISCRETE\n SC SCEN1  ROOT  0.3  STAGE1\n"
              " SC SCEN2  SCEN1  0.4  STAGE2\n    DEMAND  5  100\n"
              " SC SCEN3  SCEN2  0.3  STAGE2\n    DEMAND  5  150\nENDATA\n");
    // The core is the first scenario: demand 50, so buy and sell 50.
    Session t;
    ASSERT_EQ(ZSreadMPIFile(t.model, core.c_str()), ZS_OK);
    std::int32_t status = 0;
    double objective = 0;
    ASSERT_EQ(ZSoptimize(t.model, ZS_METHOD_FREE, &status), ZS_OK);
    ZSgetInfo(t.model, ZS_DINFO_POBJ, &objective);
    EXPECT_NEAR(objective, -50.0, 1e-9);
    for (const std::string& f : {core, time, stoch}) std::remove(f.c_str());
}

TEST(SmpiWriter, AFailureLeavesNoFiles) {
    const std::string core = temp("flat.CORE"), time = temp("flat.TIME"), stoch = temp("flat.STOC");
    // A core that cannot be written takes the other two with it.
    Session s;
    loadNewsvendor(s.model, true);
    // Only the core's folder is missing; the other two paths could be written, so their absence
    // shows that the failure covers all three.
    const std::string lost = temp("no-such-folder/news.CORE");
    EXPECT_EQ(ZSwriteSMPIFile(s.model, lost.c_str(), time.c_str(), stoch.c_str()), ZS_ERR_CANNOT_OPEN_FILE);
    for (const std::string& f : {lost, time, stoch}) {
        EXPECT_FALSE(exists(f)) << f;
        EXPECT_FALSE(exists(f + ".tmp")) << f;
    }
    Session plain;
    ModelText m(1);
    m.objective(m.list().term(1, 0, true));
    ASSERT_EQ(m.load(plain.model), 0);
    EXPECT_EQ(ZSwriteSMPIFile(plain.model, core.c_str(), time.c_str(), stoch.c_str()), ZS_ERR_NOT_LOADED);
    for (const std::string& f : {core, time, stoch}) {
        EXPECT_FALSE(exists(f)) << f;
        EXPECT_FALSE(exists(f + ".tmp")) << f;
    }
}

}  // namespace
