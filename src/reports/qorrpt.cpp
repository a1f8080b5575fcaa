// QORRPT: the solution report of a solve, called by the SQP driver at
// iteration 0, at every print iteration and once at the end (INFO above 0).
//
// One call, in order: the next print iteration; the objective in the
// user's sense (for a maximisation the multipliers are negated for the
// call and put back on every way out); the initial blocks (iteration 0) or
// the iteration blocks; the tables; the iteration status; the report
// stages (template report, then the host's objective and unit reports
// outside the executive); and for the final report the closing lines and
// statistics.  The blocks themselves are in qorrpt_blocks.cpp.
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/data_blocks.h"
#include "platform/boundary.h"
#include "platform/ftext.h"
#include "qor/blocks.h"
#include "qor/console.h"
#include "qor/reports.h"
#include "qor/symbols.h"
#include "platform/views.h"
#include "reports/report_driver.h"
#include "reports/report_tables.h"
#include "reports/reports_state.h"
#include "runtime/message.h"

namespace qor::reports {
namespace {

// Negates the multipliers of a maximisation for the call and back at its
// end, however it ends (negation is exact, so they come back bit for bit).
class UserSenseMultipliers {
 public:
  UserSenseMultipliers(double* alam, int64_t count, bool negate)
      : alam_(alam), count_(negate && alam ? count : 0) {
    flip();
  }
  ~UserSenseMultipliers() { flip(); }
  UserSenseMultipliers(const UserSenseMultipliers&) = delete;
  UserSenseMultipliers& operator=(const UserSenseMultipliers&) = delete;

 private:
  void flip() {
    for (int64_t i = 0; i < count_; ++i) alam_[i] = -alam_[i];
  }
  double* alam_;
  int64_t count_;
};

// The arguments the tables read.
ReportArgs table_args(const ReportCall& c) {
  ReportArgs a;
  a.n = c.n;
  a.m = c.m;
  a.ncon = c.ncon;
  a.nlb = c.nlb;
  a.nub = c.nub;
  a.ilb = Vec<const int64_t>(c.ilb);
  a.iub = Vec<const int64_t>(c.iub);
  a.bl = Vec<const double>(c.bl);
  a.bu = Vec<const double>(c.bu);
  a.x = Vec<const double>(c.x);
  a.fobj = c.fobj;
  a.resid = Vec<const double>(c.resid);
  a.alam = Vec<const double>(c.alam);
  a.nactp = c.nactp;
  a.iactp = Vec<const int64_t>(c.iactp);
  a.iter = c.iter;
  a.iprint = c.iprint;
  a.bndtyp = CTextArray(c.bndtyp, 1);
  a.xscale = Vec<const double>(c.xscale);
  a.xdesc = CTextArray(c.xdesc, c.xdesc_len);
  a.edesc = CTextArray(c.edesc, c.edesc_len);
  a.prbtyp = CTextArray(c.prbtyp, 1);
  a.spctyp = CTextArray(c.spctyp, 1);
  a.xlb = Vec<const double>(c.xlb);
  a.xub = Vec<const double>(c.xub);
  a.stepb = Vec<const double>(c.stepb);
  a.xbase = Vec<const double>(c.xbase);
  a.xlast = Vec<const double>(c.xlast);
  a.ivusr = Vec<const int64_t>(c.ivusr);
  a.ieusr = Vec<const int64_t>(c.ieusr);
  a.uomfac = Vec<const double>(c.uomfac);
  a.iuom = Vec<const int64_t>(c.iuom);
  a.iuomt = Vec<const int64_t>(c.iuomt);
  a.exe = c.exe;
  return a;
}

// Iteration 0: the summary, the filter parameters, the inactive units, the
// box, the objective line and its change table, the initial bounded table.
void initial_blocks(ReportCall& c) {
  ReportsState& s = state();
  s.driver.exe = QOR_INT("EXE", 3) == 1 ? 1 : 0;
  c.exe = s.driver.exe;

  FixedText<8> time;
  FixedText<11> date;
  SYSTIM(time.c, time.size());
  SYSDAT2K(date.c, date.size());
  FixedText<sizeof QORNAM.PRBNAM> name;
  const int64_t lname = model_name(name.view());
  const CText model = name.cview().sub(1, lname);

  problem_summary(c, model, time, date, lit("ACT,OUT"));
  const bool filter = QORFLTR.LFILTR == 1 && c.iprint > 0;
  if (filter) filter_parameters(lit("ACT,OUT"));
  if (OPTRPF.RPTFILE == 1) {
    problem_summary(c, model, time, date, lit("RPT"));
    if (filter) filter_parameters(lit("RPT"));
  }
  inactive_models(c.modact, with_rpt(lit("OUT"), lit("OUT,RPT")));

  s.driver.fbase = c.fshow;
  c.fbase = c.fshow;
  iteration_box(c.iter, lit("ACT,OUT"));
  objective_lines(c);
  change_table(c);
  bounded_table(table_args(c), BoundedTable::initial);
}

// After iteration 0: the box, the objective and merit lines, the change
// table with its four differences.
void iteration_blocks(ReportCall& c) {
  iteration_box(c.iter, lit("ACT,OUT"));
  objective_lines(c);
  change_table(c);
}

// The problem path as the template report gets it: PRBNAM up to its first
// blank.
CText problem_path() { return up_to_blank(ctext_of(QORNAM.PRBNAM), 1); }

// One pass of the report stage JSTAT through the template report and,
// outside the executive, the host's objective and unit reports.  False when
// a host routine asked to abort (JSTAT negative).
bool stage_pass(const ReportCall& c, std::vector<double>& resid) {
  const StageCalls& calls = state().stages;
  const CText path = problem_path();
  int64_t copy = QORINF.JSTAT;
  calls.pltrpt(path.data(), &copy, path.len());
  if (c.exe != 0) return true;
  double fobj = c.fobj;
  calls.calcf(&c.n, c.x, &fobj, &QORINF.JSTAT);
  if (QORINF.JSTAT < 0) return false;
  calls.calcr(&c.n, &c.m, &c.nconn, c.x, resid.data(), c.iconn, &c.nlb, &c.nub, c.ilb, c.iub,
              c.bl, c.bu, &QORINF.JSTAT);
  return QORINF.JSTAT >= 0;
}

// The report stages; INFO := 7 when a host routine aborted.
void report_stages(const ReportCall& c) {
  QORINF.JSTAT = c.iter == 0 ? 3 : (*c.info > 0 ? 5 : 4);
  // The host's unit reports get a copy of the residuals: the report's own
  // stay as the caller passed them.
  std::vector<double> resid(c.resid, c.resid + (c.ncon > 0 ? c.ncon : 0));
  bool going = stage_pass(c, resid);
  if (going && c.iter == 0 && *c.info > 0) {
    QORINF.JSTAT = 5;
    going = stage_pass(c, resid);
  }
  if (!going) *c.info = 7;
}

void report(ReportCall& c) {
  ReportsState& s = state();
  c.exe = s.driver.exe;
  c.fbase = s.driver.fbase;
  c.fshow = QOR_QOROB1.IOBSNS == 0 ? -c.fobj : c.fobj;
  const UserSenseMultipliers user_sense(c.alam, c.ncon + 2, QOR_QOROB1.IOBSNS == 0);

  if (c.iter == 0)
    initial_blocks(c);
  else
    iteration_blocks(c);

  if (c.iprint != 0) {
    const ReportArgs a = table_args(c);
    variable_table(a);
    residual_table(a);
    decision_table(a);
    violated_tables(a);
    projected_table(a);
    bound_violations(a);
    iteration_status(c);
    if (c.iter > 0) nonlinearity_ratios();
    report_stages(c);
  }

  if (*c.info > 0) {
    final_lines(c);
    state().stages.matsts();
    bounded_table(table_args(c), BoundedTable::final);
  }
}

}  // namespace
}  // namespace qor::reports

