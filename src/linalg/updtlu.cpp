// UPDTLU: adds one bound constraint to the QP working set by replacing one
// column of the update factors E, so the basis stays usable without a new
// factorisation.  Its steps:
//
//   the gradient in the basis: ANEW gets the new gradient (+1 at the
//      variable of a lower bound, -1 at that of an upper bound) and LINSYS
//      mode 3 expresses it in the current basis, in working-set order;
//   the pivot: the free position (NACT+1..NQP) with the largest magnitude
//      (the first of equal ones; a value that is not a number beats every
//      number).  A pivot not above EPS10 means the constraint depends on the
//      active set: FLAG 1 and, by Dependency Diagnostics, the NUMERICAL box
//      naming it and its strongest partner among the active bounds;
//   the new column: the column of E at the pivot's basis position MCOL is
//      B0^-T anew, computed as B0^-T (anew - row MCOL of B0) + e_MCOL, which
//      is exact in component MCOL; it replaces column MCOL (LSOLVB then
//      LSOLVC);
//   the outcome: on success ICOL and IACT take the new entry at position
//      NACT+1 and ANEW is zero again.  G -6 gives FLAG 2 (and the STRUCTURAL
//      box), G -7 IFAIL -152, any other failure its ERROR box; nothing is
//      replaced then and ANEW keeps its entry.
// Every index read from a list is checked before it is used.  Out of memory
// gives IFAIL -151 and the boundary guard's line on unit 20.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/data_blocks.h"
#include "linalg/basis_shared.h"
#include "platform/boundary.h"
#include "platform/edit.h"
#include "platform/ftext.h"
#include "platform/views.h"
#include "qor/basis_solve.h"
#include "qor/condesc.h"
#include "qor/linalg.h"
#include "qor/sparse.h"
#include "runtime/message.h"

namespace {

constexpr int64_t kSolveFailed = -151;
constexpr int64_t kNoRoom = -152;
constexpr int64_t kDescLen = 40;

using qor::basis::magnitude;

bool in_range(int64_t j, int64_t n) { return j >= 1 && j <= n; }

// The variable and the coefficient of the unit row of a constraint number
// that is not an equation (0 when the variable cannot be named).
struct UnitRow {
  int64_t var;
  double coef;
};
UnitRow unit_row(int64_t k, int64_t m, int64_t mlr, qor::Vec<const int64_t> ilb,
                 qor::Vec<const int64_t> iub) {
  if (k < 0) return {magnitude(k), 1.0};
  if (k <= m) return {0, 0.0};
  if (k <= mlr) return {ilb(k - m), 1.0};
  return {iub(k - mlr), -1.0};
}

// The GETDSC arguments that only the messages need.
struct Describe {
  const int64_t *m, *nlb, *nub, *ilb, *iub;
  const char *xdesc, *edesc;
  const int64_t *ivusr, *ieusr;
  int64_t xdesc_len, edesc_len;

