// Straight-line programs for the stretches of a row's instruction code that push numbers
// only: constants, index values, elements of attributes whose values are known, and
// operations on them. A coefficient such as (1 + @MOD(7 * I + 13 * J, 100)) or
// (A(I) + 2 * B(J)) / 10 is compiled once and then evaluated at each term's frame without
// the general walk's dispatch, its room checks and its queue of unwritten constants.
//
// A program gives a value only where the general walk would fold the stretch into the
// same constants; anywhere else (an element of unknown value, a divisor below 1 that
// the walk judges by the library's overflow rule, a result that is not finite) it declines, and the
// caller walks the stretch as before, so that every report and message stays as it was.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/generate/dense_sets.h"

namespace coefprog {

// The value the solver library gives scalar-code operation `code` on constants a, when
// it is sure to give one; false leaves the operation to the library.
bool foldValue(std::int32_t code, std::span<const double> a, double& r);

// The variables' values as the program reads them: an element of status 4 or more has a
// known value.
struct Values {
    const std::int32_t* status = nullptr;  // VARSTATUS, 0-based
    const double* value = nullptr;         // VARVALUES, 0-based
    std::int32_t count = 0;                // VARCOUNT
};

// What compiling needs of the model: the shape of a computed set addressed by arithmetic
// (nullptr for any other set), whether the element at a slot has a known value, and the
// number written inline at some words.
class Model {
public:
    virtual ~Model() = default;
    virtual const DenseShape* shape(std::int32_t q) = 0;
    virtual bool known(std::int32_t slot) const = 0;
    virtual bool number(const std::int32_t* words, double& x) const = 0;
};

class Program {
public:
    // Operations come after the pushes, each with its own kind, so that a step is one
    // switch away from its arithmetic.
    enum class Kind : std::uint8_t {
        Constant, Index, Element, Add, Sub, Mul, Div, Mod, Eq, Ne, Le, Ge, Lt, Gt, And, Or,
        Negate, Not, Abs, If,
        // An operation whose right operand is the constant pushed just before it.
        AddConstant, SubConstant, MulConstant, DivConstant, ModConstant
    };
    // At most this many values may wait at once: the general walk keeps as many unwritten.
    static constexpr std::int32_t MAXDEPTH = 4;

    // Compiles the stretch beginning at word `start` of code[0..len-1] (word 1 at
    // code[0]) at the frame frame[1..nframe]; false when no stretch of at least one
    // operation or element begins there. wordsPerDbl: words of an inline number.
    bool compile(const std::int32_t* code, std::int32_t len, std::int32_t start,
                 std::int32_t wordsPerDbl, const std::int32_t* frame, std::int32_t nframe,
                 Model& model);

    // The values the stretch leaves, deepest first, into out[0..results()-1] (out holds
    // MAXDEPTH values, the stretch's stack, and is undefined after a false); false when
    // the general walk would not fold them all at this frame. folded: the stretch lies in
    // a section the walk folds on its stack (a condition, a subscript), where @MOD rounds
    // an exact negative quotient down once more.
    bool run(const std::int32_t* frame, std::int32_t nframe, const Values& v, double* out,
             bool folded = false) const;

    // Whether every index number it reads lies in 1..n.
    bool indexesWithin(std::int32_t n) const;

    // The steps as compiled, before a constant operand joined its operation.
    std::int32_t steps() const { return compiledSteps_; }
    // Whether its last step is an operation: its one value is then a plain number.
    bool endsInOperation() const { return !steps_.empty() && isOperation(steps_.back().kind); }
    std::int32_t end() const { return end_; }          // the first word after the stretch
    std::int32_t results() const { return results_; }  // values it leaves
    std::int32_t depth() const { return depth_; }      // most values held at once
    std::int32_t line() const { return line_; }        // its last source line mark, 0 for none

private:
    struct Step {
        Kind kind;
        std::int32_t a;  // index number, element number, or the scalar code
        std::int32_t n;  // operands of an operation
        double x;        // a constant
    };
    static bool isOperation(Kind k) { return k >= Kind::Add; }
    // A subscript is a list of constants and index values.
    struct Element {
        DenseShape shape;
        std::int32_t attr = 0;
        std::int32_t dim = 0;
        std::int32_t sub[DenseShape::MAXDIM] = {};  // index number, or 0 for a constant
        double constant[DenseShape::MAXDIM] = {};
    };
    void joinConstants();
    std::vector<Step> steps_;
    std::vector<Element> elements_;
    std::int32_t end_ = 0, results_ = 0, depth_ = 0, line_ = 0, compiledSteps_ = 0;
};

// The programs of one walk of some code, by the word they begin at. Each is compiled at
// the second visit of its word (code walked once is walked as it is), and a word where
// none begins, or whose program keeps declining, is remembered as such.
class Cache {
public:
    static constexpr std::size_t MAXPROGRAMS = 16;

    // The program beginning at word ip when it is compiled; nullptr otherwise, with
    // `compile` set when it is to be compiled now, at this visit.
    const Program* lookup(std::int32_t ip, bool& compile) {
        compile = false;
        for (Entry& e : entries_)
            if (e.ip == ip) {
                last_ = &e;
                if (e.none) return nullptr;
                if (e.compiled) return &e.program;
                compile = ++e.visits >= 2;
                return nullptr;
            }
        if (entries_.size() < MAXPROGRAMS) add(ip);
        return nullptr;
    }
    // Compiles the program of the word last looked up, at this frame; nullptr when none
    // begins there.
    const Program* compile(const std::int32_t* code, std::int32_t len, std::int32_t wordsPerDbl,
                           const std::int32_t* frame, std::int32_t nframe, Model& model);
    // The program last found declined, or was run.
    void declined();
    void ran() { ++last_->visits; }
    // The program last found is not to be run.
    void drop() { last_->none = true; }
    void clear() { entries_.clear(); }

private:
    struct Entry {
        std::int32_t ip = 0, visits = 0, declined = 0;
        bool compiled = false, none = false;
        Program program;
    };
    void add(std::int32_t ip);
    std::vector<Entry> entries_;
    Entry* last_ = nullptr;
};

}  // namespace coefprog
