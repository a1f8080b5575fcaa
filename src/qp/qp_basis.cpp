// The basis of QORQPS: the factorisation at the start of a QP (a new
// analysis, or the analysis kept from the last one, which the first QP of a
// solve may take from the LU data file), the reset of the update factors,
// the refactorisation inside a QP, the solves, and the add of a bound by a
// line replacement.
//
// The update factors are tracked by one flag: set by every replacement
// (and by a replacement that failed half-way), cleared by the reset.  The
// solves apply them whenever it is set, and the next QP analyses afresh
// while it is set.  Update factors that a failed replacement left unusable
// (a negative status) are never solved with: the basis is factorised again
// first.
//
// A rank-deficient start whose deficiency lies in a variable without a
// line and without a coefficient in the equations is mended before the
// iteration: the variable takes over a free position of a variable the
// equations need, and the relabelled list is analysed afresh.
//
// Inside a QP the basis is factorised again after MATRIX1 line replacements
// and before a replacement for which the update factors may lack the room.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "common/data_blocks.h"
#include "linalg/basis_list.h"
#include "linalg/basis_shared.h"
#include "linalg/la05.h"
#include "platform/edit.h"
#include "platform/ftext.h"
#include "platform/views.h"
#include "qor/basis.h"
#include "qor/basis_solve.h"
#include "qor/condesc.h"
#include "qor/sparse.h"
#include "qp/qp_core.h"
#include "runtime/message.h"