  // "number description" of constraint c: the number in 7 columns, a blank
  // and the 40-character description.
  std::string line(int64_t c) const {
    int64_t var = 0;
    qor::FixedText<kDescLen> desc;
    GETDSC(m, nlb, nub, ilb, iub, xdesc, edesc, &c, ivusr, ieusr, &var, desc.c, xdesc_len,
           edesc_len, kDescLen);
    return qor::fmt::I(var, 7) + " " + desc.str();
  }
};

// The NUMERICAL or STRUCTURAL box on KADD and the active bound (positions
// M+NFIX+1..NACT) with the largest |XSOL| (the first of equal ones); sent
// to OUT at Dependency Diagnostics 1, to OUT and STD at 2, else not made.
void describe_pair(std::string_view kind, int64_t kadd, int64_t m, int64_t nact, int64_t n,
                   const int64_t* act, const double* x, const Describe& d) {
  const int64_t level = OPTACT.IDEPDG;
  if (level != 1 && level != 2) return;
  const qor::Vec<const int64_t> iact(act);
  const qor::Vec<const double> xsol(x);
  int64_t partner = 0;
  double best = 0.0;
  const int64_t first = std::max<int64_t>(m + QORFIX.NFIX + 1, 1);
  for (int64_t i = first; i <= std::min(nact, n); ++i) {
    if (std::fabs(xsol(i)) > best) {
      best = std::fabs(xsol(i));
      partner = i;
    }
  }
  qor::msg::Box box(qor::msg::kWarning, {.width = 53, .indent = 15, .text_indent = 0});
  box.text("An attempt to modify the active set resulted in a ");
  box.text(std::string(kind) + " singularity.  ");
  box.blank();
  box.text("The candidate redundunt variable bound pair consists of:");
  box.text(d.line(kadd));
  if (partner > 0) box.text(d.line(iact(partner)));
  box.blank();
  box.text("Action: If there are convergence problems, investigate");
  box.text("these bounds. ");
  box.send(level == 1 ? "OUT" : "OUT,STD");
}

void solve_failure_box(int64_t info) {
  qor::msg::Box box = qor::basis::error_box("UPDTLU", "  in revising the independent bases");
  qor::basis::info_line(box, info);
  qor::basis::optim_action(box);
  box.send("STD,OUT");
}

void no_room_box() {
  qor::msg::Box box =
      qor::basis::error_box("UPDTLU", "  The active set workspace is not large enough");
  box.blank();
  box.text("  Action: Set the [QOR] solver keyword");
  qor::fmt::Line(box.line()).a("  \"active set workspace\" to at least ").i(QORPM3.LA05FC + 1, 3);
  box.text("  and rebuild the executable.");
  box.send("STD,OUT");
}

void replacement_failure_box(double g, int64_t kadd, int64_t nact, double pivot, double eps10) {
  qor::msg::Box box = qor::basis::error_box("UPDTLU", "  in revising the independent bases");
  box.blank();
  qor::fmt::Line(box.line()).a("  Error return from LSOLVC with G  = ").d(g, 10, 3);
  qor::fmt::Line(box.line()).a("  Maximum LU factor length         = ").i(QORLUW.LUMAX, 10);
  qor::fmt::Line(box.line()).a("  I was adding constraint          = ").i(kadd, 10);
  qor::fmt::Line(box.line()).a("  NACT at the time of abort        = ").i(nact, 10);
  qor::fmt::Line(box.line()).a("  |rTc| (maximum pivot)            = ").d(pivot, 10, 3);
  qor::fmt::Line(box.line()).a("  Tolerance for dependence         = ").d(eps10, 10, 3);
  box.send("STD,OUT");
}

// The arguments of one call, named once.
struct Call {
  const int64_t *M, *MLR, *ILB, *IUB;
  int64_t* NACT;
  const int64_t* KADD;
  int64_t* IACT;
  const int64_t *IBSAV, *NQP, *LA, *IRN, *KEEP;
  const double* A48;
  double* RHS;
  int64_t* IW48;
  double* W48;
  const double* CNTL;
  const int64_t *ICNTL, *JOBC;
  double* ERR48;
  int64_t* INFO48;
  double* XSOL;
  const int64_t* IA;
  int64_t *IND, *IP;
  double* A05;
  int64_t* IW05;
  double *W05, *G;
  const double* UPIV;
  double* ANEW;
  const double* EPS10;
  const int64_t *NRIG, *QPMODE;
  int64_t *ICOL, *IPERM, *MCOL, *FLAG, *IFAIL;
  Describe describe;

