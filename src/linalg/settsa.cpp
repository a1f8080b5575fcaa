// SETTSA and SETTSB: the basis of the QP as triplets.
//
// Row i of the basis is what entry i of the basis list names: the Jacobian
// row of an equation (its stored entries in row order), +1 on the variable
// of a lower bound, -1 on that of an upper bound, +1 on variable |k| for a
// label k of 0 or below.  SETTSA builds rows, columns and values; SETTSB
// refills the values alone in the same walk, for a refactorisation in the
// pattern of the last analysis.  Both count every entry but store only the
// first LA, so a count above LA tells the space needed.
#include <cstdint>

#include "common/blocks.h"
#include "platform/views.h"
#include "qor/basis.h"
#include "runtime/message.h"

namespace {

using qor::Vec;

// The Jacobian pattern and the bound lists; columns are looked up only
// when `jcol` is set (SETTSA).
struct Basis {
  int64_t m = 0, mlr = 0;
  Vec<const int64_t> ilb, iub, jcol, jrow;
  Vec<const double> jac;
};

// Calls emit(e, i, j, v) for every entry e of the basis list in order;
// returns the number of entries.  j is 0 when columns are not looked up.
template <class Emit>
int64_t walk(const Basis& b, int64_t nqp, Vec<const int64_t> list, Emit emit) {
  int64_t e = 0;
  const bool cols = static_cast<bool>(b.jcol);
  for (int64_t i = 1; i <= nqp; ++i) {
    const int64_t k = list(i);
    if (k >= 1 && k <= b.m) {
      for (int64_t p = b.jrow(k); p < b.jrow(k + 1); ++p) emit(++e, i, cols ? b.jcol(p) : 0, b.jac(p));
    } else if (k > b.mlr) {
      emit(++e, i, cols ? b.iub(k - b.mlr) : 0, -1.0);
    } else if (k > b.m) {
      emit(++e, i, cols ? b.ilb(k - b.m) : 0, 1.0);
    } else {
      emit(++e, i, k < 0 ? -k : k, 1.0);
    }
  }
  return e;
}

}  // namespace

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
  const Basis b{*M, *MLR, Vec<const int64_t>(ILB), Vec<const int64_t>(IUB),
                Vec<const int64_t>(JCOL), Vec<const int64_t>(JROW), Vec<const double>(JAC)};
  const Vec<int64_t> jcn(JCN), irn(IRN);
  const Vec<double> a(A48);
  const int64_t la = *LA;
  *NE = walk(b, *NQP, Vec<const int64_t>(IACT), [&](int64_t e, int64_t i, int64_t j, double v) {
    if (e > la) return;
    irn(e) = i;
    jcn(e) = j;
    a(e) = v;
  });
}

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
  Basis b;
  b.m = *M;
  b.mlr = *MLR;
  b.jrow = Vec<const int64_t>(JROW);
  b.jac = Vec<const double>(JAC);
  const Vec<double> a(A48);
  const int64_t la = *LA;
  const int64_t ne = walk(b, *NQP, Vec<const int64_t>(IBSAV),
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
