// LUAFTS: factorisation of the QP basis through the sparse layer.
//
// Two paths.  The analysis path saves the basis list (IBSAV := IACT),
// assembles its triplets, writes the optional matrix dump, analyses the
// pattern and factorises it.  The refactorisation path refills the values
// of IBSAV in the pattern of the last analysis and factorises them again
// (JOBF 1 normal, 2 fast); a changed structure, a failure or a rejected
// rank-deficient basis hands over to the analysis path, and a factorisation
// above the work-space threshold returns -33 so that the caller analyses.
// Around them: the statistics at LU print level 1, the singularity policy
// of the Singularity Handling Level (its sign), the dependency analysis of a
// rank-deficient basis, the LU data file, and a status code with its box for
// every failure.
//
// The caller's status is left as it came in on success, also after a
// hand-over from the refactorisation to the analysis path, because callers
// pass their own running status here and test it for a negative value.  Out
// of memory is a failure of the factorisation: IFAIL -126 and the boundary
// guard's line on unit 20.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "common/data_blocks.h"
#include "linalg/lu_dumps.h"
#include "linalg/linalg_state.h"
#include "platform/boundary.h"
#include "platform/edit.h"
#include "platform/ftext.h"
#include "platform/views.h"
#include "qor/basis.h"
#include "qor/linalg_dep.h"
#include "qor/sparse.h"
#include "qor/symbols.h"
#include "runtime/message.h"

namespace {

using qor::CText;
using qor::Text;
using qor::Vec;
namespace fmt = qor::fmt;
namespace msg = qor::msg;

// The values kept between calls (linalg_state.h).
qor::linalg::LinalgState::Factorisation& kept() { return qor::linalg::state().factorisation; }

constexpr int64_t kAnalysisWorkspace = 100000000;

// ---- composing lines ---------------------------------------------------------
// Consecutive lines of the message buffer from line 1.
class Lines {
 public:
  Text next() {
    Text t = msg::buffer_line(++n_);
    t.blank();
    return t;
  }
  void blank() { next(); }
  // `s` after `indent` blanks.
  void put(int64_t indent, CText s) { next().from(indent + 1) = s; }
  fmt::Line line() { return fmt::Line(next()); }

