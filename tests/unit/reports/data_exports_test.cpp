// Lengths and display names of an attribute and of a named row for a calling program.
#include <gtest/gtest.h>

#include <string>

#include "core/model_session.h"
#include "engine/reports/data_exports.h"

namespace {

// Each test starts from a solved model in which the attribute X and the named row LIM both run
// over the two members of S.
class DataExports : public ModelSession {
protected:
    void SetUp() override {
        // The base set-up has to come first, since run() works on the session it prepares.
        ModelSession::SetUp();
        run({"SET TERSEO 2", "MODEL:", "SETS:", " S /A B/: X;", "ENDSETS", "MAX = @SUM(S: X);",
             "@FOR(S(I): [LIM] X(I) <= 1);", "END", "GO"});
    }
    // The attribute and row queries share one signature, so a function pointer serves both. The
    // name's length is passed separately, by address.
    std::int32_t length(std::int32_t (*query)(std::int32_t*, KSMTYPE*, const char*, std::int32_t*,
                                              std::int32_t*),
                        const std::string& name, std::int32_t& index) {
        auto len = static_cast<std::int32_t>(name.size());
        return query(pool(), st(), name.c_str(), &len, &index);
    }
};

TEST_F(DataExports, LengthsOfAttributesRowsAndOtherNames) {
    std::int32_t index = -1;
    // The lower-case name finds X, and the length is its member count.
    EXPECT_EQ(length(GETATTRLENGTH, "x", index), 2);
    EXPECT_GT(index, 0);
    EXPECT_EQ(length(GETROWLENGTH, "LIM", index), 2);
    EXPECT_GT(index, 0);
    // The index is still positive from the query above, so the checks for 0 prove that a failed
    // lookup resets it.
    for (const char* other : {"S", "LIM", "NOSUCH"}) {
        EXPECT_EQ(length(GETATTRLENGTH, other, index), 0) << other;
        EXPECT_EQ(index, 0);
    }
    EXPECT_EQ(length(GETROWLENGTH, "X", index), 0);
    EXPECT_EQ(index, 0);
}

TEST_F(DataExports, NamesFitTheirCapacityOrSayWhatTheyNeed) {
    std::int32_t q = 0;
    ASSERT_EQ(length(GETATTRLENGTH, "X", q), 2);
    char names[64] = {};
    std::int32_t capacity = 0, flags = 0, count = 0, overflow = 0;
    // Called with capacity 0, this reports an overflow but still gives the count and leaves the
    // needed size in capacity. The second call passes that size back and fits.
    GETATTRNAMES(pool(), st(), &q, names, &capacity, &flags, &count, &overflow);
    EXPECT_EQ(count, 2);
    EXPECT_NE(overflow, 0);
    const std::int32_t needed = capacity;
    GETATTRNAMES(pool(), st(), &q, names, &capacity, &flags, &count, &overflow);
    EXPECT_EQ(overflow, 0);
    EXPECT_EQ(capacity, needed);
    // The length 12 is given because the literal holds zero characters: "X( A)" is five characters
    // plus a terminator, twice.
    EXPECT_EQ(std::string(names, static_cast<std::size_t>(needed)), std::string("X( A)\0X( B)\0", 12));

    std::int32_t r = 0, status = -1;
    ASSERT_EQ(length(GETROWLENGTH, "LIM", r), 2);
    // Three characters cannot hold the names, so the status is 2, yet the count of 2 is still
    // returned.
    capacity = 3;
    GETROWNAMES(pool(), st(), &r, names, &capacity, &flags, &count, &status);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(count, 2);
}

}  // namespace
