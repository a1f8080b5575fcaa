// Checks and views of the sparse LU data kept in the caller's KEEP, IRN and
// A arrays (layout in lu_keep.h).
#include "platform/sparse/lu_keep.h"

#include "platform/sparse/held_factors.h"
#include "platform/sparse/keep_memo.h"

namespace qor::sparse {

namespace {

inline uint64_t mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2);
  h *= 0xBF58476D1CE4E5B9ULL;
  return h ^ (h >> 31);
}

// Where the parts of the factor section start: in IRN after the triplets,
// in A after the values (1-based).
struct FactorStarts {
  int64_t lptr, uptr, optr, lidx, uidx, oidx;  // in IRN
  int64_t diag, lval, uval, oval;              // in A
};
FactorStarts factor_starts(int64_t n, int64_t ne, int64_t lnz, int64_t unz) {
  const int64_t p = 2 * ne, q = p + 3 * (n + 1);
  return {p + 1,  p + n + 2,  p + 2 * n + 3,    q + 1, q + lnz + 1, q + lnz + unz + 1,
          ne + 1, ne + n + 1, ne + n + lnz + 1, ne + n + lnz + unz + 1};
}

// The index views of f over irn.
template <class Index>
void index_views(FactorPatternOf<Index>& f, Vec<Index> irn, const FactorStarts& s) {
  f.lptr = Vec<Index>(irn.ptr(s.lptr));
  f.uptr = Vec<Index>(irn.ptr(s.uptr));
  f.optr = Vec<Index>(irn.ptr(s.optr));
  f.lidx = Vec<Index>(irn.ptr(s.lidx));
  f.uidx = Vec<Index>(irn.ptr(s.uidx));
  f.oidx = Vec<Index>(irn.ptr(s.oidx));
}
// The index views over irn and the value views over a.
template <class Index, class Real>
FactorViewOf<Index, Real> values_view(int64_t n, int64_t ne, int64_t lnz, int64_t unz,
                                      int64_t onz, Vec<Index> irn, Vec<Real> a) {
  const FactorStarts s = factor_starts(n, ne, lnz, unz);
  FactorViewOf<Index, Real> f;
  static_cast<FactorSizes&>(f) = {n, ne, lnz, unz, onz};
  index_views(f, irn, s);
  f.diag = Vec<Real>(a.ptr(s.diag));
  f.lval = Vec<Real>(a.ptr(s.lval));
  f.uval = Vec<Real>(a.ptr(s.uval));
  f.oval = Vec<Real>(a.ptr(s.oval));
  return f;
}

}  // namespace

FactorView factor_view(int64_t n, int64_t ne, int64_t lnz, int64_t unz, int64_t onz,
                       Vec<int64_t> irn, Vec<double> a) {
  return values_view(n, ne, lnz, unz, onz, irn, a);
}

CFactorView factor_view(int64_t n, int64_t ne, int64_t lnz, int64_t unz, int64_t onz,
                        Vec<const int64_t> irn, Vec<const double> a) {
  return values_view(n, ne, lnz, unz, onz, irn, a);
}

FactorPattern factor_pattern(int64_t n, int64_t ne, int64_t lnz, int64_t unz, int64_t onz,
                             Vec<const int64_t> irn) {
  FactorPattern f;
  static_cast<FactorSizes&>(f) = {n, ne, lnz, unz, onz};
  index_views(f, irn, factor_starts(n, ne, lnz, unz));
  return f;
}

namespace {

// The words v(from..to) mixed into L lanes (by position mod L) that start
// from h, then joined in lane order with the count of words.
template <int L>
uint64_t lanes(Vec<const int64_t> v, int64_t from, int64_t to, uint64_t (&h)[L]) {
  int64_t e = from;
  for (; e + L - 1 <= to; e += L)
    for (int l = 0; l < L; ++l) h[l] = mix(h[l], static_cast<uint64_t>(v(e + l)));
  for (; e <= to; ++e) h[0] = mix(h[0], static_cast<uint64_t>(v(e)));
  uint64_t joined = h[0];
  for (int l = 1; l < L; ++l) joined = mix(joined, h[l]);
  return mix(joined, static_cast<uint64_t>(to - from + 1));
}

}  // namespace

