// MA48BDI: factorisation of A(1..NE) in the pattern of the last analysis
// (IRN and KEEP, possibly restored from the LU data file; JCN is not used).
//
// JOB 1 normal: Markowitz pivoting with threshold inside each block.  JOB 2
// fast: the stored pivot sequence and pattern are replayed with the pivot
// tests; when that fails, or there is nothing to replay, or the stored
// factors are rank deficient, JOB is set to 1 and the normal path runs.
//
// When the factors need more than LA, the layer holds their storage itself
// (held_factors.h), up to its limit; IRN and A then keep the triplets only.
//
// INFO(1): 0 done; 2 rank deficient (INFO(5) the rank, INFO(10) = N); 3 rank
// deficient and structurally singular (INFO(10) < N); -3 LA too small and
// the factors beyond what the layer holds, the space needed in INFO(4);
// -33 the space needed exceeds NINT(LUATHR*LUWUSE)
// of QORPRT while LUWUSE and that product are positive; -10 no valid
// analysis in KEEP and IRN for this N and NE; -5 out of memory; -1 bad M, N
// or NE.  Also INFO(3) = 2*NE, INFO(4) the LA needed, INFO(6) entries
// dropped, INFO(13) blocks, INFO(15) the order of the dense tails, INFO(16)
// the entries of L and U with the diagonal, INFO(17) the words of the
// factor section the layer holds (INFO(4) - 2*NE; 0 when the factors are in
// IRN and A); RINFO(1) floating-point operations.  After a failure KEEP
// still holds the analysis, but no factors.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/boundary.h"
#include "platform/sparse/held_factors.h"
#include "platform/sparse/keep_memo.h"
#include "platform/sparse/lu_engine.h"
#include "qor/blocks.h"
#include "qor/sparse.h"

namespace {

using namespace qor::sparse;
using qor::Vec;

// The workspace threshold of QORPRT: true when space exceeds it.
bool over_threshold(int64_t space) {
  const int64_t use = QORPRT.LUWUSE;
  if (use <= 0) return false;
  const double limit = QORPRT.LUATHR * static_cast<double>(use);
  if (!(limit > 0)) return false;
  return static_cast<double>(space) > std::round(limit);
}

// A copy of KEEP's analysis in `store` with the rows and the columns of
// each block in increasing order and no deficiency marks, and its frame.
// store holds the header, the permutations and the block starts (kHeader +
// 2n + blocks + 1 words), all it writes.  Each block's
// indices are collected by one pass over the indices in increasing order.
KeepView canonical_copy(const CKeepView& k, int64_t* store, Frame& fr) {
  const int64_t n = k.n, nb = k.nblocks();
  KeepView kc{Vec<int64_t>(store), n};
  for (int64_t w = 1; w <= kHeader; ++w) kc.word(w) = k.word(w);
  Vec<const int64_t> b = k.blocks();
  for (int64_t s = 1; s <= nb + 1; ++s) kc.blocks()(s) = b(s);
  fr.blk.resize(n);
  for (int64_t s = 1; s <= nb; ++s)
    for (int64_t p = b(s); p < b(s + 1); ++p) fr.blk[p - 1] = s;
  std::vector<int64_t> next(nb + 1);
  auto sorted = [&](Vec<const int64_t> perm, Vec<int64_t> out, std::vector<Place>& place) {
    place.resize(n);
    for (int64_t p = 1; p <= n; ++p) place[std::abs(perm(p)) - 1].blk = fr.blk[p - 1];
    for (int64_t s = 1; s <= nb; ++s) next[s] = b(s);
    for (int64_t i = 1; i <= n; ++i) {
      const int64_t at = next[place[i - 1].blk]++;
      out(at) = i;
      place[i - 1].pos = at - 1;
    }
  };
  sorted(k.rowperm(), kc.rowperm(), fr.row);
  sorted(k.colperm(), kc.colperm(), fr.col);
  return kc;
}

void drop_factors(const KeepView& k) {
  held_release(k.keep.ptr(1));
  k.word(kwFlags) &= ~(kFlagFactors | kFlagHeld);
  seal_keep(k);
}

// What the factorisation found, for the INFO words.
struct Outcome {
  int64_t space = 0;  // LA needed
  int64_t held = 0;   // words of the factor section the layer holds
  int64_t rank = 0, drops = 0, dense = 0, lnz = 0, unz = 0;
  double ops = 0;
};

// The fast path: the stored factors replayed on the values of A, writing
// the factor values (in A or in the held set).  False when there is nothing
// to replay (no factors, rank-deficient ones, or ones neither within LA nor
// held) or a pivot fails its tests; the factor values are then undefined.
bool replay_stored(const Triplets& t, const KeepView& k, const Controls& c, int64_t la,
                   Vec<int64_t> irn, Vec<double> a, Outcome& r) {
  const int64_t n = k.n, ne = t.ne;
  if ((k.flags() & kFlagFactors) == 0 || k.word(kwNRank) != n) return false;
  FactorView f;
  if (!locate_factors(k, ne, la, irn, a, f)) return false;
  const int64_t* slots = stored_slots(k, ne);
  if (slots) {
    if (!factor_fast_slots(t, k, c, f, slots, r.ops)) return false;
  } else {
    Frame fr;
    Arranged m;
    const OffValues off{Vec<const int64_t>(f.optr), f.oval, f.onz};
    if (!make_frame(k, fr) || !arrange(t, fr, c, m, &off) || !factor_fast(m, k, c, f, r.ops))
      return false;
    record_slots(t, k, f);  // for the next fast factorisation
  }
  r.space = k.word(kwFactorEnd);
  r.held = k.held() ? r.space - 2 * ne : 0;
  r.rank = n;
  r.drops = k.drops();
  r.lnz = k.word(kwLnz);
  r.unz = k.word(kwUnz);
  return true;
}

// Factors computed by the normal path, not yet stored: the canonical copy
// of the analysis with the final permutations, the pivot sequence, and
// the off-diagonal blocks.
struct NewFactors {
  std::vector<int64_t> canon;
  KeepView kc;
  LuFactors lf;
  OffEntries off;
  int64_t onz() const { return static_cast<int64_t>(off.row.size()); }
};

}  // namespace

