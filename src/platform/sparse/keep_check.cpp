// Validation of a KEEP and IRN that this library did not just write itself
// (one read from a file, or handed over without the validated mark): what
// the factorisation and the solve rely on is proved, in time proportional
// to the entries and the factors, so that no path trusts more than this.
//
//   header    the quick check (layout, sizes, checksum, ranks, block
//             starts), NE within LA, a count of dropped entries that is
//             not negative, and a structurally singular analysis in one
//             block;
//   pattern   both permutations are permutations; the triplets are in
//             range, on or above the block diagonal, without a duplicate,
//             and of the stored pattern hash;
//   factors   (when KEEP has them) one deficient mark per missing rank,
//             at the end of its block; the counts within LA; the starts
//             of L, U and the off-diagonal blocks; each L row strictly
//             ascending in its block before the diagonal, each U row in
//             its block after it without repeats, nothing in a deficient
//             row or column; the off-diagonal rows exactly the triplets
//             above the blocks, column by column in triplet order;
//   slots     (when KEEP holds a set) each triplet's slot 0 or its own
//             place in the factors.
// Factors the layer holds (kFlagHeld) are validated where they lie; a KEEP
// read back from a file keeps only the analysis of such factors.
#include "platform/sparse/keep_check.h"

#include <vector>

#include "platform/sparse/held_factors.h"
#include "platform/sparse/lu_engine.h"

