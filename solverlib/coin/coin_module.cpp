/*
 * Hands out one table of function pointers through which a caller reaches the solver, range,
 * infeasibility and file routines; extern "C" and default visibility keep the entry point's symbol
 * unmangled and exported.
 */
#include "coin_entries.h"
#include "coin_module.h"
#include "solution.h"
#include "solvers.h"

extern "C" __attribute__((visibility("default"))) const zumra::CoinEntries* zumraOpenCoinModule() {
    // Filled once, on the first call, even if threads race to it; later calls return the same
    // address, which the caller must not free.
    static const zumra::CoinEntries entries = [] {
        zumra::CoinEntries e;
        e.solveLp = &zumra::solveLp;
        e.solveQp = &zumra::solveQp;
        e.solveMilp = &zumra::solveMilp;
        e.computeRanges = &zumra::computeRanges;
        e.computeNonlinearRanges = &zumra::computeNonlinearRanges;
        e.computeFixedDuals = &zumra::computeFixedDuals;
        e.findIIS = &zumra::coin::findIIS;
        e.getIIS = &zumra::coin::getIIS;
        e.findIUS = &zumra::coin::findIUS;
        e.getIUS = &zumra::coin::getIUS;
        e.readMPSFile = &zumra::coin::readMPSFile;
        e.readLPFile = &zumra::coin::readLPFile;
        e.writeMPSFile = &zumra::coin::writeMPSFile;
        e.writeLPFile = &zumra::coin::writeLPFile;
        e.writeZUMRAFile = &zumra::coin::writeZUMRAFile;
        return e;
    }();
    return &entries;
}
