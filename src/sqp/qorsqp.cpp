// QORSQP: the SQP driver, one routine that carries a whole solve by reverse
// communication.  This file holds its entry: the dispatch on the request
// flag, the checks of the sizes and the work arrays with their boxes, the
// fresh start in the modes of INFO (full; keep the store; take the values
// in place as the first evaluation; also keep the penalty weights), the cut
// of W and IW, and the first evaluation (the active-set start, the bound
// slacks, X into scaled space, the column scaling of the Jacobian).  The
// iterations go on in sqp_iteration.cpp.
//
// State between calls is the driver's member of the layer state
// (sqp_state.h): the step code of the request last returned decides where
// a call resumes, and a resume code that does not answer it starts a new
// solve, so a stray code never runs on the state of another solve.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <limits>

#include "common/data_blocks.h"
#include "platform/boundary.h"
#include "platform/edit.h"
#include "platform/ftext.h"
#include "platform/views.h"
#include "qor/active_set.h"
#include "qor/hostutil.h"
#include "qor/sparse.h"
#include "qor/sqp.h"
#include "qor/symbols.h"
#include "runtime/message.h"
#include "sqp/pair_store.h"
#include "sqp/sqp_driver.h"
#include "sqp/sqp_state.h"

namespace {

using qor::CText;
using qor::lit;
using qor::Vec;
using qor::sqp::Driver;
using qor::sqp::SqpCall;
namespace fmt = qor::fmt;
namespace msg = qor::msg;

using Step = Driver::Step;

Driver& driver() { return qor::sqp::state().driver; }

// Largest N and M the driver accepts.
constexpr int64_t kMaxSize = 999999999;

int64_t symbol(CText name) { return QOR_INT(name.data(), name.len()); }

}  // namespace

// ---- boxes ------------------------------------------------------------------------

msg::Box qor::sqp::driver_error_box() {
  return msg::Box(CText(msg::kError), {.width = 53, .indent = 15, .text_indent = 0});
}

