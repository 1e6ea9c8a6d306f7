// Calc-section @POINTER: values come from the calling program's arrays into the model and
// go back into its arrays, through the callable interface.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "callable/kesmo_callable.h"

namespace {

// Lets the smart pointer release the environment through the interface's own delete call, also
// when an ASSERT leaves the test early.
struct EnvDeleter {
    void operator()(ZSenvKsm* env) const { ZSdeleteEnvKsm(env); }
};
using Env = std::unique_ptr<ZSenvKsm, EnvDeleter>;

// The count that comes back is the number under which a script refers to the address in
// @POINTER(n). The order of registration therefore fixes the numbering, and a failed check here
// ends just this helper.
void registerPointer(ZSenvKsm* env, void* address, int expected) {
    int count = 0;
    ASSERT_EQ(ZSsetPointerKsm(env, address, &count), 0);
    EXPECT_EQ(count, expected);
}

TEST(CalcPointer, ValuesGoInAndComeBack) {
    Env env(ZScreateEnvKsm());
    ASSERT_NE(env, nullptr);
    ASSERT_EQ(ZSsetAutoTakeKsm(env.get(), 0), 0);
    // The interface keeps addresses, so the arrays must outlive the script. Outputs start at -1, a
    // value none of the expected results has.
    double in[3] = {1.5, -2, 4};
    double doubled[3] = {-1, -1, -1};
    double total = -1;
    double solved[3] = {-1, -1, -1};
    registerPointer(env.get(), in, 1);
    registerPointer(env.get(), doubled, 2);
    registerPointer(env.get(), &total, 3);
    registerPointer(env.get(), solved, 4);
    const char* script =
        "SET TERSEO 2\n"
        "MODEL:\n"
        "SETS:\n"
        " S /A B C/: V, W, X;\n"
        "ENDSETS\n"
        "MAX = @SUM(S: X);\n"
        "@FOR(S(I): X(I) <= V(I) + 10);\n"
        "CALC:\n"
        " V = @POINTER(1);\n"
        " @FOR(S(I): W(I) = 2 * V(I));\n"
        " @POINTER(2) = W;\n"
        " T = @SUM(S(I): V(I));\n"
        " @POINTER(3) = T;\n"
        " @SOLVE();\n"
        " @POINTER(4) = X;\n"
        "ENDCALC\n"
        "END\n"
        "GO\n"
        "QUIT\n";
    testing::internal::CaptureStdout();
    const int status = ZSexecuteScriptKsm(env.get(), script);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out.find("Error"), std::string::npos) << out;
    EXPECT_EQ(doubled[0], 3);
    EXPECT_EQ(doubled[1], -4);
    EXPECT_EQ(doubled[2], 8);
    // One address serves a single value as well: 1.5 - 2 + 4 = 3.5.
    EXPECT_EQ(total, 3.5);
    // Maximising the sum drives every X to its bound V + 10, for example 1.5 + 10 = 11.5. These
    // values come from the solver, hence the tolerance.
    EXPECT_NEAR(solved[0], 11.5, 1e-9);
    EXPECT_NEAR(solved[1], 8, 1e-9);
    EXPECT_NEAR(solved[2], 14, 1e-9);
    // The caller's input array is only read.
    EXPECT_EQ(in[1], -2);
}

}  // namespace