namespace qor::qp {

namespace {

constexpr int64_t kRestartMarker = -33;
constexpr int64_t kStructureChanged = -1;
constexpr int64_t kFactorizeError = -100;
constexpr int64_t kNoRoom = -152;
constexpr int64_t kSingularAdd = -595;
constexpr int64_t kListed = 10;  // singular pivots listed after an analysis

// One call of LUAFTS on the current list; returns its status (the QP's INFO
// when it succeeded).
int64_t luafts(Qp& q, bool lanal, int64_t isave) {
  QpState& st = state();
  int64_t ifail = q.info();
  int64_t lan = logical(lanal);
  const int64_t mlr = q.m + q.nlq, mxdep = kMaxDep;
  LUAFTS(&q.nqp, &q.m, &mlr, q.a.ILB, q.a.IUB, q.a.NACT, q.a.IACT, q.iactsv, &q.la, &st.ne,
         q.a.JCOL, q.a.JROW, q.a.JAC, &q.lkeep, q.jcn48, q.irn48, q.a48, q.keep48, q.iw48, q.w48,
         &st.jobf, st.cntl, st.icntl, st.info48, st.rinfo, &isave, &st.lustat, &ifail, &lan,
         q.a.ITER, q.a.PRBTYP, q.a.SPCTYP, q.a.XDESC, q.a.EDESC, q.a.IVUSR, q.a.IEUSR, q.a.X,
         q.a.XSCALE, &st.ndep, st.depvar, st.depind, st.depeqn, &mxdep, q.a.PRBTYP_len,
         q.a.SPCTYP_len, q.a.XDESC_len, q.a.EDESC_len);
  if (is_true(lan)) st.refac = true;
  return ifail;
}

// Host number and the first 20 characters of the description of a
// variable or (equation) an equation; blank for a number out of range.
void described(fmt::Line& l, const Qp& q, int64_t k, bool equation) {
  const int64_t n = equation ? q.m : q.nqp;
  if (k < 1 || k > n) {
    l.i(0, 6);
    return;
  }
  const int64_t host = Vec<const int64_t>(equation ? q.a.IEUSR : q.a.IVUSR)(k);
  const char* texts = equation ? q.a.EDESC : q.a.XDESC;
  const int64_t len = equation ? q.a.EDESC_len : q.a.XDESC_len;
  l.i(host, 6).x(2);
  if (host >= 1) l.a(CText(texts + (host - 1) * len, std::min<int64_t>(len, 20)));
}

// The singular pivots of an accepted rank-deficient analysis.
void singular_pivot_lines(const Qp& q) {
  const QpState& st = state();
  if (!is_true(QORPRT.LUSNGF) || q.ndof <= 0 || QORPRT.LUPRT != 1) return;
  const int64_t n = std::min<int64_t>(std::clamp<int64_t>(st.ndep, 0, kMaxDep), kListed);
  for (int64_t i = 0; i < n; ++i) {
    if (st.depind[i] <= 0) continue;
    Lines out;
    out.blank();
    fmt::Line l1 = out.line();
    described(l1.a(" *** Singular pivot variable        : "), q, st.depvar[i], false);
    fmt::Line l2 = out.line();
    described(l2.a("     Singular pivot equation        : "), q, st.depeqn[i], true);
    fmt::Line l3 = out.line();
    described(l3.a("     Associated independent variable: "), q, st.depind[i], false);
    out.send("OUT");
  }
}

Factorised new_analysis(Qp& q, bool lanal, int64_t isave) {
  QpState& st = state();
  const int64_t r = luafts(q, lanal, isave);
  if (r == kRestartMarker) {
    st.refac = true;
    return Factorised::restart;
  }
  if (r < 0) {
    q.info() = r;
    return Factorised::failed;
  }
  // An analysis serves the list in its own order.
  if (st.refac && !lanal && !reset_update_factors(q)) return Factorised::failed;
  singular_pivot_lines(q);
  return Factorised::ok;
}

// A list read from the LU data file: every entry an equation, a bound entry
// or a label of this QP, each equation and each variable's unit row once.
bool valid_list(const Qp& q) {
  std::vector<char> eq(static_cast<size_t>(q.m) + 1, 0), var(static_cast<size_t>(q.nqp) + 1, 0);
  const Vec<const int64_t> list(q.a.IACT), ilb(q.a.ILB), iub(q.a.IUB);
  for (int64_t k = 1; k <= q.nqp; ++k) {
    const int64_t c = list(k);
    if (c >= 1 && c <= q.m) {
      if (eq[c]++) return false;
      continue;
    }
    int64_t v = 0;
    if (c < 0 && c >= -q.nqp)
      v = -c;
    else if (c > q.m && c <= q.m + q.nlq)
      v = ilb(c - q.m);
    else if (c > q.m + q.nlq && c <= q.kpsi)
      v = iub(c - q.m - q.nlq);
    if (v < 1 || v > q.nqp || var[v]++) return false;
  }
  return true;
}

void factorize_statistics(const QpState& st) {
  const double ne = static_cast<double>(st.ne > 0 ? st.ne : 1);
  Lines out;
  out.blank();
  out.blank();
  out.put(1, "Information on a FACTORIZE phase of LU decomposition");
  out.put(1, CText(std::string(52, '-')));
  out.line().x(8).a("Number of floating point operations         = ").d(st.rinfo[0], 12, 2, 1);
  out.line()
      .x(8)
      .a("Minimum work space required                 = ")
      .f(static_cast<double>(st.info48[3]) / ne, 10, 2)
      .a(" * NZ");
  if (st.cntl[2] > 0.0) {
    out.line().x(8).a("Nonzero drop tolerance is set at            = ").d(st.cntl[2], 12, 2, 1);
    out.line()
        .x(8)
        .a("Percentage of entries dropped (of nonzeros) = ")
        .d(static_cast<double>(st.info48[5]) / ne * 100.0, 12, 2, 1)
        .a(" %");
  }
  out.send("OUT");
}

// The three boxes of a failed factorisation with the kept analysis.
void factorize_error_box(const Qp& q, int64_t info1) {
  msg::Box box(CText(msg::kError), {.width = 53, .indent = 15, .text_indent = 0});
  box.text("  Error return from [QOR] solver subroutine QORQPS");
  if (info1 == -3) {
    box.text("  because of insufficient WORK SPACE during a FACTORIZE");
    box.text("  phase of LU decomposition in a parametric case.");
    box.blank();
    fmt::Line(box.line()).a("  The current size = ").i(q.la, 12);
    fmt::Line(box.line()).a("  the minimum size = ").i(state().info48[3], 12);
    box.blank();
    box.text("  Action : Increase the size of work space to at least");
    box.text("           the minimum size.");
  } else if (info1 == 2 || info1 == 3) {
    box.text("  because of a SINGULAR MATRIX during a FACTORIZE");
    box.text("  phase of LU decomposition in a parametric case.");
    box.blank();
    box.text("  The matrix is RANK DEFICIENT.");
    box.blank();
    fmt::Line(box.line()).a("  The dimension of the matrix is").i(q.nqp, 6);
    fmt::Line(box.line()).a("       and the estimated rank is").i(state().info48[4], 6);
    box.blank();
    box.text("  Action : Check for consistency in the variable ");
    box.text("           specifications/model equations.  Also ");
    box.text("           check the equation formulation for ");
    box.text("           validity in this region.");
  } else {
    box.text("  during a FACTORIZE phase of LU decomposition in");
    box.text("  a parametric case.");
    box.blank();
    fmt::Line(box.line()).a("           INFO(1) = ").i(info1, 3);
    box.blank();
    box.text("  Action : Please contact Velmora to report");
    box.text("           the error.");
  }
  box.send("STD,OUT");
}

Factorised keep_analysis(Qp& q) {
  QpState& st = state();
  const int64_t caller_nact = q.nact();
  q.nact() = q.mnfix;
  if (st.analyse_kept_list) {
    // The refactorisation of the kept list passed its threshold: analyse
    // the list.
    st.analyse_kept_list = false;
    SAVSET(&q.nqp, q.a.IACT, q.iactsv);
    return new_analysis(q, true, OPTQPC.ISAVE);
  }
  if (!st.have_factors && q.iter != 0) {
    // No analysis is kept (none made yet, or the last factorisation
    // failed): the caller's working set is analysed.
    q.nact() = caller_nact;
    return new_analysis(q, true, OPTQPC.ISAVE);
  }
  if (q.iter == 0) {
    SAVSET(&q.nqp, q.iactsv, q.a.IACT);
    const int64_t read = 0;
    LUDFIL(&q.nqp, &q.lkeep, &q.la, q.irn48, q.keep48, q.a.IACT, &read, &st.lustat);
    if (st.lustat == 1 && valid_list(q)) {
      SAVSET(&q.nqp, q.iactsv, q.a.IACT);
      st.ne = q.keep48[2];
    } else {
      // No usable file: the caller's working set is analysed and the file
      // written anew.
      SAVSET(&q.nqp, q.a.IACT, q.iactsv);
      q.nact() = caller_nact;
      return new_analysis(q, true, 1);
    }
  } else {
    SAVSET(&q.nqp, q.a.IACT, q.iactsv);
  }
  // The list is back in the order of the analysis: every position is
  // served by its own line.
  if (!reset_update_factors(q)) return Factorised::failed;
  const int64_t mlr = q.m + q.nlq;
  SETTSB(&q.nqp, &q.m, &st.ne, &mlr, &q.la, q.a.IACT, q.a.JROW, q.a.JAC, q.a48, q.a.INFO);
  if (q.info() == kStructureChanged) return Factorised::failed;
  int64_t job = st.jobf;
  MA48BDI(&q.nqp, &q.nqp, &st.ne, &job, &q.la, q.a48, q.irn48, q.jcn48, q.keep48, st.cntl, st.icntl,
          q.w48, q.iw48, st.info48, st.rinfo);
  if (QORPRT.LUPRT == 1) factorize_statistics(st);
  const int64_t info1 = st.info48[0];
  if (info1 == kRestartMarker) {
    st.analyse_kept_list = true;
    return Factorised::restart;
  }
  if (info1 != 0) {
    factorize_error_box(q, info1);
    q.info() = kFactorizeError;
    return Factorised::failed;
  }
  st.ndep = 0;
  QORPRT.LUSNGF = 0;
  return Factorised::ok;
}

void no_room_box() {
  msg::Box box = basis::error_box("QORQPS", "  The active set workspace is not large enough");
  box.blank();
  box.text("  Action: Set the [QOR] solver keyword");
  fmt::Line(box.line()).a("  \"active set workspace\" to at least ").i(QORPM3.LA05FC + 1, 3);
  box.text("  and rebuild the executable.");
  box.send("STD,OUT");
}

// The variable of a bound label (0 for an equation, the slack bound or a
// label out of range).
int64_t label_variable(const Qp& q, int64_t c) {
  if (c <= q.m || c == q.kpsi) return 0;
  if (c <= q.m + q.nlq) return Vec<const int64_t>(q.a.ILB)(c - q.m);
  if (c <= q.m + q.nlq + q.nuq) return Vec<const int64_t>(q.a.IUB)(c - q.m - q.nlq);
  return 0;
}

// A bound label of variable v: its lower entry, else its upper entry, else 0.
int64_t bound_label(const Qp& q, int64_t v) {
  const Vec<const int64_t> ilb(q.a.ILB), iub(q.a.IUB);
  for (int64_t e = 1; e <= q.nlq; ++e)
    if (ilb(e) == v) return q.m + e;
  for (int64_t e = 1; e <= q.nuq; ++e)
    if (iub(e) == v) return q.m + q.nlq + e;
  return 0;
}

// A variable without a unit row of its own whose coefficients in the
// equations of the list are all zero (to EPS10) leaves the basis singular
// whatever the factorisation does: its step would stay 0 and one equation
// would be left unmet.  Each such variable takes over the free position of
// a variable that has a coefficient there; the slack is left as it is.
// Returns whether a label changed.
bool relabel_empty_columns(Qp& q) {
  const Vec<int64_t> iact = q.iact();
  const linalg::BasisRows rows{q.m,
                               q.m + q.nlq,
                               Vec<const int64_t>(q.a.ILB),
                               Vec<const int64_t>(q.a.IUB),
                               Vec<const int64_t>(q.a.JCOL),
                               Vec<const int64_t>(q.a.JROW),
                               Vec<const double>(q.a.JAC)};
  const size_t n = static_cast<size_t>(q.nqp) + 1;
  std::vector<double> largest(n, 0.0);
  std::vector<char> unit_row(n, 0);
  linalg::walk_basis_list(rows, q.nqp, Vec<const int64_t>(q.a.IACT),
                          [&](int64_t, int64_t i, int64_t j, double v) {
                            if (j < 1 || j > q.nqp) return;
                            const int64_t c = iact(i);
                            if (c >= 1 && c <= q.m)
                              largest[j] = std::fmax(largest[j], std::fabs(v));
                            else
                              unit_row[j] = 1;
                          });
  const double tol = QORCON.EPS10;
  bool changed = false;
  for (int64_t v = 1; v < q.nqp; ++v) {
    if (unit_row[v] || largest[v] > tol) continue;
    const int64_t label = bound_label(q, v);
    if (label == 0) continue;
    for (int64_t j = q.nact() + 1; j <= q.nqp; ++j) {
      const int64_t w = label_variable(q, iact(j));
      if (w < 1 || w >= q.nqp || !(largest[w] > tol)) continue;
      iact(j) = label;
      unit_row[v] = 1;
      unit_row[w] = 0;
      changed = true;
      break;
    }
  }
  return changed;
}

}  // namespace

Factorised factorise_start(Qp& q) {
  const Factorised f = q.qpmode == 2 && OPTQPC.ISAVE != 0
                           ? new_analysis(q, state().refac, OPTQPC.ISAVE)
                           : keep_analysis(q);
  if (f != Factorised::ok || !is_true(QORPRT.LUSNGF) || !relabel_empty_columns(q)) return f;
  // The relabelled list is analysed afresh.
  if (!reset_update_factors(q)) return Factorised::failed;
  return new_analysis(q, true, OPTQPC.ISAVE);
}

bool reset_update_factors(Qp& q) {
  QpState& st = state();
  if (!la05::reset_identity(q.aupd, q.indupd, q.ia, q.nqp, q.ipupd, q.iwupd, st.grow)) {
    no_room_box();
    q.info() = kNoRoom;
    return false;
  }
  const Vec<int64_t> icol = q.icol();
  const Vec<double> rownew(q.rownew);
  for (int64_t k = 1; k <= q.nqp; ++k) {
    icol(k) = k;
    rownew(k) = 0.0;
  }
  st.updated_factors = false;
  return true;
}

bool refactorise_in_qp(Qp& q) {
  if (!reset_update_factors(q)) return false;
  const int64_t r = luafts(q, true, OPTQPC.ISAVE);
  if (r < 0) {
    q.info() = r;
    state().have_factors = false;
    return false;
  }
  state().nluupd = 0;
  return true;
}

bool basis_solve(Qp& q, int64_t mode) {
  QpState& st = state();
  if (st.grow < 0.0 && !refactorise_in_qp(q)) return false;
  const int64_t nrig = st.updated_factors ? 1 : 0;
  LINSYS(&q.nqp, &q.la, nullptr, q.irn48, q.keep48, q.a48, q.qprhs, q.iw48, q.w48, st.cntl,
         st.icntl, &st.jobc, st.err48, st.info48, &mode, mode == 1 ? q.a.YACT : q.a.SDIR, &q.ia,
         q.indupd, q.ipupd, q.aupd, q.iwupd, q.wupd, &st.grow, &nrig, &q.qpmode, q.a.ICOL, q.icord);
  return true;
}

bool recompute_factors(Qp& q) {
  QpState& st = state();
  st.nrefac += 1;
  Lines out;
  out.line().a("+ Recomputing LU factorization [").i(st.nrefac, 3).a("] ...");
  out.send("STD,OUT");
  if (st.ipsi > 0) {
    const Vec<int64_t> iact = q.iact();
    std::swap(iact(st.ipsi), iact(q.nact()));
    st.ipsi = q.nact();
  }
  return refactorise_in_qp(q);
}

// Whether the update factors may lack the room of one more replacement:
// its new column of U and the multipliers of its bump can take up to NQP
// entries each (a dense column where the basis inverse is dense, as on a
// grid).  A refactorisation empties the update factors.
bool update_room_short(const Qp& q) {
  return q.ia - LSOLVD.LENL - LSOLVD.LENU < 2 * q.nqp;
}

Added add_by_update(Qp& q) {
  QpState& st = state();
  const bool full = st.nluupd > 0 && update_room_short(q);
  if ((st.nluupd >= OPTQPC.MATRIX1 || full) && !recompute_factors(q)) return Added::failed;
  if (st.grow < 0.0 && !refactorise_in_qp(q)) return Added::failed;
  int64_t flag = 0;
  const int64_t mlr = q.m + q.nlq, nrig = st.updated_factors ? 1 : 0;
  const double upiv = 0.1, tol = QORCON.EPS10;
  UPDTLU(&q.m, &mlr, q.a.ILB, q.a.IUB, q.a.NACT, &st.iadd, q.a.IACT, q.iactsv, &q.nqp, &q.la,
         nullptr, q.irn48, q.keep48, q.a48, q.qprhs, q.iw48, q.w48, st.cntl, st.icntl, &st.jobc,
         st.err48, st.info48, q.qpt2, &q.ia, q.indupd, q.ipupd, q.aupd, q.iwupd, q.wupd, &st.grow,
         &upiv, q.rownew, &tol, &nrig, &q.qpmode, q.a.ICOL, q.icord, &st.jpos, &flag, q.a.INFO,
         &q.nlq, &q.nuq, q.a.XDESC, q.a.EDESC, q.a.IVUSR, q.a.IEUSR, q.a.XDESC_len, q.a.EDESC_len);
  st.nluupd += 1;
  const bool damaged = flag == 2 || !(st.grow > 0.0);
  if (damaged) st.updated_factors = true;
  if (q.info() < 0) return Added::failed;
  if (flag != 0 || damaged) {
    if (QORPRT.LUSING < 0) {
      q.info() = kSingularAdd;
      return Added::failed;
    }
    if (flag == 1 || flag == 2) {
      Lines out;
      out.blank();
      if (flag == 1) {
        out.put(0, " *** Singular bound addition not done... ");
      } else {
        out.put(0, " *** Singular bound addition ignored, ");
        out.put(0, " *** Attempting to recover        ... ");
      }
      out.send("OUT");
    }
    // ANEW keeps its entry after a refused replacement; the next one needs
    // it zero.
    const Vec<double> rownew(q.rownew);
    for (int64_t k = 1; k <= q.nqp; ++k) rownew(k) = 0.0;
    if (damaged && !refactorise_in_qp(q)) return Added::failed;
    return Added::singular;
  }
  la05::count_replacement();
  st.updated_factors = true;
  return Added::ok;
}

}  // namespace qor::qp