namespace {

using qor::sqp::driver_error_box;

// One array too short: "         LW  = ... must be at least ...", the
// figures in 12 columns.
struct Shortage {
  CText name;
  int64_t have, need;
};

// The box of arrays too short, to "STD,OUT": the reason lines, an empty
// line when `gap`, the shortages, then the action lines.
void shortage_box(std::initializer_list<CText> reason, bool gap,
                  std::initializer_list<Shortage> shortages) {
  msg::Box b = driver_error_box();
  b.text("  Error return from [QOR] solver subroutine QORSQP");
  for (CText s : reason) b.text(s);
  if (gap) b.blank();
  for (const Shortage& s : shortages)
    fmt::Line(b.line()).a(s.name).i(s.have, 12).a(" must be at least ").i(s.need, 12);
  b.blank();
  b.text("  Action : Please contact Velmora to report");
  b.text("           the error.");
  b.send("STD,OUT");
}

void size_box(int64_t n, int64_t m) {
  msg::Box b = driver_error_box();
  b.text("  Error return from [QOR] solver subroutine QORSQP");
  b.text("  because number of variables N or the number of ");
  b.blank();
  b.text("  equations M have illegal values. ");
  fmt::Line(b.line()).a("                    N = ").i(n, 10);
  fmt::Line(b.line()).a("                    M = ").i(m, 10);
  b.blank();
  b.text("  Action : Check the values of N and M in the MPD");
  b.text("  data.");
  b.send("OUT");
}

void work_box(int64_t lw, int64_t lw_need, int64_t liw, int64_t liw_need) {
  shortage_box({"  because of insufficient work space."}, true,
               {{"         LW  = ", lw, lw_need}, {"         LIW = ", liw, liw_need}});
}

void jacobian_box(int64_t ljac, int64_t need) {
  shortage_box({"  because of insufficient Jacobian space."}, true,
               {{"         LJAC= ", ljac, need}});
}

void active_set_box(int64_t liw, int64_t need) {
  shortage_box({"  because of insufficient work space for initializing",
                "  active set.                                        "},
               false, {{"         LIW = ", liw, need}});
}

// ---- banner -----------------------------------------------------------------------
void put_line(int64_t i, CText s) {
  const qor::Text l = msg::buffer_line(i);
  l.blank();
  l = s;
}

void banner(const Driver& d) {
  if (QORFLTR.LFILTR == 1) {
    put_line(1, "");
    put_line(2, "     USING FILTER METHOD");
    put_line(3, "");
    msg::send("STD");
  }
  // The columns of the progress line of the line search.
  put_line(1, "            " " Residual " " " " Objective " " " " Objective" " "
              "   Overall  " " " "    Model   ");
  put_line(2, "           " "Convergence" " " "Convergence" " " " Function " " "
              "Nonlinearity" " " "Nonlinearity" " " " Worst  ");
  put_line(3, " Iteration " "  Function " " " "  Function " " " "   Value  " " "
              "    Ratio   " " " "    Ratio   " " " " Model  ");
  put_line(4, " --------- " "-----------" " " "-----------" " " "----------" " "
              "------------" " " "------------" " " "--------");
  msg::send("STD");
  if (d.exe == 1) {
    const int64_t unit = symbol(lit("STD"));
    ZVK_FLUSH_UNIT(&unit);
  }
}

// ---- fresh start ------------------------------------------------------------------
bool sizes_legal(const SqpCall& c) {
  const int64_t n = *c.N;
  const int64_t m = *c.M;
  return n >= 1 && m >= 0 && m <= n && std::max(n, m) <= kMaxSize && *c.NLB >= 0 &&
         *c.NUB >= 0;
}

// The cut of W and IW into the blocks and the shared words; false (INFO 6,
// with its box) when an array is too short.
bool cut_and_check(const SqpCall& c, Driver& d) {
  qor::sqp::WorkPartition& p = d.part;
  const bool own_storage = USESPEXE() == 1;
  const bool fits = qor::sqp::cut_work_arrays(*c.N, *c.M, *c.NLB, *c.NUB, QORPM3.NU1,
                                              QORPM3.NU2, *c.IDH, OPTP13.LA, OPTP13.IA,
                                              own_storage, p);
  if (!fits) {
    // A length beyond the 64-bit range: no array is long enough.
    p.lw_need = std::numeric_limits<int64_t>::max();
    p.liw_need = std::numeric_limits<int64_t>::max();
  }
  QORSQW.NCON = p.ncon;
  QORSQW.LHDIAG = p.lhdiag;
  QORSQW.LRHOY = p.lrhoy;
  QORSQW.LRHOB = p.lrhob;
  QORSQW.LYMAT = p.lymat;
  QORSQW.LBSMAT = p.lbsmat;
  QORSQW.LQPW = p.lqpw;
  QORSQL.LGLOLD = p.lglold;
  QORSQL.LGLNEW = p.lglnew;
  QORSQL.LBD = p.lbd;
  QORSQL.LD = p.ld;
  QORSQL.LYDIF = p.lydif;
  QORSQL.LXBEST = p.lxbest;
  QORSQL.LRESBST = p.lresbst;
  QORSQL.LIACTP = p.liactp;
  QORSQL.LXSCAL = p.lxscal;
  QORQPZ.NQPW = p.nqpw;
  QORQPZ.LQPIW = p.lqpiw;
  QORQPZ.NQPIW = p.nqpiw;
  if (!fits || *c.LW < p.lw_need || *c.LIW < p.liw_need) {
    *c.INFO = 6;
    work_box(*c.LW, p.lw_need, *c.LIW, p.liw_need);
    return false;
  }
  // JAC and JCOL take one slack entry per row during each QP.
  int64_t need = 0;
  if (__builtin_add_overflow(Vec<const int64_t>(c.JROW)(*c.M + 1) - 1, *c.M, &need))
    need = std::numeric_limits<int64_t>::max();
  if (*c.LJAC < need) {
    *c.INFO = 6;
    jacobian_box(*c.LJAC, need);
    return false;
  }
  return true;
}

void first_evaluation(const SqpCall& c);

void fresh_start(const SqpCall& c) {
  Driver& d = driver();
  d.step = Step::none;
  d.exe = symbol(lit("EXE"));
  if (!sizes_legal(c)) {
    *c.INFO = 8;
    size_box(*c.N, *c.M);
    return;
  }
  if (QORFIX.NODOF == 1) QORPM3.NU1 = 0;
  QORCTR.NACTP = 0;
  d.licn = QORLUW.LICN;
  // The first report comes at iteration 0; with print frequency 0 none
  // comes during the iterations.
  d.nxtrpt = QORPM3.IPRINT == 0 ? -1 : 0;
  if (!cut_and_check(c, d)) return;

  QORSQW.ITER = 0;
  QORHST.ITRSYM = 0;
  d.itbest = 0;
  d.sngone = false;
  d.newjac = 0;
  // A warm start evaluates the residuals only: the Jacobian is that of the
  // end of the last solve, and a convergence on it is only provisional.
  d.derivatives_stale = *c.IWARM != 0;
  d.still_steps = 0;
  d.partial_derivatives = false;
  d.complete_derivatives = false;
  d.rolls = 0;
  d.pair_waits = false;
  d.empty_store = false;
  d.njac = std::max<int64_t>(*c.NJAC, 1);
  d.nextj = d.njac;
  d.gtd = 0.0;

  const int64_t mode = *c.INFO;
  // A rolling store keeps the steps of its pairs beside the work array;
  // without the memory for them a full store is emptied.
  d.rolling = QORHES.IQNROL == 1 && QORPM3.NU1 > 0 &&
              qor::sqp::reserve_steps(*c.N, QORPM3.NU1);
  if (mode >= 0) {
    QORSQW.NPAIR = 0;
    qor::sqp::forget_steps();
    QORCTR.NFEVAL = 0;
    QORCTR.NJEVAL = 0;
    QORTIM.TFUNC = 0.0;
    QORTIM.TJAC = 0.0;
    QORTIM.TQPTOT = 0.0;
    d.lsvar = 0;
    if (QORFIX.NODOF == 1 && (QORLSA.LSALG == 3 || QORLSA.LSALG == 5)) d.lsvar = 1;
    if (QORFIX.NODOF == 1 && QORLSA.LSALG == 4) d.lsvar = 2;
    banner(d);
  }
  if (mode >= -2) {
    const Vec<double> w(c.W);
    for (int64_t i = 0; i < d.part.ncon; ++i) w(d.part.lpenwt + i) = OPTCNV.MU;
  }
  if (mode >= -1) {
    if (*c.IWARM != 0) {
      QORCTR.NFEVAL += 1;
      *c.IFLAG = -15;
    } else {
      QORCTR.NJEVAL += 1;
      *c.IFLAG = -10;
    }
    d.step = Step::first_evaluation;
    return;
  }
  first_evaluation(c);
}

// ---- first evaluation -------------------------------------------------------------
// The active-set start: both routines first tell the integer work they
// need, then run on three areas of IW that overlap the carried list, the
// working set and its basis lines, none of them in use yet.  False (INFO 6,
// with its box) when IW is too short.
bool active_set_start(const SqpCall& c, Driver& d) {
  const int64_t n = *c.N;
  const int64_t m = *c.M;
  const Vec<int64_t> iw(c.IW);
  int64_t* icand = iw.ptr(1);
  int64_t* izsav = iw.ptr(n + 1);
  int64_t* work = iw.ptr(2 * n - m + 1);
  const double* xscale = Vec<double>(c.W).ptr(d.part.lxscal);
  d.nocand = 0;
  d.start_ierr = 0;
  int64_t sizing = qor::logical(true);
  int64_t need_init = 0;
  int64_t need_test = 0;
  const auto initact = [&](int64_t& need) {
    QOR_INITACT(c.N, c.M, c.X, &d.nactb, &d.ncand, c.BNDTYP, xscale, c.PRBTYP, c.SPCTYP, c.JCOL,
                c.JROW, icand, izsav, work, c.XLB, c.XUB, c.STEPB, c.IVUSR, c.UOMFAC, c.IUOM,
                c.IZ, &QORCTR.NACTP, &d.spare, c.NLB, c.NUB, c.ILB, c.IUB, c.XDESC, c.EDESC,
                c.IEUSR, &d.nocand, &OPTACT.ISETF, &d.start_ierr, &sizing, &need, c.IUOMT,
                c.BNDTYP_len, c.PRBTYP_len, c.SPCTYP_len, c.XDESC_len, c.EDESC_len);
  };
  const auto testact = [&](int64_t& need) {
    QOR_TESTACT(c.N, c.M, &d.nactb, &d.ncand, &d.newact, c.JCOL, c.JROW, work, icand, c.IZ,
                izsav, &d.nocand, &OPTACT.ISETF, &sizing, &need);
  };
  initact(need_init);
  testact(need_test);
  const int64_t need = std::max(need_init, need_test) + 2 * n - m + 1;
  if (*c.LIW < need) {
    *c.INFO = 6;
    active_set_box(*c.LIW, need);
    return false;
  }
  sizing = qor::logical(false);
  initact(need_init);
  if (d.start_ierr == 0) testact(need_test);
  return true;
}

void first_evaluation(const SqpCall& c) {
  Driver& d = driver();
  d.step = Step::none;
  if (QORSQW.ITER == 0 && OPTACT.ISETF > 0 && !active_set_start(c, d)) return;
  double* xscale = Vec<double>(c.W).ptr(d.part.lxscal);
  if (*c.IWARM == 0) {
    BNDRES(c.NLB, c.NUB, c.X, c.BL, c.BU, c.ILB, c.IUB, Vec<double>(c.RESID).ptr(*c.M + 1));
  }
  const int64_t divide = 2;
  SCALE(c.N, c.X, xscale, &divide);
  // A warm start keeps the scaled Jacobian of the previous solve, unless it
  // was divided back into host units since.
  if (*c.IWARM == 0 || d.jac_unscaled) {
    const int64_t multiply = 1;
    SCALEJ(c.M, c.JCOL, c.JROW, xscale, c.JAC, &multiply);
  }
  d.jac_unscaled = false;
  if (*c.INFO != -3) *c.INFO = -2;
  d.step = Step::iteration;
  qor::sqp::run_iteration(c);
}

// ---- dispatch ---------------------------------------------------------------------
// The step a resume code answers.
Step answered_by(int64_t iflag) {
  switch (iflag) {
    case 2: return Step::first_evaluation;
    case 3: return Step::iteration;
    case 4: return Step::new_derivatives;
    case 5: return Step::trial_point;
    case 6: return Step::hessian_diagonal;
    default: return Step::none;
  }
}

void enter(const SqpCall& c) {
  const Step pending = driver().step;
  const Step answered = answered_by(*c.IFLAG);
  if (answered == Step::none || answered != pending) {
    fresh_start(c);
  } else if (answered == Step::first_evaluation) {
    first_evaluation(c);
  } else {
    qor::sqp::resume_iteration(c);
  }
}

}  // namespace