namespace qor::sparse {

// The normal factorisation's work arrays, kept in the layer's state between
// calls (sparse_state.h) so that a factorisation of the same order finds
// its memory in place, but only while they hold at most scratch_bound
// bytes.
struct NormalScratch {
  Frame frame;
  Arranged arranged;
  NewFactors nf;
  OrderedWork ordered;
  KeptOrder kept;
  // The pattern hash that IRN(1..2NE) of the arrangement's key (which
  // arrange_normal compares word for word) was found to have.
  int64_t key_hash = 0;
  // What `frame` and the canonical analysis in nf.canon were made from: n,
  // then KEEP's permutations and block starts; and the number of that
  // frame, new each time they are made again with other canonical words
  // (0: none yet).  canon_is_frame: nf.canon holds the canonical words of
  // that number; canon_spare, the buffer the next canonical copy is
  // compared with (the last one's, swapped out).
  std::vector<int64_t> frame_key, canon_spare;
  uint64_t frame_number = 0;
  bool canon_is_frame = false;
};
void NormalScratchFree::operator()(NormalScratch* s) const noexcept { delete s; }

bool kept_pattern_hash(const int64_t* irn, int64_t ne, int64_t& hash) noexcept {
  const NormalScratch* s = sparse_state().normal.p.get();
  if (!s) return false;
  const Arranged& m = s->arranged;
  if (!m.reusable || m.key.size() < static_cast<size_t>(1 + 2 * ne) || m.key[0] != ne ||
      !std::equal(irn, irn + 2 * ne, m.key.begin() + 1))
    return false;
  hash = s->key_hash;
  return true;
}

}  // namespace qor::sparse

