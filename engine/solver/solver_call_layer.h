// The engine's calls into the solver library: one routine per library function (or per way
// of calling it), by-address arguments as the rest of the engine passes them. Each returns
// the library's error code (0 = success) unchanged unless its comment says otherwise.
//
// Handles are the addresses of 8-byte handle variables (ZSENVHANDLE, ZSMODELHANDLE or a
// caller's own). Scalars come by address. Arrays are passed through, 0-based as the library
// counts rows and columns. Forms ending in 2 that take `const std::int64_t*` array
// arguments take address variables: 8-byte variables holding the address of a heap work
// array (ALLOCARRAY), 0 for none. Texts are NUL-terminated.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/ksmtype.h"

// Text outputs (version, build date, error texts, file-error lines, title and objective
// name) are buffers of this many characters, NUL included.
inline constexpr std::int32_t ZSTEXTCAP = 800;
// Name outputs of ZSGETVARIABLENAMEJ and ZSGETCONSTRAINTNAMEI, NUL included.
inline constexpr std::int32_t ZSNAMECAP = 256;
// The library's code for a routine it does not offer.
inline constexpr std::int32_t ZSERR_NOTAVAILABLE = 2022;

// Progress callback: model, location code, user data; nonzero stops the solve.
using ZsProgressCallback = std::int32_t (*)(std::uint64_t model, std::int32_t location,
                                            void* userData);
// Log callback: one line of a solver's log, without its line end.
using ZsLogCallback = void (*)(std::uint64_t handle, const char* line, void* userData);

// A caller that got a nonzero library code keeps it and the library routine's name for
// error 191 (ERRINT1 and ERRFILE). Returns the code.
std::int32_t recordLibraryFailure(KSMTYPE* state, std::int32_t code, std::string_view routine);

