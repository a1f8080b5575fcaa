// Layout of the sparse LU data that lives in the caller's arrays between
// calls: the KEEP words, the factor section of IRN and A, and the checks
// that guard them.  Everything here is internal to the sparse layer; the
// rest of the library validates a restored KEEP through keep_check.h.
//
// KEEP (10*n+7 words):
//   1 layout word (magic and version)   8  LA needed by the factors (INFO(4))
//   2 n                                  9  entries of L
//   3 NE                                10  entries of U (without the diagonal)
//   4 flags + 4 * dropped entries       11  entries of the off-diagonal blocks
//   5 structural rank                   12  hash of IRN(1..2*NE)
//   6 numerical rank                    13  checksum of the other KEEP words
//   7 number of blocks
//   (word 4 also carries the validated mark, kFlagChecked, the mark of
//   factors the layer holds itself, kFlagHeld, and the mark of a kept pivot
//   order, kFlagPivotOrder)
//   then the row permutation (n), the column permutation (n), both holding
//   original indices by position, negative at deficient positions, and the
//   block starts (number of blocks + 1, the last one n+1).
//   The words after the block starts may hold the entry slots of the fast
//   path (see below); they are outside the checksum and only ever trusted
//   when their own hash matches, so a KEEP without them (or a damaged copy)
//   just takes the slower arrangement.
//
// IRN: [1..NE] triplet rows, [NE+1..2NE] triplet columns (copied from JCN by
// the analysis), then the factor section: row starts of L (n+1), row starts
// of U (n+1), column starts of the off-diagonal blocks (n+1), then the
// indices of L, U and the off-diagonal blocks.
// A: [1..NE] the values, then the diagonal of U (n) and the values of L, U
// and the off-diagonal blocks.
#ifndef QOR_PLATFORM_SPARSE_LU_KEEP_H
#define QOR_PLATFORM_SPARSE_LU_KEEP_H

#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "platform/views.h"

