// Layout of the sparse LU data that lives in the caller's arrays between
// calls: the KEEP words, the factor section of IRN and A, and the checks
// that guard them.  Everything here is internal to the sparse layer.
//
// KEEP (10*n+7 words):
//   1 layout word (magic and version)   8  LA needed by the factors (INFO(4))
//   2 n                                  9  entries of L
//   3 NE                                10  entries of U (without the diagonal)
//   4 flags + 4 * dropped entries       11  entries of the off-diagonal blocks
//   5 structural rank                   12  hash of IRN(1..2*NE)
//   6 numerical rank                    13  checksum of the other KEEP words
//   7 number of blocks
//   then the row permutation (n), the column permutation (n), both holding
//   original indices by position, negative at deficient positions, and the
//   block starts (number of blocks + 1, the last one n+1).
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

// Status values of the layer.
inline constexpr int64_t kBadArgument = -1;
inline constexpr int64_t kShortLA = -3;
inline constexpr int64_t kBadKeep = -10;
inline constexpr int64_t kThreshold = -33;

inline constexpr int64_t keep_length(int64_t n) { return 10 * n + 7; }

// 1-based views of the KEEP arrays.
struct KeepView {
  Vec<int64_t> keep;
  int64_t n = 0;
  int64_t& word(int64_t w) const { return keep(w); }
  Vec<int64_t> rowperm() const { return Vec<int64_t>(keep.ptr(kHeader + 1)); }
  Vec<int64_t> colperm() const { return Vec<int64_t>(keep.ptr(kHeader + n + 1)); }
  Vec<int64_t> blocks() const { return Vec<int64_t>(keep.ptr(kHeader + 2 * n + 1)); }
  int64_t nblocks() const { return keep(kwNBlocks); }
  int64_t flags() const { return keep(kwFlags) & 3; }
  int64_t drops() const { return keep(kwFlags) >> 2; }
};

// Views of the factor section in IRN and A (all 1-based).
struct FactorView {
  int64_t n = 0, ne = 0, lnz = 0, unz = 0, onz = 0;
  Vec<int64_t> lptr, uptr, optr;  // n+1 starts each, first start 1
  Vec<int64_t> lidx, uidx, oidx;  // positions 1..n
  Vec<double> diag, lval, uval, oval;
};

// LA needed by a factorisation of these sizes.
inline int64_t factor_space(int64_t n, int64_t ne, int64_t lnz, int64_t unz, int64_t onz) {
  return 2 * ne + 3 * (n + 1) + lnz + unz + onz;
}

FactorView factor_view(int64_t n, int64_t ne, int64_t lnz, int64_t unz, int64_t onz,
                       Vec<int64_t> irn, Vec<double> a);

// Checksum of KEEP (all words but the checksum itself) and hash of the
// triplet pattern IRN(1..2*NE).
uint64_t keep_checksum(const KeepView& k);
int64_t pattern_hash(Vec<const int64_t> irn, int64_t ne);
void seal_keep(const KeepView& k);  // store the checksum

// Validates KEEP for order n and NE entries: layout word, sizes, block
// starts, checksum, and the flags asked for.  True when usable.
bool keep_valid(const KeepView& k, int64_t n, int64_t ne, int64_t need_flags);

// Validates the pointer arrays of the factor section against LA.
bool factor_pointers_valid(const FactorView& f, int64_t la);

}  // namespace qor::sparse

#endif
