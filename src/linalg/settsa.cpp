// SETTSA: the basis of the QP as triplets (row, column, value) from the basis
// list, in basis-position order (basis_list.h says what each row is).  Every
// entry is counted but only the first LA are stored, so a count above LA
// tells the space needed.
#include <cstdint>

#include "linalg/basis_list.h"
#include "platform/views.h"
#include "qor/basis.h"

extern "C" QOR_API void SETTSA(const int64_t* NQP,   // in: order of the basis
                               const int64_t* M,     // in: number of equations
                               int64_t* NE,          // out: number of entries
                               const int64_t* MLR,   // in: labels above MLR are upper bounds
                               const int64_t* LA,    // in: capacity of JCN, IRN, A48
                               const int64_t* IACT,  // in: basis list (NQP)
                               const int64_t* ILB, const int64_t* IUB,  // in: bound variables
                               const int64_t* JCOL, const int64_t* JROW,  // in: Jacobian pattern
                               const double* JAC,    // in: Jacobian values
                               int64_t* JCN, int64_t* IRN,  // out: columns, rows (LA)
                               double* A48) noexcept {      // out: values (LA)
  using qor::Vec;
  const qor::linalg::BasisRows b{*M, *MLR, Vec<const int64_t>(ILB), Vec<const int64_t>(IUB),
                                 Vec<const int64_t>(JCOL), Vec<const int64_t>(JROW),
                                 Vec<const double>(JAC)};
  const Vec<int64_t> jcn(JCN), irn(IRN);
  const Vec<double> a(A48);
  const int64_t la = *LA;
  *NE = qor::linalg::walk_basis_list(b, *NQP, Vec<const int64_t>(IACT),
                                     [&](int64_t e, int64_t i, int64_t j, double v) {
                                       if (e > la) return;
                                       irn(e) = i;
                                       jcn(e) = j;
                                       a(e) = v;
                                     });
}
