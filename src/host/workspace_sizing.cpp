// size_workspaces: the lengths of the host's workspaces and the positions
// of their blocks, written to QORPTR and OPTP13.
//
//   RW  XBASE, XLAST, STEPB (N+1 each), BL, BU, BLORG, BUORG (N+1 each),
//       ALAM (NCON1), then the real work array of the SQP driver (LW)
//   IW  IZ, ILB, IUB (N+1 each), three reserved blocks (NZ+M, M+1, N+1),
//       ICONN (2 NCONN), a reserved block (NCONN), then the integer work
//       array of the SQP driver
//   CW  BNDTYP, nine reserved blocks (N+1 each), BNDFLG (2(N+1)), FIXFLG
//
// The work arrays of the SQP driver hold its quasi-Newton store (MP pairs)
// and the QP's update store (KM updates), the update factors (IA) and,
// unless the factorisation library keeps its own storage, the factors (LA).
// Every figure is a sum of products of non-negative counts, computed wide
// and held at the largest 64-bit value when it does not fit.
#include "host/workspace_sizing.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <limits>

#include "common/data_blocks.h"
#include "qor/sparse.h"

namespace qor::host {

namespace {

using Wide = __int128;
constexpr Wide kCap = Wide{1} << 63;  // a figure this large is held at the 64-bit maximum

// A non-negative count whose sums and products saturate at kCap.
class Len {
 public:
  constexpr Len(int64_t v) : v_(v < 0 ? 0 : v) {}  // a negative count counts as 0
  static constexpr Len wide(Wide w) {
    Len l(0);
    l.v_ = std::clamp<Wide>(w, 0, kCap);
    return l;
  }
  friend constexpr Len operator+(Len a, Len b) { return wide(a.v_ + b.v_); }
  friend constexpr Len operator*(Len a, Len b) { return wide(a.v_ * b.v_); }
  friend constexpr Len max(Len a, Len b) { return a.v_ < b.v_ ? b : a; }
  constexpr Wide raw() const { return v_; }
  constexpr int64_t get() const {
    return v_ >= kCap ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(v_);
  }

