// The automation runner's statuses for the arguments it refuses, and the pointer table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs_engine.h"
#include "frontend/app/kesmo_app.h"
#include "frontend/dialogs/automation_values.h"

using namespace automation;

namespace {

// Runs scripts through RunScriptCore with arguments it must refuse, and checks both the status and
// that nothing is left behind: no busy count, array lock, script buffer or pointer table. The
// value tests before that cover what the runner's arguments are made of, Variant conversion and
// SafeArray bounds and locks. The helpers here build one-dimensional arrays from a lower bound and
// an element count, and Call supplies arguments that a test then spoils one or more at a time.
SafeArray doubles(std::int32_t lower, std::uint32_t count) {
    return SafeArray(VT_R8, {{lower, count}});
}

SafeArray ints(std::int32_t lower, const std::vector<std::int32_t>& values) {
    SafeArray a(VT_I4, {{lower, static_cast<std::uint32_t>(values.size())}});
    for (std::size_t i = 0; i < values.size(); ++i) a.elements<std::int32_t>()[i] = values[i];
    return a;
}

// Holds one set of arguments whose defaults ask for no pointers, so the arrays may stay empty. run
// passes the members by address, so the Call must outlive the run.
struct Call {
    Variant script = Variant::FromUtf8("QUIT");
    Variant divert = Variant::Empty();
    Variant count = Variant::FromInt32(0);
    Variant values = Variant::Empty();
    Variant starts = Variant::Empty();
    long run(CKESMOApp& app) { return app.RunScriptCore(&script, &divert, &count, &values, &starts); }
};

}  // namespace

// Numbers, numeric text, booleans, references and an empty variant convert; an empty string, Null
// and arrays do not. Empty gives 0 although empty text fails, and true gives -1, the automation
// form of a true boolean.
TEST(AutomationValues, ConversionToAFourByteInteger) {
    std::int32_t v = 0;
    EXPECT_TRUE(Variant::FromUtf8("3").ToInt32(&v));
    EXPECT_EQ(v, 3);
    EXPECT_TRUE(Variant::FromUtf8(" 2.5 ").ToInt32(&v));
    EXPECT_EQ(v, 2);  // halves to even
    EXPECT_TRUE(Variant::FromDouble(3.5).ToInt32(&v));
    EXPECT_EQ(v, 4);
    EXPECT_TRUE(Variant::Empty().ToInt32(&v));
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(Variant::FromBool(true).ToInt32(&v));
    EXPECT_EQ(v, -1);
    std::int32_t target = 17;
    EXPECT_TRUE(Variant::Int32Ref(&target).ToInt32(&v));
    EXPECT_EQ(v, 17);
    EXPECT_FALSE(Variant::FromUtf8("three").ToInt32(&v));
    EXPECT_FALSE(Variant::FromUtf8("").ToInt32(&v));
    EXPECT_FALSE(Variant::Null().ToInt32(&v));
    // 3e9 lies above 2147483647, the largest four-byte integer, so the conversion fails.
    EXPECT_FALSE(Variant::FromDouble(3e9).ToInt32(&v));
    SafeArray a = doubles(1, 2);
    EXPECT_FALSE(Variant::Array(&a).ToInt32(&v));
}

