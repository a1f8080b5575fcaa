// Internal interface of the sparse LU engine behind MA48ADI/BDI/CDI.
#ifndef QOR_PLATFORM_SPARSE_LU_ENGINE_H
#define QOR_PLATFORM_SPARSE_LU_ENGINE_H

#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/sparse/lu_keep.h"
#include "platform/views.h"

namespace qor::sparse {

// INFO(1) of MA48ADI, MA48BDI and MA48CDI when an allocation failed.
inline constexpr int64_t kOutOfMemory = -5;

// Pivot magnitudes at or below kRelZero times the largest magnitude of the
// pivot's column in the input (or CNTL(4), when larger) count as zero.
inline constexpr double kRelZero = 1e-14;

// The fast path accepts a replayed pivot while its multipliers stay within
// 1/(kFastRelax*u), so small changes of the values keep the pivot sequence.
inline constexpr double kFastRelax = 0.1;

// v - 1 for a word of the caller's arrays (a 1-based index, position or
// pointer), wrapping around at the least 64-bit word instead of
// overflowing: a damaged word is checked after the subtraction.
inline int64_t before(int64_t v) { return static_cast<int64_t>(static_cast<uint64_t>(v) - 1); }

// A work array of n elements (at least one) left uninitialised, for arrays
// that are written before they are read: no zero-fill pass over memory the
// caller fills anyway.
template <class T>
std::unique_ptr<T[]> uninit_array(int64_t n) {
  return std::unique_ptr<T[]>(new T[static_cast<size_t>(n > 0 ? n : 1)]);
}

// A vector whose resize leaves the new elements uninitialised (default
// initialisation), for the records the engines grow and write before they
// read them: no zero-fill pass in front of every write.
template <class T>
struct NoFill : std::allocator<T> {
  NoFill() = default;
  template <class U>
  NoFill(const NoFill<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
template <class T>
using FillFree = std::vector<T, NoFill<T>>;

// x[idx[q] - base] -= s * val[q] for q in [0, len), where idx names each
// place once: four targets are loaded before any is written, so that the
// loads need not wait for the stores before them (the same operations as
// one after the other).
template <class Index>
inline void update_distinct(double* x, const Index* idx, Index base, const double* val,
                            int64_t len, double s) {
  int64_t q = 0;
  for (; q + 4 <= len; q += 4) {
    const Index i0 = idx[q] - base, i1 = idx[q + 1] - base, i2 = idx[q + 2] - base,
                i3 = idx[q + 3] - base;
    const double v0 = x[i0] - s * val[q], v1 = x[i1] - s * val[q + 1];
    const double v2 = x[i2] - s * val[q + 2], v3 = x[i3] - s * val[q + 3];
    x[i0] = v0;
    x[i1] = v1;
    x[i2] = v2;
    x[i3] = v3;
  }
  for (; q < len; ++q) x[idx[q] - base] -= s * val[q];
}

struct Controls {
  double dense_switch = 0.5;  // CNTL(1): density of the active matrix that starts dense code
  double u = 0.1;             // CNTL(2) in [0,1]: threshold of partial pivoting
  double drop = 0.0;          // CNTL(3): entries at or below are dropped when positive
  double zero = 0.0;          // CNTL(4): pivots at or below count as zero
  int64_t search = 3;         // ICNTL(4): rows and columns searched; <= 0 all
  int64_t min_block = 1;      // ICNTL(6): smaller blocks are merged
  bool largest_first = true;  // ICNTL(8) != 1: the ordered engine's transversal prefers
                              // each column's largest entry
};
Controls read_controls(Vec<const double> cntl, Vec<const int64_t> icntl);

// Entry step of the analysis and the factorisation: INFO(1..20) and RINFO(1)
// cleared, then M, N and NE checked.  False (INFO(1) = -1) when M or N is
// below 1, M differs from N, or NE is below 0.
bool start_call(const int64_t* M, const int64_t* N, const int64_t* NE, Vec<int64_t> info,
                double* RINFO);

// The triplets as the layer keeps them: rows IRN(1..NE), columns
// IRN(NE+1..2NE), values A(1..NE).
struct Triplets {
  int64_t n = 0, ne = 0;
  Vec<const int64_t> row, col;
  Vec<const double> val;
};

// Where KEEP's permutations put each original row and column (0-based
// positions, deficiency marks ignored, with the block of that position
// beside it, so that one look serves both) and the block of each position
// (blocks numbered from 1).
struct Place {
  int64_t pos = -1, blk = 0;
};
struct Frame {
  std::vector<Place> row, col;  // by original index (0-based)
  std::vector<int64_t> blk;     // by position
};
// The frame of KEEP; false unless both permutations are permutations.
bool make_frame(const CKeepView& k, Frame& f);

// The matrix arranged by the block structure of KEEP, in the positions
// KEEP holds on entry (0-based): entries inside the diagonal blocks by row
// position, and the column scale that sets each column's zero tolerance.
struct ColumnAt {  // a column's place and largest magnitude, for the arrangement
  int64_t pos, blk;
  double cmax;
};
struct Arranged {
  std::vector<int64_t> rptr;  // in-block entries of row position i: rptr[i]..rptr[i+1]
  std::vector<int64_t> rcol;
  std::vector<double> rval;
  std::vector<double> ztol;   // zero tolerance of the column at each position
  // The arrangement's own work: the positions of each triplet, then where
  // its value went, and the columns.
  std::vector<int64_t> at;
  std::vector<ColumnAt> colat;
  // For arrange_normal: what the arrangement was made for (the triplets'
  // pattern and the number of the frame), whether it can be taken again,
  // and its number (order_memo_new_arrangement: no other arrangement of
  // the process has it; 0 before the first).
  std::vector<int64_t> key;
  uint64_t frame = 0;
  bool reusable = false;
  uint64_t id = 0;
};
// The values of the entries above the diagonal blocks written in place by
// arrange (the fast path): column starts (1-based, n+1) and values of the
// stored off-diagonal blocks.
struct OffValues {
  Vec<const int64_t> optr;
  Vec<double> oval;
  int64_t onz = 0;
};
// The entries above the diagonal blocks gathered by the normal path, by
// column position: column q holds the row positions row[ptr[q]..ptr[q+1])
// and their values, in triplet order.
struct OffEntries {
  std::vector<int64_t> ptr, row;
  std::vector<double> val;
};
// Arranges the triplets in the frame of KEEP; the entries above the blocks
// have their values written in place (off, the fast path) or are gathered
// (gather, the normal path).  False when an entry lies outside its bounds
// or below the block diagonal, or (with off) when the entries above the
// blocks do not fit the stored column starts.
bool arrange(const Triplets& t, const Frame& fr, const Controls& c, Arranged& out,
             const OffValues* off = nullptr, OffEntries* gather = nullptr);
// The normal path's arrangement in the frame fr of a canonical analysis,
// gathering the entries above the blocks: when `out` and `gather` were
// made by the last call for the same triplet pattern (IRN(1..2NE), word
// for word) in the same frame, only the values are put in their places
// again, which gives the same arrangement.  frame: the caller's number of
// fr, a new one whenever the frame is made again (its positions or blocks
// may differ).  same_triplets: the caller has just found IRN(1..2NE) equal
// to the key's, so only the rest of the key is compared.  False as
// arrange.
bool arrange_normal(const Triplets& t, const Frame& fr, const Controls& c, Arranged& out,
                    OffEntries& gather, uint64_t frame, bool same_triplets = false);

// The pattern hash of IRN(1..2NE) (pattern_hash) when IRN equals, word for
// word, the triplets the normal factorisation's kept work arrays were last
// arranged for: the hash they were found to have then (comparing costs a
// third of hashing).  False, hash untouched, when they differ or there are
// none.
bool kept_pattern_hash(const int64_t* irn, int64_t ne, int64_t& hash) noexcept;

// One pivot of the normal factorisation, in labels (entry positions of
// KEEP on entry), with its first entries in the U and L records.
struct Pivot {
  int64_t row, col;
  double value;
  int64_t ubeg, lbeg;
};

// The pivot sequence of the normal factorisation as the block engines
// append it: pivot t's U row holds the column labels ulab[ubeg..] (up to
// the next pivot's ubeg) and its L column the row labels llab[lbeg..]; the
// labels left without a pivot are listed in defrows / defcols.
// A block of labels [b0, b0 + (p1 - p0)) whose pivots p0..p1-1 took every
// row and column (pivot p0 + t at position b0 + t) may come by columns
// instead: pivot p0 + t's ubeg and lbeg then start its U and L *columns*,
// whose entries name the row's pivot step t' (position b0 + t'), in
// increasing steps for U; so the factors are stored by rows from the
// elimination's columns in one pass, with no labels in between.
struct ColumnBlock {
  size_t p0, p1;
  int64_t b0;
};
struct PivotSeq {
  std::vector<Pivot> pivots;
  FillFree<int64_t> ulab, llab;
  FillFree<double> uval, lval;
  std::vector<ColumnBlock> by_columns;  // in pivot order
  std::vector<int64_t> defrows, defcols;
  int64_t drops = 0;
  double ops = 0;
  int64_t dense_order = 0;
  // Where pivot t's entries start in ulab and llab; for t the number of
  // pivots, the end of the record, so that pivots [t, t1) hold the entries
  // [ubegin(t), ubegin(t1)).
  int64_t ubegin(size_t t) const {
    return t < pivots.size() ? pivots[t].ubeg : static_cast<int64_t>(ulab.size());
  }
  int64_t lbegin(size_t t) const {
    return t < pivots.size() ? pivots[t].lbeg : static_cast<int64_t>(llab.size());
  }
};

// Blocks of at least this order with a complete transversal are factorised
// by the ordered engine; smaller blocks by the Markowitz search.
inline constexpr int64_t kOrderedMin = 64;

// Fill-reducing order of a symmetric pattern (approximate minimum degree
// on a quotient graph): node i's neighbours are adj[ptr[i]..ptr[i+1]),
// without i itself and without duplicates.  Returns the nodes in
// elimination order.
std::vector<int64_t> min_degree_order(int64_t n, const std::vector<int64_t>& ptr,
                                      const int64_t* adj);
inline std::vector<int64_t> min_degree_order(int64_t n, const std::vector<int64_t>& ptr,
                                             const std::vector<int64_t>& adj) {
  return min_degree_order(n, ptr, adj.data());
}

// Ordered engine for the block of labels [b0, b1): a maximum transversal
// puts a zero-free diagonal in place, the minimum degree order of the
// symmetrised block fixes the column sequence, and a left-looking
// elimination pivots in each column, preferring the matched row when it
// passes the threshold test.  Columns without an acceptable pivot are
// deficient.  False (and nothing appended) when the block is structurally
// singular or of order 2^31 or more.
// The engine's work arrays, kept between blocks (and, in the normal
// factorisation's scratch, between calls): the block by rows and in step
// order, the matching and order, the elimination's L rows, U entries and
// marks (lu_ordered.cpp says what each holds).
struct RowMark {  // a row step's pivot step (-1 before) beside its candidate mark
  int32_t pinv, mark;
};
struct OrderedWork {
  std::vector<int64_t> rptr, rcol, mr, node, cptr, rold, order, wk;
  std::vector<int64_t> lbeg, lpend, ubeg, steprow, stepcol, defcols, cand;
  FillFree<int64_t> crow, ut;
  std::vector<double> pivval, x;
  FillFree<double> cval, uv;
  FillFree<int32_t> li32;
  std::vector<RowMark> rows;
};
bool factor_ordered(const Arranged& m, int64_t b0, int64_t b1, const Controls& c, PivotSeq& out,
                    OrderedWork& work);

// The kept pivot order (kFlagPivotOrder) is tried in the blocks of the
// Markowitz search up to this order, where a row's or a column's pattern
// is one word of bits.
inline constexpr int64_t kKeptOrderMax = kOrderedMin - 1;
static_assert(kKeptOrderMax < 64);
struct KeptOrderWork {
  std::vector<double> d;                 // the block in step order
  uint64_t rowbits[kKeptOrderMax], colbits[kKeptOrderMax];  // patterns by step
  int64_t cstep[kKeptOrderMax];          // the step of each column of the block
  double lmul[kKeptOrderMax];            // the multipliers of the current pivot
};
// The block of labels [b0, b1) (order 2..kKeptOrderMax) factorised in the
// kept order: step t pivots on row label steprow[t] and column label
// stepcol[t].  Every pivot must lie in the pattern, pass the threshold test
// |a| >= u*max|active column| and lie above its column's zero tolerance.
// False, with nothing appended, when one does not, when entries are dropped
// (CNTL(3) > 0) or when the order does not name each row and column of the
// block once.
bool factor_kept_order(const Arranged& m, int64_t b0, int64_t b1, const int64_t* steprow,
                       const int64_t* stepcol, const Controls& c, PivotSeq& out,
                       KeptOrderWork& w);
// The kept pivot order of a whole KEEP for factor_normal: row and column
// labels by position, and per block (by its first position) whether the
// order may be tried (the block had no deficient position).
struct KeptOrder {
  std::vector<int64_t> row, col;
  std::vector<char> usable;
  KeptOrderWork work;
};

// The factors as the normal factorisation computes them: the final
// permutations and the sizes of L and U, with the pivot sequence they are
// stored from (store_factors), once the space is known to suffice.
struct LuFactors {
  std::vector<int64_t> rowperm, colperm;  // original indices by position, negative when deficient
  int64_t lnz = 0, unz = 0;               // entries of L and U without the diagonal
  int64_t rank = 0;
  int64_t drops = 0;
  double ops = 0;
  int64_t dense_order = 0;  // sum of the orders of the dense tails
  PivotSeq seq;
  std::vector<int64_t> rfinal, cfinal;  // final positions of labels
  std::vector<int64_t> clabel;          // the column label at each final position
};

// Normal factorisation: Markowitz pivoting with threshold u inside each
// block of KEEP, the dense switch, and the rank-revealing completion.  With
// `kept`, the blocks of the search try the kept pivot order first.
void factor_normal(const Arranged& m, const CKeepView& k, const Controls& c, LuFactors& f,
                   OrderedWork& work, KeptOrder* kept = nullptr);
// Writes the diagonal, L and U of f (f.lnz and f.unz entries) by rows in
// position order into the factor section v.
void store_factors(const LuFactors& f, const FactorView& v);

// Fast factorisation in the stored pattern of the factors in IRN, writing
// the values into A.  False when a pivot fails its tests or the matrix no
// longer fits the pattern; A's factor values are then undefined.
bool factor_fast(const Arranged& m, const CKeepView& k, const Controls& c, const FactorView& f,
                 double& ops);

// The fast factorisation from the entry slots stored in KEEP (slots the
// packed words of stored_slots): the triplet values go straight into their
// places in A, with no arrangement by rows.  Same tests and result as
// factor_fast.
bool factor_fast_slots(const Triplets& t, const CKeepView& k, const Controls& c,
                       const FactorView& f, const int64_t* slots, double& ops);
// Records the entry slots of full-rank factors (KEEP sealed) for
// factor_fast_slots, when they fit in KEEP; the first fast factorisation
// that arranges the triplets does it.  Out of memory records none.
void record_slots(const Triplets& t, const KeepView& k, const FactorView& f) noexcept;

// Writes the entries above the diagonal blocks, gathered by arrange in the
// positions on entry, into the factor section by the final positions of f.
void store_off_blocks(const OffEntries& off, const LuFactors& f, const FactorView& v);

// Solve with the factors: x = A^-1 b (or A^-T b when trans) with the
// deficient rows ignored and the deficient unknowns zero.  b and x may be
// the same array; work holds n reals.  damaged when an index of the factors
// is out of range or a pointer array does not run from 1 to its count
// without decreasing (the factor section was overwritten).  memo: nullptr,
// or the words that last passed the quick check (keep_memo_head), whose
// permutations and block starts the solve then reads, comparing KEEP's
// with them: differs when one is not the same (KEEP must be checked in
// full and solved again; b is as it came).
enum class SolveResult { done, damaged, differs };
SolveResult lu_solve(const CKeepView& k, const CFactorView& f, bool trans, const double* b,
                     double* x, double* work, const int32_t* memo);

// The analysis: checks the triplets (counts of out-of-range entries and of
// duplicates), copies the columns into IRN(NE+1..2NE), finds the maximum
// transversal and, when it is complete, the block triangular form, and
// writes KEEP.  The caller has checked n >= 1, NE >= 0 and LA >= 2*NE.
struct Analysis {
  int64_t out_of_range = 0, duplicates = 0, srank = 0, drops = 0, nblocks = 0, largest = 0;
};
Analysis analyse(int64_t n, int64_t ne, Vec<const double> a, Vec<int64_t> irn,
                 Vec<const int64_t> jcn, const KeepView& k, const Controls& c);

}  // namespace qor::sparse

#endif
