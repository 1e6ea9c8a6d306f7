// A model's set tables built directly, as the declarations of a SETS section leave them:
// primitive sets with member names, derived sets with their index positions, direct
// parents, attributes and membership conditions.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/test_host.h"
#include "core/names_pool_fixture.h"
#include "engine/core/model_arrays.h"
#include "engine/core/pool.h"
#include "engine/core/set_tables.h"
#include "engine/core/symbol_tables.h"

// Sets are numbered from 1 in the order declared, and their lists lie end to end in shared arrays:
// entry q of a start table gives the first place of set q, entry q + 1 the place after its last. A
// set's lists can therefore be written only while it is the newest one, and parents have to be
// declared before the sets over them.
class SetStoreTest : public NamesPoolTest {
  protected:
    void SetUp() override {
        NamesPoolTest::SetUp();
        st()->VARINITVALUE = 1.0e30;
        st()->OPTIONCOPIES.LINLEN = 80;
        testhost::clear();
        testhost::interruptRequested = 0;
    }

    using Table = std::int32_t KSMTYPE::*;

    // Entry q of a per-set table, with q counted from 1. The handle is turned into an address
    // afresh on each call, so no pointer is kept across calls that may resize the blocks.
    std::int32_t& entry(Table t, std::int32_t q) { return at<std::int32_t>(st()->*t)[q - 1]; }
    std::int32_t count(std::int32_t q) { return entry(&KSMTYPE::SETCOUNT, q); }

    // A primitive set with the given members and attributes named <set>_A1, <set>_A2 ...
    std::int32_t primitive(const std::string& name, const std::vector<std::string>& members,
                           std::int32_t attrs = 0) {
        // Without positions the set's parent range is empty, which is how derived tells a
        // primitive parent from a derived one.
        const std::int32_t q = declare(name, {}, {}, {}, attrs);
        // Taken before the names are added: after A with three members, B starts at 4. declare
        // zeroes this entry and the count, so both are filled in after it.
        entry(&KSMTYPE::SETMEMBERSTART, q) = st()->MEMBERCOUNT + 1;
        for (const std::string& m : members) addMemberName(m);
        entry(&KSMTYPE::SETCOUNT, q) = static_cast<std::int32_t>(members.size());
        return q;
    }

    // A derived set over the given parents; its index positions are those of the parents.
    std::int32_t derived(const std::string& name, const std::vector<std::int32_t>& parents,
                         std::int32_t attrs = 0, const std::vector<std::int32_t>& condition = {}) {
        std::vector<std::int32_t> positions;
        for (std::int32_t p : parents) {
            const settab::Range r = settab::range(pool(), st(), &KSMTYPE::SETPARENTSTART, p);
            // A primitive parent is itself one index position; a derived one passes on its own
            // positions. With A = 1, B = 2 and AB = 3 over them, a set over AB and A gets the
            // positions 1, 2, 1.
            if (r.count == 0) positions.push_back(p);
            for (std::int32_t j = 0; j < r.count; ++j)
                positions.push_back(at<std::int32_t>(st()->SETPARENTS)[r.first + j - 1]);
        }
        return declare(name, positions, parents, condition, attrs);
    }

    void addMemberName(const std::string& m) {
        auto len = static_cast<std::int32_t>(m.size());
        std::int32_t status = 0;
        HASHINSERT(pool(), st(), &st()->MEMBERNAMES, &st()->MEMBERCOUNT, &st()->MEMBERNAMECAP,
                   m.c_str(), &len, &st()->MEMBERHASH, &st()->MEMBERHASHSIZE, &status);
        ASSERT_EQ(status, 0);
    }

    std::string setName(std::int32_t q) {
        return std::string(settab::slotName(pool(), st(), st()->SYMTABS[SYMKIND_SET].NAMEBLK, q));
    }

    // The member tuples of q in member order.
    std::vector<std::vector<std::int32_t>> tuples(std::int32_t q) {
        std::vector<std::vector<std::int32_t>> out;
        for (std::int32_t k = 1; k <= count(q); ++k) {
            // memberTuple writes into a buffer with room for the largest dimension and returns the
            // real one, to which the tuple is then cut.
            std::vector<std::int32_t> t(settab::MAXDIM);
            t.resize(static_cast<std::size_t>(settab::memberTuple(pool(), st(), q, k, t.data())));
            out.push_back(t);
        }
        return out;
    }