 private:
  int64_t n_ = 0;
};

constexpr std::string_view kClose = "+---------------------------------------------------+";

msg::Box box(std::string_view title, int64_t title_left = -1) {
  return msg::Box(CText(title), {.width = 53, .indent = 10, .text_indent = 0,
                                 .title_left = title_left});
}

// ---- statistics ---------------------------------------------------------------
fmt::Line label(Lines& out, std::string_view text) {
  fmt::Line l = out.line();
  l.x(8).a(CText(text));
  return l;
}

void drop_lines(Lines& out, double drptol, int64_t dropped, int64_t ne) {
  if (!(drptol > 0.0)) return;
  label(out, "Nonzero drop tolerance is set at            = ").d(drptol, 12, 2, 1);
  const double pct = 100.0 * static_cast<double>(dropped) / static_cast<double>(ne > 0 ? ne : 1);
  label(out, "Percentage of entries dropped (of nonzeros) = ").x(6).f(pct, 6, 2).a(" %");
}

void analysis_stats(Vec<const int64_t> info, double ops, int64_t la, double drptol,
                    int64_t ne) {
  Lines out;
  out.blank();
  out.put(0, " Information on ANALYZE phase of LU decomposition");
  out.line().a(" ").a(CText(std::string(51, '-')));
  label(out, "Number of floating point operations         = ").d(ops, 12, 2, 1);
  label(out, "Number of garbage collections               = ").i(info(2), 12);
  label(out, "Minimum work space required                 = ").i(info(3), 10);
  label(out, "Maximum work space reserved                 = ").i(la, 10);
  drop_lines(out, drptol, info(6), ne);
  msg::send("OUT");
}

void factor_stats(Vec<const int64_t> info, double ops, int64_t la, double drptol, int64_t ne,
                  bool with_speed) {
  Lines out;
  out.blank();
  out.blank();
  out.put(0, " Information on FACTORIZE phase of LU decomposition");
  out.line().a(" ").a(CText(std::string(52, '-')));
  label(out, "Number of floating point operations         = ").d(ops, 12, 2, 1);
  label(out, "Minimum work space required                 = ").i(info(4), 10);
  label(out, "Maximum work space reserved                 = ").i(la, 10);
  if (info(17) > 0)  // the factors did not fit LA: the library holds them
    label(out, "Work space held by the LU library           = ").i(info(17), 10);
  if (with_speed) {
    const Text speed(kept().speed, sizeof kept().speed);
    if (kept().job == 2) speed = "Fast";
    if (kept().job == 1) speed = "Normal";
    label(out, "Factorization Speed Mode                    = ").x(4).a(speed);
  }
  drop_lines(out, drptol, info(6), ne);
  msg::send("OUT");
}

// ---- boxes ----------------------------------------------------------------------
enum class Phase { Analyze, Factorize };

// -111 and -112.
void pattern_box(std::string_view what, int64_t count) {
  msg::Box b = box(msg::kError);
  b.text("  Error is detected during ANALYZE phase of LU ");
  b.text("  decomposition.");
  b.blank();
  fmt::Line(b.line()).a(CText(what)).i(count, 6);
  b.blank();
  b.text("  Action : Check for the sparsity pattern.");
  b.send("OUT");
}

// -115, -125 and -135.
void workspace_box(Phase phase, int64_t la, int64_t need, int64_t ne) {
  int64_t& figure = kept().workspace_fig;
  figure = need / (ne > 0 ? ne : 1) + 1;
  msg::Box b = box(msg::kError);
  if (phase == Phase::Analyze) {
    b.text("  Insufficient WORK SPACE during ANALYZE phase of ");
    b.text("  LU decomposition.");
  } else {
    b.text("  Insufficient WORK SPACE during FACTORIZE");
    b.text("  phase of LU decomposition.");
  }
  b.blank();
  fmt::Line(b.line()).a("  The current size = ").i(la, 12);
  fmt::Line(b.line()).a("  the minimum size = ").i(need, 12);
  b.blank();
  b.text("  Action : Add or change the following parameter");
  b.text("           in QOR.INI file:");
  fmt::Line(b.line()).a("           LU Work Space Factorization = ").i(figure, 3);
  b.text("           or in the PPD file: ");
  fmt::Line(b.line()).a("           Work Space = at least ").i(need, 12);
  b.send("STD,OUT");
}

// -116 and -126.
void error_box(Phase phase, int64_t info1) {
  msg::Box b = box(msg::kError);
  if (phase == Phase::Analyze) {
    b.text("  Error return from ANALYZE phase of LU decomposition.");
  } else {
    b.text("  Error is detected during FACTORIZE phase of ");
    b.text("  rigorous LU decomposition.");
  }
  b.blank();
  fmt::Line(b.line()).a("           INFO(1) = ").i(info1, 3);
  b.blank();
  b.text("  Action : Please contact Velmora to report");
  b.text("           the error.");
  b.send("STD,OUT");
}

// A failed refactorisation before the hand-over to the analysis path.
void retry_box(int64_t info1) {
  msg::Box b = box(msg::kWarning, 19);
  b.text("  Error is detected during FACTORIZE phase of ");
  b.text("  LU decomposition.");
  b.blank();
  fmt::Line(b.line()).a("           INFO(1) = ").i(info1, 3);
  b.blank();
  b.text("  Analyzing the matrix again ...");
  b.close();
  b.blank();
  msg::send("STD,OUT");
}

// The fast factorisation gave way to the normal one.
void switch_box() {
  Lines out;
  out.blank();
  out.put(10, "+------------------- WARNING -----------------------+");
  out.put(10, "    Jacobian structure has changed substantially");
  out.put(10, "    Switching back to normal factorization ... ");
  out.put(10, kClose);
  out.blank();
  msg::send("OUT");
}

// -33: the threshold NINT(LUATHR x LUWUSE), formed in double so that no
// product overflows; a value beyond the field is asterisks.
void threshold_lines() {
  const double t = std::round(QORPRT.LUATHR * static_cast<double>(QORPRT.LUWUSE));
  Lines out;
  out.blank();
  fmt::Line l = out.line();
  l.a("    LU Workspace threshold of ");
  if (std::isfinite(t) && std::fabs(t) < 1e15)
    l.i(static_cast<int64_t>(t), 10);
  else
    l.a("**********");
  l.a(" exceeded ");
  out.put(0, "*** Reanalyzing Matrix ...");
  msg::send("OUT");
}

// The rank warnings: `second` for the refactorisation path; `structural`
// for a basis that is structurally deficient at the analysis.
void rank_warning(bool second, bool structural) {
  Lines out;
  Text l = out.next();
  l.put(1, kept().cc);
  if (structural) {
    l.from(2) = "*** WARNING: Structurally deficient Jacobian in ANALYSIS phase ... ";
    out.blank();
    msg::send("std,out");
    return;
  }
  l.from(2) = second ? "*** WARNING: Rank deficient Jacobian in the second FACTORIZATION phase ... "
                     : "*** WARNING: Rank deficient Jacobian in the first FACTORIZATION phase ... ";
  msg::send("std,out");
  Lines more;
  Text v = more.next();
  v.put(1, kept().cc);
  v.from(2) = "    View the solver report file for more details on this singularity.";
  more.blank();
  msg::send("std");
}

// ---- the call -------------------------------------------------------------------
// The arguments of one call, named once.
struct Call {
  const int64_t *NQP, *M, *MLR, *ILB, *IUB, *IACT;
  int64_t* IBSAV;
  const int64_t* LA;
  int64_t* NE;
  const int64_t *JCOL, *JROW;
  const double* JAC;
  const int64_t* LKEEP;
  int64_t *JCN, *IRN;
  double* A48;
  int64_t *KEEP, *IW48;
  double* W48;
  const int64_t* JOBF;
  const double* CNTL;
  int64_t *ICNTL, *INFO48;
  double* RINFO;
  const int64_t* ISAVE;
  int64_t *LUSTAT, *IFAIL, *LANAL;
  const char *PRBTYP, *SPCTYP, *XDESC, *EDESC;
  const int64_t* IVUSR;
  const double *X, *XSCALE;
  int64_t *NDEP, *IDEPV, *IDEPO, *IDEPE;
  const int64_t* MXDEP;
  int64_t PRBTYP_len, SPCTYP_len, XDESC_len, EDESC_len;