  int64_t n() const { return *NQP; }
  // A failed solve of the factors ends the call at once with UPDTLU's own
  // box (after the one of LINSYS when it came from there).
  bool solve_failed() const {
    if (INFO48[0] == 0) return false;
    *IFAIL = kSolveFailed;
    solve_failure_box(INFO48[0]);
    return true;
  }
};

// The gradient in the basis: ANEW gets the new gradient and LINSYS mode 3
// expresses it in the current basis (XSOL).  false: the solve failed.
bool gradient_in_basis(const Call& c, const UnitRow& added) {
  const qor::Vec<double> anew(c.ANEW), rhs(c.RHS);
  anew(added.var) = added.coef;
  for (int64_t i = 1; i <= c.n(); ++i) rhs(i) = anew(i);
  const int64_t mode3 = 3;
  LINSYS(c.NQP, c.LA, nullptr, c.IRN, c.KEEP, c.A48, c.RHS, c.IW48, c.W48, c.CNTL, c.ICNTL,
         c.JOBC, c.ERR48, c.INFO48, &mode3, c.XSOL, c.IA, c.IND, c.IP, c.A05, c.IW05, c.W05,
         c.G, c.NRIG, c.QPMODE, c.ICOL, c.IPERM);
  return !c.solve_failed();
}

// The pivot: the free position with the largest |XSOL| and its basis
// position (MCOL).
struct Pivot {
  int64_t pos = 0;   // position in the working-set order
  int64_t mcol = 0;  // basis position
  double value = 0.0;
};
Pivot find_pivot(const Call& c) {
  const qor::Vec<const int64_t> icol(c.ICOL);
  const qor::Vec<const double> xsol(c.XSOL);
  Pivot p;
  for (int64_t i = std::max<int64_t>(*c.NACT + 1, 1); i <= c.n(); ++i) {
    const int64_t j = magnitude(icol(i));
    if (!in_range(j, c.n())) continue;
    const double v = std::fabs(xsol(i));
    if (std::isnan(v) ? !std::isnan(p.value) : v > p.value) {
      p.value = v;
      p.pos = i;
      p.mcol = j;
    }
  }
  return p;
}

// The new column: B0^-T (anew - row MCOL of B0) + e_MCOL into RHS, then the
// replacement of column MCOL of E (LSOLVB, LSOLVC; both set G).  A row that
// is no unit row (an equation at a free position, which the working set
// never has) or names no variable takes B0^-T anew directly.  false: the
// solve failed.
bool replace_column(const Call& c, int64_t mcol) {
  const qor::Vec<const double> anew(c.ANEW);
  const qor::Vec<double> rhs(c.RHS), w05(c.W05);
  const UnitRow old_row = unit_row(qor::Vec<const int64_t>(c.IBSAV)(mcol), *c.M, *c.MLR,
                                   qor::Vec<const int64_t>(c.ILB), qor::Vec<const int64_t>(c.IUB));
  const bool corrected = in_range(old_row.var, c.n());
  for (int64_t i = 1; i <= c.n(); ++i) w05(i) = anew(i);
  if (corrected) w05(old_row.var) -= old_row.coef;
  const int64_t yes = qor::logical(true), no = qor::logical(false);
  MA48CDI(c.NQP, c.NQP, &yes, c.JOBC, c.LA, c.A48, c.IRN, c.KEEP, c.CNTL, c.ICNTL, c.W05, c.RHS,
          c.ERR48, c.W48, c.IW48, c.INFO48);
  if (c.solve_failed()) return false;
  if (corrected) rhs(mcol) += 1.0;
  LSOLVB(c.A05, c.IND, c.IA, c.NQP, c.IP, c.IW05, c.W05, c.G, c.RHS, &no);
  LSOLVC(c.A05, c.IND, c.IA, c.NQP, c.IP, c.IW05, c.W05, c.G, c.UPIV, c.MCOL);
  return true;
}

// The outcome by G: the new entry taken into the working set, or the
// refusal with its flag, status and box.
void take_outcome(const Call& c, const UnitRow& added, const Pivot& p) {
  const double g = *c.G;
  if (!(g <= 0.0)) {
    const qor::Vec<int64_t> iact(c.IACT), icol(c.ICOL);
    qor::Vec<double>(c.ANEW)(added.var) = 0.0;
    const int64_t last = *c.NACT + 1;
    *c.NACT = last;
    icol(p.pos) = icol(last);
    icol(last) = p.mcol;
    iact(p.pos) = iact(last);
    iact(last) = *c.KADD;
    *c.MCOL = p.pos;
    return;
  }
  if (g > -6.5 && g < -5.5) {
    *c.FLAG = 2;
    describe_pair("STRUCTURAL", *c.KADD, *c.M, *c.NACT, c.n(), c.IACT, c.XSOL, c.describe);
  } else if (g > -7.5 && g < -6.5) {
    *c.IFAIL = kNoRoom;
    no_room_box();
  } else {
    replacement_failure_box(g, *c.KADD, *c.NACT, p.value, *c.EPS10);
  }
}

void add_bound(const Call& c) {
  const int64_t m = *c.M, kadd = *c.KADD;
  *c.FLAG = 0;
  *c.MCOL = 0;

  // A bound whose variable cannot be named is refused like a dependent one,
  // with nothing set and nothing described.
  const UnitRow added = kadd > m ? unit_row(kadd, m, *c.MLR, qor::Vec<const int64_t>(c.ILB),
                                            qor::Vec<const int64_t>(c.IUB))
                                 : UnitRow{0, 0.0};
  if (!in_range(added.var, c.n())) {
    *c.FLAG = 1;
    return;
  }
  if (!gradient_in_basis(c, added)) return;

  const Pivot p = find_pivot(c);
  *c.MCOL = p.mcol;
  if (!(p.value > *c.EPS10)) {
    *c.FLAG = 1;
    describe_pair("NUMERICAL", kadd, m, *c.NACT, c.n(), c.IACT, c.XSOL, c.describe);
    return;
  }
  if (!replace_column(c, p.mcol)) return;
  take_outcome(c, added, p);
}

}  // namespace

