// @INSERT, @NULLSET and the range form of a set definition in calc sections, over set
// tables built as a SETS section leaves them.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "core/set_store_fixture.h"
#include "engine/calc/error_state.h"
#include "engine/calc/executor.h"
#include "engine/core/accessors.h"
#include "eval/eval_session.h"

using evaltest::Code;

namespace {

// Gives the tests a parent set DAYS of three members, an empty set PICK derived from it and a
// primitive set WEEK without members. Code is run against the same state throughout a test, so
// sets keep what earlier runs did to them.
class SetChangesTest : public SetStoreTest {
  protected:
    void SetUp() override {
        SetStoreTest::SetUp();
        // A number inside the instruction code takes two 32-bit words, which the jump distances in
        // the tests depend on.
        st()->WORDSPERDBL = 2;
        st()->BOUNDLIMIT = 1.0e307;
        st()->LINECAP = 800;
        days_ = primitive("DAYS", {"MON", "TUE", "WED"});
        entry(&KSMTYPE::SETREADY, days_) = 1;
        pick_ = derived("PICK", {days_}, 1);
        entry(&KSMTYPE::SETKIND, pick_) = 0;
        entry(&KSMTYPE::SETREADY, pick_) = 1;
        empty_ = primitive("WEEK", {});
    }

    struct Result {
        std::int32_t errnum = 0;
        double result = 0;
        ERRSTATERECORD record{};
    };

    Result run(const Code& c) {
        // New code goes behind what is already there, and just that range is executed. The last
        // position must be read after the emit, since that moves NUMINS.
        std::int32_t first = st()->NUMINS + 1;
        icode::emit(pool(), st(), c.w);
        std::int32_t last = st()->NUMINS, mode = -1, failed = 0, numdef = 0, c11 = 0, c12 = 0,
                     option = 1, c15 = 0, line = 0;
        std::int64_t marks = 0, list = 0;
        std::array<std::int64_t, 10> w{};
        Result r;
        CLEARERRSTATE(&r.record);
        XECUTES_P(pool(), st(), pool(), &first, &last, &mode, &failed,
                  &numdef, &marks, &list, &c11, &c12, &option, &r.result, &c15, &w[0], &w[1],
                  &w[2], &w[3], &w[4], &w[5], &w[6], &w[7], &w[8], &w[9], &line, &r.record,
                  &r.errnum);
        return r;
    }

    // The index is pushed first, so that it is on the stack when the insert instruction takes it.
    Code insert(std::int32_t q, const Code& index) { return Code(index).op(OP_INSERT, q); }

