// The factor sets the layer holds for KEEP arrays whose LA was too short
// (held_factors.h), in the platform state.
#include "platform/sparse/held_factors.h"

#include <utility>

namespace qor::sparse {

namespace {

HeldStore& store() noexcept { return sparse_state().held; }

}  // namespace

int64_t held_limit() noexcept {
  const int64_t set = store().limit;
  return set > 0 ? set : kHeldLimit;
}

int64_t set_held_limit(int64_t words) noexcept {
  const int64_t previous = store().limit;
  store().limit = words > 0 ? words : 0;
  return previous;
}

HeldFactors* held_find(const CKeepView& k) noexcept {
  if ((k.flags() & kFlagFactors) == 0 || !k.held()) return nullptr;
  const int64_t n = k.n, lnz = k.word(kwLnz), unz = k.word(kwUnz), onz = k.word(kwOnz);
  for (HeldFactors& set : store().sets) {
    if (set.owner != k.keep.ptr(1) || set.seal != k.word(kwChecksum)) continue;
    const bool sizes =
        static_cast<int64_t>(set.idx.size()) == held_index_words(n, lnz, unz, onz) &&
        static_cast<int64_t>(set.val.size()) == held_value_words(n, lnz, unz, onz);
    return sizes ? &set : nullptr;
  }
  return nullptr;
}

HeldFactors held_make(int64_t n, int64_t lnz, int64_t unz, int64_t onz) {
  HeldFactors set;
  set.idx.resize(static_cast<size_t>(held_index_words(n, lnz, unz, onz)));
  set.val.resize(static_cast<size_t>(held_value_words(n, lnz, unz, onz)));
  store().sets.reserve(kHeldSets);
  return set;
}

void held_register(const CKeepView& k, HeldFactors&& set) noexcept {
  std::vector<HeldFactors>& sets = store().sets;
  set.owner = k.keep.ptr(1);
  set.seal = k.word(kwChecksum);
  for (HeldFactors& s : sets)
    if (s.owner == set.owner) {
      s = std::move(set);
      return;
    }
  if (static_cast<int64_t>(sets.size()) >= kHeldSets) sets.erase(sets.begin());
  sets.push_back(std::move(set));  // within the capacity held_make reserved
}

void held_release(const int64_t* owner) noexcept {
  std::vector<HeldFactors>& sets = store().sets;
  for (size_t s = 0; s < sets.size(); ++s)
    if (sets[s].owner == owner) {
      sets.erase(sets.begin() + static_cast<std::ptrdiff_t>(s));
      return;
    }
}

FactorView held_view(HeldFactors& set, int64_t n, int64_t lnz, int64_t unz, int64_t onz) {
  // The section laid out as in IRN and A of a matrix without triplets.
  return factor_view(n, 0, lnz, unz, onz, Vec<int64_t>(set.idx.data()),
                     Vec<double>(set.val.data()));
}

}  // namespace qor::sparse