namespace {

// The work arrays stay between calls while they hold at most the larger of
// kScratchFloor bytes and kScratchTimes the bytes of the factor storage the
// call needed (16 per word of INFO(4)): what a factorisation of that size
// needs again, and never more than a few times the factors themselves.
constexpr size_t kScratchFloor = size_t{512} << 20;
constexpr size_t kScratchTimes = 4;
size_t scratch_bound(int64_t space) {
  const size_t words = space > 0 ? static_cast<size_t>(space) : 0;
  if (words > SIZE_MAX / (16 * kScratchTimes)) return SIZE_MAX;
  return std::max(kScratchFloor, kScratchTimes * 16 * words);
}

NormalScratch& normal_scratch() {
  std::unique_ptr<NormalScratch, NormalScratchFree>& s = sparse_state().normal.p;
  if (!s) s.reset(new NormalScratch);
  return *s;
}

template <class... V>
size_t bytes_of(const V&... v) {
  return (... + (v.capacity() * sizeof(typename V::value_type)));
}

// Whether IRN(1..2NE) has the pattern hash of KEEP (is_key: IRN equals
// the triplets of the kept arrangement, whose hash answers).
bool pattern_matches(const int64_t* irn, int64_t ne, int64_t hash, bool& is_key) {
  int64_t known = 0;
  is_key = kept_pattern_hash(irn, ne, known);
  return (is_key ? known : pattern_hash(Vec<const int64_t>(irn), ne)) == hash;
}

// Gives the scratch back when it holds more than `bound` bytes.
void trim_normal_scratch(size_t bound) noexcept {
  std::unique_ptr<NormalScratch, NormalScratchFree>& s = sparse_state().normal.p;
  if (!s) return;
  const Arranged& m = s->arranged;
  const LuFactors& f = s->nf.lf;
  const OrderedWork& w = s->ordered;
  const size_t held =
      bytes_of(s->frame.row, s->frame.col, s->frame.blk, m.rptr, m.rcol, m.rval, m.ztol, m.at,
               m.colat, m.key, s->nf.canon, f.rowperm, f.colperm, f.rfinal, f.cfinal, f.clabel,
               f.seq.pivots, f.seq.ulab, f.seq.llab, f.seq.uval, f.seq.lval, f.seq.defrows,
               f.seq.defcols, s->nf.off.ptr, s->nf.off.row, s->nf.off.val, s->kept.row,
               s->kept.col, s->kept.usable, s->kept.work.d, s->frame_key, s->canon_spare) +
      bytes_of(w.rptr, w.rcol, w.mr, w.node, w.cptr, w.rold, w.order, w.crow, w.wk, w.lbeg,
               w.lpend, w.ut, w.ubeg, w.steprow, w.stepcol, w.defcols, w.cand, w.cval,
               w.uv, w.pivval, w.x, w.li32, w.rows);
  if (held > bound) s.reset();
}

// The kept pivot order of k in the labels of the canonical copy (frame
// fr): the label of the row and the column at each position, and which
// blocks may take it (the blocks of the search, 2 to kKeptOrderMax rows,
// that had no deficient position); other blocks' positions are left as
// they were.
void take_kept_order(const CKeepView& k, const Frame& fr, KeptOrder& kept) {
  const int64_t n = k.n;
  Vec<const int64_t> rp = k.rowperm(), cp = k.colperm(), b = k.blocks();
  kept.row.resize(n);
  kept.col.resize(n);
  kept.usable.resize(n);
  for (int64_t s = 1; s <= k.nblocks(); ++s) {
    const int64_t nb = b(s + 1) - b(s);
    bool whole = nb >= 2 && nb <= kKeptOrderMax;
    if (!whole) {
      kept.usable[b(s) - 1] = 0;
      continue;
    }
    for (int64_t p = b(s); p < b(s + 1); ++p) {
      whole = whole && rp(p) > 0 && cp(p) > 0;
      kept.row[p - 1] = fr.row[std::abs(rp(p)) - 1].pos;
      kept.col[p - 1] = fr.col[std::abs(cp(p)) - 1].pos;
    }
    kept.usable[b(s) - 1] = whole;
  }
}

// The canonical copy of k's analysis in s.nf.canon and its frame in
// s.frame.  Both depend on KEEP's permutations and block starts alone, so
// when those are the words the last call had (new values in the kept
// pivot order) both stand: only the header is copied again.  Otherwise
// they are made again, and the frame keeps its number when the canonical
// words come out the same (the first factorisation after an analysis, or
// one whose pivots moved inside the blocks: the arrangement in that frame
// still serves).  Nothing writes nf.canon's permutations and block starts
// but this routine.
void canonical_analysis(const CKeepView& k, NormalScratch& s) {
  const int64_t n = k.n;
  const int64_t words = 2 * n + k.nblocks() + 1;  // permutations and block starts
  NewFactors& nf = s.nf;
  const int64_t* const from = k.rowperm().ptr(1);
  if (static_cast<int64_t>(s.frame_key.size()) == 1 + words && s.frame_key[0] == n &&
      std::equal(from, from + words, s.frame_key.begin() + 1)) {
    for (int64_t w = 1; w <= kHeader; ++w) nf.kc.word(w) = k.word(w);
    return;
  }
  s.frame_key.clear();
  const bool had = s.canon_is_frame;  // then canon_spare holds the words of frame_number
  s.canon_is_frame = false;           // until the new copy is complete
  s.canon_spare.swap(nf.canon);
  // The canonical copy needs the header, the permutations and the block starts.
  nf.canon.resize(static_cast<size_t>(kHeader + words));
  nf.kc = canonical_copy(k, nf.canon.data(), s.frame);
  const bool same = had && s.canon_spare.size() == nf.canon.size() &&
                    std::equal(nf.canon.begin() + kHeader, nf.canon.end(),
                               s.canon_spare.begin() + kHeader);
  if (!same) ++s.frame_number;
  s.canon_is_frame = true;
  s.frame_key.resize(static_cast<size_t>(1 + words));
  s.frame_key[0] = n;
  std::copy(from, from + words, s.frame_key.begin() + 1);
}

// The normal path: each block's rows and columns are taken in increasing
// order, but for the blocks of the search when KEEP holds the pivot order
// of the last normal factorisation (kFlagPivotOrder): they try that order
// first.  So the result depends on KEEP and the values only, and a rerun
// after -3 or -33 (which keep the order and its mark) repeats it exactly.
// irn_is_key as for factorise.  False when the triplets do not fit the
// analysis.
bool factor_anew(const Triplets& t, const CKeepView& k, const Controls& c, bool irn_is_key,
                 NormalScratch& s, Outcome& r) {
  const int64_t n = k.n;
  NewFactors& nf = s.nf;
  canonical_analysis(k, s);
  const Frame& fr = s.frame;
  Arranged& m = s.arranged;
  if (!arrange_normal(t, fr, c, m, nf.off, s.frame_number, irn_is_key)) return false;
  s.key_hash = k.word(kwPatternHash);  // the caller has checked IRN against it
  LuFactors& lf = nf.lf;
  const bool kept = k.pivot_order() && c.drop <= 0;
  if (kept) take_kept_order(k, fr, s.kept);
  factor_normal(m, nf.kc, c, lf, s.ordered, kept ? &s.kept : nullptr);
  r.space = factor_space(n, t.ne, lf.lnz, lf.unz, nf.onz());
  r.rank = lf.rank;
  r.drops = lf.drops;
  r.ops = lf.ops;
  r.dense = lf.dense_order;
  r.lnz = lf.lnz;
  r.unz = lf.unz;
  return true;
}

// Writes the new factors into IRN and A, or into `held` when it is given
// (LA too short), then their permutations and sizes into KEEP, sealed, and
// the held set registered for KEEP; the entry slots are left to the first
// fast factorisation that replays these factors.
// Nothing allocates between the first word written to KEEP and the seal,
// so KEEP is consistent whenever an allocation fails.
void store_new_factors(const Triplets& t, const KeepView& k, const NewFactors& nf,
                       const Outcome& r, Vec<int64_t> irn, Vec<double> a, HeldFactors* held) {
  const int64_t n = k.n;
  const int64_t onz = nf.onz();
  FactorView f = held ? held_view(*held, n, r.lnz, r.unz, onz)
                      : factor_view(n, t.ne, r.lnz, r.unz, onz, irn, a);
  store_factors(nf.lf, f);
  store_off_blocks(nf.off, nf.lf, f);
  // KEEP passed its check on entry: when no word changes (new values in
  // the kept pivot order), its checksum stands and the seal is skipped.
  const int64_t flags = kFlagAnalysis + kFlagFactors + kFlagPivotOrder + 4 * r.drops +
                        (held ? kFlagHeld : 0) + kFlagChecked;
  bool same = k.word(kwFlags) == flags && k.word(kwNRank) == r.rank && k.word(kwLnz) == r.lnz &&
              k.word(kwUnz) == r.unz && k.word(kwOnz) == onz && k.word(kwFactorEnd) == r.space;
  Vec<int64_t> krp = k.rowperm(), kcp = k.colperm();
  const int64_t *const rp = nf.lf.rowperm.data(), *const cp = nf.lf.colperm.data();
  for (int64_t p = 1; p <= n; ++p) {
    same = same && krp(p) == rp[p - 1] && kcp(p) == cp[p - 1];
    krp(p) = rp[p - 1];
    kcp(p) = cp[p - 1];
  }
  k.word(kwNRank) = r.rank;
  k.word(kwLnz) = r.lnz;
  k.word(kwUnz) = r.unz;
  k.word(kwOnz) = onz;
  k.word(kwFactorEnd) = r.space;
  k.word(kwFlags) = flags;
  if (!same) seal_keep(k);
  if (held) {
    held_register(k, std::move(*held));  // the arrays move with their storage: f still views them
  } else {
    held_release(k.keep.ptr(1));
  }
  clear_slots(k);
}

// The factorisation once KEEP and IRN are known to hold a valid analysis.
// irn_is_key: IRN(1..2NE) was found equal to the triplets of the kept
// arrangement (pattern_matches).
void factorise(const KeepView& k, int64_t ne, int64_t la, bool irn_is_key, int64_t* JOB,
               Vec<int64_t> irn, Vec<double> a, const double* CNTL, const int64_t* ICNTL,
               Vec<int64_t> info, double* RINFO) {
  const int64_t n = k.n;
  const Controls c = read_controls(Vec<const double>(CNTL), Vec<const int64_t>(ICNTL));
  const Triplets t{n, ne, Vec<const int64_t>(irn), Vec<const int64_t>(irn.ptr(ne + 1)),
                   Vec<const double>(a)};
  Outcome r;
  const bool fast = *JOB == 2 && replay_stored(t, k, c, la, irn, a, r);
  if (*JOB == 2 && !fast) *JOB = 1;
  if (fast) {
    info(4) = r.space;
    if (over_threshold(r.space)) {
      drop_factors(k);
      info(1) = kThreshold;
      return;
    }
  } else {
    r = Outcome{};
    NormalScratch& scratch = normal_scratch();
    struct Trim {  // on every way out, by the space this call needed
      const Outcome& r;
      ~Trim() { trim_normal_scratch(scratch_bound(r.space)); }
    } trim{r};
    NewFactors& nf = scratch.nf;
    if (!factor_anew(t, k, c, irn_is_key, scratch, r)) {
      info(1) = kBadKeep;
      return;
    }
    info(4) = r.space;
    const bool grow = r.space > la;
    const int64_t onz = nf.onz();
    if (over_threshold(r.space) ||
        (grow && held_index_words(n, r.lnz, r.unz, onz) > held_limit())) {
      info(1) = over_threshold(r.space) ? kThreshold : kShortLA;
      drop_factors(k);
      return;
    }
    HeldFactors held;
    if (grow) {
      held = held_make(n, r.lnz, r.unz, onz);
      r.held = r.space - 2 * ne;
    }
    store_new_factors(t, k, nf, r, irn, a, grow ? &held : nullptr);
  }
  const int64_t srank = k.word(kwSRank);
  info(1) = r.rank == n ? 0 : (srank < n ? 3 : 2);
  info(5) = r.rank;
  info(6) = r.drops;
  info(10) = srank;
  info(13) = k.nblocks();
  info(15) = r.dense;
  info(16) = r.lnz + r.unz + n;
  info(17) = r.held;
  RINFO[0] = r.ops;
}

}  // namespace

