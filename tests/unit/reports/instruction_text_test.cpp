#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/engine_session.h"
#include "engine/core/accessors.h"
#include "engine/datalinks/instruction_text.h"
#include "numerics/scalar_codes.h"

namespace {

namespace sc = scalar_codes;

constexpr std::int32_t X = 0, Y = 1, Z = 2;
constexpr std::int32_t FUNCPOWER = -201;

struct Rendered {
    std::int32_t status;
    std::string text;
};

// ILISTTOTEXT over a hand-made list with the variables X, Y, Z and no solver model, so no
// constraint property is read.
Rendered render(const std::vector<std::int32_t>& list, const std::vector<double>& numbers,
                std::int32_t relation, KSMTYPE* state) {
    const std::string names = "XYZ";
    const std::vector<std::int32_t> ends = {1, 2, 3};
    const std::int32_t row = relation >= 4 ? 0 : 1, first = 1, vars = 3;
    const std::int32_t count = static_cast<std::int32_t>(list.size());
    const std::int32_t nnum = static_cast<std::int32_t>(numbers.size());
    std::int64_t handle = 0;
    std::int32_t length = 0, status = -1;
    ILISTTOTEXT(nullptr, state, &row, list.data(), numbers.data(), &nnum, &first, &count,
                &handle, &length, &relation, &vars, ends.data(), names.data(), &status);
    Rendered r{status, {}};
    if (handle != 0)
        r.text.assign(reinterpret_cast<const char*>(static_cast<std::intptr_t>(handle)),
                      static_cast<std::size_t>(length));
    FREEALLOC(&handle);
    return r;
}

struct Case {
    std::vector<std::int32_t> list;
    std::vector<double> numbers;
    std::int32_t relation;
    std::string text;
};

TEST(InstructionText, WritesOperatorsFunctionsAndParentheses) {
    testsupport::EngineSession session(1 << 20);
    const std::int32_t V = sc::PUSHVAR, N = sc::PUSHNUM;
    const std::vector<Case> cases = {
        // A sum needs no parentheses; a product of a sum does.
        {{V, X, N, 0, sc::POWER, V, Y, sc::PLUS}, {2}, 4, " X ^ 2 + Y"},
        {{N, 0, V, X, V, Y, sc::PLUS, sc::MULTIPLY}, {2}, 4, " 2 * ( X + Y)"},
        {{V, X, V, Y, sc::MULTIPLY, V, Z, sc::MINUS}, {}, 5, " ( X * Y) - Z"},
        // Negation wraps its operand and binds as tight as a name.
        {{V, X, sc::NEGATE, N, 0, sc::POWER}, {2}, 4, " - ( X) ^ 2"},
        {{V, X, N, 0, sc::POWER, sc::NEGATE}, {2}, 4, " - ( X ^ 2)"},
        {{N, 0, sc::POSATE}, {-1.5}, 4, " -1.5"},
        // Functions: fixed argument counts, counted ones, a power written as @POW.
        {{V, X, N, 0, sc::PLUS, sc::LN}, {1}, 4, " @LOG( X + 1)"},
        {{V, X, V, Y, V, Z, sc::MAX, 3}, {}, 4, " @SMAX( X, Y, Z)"},
        {{V, X, N, 0, sc::POWER, sc::MARKER, FUNCPOWER}, {0.5}, 4, " @POW( X, 0.5)"},
        {{V, X, V, Y, N, 0, sc::IF}, {0}, 4, " @IF( X, Y, 0)"},
        {{sc::PI_, V, X, sc::MULTIPLY}, {}, 4, " @PI() * X"},
        {{V, X, N, 0, N, 1, sc::EP_NRM}, {0, 1}, 4, " @PNORMCDF( X, 0, 1)"},
        // Comparisons are wrapped even inside a sum; #NOT# takes one operand.
        {{V, X, V, Y, N, 0, sc::GTHAN, sc::PLUS}, {1}, 4, " X + ( Y #GT# 1)"},
        {{V, X, sc::NOT, V, Y, sc::AND}, {}, 4, " #NOT# X #AND# Y"},
        // A sum with zero and a product with one drop their constant.
        {{N, 0, V, X, sc::PLUS, N, 1, V, Y, sc::MULTIPLY, sc::MULTIPLY}, {0, 1}, 4, " X * Y"},
        // Constraints: a final MINUS separates the two sides, otherwise 0 is the right side.
        {{sc::MARKER, -101, V, X, V, Y, sc::MULTIPLY, N, 0, sc::MINUS}, {10}, 1, " X * Y <= 10"},
        {{V, X, V, Y, sc::DIVIDE, V, Z, V, X, sc::PLUS, sc::MINUS}, {}, 3, " X / Y >= Z + X"},
        {{V, X, sc::EXP}, {}, 2, " @EXP( X) = 0"},
        {{}, {}, 1, " 0 <= 0"},
    };
    for (const Case& c : cases) {
        const Rendered r = render(c.list, c.numbers, c.relation, session.state());
        EXPECT_EQ(r.status, 0) << c.text;
        EXPECT_EQ(r.text, c.text);
    }
}

TEST(InstructionText, RefusesWhatItCannotWrite) {
    testsupport::EngineSession session(1 << 20);
    const std::int32_t V = sc::PUSHVAR, N = sc::PUSHNUM;
    const std::vector<Case> cases = {
        {{V, X, sc::NPV}, {}, 4, ""},         // a code the language cannot read back
        {{V, 3}, {}, 4, ""},                   // a column without a name
        {{N, 1}, {5}, 4, ""},                  // a constant that is not there
        {{V, X, sc::PLUS}, {}, 4, ""},         // too few operands
        {{V, X, V, Y}, {}, 4, ""},             // two values left over
        {{V, X, sc::MAX, 2}, {}, 4, ""},       // a counted function short of arguments
        {{V, X, sc::LASTCODE + 1}, {}, 4, ""},
    };
    for (const Case& c : cases) {
        session.s().ERRINT1 = -1;
        const Rendered r = render(c.list, c.numbers, c.relation, session.state());
        EXPECT_EQ(r.status, 3) << c.list.back();
        EXPECT_TRUE(r.text.empty());
    }
    render({V, X, sc::NPV}, {}, 4, session.state());
    EXPECT_EQ(session.s().ERRINT1, sc::NPV);
}

TEST(InstructionText, AnExpressionDeeperThanTheStackIsAnOverflow) {
    testsupport::EngineSession session(1 << 20);
    std::vector<std::int32_t> list;
    for (int k = 0; k < 2049; ++k) list.insert(list.end(), {sc::PUSHVAR, X});
    for (int k = 0; k < 2048; ++k) list.push_back(sc::PLUS);
    EXPECT_EQ(render(list, {}, 4, session.state()).status, 5);
    list.erase(list.begin(), list.begin() + 2);
    list.pop_back();
    const Rendered r = render(list, {}, 4, session.state());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.text.size(), 2048 * 2 + 2047 * 2);
}

}  // namespace