  private:
    void append(std::int32_t& handle, std::int32_t used, const std::vector<std::int32_t>& values) {
        if (values.empty()) return;
        std::int32_t type = BT_INT;
        std::int32_t n = used + static_cast<std::int32_t>(values.size());
        std::int32_t status = 0;
        // used is the number of entries already held; the block is enlarged to take the new ones
        // behind them before any value is written.
        SETBLK(&type, &n, pool(), st(), &handle, &status);
        ASSERT_EQ(status, 0);
        for (std::size_t i = 0; i < values.size(); ++i)
            at<std::int32_t>(handle)[used + static_cast<std::int32_t>(i)] = values[i];
    }

    std::int32_t declare(const std::string& name, const std::vector<std::int32_t>& positions,
                         const std::vector<std::int32_t>& parents,
                         const std::vector<std::int32_t>& condition, std::int32_t attrs) {
        KSMTYPE* s = st();
        const std::int32_t q = s->NUMSETS + 1;
        // One slot more than q is needed, because the start tables also get an entry for q + 1.
        while (s->SETCAP < q + 1) {
            std::int32_t status = 0;
            ADDSETSLOTS(pool(), s, &status);
            EXPECT_EQ(status, 0);
        }
        SYMTAB& names = s->SYMTABS[SYMKIND_SET];
        auto len = static_cast<std::int32_t>(name.size());
        std::int32_t status = 0;
        // HASHINSERT gets NUMSETS as its counter and raises it, so q is the number of the newest
        // set from here on.
        HASHINSERT(pool(), s, &names.NAMEBLK, &s->NUMSETS, &names.NAMECAP, name.c_str(), &len,
                   &names.HASHBLK, &names.HSIZE, &status);
        EXPECT_EQ(status, 0);
        // The first start entry has no earlier set to write it, so it is set to 1 here.
        if (q == 1) {
            for (Table t : {&KSMTYPE::SETPARENTSTART, &KSMTYPE::SETDEPSTART, &KSMTYPE::SETCONDSTART,
                            &KSMTYPE::SETATTRSTART})
                entry(t, 1) = 1;
        }
        auto extend = [&](Table start, Table list, const std::vector<std::int32_t>& values) {
            // If A and B have no parents, entries 1 to 3 of SETPARENTSTART are 1; AB with two
            // positions then fills places 1 and 2 and sets entry 4 to 3.
            const std::int32_t first = entry(start, q);
            append(s->*list, first - 1, values);
            entry(start, q + 1) = first + static_cast<std::int32_t>(values.size());
        };
        extend(&KSMTYPE::SETPARENTSTART, &KSMTYPE::SETPARENTS, positions);
        extend(&KSMTYPE::SETDEPSTART, &KSMTYPE::SETDEPLIST, parents);
        extend(&KSMTYPE::SETCONDSTART, &KSMTYPE::SETCONDCODE, condition);
        SYMTAB& attrNames = s->SYMTABS[SYMKIND_ATTR];
        // Attributes need no list of numbers: their names are entered one after another, so the
        // counter before and after gives the range.
        entry(&KSMTYPE::SETATTRSTART, q) = attrNames.COUNT + 1;
        for (std::int32_t a = 1; a <= attrs; ++a) {
            const std::string an = name + "_A" + std::to_string(a);
            auto alen = static_cast<std::int32_t>(an.size());
            HASHINSERT(pool(), s, &attrNames.NAMEBLK, &attrNames.COUNT, &attrNames.NAMECAP,
                       an.c_str(), &alen, &attrNames.HASHBLK, &attrNames.HSIZE, &status);
        }
        entry(&KSMTYPE::SETATTRSTART, q + 1) = attrNames.COUNT + 1;
        for (Table t : {&KSMTYPE::SETMEMBERSTART, &KSMTYPE::SETVARBASE, &KSMTYPE::SETREADY,
                        &KSMTYPE::SETTUPLEBLK, &KSMTYPE::SETCOUNT, &KSMTYPE::SETTUPLECAP,
                        &KSMTYPE::SETSLOTBLK, &KSMTYPE::SETSLOTCNT, &KSMTYPE::SETINSCOUNT,
                        &KSMTYPE::SETINSMAP, &KSMTYPE::SETINSMAPCAP})
            entry(t, q) = 0;
        entry(&KSMTYPE::SETKIND, q) = -1;
        return q;
    }
};
