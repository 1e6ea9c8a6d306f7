// The solution variables the engine's reports hand over (RECVAR), kept for the solution
// chart.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class CVStream {
public:
    struct Variable {
        std::string name;
        double value = 0.0;
        double second = 0.0;  // reduced cost, or a row's dual
    };

    void AddVariable(const char* name, double value, double second);
    void Reset();

    std::size_t Count() const { return m_vars.size(); }
    const std::vector<Variable>& Variables() const { return m_vars; }

    // The store as one block for the chart builder: per variable its NUL-terminated name
    // followed by the two values; valid until the next change or FreePackedCopy.
    const std::vector<char>& PackedCopy();
    void FreePackedCopy();

private:
    std::vector<Variable> m_vars;
    std::vector<char> m_packed;
};
