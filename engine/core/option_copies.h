// The working copies of the parameter table that the engine reads while it runs: one
// field per parameter, named after it (the TERSEO copy is OUTLEVEL). HURDLE and HRDLMS
// have an integer copy that tells whether the hurdle is set and a real copy that holds it.
// APPLYPARAMTABLE and COLLECTPARAMS keep these and the table in step.
#pragma once

#include <cstdint>

struct OptionCopies {
    // Integer copies.
    std::int32_t ITRSLW;      // iteration limit for slow progress
    std::int32_t DERCMP;      // derivatives
    std::int32_t ITRLIM;      // iteration limit
    std::int32_t TIMLIM;      // solver time limit in seconds
    std::int32_t OBJCTS;      // objective cuts
    std::int32_t MXMEMB;      // memory for the model pool, in megabytes
    std::int32_t CUTAPP;      // where cuts are applied
    std::int32_t HEURIS;      // integer-programming heuristic level
    std::int32_t HURDLEFLAG;  // 1 while a hurdle is set
    std::int32_t TIM2RL;      // seconds before the relative IP tolerance applies
    std::int32_t NODESL;      // node selection
    std::int32_t LENPAG;      // terminal page length
    std::int32_t LINLEN;      // terminal line width
    std::int32_t OUTLEVEL;    // output level (TERSEO)
    std::int32_t STAWIN;      // post the solver status window
    std::int32_t SPLASH;      // show the start-up splash screen
    std::int32_t OROUTE;      // route output to the command window
    std::int32_t WNLINE;      // most lines kept in the command window
    std::int32_t WNTRIM;      // fewest lines kept when the command window is trimmed
    std::int32_t STABAR;      // show the status bar
    std::int32_t FILFMT;      // default model file format
    std::int32_t TOOLBR;      // show the toolbar
    std::int32_t CHKDUP;      // check for model names duplicated in data
    std::int32_t ECHOIN;      // echo command input to the terminal
    std::int32_t ERRDLG;      // route error messages to a dialog box
    std::int32_t USEPNM;      // allow set members to be used directly in formulas
    std::int32_t NSTEEP;      // steepest-edge selection in the nonlinear solver
    std::int32_t NCRASH;      // crash procedure for a starting point, nonlinear solver
    std::int32_t NSLPDR;      // SLP search directions in the nonlinear solver
    std::int32_t SELCON;      // selective constraint evaluation
    std::int32_t PRBLVL;      // integer probing level
    std::int32_t SOLVEL;      // linear solver
    std::int32_t REDUCE;      // reduce linear models
    std::int32_t SCALEM;      // scale linear models
    std::int32_t PRIMPR;      // primal pricing
    std::int32_t DUALPR;      // dual pricing
    std::int32_t DUALCO;      // dual computations
    std::int32_t RCMPSN;      // row and column type names when MPS files are read
    std::int32_t MREGEN;      // model regeneration
    std::int32_t BRANDR;      // branch direction
    std::int32_t BRANPR;      // branching priority
    std::int32_t STRONG;      // strong branching level
    std::int32_t REOPTB;      // linear solver for warm starts of integer programs
    std::int32_t REOPTX;      // linear solver for cold starts of integer programs
    std::int32_t MAXCTP;      // most passes of top cuts
    std::int32_t GUBCTS;      // GUB cuts
    std::int32_t FLWCTS;      // flow cuts
    std::int32_t LFTCTS;      // lift cuts
    std::int32_t PLOCTS;      // plant location cuts
    std::int32_t DISCTS;      // disaggregation cuts
    std::int32_t KNPCTS;      // knapsack cover cuts
    std::int32_t LATCTS;      // lattice cuts
    std::int32_t GOMCTS;      // Gomory cuts
    std::int32_t COFCTS;      // coefficient reduction cuts
    std::int32_t GCDCTS;      // greatest-common-divisor cuts
    std::int32_t SCLRLM;      // syntax colouring line limit
    std::int32_t SCLRDL;      // syntax colouring time delay
    std::int32_t PRNCLR;      // parenthesis colouring
    std::int32_t MULTIS;      // multistart attempts of nonlinear programs
    std::int32_t USEQPR;      // quadratic recognition
    std::int32_t GLOBAL;      // global solver on nonlinear programs
    std::int32_t LNRISE;      // linearization
    std::int32_t BASCTS;      // basis cuts
    std::int32_t MAXCTR;      // most passes of tree cuts
    std::int32_t HUMNTM;      // minimum heuristic time in seconds
    std::int32_t DECOMP;      // matrix decomposition
    std::int32_t GLBUBD;      // global solver bound use
    std::int32_t GLBBRN;      // global solver branch selection
    std::int32_t GLBBXS;      // global solver box selection
    std::int32_t GLBREF;      // global solver reformulation level
    std::int32_t SUBOUT;      // fixed-variable reduction
    std::int32_t NLPVER;      // nonlinear solver version
    std::int32_t DBGCLD;      // cold-start solver of the model debugger
    std::int32_t DBGWRM;      // warm-start solver of the model debugger
    std::int32_t LCRASH;      // crash procedure for a starting point, linear solver
    std::int32_t BCROSS;      // vertex crossover after the barrier solver
    std::int32_t LOWMEM;      // prefer less memory use
    std::int32_t FILOUT;      // fill workbook ranges and database tables on output
    std::int32_t DBGLVL;      // debugger output level
    std::int32_t UNARYM;      // priority of unary minus
    std::int32_t LINEAR;      // assume the model is linear
    std::int32_t SECORD;      // second-order derivatives
    std::int32_t NONNEG;      // variables default to non-negative
    std::int32_t KILLSC;      // stop scripts on iteration or time limits
    std::int32_t TATSLV;      // time limit of a calc-section solve in seconds
    std::int32_t KBESTS;      // number of K-best solutions of an integer program
    std::int32_t LCORES;      // number of linear solvers run concurrently
    std::int32_t LCORE1;      // method of concurrent linear solver 1
    std::int32_t LCORE2;      // method of concurrent linear solver 2
    std::int32_t LCORE3;      // method of concurrent linear solver 3
    std::int32_t LCORE4;      // method of concurrent linear solver 4
    std::int32_t REFRAQ;      // basis refactorisation frequency
    std::int32_t SPSMSZ;      // default stochastic sample size per stage
    std::int32_t SPSCON;      // sample only continuous random variables
    std::int32_t SPSEED;      // random-number seed of stochastic programs
    std::int32_t SPMTHD;      // stochastic solve method
    std::int32_t SPEXPV;      // compute all stochastic expected values
    std::int32_t SPMAXS;      // most scenarios before automatic sampling
    std::int32_t PRECIS;      // precision of standard reports in digits
    std::int32_t LOOPOP;      // loop optimisations during compilation
    std::int32_t HEUCUT;      // heuristics cutoff
    std::int32_t NUMBIN;      // number of histogram bins
    std::int32_t NSLPSV;      // successive-linear-programming solver for nonlinear programs
    std::int32_t FORCEB;      // enforce variable bounds in calc and data sections
    std::int32_t NTHRDS;      // number of threads
    std::int32_t MTMODE;      // thread mode
    std::int32_t BNPBLK;      // branch-and-price blocks
    std::int32_t BNPHEU;      // block-finding heuristic
    std::int32_t REPROD;      // favour reproducibility
    std::int32_t HRDLMSFLAG;  // 1 while a multistart hurdle is set
    std::int32_t SOLVLG;      // solver-library log output level
    std::int32_t SPSCEN;      // scenario solution reports of stochastic programs
    std::int32_t SEPCHR;      // separator character of output
    std::int32_t XSOLVR;      // outside solver engine code
    std::int32_t CLRAPI;      // recreate the solver-library environment before each solve
    std::int32_t SPERRC;      // extra check while stochastic programs are loaded
    std::int32_t BASEYR;      // base year of the calendar
    std::int32_t IPSTRT;      // starting-point mode of integer programs
    // Real copies.
    double ILFTOL;            // initial linear feasibility tolerance
    double FLFTOL;            // final linear feasibility tolerance
    double INFTOL;            // initial nonlinear feasibility tolerance
    double FNFTOL;            // final nonlinear feasibility tolerance
    double RELINT;            // relative integrality tolerance
    double NOPTOL;            // nonlinear optimality tolerance
    double ABSINT;            // absolute integrality tolerance
    double HURDLE;            // hurdle value
    double IPTOLA;            // absolute optimality tolerance of integer programs
    double IPTOLR;            // relative optimality tolerance of integer programs
    double CUTOFF;            // solution values smaller than this are cut off
    double RCTLIM;            // relative cuts limit
    double LNBIGM;            // linearization big M
    double LNDLTA;            // linearization delta
    double GLBOPT;            // global solver optimality tolerance
    double GLBDLT;            // global solver delta tolerance
    double GLBVBD;            // global solver variable bound limit
    double LOPTOL;            // linear optimality tolerance
    double BIGMVL;            // big-M coefficient magnitude of integer programs
    double SCALEW;            // coefficient ratio limit for the scaling warning
    double SPBIGM;            // big-M coefficient of the stochastic solver
    double STARTP;            // default starting-point value
    double HRDLMS;            // multistart hurdle value
};