extern "C" QOR_API void QORSQP(
    const int64_t* N, const int64_t* M, const int64_t* NCONN, double* X, double* BL, double* BU,
    int64_t* ILB, int64_t* IUB, const int64_t* NLB, const int64_t* NUB,
    const char* BNDTYP, const char* PRBTYP, const char* SPCTYP, int64_t* IZ,
    const int64_t* ICONN, double* FOBJ, double* GOBJ, double* RESID, double* ALAM, double* JAC,
    int64_t* JCOL, int64_t* JROW, const int64_t* IOBJ, const int64_t* NOBJ,
    const int64_t* /*UNUSED25*/, const int64_t* /*UNUSED26*/, const int64_t* LJAC,
    const int64_t* IDH, const int64_t* NJAC, int64_t* INFO, const int64_t* IWARM,
    char* XDESC, const char* EDESC, char* BNDFLG, const int64_t* LW, double* W,
    const int64_t* LIW, int64_t* IW, const double* XLB, const double* XUB, double* STEPB,
    double* XBASE, double* XLAST, const int64_t* IVUSR, const int64_t* IEUSR,
    const char* MODACT, const char* XNAME, const char* FIXFLG, double* BLORG, double* BUORG,
    double* ALPHA, const double* UOMFAC, const int64_t* IUOM, int64_t* IFLAG,
    const int64_t* IUOMT, int64_t BNDTYP_len, int64_t PRBTYP_len, int64_t SPCTYP_len,
    int64_t XDESC_len, int64_t EDESC_len, int64_t BNDFLG_len, int64_t MODACT_len,
    int64_t XNAME_len, int64_t FIXFLG_len) noexcept {
  const SqpCall call{N,      M,      NCONN,      X,          BL,         BU,         ILB,
                     IUB,    NLB,    NUB,        BNDTYP,     PRBTYP,     SPCTYP,     IZ,
                     ICONN,  FOBJ,   GOBJ,       RESID,      ALAM,       JAC,        JCOL,
                     JROW,   IOBJ,   NOBJ,       LJAC,       IDH,        NJAC,       INFO,
                     IWARM,  XDESC,  EDESC,      BNDFLG,     LW,         W,          LIW,
                     IW,     XLB,    XUB,        STEPB,      XBASE,      XLAST,      IVUSR,
                     IEUSR,  MODACT, XNAME,      FIXFLG,     BLORG,      BUORG,      ALPHA,
                     UOMFAC, IUOM,   IFLAG,      IUOMT,      BNDTYP_len, PRBTYP_len, SPCTYP_len,
                     XDESC_len, EDESC_len, BNDFLG_len, MODACT_len, XNAME_len, FIXFLG_len};
  // Out of memory (only the composition of a message can allocate) ends
  // the solve as a work-space failure.
  qor::guard("QORSQP", [&] { enter(call); },
             [&] {
               *INFO = 6;
               driver().step = Step::none;
             });
}
