// Fuzz harness of the sparse LU entries on a matrix, controls and work
// length that the input spells out: MA48ADI, MA48BDI normal (JOB 1), then
// fast (JOB 2) on the same values and on others, each followed by MA48CDI
// plain, transposed and with refinement; where the input says so, one word
// of KEEP, IRN or A is changed before one of the calls, as a host that
// writes over its arrays would.  The calls run on the input's matrix, on its
// transpose and on it again, in one process, so that each run meets what
// the layer remembers of the run before (as a host that solves one matrix
// after another).
// Besides running clean under the sanitizers: each entry answers with a
// status it documents; a too short LA is answered with an LA that then
// suffices; a factorisation reported as made solves a consistent system to
// a small residual where its values are moderate and its pivots tested (u
// of 0.1 or more, nothing dropped, no pivot zero of its own), and the solve
// then accepts the factors; solutions are finite.  Where the factorisation
// reports a deficient rank, the residual is taken over the equations the
// solve keeps (those with a pivot): the rank is that of the diagonal blocks
// of the block triangular form, which may lie below the matrix's own when
// entries of its pattern are zero (a 2 by 2 matrix whose only nonzero lies
// off its diagonal blocks has rank 1 and blocks of rank 0).  The fast path
// on the values the normal one took gives its factors bit for bit where
// every block is one of the Markowitz search (below 64 rows) and nothing is
// dropped (with a drop tolerance the two paths drop at other moments, and
// their factors differ by up to the tolerance).
//
// The input, one byte after the other (0 once it runs out):
//   order       n = 1 + byte % 96
//   controls    u, drop tolerance, dense switch (one byte); search limit,
//               minimum block size, transversal, pivot zero, LA (one byte)
//   change      what (none, a word of KEEP, of IRN, of A), before which call,
//               its place (two bytes) and its new value (one byte)
//   triplets    three bytes each (row, column, value) to the end, at most
//               kMaxEntries; a row or column byte of 255 lies outside.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "common/data_blocks.h"
#include "fuzz/fuzz_support.h"
#include "platform/platform_state.h"
#include "platform/sparse/lu_engine.h"
#include "platform/sparse/lu_keep.h"
#include "qor/sparse.h"

namespace {

constexpr int64_t kMaxOrder = 96, kMaxEntries = 1200;
using qor::sparse::kOrderedMin;  // blocks of this order go to the ordered engine
constexpr int64_t kNoLa = -3;  // MA48ADI and MA48BDI: LA too short

class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  unsigned next() { return at_ < size_ ? data_[at_++] : 0u; }
  bool more() const { return at_ < size_; }

 private:
  const uint8_t* data_;
  size_t size_, at_ = 0;
};

// The calls before which the input may change a word.
enum class Before { factorise, solve, fast_factorise, fast_solve };

struct Change {
  int what = 0;  // 0 nothing, 1 a word of KEEP, 2 of IRN, 3 of A
  Before before = Before::solve;
  int64_t place = 0;  // 0-based, taken modulo the array's length
  unsigned value = 0;
};

struct Case {
  int64_t n = 1;
  double cntl[10];
  int64_t icntl[20];
  int la_mode = 0;
  Change change;
  std::vector<int64_t> row, col;
  std::vector<double> val;
  bool moderate = true;  // every value 0 or of size in [1e-3, 1e3]
  bool in_range = true;  // every triplet inside the matrix
};

// A value from its code: a few extremes, else one in [-2, 2] that also
// depends on the entry's place, so that equal codes give unequal values.
double value_of(unsigned code, int64_t e) {
  switch (code) {
    case 0: return 0.0;
    case 1: return 1.0;
    case 2: return -1.0;
    case 3: return 1e-12;
    case 4: return 1e12;
    case 5: return 1e-300;
    case 6: return -1e300;
    case 7: return std::numeric_limits<double>::denorm_min();
    default: break;
  }
  const uint64_t h = (static_cast<uint64_t>(code) << 32 | static_cast<uint64_t>(e + 1)) *
                     0x9E3779B97F4A7C15ull;
  return 4.0 * (static_cast<double>(h >> 11) / 9007199254740992.0) - 2.0;
}