  int64_t info(int64_t k) const { return INFO48[k - 1]; }
  Vec<const int64_t> infos() const { return Vec<const int64_t>(INFO48); }
  double drptol() const { return CNTL[2]; }

  void factorise() const {
    MA48BDI(NQP, NQP, NE, &kept().job, LA, A48, IRN, JCN, KEEP, CNTL, ICNTL, W48, IW48, INFO48,
            RINFO);
  }
  // The dependency analysis of the factorised list.
  void dependencies(const int64_t* list) const {
    DEPANALYSIS(NQP, M, MLR, ILB, IUB, list, LA, NE, JCOL, JROW, JAC, LKEEP, JCN, IRN, A48, KEEP,
                IW48, W48, CNTL, ICNTL, LUSTAT, IFAIL, XDESC, EDESC, X, XSCALE, IVUSR, PRBTYP,
                SPCTYP, &kept().nrank, IDEPV, IDEPO, IDEPE, MXDEP, XDESC_len, EDESC_len,
                PRBTYP_len, SPCTYP_len);
  }
  void save() const {
    if (*ISAVE != 1) return;
    LUDFIL(NQP, LKEEP, LA, IRN, KEEP, IBSAV, ISAVE, LUSTAT);
    if (*LUSTAT != 1) return;  // LUDFIL has reported why
    Lines out;
    out.blank();
    out.put(0, "     LU factorization data saved.");
    msg::send("STD,OUT");
  }
};

// A factorisation failure of the analysis path (and out of memory).
constexpr int64_t kFactorFailure = -126;

enum class Next { Return, Analyse };

Next refactorise(const Call& c, int64_t ifail_in) {
  int64_t& job = kept().job;
  job = *c.JOBF;
  SETTSB(c.NQP, c.M, c.NE, c.MLR, c.LA, c.IBSAV, c.JROW, c.JAC, c.A48, c.IFAIL);
  if (*c.IFAIL == -1) {
    *c.IFAIL = ifail_in;
    return Next::Analyse;
  }
  c.factorise();
  if (c.info(1) == -33) {
    threshold_lines();
    c.INFO48[0] = 0;
    *c.IFAIL = -33;
    return Next::Return;
  }
  if (job != *c.JOBF) switch_box();
  if (QORPRT.LUPRT == 1) factor_stats(c.infos(), c.RINFO[0], *c.LA, c.drptol(), *c.NE, true);
  const int64_t info1 = c.info(1);
  if (info1 == 0) {
    c.save();
    return Next::Return;
  }
  if (info1 == -3) {
    *c.IFAIL = -135;
    workspace_box(Phase::Factorize, *c.LA, c.info(4), *c.NE);
    return Next::Return;
  }
  if (info1 == 2 || info1 == 3) {
    QORPRT.LUSNGF = -1;
    kept().nrank = c.info(5);
    rank_warning(true, false);
    c.dependencies(c.IBSAV);
    if (QORPRT.LUSING < 0) return Next::Analyse;
    *c.NDEP = QORPRT.LUSING > 0 ? *c.NQP - c.info(5) : 0;
    c.save();
    return Next::Return;
  }
  retry_box(info1);
  return Next::Analyse;
}

void analyse(const Call& c) {
  int64_t& job = kept().job;
  job = 1;
  *c.LANAL = -1;
  SAVSET(c.NQP, c.IBSAV, c.IACT);
  SETTSA(c.NQP, c.M, c.NE, c.MLR, c.LA, c.IACT, c.ILB, c.IUB, c.JCOL, c.JROW, c.JAC, c.JCN,
         c.IRN, c.A48);
  if (QORPRT.LUDUMP == 1 || QORPRT.LUDUMP == 2) {
    const int64_t stored = *c.NE < *c.LA ? *c.NE : (*c.LA > 0 ? *c.LA : 0);
    qor::linalg::write_matrix_dump(QORPRT.LUDUMP, *c.NQP, *c.M, stored, c.JCN, c.IRN, c.A48);
  }
  c.ICNTL[6] = 0;
  MA48ADI(c.NQP, c.NQP, c.NE, &job, c.LA, c.A48, c.IRN, c.JCN, c.KEEP, c.CNTL, c.ICNTL, c.IW48,
          c.INFO48, c.RINFO);
  if (QORPRT.LUPRT == 1) analysis_stats(c.infos(), c.RINFO[0], *c.LA, c.drptol(), *c.NE);
  const int64_t a1 = c.info(1);
  if (a1 == 1 && c.info(11) != 0) {
    *c.IFAIL = -111;
    pattern_box("  Multiple nonzero entries detected = ", c.info(11));
    return;
  }
  if (a1 == 1 && c.info(12) != 0) {
    *c.IFAIL = -112;
    pattern_box("  Number of nonzeros with out of range indices = ", c.info(12));
    return;
  }
  if (a1 == -3) {
    *c.IFAIL = -115;
    workspace_box(Phase::Analyze, *c.LA, c.info(3), *c.NE);
    return;
  }
  if (a1 != 0 && a1 != 2) {  // 1 without counts among them: no factors, so a failure
    *c.IFAIL = -116;
    error_box(Phase::Analyze, a1);
    return;
  }

  QORPRT.LUWUSE = kAnalysisWorkspace;
  job = 1;
  c.factorise();
  if (QORPRT.LUPRT == 1) factor_stats(c.infos(), c.RINFO[0], *c.LA, c.drptol(), *c.NE, false);
  const int64_t f1 = c.info(1);
  if (f1 == 2 || f1 == 3 || f1 == -4) {
    QORPRT.LUSNGF = -1;
    kept().nrank = c.info(5);
    rank_warning(false, !((f1 == 2 || f1 == 3) && c.info(10) == *c.NQP));
    c.dependencies(c.IACT);
    if (QORPRT.LUSING > 0) {
      c.save();
      return;
    }
    if (QORPRT.LUSING == 0) {
      *c.NDEP = 0;
      return;
    }
  }
  if (f1 == 0) {
    QORPRT.LUWUSE = c.info(4);
    c.save();
    return;
  }
  if (f1 == -3 || f1 == -33) {
    *c.IFAIL = -125;
    workspace_box(Phase::Factorize, *c.LA, c.info(4), *c.NE);
    return;
  }
  *c.IFAIL = kFactorFailure;
  error_box(Phase::Factorize, f1);
}

}  // namespace

