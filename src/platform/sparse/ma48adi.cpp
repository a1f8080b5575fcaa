// MA48ADI: analysis of a square sparse matrix given as NE triplets.
//
// INFO(1): 0 done; 2 done, structurally singular (INFO(10) < N); 1 entries
// out of range (INFO(12)) or duplicated (INFO(11)), nothing analysed; -3 LA
// below 2*NE, the space the analysis keeps (INFO(3)); -5 out of memory,
// nothing analysed; -1 M or N below 1, M different from N, or NE below 0.  Also INFO(3) = 2*NE, INFO(4) a lower
// bound of the factorisation's LA, INFO(5) = INFO(10) the structural rank,
// INFO(6) the entries the factorisation will drop, INFO(13) the number of
// blocks, INFO(14) the order of the largest; RINFO(1) = 0.
// IRN(NE+1..2NE) receives a copy of JCN; IRN(1..NE), JCN and A are only read.
#include "platform/boundary.h"
#include "platform/sparse/held_factors.h"
#include "platform/sparse/lu_engine.h"
#include "qor/sparse.h"

extern "C" QOR_API void MA48ADI(const int64_t* M, const int64_t* N, const int64_t* NE,
                                const int64_t* JOB, const int64_t* LA, const double* A,
                                int64_t* IRN, const int64_t* JCN, int64_t* KEEP,
                                const double* CNTL, const int64_t* ICNTL, int64_t* IW,
                                int64_t* INFO, double* RINFO) noexcept {
  using namespace qor::sparse;
  using qor::Vec;
  (void)JOB;
  (void)IW;
  Vec<int64_t> info(INFO);
  if (!start_call(M, N, NE, info, RINFO)) return;
  const int64_t n = *N, ne = *NE, la = *LA;
  KeepView k{Vec<int64_t>(KEEP), n};
  k.word(kwLayout) = 0;  // no analysis until this one succeeds
  held_release(KEEP);    // nor factors the layer held for this KEEP
  info(3) = 2 * ne;
  if (la < 2 * ne) {
    info(1) = kShortLA;
    return;
  }
  qor::guard(
      "MA48ADI",
      [&] {
        const Controls c = read_controls(Vec<const double>(CNTL), Vec<const int64_t>(ICNTL));
        const Analysis r = analyse(n, ne, Vec<const double>(A), Vec<int64_t>(IRN),
                                   Vec<const int64_t>(JCN), k, c);
        info(11) = r.duplicates;
        info(12) = r.out_of_range;
        if (r.duplicates > 0 || r.out_of_range > 0) {
          info(1) = 1;
          return;
        }
        info(1) = r.srank < n ? 2 : 0;
        info(4) = factor_space(n, ne, 0, 0, 0) + (ne - r.drops > n ? ne - r.drops - n : 0);
        info(5) = r.srank;
        info(6) = r.drops;
        info(10) = r.srank;
        info(13) = r.nblocks;
        info(14) = r.largest;
      },
      [&] {
        k.word(kwLayout) = 0;  // whatever the analysis wrote is not one
        info(1) = kOutOfMemory;
      });
}