bool moderate(double v) { return v == 0.0 || (std::fabs(v) >= 1e-3 && std::fabs(v) <= 1e3); }

Case read_case(Bytes& in) {
  Case c;
  c.n = 1 + static_cast<int64_t>(in.next() % kMaxOrder);
  MA48ID(c.cntl, c.icntl);
  const unsigned a = in.next(), b = in.next();
  static constexpr double kU[8] = {0.1, 0.0, 0.01, 0.5, 1.0, 0.1, 0.3, 0.1};
  static constexpr double kDrop[4] = {0.0, 0.0, 1e-14, 0.1};
  static constexpr double kDense[4] = {0.5, 0.0, 1.0, 0.1};
  c.cntl[1] = kU[a & 7];
  c.cntl[2] = kDrop[(a >> 3) & 3];
  c.cntl[0] = kDense[(a >> 5) & 3];
  static constexpr int64_t kSearch[4] = {3, 1, 0, 10};
  static constexpr int64_t kBlock[4] = {1, 2, 8, 64};
  c.icntl[3] = kSearch[b & 3];
  c.icntl[5] = kBlock[(b >> 2) & 3];
  c.icntl[7] = (b >> 4) & 1;
  c.cntl[3] = ((b >> 5) & 1) != 0 ? 1e-10 : 0.0;
  c.la_mode = static_cast<int>(((b >> 6) & 1) | (a >> 7) << 1);
  const unsigned w = in.next();
  c.change.what = static_cast<int>(w & 3);
  c.change.before = static_cast<Before>((w >> 2) & 3);
  c.change.place = static_cast<int64_t>(in.next() | in.next() << 8);
  c.change.value = in.next();
  while (in.more() && static_cast<int64_t>(c.row.size()) < kMaxEntries) {
    const unsigned r = in.next(), s = in.next(), v = in.next();
    const auto index = [&](unsigned x) {
      return x == 255 ? c.n + 1 : 1 + static_cast<int64_t>(x % static_cast<unsigned>(c.n));
    };
    c.row.push_back(index(r));
    c.col.push_back(index(s));
    c.val.push_back(value_of(v, static_cast<int64_t>(c.val.size())));
    c.moderate = c.moderate && moderate(c.val.back());
    c.in_range = c.in_range && r != 255 && s != 255;
  }
  return c;
}

// The arrays of one factorisation.
struct Arrays {
  int64_t la = 0;
  std::vector<double> a;
  std::vector<int64_t> irn, jcn, keep;
};

int64_t ne_of(const Case& c) { return static_cast<int64_t>(c.row.size()); }

// A place's new value: small words and the extremes of a 64-bit word, or the
// word with one bit changed.
int64_t word_for(unsigned code, int64_t n, int64_t old) {
  switch (code % 8) {
    case 0: return 0;
    case 1: return -1;
    case 2: return 1;
    case 3: return n;
    case 4: return n + 1;
    case 5: return std::numeric_limits<int64_t>::min();
    case 6: return std::numeric_limits<int64_t>::max();
    default: return old ^ (int64_t{1} << (code / 8 % 63));
  }
}

// The input's change, when it is due before `when`.
bool apply_change(const Case& c, Before when, Arrays& f) {
  const Change& ch = c.change;
  if (ch.what == 0 || ch.before != when) return false;
  if (ch.what == 1) {
    int64_t& w = f.keep[static_cast<size_t>(ch.place) % f.keep.size()];
    w = word_for(ch.value, c.n, w);
  } else if (ch.what == 2) {
    int64_t& w = f.irn[static_cast<size_t>(ch.place) % f.irn.size()];
    w = word_for(ch.value, c.n, w);
  } else {
    double& v = f.a[static_cast<size_t>(ch.place) % f.a.size()];
    static constexpr double kValues[4] = {0.0, -1.0, 1e300,
                                          std::numeric_limits<double>::quiet_NaN()};
    v = kValues[ch.value % 4];
  }
  return true;
}

