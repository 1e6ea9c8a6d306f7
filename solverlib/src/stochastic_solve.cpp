// The scenario tree of a stochastic program, its deterministic equivalent, and the solve
// that spreads the equivalent's solution back over the scenarios.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "solverlib/include/zumra.h"
#include "solverlib/src/correlated_sampling.h"
#include "solverlib/src/environment.h"
#include "solverlib/src/solution.h"
#include "solverlib/src/stochastic.h"
#include "solverlib/src/tape.h"

namespace zumra::stoc {

namespace {

// Larger trees are refused rather than built.
constexpr std::size_t kMaxNodes = 2000000;

// One joint outcome of a stage: a probability conditional on reaching the stage, and pairs of
// random parameter index and value. The pair list grows as further distributions of the same stage
// are combined, so one outcome can mix parameters of several blocks.
struct Outcome {
    double probability = 1.0;
    std::vector<std::pair<std::int32_t, double>> values;
};

std::int32_t stageOfColumn(const StocModel& sp, std::int32_t j) { return columnStage(sp, j); }

// Walks an instruction list opcode by opcode, stepping over operand words so an operand is not
// mistaken for an opcode. For PUSHVAR 3 PUSHNUM 0 MULTIPLY, f sees w = 0, 2 and 4. A negative
// operand count is taken as 0, so the walk moves on by at least one word and ends. A truncated
// last instruction is still reported, so f must check w + 1 against the size before reading an
// operand.
template <class F>
void eachInstruction(std::span<const std::int32_t> code, F&& f) {
    for (std::size_t w = 0; w < code.size();) {
        const std::int32_t op = code[w];
        const std::size_t n = static_cast<std::size_t>(std::max(operandWords(op), 0));
        f(op, w);
        w += 1 + n;
    }
}

}  // namespace

// The same walk, which also hands f the operand count n. That count comes from the opcode and not
// from the words left, so a callback that copies operands must stop at the end of the list.
template <class F>
void eachInstructionOf(std::span<const std::int32_t> code, F&& f) {
    for (std::size_t w = 0; w < code.size();) {
        const std::int32_t op = code[w];
        const std::int32_t n = std::max(operandWords(op), 0);
        f(op, w, n);
        w += 1 + static_cast<std::size_t>(n);
    }
}

namespace {

// In both opcodes the first operand word is the column index, which is what the callers read at w
// + 1.
bool pushesColumn(std::int32_t op) { return op == code::PUSHVAR || op == code::PUSHVAR2; }

// n uniform numbers of (0, 1) from a seeded stream.
std::int32_t uniforms(std::int32_t seed, std::int32_t n, std::vector<double>& out) {
    // Each call makes its own sampler, so the numbers depend on the seed passed in and not on
    // earlier draws. The rc chain skips the remaining steps after the first failure but still
    // reaches the delete, so the sampler is released either way.
    std::int32_t err = 0;
    ZSsampler s = ZSsampCreate(0, ZS_DIST_UNIFORM, &err);
    if (s == 0) return err != 0 ? err : ZS_ERR_NOT_AVAILABLE;
    out.assign(static_cast<std::size_t>(n), 0.0);
    std::int32_t rc = ZSsampSetDistrParam(s, 0, 0.0);
    if (rc == 0) rc = ZSsampSetDistrParam(s, 1, 1.0);
    if (rc == 0) rc = ZSsampSetSeed(s, seed);
    if (rc == 0) rc = ZSsampGenerate(s, ZS_SAMP_MONTECARLO, n, out.data());
    ZSsampDelete(&s);
    return rc;
}

// Draws n values of a parametric distribution, following the same create, set, seed, generate and
// delete steps as uniforms(). On an error out may hold zeros, so callers test the return code
// before using it.
std::int32_t draws(const Distribution& d, std::int32_t seed, std::int32_t n,
                   std::vector<double>& out) {
    std::int32_t err = 0;
    ZSsampler s = ZSsampCreate(0, d.type, &err);
    if (s == 0) return err != 0 ? err : ZS_ERR_NOT_AVAILABLE;
    out.assign(static_cast<std::size_t>(n), 0.0);
    std::int32_t rc = 0;
    // At most three arguments are passed, in the order they were stored; the first one the sampler
    // rejects ends the loop and becomes the result.
    for (std::size_t k = 0; k < d.args.size() && k < 3 && rc == 0; ++k)
        rc = ZSsampSetDistrParam(s, static_cast<std::int32_t>(k), d.args[k]);
    if (rc == 0) rc = ZSsampSetSeed(s, seed);
    if (rc == 0) rc = ZSsampGenerate(s, ZS_SAMP_MONTECARLO, n, out.data());
    ZSsampDelete(&s);
    return rc;
}

// The outcomes of one stage.
std::int32_t stageOutcomes(const StocModel& sp, std::int32_t stage, std::int32_t seed,
                           std::int32_t defaultSize, std::vector<Outcome>& out) {
    // A block belongs to the stage of its first parameter, and blocks without parameters are
    // ignored. The pointers refer to sp.distributions, which must not change while they are in
    // use.
    std::vector<const Distribution*> here;
    for (const Distribution& d : sp.distributions)
        if (!d.params.empty() && sp.parStage[static_cast<std::size_t>(d.params[0])] == stage)
            here.push_back(&d);
    // One empty outcome of probability 1 is the neutral start for the product below. It is also
    // the answer for a stage without distributions: buildTree then hangs a single child under each
    // parent, so a path still has a node at that stage.
    out.assign(1, Outcome{});
    if (here.empty()) return ZS_OK;
    const bool allDiscrete =
        std::all_of(here.begin(), here.end(), [](const Distribution* d) { return d->discrete; });
    const std::int32_t given = sp.sampleSizes.size() > static_cast<std::size_t>(stage)
                                   ? sp.sampleSizes[static_cast<std::size_t>(stage)]
                                   : 0;
    // Correlated parameters are sampled even where every distribution is discrete.
    const bool enumerate = allDiscrete && !stageHasCorrelations(sp, stage);
    // A size of 0 means enumerate. A positive sample size given for the stage wins even when all
    // blocks are discrete; without one, parametric or correlated stages take defaultSize, raised
    // to at least 1. So an all-discrete, uncorrelated stage with no given size yields 0, and a
    // parametric one with defaultSize 2 yields two draws.
    const std::int32_t size = given > 0 ? given : (enumerate ? 0 : std::max(defaultSize, 1));
    if (size == 0) {
        // Builds the product of the blocks one block at a time. Blocks of two and three outcomes
        // give six, and joining probabilities 0.4 and 0.5 gives 0.2, so the blocks are treated as
        // independent of one another. Outcomes with zero probability are left out and add no
        // branches to the tree.
        for (const Distribution* d : here) {
            std::vector<Outcome> next;
            const std::size_t np = d->params.size();
            for (const Outcome& o : out) {
                for (std::size_t k = 0; k < d->probs.size(); ++k) {
                    if (d->probs[k] <= 0) continue;
                    Outcome e = o;
                    e.probability *= d->probs[k];
                    for (std::size_t i = 0; i < np; ++i)
                        e.values.emplace_back(d->params[i], d->values[k * np + i]);
                    next.push_back(std::move(e));
                }
                // Tested after each partial outcome is expanded, so an oversized product stops
                // early and does not first grow to its full length.
                if (next.size() > kMaxNodes) return ZS_ERR_NOT_AVAILABLE;
            }
            out = std::move(next);
        }
        return ZS_OK;
    }
    out.assign(static_cast<std::size_t>(size), Outcome{1.0 / size, {}});
    // Counted up before use, so the first block is 1. With seed 1031, stage 2 and block 1 the
    // stream seed is 1031 + 15838 + 104729 = 121598. Reordering the distributions of a stage
    // changes which stream each one gets, and so the sampled tree.
    std::int32_t block = 0;
    for (const Distribution* d : here) {
        // Each distribution of each stage has a stream of its own.
        const std::int32_t s = seed + 7919 * stage + 104729 * ++block;
        std::vector<double> v;
        if (d->discrete) {
            if (const std::int32_t rc = uniforms(s, size, v); rc != 0) return rc;
            const std::size_t np = d->params.size();
            for (std::int32_t k = 0; k < size; ++k) {
                // Inverts the cumulative distribution: with probabilities 0.2, 0.5 and 0.3, a draw
                // of 0.65 passes 0.2 and stops at 0.7, choosing outcome 1. The last outcome is the
                // default because the sum can round to slightly below 1 and leave a draw above it.
                double cum = 0;
                std::size_t pick = d->probs.size() - 1;
                for (std::size_t q = 0; q < d->probs.size(); ++q) {
                    cum += d->probs[q];
                    if (v[static_cast<std::size_t>(k)] < cum) {
                        pick = q;
                        break;
                    }
                }
                for (std::size_t i = 0; i < np; ++i)
                    out[static_cast<std::size_t>(k)].values.emplace_back(d->params[i],
                                                                        d->values[pick * np + i]);
            }
        } else {
            if (const std::int32_t rc = draws(*d, s, size, v); rc != 0) return rc;
            for (std::int32_t k = 0; k < size; ++k)
                out[static_cast<std::size_t>(k)].values.emplace_back(d->params[0], v[static_cast<std::size_t>(k)]);
        }
    }
    // These pointers reach into the elements of out, so out must not be resized or reassigned from
    // here until correlateSamples has returned.
    std::vector<std::vector<std::pair<std::int32_t, double>>*> lists;
    lists.reserve(out.size());
    for (Outcome& o : out) lists.push_back(&o.values);
    // The seed here equals that of a block numbered 0, a number the loop above does not use, so
    // this step does not share a seed with the draws of its own stage.
    return correlateSamples(sp, stage, seed + 7919 * stage, lists);
}

// The value of every random parameter at every node, along its path.
std::vector<std::vector<double>> pathValues(const Tree& tree, std::int32_t nparams) {
    // Each node starts from a copy of its parent's values and overwrites those of its own stage.
    // This works in one pass because parents come before children in tree.nodes. Parameters not
    // yet revealed on the path read as 0.
    std::vector<std::vector<double>> v(tree.nodes.size());
    for (std::size_t n = 0; n < tree.nodes.size(); ++n) {
        const Node& node = tree.nodes[n];
        v[n] = node.parent >= 0 ? v[static_cast<std::size_t>(node.parent)]
                                : std::vector<double>(static_cast<std::size_t>(nparams), 0.0);
        for (const auto& [p, x] : node.values)
            if (p >= 0 && p < nparams) v[n][static_cast<std::size_t>(p)] = x;
    }
    return v;
}

}  // namespace

// A column beyond the end of varStage falls to the last stage: with three stages and a table of
// four columns, column 6 gets stage 2.
std::int32_t columnStage(const StocModel& sp, std::int32_t j) {
    return j >= 0 && j < static_cast<std::int32_t>(sp.varStage.size())
               ? sp.varStage[static_cast<std::size_t>(j)]
               : sp.numStages - 1;
}

std::vector<std::int32_t> rowStages(const Model& model, const StocModel& sp) {
    // The loaded stage is only a lower bound. A row cannot be placed at a node before everything
    // it uses is known, because buildEquivalent looks up its columns among the ancestors of that
    // node. A row loaded at stage 0 that uses a stage-2 column therefore moves to stage 2.
    const std::int32_t n = model.store.numRows();
    std::vector<std::int32_t> st(static_cast<std::size_t>(n), 0);
    for (std::int32_t i = 0; i < n; ++i) {
        std::int32_t s = i < static_cast<std::int32_t>(sp.conStage.size())
                             ? sp.conStage[static_cast<std::size_t>(i)]
                             : 0;
        const auto code = model.store.rows[static_cast<std::size_t>(i)].code.words();
        eachInstruction(code, [&](std::int32_t op, std::size_t w) {
            if (w + 1 >= code.size()) return;
            const std::int32_t operand = code[w + 1];
            if (pushesColumn(op)) s = std::max(s, stageOfColumn(sp, operand));
            if (op == code::PUSHRNDV && operand >= 0 &&
                operand < static_cast<std::int32_t>(sp.parStage.size()))
                s = std::max(s, sp.parStage[static_cast<std::size_t>(operand)]);
        });
        // The cap at the last stage keeps a row on a level of the tree even when a loaded stage
        // number is larger; the inner max covers a program with no stages set.
        st[static_cast<std::size_t>(i)] = std::min(s, std::max(sp.numStages - 1, 0));
    }
    return st;
}

std::int32_t buildTree(const StocModel& sp, std::int32_t seed, std::int32_t defaultSize,
                       Tree& tree) {
    tree = Tree{};
    const std::int32_t nparams = static_cast<std::int32_t>(sp.parStage.size());
    // Each random parameter must be governed by exactly one distribution. Two would give it two
    // values in one outcome, and none would leave it without a value, so both cases are refused
    // before any node is made.
    std::vector<bool> governed(static_cast<std::size_t>(nparams), false);
    for (const Distribution& d : sp.distributions)
        for (std::int32_t p : d.params) {
            if (governed[static_cast<std::size_t>(p)]) return ZS_ERR_INVALID_ARGUMENT;
            governed[static_cast<std::size_t>(p)] = true;
        }
    // A random parameter without a distribution has no outcomes to take.
    if (std::find(governed.begin(), governed.end(), false) != governed.end())
        return ZS_ERR_NOT_LOADED;
    // The root is node 0 with the defaults of Node: stage 0, no parent, probability 1. The rest of
    // the code relies on that index and on the upward walk ending at parent -1.
    tree.nodes.push_back(Node{});
    std::vector<std::int32_t> level = {0};
    // A single-stage program with random parameters (a chance-constrained one): each
    // outcome of stage 0 is a scenario under the root, the columns stay the root's.
    if (sp.numStages == 1 &&
        std::find(sp.parStage.begin(), sp.parStage.end(), 0) != sp.parStage.end()) {
        std::vector<Outcome> outcomes;
        if (const std::int32_t rc = stageOutcomes(sp, 0, seed, defaultSize, outcomes); rc != 0)
            return rc;
        level.clear();
        for (const Outcome& o : outcomes) {
            Node n;
            n.parent = 0;
            n.probability = o.probability;
            n.values = o.values;
            level.push_back(static_cast<std::int32_t>(tree.nodes.size()));
            tree.nodes.push_back(std::move(n));
        }
    }
    // Grows the tree a level at a time. The outcomes of a stage are computed once and repeated
    // under each parent, so what happens at a stage does not depend on the path before it. Stages
    // with three and then four outcomes give 1 + 3 + 12 = 16 nodes and 12 leaves, with the last
    // stage varying fastest in scenario order.
    for (std::int32_t s = 1; s < sp.numStages; ++s) {
        std::vector<Outcome> outcomes;
        if (const std::int32_t rc = stageOutcomes(sp, s, seed, defaultSize, outcomes); rc != 0)
            return rc;
        // Checked before the reserve and the inner loops, so a tree over the limit costs no memory
        // for the refused level.
        if (level.size() * outcomes.size() + tree.nodes.size() > kMaxNodes) return ZS_ERR_NOT_AVAILABLE;
        std::vector<std::int32_t> next;
        next.reserve(level.size() * outcomes.size());
        for (std::int32_t parent : level) {
            for (const Outcome& o : outcomes) {
                Node n;
                n.stage = s;
                n.parent = parent;
                // Multiplying down the path makes the stored probability unconditional: an outcome
                // of 0.5 under a node of 0.4 is stored as 0.2.
                n.probability = tree.nodes[static_cast<std::size_t>(parent)].probability * o.probability;
                n.values = o.values;
                next.push_back(static_cast<std::int32_t>(tree.nodes.size()));
                tree.nodes.push_back(std::move(n));
            }
        }
        level = std::move(next);
    }
    // Leaves are set as the very last step. After a failure the tree may hold nodes but has no
    // leaves, which is how scenarioCount and ZSgetScenarioModel recognise that it must be built.
    tree.leaves = std::move(level);
    return ZS_OK;
}

std::int32_t buildEquivalent(const Model& core, const StocModel& sp, const Tree& tree,
                             std::span<const std::int32_t> leaves, ZSmodel target,
                             Equivalent& eq, std::span<const double> fixStageZero) {
    const ModelStore& st = core.store;
    const std::int32_t ncols = st.numColumns(), nrows = st.numRows();
    const std::int32_t nparams = static_cast<std::int32_t>(sp.parStage.size());
    const std::size_t nnodes = tree.nodes.size();
    // Marks the chosen leaves and their ancestors. The climb stops at the first node already
    // marked, since everything above it was marked by an earlier leaf. With one leaf this leaves a
    // single path, and the equivalent becomes that scenario's own program.
    std::vector<bool> used(nnodes, false);
    for (std::int32_t leaf : leaves)
        for (std::int32_t n = leaf; n >= 0 && !used[static_cast<std::size_t>(n)];
             n = tree.nodes[static_cast<std::size_t>(n)].parent)
            used[static_cast<std::size_t>(n)] = true;
    const std::vector<std::int32_t> rstage = rowStages(core, sp);
    const std::vector<std::vector<double>> values = pathValues(tree, nparams);

    eq = Equivalent{};
    eq.colOf.assign(nnodes, {});
    eq.rowOf.assign(nnodes, {});
    std::vector<double> lower, upper;
    std::vector<char> vtype;
    // All columns are numbered before any row is written, because a row refers to columns held by
    // earlier nodes on its path. Scenarios that share a node share its column copies, which is
    // what forces them to take the same decision until their paths part.
    for (std::size_t n = 0; n < nnodes; ++n) {
        if (!used[n]) continue;
        eq.colOf[n].assign(static_cast<std::size_t>(ncols), -1);
        for (std::int32_t j = 0; j < ncols; ++j) {
            if (stageOfColumn(sp, j) != tree.nodes[n].stage) continue;
            eq.colOf[n][static_cast<std::size_t>(j)] = eq.columns++;
            // Equal bounds fix a column. Columns of later stages keep their core bounds, so their
            // entries in fixStageZero are ignored.
            if (tree.nodes[n].stage == 0 && static_cast<std::size_t>(j) < fixStageZero.size()) {
                lower.push_back(fixStageZero[static_cast<std::size_t>(j)]);
                upper.push_back(fixStageZero[static_cast<std::size_t>(j)]);
            } else {
                lower.push_back(st.lower[static_cast<std::size_t>(j)]);
                upper.push_back(st.upper[static_cast<std::size_t>(j)]);
            }
            vtype.push_back(st.type[static_cast<std::size_t>(j)]);
        }
    }
    // Starting from the core's constants keeps the PUSHNUM indexes in copied code valid; parameter
    // values and weights are appended behind them.
    std::vector<double> numbers = st.numbers;
    std::vector<std::int32_t> code, begin, length;
    std::vector<char> ctype;
    bool ok = true;
    // Appends one core list as the node's: columns of the node's path, random parameters
    // as constants.
    auto emit = [&](std::span<const std::int32_t> src, std::int32_t node, bool markers) {
        // Rewrites one core list for the given node. Columns become their copy at the right
        // ancestor, a random parameter becomes a constant, and other instructions are copied
        // unchanged. Bad references clear ok, and the walk goes on, since the result is then not
        // loaded.
        eachInstruction(src, [&](std::int32_t op, std::size_t w) {
            const std::int32_t n = std::max(operandWords(op), 0);
            if (op == code::MARKER && !markers) return;
            // Instructions without operands, and a last one cut short by the end of the list, are
            // copied with whatever words remain.
            if (n == 0 || w + 1 >= src.size()) {
                code.push_back(op);
                for (std::int32_t k = 1; k <= n && w + static_cast<std::size_t>(k) < src.size(); ++k)
                    code.push_back(src[w + static_cast<std::size_t>(k)]);
                return;
            }
            const std::int32_t operand = src[w + 1];
            if (pushesColumn(op)) {
                if (operand < 0 || operand >= ncols) {
                    ok = false;
                    return;
                }
                // The copy to use is the one held by the ancestor at the column's own stage. A
                // scenario's stage-2 row that uses a stage-0 column thus refers to the root's
                // copy, and one that uses a stage-2 column refers to the copy at its own node.
                const std::int32_t a = tree.ancestor(node, stageOfColumn(sp, operand));
                const std::int32_t col =
                    a >= 0 && !eq.colOf[static_cast<std::size_t>(a)].empty()
                        ? eq.colOf[static_cast<std::size_t>(a)][static_cast<std::size_t>(operand)]
                        : -1;
                // No copy exists when the column belongs to a later stage than the node or the
                // ancestor was not marked. The -1 written below does not reach the solver, because
                // the ok test returns before loading.
                if (col < 0) ok = false;
                code.push_back(code::PUSHVAR);
                code.push_back(col);
            } else if (op == code::PUSHRNDV) {
                if (operand < 0 || operand >= nparams) {
                    ok = false;
                    return;
                }
                // A new constant is added for each use, so the same parameter at different nodes
                // can hold different values.
                code.push_back(code::PUSHNUM);
                code.push_back(static_cast<std::int32_t>(numbers.size()));
                numbers.push_back(values[static_cast<std::size_t>(node)][static_cast<std::size_t>(operand)]);
            } else {
                code.push_back(op);
                for (std::int32_t k = 1; k <= n; ++k) code.push_back(src[w + static_cast<std::size_t>(k)]);
            }
        });
    };
    // Each row is written once per used node of its stage, not once per scenario. The begin and
    // length entries are pushed in the same order as rowOf numbers the rows, so rowOf can later be
    // used to index the dual values.
    for (std::size_t n = 0; n < nnodes; ++n) {
        if (!used[n]) continue;
        eq.rowOf[n].assign(static_cast<std::size_t>(nrows), -1);
        for (std::int32_t i = 0; i < nrows; ++i) {
            if (rstage[static_cast<std::size_t>(i)] != tree.nodes[n].stage) continue;
            const Row& row = st.rows[static_cast<std::size_t>(i)];
            begin.push_back(static_cast<std::int32_t>(code.size()));
            emit(row.code.words(), static_cast<std::int32_t>(n), true);
            length.push_back(static_cast<std::int32_t>(code.size()) - begin.back());
            ctype.push_back(row.type);
            eq.rowOf[n][static_cast<std::size_t>(i)] = eq.rows++;
        }
    }
    const std::int32_t nobjs = st.hasObjective ? 1 : 0;
    std::int32_t objBegin = static_cast<std::int32_t>(code.size()), objLength = 0;
    // The objective is written out in full for each leaf and weighted. Terms of shared columns
    // repeat, but the weights sum to 1: a root cost of 4 under leaves of 0.3 and 0.7 gives 1.2 +
    // 2.8 = 4.
    if (nobjs == 1) {
        double total = 0;
        for (std::int32_t leaf : leaves) total += tree.nodes[static_cast<std::size_t>(leaf)].probability;
        // The copies share one marker, at the front of the sum.
        const auto oc = st.objective.code.words();
        if (oc.size() >= 2 && oc[0] == code::MARKER) {
            code.push_back(oc[0]);
            code.push_back(oc[1]);
        }
        bool first = true;
        for (std::int32_t leaf : leaves) {
            // Renormalising gives a single scenario weight 1 whatever its probability, so a model
            // over one leaf of 0.25 has that scenario's plain objective. When the chosen leaves
            // have no probability at all, they count equally.
            const double w = total > 0 ? tree.nodes[static_cast<std::size_t>(leaf)].probability / total
                                       : 1.0 / static_cast<double>(leaves.size());
            emit(oc, leaf, false);
            code.push_back(code::PUSHNUM);
            code.push_back(static_cast<std::int32_t>(numbers.size()));
            numbers.push_back(w);
            code.push_back(code::MULTIPLY);
            // The lists are postfix, so the first term stays on the stack and each later one is
            // followed by a PLUS: f1 0.3 * f2 0.7 * +.
            if (!first) code.push_back(code::PLUS);
            first = false;
        }
        objLength = static_cast<std::int32_t>(code.size()) - objBegin;
    }
    if (!ok) return ZS_ERR_MALFORMED_INSTRUCTIONS;
    // Padding, so that the load call gets at least one constant and one code word, and not the
    // pointer of an empty vector. The objective offsets were taken earlier and are unaffected.
    if (numbers.empty()) numbers.push_back(0.0);
    if (code.empty()) code.push_back(code::NOOP);
    const std::int32_t sense = st.objSense;
    return ZSloadNLPCode(target, eq.rows, nobjs, eq.columns, static_cast<std::int32_t>(numbers.size()),
                         &sense, ctype.data(), vtype.data(), code.data(),
                         static_cast<std::int32_t>(code.size()), nullptr, numbers.data(), nullptr,
                         &objBegin, &objLength, begin.data(), length.data(), lower.data(),
                         upper.data());
}

}  // namespace zumra::stoc

