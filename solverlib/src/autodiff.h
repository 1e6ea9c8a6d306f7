// Exact derivatives of compiled rows: sparse gradients by reverse sweeps and Hessians
// by forward-over-reverse sweeps along grouped directions. Nonsmooth codes take a
// one-sided derivative; codes without a formula take central differences.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "solverlib/src/tape.h"

namespace zumra {

// Scratch space of one thread's evaluations; reused from call to call.
struct AdWorkspace {
  std::vector<double> values;
  std::vector<double> partials;  // per argument slot of the tape
  std::vector<double> second;    // local Hessians of the nodes that have one
  std::vector<double> adjoint;
  std::vector<double> tangent;
  std::vector<double> tangentAdjoint;
  std::vector<double> args;
  std::vector<double> argValues;
  std::vector<std::uint8_t> argActive;
  std::vector<std::uint8_t> inGroup;
  std::vector<double> compressed;
};

// A lower-triangle Hessian entry of a row: columns (i, j) with i >= j.
using HessianEntry = std::pair<std::int32_t, std::int32_t>;

// The derivative structure of one row's tape, found once; the tape must outlive it.
// Any number of threads may use one RowDerivatives, each with its own workspace.
class RowDerivatives {
 public:
  RowDerivatives() = default;
  explicit RowDerivatives(const Tape& tape);

  // Columns of the gradient (the tape's columns, sorted).
  std::span<const std::int32_t> columns() const;
  // Entries of the Hessian that may be nonzero, sorted.
  const std::vector<HessianEntry>& hessianPattern() const { return pattern_; }
  // Number of forward-over-reverse sweeps one Hessian takes.
  std::size_t hessianSweeps() const { return groups_.size(); }

  TapeStatus value(std::span<const double> x, double& v, const EvalHooks* hooks,
                   AdWorkspace& ws) const;
  // The value and the gradient, one entry per columns() entry.
  TapeStatus gradient(std::span<const double> x, double& v, std::span<double> grad,
                      const EvalHooks* hooks, AdWorkspace& ws) const;
  // Adds weight times the Hessian's entries to out, one entry per hessianPattern() entry.
  TapeStatus addHessian(std::span<const double> x, double weight, std::span<double> out,
                        const EvalHooks* hooks, AdWorkspace& ws) const;

 private:
  TapeStatus forward(std::span<const double> x, const EvalHooks* hooks, AdWorkspace& ws,
                     bool second) const;
  void reverse(AdWorkspace& ws) const;

  const Tape* tape_ = nullptr;
  std::vector<std::uint8_t> active_;       // per node: depends on a column
  std::vector<std::int32_t> colPos_;       // per node: position in columns(), -1 if none
  std::vector<std::int32_t> secondStart_;  // per node: offset of its local Hessian, -1 none
  std::size_t secondSize_ = 0;
  std::vector<HessianEntry> pattern_;
  // Columns (positions) swept together, and for each pattern entry the group and the
  // component that holds it.
  std::vector<std::vector<std::int32_t>> groups_;
  std::vector<std::int32_t> entryGroup_;
  std::vector<std::int32_t> entryComponent_;
};

}  // namespace zumra