// The input's matrix with the values vals.
qor_fuzz::Triplets matrix_of(const Case& c, const std::vector<double>& vals) {
  return {c.n, ne_of(c), c.row, c.col, vals};
}

// Whether a factorisation that reports success must also solve well: the
// input's values moderate, pivots tested, nothing dropped, no word changed
// so far.
bool must_solve_well(const Case& c, bool changed) {
  return !changed && c.moderate && c.cntl[1] >= 0.1 && c.cntl[2] == 0.0 && c.cntl[3] == 0.0;
}

// Whether each equation of the plain (rows) or transposed (columns) system
// is kept by the solve: its position in KEEP's permutation has a pivot.
std::vector<bool> kept_equations(const Arrays& f, int64_t n, bool trans) {
  const qor::sparse::CKeepView k{qor::Vec<const int64_t>(f.keep.data()), n};
  const qor::Vec<const int64_t> perm = trans ? k.colperm() : k.rowperm();
  std::vector<bool> kept(static_cast<size_t>(n), false);
  for (int64_t p = 1; p <= n; ++p)
    if (perm(p) > 0 && perm(p) <= n) kept[perm(p) - 1] = true;
  return kept;
}

// The three solves of a factorisation MA48BDI reported as made (status 0,
// 2 or 3).  tol > 0: each must be accepted and leave a residual within tol
// of the scale of a consistent system over the equations it keeps; 0: only
// a status MA48CDI documents and, when accepted, finite entries (the
// factors may have been changed).
void solves(const Case& c, const std::vector<double>& vals, const Arrays& f, double tol,
            const char* path) {
  const int64_t n = c.n;
  const qor_fuzz::Triplets m = matrix_of(c, vals);
  std::vector<double> want(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) want[i] = 1.0 + static_cast<double>(i % 7) / 4.0;
  for (int k = 0; k < 3; ++k) {
    const bool trans = k == 1;
    const int64_t ltrans = trans ? -1 : 0, job = k == 2 ? 2 : 1;
    const std::vector<double> rhs = m.times(want, trans);
    std::vector<double> x(static_cast<size_t>(n), 0.0), w(static_cast<size_t>(4 * n));
    std::vector<int64_t> iw(static_cast<size_t>(9 * n));
    double error[3] = {};
    int64_t info[20] = {};
    MA48CDI(&n, &n, &ltrans, &job, &f.la, f.a.data(), f.irn.data(), f.keep.data(), c.cntl,
            c.icntl, rhs.data(), x.data(), error, w.data(), iw.data(), info);
    const std::string what = std::string(path) + (k == 0 ? ", solve" : k == 1 ? ", transposed" :
                                                                               ", refined");
    qor_fuzz::require(info[0] == 0 || info[0] == -10, what + ": a status MA48CDI does not give");
    if (info[0] != 0) {
      qor_fuzz::require(tol == 0.0, what + ": factors reported as made refused");
      continue;
    }
    if (job == 1) {  // in place: the same solution bit for bit
      std::vector<double> y = rhs;
      MA48CDI(&n, &n, &ltrans, &job, &f.la, f.a.data(), f.irn.data(), f.keep.data(), c.cntl,
              c.icntl, y.data(), y.data(), error, w.data(), iw.data(), info);
      qor_fuzz::require(info[0] == 0 && std::memcmp(x.data(), y.data(), x.size() * 8) == 0,
                        what + ": in place, another answer");
    }
    if (tol == 0.0) continue;
    for (double v : x) qor_fuzz::require(std::isfinite(v), what + ": a solution entry not finite");
    std::vector<double> r = m.times(x, trans);
    const std::vector<bool> kept = kept_equations(f, n, trans);
    for (int64_t i = 0; i < n; ++i) r[i] = kept[i] ? r[i] - rhs[i] : 0.0;
    const double scale = m.norm() * qor_fuzz::max_abs(x) + qor_fuzz::max_abs(rhs);
    qor_fuzz::require(qor_fuzz::max_abs(r) <= tol * scale,
                      what + ": success with a large residual");
  }
}

