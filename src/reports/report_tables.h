// The tables of the solution report QORRPT: variables, residuals, decision
// variables, bounded variables, projected active constraints and the most
// violated residuals.
//
// QORRPT gathers its arguments once into a ReportArgs (its own names, as
// 1-based views) and calls the tables in its order of blocks.  Each table
// composes its lines in the shared message buffer and sends them to its
// channels; each one tests its own condition of being written, so the
// driver may call it at every report:
//
//   variable_table     "OUT"      IPRINT > 0
//   residual_table     "OUT"      IPRINT > 0
//   decision_table     "ACT"      IPRINT not 0 and NODOF not 1
//   violated_tables    "OUT"      IPRINT not 0 (unscaled, then scaled)
//   projected_table    "ACT,OUT"  IPRINT not 0 and NACTP > NFIX + M
//   bound_violations   "ACT"      QORBND with NCV 10 (IPRINT 0: nothing)
//   bounded_table      "ACT"      always (the driver calls it at the
//                                 ITER 0 report and at the final report)
//
// ALAM must already be in the user's sense (the driver negates it for a
// maximisation before the tables and back after them).  Shared words read:
// BIGBND and RELAX (QORBIG), NFIX and NODOF (QORFIX), NSLK (QORSBD), ICASE
// (QORCAS), LSTACT (QOR_QOROB1).  The tables allocate only when the bound
// lists are not one entry per variable in variable order (an index of the
// entries is built then); std::bad_alloc reaches the driver's guard.
#ifndef QOR_REPORTS_REPORT_TABLES_H
#define QOR_REPORTS_REPORT_TABLES_H

#include <cstdint>

#include "platform/ftext.h"
#include "platform/views.h"

namespace qor::reports {

// The arguments of QORRPT that the tables read.  Arrays by solver position
// unless marked "by host number" (read at IVUSR(i) or IEUSR(j)).
struct ReportArgs {
  int64_t n = 0, m = 0, ncon = 0;  // ncon = M + NLB + NUB
  int64_t nlb = 0, nub = 0;
  Vec<const int64_t> ilb, iub;     // (NLB), (NUB): variable of each bound entry
  Vec<const double> bl, bu;        // (NLB), (NUB): value of each bound entry
  Vec<const double> x;             // (N) values in host units
  double fobj = 0.0;               // objective as the solver minimises it
  Vec<const double> resid;         // (NCON) residuals, then the bound slacks
  Vec<const double> alam;          // (NCON+2) multipliers in the user's sense
  int64_t nactp = 0;
  Vec<const int64_t> iactp;        // (NACTP) active constraints for the next iteration
  int64_t iter = 0;
  int64_t iprint = 0;              // Print Frequency
  CTextArray bndtyp;               // (1) by host number: bound letter
  Vec<const double> xscale;        // (N)
  CTextArray xdesc;                // (30) by host number
  CTextArray edesc;                // (65) by host number
  CTextArray prbtyp, spctyp;       // (1) by host number
  Vec<const double> xlb, xub;      // by host number: host bounds
  Vec<const double> stepb;         // by host number: step bounds
  Vec<const double> xbase;         // by host number: values at the start of the run
  Vec<const double> xlast;         // (N) values of the previous iteration
  Vec<const int64_t> ivusr, ieusr; // host number of each variable and equation
  Vec<const double> uomfac;        // (N+1) unit factor; entry N+1 the objective
  Vec<const int64_t> iuom;         // (N+1) display unit code
  Vec<const int64_t> iuomt;        // (N) unit number of the values
  int64_t exe = 0;                 // the driver's EXE: 1 converts for display
};

// The bound threshold T of the bounded-variable tables: the single-precision
// 0.9 widened, times BIGBND.
double bound_threshold();

// Variable table: each variable against its bounds, "*" when it sits on one.
void variable_table(const ReportArgs& a);
// Residual table: each equation's residual and shadow price.
void residual_table(const ReportArgs& a);
// Decision-variable table: the decision variables of the solution case with
// their changes from the start of the run and from the last iteration.
void decision_table(const ReportArgs& a);

enum class BoundedTable { initial, final };
// Bounded-variable table: the bounds in force (start values X for the
// initial table, XBASE for the final one) and the activity words.
void bounded_table(const ReportArgs& a, BoundedTable which);
// Projected-active-constraint table: the bounds left active for the next
// iteration with their values and shadow prices.
void projected_table(const ReportArgs& a);

// The two most-violated-residual tables (CVIMAX over the M equations, NCV 10).
void violated_tables(const ReportArgs& a);
// QORBND with NCV 10: the scaled ranking once more, to "ACT".
void bound_violations(const ReportArgs& a);

}  // namespace qor::reports

#endif
