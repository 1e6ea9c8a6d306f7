// @POINTER data through the callable interface: member names and values that the calling
// program registered are read into a model's sets and attributes at compile time.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "callable/kesmo_callable.h"

namespace {

struct EnvDeleter {
    void operator()(ZSenvKsm* env) const { ZSdeleteEnvKsm(env); }
};
using Env = std::unique_ptr<ZSenvKsm, EnvDeleter>;

// Registers the addresses in order and checks that they get the numbers 1, 2, ...
void registerAll(ZSenvKsm* env, std::initializer_list<void*> addresses) {
    int expected = 0;
    for (void* address : addresses) {
        int count = 0;
        ASSERT_EQ(ZSsetPointerKsm(env, address, &count), 0);
        EXPECT_EQ(count, ++expected);
    }
}

std::string runCaptured(ZSenvKsm* env, const char* script) {
    // No start-up file from wherever the tests run.
    EXPECT_EQ(ZSsetAutoTakeKsm(env, 0), 0);
    testing::internal::CaptureStdout();
    const int status = ZSexecuteScriptKsm(env, script);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0);
    return out;
}

constexpr const char* kReadScript =
    "MODEL:\n"
    "SETS:\n"
    " S: X, Y, Z;\n"
    "ENDSETS\n"
    "DATA:\n"
    " S = @POINTER(1);\n"
    " X = @POINTER(2);\n"
    " Y, Z = @POINTER(3);\n"
    "ENDDATA\n"
    "CALC:\n"
    " @WRITE('SIZE ', @SIZE(S), @NEWLINE(1));\n"
    " @WRITEFOR(S(I): S(I), ' ', X(I), ' ', Y(I), ' ', Z(I), @NEWLINE(1));\n"
    "ENDCALC\n"
    "END\n"
    "GO\n"
    "QUIT\n";

TEST(PointerData, SetMembersAndAttributeValuesComeFromRegisteredMemory) {
    Env env(ZScreateEnvKsm());
    ASSERT_NE(env, nullptr);
    // Names one a line; blanks and empty lines do not make members.
    char names[] = "MON\n TUE\n\nWED\n";
    double x[] = {1.5, 2.5, 3.5};
    // One pointer for two attributes: laid out member by member.
    double yz[] = {10, -1, 20, -2, 30, -3};
    registerAll(env.get(), {names, x, yz});
    const std::string out = runCaptured(env.get(), kReadScript);
    EXPECT_NE(out.find("SIZE 3\n"), std::string::npos) << out;
    EXPECT_NE(out.find("MON 1.5 10 -1\nTUE 2.5 20 -2\nWED 3.5 30 -3\n"), std::string::npos)
        << out;
    // Reading leaves the caller's memory as it was.
    EXPECT_EQ(x[1], 2.5);
    EXPECT_EQ(yz[1], -1);
}

// The trace dump of the generated model shows the members read and a derived set whose
// condition tests values read; the solve uses the values of both pointer forms.
TEST(PointerData, TraceDumpShowsMembersAndDerivedSetFromPointerData) {
    Env env(ZScreateEnvKsm());
    ASSERT_NE(env, nullptr);
    char names[] = "MON\nTUE\nWED\n";
    double x[] = {1.5, 2.5, 3.5};
    double yz[] = {10, -1, 20, -2, 30, -3};
    registerAll(env.get(), {names, x, yz});
    const std::string out = runCaptured(env.get(),
                                        "TRACE 1\n"
                                        "MODEL:\n"
                                        "SETS:\n"
                                        " S: X, Y, Z;\n"
                                        " D(S) | X(&1) #GT# 2: W;\n"
                                        "ENDSETS\n"
                                        "DATA:\n"
                                        " S = @POINTER(1);\n"
                                        " X = @POINTER(2);\n"
                                        " Y, Z = @POINTER(3);\n"
                                        "ENDDATA\n"
                                        "MIN = @SUM(D(I): Y(I) * W(I));\n"
                                        "@FOR(D(I): W(I) >= Z(I) + 5);\n"
                                        "END\n"
                                        "GO\n"
                                        "QUIT\n");
    EXPECT_NE(out.find("    S\n               MON\n               TUE\n               WED\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("    D\n       1)       2\n       2)       3\n"), std::string::npos) << out;
    // W(TUE) >= 3 and W(WED) >= 2 at costs 20 and 30.
    EXPECT_NE(out.find("Objective value:                              120.0000"), std::string::npos)
        << out;
}

TEST(PointerData, ClearedPointersAreNumberedFromOneAgain) {
    Env env(ZScreateEnvKsm());
    ASSERT_NE(env, nullptr);
    char stale[] = "P\nQ\n";
    double unused[] = {0, 0};
    registerAll(env.get(), {stale, unused});
    ASSERT_EQ(ZSclearPointersKsm(env.get()), 0);
    char names[] = "A\nB\n";
    double x[] = {4, 5};
    double yz[] = {6, 7, 8, 9};
    registerAll(env.get(), {names, x, yz});
    const std::string out = runCaptured(env.get(), kReadScript);
    EXPECT_NE(out.find("A 4 6 7\nB 5 8 9\n"), std::string::npos) << out;
}

TEST(PointerData, PointerNumberThatIsNotWholeFailsTheStatement) {
    Env env(ZScreateEnvKsm());
    ASSERT_NE(env, nullptr);
    const char* script =
        "MODEL:\n"
        "SETS:\n"
        " S /A B/: X;\n"
        "ENDSETS\n"
        "DATA:\n"
        " X = @POINTER(2.5);\n"
        "ENDDATA\n"
        "END\n"
        "GO\n"
        "QUIT\n";
    double x[] = {1, 2};
    registerAll(env.get(), {x, x, x});
    const std::string out = runCaptured(env.get(), script);
    EXPECT_NE(out.find("[Error Code:"), std::string::npos) << out;
    EXPECT_EQ(out.find("Running"), std::string::npos) << out;
    EXPECT_EQ(x[0], 1);
}

}  // namespace
