// @POINTER as the target of data-section output statements: after the solve the values,
// members and single results land in the calling program's registered memory.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "callable/kesmo_callable.h"

namespace {

// Runs whole scripts through the C interface and checks the caller's memory that their @POINTER
// statements write to. Each test creates an environment, registers its arrays and only then
// executes the script, because the place of an address in the order of registration is the index
// the script uses. The numeric targets start at -1, so an element the engine never wrote still
// shows it.
struct EnvDeleter {
    void operator()(ZSenvKsm* env) const { ZSdeleteEnvKsm(env); }
};
using Env = std::unique_ptr<ZSenvKsm, EnvDeleter>;

// The start-up file is switched off first, so a file in the working folder can't add commands or
// output. The status is checked after the capture ends; otherwise a failure message would go into
// the captured text.
std::string runCaptured(ZSenvKsm* env, const char* script, int expectedStatus = 0) {
    EXPECT_EQ(ZSsetAutoTakeKsm(env, 0), 0);
    testing::internal::CaptureStdout();
    const int status = ZSexecuteScriptKsm(env, script);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, expectedStatus);
    return out;
}

// The count that comes back is the number of addresses registered so far, which is also the index
// of this one: the third call must give 3, reached by the script as @POINTER(3).
void registerPointer(ZSenvKsm* env, void* address, int expected) {
    int count = 0;
    ASSERT_EQ(ZSsetPointerKsm(env, address, &count), 0);
    EXPECT_EQ(count, expected);
}

// Two plants, two cities: the cheapest plan ships P1 -> C1 10 and P2 -> C2 20.
constexpr const char* kTransport =
    "SET TERSEO 2\n"
    "MODEL:\n"
    "SETS:\n"
    " PLANT: CAP;\n"
    " CITY: DEM;\n"
    " ROUTE(PLANT, CITY): COST, FLOW;\n"
    "ENDSETS\n"
    "MIN = @SUM(ROUTE: COST * FLOW);\n"
    "@FOR(PLANT(I): [SUPPLY] @SUM(CITY(J): FLOW(I, J)) <= CAP(I));\n"
    "@FOR(CITY(J): [DEMAND] @SUM(PLANT(I): FLOW(I, J)) >= DEM(J));\n"
    "DATA:\n"
    " PLANT, CAP = P1 15 P2 25;\n"
    " CITY, DEM = C1 10 C2 20;\n"
    " COST = 1 5\n"
    "        6 2;\n"
    " @POINTER(1) = FLOW;\n"
    " @POINTER(2) = CAP, @DUAL(DEMAND);\n"
    " @POINTER(3) = CITY;\n"
    " @POINTER(4) = @STATUS();\n"
    " @POINTER(5) = @ITERS();\n"
    " @POINTER(6) = @VERSION();\n"
    " @POINTER(7) = @OBJBND();\n"
    "ENDDATA\n"
    "END\n"
    "GO\n"
    "QUIT\n";

TEST(PointerOutput, SolutionValuesLandInTheCallersArrays) {
    Env env(ZScreateEnvKsm());
    ASSERT_NE(env, nullptr);
    double flow[4] = {-1, -1, -1, -1};
    double capDual[4] = {-1, -1, -1, -1};
    char cities[32];
    std::memset(cities, '#', sizeof cities);
    double status = -1, iterations = -1, version = -1, bound = -1;
    registerPointer(env.get(), flow, 1);
    registerPointer(env.get(), capDual, 2);
    registerPointer(env.get(), cities, 3);
    registerPointer(env.get(), &status, 4);
    registerPointer(env.get(), &iterations, 5);
    registerPointer(env.get(), &version, 6);
    registerPointer(env.get(), &bound, 7);
    const std::string out = runCaptured(env.get(), kTransport);
    EXPECT_EQ(out.find("Error"), std::string::npos) << out;
    // FLOW(PLANT, CITY) is stored with the last index running fastest: P1-C1, P1-C2, P2-C1, P2-C2.
    // The two cheap routes are therefore elements 0 and 3.
    EXPECT_EQ(flow[0], 10);
    EXPECT_EQ(flow[1], 0);
    EXPECT_EQ(flow[2], 0);
    EXPECT_EQ(flow[3], 20);
    // One pointer for two objects: all of the first object, then all of the second.
    EXPECT_EQ(capDual[0], 15);
    EXPECT_EQ(capDual[1], 25);
    // Both plants have capacity left (10 of 15 and 20 of 25), so one more unit of demand costs
    // just its route, 1 or 2. The dual of a >= row in a minimum comes back negative.
    EXPECT_EQ(capDual[2], -1);
    EXPECT_EQ(capDual[3], -2);
    EXPECT_EQ(std::string(cities, 6), "C1\nC2\n");
    EXPECT_EQ(status, 0);
    EXPECT_GE(iterations, 0);
    EXPECT_EQ(version, 19);
    EXPECT_EQ(bound, 50);  // 10 * 1 + 20 * 2, the objective of the linear program
}

TEST(PointerOutput, AnUnregisteredPointerStopsTheLaterRequests) {
    Env env(ZScreateEnvKsm());
    ASSERT_NE(env, nullptr);
    double first[1] = {-1};
    registerPointer(env.get(), first, 1);
    const char* script =
        "SET TERSEO 2\n"
        "MODEL:\n"
        "MAX = X + Y;\n"
        "X <= 3;\n"
        "Y <= 4;\n"
        "DATA:\n"
        " @POINTER(7) = X;\n"
        " @POINTER(1) = Y;\n"
        "ENDDATA\n"
        "END\n"
        "GO\n"
        "QUIT\n";
    // The expected status stays 0: the failed output statement shows in the text only. Y would be
    // 4 at the optimum, so the -1 left in first proves that the valid @POINTER(1) after the bad
    // one was not carried out.
    const std::string out = runCaptured(env.get(), script);
    EXPECT_NE(out.find("Invalid @POINTER() index value:    7"), std::string::npos) << out;
    EXPECT_NE(out.find("Unable to complete all output operations."), std::string::npos) << out;
    EXPECT_EQ(first[0], -1);
}

}  // namespace