extern "C" {

// Environment, model, messages and logs.
std::int64_t ZSCREATEENVPRODCODE(std::int32_t* errorcode, const std::int32_t* productCode);
std::int64_t ZSCREATEENV(std::int32_t* errorcode);
std::int32_t ZSDELETEENV(std::int64_t* env);
std::int64_t ZSCREATEMODEL(const std::int64_t* env, std::int32_t* errorcode);
std::int64_t ZSCOPYMODEL(const std::int64_t* model, std::int32_t* errorcode);
std::int32_t ZSDELETEMODEL(std::int64_t* model);
std::int32_t ZSGETVERSIONINFO(char* version, char* buildDate);
std::int32_t ZSSETXSOLVERLIBRARY(const std::int64_t* env, const std::int32_t* code,
                                 const char* module);
std::int32_t ZSGETERRORMESSAGE(const std::int64_t* env, const std::int32_t* code, char* text);
std::int32_t ZSGETERRORROWINDEX(const std::int64_t* model, std::int32_t* row);
std::int32_t ZSGETFILEERROR(const std::int64_t* model, std::int32_t* line, char* text);
// The library's code for a load refused for a value out of the solvers' range.
inline constexpr std::int32_t ZSERR_VALUERANGE = 2057;
// After such a load: row (-1 objective, -2 none), column (-1 none), value, kind (1 an
// infinite side that must hold, 2 not a number, 3 a coefficient too large) and the names,
// ZSNAMECAP characters each.
std::int32_t ZSGETVALUEFAULT(const std::int64_t* model, std::int32_t* row, std::int32_t* column,
                             double* value, std::int32_t* kind, char* rowName, char* columnName);
std::int32_t ZSSETENVLOGFUNC(const std::int64_t* env, ZsLogCallback func, void* userData);
std::int32_t ZSSETMODELLOGFUNC(const std::int64_t* model, ZsLogCallback func, void* userData);

// Parameters.
std::int32_t ZSSETENVINTPARAMETER(const std::int64_t* env, const std::int32_t* code,
                                  const std::int32_t* value);
std::int32_t ZSSETENVDOUPARAMETER(const std::int64_t* env, const std::int32_t* code,
                                  const double* value);
std::int32_t ZSSETMODELINTPARAMETER(const std::int64_t* model, const std::int32_t* code,
                                    const std::int32_t* value);
std::int32_t ZSSETMODELDOUPARAMETER(const std::int64_t* model, const std::int32_t* code,
                                    const double* value);
std::int32_t ZSSETMODELSTOCINTPARAMETER(const std::int64_t* model, const std::int32_t* code,
                                        const std::int32_t* value);
std::int32_t ZSSETMODELSTOCDOUPARAMETER(const std::int64_t* model, const std::int32_t* code,
                                        const double* value);
std::int32_t ZSGETMODELINTPARAMETER(const std::int64_t* model, const std::int32_t* code,
                                    std::int32_t* value);
std::int32_t ZSREADMODELPARAMETER(const std::int64_t* model, const char* file);
std::int32_t ZSWRITEMODELPARAMETER(const std::int64_t* model, const char* file);

// Row-wise loading (start points and priorities are not passed).
std::int32_t ZSLOADLPINSTROWWISE(const std::int64_t* model, const std::int32_t* ncons,
                                 const std::int32_t* nobjs, const std::int32_t* nvars,
                                 const char* vartype, const double* lower,
                                 const double* upper);
std::int32_t ZSLOADLPINSTROWWISE2(const std::int64_t* model, const std::int32_t* ncons,
                                  const std::int32_t* nobjs, const std::int32_t* nvars,
                                  const std::int64_t* vartype, const std::int64_t* lower,
                                  const std::int64_t* upper);
std::int32_t ZSADDLRWCONSTRAINT(const std::int64_t* model, const char* type,
                                const std::int32_t* nwords, const std::int32_t* code,
                                std::int32_t* rowIndex);
std::int32_t ZSADDLRWCONSTRAINT2(const std::int64_t* model, const char* type,
                                 const std::int32_t* nwords, const std::int64_t* code,
                                 std::int32_t* rowIndex);
std::int32_t ZSADDLRWOBJECTIVE(const std::int64_t* model, const std::int32_t* sense,
                               const std::int32_t* nwords, const std::int32_t* code,
                               std::int32_t* rowIndex);
std::int32_t ZSADDLRWOBJECTIVE2(const std::int64_t* model, const std::int32_t* sense,
                                const std::int32_t* nwords, const std::int64_t* code,
                                std::int32_t* rowIndex);
std::int32_t ZSADDLRWNUMBERS(const std::int64_t* model, const std::int32_t* count,
                             const double* numbers);
std::int32_t ZSADDLRWNUMBERS2(const std::int64_t* model, const std::int32_t* count,
                              const std::int64_t* numbers);
std::int32_t ZSBUILDLRWMODEL(const std::int64_t* model);

// The whole model as instruction lists. varindex is passed only when varindexFlag is
// nonzero, varval (the starting point) only when varvalFlag is nonzero.
std::int32_t ZSLOADNLPCODE(const std::int64_t* model, const std::int32_t* ncons,
                           const std::int32_t* nobjs, const std::int32_t* nvars,
                           const std::int32_t* nnums, const std::int32_t* objsense,
                           const char* contype, const char* vartype, const std::int32_t* code,
                           const std::int32_t* lsize, const std::int32_t* varindexFlag,
                           const std::int32_t* varindex, const double* numval,
                           const std::int32_t* varvalFlag, const double* varval,
                           const std::int32_t* objsbegin, const std::int32_t* objslength,
                           const std::int32_t* conbegin, const std::int32_t* conlength,
                           const double* lower, const double* upper);
// The same from the scalar-model store: the per-row, per-variable, code, constant and
// start arrays by address variables; objsense, objsbegin and objslength (one objective)
// and varindex as plain arrays.
std::int32_t ZSLOADNLPCODE2(const std::int64_t* model, const std::int32_t* ncons,
                            const std::int32_t* nobjs, const std::int32_t* nvars,
                            const std::int32_t* nnums, const std::int32_t* objsense,
                            const std::int64_t* contype, const std::int64_t* vartype,
                            const std::int64_t* code, const std::int32_t* lsize,
                            const std::int32_t* varindexFlag, const std::int32_t* varindex,
                            const std::int64_t* numval, const std::int32_t* varvalFlag,
                            const std::int64_t* varval, const std::int32_t* objsbegin,
                            const std::int32_t* objslength, const std::int64_t* conbegin,
                            const std::int64_t* conlength, const std::int64_t* lower,
                            const std::int64_t* upper);
// The same for a store that is released right after: the library may give the memory of
// its code, constants, variable types and bounds back to the system as it reads them.
std::int32_t ZSLOADNLPCODE3(const std::int64_t* model, const std::int32_t* ncons,
                            const std::int32_t* nobjs, const std::int32_t* nvars,
                            const std::int32_t* nnums, const std::int32_t* objsense,
                            const std::int64_t* contype, const std::int64_t* vartype,
                            const std::int64_t* code, const std::int32_t* lsize,
                            const std::int32_t* varindexFlag, const std::int32_t* varindex,
                            const std::int64_t* numval, const std::int32_t* varvalFlag,
                            const std::int64_t* varval, const std::int32_t* objsbegin,
                            const std::int32_t* objslength, const std::int64_t* conbegin,
                            const std::int64_t* conlength, const std::int64_t* lower,
                            const std::int64_t* upper);

// Names: title, objective name, row names, variable names (arrays of name addresses).
std::int32_t ZSLOADNAMEDATA(const std::int64_t* model, const char* title);
std::int32_t ZSLOADNAMEDATA2(const std::int64_t* model, const char* objName);
std::int32_t ZSLOADNAMEDATA3(const std::int64_t* model, const char* const* rowNames);
std::int32_t ZSLOADNAMEDATA4(const std::int64_t* model, const char* const* varNames);

// Special sets as the engine builds them: type codes 1, 2, 3 (SOS order) and 4 (cardinality)
// as bytes, cardinalities, nsets + 1 0-based begins into members, 0-based member columns.
std::int32_t ZSLOADSETSDATA(const std::int64_t* model, const std::int32_t* nsets,
                            const char* types, const std::int32_t* cards,
                            const std::int32_t* begins, const std::int32_t* members);
std::int32_t ZSLOADSEMICONTDATA(const std::int64_t* model, const std::int32_t* count,
                                const std::int32_t* indexes, const double* lower,
                                const double* upper);
std::int32_t ZSLOADVARSTARTPOINT(const std::int64_t* model, const double* values);
std::int32_t ZSLOADVARSTARTPOINTPARTIAL(const std::int64_t* model, const std::int32_t* count,
                                        const std::int32_t* indexes, const double* values);
std::int32_t ZSLOADMIPVARSTARTPOINT(const std::int64_t* model, const double* values);
std::int32_t ZSLOADMIPVARSTARTPOINTPARTIAL(const std::int64_t* model,
                                           const std::int32_t* count,
                                           const std::int32_t* indexes, const double* values);
std::int32_t ZSLOADPRIMALSTARTPOINT(const std::int64_t* model, const std::int32_t* count,
                                    const std::int32_t* indexes, const double* values);
std::int32_t ZSLOADVARPRIORITIES(const std::int64_t* model, const std::int32_t* priorities);
// A block structure; an array whose first element is -1 is passed as none.
std::int32_t ZSLOADBLOCKSTRUCTURE(const std::int64_t* model, const std::int32_t* nblock,
                                  const std::int32_t* rowBlocks, const std::int32_t* colBlocks,
                                  const std::int32_t* type);
// One column's upper bound.
std::int32_t ZSMODIFYUPPERBOUNDS(const std::int64_t* model, const std::int32_t* index,
                                 const double* value);
std::int32_t ZSSETCONSTRAINTPROPERTY(const std::int64_t* model, const std::int32_t* row,
                                     const std::int32_t* property);

// Solving; status receives the model status.
std::int32_t ZSOPTIMIZE(const std::int64_t* model, const std::int32_t* method,
                        std::int32_t* status);
std::int32_t ZSOPTIMIZEQP(const std::int64_t* model, std::int32_t* status);
std::int32_t ZSSOLVEMIP(const std::int64_t* model, std::int32_t* status);
std::int32_t ZSSOLVEGOP(const std::int64_t* model, std::int32_t* status);
std::int32_t ZSGETNEXTBESTMIPSOL(const std::int64_t* model, std::int32_t* status);

// Callbacks. ZSSETUSERCALC registers the engine's @USER trampoline with the state block.
std::int32_t ZSSETCALLBACK(const std::int64_t* model, ZsProgressCallback func, void* userData);
std::int32_t ZSSETMIPCALLBACK(const std::int64_t* model, ZsProgressCallback func,
                              void* userData);
std::int32_t ZSSETGOPCALLBACK(const std::int64_t* model, ZsProgressCallback func,
                              void* userData);
std::int32_t ZSSETUSERCALC(const std::int64_t* model, KSMTYPE* state);
// During a callback: forms without 2 read double items, forms with 2 integer items.
std::int32_t ZSGETCALLBACKINFO(const std::int64_t* model, const std::int32_t* location,
                               const std::int32_t* item, double* result);
std::int32_t ZSGETCALLBACKINFO2(const std::int64_t* model, const std::int32_t* location,
                                const std::int32_t* item, std::int32_t* result);
std::int32_t ZSGETQUICKBACKINFO(const std::int64_t* model, const std::int32_t* location,
                                const std::int32_t* item, double* result);
std::int32_t ZSGETQUICKBACKINFO2(const std::int64_t* model, const std::int32_t* location,
                                 const std::int32_t* item, std::int32_t* result);
std::int32_t ZSGETMIPCALLBACKINFO(const std::int64_t* model, const std::int32_t* location,
                                  const std::int32_t* item, double* result);
std::int32_t ZSGETMIPCALLBACKINFO2(const std::int64_t* model, const std::int32_t* location,
                                   const std::int32_t* item, std::int32_t* result);
// The point the solver reports in the callback in progress (the new incumbent at a new
// integer solution), one value per column.
std::int32_t ZSGETCALLBACKSOLUTION(const std::int64_t* model, double* primal);

// Solution and information. ZSGETINFO reads an item into an integer, ZSGETINFOD into a
// double; an item of the other kind is converted.
std::int32_t ZSGETINFO(const std::int64_t* model, const std::int32_t* item,
                       std::int32_t* result);
std::int32_t ZSGETINFOD(const std::int64_t* model, const std::int32_t* item, double* result);
std::int32_t ZSGETPRIMALSOLUTION(const std::int64_t* model, double* primal);
std::int32_t ZSGETDUALSOLUTION(const std::int64_t* model, double* dual);
std::int32_t ZSGETSLACKS(const std::int64_t* model, double* slacks);
std::int32_t ZSGETREDUCEDCOSTS(const std::int64_t* model, double* redcosts);
std::int32_t ZSGETMIPSOLUTION(const std::int64_t* model, double* primal);
std::int32_t ZSGETMIPSLACKS(const std::int64_t* model, double* slacks);
// Duals (form 1) or reduced costs (form 2) of the LP with the integers fixed.
std::int32_t ZSGETDUALMIPSOLUTION(const std::int64_t* model, double* dual);
std::int32_t ZSGETDUALMIPSOLUTION2(const std::int64_t* model, double* redcosts);
std::int32_t ZSGETSOLUTIONSTATUS(const std::int64_t* model, std::int32_t* status);
std::int32_t ZSGETMIPSOLUTIONSTATUS(const std::int64_t* model, std::int32_t* status);
std::int32_t ZSGETOBJECTIVE(const std::int64_t* model, double* objective);
std::int32_t ZSGETCURRENTMIPSOLUTIONINFO(const std::int64_t* model, double* objective,
                                         double* bound, double* bestObjective);
std::int32_t ZSGETOBJECTIVERANGES(const std::int64_t* model, double* decrease,
                                  double* increase);
std::int32_t ZSGETCONSTRAINTRANGES(const std::int64_t* model, double* decrease,
                                   double* increase);
// Each pair is passed only when its flag is nonzero.
std::int32_t ZSGETNLPRANGES(const std::int64_t* model, const std::int32_t* rowFlag,
                            double* rowDecrease, double* rowIncrease,
                            const std::int32_t* colFlag, double* colDecrease,
                            double* colIncrease, const std::int32_t* boundFlag,
                            double* boundDecrease, double* boundIncrease);

// Reading the model back. ZSGETDIMENSIONS: the library's counts without the cone count:
// variables, constraints, linear nonzeros, cone nonzeros, nonlinear (row, column) pairs,
// nonlinear objective columns, quadratic terms, instruction words, constants, objective
// nonzeros.
std::int32_t ZSGETDIMENSIONS(const std::int64_t* model, std::int32_t* nvars,
                             std::int32_t* ncons, std::int32_t* nonzeros,
                             std::int32_t* coneNonzeros, std::int32_t* nlpConsNonzeros,
                             std::int32_t* nlpObjNonzeros, std::int32_t* quadraticTerms,
                             std::int32_t* codeWords, std::int32_t* constants,
                             std::int32_t* objNonzeros);
// The linear part in pieces.
std::int32_t ZSGETLPDATA(const std::int64_t* model, char* contype);
std::int32_t ZSGETLPDATA2(const std::int64_t* model, std::int32_t* objsense, double* objconst,
                          double* cost);
std::int32_t ZSGETLPDATA3(const std::int64_t* model, double* lower, double* upper);
std::int32_t ZSGETLPDATA4(const std::int64_t* model, double* rhs);
std::int32_t ZSGETLPDATA5(const std::int64_t* model, double* lower, double* upper);
std::int32_t ZSGETLPDATA6(const std::int64_t* model, std::int32_t* colStart, double* values,
                          std::int32_t* rowIndex);
std::int32_t ZSGETLPDATA7(const std::int64_t* model, std::int32_t* objsense, double* objconst,
                          double* cost, double* rhs, char* contype, std::int32_t* colStart,
                          std::int32_t* colLength, double* values, std::int32_t* rowIndex,
                          double* lower, double* upper);
// Rows *first .. *first + *count - 1's right-hand sides and types (either may be null).
std::int32_t ZSGETLPDATARANGE(const std::int64_t* model, const std::int32_t* first,
                              const std::int32_t* count, double* rhs, char* contype);
std::int32_t ZSGETLPDATA8(const std::int64_t* model, std::int32_t* colLength);
std::int32_t ZSGETLPCONSTRAINTDATAI(const std::int64_t* model, const std::int32_t* row,
                                    char* type, double* rhs, std::int32_t* nnz,
                                    std::int32_t* cols, double* values);
// Only the row's nonzero count.
std::int32_t ZSGETLPCONSTRAINTDATAI2(const std::int64_t* model, const std::int32_t* row,
                                     std::int32_t* nnz);
// Rows *first .. *first + *count - 1 in one call: their entry counts, and (cols, values not
// null) their entries one row after another.
std::int32_t ZSGETLPCONSTRAINTDATARANGE(const std::int64_t* model, const std::int32_t* first,
                                        const std::int32_t* count, std::int32_t* nnz,
                                        std::int32_t* cols, double* values);
std::int32_t ZSGETCONSTRAINTDATAI(const std::int64_t* model, const std::int32_t* row,
                                  char* type, char* isNonlinear, double* rhs);
// All-different groups: group g's size[g] columns from cols[start[g]], values low..high.
std::int32_t ZSLOADALLDIFFDATA(const std::int64_t* model, const std::int32_t* ngroups,
                               const std::int32_t* size, const std::int32_t* low,
                               const std::int32_t* high, const std::int32_t* start,
                               const std::int32_t* cols);
std::int32_t ZSGETQCDATA(const std::int64_t* model, std::int32_t* rows, std::int32_t* var1,
                         std::int32_t* var2, double* coef);
std::int32_t ZSGETQCDATAI(const std::int64_t* model, const std::int32_t* row,
                          std::int32_t* nterms, std::int32_t* var1, std::int32_t* var2,
                          double* coef);
std::int32_t ZSGETNLPDATA(const std::int64_t* model, std::int32_t* colStart,
                          std::int32_t* colLength, std::int32_t* rowIndex,
                          std::int32_t* nobjCols, std::int32_t* objCols, char* rowFlags,
                          char* colFlags);
// Form 1: only the number of nonlinear objective columns; form 2: also the columns and
// their linear coefficients.
std::int32_t ZSGETNLPOBJECTIVEDATA(const std::int64_t* model, std::int32_t* nobjCols);
std::int32_t ZSGETNLPOBJECTIVEDATA2(const std::int64_t* model, std::int32_t* nobjCols,
                                    std::int32_t* objCols, double* linearCoef);
// The instruction lists and constants (no senses, types or bounds).
std::int32_t ZSGETINSTRUCT(const std::int64_t* model, std::int32_t* code, std::int32_t* lsize,
                           double* numval, double* varval, std::int32_t* objsbegin,
                           std::int32_t* objslength, std::int32_t* conbegin,
                           std::int32_t* conlength);
std::int32_t ZSGETVARTYPE(const std::int64_t* model, char* vartype);
std::int32_t ZSGETVARTYPE2(const std::int64_t* model, char* vartype);
std::int32_t ZSGETVARIABLENAMEJ(const std::int64_t* model, const std::int32_t* column,
                                char* name);
std::int32_t ZSGETCONSTRAINTNAMEI(const std::int64_t* model, const std::int32_t* row,
                                  char* name);
// Title and objective name (ZSTEXTCAP each), then the row and the variable names packed
// back to back: ends[i] is the number of characters up to and including name i + 1. A
// null character buffer asks for the ends only; names that would not fit their buffer's
// capacity answer 2004 with the ends filled. 9001: the dimensions could not be read;
// 9002: out of memory.
std::int32_t GETNAMEDATA(const std::int64_t* model, char* title, char* objName,
                         char* rowNames, const std::int32_t* rowCapacity,
                         std::int32_t* rowEnds, char* varNames,
                         const std::int32_t* varCapacity, std::int32_t* varEnds);
// Special sets read back with the engine's type codes (see ZSLOADSETSDATA): per set its
// type, cardinality, member count and 0-based start; then the members. Form 2: counts only.
std::int32_t ZSGETSETSDATA(const std::int64_t* model, std::int32_t* nsets,
                           std::int32_t* nmembers, char* types, std::int32_t* cards,
                           std::int32_t* counts, std::int32_t* begins,
                           std::int32_t* members);
std::int32_t ZSGETSETSDATA2(const std::int64_t* model, std::int32_t* nsets,
                            std::int32_t* nmembers);
// Form 1: the count only.
std::int32_t ZSGETSEMICONTDATA(const std::int64_t* model, std::int32_t* count);
std::int32_t ZSGETSEMICONTDATA2(const std::int64_t* model, std::int32_t* count,
                                std::int32_t* indexes, double* lower, double* upper);
std::int32_t ZSGETCONSTRAINTPROPERTY(const std::int64_t* model, const std::int32_t* row,
                                     std::int32_t* property);
// The block count of the loaded block structure (the linking block counted).
std::int32_t ZSGETBLOCKSTRUCTURE(const std::int64_t* model, std::int32_t* nblock);
// All of it; colBlocks is not written when its first element holds -1.
std::int32_t ZSGETBLOCKSTRUCTURE2(const std::int64_t* model, std::int32_t* nblock,
                                  std::int32_t* rowBlocks, std::int32_t* colBlocks,
                                  std::int32_t* type);
// Counts on the loaded model; 2001 when memory runs out.
std::int32_t ZSgetNLPConstraintCount(const std::int64_t* model, std::int32_t* count);
std::int32_t ZSgetNLPVarCount(const std::int64_t* model, std::int32_t* count);
std::int32_t ZSgetQCVarCount(const std::int64_t* model, std::int32_t* count);
std::int32_t ZSgetQCExpressionCount(const std::int64_t* model, std::int32_t* count);
std::int32_t ZSgetObjectiveNZCount(const std::int64_t* model, std::int32_t* count);
// (row, column) entries where the column occurs in a row's quadratic or nonlinear part,
// the objective's included.
std::int32_t ZSgetNonlinearNZCount(const std::int64_t* model, std::int32_t* count);
std::int32_t COUNTOBJNZ(const std::int64_t* model, std::int32_t* count);
// Rows over all chance-constraint sets.
std::int32_t COUNTCHANCEROWS(const std::int64_t* model, std::int32_t* total);

// Model files.
std::int32_t ZSREADMPSFILE(const std::int64_t* model, const char* file,
                           const std::int32_t* format);
std::int32_t ZSREADMPIFILE(const std::int64_t* model, const char* file);
std::int32_t ZSREADLPFILE(const std::int64_t* model, const char* file);
std::int32_t ZSWRITEMPSFILE(const std::int64_t* model, const char* file,
                            const std::int32_t* format);
std::int32_t ZSWRITEMPIFILE(const std::int64_t* model, const char* file);
std::int32_t ZSWRITEZUMRAFILE(const std::int64_t* model, const char* file);
// A model-file format the library does not offer: 2029, without calling it.
std::int32_t NOMODELFILE(const std::int64_t* model, const char* file);
// Stochastic model files (core, time and stochastic file): the library writes neither
// form, so both answer 2029 without calling it.
std::int32_t ZSWRITESMPSFILE(const std::int64_t* model, const char* core, const char* time,
                             const char* stoc, const std::int32_t* format);
std::int32_t ZSWRITESMPIFILE(const std::int64_t* model, const char* core, const char* time,
                             const char* stoc);

// Analysis of infeasible and unbounded models: the IIS (sufficient and necessary rows, their
// 0-based indexes, sufficient and necessary bounds, their columns and bound types) and the
// IUS (sufficient and necessary columns), sufficient members first. A search stopped by
// the callback or a limit (2023, 2016, 2017) still fills the outputs and returns its code.
// Bound types: -1 lower, 0 fixed, 1 upper, 2 integrality. Level: 1 the set, 2 sufficient
// members told apart, 4 bounds and 8 integrality as candidates; 0 everything.
std::int32_t GETIISDATA(const std::int64_t* model, std::int32_t* nSufRows,
                        std::int32_t* nNecRows, std::int32_t* rows, std::int32_t* nSufBounds,
                        std::int32_t* nNecBounds, std::int32_t* cols, std::int32_t* boundTypes,
                        const std::int32_t* level);
std::int32_t GETIUSDATA(const std::int64_t* model, std::int32_t* nSuf, std::int32_t* nNec,
                        std::int32_t* cols, const std::int32_t* level);
// Orderings of the loaded matrix (0-based orders and their inverse positions): a staircase
// close to lower triangular, and blocks with the linking rows last (*nblock in: blocks
// wanted; out: found plus the linking block).
std::int32_t ZSFINDLTF(const std::int64_t* model, std::int32_t* colOrder, std::int32_t* rowOrder,
                       std::int32_t* colPos, std::int32_t* rowPos);
std::int32_t ZSDISPLAYBLOCKSTRUCTURE(const std::int64_t* model, std::int32_t* nblock,
                                     std::int32_t* colOrder, std::int32_t* rowOrder,
                                     std::int32_t* colPos, std::int32_t* rowPos);

// Derived models. ZSGETDUALMODEL fills the model *dual (created beforehand) with the linear
// dual of *model. The stochastic ones: the stochastic information item *item at *index, the
// model of 0-based scenario *scenario, the deterministic equivalent of type *type (the
// last two new models, a 0 handle on failure).
std::int32_t ZSGETDUALMODEL(const std::int64_t* model, const std::int64_t* dual);
std::int32_t ZSGETSTOCINFO(const std::int64_t* model, const std::int32_t* item,
                           const std::int32_t* index, double* result);
std::int64_t ZSGETSCENARIOMODEL(const std::int64_t* model, const std::int32_t* scenario,
                                std::int32_t* errorcode);
std::int64_t ZSGETDETEQMODEL(const std::int64_t* model, const std::int32_t* type,
                             std::int32_t* errorcode);
// Stochastic programs: stages per stage count, column and constraint, the random
// parameters' stages, sample sizes per stage, their distributions, the solve and the
// scenario results (scenarios 0-based).
std::int32_t ZSSETNUMSTAGES(const std::int64_t* model, const std::int32_t* stages);
std::int32_t ZSLOADVARIABLESTAGES(const std::int64_t* model, const std::int32_t* stages);
std::int32_t ZSLOADCONSTRAINTSTAGES(const std::int64_t* model, const std::int32_t* stages);
std::int32_t ZSLOADSTOCPARDATA(const std::int64_t* model, const std::int32_t* nparams,
                               const std::int32_t* stages);
std::int32_t ZSLOADSAMPLESIZES(const std::int64_t* model, const std::int32_t* sizes);
std::int32_t ZSADDPARAMDISTINDEP(const std::int64_t* model, const std::int32_t* param,
                                 const std::int32_t* type, const std::int32_t* nargs,
                                 const double* args);
std::int32_t ZSADDDISCRETEBLOCKS(const std::int64_t* model, const std::int32_t* nparams,
                                 const std::int32_t* params, const std::int32_t* noutcomes,
                                 const double* probs, const double* values);
std::int32_t ZSLOADCORRELATIONMATRIX(const std::int64_t* model, const std::int32_t* type,
                                     const std::int32_t* nterms, const std::int32_t* first,
                                     const std::int32_t* second, const double* coefficient);
std::int32_t ZSADDCHANCECONSTRAINT(const std::int64_t* model, const char* sense,
                                   const double* probability, const double* weight,
                                   const std::int32_t* nrows, const std::int32_t* rows);
std::int32_t ZSSOLVESP(const std::int64_t* model, std::int32_t* status);
std::int32_t ZSGETSTOCCCPINFO(const std::int64_t* model, const std::int32_t* item,
                             const std::int32_t* scenario, const std::int32_t* set, double* result);
std::int32_t ZSGETSTOCPAROUTCOMES(const std::int64_t* model, const std::int32_t* scenario,
                                  double* values, double* probability);
std::int32_t ZSGETSTOCPAROUTCOMES2(const std::int64_t* model, const std::int32_t* scenario,
                                   double* probability);
std::int32_t ZSGETSCENARIOPRIMALSOLUTION(const std::int64_t* model, const std::int32_t* scenario,
                                         double* primal, double* objective);
std::int32_t ZSGETSCENARIODUALSOLUTION(const std::int64_t* model, const std::int32_t* scenario,
                                       double* dual);
std::int32_t ZSGETSCENARIOREDUCEDCOST(const std::int64_t* model, const std::int32_t* scenario,
                                      double* redcost);
std::int32_t ZSGETSCENARIOSLACKS(const std::int64_t* model, const std::int32_t* scenario,
                                 double* slacks);

// Dates and times (scalar times against the base date; weekdays 0 Monday .. 6 Sunday).
std::int32_t ZSDATESETBASEDATE(const std::int32_t* year, const std::int32_t* month,
                               const std::int32_t* day);
std::int32_t ZSDATEISLEAPYEAR(const std::int32_t* year);  // 1 or 0
std::int32_t ZSDATEISVALIDDATE(const std::int32_t* year, const std::int32_t* month,
                               const std::int32_t* day);  // 1 or 0
std::int32_t ZSDATEISVALIDTIME(const std::int32_t* hour, const std::int32_t* minute,
                               const double* second);  // 1 or 0
std::int32_t ZSDATEDAYOFWEEK(const std::int32_t* year, const std::int32_t* month,
                             const std::int32_t* day, std::int32_t* weekday);
std::int32_t ZSDATESCALARSEC(const std::int32_t* year, const std::int32_t* month,
                             const std::int32_t* day, const std::int32_t* hour,
                             const std::int32_t* minute, const double* second,
                             double* seconds);
std::int32_t ZSDATESCALARHOUR(const std::int32_t* year, const std::int32_t* month,
                              const std::int32_t* day, const std::int32_t* hour,
                              const std::int32_t* minute, const double* second,
                              double* hours);
std::int32_t ZSDATESCALARSECINVERSE(const double* seconds, std::int32_t* year,
                                    std::int32_t* month, std::int32_t* day,
                                    std::int32_t* hour, std::int32_t* minute,
                                    double* second);
std::int32_t ZSDATESCALARHOURINVERSE(const double* hours, std::int32_t* year,
                                     std::int32_t* month, std::int32_t* day,
                                     std::int32_t* hour, std::int32_t* minute,
                                     double* second);
std::int32_t ZSDATEMAKEDATE(const std::int32_t* year, const std::int32_t* month,
                            const std::int32_t* day, double* days);
std::int32_t ZSDATEMAKETIME(const std::int32_t* hour, const std::int32_t* minute,
                            const double* second, double* seconds);
std::int32_t ZSDATEYEAR(const double* seconds, std::int32_t* year);
std::int32_t ZSDATEMONTH(const double* seconds, std::int32_t* month);
std::int32_t ZSDATEDAY(const double* seconds, std::int32_t* day);
std::int32_t ZSDATEHOUR(const double* seconds, std::int32_t* hour);
std::int32_t ZSDATEMINUTE(const double* seconds, std::int32_t* minute);
std::int32_t ZSDATESECOND(const double* seconds, double* second);
std::int32_t ZSDATENOW(double* seconds);
std::int32_t ZSDATEDIFFSECS(const std::int32_t* baseYear, const std::int32_t* baseMonth,
                            const std::int32_t* baseDay, const std::int32_t* baseHour,
                            const std::int32_t* baseMinute, const double* baseSecond,
                            const std::int32_t* year, const std::int32_t* month,
                            const std::int32_t* day, const std::int32_t* hour,
                            const std::int32_t* minute, const double* second,
                            double* seconds);
std::int32_t ZSDATEYMDHMS(const double* seconds, const std::int32_t* baseYear,
                          const std::int32_t* baseMonth, const std::int32_t* baseDay,
                          const std::int32_t* baseHour, const std::int32_t* baseMinute,
                          const double* baseSecond, std::int32_t* year, std::int32_t* month,
                          std::int32_t* day, std::int32_t* hour, std::int32_t* minute,
                          double* second, std::int32_t* weekday);
std::int32_t ZSDATETODAY(std::int32_t* year, std::int32_t* month, std::int32_t* day,
                         std::int32_t* hour, std::int32_t* minute, double* second,
                         std::int32_t* weekday);

// Samplers. ZSSAMPCREATE returns the handle (0 on failure, code in errorcode); the other
// forms take the address of the sampler's handle variable. ZSSAMPEVALDISTR2 is the same
// call as ZSSAMPEVALDISTR.
std::int64_t ZSSAMPCREATE(const std::int64_t* env, const std::int32_t* type,
                          std::int32_t* errorcode);
std::int32_t ZSSAMPDELETE(std::int64_t* sampler);
std::int32_t ZSSAMPSETDISTRPARAM(const std::int64_t* sampler, const std::int32_t* place,
                                 const double* value);
std::int32_t ZSSAMPEVALDISTR(const std::int64_t* sampler, const std::int32_t* func,
                             const double* x, double* result);
std::int32_t ZSSAMPEVALDISTR2(const std::int64_t* sampler, const std::int32_t* func,
                              const double* x, double* result);
// Histogram of n values on the environment env (see ZSgetHistogram).
std::int32_t ZSGETHISTOGRAM(const std::int64_t* env, const std::int32_t* n, const double* values,
                            const double* low, const double* high, const std::int32_t* capacity,
                            std::int32_t* bins, std::int32_t* counts, double* edges);

// Dense matrices, row-major (element (i, j) of an m x n matrix at i*n + j, 0-based). A
// triangle or side is one character ("L", "U"; "R", "N").
std::int32_t ZSGETEIGS(const std::int32_t* n, const char* triangle, const double* a,
                       double* values, double* vectors, std::int32_t* info);
std::int32_t ZSGETEIGG(const std::int32_t* n, const char* side, const double* a, double* wr,
                       double* wi, double* vr, double* vi, std::int32_t* info);
std::int32_t ZSGETMATRIXCHOLFACTOR(const std::int32_t* n, const char* triangle,
                                   const double* a, double* factor, std::int32_t* info);
std::int32_t ZSGETMATRIXINVERSE(const std::int32_t* n, const double* a, double* inverse,
                                std::int32_t* info);
std::int32_t ZSGETMATRIXQRFACTOR(const std::int32_t* m, const std::int32_t* n, const double* a,
                                 double* q, double* r, std::int32_t* info);
std::int32_t ZSGETMATRIXDETERMINANT(const std::int32_t* n, const double* a,
                                    double* determinant, std::int32_t* info);
// Least squares with an intercept; any output may be null.
std::int32_t ZSREGRESS(const std::int32_t* nobs, const std::int32_t* ncoef, const double* y,
                       const double* x, double* b, double* b0, double* residuals, double* rsq,
                       double* f, double* p, double* variance, std::int32_t* info);

}  // extern "C"
