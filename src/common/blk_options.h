// Active option words of the current solution case and the per-case store.
// The solver reads the active words directly; QOR_PPDMAP copies a column of
// the per-case store into them (see src/settings/case_slots.h for the slots).
#ifndef QOR_COMMON_BLK_OPTIONS_H
#define QOR_COMMON_BLK_OPTIONS_H

#include <cstdint>

struct OPTMOD_block {
  int64_t MODE;  // Solution Mode: 0 OFF-LINE, 1 ON-LINE, 2 ON-LINE:B, 3 ON-LINE:C
  int64_t NJAC;  // Jacobian Calculation Frequency
};
extern "C" OPTMOD_block OPTMOD;

struct OPTQPC_block {
  double SYSTOL;    // QP Convergence Tolerance
  double QPITPA;    // QP Iteration Parameter
  int64_t LPRINT;   // QP Print Diagnostics level 0..3
  int64_t ISAVE;    // LU Factorization Data: 0 use the LU data file, 1 save it, 2 normal
  int64_t MATRIX1;  // Rigorous Constraint Updates
  int64_t LUSPED;   // LU Factorization Speed: 1 normal, 2 fast refactorisation
  int64_t IP1LIM;   // QP First Phase Limit: 1 adds the finite bounds, 0 degrees of freedom alone
  int64_t IQCURV;   // QP Curvature Test: 1 in the objective's units, 0 absolute
  int64_t IQDROP;   // QP Small Step: 0 ends; 1 drops a bound of a wrong-signed multiplier first;
                    // 2 as 1, and goes on while the reduced gradient is above the solve's target
};
extern "C" OPTQPC_block OPTQPC;

struct OPTSCL_block {
  int64_t ISCFLG;  // Variable Scaling: 0 all scale factors 1
  int64_t DER;     // Jacobian Element Support / Analytic Derivatives code
};
extern "C" OPTSCL_block OPTSCL;

struct OPTCNV_block {
  int64_t ICONV;  // Convergence Criteria Scaling: 1 scaled, 2 unscaled
  double MU;      // Initial Line Search Weight
  double ACCRES;  // Residual Convergence Tolerance
  double ACCOBJ;  // Objective Convergence Tolerance
  double RADIUS;  // Trust Region Radius
  int64_t ISOLCK; // Solution Check: 1 convergence also needs feasibility and stationarity
};
extern "C" OPTCNV_block OPTCNV;

struct OPTSRM_block {
  int64_t ISTEP;  // Search Mode: 0 AGGRESSIVE, 1 NORMAL, 2 ADVANCED, 3 SCALED
};
extern "C" OPTSRM_block OPTSRM;

struct OPTRPF_block {
  int64_t RPTFILE;  // Open Report File
};
extern "C" OPTRPF_block OPTRPF;

struct OPTCRP_block {
  double STEP0;    // Creep Step Size
  int64_t ICREEP;  // Creep Mode
  int64_t JSTEP;   // Line Search Iterations (>0 aggressive, <0 conservative)
  int64_t CITR;    // Creep Iterations
};
extern "C" OPTCRP_block OPTCRP;

struct OPTAPX_block {
  double RATTOL;   // Jacobian Approximation Tolerance
  double UPDGRW;   // LU Update Growth Tolerance
  double UPDSEC;   // LU Update Secant Tolerance
  int64_t IAFMSG;  // Approximate Factorization Messages switch
  int64_t IELIM;   // Eliminate Small Nonzeros
};
extern "C" OPTAPX_block OPTAPX;

struct OPTRDF_block {
  int64_t IRDMVU;  // Read MVU File switch
  int64_t IRDCAS;  // Read Case Input File switch
};
extern "C" OPTRDF_block OPTRDF;

struct OPTACT_block {
  double TOLMIF;   // Microinfeasibility Tolerance
  int64_t ISETF;   // Initial Active Set: 0 default, 1 from the active-set file, 2 automatic
  int64_t ISVSET;  // Save SET File
  int64_t IOPSET;  // Report Initial Active Set
  int64_t IMIFH;   // Microinfeasibility Handling
  int64_t MIFATT;  // Microinfeasibility Attempts per QP
  int64_t IDEPDG;  // Dependency Diagnostics level 0..2
  int64_t INFRPL;  // Infeasibility Report Level 0..2
};
extern "C" OPTACT_block OPTACT;

struct OPTADV_block {
  int64_t IADVCM;  // Advanced Convergence Method: 0 off, 1 ANY .. 5 ALL
  int64_t ADVITR;  // Advanced Convergence Iterations
  double ADVRES;   // Advanced Convergence Residual Tolerance
  double ADVOBJ;   // Advanced Convergence Objective Tolerance
};
extern "C" OPTADV_block OPTADV;

struct OPTDRP_block {
  double XPRM;  // Nonzero Drop Tolerance
};
extern "C" OPTDRP_block OPTDRP;

struct QORQPP_block {
  int64_t JPRINT;   // QP Print Switch
  int64_t MATRIX2;  // Unstructured LU Factorizations
  double PSIGRD;    // QP Slack Variable Gradient
};
extern "C" QORQPP_block QORQPP;

struct QORCAS_block {
  int64_t ICASE;   // Solution Case: 0 RECONCILE, 1 OPTIMIZE, 2 PARAMETER, 3 SIMULATE
  int64_t JSAVE;   // Save MVD data switch
  int64_t JACSAV;  // Save JDF File switch
};
extern "C" QORCAS_block QORCAS;

// Per-case store: one column per solution case (column ICASE+1 for case
// ICASE, RECONCILE first).  In memory CASRPA[c][k] is the real slot Dk of
// case c, CASIPA[c][k] the integer slot Qk: the column-major (18,4) and
// (42,4) arrays.
namespace qor {
inline constexpr int64_t kCases = 4;
inline constexpr int64_t kRealSlots = 18;
inline constexpr int64_t kIntSlots = 42;
}  // namespace qor

struct OPTCAS_block {
  double CASRPA[qor::kCases][qor::kRealSlots];
  int64_t CASIPA[qor::kCases][qor::kIntSlots];
};
extern "C" OPTCAS_block OPTCAS;

#endif