namespace qor::sparse {

namespace {

using Positions = Frame;

bool header_sound(const CKeepView& k, int64_t ne, int64_t la) {
  const int64_t n = k.n;
  if (ne < 0 || ne > la / 2 || !keep_valid(k, n, ne, kFlagAnalysis)) return false;
  if (k.drops() < 0) return false;
  if (k.word(kwSRank) < n && k.nblocks() != 1) return false;
  return (k.flags() & kFlagFactors) == 0 || k.held() || k.word(kwFactorEnd) <= la;
}

bool positions_sound(const CKeepView& k, Positions& at) { return make_frame(k, at); }

bool pattern_sound(const CKeepView& k, int64_t ne, Vec<const int64_t> irn, const Positions& at) {
  const int64_t n = k.n;
  if (pattern_hash(irn, ne) != k.word(kwPatternHash)) return false;
  // In range and on or above the block diagonal; the entries of each row
  // counted for the duplicate test.
  std::vector<int64_t> start(n + 2, 0);
  for (int64_t e = 1; e <= ne; ++e) {
    const int64_t i = irn(e), j = irn(ne + e);
    if (i < 1 || i > n || j < 1 || j > n) return false;
    if (at.row[i - 1].blk > at.col[j - 1].blk) return false;
    ++start[i + 1];
  }
  for (int64_t i = 1; i <= n; ++i) start[i + 1] += start[i];
  std::vector<int64_t> cols(ne > 0 ? ne : 1), next(start.begin() + 1, start.end());
  for (int64_t e = 1; e <= ne; ++e) cols[next[irn(e) - 1]++] = irn(ne + e);
  std::vector<int64_t> seen(n + 1, 0);  // row that last named each column
  for (int64_t i = 1; i <= n; ++i)
    for (int64_t x = start[i]; x < start[i + 1]; ++x) {
      if (seen[cols[x]] == i) return false;
      seen[cols[x]] = i;
    }
  return true;
}

// The deficient positions: as many as the rank lacks, each block's last.
bool marks_sound(const CKeepView& k) {
  Vec<const int64_t> rp = k.rowperm(), b = k.blocks();
  int64_t marks = 0;
  for (int64_t s = 1; s <= k.nblocks(); ++s) {
    bool tail = false;
    for (int64_t p = b(s); p < b(s + 1); ++p) {
      if (rp(p) < 0) {
        tail = true;
        ++marks;
      } else if (tail) {
        return false;
      }
    }
  }
  return marks == k.n - k.word(kwNRank);
}

// L and U by rows: L before the diagonal in strictly ascending order, U
// after it without repeats, both inside the row's block and never in a
// deficient row or column.
bool triangles_sound(const CKeepView& k, const FactorPattern& f) {
  Vec<const int64_t> rp = k.rowperm(), b = k.blocks();
  std::vector<int64_t> seen(k.n + 1, 0);  // U row that last named each column
  for (int64_t s = 1; s <= k.nblocks(); ++s) {
    const int64_t lo = b(s), hi = b(s + 1) - 1;
    for (int64_t i = lo; i <= hi; ++i) {
      if (rp(i) < 0 && (f.lptr(i + 1) != f.lptr(i) || f.uptr(i + 1) != f.uptr(i))) return false;
      int64_t prev = lo - 1;
      for (int64_t p = f.lptr(i); p < f.lptr(i + 1); ++p) {
        const int64_t kk = f.lidx(p);
        if (kk <= prev || kk >= i || rp(kk) < 0) return false;
        prev = kk;
      }
      for (int64_t p = f.uptr(i); p < f.uptr(i + 1); ++p) {
        const int64_t j = f.uidx(p);
        if (j <= i || j > hi || seen[j] == i || rp(j) < 0) return false;
        seen[j] = i;
      }
    }
  }
  return true;
}

// The off-diagonal blocks hold, column by column in triplet order, the row
// positions of the triplets above the diagonal blocks, and nothing else.
bool off_blocks_sound(const CKeepView& k, int64_t ne, Vec<const int64_t> irn, const Positions& at,
                      const FactorPattern& f) {
  const int64_t n = k.n;
  std::vector<int64_t> next(n);
  for (int64_t q = 0; q < n; ++q) next[q] = f.optr(q + 1);
  for (int64_t e = 1; e <= ne; ++e) {
    const Place pr = at.row[irn(e) - 1], pc = at.col[irn(ne + e) - 1];
    if (pr.blk == pc.blk) continue;
    const int64_t p = pr.pos, q = pc.pos;
    const int64_t t = next[q]++;
    if (t >= f.optr(q + 2) || f.oidx(t) != p + 1) return false;
  }
  for (int64_t q = 0; q < n; ++q)
    if (next[q] != f.optr(q + 2)) return false;
  return true;
}

// Whether slot d of A's factor values (1..n the diagonal, then L, U and
// the off-diagonal blocks) is the place of the entry at positions (p, q),
// 1-based.
bool slot_is_place(int64_t d, int64_t p, int64_t q, const Positions& at, const FactorPattern& f) {
  const int64_t n = f.n;
  if (at.blk[p - 1] != at.blk[q - 1]) {
    const int64_t t = d - (n + f.lnz + f.unz);
    return t >= f.optr(q) && t < f.optr(q + 1) && f.oidx(t) == p;
  }
  if (p == q) return d == p;
  if (q < p) {
    const int64_t t = d - n;
    return t >= f.lptr(p) && t < f.lptr(p + 1) && f.lidx(t) == q;
  }
  const int64_t t = d - (n + f.lnz);
  return t >= f.uptr(p) && t < f.uptr(p + 1) && f.uidx(t) == q;
}

// The entry slots, when KEEP holds a set: each 0 (no place, the entry was
// dropped) or the triplet's own place.
bool slots_sound(const CKeepView& k, int64_t ne, Vec<const int64_t> irn, const Positions& at,
                 const FactorPattern& f) {
  const int64_t* words = stored_slots(k, ne);
  if (words == nullptr) return true;
  for (int64_t e = 1; e <= ne; ++e) {
    const int64_t d = slot_at(words, e - 1);
    if (d == 0) continue;
    const int64_t p = at.row[irn(e) - 1].pos + 1, q = at.col[irn(ne + e) - 1].pos + 1;
    if (!slot_is_place(d, p, q, at, f)) return false;
  }
  return true;
}

// The full validation, whatever mark KEEP carries.
bool keep_sound(const CKeepView& k, int64_t ne, int64_t la, Vec<const int64_t> irn) {
  Positions at;
  if (!header_sound(k, ne, la) || !positions_sound(k, at) || !pattern_sound(k, ne, irn, at))
    return false;
  if ((k.flags() & kFlagFactors) == 0) return true;
  FactorPattern f;
  return marks_sound(k) && locate_pattern(k, ne, la, irn, f) && triangles_sound(k, f) &&
         off_blocks_sound(k, ne, irn, at, f) && slots_sound(k, ne, irn, at, f);
}

// The quick check of a call: KEEP as keep_valid wants it, NE within LA and
// the factors (when asked for) within LA or in the set the layer holds.
bool quick_usable(const CKeepView& k, int64_t ne, int64_t la, int64_t need_flags,
                  const int32_t** rest = nullptr) {
  if (ne < 0 || ne > la / 2 || !keep_valid(k, k.n, ne, need_flags, rest)) return false;
  if ((need_flags & kFlagFactors) == 0) return true;
  return k.held() ? held_find(k) != nullptr : k.word(kwFactorEnd) <= la;
}

// A KEEP read back whose factors the layer held in the process that wrote
// it: the file has their pattern neither in IRN nor anywhere else, so its
// analysis alone is kept, sealed anew, when its words are sound so far.
void drop_held_factors(const KeepView& k, int64_t ne) {
  if (!k.held() || !keep_valid(k, k.n, ne, kFlagAnalysis)) return;
  clear_slots(k);
  k.word(kwFlags) &= ~(kFlagFactors | kFlagHeld);
  seal_keep(k);
}

}  // namespace

bool keep_usable(const CKeepView& k, int64_t ne, int64_t la, Vec<const int64_t> irn,
                 int64_t need_flags, const int32_t** rest) {
  return quick_usable(k, ne, la, need_flags, rest) && (k.checked() || keep_sound(k, ne, la, irn));
}

bool adopt_keep(const KeepView& k, int64_t ne, int64_t la, Vec<const int64_t> irn,
                int64_t need_flags) {
  if (!quick_usable(k, ne, la, need_flags)) return false;
  if (k.checked()) return true;
  if (!keep_sound(k, ne, la, irn)) return false;
  mark_checked(k, ne);
  return true;
}

bool check_saved_keep(int64_t n, int64_t lkeep, int64_t la, const int64_t* irn, int64_t* keep) {
  // The mark that came with the words is taken away on every way out but
  // success, an allocation failure of the validation included.
  struct Unmark {
    Vec<int64_t> words;
    bool armed;
    ~Unmark() {
      if (armed) words(kwFlags) &= ~kFlagChecked;
    }
  } unmark{Vec<int64_t>(keep), lkeep >= kwFlags};
  if (n < 1 || lkeep < keep_length(n)) return false;
  const KeepView k{Vec<int64_t>(keep), n};
  const int64_t ne = k.word(kwNE);
  drop_held_factors(k, ne);
  if (!keep_sound(k, ne, la, Vec<const int64_t>(irn))) return false;
  unmark.armed = false;
  mark_checked(k, ne);
  return true;
}

}  // namespace qor::sparse
