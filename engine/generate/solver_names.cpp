/*
 * Gives the loaded solver model its names in four steps: title, columns, objective, rows. The
 * column and row counts come from the library, so the model must already hold its data. Each list
 * is built in the library's own order, with the dummy column last and the dummy row first when
 * SCDUMMYROW is 1. The first library call that fails ends the work, and names passed before it are
 * not withdrawn.
 */
#include "engine/generate/solver_names.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/pool.h"
#include "engine/eval/small_state_kernels.h"
#include "engine/messages/message_format.h"
#include "engine/solver/solver_call_layer.h"

namespace {

// Longest name kept; the text buffers add one byte for a NUL.
constexpr std::int32_t kNameRoom = 799;

// Names back to back, each with its NUL, and then the list of their addresses.
class NameList {
public:
    // Offsets are kept instead of pointers because chars_ may move as it grows. After "X" and "Y1"
    // the offsets are 0 and 2.
    void add(std::string_view name) {
        starts_.push_back(chars_.size());
        chars_.append(name);
        chars_.push_back('\0');
    }
    // Blanks inside display names are dropped: the library's names hold none.
    void addCompact(std::string_view name) {
        std::string s;
        s.reserve(name.size());
        for (char c : name)
            if (c != ' ') s.push_back(c);
        add(s);
    }
    // Built when asked for, once the characters have stopped moving; a later add can make the
    // pointers stale. The list ends with a null pointer.
    const char* const* addresses() {
        addrs_.clear();
        for (std::size_t s : starts_) addrs_.push_back(chars_.data() + s);
        addrs_.push_back(nullptr);
        return addrs_.data();
    }

private:
    std::string chars_;
    std::vector<std::size_t> starts_;
    std::vector<const char*> addrs_;
};

// The width passed on is one more than the clamped width, at most 41, which leaves room in the
// 64-byte buffer.
std::string numbered(KSMTYPE* state, const char* prefix, std::int32_t width, std::int32_t q) {
    char name[64] = {};
    std::int32_t one = 1, w = std::clamp(width, 0, 40) + 1;
    PADNUMNAME(state, prefix, &one, &w, &q, name);
    return std::string(name, ::strnlen(name, sizeof name - 1));
}

// len carries the room in and the length out; it is clamped so that the string never reads past
// the buffer.
std::string variableName(std::int32_t* pool, KSMTYPE* state, std::int32_t v) {
    char text[kNameRoom + 1];
    std::int32_t len = kNameRoom;
    VARNAME(pool, state, &v, text, &len);
    return std::string(text, static_cast<std::size_t>(std::clamp(len, 0, kNameRoom)));
}

std::string rowName(std::int32_t* pool, KSMTYPE* state, std::int32_t r) {
    char text[kNameRoom + 1];
    std::int32_t len = kNameRoom;
    ROWNAME(pool, state, &r, text, &len);
    return std::string(text, static_cast<std::size_t>(std::clamp(len, 0, kNameRoom)));
}

// Returns 2 in every case, so a caller can record the failure and leave in one statement.
std::int32_t failed(KSMTYPE* state, std::int32_t code, std::string_view routine) {
    recordLibraryFailure(state, code, routine);
    return 2;
}

std::int32_t loadNames(std::int32_t* pool, KSMTYPE* state, bool generated) {
    const std::int64_t* model = &state->ZSMODELHANDLE;
    std::int32_t nv = 0, nc = 0, d[8] = {};
    if (std::int32_t rc = ZSGETDIMENSIONS(model, &nv, &nc, &d[0], &d[1], &d[2], &d[3], &d[4],
                                          &d[5], &d[6], &d[7]))
        return failed(state, rc, "ZSgetDimensions");

    // Blanks in the title become underscores, while those in column and row names are dropped.
    if (state->TITLELEN > 0 && state->TITLEBLK > 0) {
        const char* t = blockPtr<char>(pool, state, state->TITLEBLK);
        std::string title(t, static_cast<std::size_t>(std::min(state->TITLELEN, kNameRoom)));
        std::replace(title.begin(), title.end(), ' ', '_');
        if (std::int32_t rc = ZSLOADNAMEDATA(model, title.c_str()))
            return failed(state, rc, "ZSloadNameData");
    }

    const std::int32_t dummy = state->SCDUMMYROW;
    {
        // The block ends the life of the column list before the row list is built.
        NameList vars;
        // With nv 4 and a dummy column, three names come from the model and the fourth is added
        // below.
        for (std::int32_t i = 1; i <= nv - dummy; ++i) {
            if (generated) {
                vars.add(numbered(state, "C", state->COLNAMEWIDTH, i));
                continue;
            }
            // Position i is mapped to its variable through COLVARMAP; without a map, or past
            // NUMVARSTOTAL, the position itself serves as the variable.
            std::int32_t v = state->GENBASE + i;
            if (v <= state->NUMVARSTOTAL && state->COLVARMAP > 0)
                v = blockPtr<std::int32_t>(pool, state, state->COLVARMAP)[v - 1];
            vars.addCompact(variableName(pool, state, v));
        }
        if (dummy == 1) {
            std::string last = "<Dummy_Variable>";
            if (generated) {
                last = "C";
                last += std::to_string(nv);
            }
            vars.add(last);
        }
        if (std::int32_t rc = ZSLOADNAMEDATA4(model, vars.addresses()))
            return failed(state, rc, "ZSloadNameData");
    }

    std::string objective = "ROBJ";
    if (!generated) {
        objective = state->OBJROW != 0 ? rowName(pool, state, state->OBJROW)
                                       : std::string("<Dummy_Objective>");
        if (state->OBJROW != 0) {
            std::erase(objective, ' ');
        }
    }
    if (std::int32_t rc = ZSLOADNAMEDATA2(model, objective.c_str()))
        return failed(state, rc, "ZSloadNameData");

    NameList rows;
    // The dummy constraint is the first row of the solver model.
    if (dummy == 1) rows.add(generated ? std::string("R1") : std::string("<Dummy_Constraint>"));
    // Counts solver rows from 1, the dummy included, so with a dummy constraint the first real row
    // has number 2.
    std::int32_t k = dummy;
    // nc counts the dummy row but not the objective, while ROWORDER holds the objective but not
    // the dummy. With nc 3, a dummy and an objective row there are 3 positions: the objective and
    // two real rows.
    const std::int32_t positions = nc + (state->OBJROW != 0 ? 1 : 0) - dummy;
    for (std::int32_t i = 1; i <= positions; ++i) {
        std::int32_t r = state->GENBASE + i;
        if (r <= state->LASTGENROW && state->ROWORDER > 0)
            r = blockPtr<std::int32_t>(pool, state, state->ROWORDER)[r - 1];
        // Skipped before k moves on, so the objective uses up no row number.
        if (state->OBJROW != 0 && r == state->OBJROW) continue;
        ++k;
        if (generated)
            rows.add(numbered(state, "R", state->ROWNAMEWIDTH, k));
        else
            rows.addCompact(rowName(pool, state, r));
    }
    if (std::int32_t rc = ZSLOADNAMEDATA3(model, rows.addresses()))
        return failed(state, rc, "ZSloadNameData");
    return 0;
}

}  // namespace

extern "C" void LOADNAMES(std::int32_t* pool, KSMTYPE* state, const std::int32_t* mode,
                          std::int32_t* status) {
    // Exceptions stop here because the function is called through a C interface.
    try {
        *status = loadNames(pool, state, *mode == 1);
    } catch (...) {  // out of memory for the name lists
        *status = 1;
    }
}
