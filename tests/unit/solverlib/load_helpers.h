// Building instruction-list models by hand for the solver library's tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "solverlib/include/zumra.h"

namespace zstest {

// One postfix list; constants go to a list shared by the whole model.
class List {
public:
    // The list holds a reference to `numbers`, so that vector has to outlive it. With the marker
    // on, the first two words are the marker and its value, ahead of any instruction.
    explicit List(std::vector<double>& numbers, bool engineMarker = true) : numbers_(numbers) {
        if (engineMarker) {
            words.push_back(ZS_OP_MARKER);
            words.push_back(ZS_MARK_WRITTEN_BY_ENGINE);
        }
    }
    // The operand is the constant's position, taken before the push: with two constants stored
    // already, a new one gets index 2. Equal values are stored again rather than shared.
    List& num(double v) {
        words.push_back(ZS_OP_PUSHNUM);
        words.push_back(static_cast<std::int32_t>(numbers_.size()));
        numbers_.push_back(v);
        return *this;
    }
    List& var(std::int32_t column) {
        words.push_back(ZS_OP_PUSHVAR);
        words.push_back(column);
        return *this;
    }
    List& op(std::int32_t code) {
        words.push_back(code);
        return *this;
    }
    List& op(std::int32_t code, std::int32_t operand) {
        words.push_back(code);
        words.push_back(operand);
        return *this;
    }
    // coef * x[column], added to what is on the stack unless it is the first term.
    List& term(double coef, std::int32_t column, bool first = false) {
        // Postfix order: term(4, 0, true).term(3, 1) gives 4 x0 MULTIPLY 3 x1 MULTIPLY PLUS.
        // Without `first` on an empty stack, PLUS would find a single operand.
        num(coef).var(column).op(ZS_OP_MULTIPLY);
        if (!first) op(ZS_OP_PLUS);
        return *this;
    }
    std::vector<std::int32_t> words;

private:
    std::vector<double>& numbers_;
};

// A whole model for ZSloadNLPCode.
struct ModelText {
    // One pool for the constants of all lists. A list made by list() indexes this pool, so it
    // belongs in the model that made it.
    std::vector<double> numbers;
    std::vector<std::int32_t> code;
    std::vector<char> vartype;
    std::vector<double> lower, upper, start;
    bool hasObjective = false;
    std::int32_t sense = ZS_MIN;
    std::int32_t objBegin = 0, objLength = 0;
    std::vector<char> contype;
    std::vector<std::int32_t> conBegin, conLength;

    explicit ModelText(std::int32_t nvars, double lo = 0.0, double hi = ZS_INFINITE_VALUE)
        : vartype(static_cast<std::size_t>(nvars), 'C'),
          lower(static_cast<std::size_t>(nvars), lo),
          upper(static_cast<std::size_t>(nvars), hi) {}

    List list(bool engineMarker = true) { return List(numbers, engineMarker); }
    void objective(const List& l, std::int32_t s = ZS_MIN) {
        hasObjective = true;
        sense = s;
        // The offset is taken before the words are appended, so it points at the first of them.
        objBegin = static_cast<std::int32_t>(code.size());
        objLength = static_cast<std::int32_t>(l.words.size());
        code.insert(code.end(), l.words.begin(), l.words.end());
    }
    void row(const List& l, char type) {
        // The three row vectors grow together, which keeps one index valid for all of them. The
        // right-hand side is part of the list, as the type compares the list's value with zero.
        contype.push_back(type);
        conBegin.push_back(static_cast<std::int32_t>(code.size()));
        conLength.push_back(static_cast<std::int32_t>(l.words.size()));
        code.insert(code.end(), l.words.begin(), l.words.end());
    }
    // Rows given by the columns they use, every coefficient 1, each row <= 1.
    void unitRows(const std::vector<std::vector<std::int32_t>>& rows) {
        // Columns {0, 2} become x0 + x2 - 1 with type 'L', that is x0 + x2 <= 1.
        for (const auto& cols : rows) {
            List l = list();
            bool first = true;
            for (std::int32_t j : cols) {
                l.term(1, j, first);
                first = false;
            }
            l.num(1).op(ZS_OP_MINUS);
            row(l, 'L');
        }
    }
    std::int32_t load(ZSmodel model) const {
        // The counts come from the vector sizes, so changes made directly to the vectors are
        // picked up. An empty `start` is passed as null, meaning no starting point is given.
        return ZSloadNLPCode(model, static_cast<std::int32_t>(contype.size()), hasObjective ? 1 : 0,
                             static_cast<std::int32_t>(vartype.size()),
                             static_cast<std::int32_t>(numbers.size()), &sense, contype.data(),
                             vartype.data(), code.data(), static_cast<std::int32_t>(code.size()),
                             nullptr, numbers.data(), start.empty() ? nullptr : start.data(),
                             &objBegin, &objLength, conBegin.data(), conLength.data(),
                             lower.data(), upper.data());
    }
};

// An environment and one model on it, deleted at the end of the test.
struct Session {
    ZSenv env = 0;
    ZSmodel model = 0;
    Session() {
        std::int32_t rc = 0;
        env = ZScreateEnv(&rc);
        model = ZScreateModel(env, &rc);
    }
    ~Session() {
        // The model goes first because it was created on the environment.
        if (model) ZSdeleteModel(&model);
        if (env) ZSdeleteEnv(&env);
    }
    // A copy would hold the same handles and delete them a second time.
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
};

}  // namespace zstest
