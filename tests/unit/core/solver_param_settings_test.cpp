/*
 * Checks the list of solver API parameters that have been overridden, and a routine that trims
 * text into a C string. SETAPIPARAM puts an entry into a pool block held by the state,
 * LISTAPIPARAMS prints the entries and RLSAPIPARAMS empties the list; APIOVRCHANGED becomes -1
 * when the list changes. Output is read back through the test host, so SetUp clears it first.
 */
#include "engine/core/solver_param_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/console_state.h"
#include "common/test_host.h"
#include "engine/core/pool.h"

namespace {

class ApiOverrides : public ::testing::Test {
protected:
    void SetUp() override {
        state = consolestate::make();
        testhost::clear();
        consolestate::attachPool(state.get(), storage, 1'000'000);
    }
    // The storage is made of 64-bit elements, which aligns the pool for doubles, and is handed out
    // as 32-bit words.
    std::int32_t* pool() { return reinterpret_cast<std::int32_t*>(storage.data()); }
    void set(std::int32_t id, std::int32_t type, double value) {
        std::int32_t st = -1;
        SETAPIPARAM(pool(), state.get(), &id, &type, &value, &st);
        ASSERT_EQ(st, 0);
    }
    std::unique_ptr<KSMTYPE> state;
    std::vector<std::int64_t> storage;
};

// Setting 5300 again replaces its type and value but keeps its first place, so four calls leave
// three entries. Type 0 is listed as int and type 1 as double, though the value is passed as a
// double for both.
TEST_F(ApiOverrides, OneIdKeepsOneEntryInTheOrderFirstSet) {
    set(5300, 0, 20);
    set(1254, 1, 1e-6);
    set(5300, 1, -2.5);
    set(7, 0, 123456);
    EXPECT_EQ(state->APIOVRCOUNT, 3);
    EXPECT_EQ(state->APIOVRCHANGED, -1);
    LISTAPIPARAMS(pool(), state.get());
    EXPECT_EQ(testhost::output(),
              "  Custom Zumra API Parameter Settings:\n"
              "\n"
              "   Index    Type           Value\n"
              "     5300    double      -2.50000\n"
              "     1254    double       1.00000E-06\n"
              "        7    int           123456\n");
}

TEST_F(ApiOverrides, ReleasingEmptiesTheListAndMarksTheChange) {
    set(5300, 0, 20);
    state->APIOVRCHANGED = 0;
    RLSAPIPARAMS(state.get());
    EXPECT_EQ(state->APIOVRCOUNT, 0);
    EXPECT_EQ(state->APIOVRBLK, 0);
    EXPECT_EQ(state->APIOVRCHANGED, -1);
    // Put back to 0 so that a mark set by the second release would show.
    state->APIOVRCHANGED = 0;
    RLSAPIPARAMS(state.get());  // nothing to release: no change
    EXPECT_EQ(state->APIOVRCHANGED, 0);
    LISTAPIPARAMS(pool(), state.get());
    EXPECT_EQ(testhost::output(), "");
}

TEST(TrimToCString, DropsBlanksAndUpperCasesOnRequest) {
    struct Case {
        std::string text;
        std::int32_t flags;
        std::string result;
    };
    // Flag 1 drops the blanks at both ends and upper-cases; flag 0 drops the trailing ones alone.
    // The last text is built with its length because it holds a NUL, where the result has to stop.
    for (const Case& c : std::vector<Case>{{"  con.log   ", 1, "CON.LOG"},
                                           {"  con.log   ", 0, "  con.log"},
                                           {"      ", 1, ""},
                                           {std::string("ab\0cd", 5), 0, "ab"}}) {
        char out[801];
        std::int32_t flags = c.flags;
        TRIMTOCSTR(c.text.c_str(), out, &flags);
        EXPECT_EQ(std::string(out), c.result);
    }
}

}  // namespace
