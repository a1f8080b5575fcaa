// The KEEP words the quick check last passed, so that a solve on the same
// factors (the usual case: many solves per factorisation) compares words
// instead of recomputing the checksum.  The check is a function of these
// words alone, so a KEEP that equals them passes it; any change to one of
// them, in place or in a copy, takes the full quick check again.  The words
// after the header are kept in 32 bits, which halves what a solve reads to
// compare them.
#ifndef QOR_PLATFORM_SPARSE_KEEP_MEMO_H
#define QOR_PLATFORM_SPARSE_KEEP_MEMO_H

#include <cstdint>

namespace qor::sparse {

// Whether KEEP(1..used) equals the words last passed.
bool keep_memo_holds(const int64_t* keep, int64_t used);
// The words after the header last passed (rest[0] for KEEP(kHeader+1))
// when they are `used` words whose header (the first kHeader, the checksum
// among them) equals KEEP's, else nullptr: the solve compares the rest as
// it reads them (lu_solve).
const int32_t* keep_memo_head(const int64_t* keep, int64_t used);
// Remembers KEEP(1..used) as passed, when the memo has the room (it never
// allocates here: a solve may not) and every word after the header fits in
// 32 bits; else forgets what it held.
void keep_memo_store(const int64_t* keep, int64_t used);
// Makes room for a KEEP of order n (may allocate: called where the
// factorisation may).
void keep_memo_reserve(int64_t n);
// Whether KEEP's words a[0..count-1] equal rest[0..count-1] of the memo.
inline bool keep_memo_same(const int64_t* a, const int32_t* rest, int64_t count) {
  int64_t diff = 0;  // without a branch per word, so that the loop vectorises
  for (int64_t i = 0; i < count; ++i) diff |= a[i] ^ static_cast<int64_t>(rest[i]);
  return diff == 0;
}

}  // namespace qor::sparse

#endif
