// UPDTLU: adds one bound constraint to the QP working set by replacing one
// column of the update factors E, so the basis stays usable without a new
// factorisation.
//
//   1. ANEW gets the new gradient (+1 at the variable of a lower bound, -1
//      at that of an upper bound) and LINSYS mode 3 expresses it in the
//      current basis, in working-set order.
//   2. The free position (NACT+1..NQP) with the largest magnitude gives the
//      pivot (the first of equal ones; a value that is not a number beats
//      every number).  A pivot not above EPS10 means the constraint depends
//      on the active set: FLAG 1 and, by Dependency Diagnostics, the
//      NUMERICAL box naming it and its strongest partner among the active
//      bounds.
//   3. The new column of E at the pivot's basis position MCOL is
//      B0^-T anew, computed as B0^-T (anew - row MCOL of B0) + e_MCOL, which
//      is exact in component MCOL; it replaces column MCOL (LSOLVB then
//      LSOLVC).
//   4. Success: ICOL and IACT take the new entry at position NACT+1 and ANEW
//      is zero again.  G -6 gives FLAG 2 (and the STRUCTURAL box), G -7
//      IFAIL -152, any other failure its ERROR box; nothing is replaced
//      then and ANEW keeps its entry.
// Every index read from a list is checked before it is used.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/blocks.h"
#include "linalg/basis_solve.h"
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
  const int64_t m = *M, mlr = *MLR, n = *NQP, kadd = *KADD, nact = *NACT;
  const qor::Vec<const int64_t> ilb(ILB), iub(IUB), ibsav(IBSAV);
  const qor::Vec<int64_t> iact(IACT), icol(ICOL);
  const qor::Vec<double> anew(ANEW), rhs(RHS), xsol(XSOL), w05(W05);
  const Describe describe{M,     NLB,   NUB,   ILB,       IUB,      XDESC,
                          EDESC, IVUSR, IEUSR, XDESC_len, EDESC_len};
  *FLAG = 0;
  *MCOL = 0;

  // A bound whose variable cannot be named is refused like a dependent one,
  // with nothing set and nothing described.
  const UnitRow added = kadd > m ? unit_row(kadd, m, mlr, ilb, iub) : UnitRow{0, 0.0};
  if (!in_range(added.var, n)) {
    *FLAG = 1;
    return;
  }
  anew(added.var) = added.coef;
  for (int64_t i = 1; i <= n; ++i) rhs(i) = anew(i);

  const int64_t mode3 = 3;
  LINSYS(NQP, LA, nullptr, IRN, KEEP, A48, RHS, IW48, W48, CNTL, ICNTL, JOBC, ERR48, INFO48,
         &mode3, XSOL, IA, IND, IP, A05, IW05, W05, G, NRIG, QPMODE, ICOL, IPERM);
  // A failed solve of the factors ends the call at once (after LINSYS's
  // box, UPDTLU's own): XSOL is no representation to search.
  auto solve_failed = [&] {
    if (INFO48[0] == 0) return false;
    *IFAIL = kSolveFailed;
    solve_failure_box(INFO48[0]);
    return true;
  };
  if (solve_failed()) return;

  // Pivot search over the free positions.
  int64_t pos = 0;
  double pivot = 0.0;
  for (int64_t i = std::max<int64_t>(nact + 1, 1); i <= n; ++i) {
    const int64_t j = magnitude(icol(i));
    if (!in_range(j, n)) continue;
    const double v = std::fabs(xsol(i));
    if (std::isnan(v) ? !std::isnan(pivot) : v > pivot) {
      pivot = v;
      pos = i;
      *MCOL = j;
    }
  }
  if (!(pivot > *EPS10)) {
    *FLAG = 1;
    describe_pair("NUMERICAL", kadd, m, nact, n, IACT, XSOL, describe);
    return;
  }

  // The new column of E: B0^-T (anew - row MCOL of B0) + e_MCOL.  A row that
  // is no unit row (an equation at a free position, which the working set
  // never has) or names no variable takes B0^-T anew directly.
  const int64_t mcol = *MCOL;
  const UnitRow old_row = unit_row(ibsav(mcol), m, mlr, ilb, iub);
  const bool corrected = in_range(old_row.var, n);
  for (int64_t i = 1; i <= n; ++i) w05(i) = anew(i);
  if (corrected) w05(old_row.var) -= old_row.coef;
  const int64_t yes = qor::logical(true), no = qor::logical(false);
  MA48CDI(NQP, NQP, &yes, JOBC, LA, A48, IRN, KEEP, CNTL, ICNTL, W05, RHS, ERR48, W48, IW48,
          INFO48);
  if (solve_failed()) return;
  if (corrected) rhs(mcol) += 1.0;

  LSOLVB(A05, IND, IA, NQP, IP, IW05, W05, G, RHS, &no);
  LSOLVC(A05, IND, IA, NQP, IP, IW05, W05, G, UPIV, MCOL);

  const double g = *G;
  if (!(g <= 0.0)) {
    anew(added.var) = 0.0;
    const int64_t last = nact + 1;
    *NACT = last;
    icol(pos) = icol(last);
    icol(last) = mcol;
    iact(pos) = iact(last);
    iact(last) = kadd;
    *MCOL = pos;
    return;
  }
  if (g > -6.5 && g < -5.5) {
    *FLAG = 2;
    describe_pair("STRUCTURAL", kadd, m, nact, n, IACT, XSOL, describe);
  } else if (g > -7.5 && g < -6.5) {
    *IFAIL = kNoRoom;
    no_room_box();
  } else {
    replacement_failure_box(g, kadd, nact, pivot, *EPS10);
  }
}