extern "C" QOR_API void UPDTLU(
    const int64_t* M, const int64_t* MLR, const int64_t* ILB, const int64_t* IUB,
    int64_t* NACT,        // in/out: +1 on success
    const int64_t* KADD,  // bound constraint to add (> M)
    int64_t* IACT,        // (NQP) in/out: working set
    const int64_t* IBSAV, const int64_t* NQP, const int64_t* LA, const void* /*UNUSED11*/,
    const int64_t* IRN, const int64_t* KEEP, const double* A48,
    double* RHS,  // (NQP) work: the right-hand sides of the solves
    int64_t* IW48, double* W48, const double* CNTL, const int64_t* ICNTL, const int64_t* JOBC,
    double* ERR48, int64_t* INFO48,
    double* XSOL,  // (NQP) out: the new gradient in the current basis
    const int64_t* IA, int64_t* IND, int64_t* IP, double* A05, int64_t* IW05, double* W05,
    double* G, const double* UPIV,
    double* ANEW,  // (NQP) zero on entry; zero again on success
    const double* EPS10, const int64_t* NRIG, const int64_t* QPMODE,
    int64_t* ICOL,  // (NQP) in/out: signed basis positions
    int64_t* IPERM,
    int64_t* MCOL,   // out: see the header
    int64_t* FLAG,   // out: 0 replaced, 1 numerical, 2 structural singularity
    int64_t* IFAIL,  // out: set only to -151 or -152
    const int64_t* NLB, const int64_t* NUB, const char* XDESC, const char* EDESC,
    const int64_t* IVUSR, const int64_t* IEUSR, int64_t XDESC_len, int64_t EDESC_len) noexcept {
  const Describe describe{M,     NLB,   NUB,   ILB,       IUB,      XDESC,
                          EDESC, IVUSR, IEUSR, XDESC_len, EDESC_len};
  const Call c{M,     MLR,    ILB,   IUB,  NACT, KADD,  IACT, IBSAV, NQP,   LA,
               IRN,   KEEP,   A48,   RHS,  IW48, W48,   CNTL, ICNTL, JOBC,  ERR48,
               INFO48, XSOL,  IA,    IND,  IP,   A05,   IW05, W05,   G,     UPIV,
               ANEW,  EPS10,  NRIG,  QPMODE, ICOL, IPERM, MCOL, FLAG, IFAIL, describe};
  qor::guard(
      "UPDTLU", [&] { add_bound(c); },
      [&] {
        *IFAIL = kSolveFailed;
        qor::msg::clear();
      });
}
