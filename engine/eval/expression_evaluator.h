// The expression evaluator: runs a stretch of compiled instruction code at a frame of
// loop-index values and gives its numeric (or text) value, with set loops, text values,
// output items and deferred errors.
#pragma once

#include <cstdint>
#include <span>

#include "engine/core/ksmtype.h"

// Kinds of value-stack entries.
inline constexpr std::int32_t VK_NUMBER = -16000;
inline constexpr std::int32_t VK_TEXT = -16001;
inline constexpr std::int32_t VK_ROWREF = -16002;
inline constexpr std::int32_t VK_VARREF = -16003;
inline constexpr std::int32_t VK_UNKNOWN = -16004;  // depends on a value not known yet
inline constexpr std::int32_t VK_ERROR = -100;      // stands for a deferred error

// Statuses of EVALEXPR; the callers turn them into messages.
inline constexpr std::int32_t EVAL_OK = 0;
inline constexpr std::int32_t EVAL_NOMEMBER = 2;    // ERRINT1 set, ERRINT2 offset, ERRINT3 word
inline constexpr std::int32_t EVAL_STRLEN = 3;      // @STRLEN of a non-text
inline constexpr std::int32_t EVAL_TEXT = 4;        // a text where a number is required
inline constexpr std::int32_t EVAL_DOMAIN = 5;      // ERRREAL1 = measure of the violation
inline constexpr std::int32_t EVAL_TEXTS = 6;       // more than 256 texts; ERRINT1 = word
inline constexpr std::int32_t EVAL_MEMORY = 7;      // a pool block was refused
inline constexpr std::int32_t EVAL_OVERFLOW = 8;    // stack, loops or frame (message 85)
inline constexpr std::int32_t EVAL_RESOLVE = 9;     // a set could not be computed; ERRINT1
inline constexpr std::int32_t EVAL_NONAME = 10;     // member name not available; ERRINT1
inline constexpr std::int32_t EVAL_NOROW = 11;      // no generated row; ERRINT1 = row
inline constexpr std::int32_t EVAL_NOREF = 12;      // not a reference; ERRINT1 = 4, 2, 3
inline constexpr std::int32_t EVAL_NODUAL = 13;     // @DUAL without dual computations
inline constexpr std::int32_t EVAL_NORANGE = 14;    // @RANGEU/@RANGED not available
inline constexpr std::int32_t EVAL_MIXED = 15;      // a text mixed with a number
inline constexpr std::int32_t EVAL_FORMAT = 16;     // @FORMAT without a usable format
inline constexpr std::int32_t EVAL_DISTR = 17;      // the distribution evaluator failed
inline constexpr std::int32_t EVAL_INTERNAL = 9999; // opcode without a rule

// Limits of one evaluation.
inline constexpr std::int32_t EVAL_MAXFRAME = 60;
inline constexpr std::int32_t EVAL_MAXLOOPS = 20;
inline constexpr std::int32_t EVAL_MAXSTACK = 510;
inline constexpr std::int32_t EVAL_MAXTEXTS = 256;
// Marks a frame entry that a loop has pushed and not filled yet; also "no row".
inline constexpr std::int32_t EVAL_NOINDEX = -2147483640;

extern "C" {
// Runs code[first..last] (code is 1-based: code[0] is word 1) at the frame
// indexValues[0..nidx-1]. stopAt in: > 0 stops at the next BEGROW; out: the word at which
// evaluation stopped. flags bit 0: @NEWLINE writes a line feed alone. status: EVAL_OK or
// a status above; penalty: the penalty sum of the probability functions; result: the
// value of the bottom stack entry. Returns -1 when a variable whose value is not known yet
// was read, else 0. When code is the data of CODEBLOCK or PROCCODE it is followed across
// pool moves.
std::int32_t EVALEXPR(std::int32_t* pool, KSMTYPE* state, const std::int32_t* code,
                      std::int32_t* first, std::int32_t* last, const std::int32_t* indexValues,
                      std::int32_t* nidx, const std::int32_t* argValues, std::int32_t* stopAt,
                      std::int32_t* flags, std::int32_t* status, double* penalty,
                      double* result);
}

namespace evalexpr {
// True when code holds only constants, arguments, arithmetic, comparisons and functions of
// their operands alone: it reads and writes nothing shared, so that its runs at many
// arguments may go side by side.
bool selfContained(const KSMTYPE* state, std::span<const std::int32_t> code);
// Runs such code at the arguments; EVAL_OK with the value, or the status of an error,
// which is neither recorded nor reported (the caller runs EVALEXPR for that).
std::int32_t evaluateQuietly(std::int32_t* pool, KSMTYPE* state, std::span<const std::int32_t> code,
                             const std::int32_t* args, double& result);
// evaluateQuietly at each of the argument lists args[k * width ..] (k = 0..n-1) on one
// machine: verdict[k] = 1 for a value other than 0, 0 for 0, -1 for an error.
void judgeQuietly(std::int32_t* pool, KSMTYPE* state, std::span<const std::int32_t> code,
                  const std::int32_t* args, std::int32_t width, std::int64_t n, std::int8_t* verdict);
}  // namespace evalexpr