TEST(AutomationValues, ArrayBoundsDimensionsAndLocks) {
    // Each pair is a lower bound and a count, not a lower and an upper bound. The second dimension
    // starts at 1 with 2 elements, so its upper bound is 1 + 2 - 1 = 2. Dimensions are numbered
    // from 1, which makes 3 out of range here.
    SafeArray a(VT_R8, {{0, 3}, {1, 2}});
    EXPECT_EQ(SafeArrayGetDim(&a), 2u);
    std::int32_t lo = 0, hi = 0;
    EXPECT_EQ(SafeArrayGetUBound(&a, 2, &hi), ARRAY_OK);
    EXPECT_EQ(hi, 2);
    EXPECT_NE(SafeArrayGetLBound(&a, 3, &lo), ARRAY_OK);
    EXPECT_EQ(SafeArrayGetDim(nullptr), 0u);
    void* data = nullptr;
    EXPECT_EQ(SafeArrayAccessData(&a, &data), ARRAY_OK);
    EXPECT_EQ(a.locks(), 1u);
    EXPECT_EQ(SafeArrayUnaccessData(&a), ARRAY_OK);
    // The one lock has already been given back, so a second release has nothing to match and must
    // fail.
    EXPECT_NE(SafeArrayUnaccessData(&a), ARRAY_OK);
    SafeArray* p = &a;
    EXPECT_EQ(Variant::ArrayRef(&p).vt(), VT_BYREF | VT_ARRAY | VT_R8);
    // The type word is a sum of flags: 0x4000 for by reference, 0x2000 for array and 5 for
    // doubles.
    EXPECT_EQ(Variant::ArrayRef(&p).vt(), 0x6005);
    EXPECT_EQ(Variant::Array(&a).vt(), VT_ARRAY | VT_R8);
}

// The engine is declared before the application, so it is constructed first and destroyed last.
class AutomationRunner : public ::testing::Test {
protected:
    DialogsEngine engine;
    CKESMOApp app;
};

TEST_F(AutomationRunner, ScriptThatIsNoStringOrIsEmpty) {
    std::u16string text = u"QUIT";
    // The reference does hold the text QUIT, yet it is refused with the same status as an empty
    // string, a number or nothing: the script has to be a string passed by value.
    const Variant scripts[] = {Variant::StringRef(&text), Variant::FromUtf8(""),
                               Variant::FromInt32(5), Variant::Empty()};
    for (const Variant& s : scripts) {
        Call c;
        c.script = s;
        EXPECT_EQ(c.run(app), 4);
        EXPECT_EQ(app.m_nBusy, 0);
        EXPECT_EQ(g_pScriptBuffer, nullptr);
    }
}

// Text that is no number and a negative number fail differently: the first cannot be converted and
// gives 12, the second converts but is out of range and gives 1.
TEST_F(AutomationRunner, PointerCounts) {
    Call bad;
    bad.count = Variant::FromUtf8("many");
    EXPECT_EQ(bad.run(app), 12);
    Call negative;
    negative.count = Variant::FromInt32(-1);
    EXPECT_EQ(negative.run(app), 1);
    EXPECT_EQ(app.m_nBusy, 0);
    EXPECT_EQ(app.m_nPointerCount, 0);
}

// The runner wants both arrays by reference, values as doubles and starts as four-byte integers,
// each with one dimension, and at least as many starts as the count. Status 5 stands for values
// not passed as an array reference, 6 for a wrong element type or dimension or for starts by
// value, and 7 for too few starts.
TEST_F(AutomationRunner, ArraysOfTheWrongForm) {
    SafeArray values = doubles(1, 10);
    SafeArray* valuesRef = &values;
    SafeArray starts = ints(1, {1, 4, 8});
    SafeArray* startsRef = &starts;
    SafeArray twoDim(VT_R8, {{1, 5}, {1, 2}});
    SafeArray* twoDimRef = &twoDim;
    // Two starts for a count of three pointers is one short, which gives status 7. The last case
    // repeats this with the count as the text "3", so the text must have been converted first.
    SafeArray shortStarts = ints(1, {1, 4});
    SafeArray* shortRef = &shortStarts;
    SafeArray doubleStarts = doubles(1, 3);
    SafeArray* doubleStartsRef = &doubleStarts;

    const struct {
        const char* what;
        Variant count, values, starts;
        long status;
    } cases[] = {
        {"values by value", Variant::FromInt32(3), Variant::Array(&values),
         Variant::ArrayRef(&startsRef), 5},
        {"values not an array", Variant::FromInt32(3), Variant::FromDouble(1.0),
         Variant::ArrayRef(&startsRef), 5},
        {"starts of doubles", Variant::FromInt32(3), Variant::ArrayRef(&valuesRef),
         Variant::ArrayRef(&doubleStartsRef), 6},
        {"starts by value", Variant::FromInt32(3), Variant::ArrayRef(&valuesRef),
         Variant::Array(&starts), 6},
        {"two-dimensional values", Variant::FromInt32(3), Variant::ArrayRef(&twoDimRef),
         Variant::ArrayRef(&startsRef), 6},
        {"too few starts", Variant::FromInt32(3), Variant::ArrayRef(&valuesRef),
         Variant::ArrayRef(&shortRef), 7},
        {"count as text, too few starts", Variant::FromUtf8("3"), Variant::ArrayRef(&valuesRef),
         Variant::ArrayRef(&shortRef), 7},
    };
    for (const auto& c : cases) {
        Call call;
        call.count = c.count;
        call.values = c.values;
        call.starts = c.starts;
        EXPECT_EQ(call.run(app), c.status) << c.what;
        // Whatever check refused the call, the arrays must come back unlocked, because they belong
        // to the caller.
        EXPECT_EQ(values.locks(), 0u) << c.what;
        EXPECT_EQ(starts.locks(), 0u) << c.what;
        EXPECT_EQ(shortStarts.locks(), 0u) << c.what;
        EXPECT_EQ(app.m_nBusy, 0) << c.what;
        EXPECT_EQ(app.m_pPointerTable, nullptr) << c.what;
    }
}