uint64_t lanes_hash(Vec<const int64_t> v, int64_t from, int64_t to, uint64_t seed) {
  uint64_t h[4] = {seed, seed ^ 0x89ABCDEULL, seed ^ 0x13579BDULL, seed ^ 0x2468ACEULL};
  return lanes(v, from, to, h);
}

uint64_t wide_hash(Vec<const int64_t> v, int64_t from, int64_t to, uint64_t seed) {
  uint64_t h[16];
  for (int l = 0; l < 16; ++l) h[l] = seed ^ (0x9E3779B97F4A7C15ULL * static_cast<uint64_t>(l));
  return lanes(v, from, to, h);
}

uint64_t keep_checksum(const CKeepView& k) {
  uint64_t h = 0x51524C55ULL;
  for (int64_t w = 1; w < kwChecksum; ++w) h = mix(h, static_cast<uint64_t>(k.keep(w)));
  int64_t nb = k.keep(kwNBlocks);
  int64_t last = kHeader + 2 * k.n + nb + 1;
  return lanes_hash(k.keep, kHeader + 1, last, h);
}

int64_t pattern_hash(Vec<const int64_t> irn, int64_t ne) {
  return static_cast<int64_t>(lanes_hash(irn, 1, 2 * ne, 0x1234567ULL) >> 1);
}

void seal_keep(const KeepView& k) {
  k.keep(kwFlags) |= kFlagChecked;
  k.keep(kwChecksum) = static_cast<int64_t>(keep_checksum(k) >> 1);
}

bool keep_valid(const CKeepView& k, int64_t n, int64_t ne, int64_t need_flags,
                const int32_t** rest) {
  if (rest != nullptr) *rest = nullptr;
  if (k.keep(kwLayout) != kLayout || k.keep(kwN) != n || k.keep(kwNE) != ne) return false;
  int64_t nb = k.keep(kwNBlocks);
  if (nb < 1 || nb > n) return false;
  if ((k.flags() & need_flags) != need_flags) return false;
  int64_t sr = k.keep(kwSRank), nr = k.keep(kwNRank);
  if (sr < 0 || sr > n || nr < 0 || nr > n) return false;
  if ((k.flags() & kFlagFactors) != 0) {
    int64_t space = 0;
    if (!factor_space_fits(n, ne, k.keep(kwLnz), k.keep(kwUnz), k.keep(kwOnz), space) ||
        k.keep(kwFactorEnd) != space)
      return false;
  }
  // The rest reads every word up to the block starts; words equal to the
  // ones it last passed pass again.
  const int64_t used = kHeader + 2 * n + nb + 1;
  if (rest != nullptr && (*rest = keep_memo_head(k.keep.ptr(1), used)) != nullptr) return true;
  if (keep_memo_holds(k.keep.ptr(1), used)) return true;
  if (static_cast<int64_t>(keep_checksum(k) >> 1) != k.keep(kwChecksum)) return false;
  Vec<const int64_t> b = k.blocks();
  if (b(1) != 1 || b(nb + 1) != n + 1) return false;
  for (int64_t i = 1; i <= nb; ++i)
    if (b(i + 1) <= b(i)) return false;
  Vec<const int64_t> rp = k.rowperm(), cp = k.colperm();
  auto index = [n](int64_t v) { return v != 0 && v >= -n && v <= n; };  // signed, never negated
  for (int64_t i = 1; i <= n; ++i)
    if (!index(rp(i)) || !index(cp(i)) || ((rp(i) < 0) != (cp(i) < 0))) return false;
  keep_memo_store(k.keep.ptr(1), used);
  return true;
}

bool factor_pointers_valid(const FactorPattern& f, int64_t la) {
  int64_t space = 0;
  if (!factor_space_fits(f.n, f.ne, f.lnz, f.unz, f.onz, space) || space > la) return false;
  auto ok = [&](Vec<const int64_t> p, int64_t nz) {
    if (p(1) != 1 || p(f.n + 1) != nz + 1) return false;
    for (int64_t i = 1; i <= f.n; ++i)
      if (p(i + 1) < p(i)) return false;
    return true;
  };
  return ok(f.lptr, f.lnz) && ok(f.uptr, f.unz) && ok(f.optr, f.onz);
}

