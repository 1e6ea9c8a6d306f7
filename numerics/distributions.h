// Probability and queueing functions of the modelling language. Plain functions on
// doubles passed by address: they keep no state and allocate nothing, so the solver
// library evaluates a row with the very same code. Outside its domain a function returns
// a negative penalty that grows with the distance from the domain; the callers decide
// what that means. Each returns its main result as well as writing it.
#pragma once

#include <cstdint>

extern "C" {
// Standard normal distribution function; w receives a copy of z.
double PNORMCDF(double* z, double* p, double* w);
// ln Gamma(x); err is 0, or >= 1 when x <= 8e-8 (the result is then a fixed value).
double LGAMMA(double* x, double* result, double* err);
// Poisson with mean lambda at x: distribution value f and linear loss E[max(X - x, 0)];
// w1..w3 are working values nobody reads.
double POISCDF(double* lambda, double* x, double* f, double* w1, double* w2, double* loss,
               double* w3);
// Erlang loss (blocking) and waiting probabilities for load a on n servers.
double ERLLOSS(double* a, double* n, double* result, double* w);
double ERLBUSY(double* a, double* n, double* result, double* w);
// Binomial P(K <= x) for n trials of probability p.
double BINOCDF(double* n, double* p, double* x, double* result, double* w);
// Hypergeometric P(K <= x) drawing n from a population of bigN holding k marked items.
double HYPGCDF(double* bigN, double* k, double* n, double* x, double* result, double* w);
// Finite-source queue: expected sources in the system with s servers, k sources and
// load r (the load when every source is idle).
double FINSOURCE(double* s, double* k, double* r, double* result, double* w);
// F, chi-square and Student t distribution functions.
double FDISTCDF(double* nu1, double* nu2, double* x, double* result, double* w);
double CHISQCDF(double* nu, double* x, double* result, double* w);
double TDISTCDF(double* x, double* nu, double* result, double* w);
}
