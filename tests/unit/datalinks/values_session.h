// A compiled model built by hand for the value-store tests: a state block and pool, set
// tables laid out as the declaration compiler lays them out, and the variable tables.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "common/engine_session.h"
#include "common/test_host.h"
#include "engine/core/ksmtype.h"
#include "engine/core/model_arrays.h"
#include "engine/core/pool.h"
#include "engine/core/symbol_tables.h"
#include "engine/datalinks/value_stores.h"

namespace valuestest {

// Numbers of sets, variables, attributes and members are 1-based throughout, and the helpers
// subtract 1 when indexing. Table fields of the state hold block handles that are turned into
// pointers at each use, so a helper called after a table has grown sees its current block.
class Session : public testsupport::EngineSession {
public:
    explicit Session(std::int64_t bytes = 32'000'000) : EngineSession(bytes) {
        s().OPTIONCOPIES.ERRDLG = 0;
        s().OPTIONCOPIES.LINLEN = 80;
        // The input lines live outside the session, so any left by an earlier test have to be
        // dropped.
        testhost::inputLines().clear();
    }

    std::int32_t& setWord(std::int32_t KSMTYPE::*table, std::int32_t q) {
        return at<std::int32_t>(s().*table)[q - 1];
    }

    // `n` variable slots (the table grows to at least 256), the first `scalars` of them
    // scalar variables.
    void variables(std::int32_t n, std::int32_t scalars = 0) {
        std::int32_t request = n, status = 0;
        ADDVARSLOTS(pool(), state(), &request, &status);
        s().NUMSCALARS = scalars;
    }
    double& value(std::int32_t v) { return at<double>(s().VARVALUES)[v - 1]; }
    std::int32_t& status(std::int32_t v) { return at<std::int32_t>(s().VARSTATUS)[v - 1]; }
    std::int32_t& mark(std::int32_t v) { return at<std::int32_t>(s().VARFIXPASS)[v - 1]; }

    // A set with the given parents (none: primitive) and attributes; returns its number.
    std::int32_t declare(const std::vector<std::int32_t>& parents, std::int32_t attributes) {
        // Entry q + 1 is written below as well, so one entry must stay spare: with SETCAP at 10,
        // declaring the tenth set triggers the growth.
        if (s().NUMSETS >= s().SETCAP - 1) {
            std::int32_t status = 0;
            ADDSETSLOTS(pool(), state(), &status);
        }
        // A single block serves the parents of all sets and is not grown here, so their total must
        // stay within 256.
        if (s().SETPARENTS == 0) s().SETPARENTS = block(BT_INT, 256);
        const std::int32_t q = ++s().NUMSETS;
        // Only the first set needs a starting value; each later one finds its start written by the
        // declaration before it.
        if (q == 1) {
            setWord(&KSMTYPE::SETPARENTSTART, 1) = 1;
            setWord(&KSMTYPE::SETCONDSTART, 1) = 1;
        }
        const std::int32_t start = setWord(&KSMTYPE::SETPARENTSTART, q);
        for (std::size_t j = 0; j < parents.size(); ++j)
            at<std::int32_t>(s().SETPARENTS)[start - 1 + static_cast<std::int32_t>(j)] = parents[j];
        // The next set's start doubles as this set's end. Two parents starting at 1 make it 3, and
        // a primitive set leaves it equal to its own start.
        setWord(&KSMTYPE::SETPARENTSTART, q + 1) =
            start + static_cast<std::int32_t>(parents.size());
        // Attributes are numbered across all sets: if the first set has two, the next set's first
        // attribute is 3.
        const std::int32_t attrs = s().SYMTABS[SYMKIND_ATTR].COUNT;
        setWord(&KSMTYPE::SETATTRSTART, q) = attrs + 1;
        setWord(&KSMTYPE::SETATTRSTART, q + 1) = attrs + 1 + attributes;
        s().SYMTABS[SYMKIND_ATTR].COUNT += attributes;
        setWord(&KSMTYPE::SETCONDSTART, q + 1) = setWord(&KSMTYPE::SETCONDSTART, q);
        for (std::int32_t KSMTYPE::*t :
             {&KSMTYPE::SETMEMBERSTART, &KSMTYPE::SETVARBASE, &KSMTYPE::SETREADY,
              &KSMTYPE::SETCOUNT, &KSMTYPE::SETTUPLEBLK, &KSMTYPE::SETTUPLECAP,
              &KSMTYPE::SETSLOTBLK, &KSMTYPE::SETSLOTCNT, &KSMTYPE::SETINSCOUNT,
              &KSMTYPE::SETINSMAP, &KSMTYPE::SETINSMAPCAP, &KSMTYPE::SETDEPSTART})
            setWord(t, q) = 0;
        // The tests expect 0 here after loading an empty or a derived set, and -1 makes that
        // distinguishable from an untouched entry.
        setWord(&KSMTYPE::SETKIND, q) = -1;
        return q;
    }
    std::int32_t firstAttribute(std::int32_t q) { return setWord(&KSMTYPE::SETATTRSTART, q); }

