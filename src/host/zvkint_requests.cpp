// The request loop of the solve entry: each request of the SQP driver
// becomes one to four requests to the host, handed out one per return;
// once the host has answered them all the driver runs again.  At the end
// the driver's result is mapped to the host's status.
//
// Request by request (the sub-step counts the host requests handed out):
//   -15 first evaluation, warm start   residuals
//   -10 first evaluation               residuals, Jacobian, and when the set-up
//                                      moved initial values objective and gradient
//   -20 new Jacobian                   Jacobian, gradient
//   -25 trial point                    residuals, objective
//   -30 quasi-Newton store emptied     objective Hessian diagonal (X in host
//                                      units while the host answers)
// A delivered gradient is multiplied by the scale factors before the driver
// sees it.  The residuals and the Jacobian of the first evaluation are
// checked before the driver sees them: a value that is not finite ends the
// solve (INFO -9, the box naming the equation and the variable).
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/data_blocks.h"
#include "host/zvkint.h"
#include "platform/edit.h"
#include "platform/ftext.h"
#include "platform/units.h"
#include "platform/views.h"
#include "qor/console.h"
#include "qor/hostutil.h"
#include "qor/sqp.h"
#include "runtime/message.h"

namespace qor::host::zvkint {

namespace {

SolveState& solve() { return host_state().solve; }

double now() {
  double t = 0;
  QOR_CLOCK(&t);
  return t;
}

// ---- the driver -------------------------------------------------------------------

// The driver's gradient holds the host's, scaled, and the slack's entry.
void take_gradient(const Args& a, SolveState& s) {
  scale_gradient(a, s);
  std::copy(a.GOBJ, a.GOBJ + s.n, s.gobj.begin());
}

void invoke_driver(const Args& a, SolveState& s) {
  auto rw = [&](int64_t pos) { return a.RW + (pos - 1); };
  auto iw = [&](int64_t pos) { return a.IW + (pos - 1); };
  auto cw = [&](int64_t pos) { return a.CW + (pos - 1); };
  const int64_t ljac = s.nz + s.m;
  const int64_t njac = std::max<int64_t>(OPTMOD.NJAC, 1);
  QORSQP(&s.n, &s.m, &s.nconn, a.X, rw(s.lbl), rw(s.lbu), iw(s.lilb), iw(s.liub), &s.nlb,
         &s.nub, cw(s.lbtyp), s.prbtyp.data(), s.spctyp.data(), iw(s.liz), iw(s.liconn),
         a.FOBJ, s.gobj.data(), a.RESID, rw(s.lalam), a.JAC, a.JCOL, a.JROW, a.IOBJ, &s.nobj,
         iw(s.lires3), s.uhndl, &ljac, &s.idh, &njac, &s.sqp_status, a.IWARM, s.xdesc.data(),
         a.EDESC, cw(s.lbflg), &s.lw, rw(s.lwsqp), &s.liw, iw(s.liwsqp), a.XLB, a.XUB,
         rw(s.lstepb), rw(s.lxbase), rw(s.lxlast), s.ivusr.data(), a.IEUSR, QORMDA.MODACT,
         s.xname.data(), cw(s.lfixf), rw(s.lblorg), rw(s.lbuorg), &s.alpha, a.UOMFAC, a.IUOM,
         &s.iflag, a.IUOMT, 1, 1, 1, kXdescLen, kEdescLen, 1, 1, kXnameLen, 1);
  // The host's gradient shows what the solve holds.
  std::copy(s.gobj.begin(), s.gobj.begin() + s.n, a.GOBJ);
}

// ---- the requests -----------------------------------------------------------------

enum class Action { ask, resume, end, refused };

struct Next {
  Action action;
  int64_t request = 0;
};

Next ask(SolveState& s, int64_t request) {
  ++s.substep;
  return {Action::ask, request};
}

void flush_console() {
  const int64_t unit = QORUNT.STD;
  ZVK_FLUSH_UNIT(&unit);
}

Next ask_residuals(SolveState& s) {
  s.residual_stamp = now();
  return ask(s, kResiduals);
}

Next ask_jacobian(SolveState& s) {
  s.jacobian_stamp = now();
  flush_console();
  return ask(s, kJacobian);
}

Next resume(SolveState& s, int64_t code, double& timer, double stamp) {
  timer += now() - stamp;
  s.iflag = code;
  return {Action::resume};
}

Next first_evaluation(const Args& a, SolveState& s) {
  switch (s.substep) {
    case 0: return ask_residuals(s);
    case 1:
      QORTIM.TFUNC += now() - s.residual_stamp;
      if (!start_residuals_finite(a)) return {Action::refused};
      return ask_jacobian(s);
    case 2:
      if (!start_jacobian_finite(a)) return {Action::refused};
      if (s.nmoved > 0) return ask(s, kObjective);
      break;
    case 3: if (s.nmoved > 0) return ask(s, kGradient); break;
    default: break;
  }
  if (s.nmoved > 0) take_gradient(a, s);
  s.nmoved = 0;
  return resume(s, 2, QORTIM.TJAC, s.jacobian_stamp);
}

Next next_step(const Args& a, SolveState& s) {
  switch (s.iflag) {
    case -15:
      if (s.substep == 0) return ask_residuals(s);
      if (!start_residuals_finite(a)) return {Action::refused};
      return resume(s, 2, QORTIM.TFUNC, s.residual_stamp);
    case -10: return first_evaluation(a, s);
    case -20:
      if (s.substep == 0) return ask_jacobian(s);
      if (s.substep == 1) return ask(s, kGradient);
      take_gradient(a, s);
      return resume(s, 4, QORTIM.TJAC, s.jacobian_stamp);
    case -25:
      if (s.substep == 0) return ask_residuals(s);
      if (s.substep == 1) return ask(s, kObjective);
      return resume(s, 5, QORTIM.TFUNC, s.residual_stamp);
    case -30: {
      const Vec<double> xscale(a.RW + s.lxscale - 1);
      if (s.substep == 0) {
        const int64_t to_host = 3;
        SCALE(&s.n, a.X, xscale.data(), &to_host);
        return ask(s, kHessian);
      }
      const int64_t to_solver = 2;
      SCALE(&s.n, a.X, xscale.data(), &to_solver);
      build_hdiag(a, s);
      s.iflag = 6;
      return {Action::resume};
    }
    default: return {Action::end};
  }
}

// ---- the end of a solve -------------------------------------------------------------

void abort_box() {
  msg::Box box(CText(msg::kError), {.width = 53, .indent = 15, .text_indent = 0});
  box.text("  Error return due to an ABORT from a user model    ");
  box.text("  subroutine.");
  box.blank();
  box.text("  Action : Check the system output file for details. ");
  box.send("STD,OUT");
}

void flush_reports() {
  const int64_t out = QORUNT.OUT, act = QORUNT.ACT;
  ZVK_FLUSH_UNIT(&out);
  ZVK_FLUSH_UNIT(&act);
}

void finish(const Args& a, SolveState& s) {
  if (s.iflag == 0) {
    *a.IREQ = kFinished;
    *a.INFO = kSolved;
  }
  if (QORINF.JSTAT < 0) {
    *a.INFO = -5;
    abort_box();
  } else {
    *a.INFO = mapped_status(QORHST.STAT, s.sqp_status, *a.INFO);
  }
  flush_reports();
  end_solve(a, *a.INFO);
}

// The status table, tested in this order, a later match replacing an
// earlier one: STAT is what the driver recorded in QORHST, the driver's
// INFO its status argument.
enum class Source { stat, status };
struct StatusRow {
  Source source;
  int64_t code;
  int64_t info;
};
constexpr StatusRow kStatusTable[] = {
    {Source::stat, 15, -1},   {Source::stat, 5, -2},    {Source::stat, 3, -3},
    {Source::stat, 2, -4},    {Source::stat, 9, -5},    {Source::status, 6, -6},
    {Source::status, 7, -7},  {Source::status, 8, -8},  {Source::stat, 6, -9},
    {Source::stat, 10, -10},
};

}  // namespace

void scale_gradient(const Args& a, const SolveState& s) {
  const Vec<const double> xscale(a.RW + s.lxscale - 1);
  const Vec<const int64_t> iobj(a.IOBJ);
  const Vec<double> gobj(a.GOBJ);
  for (int64_t i = 1; i <= s.nobj; ++i) gobj(iobj(i)) *= xscale(iobj(i));
}

int64_t mapped_status(int64_t stat, int64_t sqp_status, int64_t info) noexcept {
  for (const StatusRow& row : kStatusTable)
    if ((row.source == Source::stat ? stat : sqp_status) == row.code) info = row.info;
  return info;
}

void end_solve(const Args& a, int64_t info) {
  SolveState& s = solve();
  s.in_progress = false;
  if (info == kPending) {
    FixedText<48> line;
    fmt::Line(line).list("Warning - Untrapped Error Exit from QOR");
    io::write_record(io::kLastResortUnit, line.cview().trimmed());
    io::flush(io::kLastResortUnit);
    info = kUntrapped;
  }
  *a.INFO = info;
  s.solved = info == kSolved;
  s.solved_n = s.n, s.solved_m = s.m, s.solved_nz = s.nz, s.solved_lwsqp = s.lwsqp;
}

void serve(const Args& a, bool after_driver) {
  SolveState& s = solve();
  if (after_driver) s.substep = 0;
  for (;;) {
    const Next next = next_step(a, s);
    if (next.action == Action::ask) {
      *a.IREQ = next.request;
      *a.IRQSTP = s.substep;
      *a.INFO = kPending;
      return;
    }
    if (next.action == Action::end) {
      *a.INFO = kPending;
      finish(a, s);
      return;
    }
    if (next.action == Action::refused) {
      flush_reports();
      end_solve(a, kInputError);
      return;
    }
    invoke_driver(a, s);
    s.substep = 0;
  }
}

void call_driver(const Args& a) {
  SolveState& s = solve();
  std::copy(a.GOBJ, a.GOBJ + s.n, s.gobj.begin());
  invoke_driver(a, s);
  serve(a, true);
}

}  // namespace qor::host::zvkint