extern "C" QOR_API void QORRPT(
    const int64_t* N, const int64_t* M, const int64_t* NCON, const int64_t* NCONN,
    const int64_t* NLB, const int64_t* NUB, const int64_t* ILB, const int64_t* IUB,
    const double* X, const double* FOBJ, const double* RESID, const int64_t* ICONN,
    double* ALAM,                    // in/out: multipliers, NCON+2
    const int64_t* NACTP, const int64_t* IACTP, const double* OBJM, const double* RESM,
    const int64_t* ITBEST, const int64_t* ITER,
    int64_t* NXTRPT,                 // out: ITER + |IPRINT|
    const int64_t* NFEVAL, const int64_t* NJEVAL,
    int64_t* INFO,                   // in/out: 7 when a host routine aborts
    const int64_t* IPRINT, const double* BL, const double* BU, const int64_t* MAXIT,
    const double* ACCRES, const double* ACCOBJ, const double* EPS, const char* BNDTYP,
    const double* XSCALE, const char* XDESC, const char* EDESC, const double* TLU,
    const double* TQP, const double* MERIT, const double* OBJUSR,
    double* MERBAS, double* MERLST,  // in/out: MERIT at ITER 1
    const char* PRBTYP, const char* SPCTYP, const double* XLB, const double* XUB,
    const double* STEPB, const double* XBASE, const double* XLAST, const int64_t* IVUSR,
    const int64_t* IEUSR, const char* MODACT, const double* UOMFAC, const int64_t* IUOM,
    const int64_t* IUOMT, int64_t /*BNDTYP_len*/, int64_t XDESC_len, int64_t EDESC_len,
    int64_t /*PRBTYP_len*/, int64_t /*SPCTYP_len*/, int64_t /*MODACT_len*/) noexcept {
  const int64_t iter = *ITER;
  const int64_t iprint = *IPRINT;
  *NXTRPT = iter + (iprint < 0 ? -iprint : iprint);
  if (iter == 1) {
    *MERBAS = *MERIT;
    *MERLST = *MERIT;
  }
  qor::reports::ReportCall c{
      *N,      *M,      *NCON,    *NCONN,   *NLB,    *NUB,     ILB,      IUB,
      X,       *FOBJ,   RESID,    ICONN,    ALAM,    *NACTP,   IACTP,    *OBJM,
      *RESM,   *ITBEST, iter,     *NFEVAL,  *NJEVAL, INFO,     iprint,   BL,
      BU,      *MAXIT,  *ACCRES,  *ACCOBJ,  *EPS,    BNDTYP,   XSCALE,   XDESC,
      EDESC,   XDESC_len, EDESC_len, *TLU,  *TQP,    *MERIT,   *OBJUSR,  *MERBAS,
      *MERLST, PRBTYP,  SPCTYP,   XLB,      XUB,     STEPB,    XBASE,    XLAST,
      IVUSR,   IEUSR,   MODACT,   UOMFAC,   IUOM,    IUOMT};
  qor::guard("QORRPT", [&] { qor::reports::report(c); }, [] { qor::msg::clear(); });
}
