/*
 * Gives the stochastic exports their common steps. exportedProgram yields a program with at least
 * one leaf and one stage, which scenarioLine relies on when it walks the tree. Output goes to the
 * paths from temp(), and putInPlace then moves it to the targets; without that call the destructor
 * deletes it.
 */
#include "stoch_files.h"

#include <cstdio>
#include <cstdlib>

#include "solverlib/include/zumra.h"

namespace zumra {

StochFileSet::StochFileSet(const StochFiles& target)
    : target_(target), temp_{target.core + ".tmp", target.time + ".tmp", target.stoch + ".tmp"} {}

StochFileSet::~StochFileSet() {
    if (kept_) return;
    std::remove(temp_.core.c_str());
    std::remove(temp_.time.c_str());
    std::remove(temp_.stoch.c_str());
}

std::int32_t StochFileSet::putInPlace() {
    if (std::rename(temp_.core.c_str(), target_.core.c_str()) != 0 ||
        std::rename(temp_.time.c_str(), target_.time.c_str()) != 0 ||
        std::rename(temp_.stoch.c_str(), target_.stoch.c_str()) != 0) {
        std::remove(target_.core.c_str());
        std::remove(target_.time.c_str());
        return ZS_ERR_CANNOT_OPEN_FILE;
    }
    // Set only after all three renames, so on the error return the destructor still removes
    // whichever temporaries remain.
    kept_ = true;
    return ZS_OK;
}

std::string stochNumber(double v) {
    if (v >= ZS_INFINITY) return "1e30";
    if (v <= -ZS_INFINITY) return "-1e30";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    // 0.1 survives 15 digits and stays "0.1"; 1.0/3 does not and is written again with 17.
    if (std::strtod(buf, nullptr) != v) std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

void scenarioLine(std::ostream& out, const stoc::Tree& tree, std::int32_t numStages, std::size_t k) {
    const std::int32_t leaf = tree.leaves[k];
    // Scenarios share their path with the one before them up to the stage where they
    // branch off.
    std::int32_t branch = 0;
    if (k > 0) {
        const std::int32_t prev = tree.leaves[k - 1];
        // Paths 0-1-3 and 0-1-4 first differ at index 2, printed as STAGE3; the first scenario
        // keeps 0 and prints ROOT and STAGE1.
        branch = numStages - 1;
        for (std::int32_t st = 0; st < numStages; ++st)
            if (tree.ancestor(leaf, st) != tree.ancestor(prev, st)) {
                branch = st;
                break;
            }
    }
    out << " SC SCEN" << k + 1 << "  " << (k == 0 ? std::string("ROOT") : "SCEN" + std::to_string(k))
        << "  " << stochNumber(tree.nodes[static_cast<std::size_t>(leaf)].probability) << "  STAGE"
        << branch + 1 << '\n';
}

std::int32_t exportedProgram(Model& model, ZSmodel handle, std::shared_ptr<stoc::StocModel>& program) {
    if (!model.store.loaded) return ZS_ERR_NOT_LOADED;
    const auto found = stoc::find(handle);
    if (!found) return ZS_ERR_NOT_LOADED;
    std::int32_t count = 0;
    // Called for its error code; the count itself is dropped.
    if (const std::int32_t rc = stoc::scenarioCount(model, *found, count)) return rc;
    if (found->tree.leaves.empty() || found->numStages < 1) return ZS_ERR_NOT_LOADED;
    program = found;
    return ZS_OK;
}

}  // namespace zumra