namespace {

// The factors of KEEP in the held set or in IRN and A: f gets the view
// (mk(set view) or mk(array view)); false when they are in neither.
// With `pointers` false the pointer arrays are left to the caller (the
// solve checks each as it uses it); the section is within its space either
// way.
template <class F, class FromHeld, class FromArrays>
bool locate(const CKeepView& k, int64_t ne, int64_t la, F& f, FromHeld&& from_held,
            FromArrays&& from_arrays, bool pointers = true) {
  const int64_t n = k.n, lnz = k.word(kwLnz), unz = k.word(kwUnz), onz = k.word(kwOnz);
  if (k.held()) {
    HeldFactors* set = held_find(k);
    if (set == nullptr) return false;
    f = from_held(held_view(*set, n, lnz, unz, onz));
    return !pointers || factor_pointers_valid(f, static_cast<int64_t>(set->idx.size()));
  }
  if (k.word(kwFactorEnd) > la) return false;
  f = from_arrays(n, ne, lnz, unz, onz);
  return !pointers || factor_pointers_valid(f, la);
}

}  // namespace

bool locate_factors(const CKeepView& k, int64_t ne, int64_t la, Vec<int64_t> irn, Vec<double> a,
                    FactorView& f) {
  return locate(
      k, ne, la, f, [](const FactorView& h) { return h; },
      [&](int64_t n, int64_t e, int64_t l, int64_t u, int64_t o) {
        return factor_view(n, e, l, u, o, irn, a);
      });
}

bool locate_factors(const CKeepView& k, int64_t ne, int64_t la, Vec<const int64_t> irn,
                    Vec<const double> a, CFactorView& f) {
  return locate(
      k, ne, la, f, [](const FactorView& h) { return CFactorView(h); },
      [&](int64_t n, int64_t e, int64_t l, int64_t u, int64_t o) {
        return factor_view(n, e, l, u, o, irn, a);
      },
      false);
}

bool locate_pattern(const CKeepView& k, int64_t ne, int64_t la, Vec<const int64_t> irn,
                    FactorPattern& f) {
  return locate(
      k, ne, la, f, [](const FactorView& h) { return FactorPattern(FactorPatternOf<int64_t>(h)); },
      [&](int64_t n, int64_t e, int64_t l, int64_t u, int64_t o) {
        return factor_pattern(n, e, l, u, o, irn);
      });
}

namespace {

// Word of KEEP that holds the count of stored slots; the hash follows, then
// the packed slots up to the end of KEEP.
int64_t slot_word(const CKeepView& k) { return kHeader + 2 * k.n + k.nblocks() + 2; }

int64_t slots_hash(const CKeepView& k, int64_t first, int64_t words) {
  const uint64_t seed = static_cast<uint64_t>(k.keep(kwChecksum)) ^ 0x5107ULL;
  return static_cast<int64_t>(lanes_hash(k.keep, first, first + words - 1, seed) >> 1);
}

}  // namespace

void clear_slots(const KeepView& k) {
  const int64_t w = slot_word(k);
  if (w <= keep_length(k.n)) k.keep(w) = kNoSlots;
}

void store_slots(const KeepView& k, int64_t ne, const std::vector<uint32_t>& slot) {
  const int64_t w = slot_word(k), words = (ne + 1) / 2;
  if (ne < 1 || w + 1 + words > keep_length(k.n)) {
    clear_slots(k);
    return;
  }
  for (int64_t x = 0; x < words; ++x) {
    const uint64_t lo = slot[2 * x];
    const uint64_t hi = 2 * x + 1 < ne ? slot[2 * x + 1] : 0;
    k.keep(w + 2 + x) = static_cast<int64_t>(lo | (hi << 32));
  }
  k.keep(w) = ne;
  k.keep(w + 1) = slots_hash(k, w + 2, words);
}

const int64_t* stored_slots(const CKeepView& k, int64_t ne) {
  const int64_t w = slot_word(k), words = (ne + 1) / 2;
  if (ne < 1 || w + 1 + words > keep_length(k.n) || k.keep(w) != ne) return nullptr;
  if (k.keep(w + 1) != slots_hash(k, w + 2, words)) return nullptr;
  return k.keep.ptr(w + 2);
}

void mark_checked(const KeepView& k, int64_t ne) {
  const bool slots = stored_slots(k, ne) != nullptr;
  seal_keep(k);
  if (slots) {
    const int64_t w = slot_word(k);
    k.keep(w + 1) = slots_hash(k, w + 2, (ne + 1) / 2);
  }
}

}  // namespace qor::sparse
