// The reduced inverse Hessian of the QP: a diagonal plus an ordered store of
// rank-one corrections (one per added constraint) and BFGS pairs (one per
// unconstrained step), each kept with the vector H*v or H*y of its moment, so
// that applying them in order gives the exact product (HVECTR).
//
// Positions are QP working-set positions 1..NQP; position i lives in row
// i + off of every stored vector, off = IDH - NQP.  The store's arrays are
// sections of the QP real and integer areas; the counters live in the QP's
// state between calls.  Every routine here writes its own messages (to OUT,
// at the QP print level LPRINT); the QP solver decides what an event means
// for the iteration.
#ifndef QOR_QP_REDUCED_HESSIAN_H
#define QOR_QP_REDUCED_HESSIAN_H

#include <cstdint>

namespace qor::qp {

// Views of the store in the QP areas (1-based storage is the caller's: the
// pointers address element 1 of each array).
struct HzStore {
  int64_t nqp = 0;  // QP variables
  int64_t idh = 0;  // rows of a stored vector (>= NQP - M)
  int64_t nu2 = 0;  // room for corrections
  double* diag = nullptr;  // HZDIAG(IDH)
  double* r1 = nullptr;    // HZR1(NU2): -1/curvature of the rank-one corrections
  double* r2 = nullptr;    // HZR2(NU2): (1 + y'Hy/s'y)/s'y of the pairs
  double* r3 = nullptr;    // HZR3(NU2): -1/s'y of the pairs
  double* v = nullptr;     // HZV(IDH, NU2): u = H*v of the rank-one corrections
  double* s = nullptr;     // HZS(IDH, NU2): reduced steps of the pairs
  double* hy = nullptr;    // HZHY(IDH, NU2): H*y of the pairs
  int64_t* typ = nullptr;  // HZTYP(NU2): 1 rank-one, 2 pair, in storing order
  int64_t off() const { return idh - nqp; }
};

// Counters kept between calls of one QP.
struct HzCounters {
  int64_t nupd = 0;    // corrections stored (<= NU2)
  int64_t nrank = 0;   // rank-one corrections stored
  int64_t npair = 0;   // pairs stored
  int64_t nreset = 0;  // counted resets of this QP
  int64_t kh = 0;      // first row of the products: KH = NACT + off + 1
};

// What an update did.
enum class HzEvent {
  stored,         // correction stored
  reset,          // store full: H reset to I, not counted
  reset_counted,  // unusable curvature: H reset to I, NRESET += 1 (message written;
                  // with LPRINT >= 1 the caller follows with the reduced-space report)
  too_many,       // as reset_counted, and NRESET > 4: the QP ends (QPCONV 8 in the
                  // second phase, INFO -755 in the first)
  no_pair,        // s'y <= 0: nothing stored, no reset
  end_quiet,      // 0 < s'y below the quiet threshold: the QP ends with QPCONV 6, no message
  end_overflow,   // y'Hy/(s'y)^2 >= 1e37: the three information lines, QPCONV 6
};

// Y := H*X on the positions KH - off .. NQP (HVECTR).
void hz_product(const HzStore& st, const HzCounters& c, int64_t kh, const double* x, double* y);

// Start of a QP with NACT entries in the working set: the diagonal := 1 on
// the free rows; the store emptied (NUPD and both counts 0) unless `keep` (a
// re-solve), in which case the positions MNFIX+1 .. `prev_nact` that the
// re-solve frees are cleared in every stored correction as a drop clears
// them.  NRESET := 0, KH := NACT + off + 1.  MONIT is not changed: the pairs
// of the last QP were counted at its end.
void hz_start(const HzStore& st, HzCounters& c, int64_t nact, bool keep, int64_t mnfix,
              int64_t prev_nact, int64_t& monit);

// Vertex reached by an add (NACT = NQP): the store is emptied.
void hz_empty(HzCounters& c, int64_t& monit);

// After an add that made NACT entries and placed the new one at JPOS.
// `relabel`: v is the unit vector of position JPOS (ROWNEW is used as work
// and left zero); otherwise v is the representation the basis update left in
// QPT2.  QPT1 receives u = H*v.  Uses the KH from before the add.  `phase2`
// only chooses between QPCONV 8 and INFO -755 in the caller; the texts are
// the same.
HzEvent hz_add(const HzStore& st, HzCounters& c, int64_t nact, int64_t jpos, bool relabel,
               double* rownew, double* qpt1, const double* qpt2, int64_t lprint, int64_t& monit);

// After an unconstrained step, once the new multipliers and reduced gradient
// are in YACT: QPT1 holds the previous reduced gradient on entry and y on
// exit, QPT2 receives H*y, PZ holds the reduced step s.  A pair with
// 0 < s'y < `quiet` ends the QP (end_quiet).  On `stored`, and on the
// `reset` of a full store, NNOADD has been counted.
HzEvent hz_pair(const HzStore& st, HzCounters& c, int64_t nact, const double* yact, double* qpt1,
                double* qpt2, const double* pz, double quiet, int64_t lprint, int64_t& nnoadd,
                int64_t& monit);

// After a drop (NACT already decreased): identity row and column for the
// freed position NACT + 1.
void hz_drop(const HzStore& st, HzCounters& c, int64_t nact);

}  // namespace qor::qp

#endif
