/*
 * Moves values and set members between the engine and a fake calling program, and checks the data
 * on both sides and the status of each refusal. The program is four callbacks over global maps,
 * where a pointer is a whole number that picks an entry. Block reads and set reads get their
 * pointers as literal text, while calc-time reads and writes get them as numbers. The maps and the
 * call counter outlive a test, so the fixture empties them before the next one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "datalinks/values_session.h"
#include "engine/calc/executor.h"
#include "engine/datalinks/pointer_memory.h"

namespace {

// The calling program's registered memory.
std::map<std::int32_t, std::vector<double>> areas;
std::map<std::int32_t, std::vector<std::string>> nameAreas;
std::map<std::int32_t, std::string> setTexts;
int calls = 0;

// Refuses with 1 when nothing is registered at the pointer or the area holds fewer values than
// asked for. A larger area is accepted and its first values are copied.
std::int32_t getValues(std::int64_t*, std::int32_t* k, std::int32_t* n, double* to) {
    ++calls;
    auto it = areas.find(*k);
    if (it == areas.end() || static_cast<std::int32_t>(it->second.size()) < *n) return 1;
    std::memcpy(to, it->second.data(), static_cast<std::size_t>(*n) * 8);
    return 0;
}
std::int32_t putValues(std::int64_t*, std::int32_t* k, std::int32_t* n, const double* from) {
    ++calls;
    // Gives the tests a pointer that is well formed but refused by the program: 10 fails here,
    // while 4 is stored. What was at the pointer before is replaced.
    if (*k > 9) return 1;
    areas[*k].assign(from, from + *n);
    return 0;
}
// Names go into rows of a fixed width, at most cap of them, and total reports how many exist, so
// the reader can tell when some did not fit. Bytes of a row after a short name are left as the
// reader had them.
std::int32_t getNames(std::int64_t*, std::int32_t* k, std::int32_t* cap, std::int32_t* width,
                      char* buffer, std::int32_t* lines, std::int32_t* total) {
    ++calls;
    auto it = nameAreas.find(*k);
    if (it == nameAreas.end()) return 1;
    *total = static_cast<std::int32_t>(it->second.size());
    *lines = std::min(*cap, *total);
    for (std::int32_t i = 0; i < *lines; ++i)
        std::memcpy(buffer + i * *width, it->second[static_cast<std::size_t>(i)].data(),
                    it->second[static_cast<std::size_t>(i)].size());
    return 0;
}
std::int32_t putSet(std::int64_t*, std::int32_t* k, std::int32_t* n, const char* text) {
    ++calls;
    // The text is taken by its length and not up to a NUL.
    setTexts[*k].assign(text, static_cast<std::size_t>(*n));
    return 0;
}
const PointerHost fakeHost{getValues, putValues, getNames, putSet};

class PointerMemory : public ::testing::Test {
protected:
    void SetUp() override {
        areas.clear();
        nameAreas.clear();
        setTexts.clear();
        calls = 0;
        m.variables(16, 2);
    }

    // The literal blocks of a link argument list.
    void literals(const std::vector<std::string>& texts) {
        std::vector<std::int32_t> ends;
        std::string chars;
        for (const std::string& t : texts) {
            chars += t;
            chars.push_back('\0');
            // An end counts the NUL after its text, so {"1", "2"} gives the ends 2 and 4. The
            // number of texts becomes the number of pointers.
            ends.push_back(static_cast<std::int32_t>(chars.size()));
        }
        litEnds = m.ints(ends);
        litChars = m.block(BT_CHAR, static_cast<std::int32_t>(chars.size()));
        std::memcpy(m.at<char>(litChars), chars.data(), chars.size());
        nPtr = static_cast<std::int32_t>(texts.size());
    }
    std::int32_t primitive(const std::vector<std::string>& members, std::int32_t attributes) {
        const std::int32_t q = m.declare({}, attributes);
        // EXPECT is used because ASSERT cannot appear in a function that returns a value.
        EXPECT_EQ(m.load(q, members), 0);
        return q;
    }
    struct Data {
        std::int32_t status = -1;
        std::vector<double> values;
    };
    // Copies the values out and releases the result block, so a test can read several times. A
    // failure that leaves the count at 0 gives an empty list. In these tests kind 0 goes with a
    // plain variable and kind 4 with an attribute.
    Data readData(const std::vector<std::int32_t>& objects,
                  const std::vector<std::int32_t>& kinds) {
        std::int32_t n = static_cast<std::int32_t>(objects.size());
        std::int32_t obj = m.ints(objects), kind = m.ints(kinds), block = 0, count = 0;
        Data d;
        ptrmem::readData(fakeHost, m.pool(), m.state(), &n, &litEnds, &litChars, &nPtr, &obj, &kind,
                         &block, &count, &d.status);
        for (std::int32_t i = 0; i < count; ++i) d.values.push_back(m.at<double>(block)[i]);
        RLSBLK(m.state(), &block);
        return d;
    }

    valuestest::Session m;
    std::int32_t litEnds = 0, litChars = 0, nPtr = 0;
};

TEST_F(PointerMemory, NotWholePointerFailsBeforeAnyCallback) {
    // 2.5 is not whole, and 0 is whole but not positive. The counter shows that both were refused
    // without asking the program.
    literals({"2.5"});
    EXPECT_EQ(readData({1}, {0}).status, 1);
    literals({"0"});
    EXPECT_EQ(readData({1}, {0}).status, 1);
    EXPECT_EQ(calls, 0);
}

TEST_F(PointerMemory, OnePointerExchangesRecordByRecord) {
    const std::int32_t q = primitive({"A", "B", "C"}, 2);
    const std::int32_t x = m.firstAttribute(q);
    areas[1] = {1, 10, 2, 20, 3, 30};  // X1, Y1, X2, Y2, X3, Y3
    literals({"1"});
    // One pointer for two objects means the memory is interleaved by member. The result is
    // regrouped by object: 1, 2, 3 for the first attribute, then 10, 20, 30 for the second.
    const Data d = readData({x, x + 1}, {4, 4});
    EXPECT_EQ(d.status, 0);
    EXPECT_EQ(d.values, (std::vector<double>{1, 2, 3, 10, 20, 30}));

    // And back out in the same order.
    for (std::int32_t i = 1; i <= 3; ++i) {
        m.value(m.slot(q, x, i)) = i;
        m.value(m.slot(q, x + 1, i)) = 10 * i;
    }
    const double pointer = 4;
    const std::int32_t objects[] = {x, x + 1}, kinds[] = {4, 4};
    std::int32_t np = 1, no = 2, option = 0, status = -1;
    ptrmem::writeData(fakeHost, m.pool(), m.state(), &pointer, objects, kinds, &np, &no, &option,
                      &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(areas[4], (std::vector<double>{1, 10, 2, 20, 3, 30}));
}

TEST_F(PointerMemory, OnePointerPerObject) {
    const std::int32_t q = primitive({"A", "B"}, 1);
    areas[1] = {5};
    areas[2] = {6, 7};
    literals({"1", "2"});
    // With a pointer for each object, the sizes are separate: the variable takes one value from
    // area 1 and the attribute over two members takes two from area 2.
    const Data d = readData({1, m.firstAttribute(q)}, {0, 4});
    EXPECT_EQ(d.status, 0);
    EXPECT_EQ(d.values, (std::vector<double>{5, 6, 7}));
    literals({"1", "3"});
    EXPECT_EQ(readData({1, m.firstAttribute(q)}, {0, 4}).status, 1);  // nothing at 3
}

TEST_F(PointerMemory, OnePointerNeedsOneSet) {
    const std::int32_t p = primitive({"A", "B"}, 1);
    const std::int32_t q = primitive({"C", "D", "E"}, 1);
    // Five values are enough for either call, so status 3 comes from the mix of objects and not
    // from a short area. Two different sets, or a variable beside an attribute, cannot form common
    // records.
    areas[1] = {1, 2, 3, 4, 5};
    literals({"1"});
    EXPECT_EQ(readData({m.firstAttribute(p), m.firstAttribute(q)}, {4, 4}).status, 3);
    EXPECT_EQ(readData({1, m.firstAttribute(q)}, {0, 4}).status, 3);
}

TEST_F(PointerMemory, SetMembersFromCallerText) {
    struct Case {
        std::vector<std::string> names;
        std::int32_t dims, status, members;
    };
    std::vector<std::string> many;
    for (int i = 1; i <= 150; ++i) many.push_back("M" + std::to_string(i));
    // The empty name is skipped, so four names give three members. In the last case a member needs
    // two names: A and B form one, C is left over, and the status is 4 with one member counted.
    const Case cases[] = {
        {{"A", "", "B", "C"}, 1, 0, 3},
        {many, 1, 0, 150},
        {{"A", "B", "C"}, 2, 4, 1},
    };
    for (const Case& c : cases) {
        // Each case declares its own sets, so it gets a session of its own.
        valuestest::Session s;
        s.variables(8);
        std::int32_t set = s.declare({}, 0);
        if (c.dims == 2) {
            const std::int32_t other = s.declare({}, 0);
            set = s.declare({set, other}, 0);
        }
        nameAreas[3] = c.names;
        // The pointer text is "3" with its NUL, two characters, which is the end given here and
        // the number of bytes copied below.
        std::vector<std::int32_t> ends{2};
        std::int32_t e = s.ints(ends), ch = s.block(BT_CHAR, 2), one = 1, obj = s.ints({set});
        std::memcpy(s.at<char>(ch), "3", 2);
        std::int32_t items = c.dims, block = 0, n = 0, status = -1;
        const std::int32_t members = ptrmem::readSet(fakeHost, s.pool(), s.state(), &items, &e, &ch,
                                                     &one, &obj, &block, &n, &status);
        EXPECT_EQ(status, c.status) << c.names.size();
        EXPECT_EQ(members, c.members) << c.names.size();
        if (c.status == 0) {
            // Members lie in slots of 64 characters, so member 150 starts at 9536. Looking at the
            // last one shows that those before it took up their slots.
            EXPECT_EQ(std::string(s.at<char>(block) + 64 * (members - 1), c.names.back().size()),
                      c.names.back());
        }
    }
}

TEST_F(PointerMemory, ComputedSetIsNotReadAgain) {
    // The set already has its members from the load, and that is what the read refuses with status
    // 3.
    const std::int32_t q = primitive({"A"}, 0);
    nameAreas[1] = {"B"};
    literals({"1"});
    std::int32_t items = 1, obj = m.ints({q}), block = 0, n = 0, status = -1;
    ptrmem::readSet(fakeHost, m.pool(), m.state(), &items, &litEnds, &litChars, &nPtr, &obj, &block,
                    &n, &status);
    EXPECT_EQ(status, 3);
}

TEST_F(PointerMemory, CalcTimeValuesAreStoredAndFixed) {
    const std::int32_t q = primitive({"A", "B"}, 1);
    const std::int32_t x = m.firstAttribute(q);
    areas[2] = {8, 9};
    areas[3] = {4};
    // The objects come first in these parallel arrays and the pointers after them. A reference is
    // found through its index and a pointer through its value, so pointer 2 serves the attribute
    // and pointer 3 variable 1.
    const double values[] = {0, 0, 2, 3};
    const std::int32_t indexes[] = {x, 1, 0, 0};
    const std::int32_t kinds[] = {calc::KIND_ATTRREF, calc::KIND_VARREF, calc::KIND_NUMBER,
                                  calc::KIND_NUMBER};
    std::int32_t no = 2, np = 2, status = -1;
    ptrmem::readValues(fakeHost, m.pool(), m.state(), values, indexes, kinds, &no, &np, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(m.value(m.slot(q, x, 2)), 9);
    // The slot's status shows that the value was also fixed and not just stored.
    EXPECT_EQ(m.status(m.slot(q, x, 2)), 6);
    EXPECT_EQ(m.value(1), 4);

    const double fractional[] = {0, 0, 2, 3.5};
    ptrmem::readValues(fakeHost, m.pool(), m.state(), fractional, indexes, kinds, &no, &np,
                       &status);
    EXPECT_EQ(status, 4);
    // The error number holds the pointer 3.5 cut to a whole number.
    EXPECT_EQ(m.s().ERRINT1, 3);
}

TEST_F(PointerMemory, WritingToABadPointer) {
    // 0 is no valid pointer, while 10 is refused by the program's own callback. Both give status
    // 4, with the pointer in ERRINT1.
    const double pointers[] = {0, 10};
    const std::int32_t objects[] = {1}, kinds[] = {0};
    for (const double& p : pointers) {
        std::int32_t np = 1, no = 1, option = 0, status = -1;
        ptrmem::writeData(fakeHost, m.pool(), m.state(), &p, objects, kinds, &np, &no, &option,
                          &status);
        EXPECT_EQ(status, 4);
        EXPECT_EQ(m.s().ERRINT1, static_cast<std::int32_t>(p));
    }
}

TEST_F(PointerMemory, WritingASetSendsItsMemberText) {
    const std::int32_t q = primitive({"A", "B"}, 0);
    const double p = 5;
    // Kind 12 sends the set itself: its member names go out as text, with a line feed after each
    // one.
    const std::int32_t objects[] = {q}, kinds[] = {12};
    std::int32_t np = 1, no = 1, option = 0, status = -1;
    ptrmem::writeData(fakeHost, m.pool(), m.state(), &p, objects, kinds, &np, &no, &option,
                      &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(setTexts[5].substr(0, 4), "A\nB\n");
}

}  // namespace
