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
const int64_t* stored_slots(const KeepView& k, int64_t ne);
inline uint32_t slot_at(const int64_t* words, int64_t e) {
  return static_cast<uint32_t>(static_cast<uint64_t>(words[e >> 1]) >> (32 * (e & 1)));
}

}  // namespace qor::sparse

#endif