namespace {

using zumra::Model;
using zumra::stoc::StocModel;

std::int32_t stocIntParam(const Model& m, std::int32_t code, std::int32_t fallback) {
    // The stored parameter is a double, and the cast drops its fraction, so 2.9 is read as 2. The
    // fallback applies when get reports no value.
    double v = 0;
    return m.stocParams.get(code, v) ? static_cast<std::int32_t>(v) : fallback;
}

// A new model on the core's environment holding the equivalent over `leaves`.
ZSmodel equivalentModel(Model& core, StocModel& sp, std::span<const std::int32_t> leaves,
                        zumra::stoc::Equivalent& eq, std::int32_t& rc,
                        const zumra::stoc::Tree* tree = nullptr,
                        std::span<const double> fixStageZero = {}) {
    ZSmodel h = ZScreateModel(core.env ? core.env->handle : 0, &rc);
    if (h == 0 || rc != 0) {
        if (rc == 0) rc = ZS_ERR_NO_MEMORY;
        return 0;
    }
    // A null tree means the one in sp. On success the caller owns the returned handle and must
    // delete it or pass it on; when building fails the new model is deleted here and rc tells why.
    rc = zumra::stoc::buildEquivalent(core, sp, tree != nullptr ? *tree : sp.tree, leaves, h, eq,
                                      fixStageZero);
    if (rc != 0) ZSdeleteModel(&h);
    return rc == 0 ? h : 0;
}

// Replaces sp.tree, so indexes of nodes or leaves taken from the old tree are no longer valid
// afterwards. Without set parameters the seed is 1031 and sampled stages get two draws.
std::int32_t freshTree(Model& m, StocModel& sp) {
    return zumra::stoc::buildTree(sp, stocIntParam(m, ZS_SPARAM_SEED, 1031),
                                  stocIntParam(m, ZS_SPARAM_SAMPLE_SIZE, 2), sp.tree);
}

// One column of a type other than 'C' is enough to send the program to ZSsolveMIP, and then there
// are no duals to report.
bool discreteModel(const Model& m) {
    return std::any_of(m.store.type.begin(), m.store.type.end(), [](char t) { return t != 'C'; });
}

// The statuses under which a point is read back from the solver. Feasible and near-optimal count
// too, so a solve stopped by a limit can still deliver scenario results.
bool goodStatus(std::int32_t s) {
    return s == ZS_STATUS_OPTIMAL || s == ZS_STATUS_BASIC_OPTIMAL || s == ZS_STATUS_FEASIBLE ||
           s == ZS_STATUS_LOCAL_OPTIMAL || s == ZS_STATUS_NEAR_OPTIMAL;
}

// Values of every core row and of the objective at a scenario's point.
void scenarioRows(const Model& m, zumra::stoc::ScenarioResult& r) {
    // Works on the core model and not on the equivalent: r.primal is in core column order and the
    // random parameters are supplied through the hooks. Both r.outcomes and r.primal must
    // therefore be filled before the call.
    const auto& st = m.store;
    zumra::EvalHooks hooks;
    hooks.randomValues = r.outcomes;
    r.slacks.assign(static_cast<std::size_t>(st.numRows()), 0.0);
    for (std::int32_t i = 0; i < st.numRows(); ++i) {
        const auto& row = st.rows[static_cast<std::size_t>(i)];
        zumra::TapeStatus ts = zumra::TapeStatus::Ok;
        std::int32_t bad = 0;
        const zumra::Tape t = zumra::Tape::compile(row.code.words(), st.numbers, ts, bad);
        double v = 0;
        // A row that does not compile or evaluate keeps slack 0, and the objective below is
        // treated in the same way.
        if (ts == zumra::TapeStatus::Ok && t.evaluate(r.primal, v, &hooks) == zumra::TapeStatus::Ok)
            r.slacks[static_cast<std::size_t>(i)] = zumra::slackOf(row.type, v);
    }
    r.objective = 0;
    if (st.hasObjective) {
        zumra::TapeStatus ts = zumra::TapeStatus::Ok;
        std::int32_t bad = 0;
        const zumra::Tape t = zumra::Tape::compile(st.objective.code.words(), st.numbers, ts, bad);
        double v = 0;
        if (ts == zumra::TapeStatus::Ok && t.evaluate(r.primal, v, &hooks) == zumra::TapeStatus::Ok)
            r.objective = v;
    }
}

// The core model answers the ordinary solution calls with scenario 1 and the expected value.
void publish(Model& m, const StocModel& sp, bool integer) {
    // Replaces the result of one kind, integer or continuous, and points last at it; the other
    // kind's stored result stays as it was. When scenario 1 has no primal values, the status and
    // expected value are still published, but no point is.
    zumra::Solution& sol = zumra::solutionOf(m);
    const zumra::stoc::ScenarioResult* first = sp.scenarios.empty() ? nullptr : &sp.scenarios[0];
    const bool have = first != nullptr && !first->primal.empty();
    if (integer) {
        sol.mip = zumra::IntegerResult{};
        sol.mip.solved = true;
        sol.mip.status = sp.status;
        sol.mip.hasSolution = have;
        sol.mip.objective = sol.mip.bound = sp.expected;
        if (have) {
            sol.mip.primal = first->primal;
            sol.mip.slacks = first->slacks;
        }
        sol.last = zumra::Solution::Last::Integer;
    } else {
        sol.lp = zumra::ContinuousResult{};
        sol.lp.solved = true;
        sol.lp.status = sp.status;
        sol.lp.objective = sol.lp.dualObjective = sp.expected;
        if (have) {
            sol.lp.primal = first->primal;
            sol.lp.slacks = first->slacks;
            // Zeros of matching length stand in when the solve gave no duals, so the published
            // vectors keep the sizes of the rows and columns.
            sol.lp.dual = first->hasDuals ? first->dual
                                          : std::vector<double>(first->slacks.size(), 0.0);
            sol.lp.reducedCosts = first->hasDuals ? first->reducedCosts
                                                  : std::vector<double>(first->primal.size(), 0.0);
        }
        sol.last = zumra::Solution::Last::Continuous;
    }
}

// Marks a measure without a value. NaN compares unequal even to itself, so it has to be tested
// with std::isnan and not with ==.
constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

// Solves a derived model; its objective, or NaN without a solution. x, when given,
// receives its column values.
double solvedObjective(ZSmodel h, bool integer, std::int32_t& status, std::vector<double>* x,
                       std::int32_t columns) {
    // The status is passed back even when the result is NaN, and callers depend on that:
    // failingScenario reads nothing else, and measure tells an unbounded scenario from other
    // failures by it.
    status = ZS_STATUS_UNKNOWN;
    const std::int32_t rc = integer ? ZSsolveMIP(h, &status) : ZSoptimize(h, 0, &status);
    // Stopping at an iteration or time limit is not a failure in itself; what counts is whether
    // the status still promises a usable point.
    if ((rc != 0 && rc != ZS_ERR_ITERATION_LIMIT && rc != ZS_ERR_TIME_LIMIT) || !goodStatus(status))
        return kNoValue;
    double obj = 0;
    if (ZSgetObjective(h, &obj) != 0) return kNoValue;
    if (x != nullptr) {
        // At least one element is kept so that data() points at real storage even for a model
        // without columns.
        x->assign(static_cast<std::size_t>(std::max(columns, 1)), 0.0);
        if ((integer ? ZSgetMIPSolution(h, x->data()) : ZSgetPrimalSolution(h, x->data())) != 0)
            return kNoValue;
    }
    return obj;
}

// A one-path tree with every random parameter at its mean over the scenarios.
zumra::stoc::Tree meanTree(const StocModel& sp) {
    // Averages over the leaves of the tree in use, so a sampled tree gives the mean of its draws
    // and not that of the distribution. A parameter worth 10 with probability 0.25 and 30 with
    // 0.75 gets 2.5 + 22.5 = 25.
    const std::size_t nparams = sp.parStage.size();
    std::vector<double> mean(nparams, 0.0);
    for (std::size_t k = 0; k < sp.tree.leaves.size(); ++k) {
        const double p = sp.tree.nodes[static_cast<std::size_t>(sp.tree.leaves[k])].probability;
        const std::vector<double> v =
            sp.tree.outcomes(static_cast<std::int32_t>(k), static_cast<std::int32_t>(nparams));
        for (std::size_t q = 0; q < nparams; ++q) mean[q] += p * v[q];
    }
    zumra::stoc::Tree t;
    t.nodes.push_back(zumra::stoc::Node{});
    for (std::int32_t s = 1; s < sp.numStages; ++s) {
        // With a single node per stage the node index equals the stage, so the parent is s - 1 and
        // the leaf is the last node. The probabilities stay at their default of 1.
        zumra::stoc::Node n;
        n.stage = s;
        n.parent = s - 1;
        for (std::size_t q = 0; q < nparams; ++q)
            if (sp.parStage[q] == s) n.values.emplace_back(static_cast<std::int32_t>(q), mean[q]);
        t.nodes.push_back(std::move(n));
    }
    t.leaves = {static_cast<std::int32_t>(t.nodes.size()) - 1};
    return t;
}

// The first scenario that is infeasible or unbounded on its own; -1 when none is.
std::int32_t failingScenario(Model& m, StocModel& sp, bool integer) {
    // Solves the scenarios one at a time in leaf order, so the result is an index into the
    // scenarios and not a node number. It can be -1 even though the whole program is infeasible,
    // when each scenario has a solution alone but no shared early decisions suit them all.
    for (std::size_t k = 0; k < sp.tree.leaves.size(); ++k) {
        zumra::stoc::Equivalent eq;
        std::int32_t rc = 0, st = ZS_STATUS_UNKNOWN;
        const std::int32_t one[1] = {sp.tree.leaves[k]};
        ZSmodel h = equivalentModel(m, sp, one, eq, rc);
        if (h == 0) return -1;
        solvedObjective(h, integer, st, nullptr, eq.columns);
        ZSdeleteModel(&h);
        if (st == ZS_STATUS_INFEASIBLE || st == ZS_STATUS_UNBOUNDED ||
            st == ZS_STATUS_INFEASIBLE_OR_UNBOUNDED)
            return static_cast<std::int32_t>(k);
    }
    return -1;
}

// The wait-and-see objective, the mean-value program's and that of its stage-0 policy.
void measure(Model& m, StocModel& sp, bool integer) {
    // Set first because the early returns below leave the measures not yet reached untouched, and
    // those must read as NaN and not as a previous solve's figures.
    sp.waitAndSee = sp.meanValue = sp.meanPolicy = kNoValue;
    sp.waitAndSeeStatus = ZS_STATUS_UNKNOWN;
    // Gives infinity the right sign: an unbounded minimisation has value minus infinity, an
    // unbounded maximisation plus infinity.
    const double sense = m.store.objSense == ZS_MAX ? -1.0 : 1.0;
    double ws = 0;
    std::int32_t wsStatus = ZS_STATUS_OPTIMAL;
    for (const std::int32_t leaf : sp.tree.leaves) {
        // Each leaf alone forms a program whose decisions, those of stage 0 included, are free to
        // differ from the other scenarios'. This is what makes the weighted sum the wait-and-see
        // value.
        zumra::stoc::Equivalent eq;
        std::int32_t rc = 0, st = ZS_STATUS_UNKNOWN;
        const std::int32_t one[1] = {leaf};
        ZSmodel h = equivalentModel(m, sp, one, eq, rc);
        if (h == 0) return;
        const double v = solvedObjective(h, integer, st, nullptr, eq.columns);
        ZSdeleteModel(&h);
        // Has to come before the NaN test, because solvedObjective also returns NaN for an
        // unbounded model and the case would otherwise be reported as having no value.
        if (st == ZS_STATUS_UNBOUNDED) {
            // One unbounded scenario makes the whole wait-and-see value unbounded.
            wsStatus = st;
            ws = -sense * std::numeric_limits<double>::infinity();
            break;
        }
        if (std::isnan(v)) {
            wsStatus = st;
            ws = kNoValue;
            break;
        }
        // The one-leaf programs carry weight 1, so the scenario's probability is applied here and
        // only here.
        ws += sp.tree.nodes[static_cast<std::size_t>(leaf)].probability * v;
    }
    sp.waitAndSee = ws;
    sp.waitAndSeeStatus = wsStatus;

    // The mean-value program is the equivalent over a one-path tree, so the same builder serves;
    // its stage-0 solution is then tested against the real scenarios.
    const zumra::stoc::Tree mt = meanTree(sp);
    zumra::stoc::Equivalent meq;
    std::int32_t rc = 0, st = ZS_STATUS_UNKNOWN;
    ZSmodel h = equivalentModel(m, sp, mt.leaves, meq, rc, &mt);
    if (h == 0) return;
    std::vector<double> x;
    sp.meanValue = solvedObjective(h, integer, st, &x, meq.columns);
    ZSdeleteModel(&h);
    if (std::isnan(sp.meanValue)) return;
    const std::int32_t ncols = m.store.numColumns();
    // Translates the solution from the equivalent's numbering back to core columns. Node 0 of the
    // mean tree is its root, so only stage-0 columns have an entry there; the others stay 0, which
    // buildEquivalent does not read.
    std::vector<double> fix(static_cast<std::size_t>(ncols), 0.0);
    for (std::int32_t j = 0; j < ncols; ++j) {
        const std::int32_t c = meq.colOf[0][static_cast<std::size_t>(j)];
        if (c >= 0) fix[static_cast<std::size_t>(j)] = x[static_cast<std::size_t>(c)];
    }
    zumra::stoc::Equivalent feq;
    // Uses the full tree again, with the stage-0 columns fixed. The later stages can still adapt,
    // so this is the expected cost of the mean-value decision. If that decision leaves some
    // scenario without a solution, the measure stays NaN.
    h = equivalentModel(m, sp, sp.tree.leaves, feq, rc, nullptr, fix);
    if (h == 0) return;
    sp.meanPolicy = solvedObjective(h, integer, st, nullptr, feq.columns);
    ZSdeleteModel(&h);
}

// Appends core list `src` with the random parameters at `values` (markers dropped).
void substituted(std::span<const std::int32_t> src, std::span<const double> values,
                 std::vector<std::int32_t>& code, std::vector<double>& numbers) {
    // Unlike emit in buildEquivalent, this leaves column numbers alone, because the chance program
    // holds the core columns once and at their own indexes. A parameter index outside the values
    // gives the constant 0.
    zumra::stoc::eachInstructionOf(src, [&](std::int32_t op, std::size_t w, std::int32_t n) {
        if (op == zumra::code::MARKER) return;
        if (op == zumra::code::PUSHRNDV && w + 1 < src.size()) {
            const std::int32_t p = src[w + 1];
            code.push_back(zumra::code::PUSHNUM);
            code.push_back(static_cast<std::int32_t>(numbers.size()));
            numbers.push_back(p >= 0 && static_cast<std::size_t>(p) < values.size()
                                  ? values[static_cast<std::size_t>(p)]
                                  : 0.0);
            return;
        }
        code.push_back(op);
        for (std::int32_t k = 1; k <= n && w + static_cast<std::size_t>(k) < src.size(); ++k)
            code.push_back(src[w + static_cast<std::size_t>(k)]);
    });
}

// The largest value row `i` takes over the column bounds in a scenario (the smallest with
// `lowest`), from its terms measured at the origin and the unit points; infinity when a
// bound of a column it uses is. Exact for linear rows.
double rowExtreme(const Model& m, std::int32_t i, std::span<const double> outcomes, bool lowest) {
    // Infinity is returned whenever no bound can be worked out, including a row that does not
    // compile or evaluate. The caller then puts its fallback constant in place of it.
    const auto& st = m.store;
    const auto& row = st.rows[static_cast<std::size_t>(i)];
    zumra::TapeStatus ts = zumra::TapeStatus::Ok;
    std::int32_t bad = 0;
    const zumra::Tape t = zumra::Tape::compile(row.code.words(), st.numbers, ts, bad);
    const double inf = std::numeric_limits<double>::infinity();
    if (ts != zumra::TapeStatus::Ok) return inf;
    zumra::EvalHooks hooks;
    hooks.randomValues = outcomes;
    // With all columns at 0 the row gives its constant part. Setting one column to 1 and
    // subtracting that part gives its coefficient, so each probe must put its column back to 0
    // before the next.
    std::vector<double> x(static_cast<std::size_t>(st.numColumns()), 0.0);
    double base = 0;
    if (t.evaluate(x, base, &hooks) != zumra::TapeStatus::Ok) return inf;
    std::vector<std::int32_t> cols;
    const auto code = row.code.words();
    zumra::stoc::eachInstructionOf(code, [&](std::int32_t op, std::size_t w, std::int32_t) {
        if ((op == zumra::code::PUSHVAR || op == zumra::code::PUSHVAR2) && w + 1 < code.size())
            cols.push_back(code[w + 1]);
    });
    // A column used several times in a row must be counted once, since its probe already measures
    // the combined coefficient.
    std::sort(cols.begin(), cols.end());
    cols.erase(std::unique(cols.begin(), cols.end()), cols.end());
    double total = base;
    for (const std::int32_t j : cols) {
        if (j < 0 || j >= st.numColumns()) return inf;
        x[static_cast<std::size_t>(j)] = 1.0;
        double v = 0;
        const bool ok = t.evaluate(x, v, &hooks) == zumra::TapeStatus::Ok;
        x[static_cast<std::size_t>(j)] = 0.0;
        if (!ok) return inf;
        const double a = v - base;
        if (a == 0) continue;
        const double lo = st.lower[static_cast<std::size_t>(j)], hi = st.upper[static_cast<std::size_t>(j)];
        // A positive coefficient peaks at the upper bound and a negative one at the lower, with
        // the choice reversed for the smallest value. For 2x - 3y - 4 with x in 0..5 and y in
        // 0..2, the largest is -4 + 10 + 0 = 6 and the smallest -4 + 0 - 6 = -10.
        const double pick = (a > 0) != lowest ? hi : lo;
        if (std::fabs(pick) >= ZS_INFINITY) return inf;
        total += a * pick;
    }
    // The smallest value comes back negated: -10 is returned as 10. The callers need the distance
    // the row can fall below zero, and so can use both results directly as a big M.
    return lowest ? -total : total;
}

// How far a row must miss its right-hand side to count as violated in a '<=' set: well
// above the solvers' feasibility tolerance and the 1e-7 the violation report uses.
constexpr double kViolationMargin = 1e-5;

// The chance-constrained program over the scenarios: the columns once; other rows hold as
// they are. A '>=' set (its rows hold with at least the probability): every row once per
// scenario, relaxed by a big M times a binary z that marks the set violated there, and a
// knapsack row keeping the probability of the violated scenarios within 1 - probability.
// A '<=' set (they hold with at most the probability): z marks a scenario whose set must
// be violated, the scenarios marked weigh at least 1 - probability, and a marked scenario
// has one of the set's rows miss its side by kViolationMargin, chosen by a binary per row
// and side.
std::int32_t solveChance(Model& m, StocModel& sp, std::int32_t& status) {
    // Returns 0 or a limit code when there is a status to use, and another code on failure. It
    // fills sp.tree, sp.scenarios, sp.expected and sp.deteqDims; ZSsolveSP clears the old
    // scenarios first, since new ones are appended here.
    status = ZS_STATUS_UNKNOWN;
    if (const std::int32_t rc = freshTree(m, sp); rc != 0) return rc;
    const auto& st = m.store;
    const std::int32_t ncols = st.numColumns(), nrows = st.numRows();
    const std::int32_t nparams = static_cast<std::int32_t>(sp.parStage.size());
    const std::size_t nscen = sp.tree.leaves.size();
    const std::size_t nsets = sp.chance.size();
    // Maps each row to its chance set, with -1 for a row that must hold outright. Sets are checked
    // before any code is written, so a bad sense, an empty set or a row index out of range ends
    // the call early.
    std::vector<std::int32_t> setOf(static_cast<std::size_t>(nrows), -1);
    for (std::size_t c = 0; c < nsets; ++c) {
        if ((sp.chance[c].sense != 'G' && sp.chance[c].sense != 'L') || sp.chance[c].rows.empty())
            return ZS_ERR_NOT_AVAILABLE;
        for (const std::int32_t r : sp.chance[c].rows) {
            if (r < 0 || r >= nrows) return ZS_ERR_INVALID_INDEX;
            setOf[static_cast<std::size_t>(r)] = static_cast<std::int32_t>(c);
        }
    }
    std::vector<std::vector<double>> outcomes(nscen);
    std::vector<double> prob(nscen);
    for (std::size_t k = 0; k < nscen; ++k) {
        outcomes[k] = sp.tree.outcomes(static_cast<std::int32_t>(k), nparams);
        prob[k] = sp.tree.nodes[static_cast<std::size_t>(sp.tree.leaves[k])].probability;
    }
    // The z binaries follow the core columns, grouped by scenario. With 5 core columns and 2 sets,
    // scenario 3 and set 1 use column 5 + 3 * 2 + 1 = 12. The core columns keep their own indexes,
    // so row code can be copied without renumbering.
    const auto zcol = [&](std::size_t k, std::size_t c) {
        return ncols + static_cast<std::int32_t>(k * nsets + c);
    };
    std::int32_t columns = ncols + static_cast<std::int32_t>(nscen * nsets);
    std::vector<double> lower(st.lower.begin(), st.lower.end()), upper(st.upper.begin(), st.upper.end());
    std::vector<char> vtype(st.type.begin(), st.type.end());
    lower.resize(static_cast<std::size_t>(columns), 0.0);
    upper.resize(static_cast<std::size_t>(columns), 1.0);
    vtype.resize(static_cast<std::size_t>(columns), 'B');
    // Returns the index of the new column and then raises the count, so lower, upper, vtype and
    // columns stay in step. These binaries come after the whole z block.
    const auto newBinary = [&] {
        lower.push_back(0.0);
        upper.push_back(1.0);
        vtype.push_back('B');
        return columns++;
    };
    // The row-and-side binaries of each scenario and '<=' set, that its z needs one of.
    std::vector<std::vector<std::int32_t>> misses(nscen * nsets);
    std::vector<double> numbers = st.numbers;
    std::vector<std::int32_t> code, begin, length;
    std::vector<char> ctype;
    // Constants live in a separate pool and the code refers to them by position, so each value is
    // pushed together with its instruction.
    const auto number = [&](double v) {
        code.push_back(zumra::code::PUSHNUM);
        code.push_back(static_cast<std::int32_t>(numbers.size()));
        numbers.push_back(v);
    };
    const auto startRow = [&] { begin.push_back(static_cast<std::int32_t>(code.size())); };
    const auto endRow = [&](char type) {
        length.push_back(static_cast<std::int32_t>(code.size()) - begin.back());
        ctype.push_back(type);
    };
    constexpr double kFallbackM = 1e6;
    for (std::int32_t i = 0; i < nrows; ++i) {
        const auto& row = st.rows[static_cast<std::size_t>(i)];
        const std::int32_t c = setOf[static_cast<std::size_t>(i)];
        if (c < 0) {
            startRow();
            substituted(row.code.words(), outcomes.empty() ? std::span<const double>{} : outcomes[0],
                        code, numbers);
            endRow(row.type);
            continue;
        }
        for (std::size_t k = 0; k < nscen; ++k) {
            if (sp.chance[static_cast<std::size_t>(c)].sense == 'L') {
                // Missing a '<=' side means rising above it, a '>=' side falling below; an
                // equality can miss on either. With w = 0 the row is left free.
                for (const char side : {'L', 'G'}) {
                    if (row.type != 'E' && row.type != side) continue;
                    // For a '<=' side this is how far the row can drop below zero. If it can reach
                    // -10, big is 10 and the new row reads f - (10 + margin) * w + 10 >= 0. With w
                    // = 0 that is f >= -10, which the bounds already imply; with w = 1 it becomes
                    // f >= margin, a real miss.
                    double big = rowExtreme(m, i, outcomes[k], side == 'L');
                    if (!std::isfinite(big)) big = kFallbackM;
                    // A row that cannot go to the satisfied side of zero gives a negative
                    // distance, and 0 is then enough.
                    big = std::max(big, 0.0);
                    const std::int32_t w = newBinary();
                    misses[k * nsets + static_cast<std::size_t>(c)].push_back(w);
                    startRow();
                    substituted(row.code.words(), outcomes[k], code, numbers);
                    code.push_back(zumra::code::PUSHVAR);
                    code.push_back(w);
                    number(big + kViolationMargin);
                    code.push_back(zumra::code::MULTIPLY);
                    code.push_back(side == 'L' ? zumra::code::MINUS : zumra::code::PLUS);
                    number(big);
                    code.push_back(side == 'L' ? zumra::code::PLUS : zumra::code::MINUS);
                    // The type is the reverse of the original side, because the new row demands
                    // the miss and not the limit itself.
                    endRow(side == 'L' ? 'G' : 'L');
                }
                continue;
            }
            // An equality is relaxed on both sides.
            for (const char side : {'L', 'G'}) {
                if (row.type != 'E' && row.type != side) continue;
                // Here big is how far the row can exceed its side. If a '<=' row can reach 6, the
                // relaxed row is f - 6z <= 0: z = 0 keeps the original limit and z = 1 allows all
                // values the bounds permit. A value taken too small would cut off valid points
                // even in a marked scenario.
                double big = rowExtreme(m, i, outcomes[k], side == 'G');
                if (!std::isfinite(big)) big = kFallbackM;
                big = std::max(big, 0.0);
                startRow();
                // The rows of one set share the z of the scenario, so a scenario counts once
                // however many of them fail. This makes the probability a joint one over the set.
                substituted(row.code.words(), outcomes[k], code, numbers);
                code.push_back(zumra::code::PUSHVAR);
                code.push_back(zcol(k, static_cast<std::size_t>(c)));
                number(big);
                code.push_back(zumra::code::MULTIPLY);
                code.push_back(side == 'L' ? zumra::code::MINUS : zumra::code::PLUS);
                endRow(side);
            }
        }
    }
    // One probability row per set, with the sum of prob * z compared to 1 - probability. At 0.75
    // and eight scenarios of 0.125 the budget is 0.25: a '>=' set may mark at most two scenarios,
    // and a '<=' set must mark at least two.
    for (std::size_t c = 0; c < nsets; ++c) {
        startRow();
        for (std::size_t k = 0; k < nscen; ++k) {
            code.push_back(zumra::code::PUSHVAR);
            code.push_back(zcol(k, c));
            number(prob[k]);
            code.push_back(zumra::code::MULTIPLY);
            if (k > 0) code.push_back(zumra::code::PLUS);
        }
        number(1.0 - sp.chance[c].probability);
        code.push_back(zumra::code::MINUS);
        endRow(sp.chance[c].sense == 'L' ? 'G' : 'L');
        if (sp.chance[c].sense != 'L') continue;
        // For a '<=' set, requires the sum of the scenario's miss binaries to be at least z. A
        // marked scenario must therefore switch on one of them, and that one forces its row past
        // its side; with z = 0 the row asks for nothing.
        for (std::size_t k = 0; k < nscen; ++k) {
            startRow();
            for (const std::int32_t w : misses[k * nsets + c]) {
                code.push_back(zumra::code::PUSHVAR);
                code.push_back(w);
                // The binaries in a list are distinct columns, so comparing with the front one
                // finds the first term, which needs no PLUS.
                if (w != misses[k * nsets + c].front()) code.push_back(zumra::code::PLUS);
            }
            code.push_back(zumra::code::PUSHVAR);
            code.push_back(zcol(k, c));
            code.push_back(zumra::code::MINUS);
            endRow('G');
        }
    }
    const std::int32_t nobjs = st.hasObjective ? 1 : 0;
    std::int32_t objBegin = static_cast<std::int32_t>(code.size()), objLength = 0;
    if (nobjs == 1) {
        const auto oc = st.objective.code.words();
        if (oc.size() >= 2 && oc[0] == zumra::code::MARKER) {
            code.push_back(oc[0]);
            code.push_back(oc[1]);
        }
        // Copies the core objective once per scenario, weighted by probability. The columns are
        // shared, so the copies differ only in the values of the random parameters.
        for (std::size_t k = 0; k < std::max<std::size_t>(nscen, 1); ++k) {
            substituted(oc, nscen == 0 ? std::span<const double>{} : outcomes[k], code, numbers);
            number(nscen == 0 ? 1.0 : prob[k]);
            code.push_back(zumra::code::MULTIPLY);
            if (k > 0) code.push_back(zumra::code::PLUS);
        }
        // A set's weight prices the probability of its violated scenarios.
        const double sense = st.objSense == ZS_MAX ? -1.0 : 1.0;
        for (std::size_t c = 0; c < nsets; ++c) {
            if (sp.chance[c].weight == 0) continue;
            for (std::size_t k = 0; k < nscen; ++k) {
                code.push_back(zumra::code::PUSHVAR);
                code.push_back(zcol(k, c));
                // The sign makes the weight a penalty in both directions: added to a minimised
                // objective and subtracted from a maximised one. A weight of 10 on a scenario of
                // 0.2 adds 2 to the cost when its z is 1.
                number(sense * sp.chance[c].weight * prob[k]);
                code.push_back(zumra::code::MULTIPLY);
                code.push_back(zumra::code::PLUS);
            }
        }
        objLength = static_cast<std::int32_t>(code.size()) - objBegin;
    }
    std::int32_t rc = 0;
    ZSmodel h = ZScreateModel(m.env ? m.env->handle : 0, &rc);
    if (h == 0 || rc != 0) return rc != 0 ? rc : ZS_ERR_NO_MEMORY;
    const std::int32_t sense = st.objSense;
    const std::int32_t nrowsOut = static_cast<std::int32_t>(ctype.size());
    if (code.empty()) code.push_back(zumra::code::NOOP);
    rc = ZSloadNLPCode(h, nrowsOut, nobjs, columns, static_cast<std::int32_t>(numbers.size()), &sense,
                       ctype.data(), vtype.data(), code.data(), static_cast<std::int32_t>(code.size()),
                       nullptr, numbers.data(), nullptr, &objBegin, &objLength, begin.data(),
                       length.data(), lower.data(), upper.data());
    if (rc != 0) {
        ZSdeleteModel(&h);
        return rc;
    }
    std::int32_t stt = ZS_STATUS_UNKNOWN;
    // The z columns are binary, so this needs the integer solver even when the core columns are
    // all continuous.
    rc = ZSsolveMIP(h, &stt);
    if (rc != 0 && rc != ZS_ERR_ITERATION_LIMIT && rc != ZS_ERR_TIME_LIMIT) {
        ZSdeleteModel(&h);
        return rc;
    }
    std::vector<double> x(static_cast<std::size_t>(std::max(columns, 1)), 0.0);
    const bool have = goodStatus(stt) && ZSgetMIPSolution(h, x.data()) == 0;
    {
        // The counts have to be read before the model is deleted. They describe the expanded
        // program with its binaries and extra rows, not the core model.
        std::int32_t nv = columns, nc = nrowsOut, ni = 0, nb = 0, nz = 0;
        ZSgetInfo(h, ZS_IINFO_NUM_INT, &ni);
        ZSgetInfo(h, ZS_IINFO_NUM_BIN, &nb);
        ZSgetInfo(h, ZS_IINFO_NUM_NONZ, &nz);
        sp.deteqDims = {nc, nv, ni + nb, nz};
    }
    ZSdeleteModel(&h);
    // The expected value is rebuilt from the core objective at each scenario, so the prices of the
    // chance sets are not part of it. Without a solution the scenarios are still listed, with
    // empty primal vectors and objective 0.
    sp.expected = 0;
    for (std::size_t k = 0; k < nscen; ++k) {
        zumra::stoc::ScenarioResult r;
        r.probability = prob[k];
        r.outcomes = outcomes[k];
        if (have) {
            // The core columns come first in the expanded program, so the first ncols entries are
            // the decision itself, the same one in each scenario.
            r.primal.assign(x.begin(), x.begin() + ncols);
            scenarioRows(m, r);
        }
        sp.expected += r.probability * r.objective;
        sp.scenarios.push_back(std::move(r));
    }
    status = stt;
    return rc;
}

}  // namespace

