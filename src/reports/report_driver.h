// The solution report QORRPT split into its blocks: the arguments of one
// call gathered in one struct, and the blocks the driver writes itself
// (qorrpt_blocks.cpp).  The order of the blocks and the report stages are
// in qorrpt.cpp.
#ifndef QOR_REPORTS_REPORT_DRIVER_H
#define QOR_REPORTS_REPORT_DRIVER_H

#include <cstdint>

#include "platform/ftext.h"

namespace qor::reports {

// The arguments of one QORRPT call (1-based arrays as the caller passes
// them) with the values derived at its start.
struct ReportCall {
  int64_t n, m, ncon, nconn, nlb, nub;
  const int64_t* ilb;
  const int64_t* iub;
  const double* x;
  double fobj;
  const double* resid;
  const int64_t* iconn;
  double* alam;
  int64_t nactp;
  const int64_t* iactp;
  double objm, resm;
  int64_t itbest, iter, nfeval, njeval;
  int64_t* info;
  int64_t iprint;
  const double* bl;
  const double* bu;
  int64_t maxit;
  double accres, accobj, eps;
  const char* bndtyp;
  const double* xscale;
  const char* xdesc;
  const char* edesc;
  int64_t xdesc_len, edesc_len;
  double tlu, tqp, merit, objusr;
  double merbas, merlst;  // as they stand after the iteration-1 update
  const char* prbtyp;
  const char* spctyp;
  const double* xlb;
  const double* xub;
  const double* stepb;
  const double* xbase;
  const double* xlast;
  const int64_t* ivusr;
  const int64_t* ieusr;
  const char* modact;
  const double* uomfac;
  const int64_t* iuom;
  const int64_t* iuomt;

  // Derived at the start of the call.
  double fshow = 0.0;  // objective in the user's sense
  int64_t exe = 0;     // taken at iteration 0
  double fbase = 0.0;  // objective shown at iteration 0
};

// The channel list of a block that also goes to the model report when
// RPTFILE is 1.
CText with_rpt(CText channels, CText channels_and_rpt);

// Problem summary to `channels`: the model name is `model`.
void problem_summary(const ReportCall& c, CText model, CText time, CText date, CText channels);
// Filter parameters of QORFLTR to `channels`.
void filter_parameters(CText channels);
// Inactive units (MODACT "*") to `channels`.
void inactive_models(const char* modact, CText channels);
// Iteration box of `iter` to `channels`.
void iteration_box(int64_t iter, CText channels);
// Objective (and after iteration 0 merit) lines to OUT, the change table to ACT.
void objective_lines(const ReportCall& c);
void change_table(const ReportCall& c);
// The status word: Normal, Warning, Error or Solved (10 characters).
CText status_word(int64_t iter, int64_t itbest, int64_t info);
// Status word and iteration status block to ACT,OUT.
void iteration_status(const ReportCall& c);
// The unit nonlinearity ratios to OUT.
void nonlinearity_ratios();
// The success or error line to STD (and RPT with its convergence lines).
void final_lines(const ReportCall& c);

// `text` from position `from` up to its first blank there or after.
CText up_to_blank(CText text, int64_t from);

// The model-name part of the problem path: the path is copied, its symbols
// substituted and its directory found on the copy (PRBNAM is left as it
// is), and the name runs from behind the directory to the first blank.
// Returns its length; the text goes to `name` (255 characters).
int64_t model_name(Text name);

}  // namespace qor::reports

#endif