// MA48BDI with JOB 1 or 2 on vals; its status, with the solves checked
// when it reports success.  A status of -3 is answered again with the LA
// it names, which must then suffice.
int64_t factorise(const Case& c, const std::vector<double>& vals, Arrays& f, int64_t job,
                  bool changed, const char* path, int64_t* job_taken = nullptr) {
  const int64_t n = c.n, ne = ne_of(c);
  for (int64_t e = 0; e < ne; ++e) f.a[e] = vals[e];
  std::vector<double> w(static_cast<size_t>(4 * n));
  std::vector<int64_t> iw(static_cast<size_t>(9 * n));
  double rinfo[10] = {};
  int64_t info[20] = {};
  int64_t j = job;
  MA48BDI(&n, &n, &ne, &j, &f.la, f.a.data(), f.irn.data(), f.jcn.data(), f.keep.data(), c.cntl,
          c.icntl, w.data(), iw.data(), info, rinfo);
  const int64_t status = info[0];
  static constexpr int64_t kStatuses[] = {0, 2, 3, kNoLa, -33, -10, -5};
  qor_fuzz::require(std::find(std::begin(kStatuses), std::end(kStatuses), status) !=
                        std::end(kStatuses),
                    std::string(path) + ": a status MA48BDI does not give");
  qor_fuzz::require(j == job || (job == 2 && j == 1),
                    std::string(path) + ": JOB changed to other than 1");
  if (status == kNoLa && !changed) {
    const int64_t need = info[3];
    qor_fuzz::require(need > f.la && need <= int64_t{1} << 24,
                      std::string(path) + ": -3 without a longer LA to take");
    // The factor section lies after the triplets: IRN and A keep what they
    // hold, longer.
    f.la = need;
    f.a.resize(static_cast<size_t>(need), 0.0);
    f.irn.resize(static_cast<size_t>(need), 0);
    f.jcn.resize(static_cast<size_t>(need), 0);
    for (int64_t e = 0; e < ne; ++e) f.a[e] = vals[e];
    j = job;
    MA48BDI(&n, &n, &ne, &j, &f.la, f.a.data(), f.irn.data(), f.jcn.data(), f.keep.data(),
            c.cntl, c.icntl, w.data(), iw.data(), info, rinfo);
    qor_fuzz::require(info[0] != kNoLa, std::string(path) + ": the LA named by -3 too short");
  }
  if (job_taken != nullptr) *job_taken = j;
  if (info[0] != 0 && info[0] != 2 && info[0] != 3) return info[0];
  const bool well = must_solve_well(c, changed);
  // The pivots dropped as deficient lie below their zero tolerance.
  solves(c, vals, f, !well ? 0.0 : info[0] == 0 ? 1e-8 : 1e-6, path);
  return info[0];
}

bool duplicated(const Case& c) {
  std::vector<std::pair<int64_t, int64_t>> at;
  for (int64_t e = 0; e < ne_of(c); ++e) at.emplace_back(c.row[e], c.col[e]);
  std::sort(at.begin(), at.end());
  return std::adjacent_find(at.begin(), at.end()) != at.end();
}

// The length of A, IRN and JCN: ample, the triplets alone (too short for
// factors), twice them, or three times them and the start arrays.
int64_t la_for(const Case& c) {
  const int64_t ne = ne_of(c), n = c.n;
  switch (c.la_mode) {
    case 0: return 2 * ne + 3 * (n + 1) + 2 * n * n + 16;
    case 1: return std::max<int64_t>(2 * ne, 1);
    case 2: return std::max<int64_t>(4 * ne, 1);
    default: return 3 * ne + 3 * (n + 1);
  }
}

