// SETTSB: the values alone of the basis triplets, refilled from the basis
// list of the last analysis in the same walk as SETTSA (basis_list.h), for a
// refactorisation in the pattern of that analysis.  Only the first LA values
// are stored.  A count that differs from the one handed in means the
// structure has changed: NE takes the new count, IFAIL -1 and a warning box
// goes to the solver report.
#include <cstdint>

#include "linalg/basis_list.h"
#include "platform/ftext.h"
#include "platform/views.h"
#include "qor/basis.h"
#include "runtime/message.h"

extern "C" QOR_API void SETTSB(const int64_t* NQP,    // in: order of the basis
                               const int64_t* M,      // in: number of equations
                               int64_t* NE,           // in/out: count of the pattern, new count
                               const int64_t* MLR,    // in: labels above MLR are upper bounds
                               const int64_t* LA,     // in: capacity of A48
                               const int64_t* IBSAV,  // in: basis list of the last analysis
                               const int64_t* JROW,   // in: Jacobian row starts (M+1)
                               const double* JAC,     // in: Jacobian values
                               double* A48,           // out: values (LA)
                               int64_t* IFAIL) noexcept {  // out: -1 when the count changed
  using qor::Vec;
  qor::linalg::BasisRows b;
  b.m = *M;
  b.mlr = *MLR;
  b.jrow = Vec<const int64_t>(JROW);
  b.jac = Vec<const double>(JAC);
  const Vec<double> a(A48);
  const int64_t la = *LA;
  const int64_t ne = qor::linalg::walk_basis_list(b, *NQP, Vec<const int64_t>(IBSAV),
                                                  [&](int64_t e, int64_t, int64_t, double v) {
                                                    if (e <= la) a(e) = v;
                                                  });
  if (ne == *NE) return;
  *NE = ne;
  *IFAIL = -1;
  const char* box[] = {"", "+-------------------  WARNING  ---------------------+",
                       "  The structure of the matrix has changed.",
                       "+---------------------------------------------------+"};
  int64_t n = 0;
  for (const char* s : box) {
    const qor::Text l = qor::msg::buffer_line(++n);
    l.blank();
    if (*s != '\0') l.from(16) = s;
  }
  qor::msg::send("OUT");
}
