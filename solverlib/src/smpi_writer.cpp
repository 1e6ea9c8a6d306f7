// A stochastic program as SMPI files: the core model as an MPI file (the first scenario's
// values in place of the random parameters), the time file with the stage of every column
// and row, and the stoch file with every scenario as the instructions whose constants set
// it apart from the one before it. A stoch entry names the row (the objective by its name)
// and the instruction's place in the row's list, counted from 1 as in the core's INSTRUCT
// block. All three are written beside their targets and put in place together.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "environment.h"
#include "model_store.h"
#include "mpi_files.h"
#include "solverlib/include/zumra.h"
#include "stoch_files.h"
#include "stochastic.h"
#include "tape.h"

using namespace zumra;

namespace {


// One random parameter's place in the core: the row (the objective is numRows), the
// instruction's place in its list from 1, and the parameter.
struct Place {
    std::int32_t row = 0, instruction = 0, param = 0;
};

// The list with each random parameter replaced by the constant `outcomes` gives it; the
// places of the parameters are added to `places`.
std::int32_t coreList(ModelStore& core, Row& row, std::int32_t rowIndex, const std::vector<double>& outcomes,
                      std::vector<Place>& places) {
    std::vector<std::int32_t> words = row.code.words();
    if (!words.empty() && words[0] == code::EP_POSD) return ZS_OK;
    std::int32_t instruction = 0;
    for (std::size_t w = 0; w < words.size(); ++w) {
        ++instruction;
        const std::int32_t op = words[w];
        if (operandWords(op) != 1) continue;
        if (++w >= words.size()) return ZS_ERR_MALFORMED_INSTRUCTIONS;
        if (op != code::PUSHRNDV) continue;
        const std::int32_t p = words[w];
        if (p < 0 || static_cast<std::size_t>(p) >= outcomes.size()) return ZS_ERR_MALFORMED_INSTRUCTIONS;
        words[w - 1] = code::PUSHNUM;
        words[w] = static_cast<std::int32_t>(core.numbers.size());
        core.numbers.push_back(outcomes[static_cast<std::size_t>(p)]);
        places.push_back(Place{rowIndex, instruction, p});
    }
    row.code.assign(words);
    return ZS_OK;
}


std::int32_t writeSmpi(Model& model, ZSmodel handle, const StochFiles& target) {
    const ModelStore& s = model.store;
    std::shared_ptr<stoc::StocModel> program;
    if (const std::int32_t rc = exportedProgram(model, handle, program)) return rc;
    stoc::StocModel& sp = *program;
    const stoc::Tree& tree = sp.tree;

    const std::int32_t n = s.numColumns(), m = s.numRows();
    const auto nparams = static_cast<std::int32_t>(sp.parStage.size());
    const std::size_t scenarios = tree.leaves.size();
    std::vector<std::vector<double>> outcomes(scenarios);
    for (std::size_t k = 0; k < scenarios; ++k) outcomes[k] = tree.outcomes(static_cast<std::int32_t>(k), nparams);

    ModelStore core = s;
    std::vector<Place> places;
    if (core.hasObjective)
        if (const std::int32_t rc = coreList(core, core.objective, m, outcomes[0], places)) return rc;
    for (std::int32_t i = 0; i < m; ++i)
        if (const std::int32_t rc = coreList(core, core.rows[static_cast<std::size_t>(i)], i, outcomes[0], places))
            return rc;

    const std::string objName = s.objName.empty() ? "OBJ" : s.objName;
    auto rowName = [&](std::int32_t i) { return mpiQuoted(i == m ? objName : s.rowName(i)); };
    const std::vector<std::string> columns = mpiColumnNames(s);
    const std::vector<std::int32_t> rstage = stoc::rowStages(model, sp);
    std::string name = s.title.empty() ? "KESMO" : s.title;
    for (char& c : name)
        if (c == ' ') c = '_';

    StochFileSet files(target);
    const StochFiles& temp = files.temp();

    if (const std::int32_t rc = writeMpiStore(core, temp.core.c_str())) return rc;
    {
        std::ofstream time(temp.time, std::ios::trunc);
        time << "TIME          " << name << "\nPERIODS       EXPLICIT\nCOLUMNS\n";
        for (std::int32_t j = 0; j < n; ++j)
            time << "    " << mpiQuoted(columns[static_cast<std::size_t>(j)]) << "  STAGE"
                 << stoc::columnStage(sp, j) + 1 << '\n';
        time << "ROWS\n";
        for (std::int32_t i = 0; i < m; ++i)
            time << "    " << rowName(i) << "  STAGE" << rstage[static_cast<std::size_t>(i)] + 1 << '\n';
        time << "ENDATA\n";
        if (!time.flush()) return ZS_ERR_CANNOT_OPEN_FILE;
    }
    {
        std::ofstream stoch(temp.stoch, std::ios::trunc);
        stoch << "STOCH         " << name << "\nSCENARIOS     DISCRETE\n";
        for (std::size_t k = 0; k < scenarios; ++k) {
            scenarioLine(stoch, tree, sp.numStages, k);
            if (k == 0) continue;
            for (const Place& p : places) {
                const double before = outcomes[k - 1][static_cast<std::size_t>(p.param)];
                const double value = outcomes[k][static_cast<std::size_t>(p.param)];
                if (before != value)
                    stoch << "    " << rowName(p.row) << "  " << p.instruction << "  " << stochNumber(value) << '\n';
            }
        }
        stoch << "ENDATA\n";
        if (!stoch.flush()) return ZS_ERR_CANNOT_OPEN_FILE;
    }
    return files.putInPlace();
}

}  // namespace

extern "C" {

int32_t ZSwriteSMPIFile(ZSmodel handle, const char* core, const char* time, const char* stoch) {
    if (!core || !*core || !time || !*time || !stoch || !*stoch) return ZS_ERR_INVALID_ARGUMENT;
    return withModel(handle, [&](Model& m) { return writeSmpi(m, handle, StochFiles{core, time, stoch}); });
}

}  // extern "C"
