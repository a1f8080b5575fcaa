// MATSTS: the statistics that close a solve.  The size and sparsity of the
// problem with the workspace lengths it needed go to the solver report;
// the split of the elapsed time between the model evaluations, the QP work
// and the rest goes to the console and the solver report (and the model
// report with RPTFILE 1).  TSTART holds the elapsed seconds afterwards.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/data_blocks.h"
#include "platform/boundary.h"
#include "platform/ftext.h"
#include "qor/blocks.h"
#include "qor/console.h"
#include "qor/reports.h"
#include "qp/report_lines.h"
#include "runtime/message.h"

namespace {

using qor::CText;
using qor::lit;
using qor::qp::ReportLines;

constexpr double kShortestRun = 1e-4;  // seconds

struct Timing {
  double elapsed, model, qp, misc;
  double percent(double t) const { return 100.0 * t / elapsed; }
};

void sparsity_and_sizing() {
  const int64_t rows = QORSPR.NNZ - QORSPR.NZ;
  const double average =
      static_cast<double>(QORSPR.NZ) / static_cast<double>(rows > 0 ? rows : 1);
  ReportLines r(lit("OUT"));
  r.blank(3);
  r.fmt().x(1).a("Sparsity and Sizing Statistics");
  r.fmt().x(1).a("===================================");
  r.fmt().x(1).a("Number of variables        ").i(QORSPR.NPLT, 10);
  r.fmt().x(1).a("Number of model nonzeros   ").i(QORSPR.NZ, 10);
  r.fmt().x(1).a("Number of problem nonzeros ").i(QORSPR.NNZ, 10);
  r.fmt().x(1).a("Average no. nonzeros/row   ").f(average, 10, 2);
  r.send();

  // Nothing counts calls per Jacobian evaluation: the line shows 0.
  r.fmt().x(1).a("Minimum variables in row   ").i(QORSPR.MINVR, 10);
  r.fmt().x(1).a("Maximum variables in row   ").i(QORSPR.MAXVR, 10);
  r.fmt().x(1).a("Number of fcn calls/Jac    ").i(0, 10);
  r.fmt().x(1).a("Density of matrix          ").f(QORSPR.DENS, 10, 2).a(" %");
  r.fmt().x(1).a("Minimum length of LW       ").i(QORPTR.MINLRW, 10);
  r.fmt().x(1).a("Minimum length of LIW      ").i(QORPTR.MINLIW, 10);
  r.fmt().x(1).a("Minimum length of LCW      ").i(QORPTR.MINLCW, 10);
  r.send();
}

void timing(const Timing& t, CText channels) {
  ReportLines r(channels);
  r.blank(2);
  r.fmt().x(1).a("Optimization Timing Statistics         Time   ").x(3).a("Percent");
  r.fmt().x(1).a("================================      ========").x(3).a("=======");
  r.blank();
  r.fmt().x(1).a("MODEL computations              ").f(t.model, 10, 2).a(" secs").x(3)
      .f(t.percent(t.model), 6, 2).a(" %");
  r.fmt().x(1).a("QOR computations                ").f(t.qp, 10, 2).a(" secs").x(3)
      .f(t.percent(t.qp), 6, 2).a(" %");
  r.send();

  r.fmt().x(1).a("Miscellaneous                   ").f(t.misc, 10, 2).a(" secs").x(3)
      .f(t.percent(t.misc), 6, 2).a(" %");
  r.fmt().x(1).a("--------------------------------     ---------").x(4).a("-------");
  r.fmt().x(1).a("Total Optimization Time         ").f(t.elapsed, 10, 2).a(" secs").x(3)
      .f(100.0, 6, 2).a(" %");
  r.blank();
  r.send();
}

void statistics() {
  double now = 0.0;
  QOR_CLOCK(&now);
  Timing t{};
  t.elapsed = std::max(std::fabs(now - QORTIM.TSTART), kShortestRun);
  QORTIM.TSTART = t.elapsed;
  t.model = QORTIM.TFUNC + QORTIM.TJAC;
  t.qp = QORTIM.TQPTOT;
  t.misc = t.elapsed - t.model - t.qp;

  sparsity_and_sizing();
  timing(t, lit("STD,OUT"));
  if (OPTRPF.RPTFILE == 1) timing(t, lit("RPT"));
}

}  // namespace

extern "C" QOR_API void MATSTS(void) noexcept {
  qor::guard("MATSTS", [] { statistics(); }, [] { qor::msg::clear(); });
}
