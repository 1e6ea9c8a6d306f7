#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generate/generated_store.h"

namespace {

class DenseElements : public StoreGeneration {};

// Every member of S x T (x U), in order, as a member list.
std::string listed(bool threeWay) {
    std::string out = " /";
    const char* sep = " ";
    for (int i = 1; i <= 6; ++i)
        for (int j = 1; j <= 4; ++j)
            for (int k = 1; k <= (threeWay ? 3 : 1); ++k) {
                out += sep + std::to_string(i) + " " + std::to_string(j);
                if (threeWay) out += " " + std::to_string(k);
                sep = ", ";
            }
    return out + "/";
}

// The same model over sets of every combination of their parents' members, written
// either as such or as a member list (which is looked up member by member).
std::string model(bool asList) {
    std::string c = "C =";
    for (int m = 1; m <= 24; ++m) c += " " + std::to_string(m % 7 + 1);
    return "MODEL:\n"
           "SETS:\n"
           "S /1..6/;\n"
           "T /1..4/;\n"
           "U /1..3/;\n"
           "R(S, T)" + std::string(asList ? listed(false) : "") + ": C, X;\n"
           "Q(S, T, U)" + std::string(asList ? listed(true) : "") + ": W;\n"
           "ENDSETS\n"
           "DATA:\n" + c + ";\n"
           "ENDDATA\n"
           "MIN = @SUM(R: C * X) + @SUM(Q(I, J, K): (I + K) * W(I, J, K)) - 1;\n"
           "@FOR(T(J): @SUM(S(I): X(I, J)) >= J);\n"
           "@FOR(S(I): @SUM(T(J): C(I, J) * X(I, J) + @SUM(U(K) | K #NE# 2: W(I, J, K))) <= 10 + I);\n"
           "@FOR(Q(I, J, K) | K #EQ# 3: W(I, J, K) <= X(I, J) * 2 + C(I, J));\n"
           "X(1, 1) = 2;\n"
           "@SUM(R(I, J) | I #GT# 2: X(I, J) * X(I, J)) <= 50;\n"
           "END\n";
}

TEST_F(DenseElements, TheSameModelAsFromAMemberList) {
    const GeneratedStore looked = generate(model(true), 1);
    ASSERT_EQ(looked.fixed, 1);
    ASSERT_EQ(looked.columns, 24 + 72 - looked.fixed);
    for (std::int32_t threads : {1, 4}) {
        const GeneratedStore dense = generate(model(false), threads);
        EXPECT_TRUE(dense == looked) << threads;
    }
}

}  // namespace