extern "C" QOR_API void MA48BDI(const int64_t* M, const int64_t* N, const int64_t* NE, int64_t* JOB,
                                const int64_t* LA, double* A, int64_t* IRN, const int64_t* JCN,
                                int64_t* KEEP, const double* CNTL, const int64_t* ICNTL,
                                double* W, int64_t* IW, int64_t* INFO, double* RINFO) noexcept {
  (void)JCN;
  (void)W;
  (void)IW;
  Vec<int64_t> info(INFO);
  if (!start_call(M, N, NE, info, RINFO)) return;
  const int64_t n = *N, ne = *NE, la = *LA;
  info(3) = 2 * ne;
  const KeepView k{Vec<int64_t>(KEEP), n};
  bool analysed = false;  // KEEP holds a valid analysis: a failure drops its factors
  bool irn_is_key = false;
  qor::guard(
      "MA48BDI",
      [&] {
        if (!adopt_keep(k, ne, la, Vec<const int64_t>(IRN), kFlagAnalysis) ||
            !pattern_matches(IRN, ne, k.word(kwPatternHash), irn_is_key)) {
          info(1) = kBadKeep;
          return;
        }
        analysed = true;
        keep_memo_reserve(n);  // the solves that follow check KEEP without allocating
        factorise(k, ne, la, irn_is_key, JOB, Vec<int64_t>(IRN), Vec<double>(A), CNTL, ICNTL,
                  info, RINFO);
      },
      [&] {
        info(1) = kOutOfMemory;
        sparse_state().normal.p.reset();  // memory is short: the work arrays go back
        if (analysed) drop_factors(k);
      });
}