namespace zumra::stoc {

// Can build and store the tree without solving. A tree already present is reused, so the count
// agrees with the scenarios ZSgetScenarioModel hands out.
std::int32_t scenarioCount(Model& m, StocModel& sp, std::int32_t& count) {
    count = 0;
    if (sp.solved) {
        count = static_cast<std::int32_t>(sp.scenarios.size());
        return ZS_OK;
    }
    if (sp.tree.leaves.empty())
        if (const std::int32_t rc = freshTree(m, sp); rc != 0) return rc;
    count = static_cast<std::int32_t>(sp.tree.leaves.size());
    return ZS_OK;
}

}  // namespace zumra::stoc

extern "C" {

int32_t ZSsolveSP(ZSmodel model, int32_t* status) {
    if (status != nullptr) *status = ZS_STATUS_UNKNOWN;
    return zumra::withModel(model, [&](Model& m) -> std::int32_t {
        // The local shared pointer keeps the stochastic data alive until the call ends, even if
        // the model's entry is dropped meanwhile.
        auto spp = zumra::stoc::find(model);
        if (!spp) return ZS_ERR_NOT_LOADED;
        StocModel& sp = *spp;
        // Old results are dropped before any step that can fail, so after an error the program
        // counts as unsolved and does not show figures from an earlier solve.
        sp.solved = false;
        sp.scenarios.clear();
        sp.waitAndSee = sp.meanValue = sp.meanPolicy = kNoValue;
        sp.failedScenario = -1;
        // Chance sets take a path of their own, with one copy of the columns for all scenarios.
        // The wait-and-see and mean-value measures are not computed there and stay NaN.
        if (!sp.chance.empty()) {
            std::int32_t st = ZS_STATUS_UNKNOWN;
            const std::int32_t rc = solveChance(m, sp, st);
            if (rc != 0 && rc != ZS_ERR_ITERATION_LIMIT && rc != ZS_ERR_TIME_LIMIT) return rc;
            sp.status = st;
            sp.solved = true;
            // The model answers as the kind of program its own columns make.
            publish(m, sp, discreteModel(m));
            if (status != nullptr) *status = st;
            return rc;
        }
        if (const std::int32_t rc = freshTree(m, sp); rc != 0) return rc;
        std::vector<std::int32_t> leaves = sp.tree.leaves;
        zumra::stoc::Equivalent eq;
        std::int32_t rc = 0;
        // Passing all leaves gives columns and rows to each node on their paths, which the
        // spreading loop below relies on when it indexes colOf and rowOf.
        ZSmodel de = equivalentModel(m, sp, leaves, eq, rc);
        if (de == 0) return rc;
        const bool integer = discreteModel(m);
        std::int32_t st = ZS_STATUS_UNKNOWN;
        rc = integer ? ZSsolveMIP(de, &st) : ZSoptimize(de, 0, &st);
        if (rc != 0 && rc != ZS_ERR_ITERATION_LIMIT && rc != ZS_ERR_TIME_LIMIT) {
            ZSdeleteModel(&de);
            return rc;
        }
        std::vector<double> x(static_cast<std::size_t>(std::max(eq.columns, 1))),
            y(static_cast<std::size_t>(std::max(eq.rows, 1))),
            d(static_cast<std::size_t>(std::max(eq.columns, 1)));
        // Sets the tone for the rest: without a usable point the scenarios keep only probability
        // and outcomes. Duals are asked for only after a continuous solve with a point, and count
        // only if both the duals and the reduced costs could be read.
        const bool havePrimal = goodStatus(st) &&
                                (integer ? ZSgetMIPSolution(de, x.data()) : ZSgetPrimalSolution(de, x.data())) == 0;
        const bool haveDuals = havePrimal && !integer && ZSgetDualSolution(de, y.data()) == 0 &&
                               ZSgetReducedCosts(de, d.data()) == 0;
        {
            std::int32_t nv = eq.columns, nc = eq.rows, ni = 0, nb = 0, nz = 0;
            ZSgetInfo(de, ZS_IINFO_NUM_VARS, &nv);
            ZSgetInfo(de, ZS_IINFO_NUM_CONS, &nc);
            ZSgetInfo(de, ZS_IINFO_NUM_INT, &ni);
            ZSgetInfo(de, ZS_IINFO_NUM_BIN, &nb);
            ZSgetInfo(de, ZS_IINFO_NUM_NONZ, &nz);
            sp.deteqDims = {nc, nv, ni + nb, nz};
        }
        ZSdeleteModel(&de);

        const std::int32_t ncols = m.store.numColumns(), nrows = m.store.numRows();
        const std::int32_t nparams = static_cast<std::int32_t>(sp.parStage.size());
        const std::vector<std::int32_t> rstage = zumra::stoc::rowStages(m, sp);
        sp.expected = 0;
        for (std::size_t k = 0; k < leaves.size(); ++k) {
            zumra::stoc::ScenarioResult r;
            const std::int32_t leaf = leaves[k];
            r.probability = sp.tree.nodes[static_cast<std::size_t>(leaf)].probability;
            r.outcomes = sp.tree.outcomes(static_cast<std::int32_t>(k), nparams);
            if (havePrimal) {
                r.primal.assign(static_cast<std::size_t>(ncols), 0.0);
                r.reducedCosts.assign(static_cast<std::size_t>(ncols), 0.0);
                for (std::int32_t j = 0; j < ncols; ++j) {
                    // Finds the node on this scenario's path that holds the column. Scenarios with
                    // a common ancestor read the same entry of x, so their early decisions agree
                    // exactly.
                    const std::int32_t a = sp.tree.ancestor(leaf, zumra::stoc::columnStage(sp, j));
                    const std::int32_t c = eq.colOf[static_cast<std::size_t>(a)][static_cast<std::size_t>(j)];
                    const double p = sp.tree.nodes[static_cast<std::size_t>(a)].probability;
                    r.primal[static_cast<std::size_t>(j)] = x[static_cast<std::size_t>(c)];
                    // The equivalent's objective is weighted by probability, so its reduced costs
                    // and duals are scaled by that of the node. Dividing undoes this: 0.5 at a
                    // node of probability 0.25 is reported as 2, while values at the root stay as
                    // they are. Nodes of zero probability keep 0.
                    if (haveDuals && p > 0)
                        r.reducedCosts[static_cast<std::size_t>(j)] = d[static_cast<std::size_t>(c)] / p;
                }
                r.dual.assign(static_cast<std::size_t>(nrows), 0.0);
                // Uses the row stages recomputed by rowStages and not the loaded ones, since
                // buildEquivalent placed the rows by the same function.
                for (std::int32_t i = 0; i < nrows && haveDuals; ++i) {
                    const std::int32_t a = sp.tree.ancestor(leaf, rstage[static_cast<std::size_t>(i)]);
                    const std::int32_t q = eq.rowOf[static_cast<std::size_t>(a)][static_cast<std::size_t>(i)];
                    const double p = sp.tree.nodes[static_cast<std::size_t>(a)].probability;
                    if (p > 0) r.dual[static_cast<std::size_t>(i)] = y[static_cast<std::size_t>(q)] / p;
                }
                r.hasDuals = haveDuals;
                scenarioRows(m, r);
            }
            sp.expected += r.probability * r.objective;
            sp.scenarios.push_back(std::move(r));
        }
        sp.status = st;
        sp.solved = true;
        // This solves each scenario alone and then up to two further programs, so it can cost far
        // more than the main solve. It is skipped when there is no point to compare with.
        if (havePrimal) measure(m, sp, integer);
        sp.failedScenario = -1;
        // Searched only when the whole program has failed in one of these ways, since it means
        // solving the scenarios one after another until a culprit turns up.
        if (st == ZS_STATUS_INFEASIBLE || st == ZS_STATUS_UNBOUNDED ||
            st == ZS_STATUS_INFEASIBLE_OR_UNBOUNDED)
            sp.failedScenario = failingScenario(m, sp, integer);
        publish(m, sp, integer);
        if (status != nullptr) *status = st;
        return rc;
    });
}

// Returns a new model that the caller owns and must delete, or 0 with the reason in errorcode.
// Programs with chance sets are refused, because this equivalent has no rows to express them.
ZSmodel ZSgetDeteqModel(ZSmodel model, int32_t type, int32_t* errorcode) {
    ZSmodel out = 0;
    const std::int32_t rc = zumra::withModel(model, [&](Model& m) -> std::int32_t {
        if (type != 1 && type != 2) return ZS_ERR_INVALID_ARGUMENT;
        auto sp = zumra::stoc::find(model);
        if (!sp) return ZS_ERR_NOT_LOADED;
        if (!sp->chance.empty()) return ZS_ERR_NOT_AVAILABLE;
        // Builds the tree anew, so the model reflects the distributions, seed and sample size as
        // they are now and not as they were at the last solve. The stored tree is replaced as
        // well.
        if (const std::int32_t t = freshTree(m, *sp); t != 0) return t;
        zumra::stoc::Equivalent eq;
        std::int32_t e = 0;
        const std::vector<std::int32_t> leaves = sp->tree.leaves;
        out = equivalentModel(m, *sp, leaves, eq, e);
        return e;
    });
    if (errorcode != nullptr) *errorcode = rc;
    return rc == 0 ? out : 0;
}

// Returns the program of one scenario, counted from 0, as a new model owned by the caller. Its
// objective is not scaled by the scenario's probability, since the weights are renormalised over
// the single leaf.
ZSmodel ZSgetScenarioModel(ZSmodel model, int32_t scenario, int32_t* errorcode) {
    ZSmodel out = 0;
    const std::int32_t rc = zumra::withModel(model, [&](Model& m) -> std::int32_t {
        auto sp = zumra::stoc::find(model);
        if (!sp) return ZS_ERR_NOT_LOADED;
        // An existing tree is kept, so after a solve the index refers to the same scenario as in
        // the stored results. The range check has to follow, because the number of leaves is not
        // known before the tree exists.
        if (sp->tree.leaves.empty())
            if (const std::int32_t t = freshTree(m, *sp); t != 0) return t;
        if (scenario < 0 || scenario >= static_cast<std::int32_t>(sp->tree.leaves.size()))
            return ZS_ERR_INVALID_INDEX;
        zumra::stoc::Equivalent eq;
        std::int32_t e = 0;
        const std::int32_t leaf[1] = {sp->tree.leaves[static_cast<std::size_t>(scenario)]};
        out = equivalentModel(m, *sp, leaf, eq, e);
        return e;
    });
    if (errorcode != nullptr) *errorcode = rc;
    return rc == 0 ? out : 0;
}

}  // extern "C"
