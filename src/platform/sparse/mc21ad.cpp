// MC21AD: maximum transversal of a sparse pattern given by rows.  NUMNZ is
// the number of rows matched (N when the pattern is structurally
// nonsingular); IPERM(j) is the row matched to column j, the unmatched
// columns taking the unmatched rows in order.  ICN, IP and LENR are only
// read; IW (4*N) is scratch.
#include "platform/sparse/btf.h"
#include "qor/sparse.h"

extern "C" QOR_API void MC21AD(const int64_t* N, const int64_t* ICN, const int64_t* LICN,
                               const int64_t* IP, const int64_t* LENR, int64_t* IPERM,
                               int64_t* NUMNZ, int64_t* IW) noexcept {
  using qor::Vec;
  const int64_t n = *N;
  *NUMNZ = 0;
  if (n <= 0) return;
  Vec<int64_t> iperm(IPERM), iw(IW);
  *NUMNZ = qor::sparse::max_transversal(n, Vec<const int64_t>(ICN), *LICN, Vec<const int64_t>(IP),
                                        Vec<const int64_t>(LENR), iperm, Vec<int64_t>(iw.ptr(1)),
                                        Vec<int64_t>(iw.ptr(n + 1)), Vec<int64_t>(iw.ptr(2 * n + 1)),
                                        Vec<int64_t>(iw.ptr(3 * n + 1)));
  if (*NUMNZ == n) return;
  // Complete IPERM to a permutation: IW(i) marks the matched rows.
  for (int64_t i = 1; i <= n; ++i) iw(i) = 0;
  for (int64_t j = 1; j <= n; ++j)
    if (iperm(j) != 0) iw(iperm(j)) = 1;
  int64_t free_row = 1;
  for (int64_t j = 1; j <= n; ++j) {
    if (iperm(j) != 0) continue;
    while (iw(free_row) != 0) ++free_row;
    iperm(j) = free_row++;
  }
}
