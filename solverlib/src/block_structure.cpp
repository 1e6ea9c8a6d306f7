// A block structure given with the model: which rows and columns belong to which block of
// a decomposition. It is stored and read back only. A block structure guides a
// decomposition method (branch and price, or a decomposition of the linear program), and
// the solvers here have none, so a solve ignores it and solves the model whole, which
// gives the same answer.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "environment.h"
#include "model_store.h"
#include "solverlib/include/zumra.h"

using namespace zumra;

namespace {

std::size_t at(std::int32_t i) { return static_cast<std::size_t>(i); }

bool inRange(const std::int32_t* blocks, std::int32_t n, std::int32_t nblock) {
    return std::all_of(blocks, blocks + n,
                       [nblock](std::int32_t b) { return b >= 0 && b < nblock; });
}

// The block of each item on the other side: the one block k > 0 that all its partners
// share, else 0 (linking; also for an item without partners).
std::vector<std::int32_t> derive(const std::vector<std::vector<std::int32_t>>& partners,
                                 const std::vector<std::int32_t>& given) {
    std::vector<std::int32_t> out(partners.size(), 0);
    for (std::size_t i = 0; i < partners.size(); ++i) {
        std::int32_t block = -1;
        for (std::int32_t p : partners[i]) {
            const std::int32_t b = given[at(p)];
            if (block < 0) block = b;
            if (b == 0 || b != block) {
                block = 0;
                break;
            }
        }
        out[i] = std::max(block, 0);
    }
    return out;
}

}  // namespace

int32_t ZSloadBlockStructure(ZSmodel handle, int32_t nblock, const int32_t* rowBlocks,
                             const int32_t* colBlocks, int32_t type) {
    return withModel(handle, [&](Model& model) {
        ModelStore& s = model.store;
        const std::int32_t nrows = s.numRows(), ncols = s.numColumns();
        if (nblock < 1 || (rowBlocks == nullptr && colBlocks == nullptr) || type < 0 ||
            type > 2)
            return ZS_ERR_INVALID_ARGUMENT;
        if ((rowBlocks != nullptr && !inRange(rowBlocks, nrows, nblock)) ||
            (colBlocks != nullptr && !inRange(colBlocks, ncols, nblock)))
            return ZS_ERR_INVALID_ARGUMENT;
        BlockStructure b;
        b.blocks = nblock;
        b.type = type;
        if (rowBlocks != nullptr) b.rowBlock.assign(rowBlocks, rowBlocks + nrows);
        if (colBlocks != nullptr) b.colBlock.assign(colBlocks, colBlocks + ncols);
        if (rowBlocks == nullptr || colBlocks == nullptr) {
            std::vector<std::vector<std::int32_t>> colsOfRow(at(nrows)), rowsOfCol(at(ncols));
            for (std::int32_t i = 0; i < nrows; ++i)
                for (std::int32_t j : s.rows[at(i)].analysis.usedColumns()) {
                    if (j < 0 || j >= ncols) continue;
                    colsOfRow[at(i)].push_back(j);
                    rowsOfCol[at(j)].push_back(i);
                }
            if (rowBlocks == nullptr) b.rowBlock = derive(colsOfRow, b.colBlock);
            else b.colBlock = derive(rowsOfCol, b.rowBlock);
        }
        s.blockStructure = std::move(b);
        return ZS_OK;
    });
}

int32_t ZSgetBlockStructure(ZSmodel handle, int32_t* nblock, int32_t* rowBlocks,
                            int32_t* colBlocks, int32_t* type) {
    return withModel(handle, [&](Model& model) {
        const ModelStore& s = model.store;
        const BlockStructure& b = s.blockStructure;
        // Rows or columns added since it was loaded leave it describing another model.
        if (b.blocks < 1 || b.rowBlock.size() != at(s.numRows()) ||
            b.colBlock.size() != at(s.numColumns()))
            return ZS_ERR_NO_PROPERTY;
        if (nblock) *nblock = b.blocks;
        if (type) *type = b.type;
        if (rowBlocks) std::copy(b.rowBlock.begin(), b.rowBlock.end(), rowBlocks);
        if (colBlocks) std::copy(b.colBlock.begin(), b.colBlock.end(), colBlocks);
        return ZS_OK;
    });
}
