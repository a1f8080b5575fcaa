// Factor storage the layer holds itself when the caller's LA is too short
// for the factors (the triplets always stay in the caller's IRN and A).  A
// normal factorisation that needs more than LA puts its factor section into
// a held set instead, marks KEEP (kFlagHeld) and names the set after the
// KEEP array's address and checksum word; the fast path, the solves and the
// validation then find the factors there.  A set is given up when a later
// analysis or factorisation of the same KEEP array needs none or fails, at
// the platform's reset, and, past kHeldSets sets, oldest first: a KEEP
// whose set is gone has no factors for the solve (-10), and the fast path
// takes the normal one.  Copies of KEEP, IRN and A do not carry the held
// factors.
#ifndef QOR_PLATFORM_SPARSE_HELD_FACTORS_H
#define QOR_PLATFORM_SPARSE_HELD_FACTORS_H

#include <cstdint>

#include "platform/sparse/lu_keep.h"
#include "platform/sparse/sparse_state.h"

namespace qor::sparse {

// Sets held at once, one per KEEP array.
inline constexpr int64_t kHeldSets = 4;

// The most index words one set may hold (its values are fewer): 2^28,
// with as many values 4 GiB.  A factorisation that needs more gives -3, as
// without growing.
inline constexpr int64_t kHeldLimit = int64_t{1} << 28;

// The limit in force; set_held_limit(words) sets another (0 or negative
// restores kHeldLimit) and returns the previous setting (0 for the
// default).  For tests.
int64_t held_limit() noexcept;
int64_t set_held_limit(int64_t words) noexcept;

// Lengths of the factor section in IRN (index words) and in A (values)
// for factors of these sizes.
inline int64_t held_index_words(int64_t n, int64_t lnz, int64_t unz, int64_t onz) {
  return 3 * (n + 1) + lnz + unz + onz;
}
inline int64_t held_value_words(int64_t n, int64_t lnz, int64_t unz, int64_t onz) {
  return n + lnz + unz + onz;
}

// The set holding the factors of KEEP (marked held, sealed, at this
// address, with these sizes), or null.  Never allocates.
HeldFactors* held_find(const CKeepView& k) noexcept;

// A set for the factor sizes of KEEP, its arrays allocated, and room made
// in the store to register it; not yet registered.  May throw
// std::bad_alloc, leaving the store as it was.
HeldFactors held_make(int64_t n, int64_t lnz, int64_t unz, int64_t onz);

// Registers the set for KEEP, which holds the factors now sealed with the
// held mark, in the room held_make made (the set of the same KEEP array
// replaced, else the oldest given up when all are taken).  Never allocates.
void held_register(const CKeepView& k, HeldFactors&& set) noexcept;

// Gives up the set of the KEEP array at `owner`, if any.
void held_release(const int64_t* owner) noexcept;

// Views of a set's arrays as the factor section of IRN and A.
FactorView held_view(HeldFactors& set, int64_t n, int64_t lnz, int64_t unz, int64_t onz);

}  // namespace qor::sparse

#endif
