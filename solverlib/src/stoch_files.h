// What the SMPS and SMPI writers share: the three files written beside their targets and
// put in place together, the numbers they write and the SC line of a scenario.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "environment.h"
#include "stochastic.h"

namespace zumra {

// The core, time and stoch files of one export.
struct StochFiles {
    std::string core, time, stoch;
};

// Temporaries beside the targets, removed unless put in place.
class StochFileSet {
public:
    explicit StochFileSet(const StochFiles& target);
    ~StochFileSet();
    StochFileSet(const StochFileSet&) = delete;
    StochFileSet& operator=(const StochFileSet&) = delete;
    const StochFiles& temp() const { return temp_; }
    // Renames the three temporaries over the targets; all three or none.
    std::int32_t putInPlace();

private:
    StochFiles target_, temp_;
    bool kept_ = false;
};

// The shortest of 15 and 17 digits that reads back as the same number; the library's
// infinity as 1e30.
std::string stochNumber(double v);

// The SC line of scenario k: its name, its parent, its probability and the stage where it
// branches off the one before it.
void scenarioLine(std::ostream& out, const stoc::Tree& tree, std::int32_t numStages, std::size_t k);

// The stochastic program of a loaded model, its scenarios counted; the status when there is
// none to export.
std::int32_t exportedProgram(Model& model, ZSmodel handle, std::shared_ptr<stoc::StocModel>& program);

}  // namespace zumra
