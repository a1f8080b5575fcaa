// The storage the layer holds for LA05-type factors that outgrew their
// caller's A05 and IND (la05.h, "Storage the layer holds"): finding the set
// the caller's arrays name, growing into one, and giving sets up.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>

#include "common/data_blocks.h"
#include "linalg/la05.h"
#include "linalg/linalg_state.h"

namespace qor::la05 {
namespace {

using linalg::HeldUpdate;

// The mark in the caller's IND(1,1) of factors that moved: an index the
// files never hold (they hold 0 or a row number there).
constexpr int64_t kMovedMark = -0x4c4130354d4f5645;  // "LA05MOVE"

linalg::LinalgState::UpdateStore& store() noexcept { return linalg::state().update; }

static_assert(std::size(linalg::LinalgState::UpdateStore{}.sets) == kHeldSets);

void free_set(HeldUpdate& h) noexcept {
  delete[] h.a;
  delete[] h.ind;
  h = HeldUpdate{};
}

// The set whose owner is this A05 and IND of length ia, or null.
HeldUpdate* owned(const double* a05, const int64_t* ind05, int64_t ia) noexcept {
  for (HeldUpdate& h : store().sets)
    if (h.owner_a != nullptr && h.owner_a == a05 && h.owner_ind == ind05 && h.owner_ia == ia)
      return &h;
  return nullptr;
}

// Where the factors in the caller's arrays are, and their set if held.
Where locate(const double* a05, const int64_t* ind05, int64_t ia, HeldUpdate*& set) noexcept {
  set = nullptr;
  if (ia < 1 || ind05 == nullptr || ind05[0] != kMovedMark) return Where::caller;
  HeldUpdate* h = owned(a05, ind05, ia);
  if (h == nullptr || h->serial != ind05[ia]) return Where::lost;
  set = h;
  return Where::held;
}

void point_at(Factors& f, const HeldUpdate& h) noexcept {
  f.a = Vec<double>(h.a);
  f.ind = Mat<int64_t>(h.ind, h.ia);
  f.ia = h.ia;
}

}  // namespace

int64_t held_limit() noexcept {
  const int64_t set = store().limit;
  return set > 0 ? set : kHeldLimit;
}

int64_t set_held_limit(int64_t positions) noexcept {
  const int64_t previous = store().limit;
  store().limit = positions > 0 ? positions : 0;
  return previous;
}

Where attach_held(Factors& f) noexcept {
  HeldUpdate* h = nullptr;
  const Where where = locate(f.caller_a, f.caller_ind, f.caller_ia, h);
  if (where == Where::held) point_at(f, *h);
  return where;
}

Where held_where(const double* a05, const int64_t* ind05, int64_t ia) noexcept {
  HeldUpdate* h = nullptr;
  return locate(a05, ind05, ia, h);
}

Where held_file(double*& values, int64_t*& index, bool rows) noexcept {
  for (HeldUpdate& h : store().sets) {
    if (h.owner_a == nullptr || h.owner_a != values) continue;
    int64_t* base = const_cast<int64_t*>(h.owner_ind);
    if (index != (rows ? base + h.owner_ia : base)) continue;
    HeldUpdate* set = nullptr;
    const Where where = locate(values, base, h.owner_ia, set);
    if (where == Where::held) {
      values = set->a;
      index = rows ? set->ind + set->ia : set->ind;
    }
    return where;
  }
  // No set names these arrays: the column file's own IND(1,1) still shows
  // a mark; the row file's IND(1,1) cannot be found without IA.
  return !rows && index != nullptr && index[0] == kMovedMark ? Where::lost : Where::caller;
}

bool grow(Factors& f, int64_t length) {
  if (length <= f.ia) return false;
  const int64_t limit = held_limit();
  if (length > limit || f.caller_ia < 1) return false;
  const int64_t ia = std::min(limit, std::max(length, 2 * f.ia));

  // The new arrays first: out of memory leaves everything as it was.
  std::unique_ptr<double[]> a(new double[static_cast<size_t>(ia)]());
  std::unique_ptr<int64_t[]> ind(new int64_t[2 * static_cast<size_t>(ia)]());
  const LSOLVD_block& s = LSOLVD;
  const int64_t front = std::min(std::max(s.LROW, s.LCOL), f.ia);
  const int64_t lower = std::min(s.LENL, f.ia - front);
  const Mat<int64_t> to(ind.get(), ia);
  for (int64_t k = 1; k <= front; ++k) {
    a[k - 1] = f.a(k);
    to(k, 1) = f.ind(k, 1);
    to(k, 2) = f.ind(k, 2);
  }
  for (int64_t l = 0; l < lower; ++l) {
    a[ia - 1 - l] = f.a(f.ia - l);
    to(ia - l, 1) = f.ind(f.ia - l, 1);
    to(ia - l, 2) = f.ind(f.ia - l, 2);
  }

  HeldUpdate* h = owned(f.caller_a, f.caller_ind, f.caller_ia);
  if (h == nullptr || h->a != f.a.data()) {
    // From the caller's arrays: a place for the set, the oldest given up
    // when all are taken, and the caller's arrays marked.
    if (h == nullptr) {
      auto& sets = store().sets;
      h = std::find_if(std::begin(sets), std::end(sets),
                       [](const HeldUpdate& x) { return x.owner_a == nullptr; });
      if (h == std::end(sets)) {
        h = std::min_element(std::begin(sets), std::end(sets),
                             [](const HeldUpdate& x, const HeldUpdate& y) {
                               return x.serial < y.serial;
                             });
      }
    }
    free_set(*h);
    h->owner_a = f.caller_a;
    h->owner_ind = f.caller_ind;
    h->owner_ia = f.caller_ia;
    h->serial = ++store().serial;
    f.caller_ind[0] = kMovedMark;
    f.caller_ind[f.caller_ia] = h->serial;
  } else {
    delete[] h->a;
    delete[] h->ind;
  }
  h->a = a.release();
  h->ind = ind.release();
  h->ia = ia;
  point_at(f, *h);
  return true;
}

void release_held(const double* a05, const int64_t* ind05) noexcept {
  for (HeldUpdate& h : store().sets)
    if (h.owner_a != nullptr && h.owner_a == a05 && h.owner_ind == ind05) free_set(h);
}

void release_all_held() noexcept {
  for (HeldUpdate& h : store().sets) free_set(h);
}

}  // namespace qor::la05