 private:
  Wide v_;
};

constexpr int64_t kConnections = 0;  // the host interface has no connection equations

// Counts the partition is computed from.
struct Counts {
  Len n, m, nz, nlb, nub, nconn, idh, ncon1;
};

// IDH = N + 1 - M + T, with T the Connection Toggle Size when it lies in
// 0..NCONN and NCONN otherwise; at least 1.
Len reduced_dimension(int64_t n, int64_t m) {
  const int64_t toggle =
      QORMDA.NTOGL >= 0 && QORMDA.NTOGL <= kConnections ? QORMDA.NTOGL : kConnections;
  const Wide idh = Wide{std::max<int64_t>(n, 0)} + 1 - Wide{std::max<int64_t>(m, 0)} + toggle;
  return Len::wide(std::max<Wide>(idh, 1));
}

Counts counts_of(int64_t n, int64_t m, int64_t nz) {
  Counts c{n, m, nz, n, n, kConnections, reduced_dimension(n, m), 0};
  c.ncon1 = (c.nlb + 1) + c.m + (c.nub + 1);
  return c;
}

// The LU lengths LA and IA (OPTP13) and LIRN.  When the factorisation
// library keeps its own storage it is told the work length first, and the
// factors then take only the pattern's room.
void lu_lengths(const Counts& c, bool own_factor_storage, WorkspaceSizes& s, Len& la, Len& ia) {
  const Len licn = QORLUW.LICN;
  la = licn;
  ia = (4 * c.idh + c.nz + c.m) * std::max<int64_t>(QORPM3.LA05FC, 1);
  Len lirn = max(ia, Len::wide(licn.raw() / 2));
  if (own_factor_storage) {
    int64_t work = la.get();
    SP48_SETFACTORWORK(&work);
    s.factor_work = work;
    la = c.n + 1 + c.nz;
    lirn = la;
  }
  s.la = la.get();
  s.ia = ia.get();
  s.lirn = lirn.get();
  OPTP13.LA = s.la;
  OPTP13.IA = s.ia;
}

using P = QORPTR_block;

// A block of a partition: the QORPTR word that receives its position, and
// its length.
struct Block {
  int64_t P::*word;
  Len length;
};

// Lay the blocks out one after another from position 1, each position to
// its word; the result is the position after the last block, the length
// the workspace needs.
Len lay_out(std::initializer_list<Block> blocks) {
  Len next = 1;
  for (const Block& b : blocks) {
    QORPTR.*b.word = next.get();
    next = next + b.length;
  }
  return next;
}

void real_partition(const Counts& c, bool own_factor_storage, Len la, Len ia, WorkspaceSizes& s) {
  const Len np1 = c.n + 1;
  const Len mp = QORPM3.MP, km = QORPM3.KM;
  // The SQP part loses four of its N+1 blocks when the factors live outside.
  const Len rws = (own_factor_storage ? 6 : 10) * np1 + 5 * c.ncon1 + 2 * mp * (c.n + 2);
  const Len rwq = 10 * np1 + 3 * km * (c.idh + 1) + c.idh + la + ia;
  const Len lw = rws + rwq + 1;
  s.lw = lw.get();
  const Len end = lay_out({
      {&P::LXBASE, np1}, {&P::LXLAST, np1}, {&P::LSTEPB, np1}, {&P::LBL, c.nlb + 1},
      {&P::LBU, c.nub + 1}, {&P::LBLORG, c.nlb + 1}, {&P::LBUORG, c.nub + 1}, {&P::LALAM, c.ncon1},
      {&P::LWSQP, lw}
  });
  QORPTR.MINLRW = end.get();
}

void integer_partition(const Counts& c, bool own_factor_storage, Len la, Len ia,
                       WorkspaceSizes& s) {
  const Len np1 = c.n + 1;
  const Len km = QORPM3.KM;
  const Len iws = 3 * np1;
  const Len iwq =
      own_factor_storage ? 15 * np1 + km + 2 * la + 2 * ia : 31 * np1 + km + 2 * la + 2 * ia + 7;
  const Len liw = iwq + iws + 1;
  s.liw = liw.get();
  const Len end = lay_out({
      {&P::LIZ, np1}, {&P::LILB, c.nlb + 1}, {&P::LIUB, c.nub + 1}, {&P::LIRES1, c.nz + c.m},
      {&P::LIRES2, c.m + 1}, {&P::LIRES3, np1}, {&P::LICONN, 2 * c.nconn}, {&P::LIRES4, c.nconn},
      {&P::LIWSQP, liw}
  });
  QORPTR.MINLIW = end.get();
}

void character_partition(const Counts& c) {
  const Len np1 = c.n + 1;
  const Len end = lay_out({
      {&P::LBTYP, np1}, {&P::LPRB, np1}, {&P::LPOB, np1}, {&P::LOOB, np1}, {&P::LCRES1, np1},
      {&P::LPRT, np1}, {&P::LSPC, np1}, {&P::LCRES2, np1}, {&P::LCRES3, np1}, {&P::LCRES4, np1},
      {&P::LBFLG, (c.nlb + 1) + (c.nub + 1)}, {&P::LFIXF, np1}
  });
  QORPTR.MINLCW = end.get();
}

}  // namespace

WorkspaceSizes size_workspaces(int64_t n, int64_t m, int64_t nz, bool own_factor_storage) noexcept {
  const Counts c = counts_of(n, m, nz);
  WorkspaceSizes s;
  s.idh = c.idh.get();
  s.ncon1 = c.ncon1.get();
  Len la = 0, ia = 0;
  lu_lengths(c, own_factor_storage, s, la, ia);
  real_partition(c, own_factor_storage, la, ia, s);
  integer_partition(c, own_factor_storage, la, ia, s);
  character_partition(c);
  return s;
}

}  // namespace qor::host