    std::int32_t block(std::int32_t type, std::int32_t n) {
        std::int32_t h = 0, status = 0;
        SETBLK(&type, &n, pool(), state(), &h, &status);
        std::memset(at<char>(h), 0,
                    static_cast<std::size_t>(n) * static_cast<std::size_t>(ELSIZE(type)));
        return h;
    }
    std::int32_t names(const std::vector<std::string>& list) {
        // Names occupy blank-padded fields of 64 characters, so none may be longer. The size is at
        // least 1, so that an empty list still requests a block.
        const std::int32_t h =
            block(BT_CHAR, std::max<std::int32_t>(1, 64 * static_cast<std::int32_t>(list.size())));
        std::memset(at<char>(h), ' ', 64 * list.size());
        for (std::size_t i = 0; i < list.size(); ++i)
            std::memcpy(at<char>(h) + 64 * i, list[i].data(), list[i].size());
        return h;
    }
    std::int32_t ints(const std::vector<std::int32_t>& list) {
        const std::int32_t h =
            block(BT_INT, std::max<std::int32_t>(1, static_cast<std::int32_t>(list.size())));
        std::memcpy(at<std::int32_t>(h), list.data(), list.size() * 4);
        return h;
    }
    std::int32_t doubles(const std::vector<double>& list) {
        const std::int32_t h =
            block(BT_DOUBLE, std::max<std::int32_t>(1, static_cast<std::int32_t>(list.size())));
        std::memcpy(at<double>(h), list.data(), list.size() * 8);
        return h;
    }

    // LOADSETMEMBERS with every name of the list.
    std::int32_t load(std::int32_t q, const std::vector<std::string>& list) {
        // The name block is needed only during the call and is released before returning, whatever
        // the status.
        std::int32_t h = names(list);
        std::int32_t first = 1, n = static_cast<std::int32_t>(list.size()), status = -1;
        LOADSETMEMBERS(pool(), state(), &q, &h, &first, &n, &status);
        RLSBLK(state(), &h);
        return status;
    }
    std::int32_t count(std::int32_t q) { return setWord(&KSMTYPE::SETCOUNT, q); }
    // Name of entry i of the member-name table.
    std::string memberName(std::int32_t i) {
        std::string n(at<char>(s().MEMBERNAMES) + 64 * (i - 1), 64);
        // For an entirely blank entry the search yields npos, and npos + 1 wraps to 0, giving an
        // empty string.
        return n.substr(0, n.find_last_not_of(' ') + 1);
    }
    // Member k of primitive set q.
    std::string member(std::int32_t q, std::int32_t k) {
        return memberName(setWord(&KSMTYPE::SETMEMBERSTART, q) + k - 1);
    }
    // Slot of attribute a (declared with set q) for member i.
    std::int32_t slot(std::int32_t q, std::int32_t a, std::int32_t i) {
        const std::int32_t attrs =
            setWord(&KSMTYPE::SETATTRSTART, q + 1) - setWord(&KSMTYPE::SETATTRSTART, q);
        // Slots are grouped by member. With base 3 and two attributes, the second attribute of
        // member 3 is at 3 + 1 + 2 * 2 = 8.
        return setWord(&KSMTYPE::SETVARBASE, q) + (a - firstAttribute(q)) + (i - 1) * attrs;
    }
    // Tuple of member k of derived set q.
    std::vector<std::int32_t> tuple(std::int32_t q, std::int32_t k) {
        const std::int32_t d =
            setWord(&KSMTYPE::SETPARENTSTART, q + 1) - setWord(&KSMTYPE::SETPARENTSTART, q);
        // Tuples lie end to end with d words each, so for d = 2 member 2 begins two words into the
        // block.
        const std::int32_t* t = at<std::int32_t>(setWord(&KSMTYPE::SETTUPLEBLK, q)) + (k - 1) * d;
        return std::vector<std::int32_t>(t, t + d);
    }
    std::string errText() {
        std::string t(s().ERRTEXT, KSM_TEXTLEN);
        // The length 2 is passed because the character set contains a NUL, which would otherwise
        // end it after the blank.
        const auto e = t.find_last_not_of(" \0", std::string::npos, 2);
        return e == std::string::npos ? std::string() : t.substr(0, e + 1);
    }
};

}  // namespace valuestest