extern "C" QOR_API void LUAFTS(
    const int64_t* NQP,     // in: order of the basis
    const int64_t* M,       // in: number of equations
    const int64_t* MLR,     // in: labels above MLR are upper bounds
    const int64_t* ILB,     // in: variable of each lower-bound entry
    const int64_t* IUB,     // in: variable of each upper-bound entry
    const int64_t* NACT,    // in: not read
    const int64_t* IACT,    // in: basis list (NQP)
    int64_t* IBSAV,         // in/out: basis list of the last analysis (NQP)
    const int64_t* LA,      // in: capacity of JCN, IRN, A48
    int64_t* NE,            // in/out: number of basis entries
    const int64_t* JCOL,    // in: Jacobian columns
    const int64_t* JROW,    // in: Jacobian row starts (M+1)
    const double* JAC,      // in: Jacobian values
    const int64_t* LKEEP,   // in: length of KEEP
    int64_t* JCN,           // out: columns (LA)
    int64_t* IRN,           // out: rows (LA)
    double* A48,            // in/out: values, then factors (LA)
    int64_t* KEEP,          // in/out: analysis and factor data (LKEEP)
    int64_t* IW48,          // work
    double* W48,            // work
    const int64_t* JOBF,    // in: job of the refactorisation: 1 normal, 2 fast
    const double* CNTL,     // in: controls (10)
    int64_t* ICNTL,         // in/out: controls (20); ICNTL(7) := 0 at each analysis
    int64_t* INFO48,        // out: information (20)
    double* RINFO,          // out: information
    const int64_t* ISAVE,   // in: 1 = save the LU data file
    int64_t* LUSTAT,        // out: status of the LU data file
    int64_t* IFAIL,         // in/out: status
    int64_t* LANAL,         // in/out: logical, take the analysis path
    const int64_t* ITER,    // in: not read
    const char* PRBTYP, const char* SPCTYP,  // in: type letters of the variables
    const char* XDESC, const char* EDESC,    // in: descriptions
    const int64_t* IVUSR,   // in: host number of each variable
    const int64_t* IEUSR,   // in: not read
    const double* X,        // in: values of the variables
    const double* XSCALE,   // in: scale factors
    int64_t* NDEP,          // out: dependent rows of an accepted deficient refactorisation
    int64_t* IDEPV, int64_t* IDEPO, int64_t* IDEPE,  // out: dependency lists (MXDEP)
    const int64_t* MXDEP,   // in: capacity of the lists
    int64_t PRBTYP_len, int64_t SPCTYP_len, int64_t XDESC_len, int64_t EDESC_len) noexcept {
  (void)NACT, (void)ITER, (void)IEUSR;
  const Call c{NQP,   M,     MLR,    ILB,    IUB,    IACT,   IBSAV,  LA,     NE,
               JCOL,  JROW,  JAC,    LKEEP,  JCN,    IRN,    A48,    KEEP,   IW48,
               W48,   JOBF,  CNTL,   ICNTL,  INFO48, RINFO,  ISAVE,  LUSTAT, IFAIL,
               LANAL, PRBTYP, SPCTYP, XDESC, EDESC,  IVUSR,  X,      XSCALE, NDEP,
               IDEPV, IDEPO, IDEPE,  MXDEP, PRBTYP_len, SPCTYP_len, XDESC_len, EDESC_len};
  qor::guard(
      "LUAFTS",
      [&] {
        const CText exe = qor::lit("EXE");
        kept().cc = QOR_INT(exe.data(), exe.len()) == 1 ? ' ' : '+';
        *NDEP = 0;
        QORPRT.LUSNGF = 0;
        if (!qor::is_true(*LANAL) && refactorise(c, *IFAIL) == Next::Return) return;
        analyse(c);
      },
      [&] {
        *IFAIL = kFactorFailure;
        msg::clear();
      });
}