// The calls on one case, in their own arrays.
void run(const Case& c) {
  const int64_t n = c.n, ne = ne_of(c), job = 1;
  Arrays f;
  f.la = la_for(c);
  f.a.assign(static_cast<size_t>(f.la), 0.0);
  f.irn.assign(static_cast<size_t>(f.la), 0);
  f.jcn.assign(static_cast<size_t>(f.la), 0);
  f.keep.assign(static_cast<size_t>(10 * n + 7), -7);
  for (int64_t e = 0; e < ne; ++e) {
    f.irn[e] = c.row[e];
    f.jcn[e] = c.col[e];
    f.a[e] = c.val[e];
  }
  int64_t iw[1] = {0}, info[20] = {};
  double rinfo[10] = {};
  MA48ADI(&n, &n, &ne, &job, &f.la, f.a.data(), f.irn.data(), f.jcn.data(), f.keep.data(), c.cntl,
          c.icntl, iw, info, rinfo);
  static constexpr int64_t kAnalyses[] = {0, 1, 2, kNoLa, -5};
  qor_fuzz::require(std::find(std::begin(kAnalyses), std::end(kAnalyses), info[0]) !=
                        std::end(kAnalyses),
                    "a status MA48ADI does not give");
  qor_fuzz::require(info[0] != 1 || !c.in_range || duplicated(c),
                    "MA48ADI refused triplets inside the matrix without a duplicate");
  qor_fuzz::require(info[0] == 1 || (c.in_range && !duplicated(c)),
                    "MA48ADI took a triplet outside the matrix or a duplicate");
  if (info[0] != 0 && info[0] != 2) return;

  const int64_t largest_block = info[13];
  bool changed = apply_change(c, Before::factorise, f);
  const int64_t normal = factorise(c, c.val, f, 1, changed, "normal factorisation");
  if (normal != 0 && normal != 2 && normal != 3) return;
  const Arrays made = f;
  changed = apply_change(c, Before::solve, f) || changed;
  if (changed) solves(c, c.val, f, 0.0, "normal factorisation, changed");

  // The fast path on the same values, then on values of the same pattern
  // but for a factor of each triplet's own.
  changed = apply_change(c, Before::fast_factorise, f) || changed;
  int64_t job_taken = 2;
  const int64_t again = factorise(c, c.val, f, 2, changed, "fast factorisation", &job_taken);
  if (again != 0 && again != 2 && again != 3) return;
  if (!changed && job_taken == 2 && largest_block < kOrderedMin && f.la == made.la &&
      c.cntl[2] == 0.0)
    qor_fuzz::require(f.a == made.a && f.irn == made.irn,
                      "the fast path on the same values gave other factors");
  std::vector<double> other(c.val);
  for (int64_t e = 0; e < ne; ++e) other[e] *= 1.0 + 0.25 * static_cast<double>(e % 3);
  const int64_t fast = factorise(c, other, f, 2, changed, "fast factorisation, other values");
  if ((fast == 0 || fast == 2 || fast == 3) && apply_change(c, Before::fast_solve, f))
    solves(c, other, f, 0.0, "fast factorisation, changed");
}

// The transpose of c: the same values and controls in another pattern, so
// that the calls on it find the memos of c's (kept orders, the pattern
// found closed, the words of KEEP last checked) and must not take them.
Case transposed(const Case& c) {
  Case t = c;
  std::swap(t.row, t.col);
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The sparse layer's memos, scratch and held factors freed first, so that
  // an input answers the same after any other; its three runs then meet the
  // memos the runs before them left.
  qor::platform::reset_state();
  qor_fuzz::reset_library();
  QORPRT.LUWUSE = 0;  // no workspace limit from an earlier factorisation
  Bytes in(data, size);
  const Case c = read_case(in);
  run(c);
  run(transposed(c));
  run(c);
  return 0;
}