    std::int32_t days_ = 0, pick_ = 0, empty_ = 0;
};

TEST_F(SetChangesTest, InsertAddsMembersByNumberOrName) {
    ASSERT_EQ(run(insert(pick_, Code().num(3))).errnum, 0);
    ASSERT_EQ(run(insert(pick_, Code().str("mon"))).errnum, 0);
    EXPECT_EQ(count(pick_), 2);
    // Members stand in order of insertion, not of their number in the parent: 3 comes before 1.
    // The lower-case name also finds MON.
    EXPECT_EQ(tuples(pick_), (std::vector<std::vector<std::int32_t>>{{3}, {1}}));
    EXPECT_EQ(entry(&KSMTYPE::SETINSCOUNT, pick_), 2);
    EXPECT_EQ(st()->GROWNCOUNT, 2);
}

TEST_F(SetChangesTest, InsertRefusesWhatIsNoNewMember) {
    struct Case {
        const char* what;
        // 0 stands for DAYS, any other value for PICK.
        std::int32_t set;
        Code index;
        std::int32_t errnum;
    };
    const Case cases[] = {
        {"primitive set", 0, Code().num(1), 118},
        {"just below a whole number", 1, Code().num(2.9999999), 117},
        {"outside the parent", 1, Code().num(4), 117},
        {"unknown name", 1, Code().str("SUN"), 117},
    };
    for (const Case& c : cases) {
        const std::int32_t q = c.set == 0 ? days_ : pick_;
        const auto r = run(insert(q, c.index));
        EXPECT_EQ(r.errnum, c.errnum) << c.what;
        // The error record names the set concerned, and a refused insert must leave PICK empty.
        EXPECT_EQ(r.record.INTS[1], q) << c.what;
        EXPECT_EQ(count(pick_), 0) << c.what;
    }
    // An index slightly above a whole number is taken as that number, while 2.9999999 is refused
    // above. So 3.0000001 inserts member 3, and inserting 3 again is a duplicate, error 116.
    ASSERT_EQ(run(insert(pick_, Code().num(3.0000001))).errnum, 0);
    EXPECT_EQ(run(insert(pick_, Code().num(3))).errnum, 116);
    EXPECT_EQ(count(pick_), 1);
}

TEST_F(SetChangesTest, EachAttributeGetsAnElementForTheNewMember) {
    ASSERT_EQ(run(insert(pick_, Code().num(2))).errnum, 0);
    const std::int32_t map = entry(&KSMTYPE::SETINSMAP, pick_);
    ASSERT_GT(map, 0);
    const std::int32_t slot = at<std::int32_t>(map)[0];
    // Slots are 1-based, hence the - 1 in the lookups below. With one element added, the formula
    // gives VARCOUNT - 1 + 1, the last variable.
    EXPECT_EQ(slot, st()->VARCOUNT - st()->NUMVECVARS + 1);
    EXPECT_EQ(st()->NUMVECVARS, 1);
    EXPECT_EQ(at<double>(st()->VARVALUES)[slot - 1], st()->VARINITVALUE);
    EXPECT_EQ(at<std::int32_t>(st()->VARSTATUS)[slot - 1], 0);
}

TEST_F(SetChangesTest, ALoopOverTheSetReachesTheInsertedMember) {
    ASSERT_EQ(run(insert(pick_, Code().num(1))).errnum, 0);
    // @FOR(PICK(I): count = count + 1; @IFC(count #EQ# 1: @INSERT(PICK, 2))).
    Code c;
    c.op(OP_PUSHZ, 1).op(OP_SETUP, pick_);
    // The position of GETNEXT is kept for the jump back. Its own operand, the exit distance, stays
    // 0 until the length of the loop is known.
    const auto next = static_cast<std::int32_t>(c.w.size());
    c.op(OP_GETNEXT, 0).num(1).op(OP_ADD);
    // The distance 6 passes IFGOTO's operand, the three words of the pushed 2 and the two words of
    // the insert.
    c.op(OP_DUPETOS).num(1).op(OP_CMPEQ).op(OP_IFGOTO, 6).num(2).op(OP_INSERT, pick_);
    const auto back = static_cast<std::int32_t>(c.w.size());
    c.op(OP_GOTO, next - (back + 1));
    // Distances count from the operand word, so this one leads from next + 1 to the POPSET
    // appended just below. It must be filled in before that append, while the size still equals
    // the exit position.
    c.w[static_cast<std::size_t>(next) + 1] = static_cast<std::int32_t>(c.w.size()) - (next + 1);
    c.op(OP_POPSET);
    const auto r = run(c);
    ASSERT_EQ(r.errnum, 0);
    // The first pass inserts member 2 and the second visits it, so the count is 2. A loop that
    // fixed its length at the start would stop at 1.
    EXPECT_EQ(r.result, 2);
    EXPECT_EQ(count(pick_), 2);
}

TEST_F(SetChangesTest, RangesFillOnlyAnEmptyPrimitiveSet) {
    Code range;
    range.num(0).op(OP_ITERATESET, empty_);
    // Appends a text operand: its length in bytes, then the bytes packed into whole words, with
    // zeros filling up the last one.
    const auto put = [&](std::string_view text) {
        range.w.push_back(static_cast<std::int32_t>(text.size()));
        std::vector<std::int32_t> packed(static_cast<std::size_t>(textWords(static_cast<std::int32_t>(text.size()))), 0);
        std::memcpy(packed.data(), text.data(), text.size());
        range.w.insert(range.w.end(), packed.begin(), packed.end());
    };
    put("MON");
    put("THU");
    ASSERT_EQ(run(range).errnum, 0);
    EXPECT_EQ(count(empty_), 4);
    // The range MON to THU gave four members, so the same code now meets a set that is no longer
    // empty.
    EXPECT_EQ(run(range).errnum, 137);
}

TEST_F(SetChangesTest, NullsetEmptiesADerivedSet) {
    ASSERT_EQ(run(insert(pick_, Code().num(1))).errnum, 0);
    ASSERT_EQ(run(Code().op(OP_NULLSET, pick_)).errnum, 0);
    EXPECT_EQ(count(pick_), 0);
    // Member 1 can be inserted again without the duplicate error 116, so clearing the set also
    // forgets which members it had.
    EXPECT_EQ(run(insert(pick_, Code().num(1))).errnum, 0);
}

}  // namespace