TEST_F(AutomationRunner, ValuesThatCannotBeLocked) {
    SafeArray values = doubles(1, 4);
    SafeArray* valuesRef = &values;
    SafeArray starts = ints(1, {1});
    SafeArray* startsRef = &starts;
    void* data = nullptr;
    // Uses up the locks the array allows, so that the runner's own attempt to lock it fails.
    for (std::uint32_t i = 0; i < SafeArray::kMaxLocks; ++i) SafeArrayAccessData(&values, &data);
    Call call;
    call.count = Variant::FromInt32(1);
    call.values = Variant::ArrayRef(&valuesRef);
    call.starts = Variant::ArrayRef(&startsRef);
    // This folder is missing too, which alone would give status 3. Getting 8 shows that the arrays
    // are locked before the divert file is opened.
    call.divert = Variant::FromUtf8("/no/such/folder/out.txt");
    EXPECT_EQ(call.run(app), 8);
    // The runner must not give back a lock it never got, so the count stays at its maximum, and
    // starts must not be left locked.
    EXPECT_EQ(values.locks(), SafeArray::kMaxLocks);
    EXPECT_EQ(starts.locks(), 0u);
}

// A busy count above zero or a script still being read each give 11. The refused call must leave
// the count and the buffer as they were, since they belong to the work in progress.
TEST_F(AutomationRunner, RefusedWhileBusyOrWhileAScriptIsRead) {
    app.m_nBusy = 2;
    Call c;
    EXPECT_EQ(c.run(app), 11);
    EXPECT_EQ(app.m_nBusy, 2);
    app.m_nBusy = 0;
    char pending[] = "SOLVE";
    g_pScriptBuffer = pending;
    EXPECT_EQ(c.run(app), 11);
    EXPECT_EQ(g_pScriptBuffer, pending);
    // The buffer is a global that points at a local array here, so it has to be cleared before the
    // test ends.
    g_pScriptBuffer = nullptr;
}

// By the time the file fails to open the call has passed its argument checks, so the test looks
// for a full unwinding: input depth, busy count and both script pointers.
TEST_F(AutomationRunner, DivertIntoAMissingFolder) {
    Call c;
    c.divert = Variant::FromUtf8("/no/such/folder/out.txt");
    EXPECT_EQ(c.run(app), 3);
    EXPECT_EQ(engine.state()->TAKEDEPTH, 0);
    EXPECT_EQ(app.m_nBusy, 0);
    EXPECT_EQ(g_pScriptBuffer, nullptr);
    EXPECT_EQ(g_pScriptReadPos, nullptr);
}

TEST_F(AutomationRunner, PointerTransfersOutsideACall) {
    double out[3] = {7, 7, 7};
    // With no call running there is no pointer table to read, and the sevens must turn into zeros.
    app.GetPointerValues(1, 3, out);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[2], 0.0);
    const double in[2] = {1, 2};
    app.PutPointerValues(1, 2, in);  // dropped, and nothing to crash on
}