namespace qor::sparse {

inline constexpr int64_t kLayout = 0x514F524C5502;  // layout word, version 2
inline constexpr int64_t kHeader = 13;

enum KeepWord : int64_t {
  kwLayout = 1, kwN, kwNE, kwFlags, kwSRank, kwNRank, kwNBlocks,
  kwFactorEnd, kwLnz, kwUnz, kwOnz, kwPatternHash, kwChecksum
};

inline constexpr int64_t kFlagAnalysis = 1;
inline constexpr int64_t kFlagFactors = 2;
// The validated mark, a high bit of the flags word (the dropped entries
// never reach it): set where this library seals a KEEP it wrote itself and
// by the full validation (keep_check.cpp), never taken from outside.  Words
// 1..12 and the permutations and block starts of a KEEP that carries it
// under a matching checksum are as this library left them.
inline constexpr int64_t kFlagChecked = int64_t{1} << 62;
// The factors are not in IRN and A but in a set the layer holds for this
// KEEP array (held_factors.h), because LA was too short for them.  Under
// the checksum, like the factor flag.
inline constexpr int64_t kFlagHeld = int64_t{1} << 61;
// The permutations hold, inside each block, the pivot order of the last
// normal factorisation (not the analysis's order): the next normal
// factorisation tries that order first in the blocks of the Markowitz
// search.  Under the checksum; set where the normal factorisation stores
// its factors, kept when the factors are dropped, absent after an analysis.
inline constexpr int64_t kFlagPivotOrder = int64_t{1} << 60;
inline constexpr int64_t kFlagMarks = kFlagChecked | kFlagHeld | kFlagPivotOrder;

// Status values of the layer.
inline constexpr int64_t kBadArgument = -1;
inline constexpr int64_t kShortLA = -3;
inline constexpr int64_t kBadKeep = -10;
inline constexpr int64_t kThreshold = -33;

inline constexpr int64_t keep_length(int64_t n) { return 10 * n + 7; }

// 1-based views of the KEEP arrays: KeepView over a KEEP the call may
// write, CKeepView over one it only reads.  A KeepView converts to a
// CKeepView, never the reverse.
template <class Word>  // int64_t or const int64_t
struct KeepViewOf {
  Vec<Word> keep;
  int64_t n = 0;
  constexpr KeepViewOf() = default;
  constexpr KeepViewOf(Vec<Word> words, int64_t order) : keep(words), n(order) {}
  template <class U>
    requires std::is_same_v<const U, Word> && (!std::is_same_v<U, Word>)
  constexpr KeepViewOf(const KeepViewOf<U>& k) : keep(k.keep), n(k.n) {}
  Word& word(int64_t w) const { return keep(w); }
  Vec<Word> rowperm() const { return Vec<Word>(keep.ptr(kHeader + 1)); }
  Vec<Word> colperm() const { return Vec<Word>(keep.ptr(kHeader + n + 1)); }
  Vec<Word> blocks() const { return Vec<Word>(keep.ptr(kHeader + 2 * n + 1)); }
  int64_t nblocks() const { return keep(kwNBlocks); }
  int64_t flags() const { return keep(kwFlags) & 3; }
  int64_t drops() const { return (keep(kwFlags) & ~kFlagMarks) >> 2; }
  bool checked() const { return (keep(kwFlags) & kFlagChecked) != 0; }
  bool held() const { return (keep(kwFlags) & kFlagHeld) != 0; }
  bool pivot_order() const { return (keep(kwFlags) & kFlagPivotOrder) != 0; }
};
using KeepView = KeepViewOf<int64_t>;
using CKeepView = KeepViewOf<const int64_t>;

// Views of the factor section in IRN and A (all 1-based): the index part
// alone (FactorPattern, read-only, for checks), and the indices with the
// values, writable (FactorView) or read-only (CFactorView).  The writable
// forms convert to the read-only ones.
struct FactorSizes {
  int64_t n = 0, ne = 0, lnz = 0, unz = 0, onz = 0;
};
template <class Index>  // int64_t or const int64_t
struct FactorPatternOf : FactorSizes {
  Vec<Index> lptr, uptr, optr;  // n+1 starts each, first start 1
  Vec<Index> lidx, uidx, oidx;  // positions 1..n
  constexpr FactorPatternOf() = default;
  template <class U>
    requires std::is_same_v<const U, Index> && (!std::is_same_v<U, Index>)
  constexpr FactorPatternOf(const FactorPatternOf<U>& f)
      : FactorSizes(f), lptr(f.lptr), uptr(f.uptr), optr(f.optr),
        lidx(f.lidx), uidx(f.uidx), oidx(f.oidx) {}
};
template <class Index, class Real>  // int64_t and double, or both const
struct FactorViewOf : FactorPatternOf<Index> {
  Vec<Real> diag, lval, uval, oval;
  constexpr FactorViewOf() = default;
  template <class I, class R>
    requires std::is_same_v<const I, Index> && std::is_same_v<const R, Real> &&
             (!std::is_same_v<I, Index>) && (!std::is_same_v<R, Real>)
  constexpr FactorViewOf(const FactorViewOf<I, R>& f)
      : FactorPatternOf<Index>(f), diag(f.diag), lval(f.lval), uval(f.uval), oval(f.oval) {}
};
using FactorPattern = FactorPatternOf<const int64_t>;
using FactorView = FactorViewOf<int64_t, double>;
using CFactorView = FactorViewOf<const int64_t, const double>;

// LA needed by a factorisation of these sizes: false when a size is
// negative or the sum does not fit in 64 bits (counts from outside).
inline bool factor_space_fits(int64_t n, int64_t ne, int64_t lnz, int64_t unz, int64_t onz,
                              int64_t& space) {
  constexpr int64_t kMax = INT64_MAX;
  if (n < 0 || ne < 0 || lnz < 0 || unz < 0 || onz < 0) return false;
  if (ne > kMax / 2 || n > kMax / 3 - 1) return false;
  space = 2 * ne;
  for (int64_t part : {3 * (n + 1), lnz, unz, onz}) {
    if (part > kMax - space) return false;
    space += part;
  }
  return true;
}
// The same, INT64_MAX when it does not fit (more than any LA).
inline int64_t factor_space(int64_t n, int64_t ne, int64_t lnz, int64_t unz, int64_t onz) {
  int64_t space = 0;
  return factor_space_fits(n, ne, lnz, unz, onz, space) ? space : INT64_MAX;
}

FactorView factor_view(int64_t n, int64_t ne, int64_t lnz, int64_t unz, int64_t onz,
                       Vec<int64_t> irn, Vec<double> a);
CFactorView factor_view(int64_t n, int64_t ne, int64_t lnz, int64_t unz, int64_t onz,
                        Vec<const int64_t> irn, Vec<const double> a);
FactorPattern factor_pattern(int64_t n, int64_t ne, int64_t lnz, int64_t unz, int64_t onz,
                             Vec<const int64_t> irn);

// Hash of the words v(from..to) in four lanes (by position mod 4), joined.
uint64_t lanes_hash(Vec<const int64_t> v, int64_t from, int64_t to, uint64_t seed);
// The same in sixteen lanes, several times as fast on long runs, for hashes
// that live in the layer's memory only (never in KEEP, whose words are
// saved with their hashes).
uint64_t wide_hash(Vec<const int64_t> v, int64_t from, int64_t to, uint64_t seed);
// Checksum of KEEP (all words but the checksum itself) and hash of the
// triplet pattern IRN(1..2*NE).
uint64_t keep_checksum(const CKeepView& k);
int64_t pattern_hash(Vec<const int64_t> irn, int64_t ne);
// Set the validated mark and store the checksum: for a KEEP this library
// has just written (analysis, factors), or one the full validation passed.
void seal_keep(const KeepView& k);
// seal_keep for a KEEP that already holds its analysis for NE entries, with
// the entry slots it holds (if any) kept valid under the new checksum.
void mark_checked(const KeepView& k, int64_t ne);

// The quick check of KEEP for order n and NE entries: layout word, sizes,
// ranks, block starts, the range and pairing of the permutations, the
// checksum, the factor counts (with factors) and the flags asked for.  It
// catches accidents; keep_usable adds what a KEEP from outside needs.
// With `rest`, a KEEP whose header equals that of the words the check last
// passed passes with *rest pointing to those words after the header
// (keep_memo_head), whose permutations and block starts the caller must
// then compare with KEEP's as it reads them (the solve does); otherwise
// *rest is nullptr.
bool keep_valid(const CKeepView& k, int64_t n, int64_t ne, int64_t need_flags,
                const int32_t** rest = nullptr);

// Whether KEEP and IRN(1..LA) hold a usable analysis (and factors, when
// need_flags asks for them) for NE entries: the quick check, then, unless
// KEEP carries the validated mark, the full validation of keep_check.cpp.
// KEEP is only read.  `rest` as for keep_valid.
bool keep_usable(const CKeepView& k, int64_t ne, int64_t la, Vec<const int64_t> irn,
                 int64_t need_flags, const int32_t** rest = nullptr);
// keep_usable for a KEEP the caller may write: one that passes the full
// validation is marked, so that the next call takes the quick check only.
bool adopt_keep(const KeepView& k, int64_t ne, int64_t la, Vec<const int64_t> irn,
                int64_t need_flags);

// Validates the pointer arrays of the factor section against LA.
bool factor_pointers_valid(const FactorPattern& f, int64_t la);

// The factors of KEEP (which has them) where they are: in IRN and A after
// the triplets, within LA, or in the set the layer holds for this KEEP
// array when KEEP is marked held (held_factors.h); the pointer arrays
// checked against the space they lie in.  False when they are in neither.
// The read-only form, the solve's, leaves the pointer arrays to lu_solve,
// which checks each start as it uses it.
bool locate_factors(const CKeepView& k, int64_t ne, int64_t la, Vec<int64_t> irn, Vec<double> a,
                    FactorView& f);
bool locate_factors(const CKeepView& k, int64_t ne, int64_t la, Vec<const int64_t> irn,
                    Vec<const double> a, CFactorView& f);
bool locate_pattern(const CKeepView& k, int64_t ne, int64_t la, Vec<const int64_t> irn,
                    FactorPattern& f);

// Entry slots: for each triplet e, where its value goes in the factor
// values A(NE+1..): 1..n the diagonal of U, then L, U and the off-diagonal
// blocks in the order of the factor section; 0 when the stored pattern has
// no place for it (an entry dropped by the normal factorisation).  Kept in
// the free words of KEEP after the block starts: the count (NE), a hash of
// the packed slots joined with the KEEP checksum, then the slots two to a
// word.  Written after a full-rank normal factorisation when they fit.
inline constexpr int64_t kNoSlots = 0;
// Stores slot(0..NE-1) (values below 2^32) when they fit in KEEP, else
// marks KEEP as holding none.  KEEP must be sealed already.
void store_slots(const KeepView& k, int64_t ne, const std::vector<uint32_t>& slot);
void clear_slots(const KeepView& k);
// The packed slot words when KEEP holds a valid set for NE entries, else
// nullptr; slot_at reads entry e (0-based) from them.
const int64_t* stored_slots(const CKeepView& k, int64_t ne);
inline uint32_t slot_at(const int64_t* words, int64_t e) {
  return static_cast<uint32_t>(static_cast<uint64_t>(words[e >> 1]) >> (32 * (e & 1)));
}

}  // namespace qor::sparse

#endif
