// Fuzz harness of the LU decomposition data file: the input is case.plu,
// read by LUDFIL in mode 0 for the order and length its header names (the
// sizes of the library's own files when the header names none that is
// small).  A file that LUDFIL takes is then factorised from the restored
// KEEP and IRN by MA48BDI, on the fast path as after a read and on the
// normal path, and solved by MA48CDI plain, transposed and with refinement.
// Besides running clean under the sanitizers: LUDFIL answers taken or
// mismatch and closes its file; what it takes holds NE and, when it carries
// factors, factor counts within LA, and triplets inside the matrix once
// factorised; a factorisation that reports success solves a consistent
// system to a small residual.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "fuzz/fuzz_support.h"
#include "platform/sparse/lu_keep.h"
#include "qor/basis.h"
#include "qor/sparse.h"

namespace {

constexpr int64_t kTaken = 1, kOpenFailed = -1, kMismatch = -13;
constexpr int64_t kFactorised = 0, kRankDeficient = 2, kStructurallySingular = 3;
// The sizes of the LU files the tests write, and the largest taken from a
// header (the harness allocates for them).
constexpr int64_t kDefaultOrder = 4, kDefaultLength = 100;
constexpr int64_t kMaxOrder = 64, kMaxLength = 4096;

struct Sizes {
  int64_t n = kDefaultOrder, la = kDefaultLength;
};

// NQP and LA as the record's header holds them, after its 4-byte count.
Sizes sizes_of(const uint8_t* data, size_t size) {
  Sizes s;
  if (size < 20) return s;
  int64_t n = 0, la = 0;
  std::memcpy(&n, data + 4, 8);
  std::memcpy(&la, data + 12, 8);
  if (n >= 1 && n <= kMaxOrder && la >= 1 && la <= kMaxLength) s = {n, la};
  return s;
}

// The matrix of the restored pattern: NE triplets with values in [-1, 1]
// that depend on the entry's place only.
using Matrix = qor_fuzz::Triplets;
using qor_fuzz::max_abs;

// The arrays of one factorisation, copied from what LUDFIL restored.
struct Factors {
  std::vector<int64_t> irn, keep;
  std::vector<double> a;
};

void check_solve(const Matrix& m, const Factors& f, int64_t la, bool trans, int64_t job,
                 double tol, const char* path) {
  const int64_t n = m.n, ltrans = trans ? -1 : 0;
  std::vector<double> want(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) want[i] = 1.0 + static_cast<double>(i % 7) / 4.0;
  const std::vector<double> rhs = m.times(want, trans);
  std::vector<double> x(static_cast<size_t>(n), 0.0), w(static_cast<size_t>(4 * n));
  std::vector<int64_t> iw(static_cast<size_t>(9 * n));
  double cntl[10], error[3] = {};
  int64_t icntl[20], info[20] = {};
  MA48ID(cntl, icntl);
  MA48CDI(&n, &n, &ltrans, &job, &la, f.a.data(), f.irn.data(), f.keep.data(), cntl, icntl,
          rhs.data(), x.data(), error, w.data(), iw.data(), info);
  const std::string what = std::string(path) + (trans ? ", transposed solve" : ", solve") +
                           (job == 2 ? " with refinement" : "");
  qor_fuzz::require(info[0] == 0, what + ": MA48CDI refused factors MA48BDI reported as made");
  for (double v : x) qor_fuzz::require(std::isfinite(v), what + ": a solution entry not finite");
  std::vector<double> r = m.times(x, trans);
  for (int64_t i = 0; i < n; ++i) r[i] -= rhs[i];
  const double scale = m.norm() * max_abs(x) + max_abs(rhs);
  qor_fuzz::require(max_abs(r) <= tol * scale, what + ": success with a large residual");
}

// One factorisation of the restored pattern with JOB 2 (fast) or 1
// (normal), then its solves when it reports success.
void factorise_and_solve(const Matrix& m, const Factors& restored, int64_t la, int64_t job) {
  Factors f = restored;
  const int64_t n = m.n, ne = m.ne;
  for (int64_t e = 0; e < ne; ++e) f.a[e] = m.val[e];
  std::vector<double> w(static_cast<size_t>(4 * n));
  std::vector<int64_t> iw(static_cast<size_t>(9 * n));
  double cntl[10], rinfo[10] = {};
  int64_t icntl[20], info[20] = {};
  MA48ID(cntl, icntl);
  const char* path = job == 2 ? "fast factorisation" : "normal factorisation";
  MA48BDI(&n, &n, &ne, &job, &la, f.a.data(), f.irn.data(), m.col.data(), f.keep.data(), cntl,
          icntl, w.data(), iw.data(), info, rinfo);
  const int64_t status = info[0];
  if (status != kFactorised && status != kRankDeficient && status != kStructurallySingular)
    return;  // refused: the caller analyses again
  for (int64_t e = 0; e < ne; ++e)
    qor_fuzz::require(m.row[e] >= 1 && m.row[e] <= n && m.col[e] >= 1 && m.col[e] <= n,
                      std::string(path) + " took a triplet outside the matrix");
  // Deficient rows and columns are dropped by the solve: for a consistent
  // right-hand side that costs no more than the zero tolerance.
  const double tol = status == kFactorised ? 1e-8 : 1e-6;
  for (bool trans : {false, true}) check_solve(m, f, la, trans, 1, tol, path);
  check_solve(m, f, la, false, 2, tol, path);
}

// Factors in KEEP must fit the caller's LA: the triplets, the three start
// arrays and the entries of L, U and the off-diagonal blocks.
void check_factor_counts(const std::vector<int64_t>& keep, int64_t n, int64_t ne, int64_t la) {
  namespace sp = qor::sparse;
  if ((keep[sp::kwFlags - 1] & sp::kFlagFactors) == 0) return;
  const int64_t counts[] = {keep[sp::kwLnz - 1], keep[sp::kwUnz - 1], keep[sp::kwOnz - 1]};
  __int128 need = __int128{2} * ne + __int128{3} * (n + 1);
  for (int64_t c : counts) {
    qor_fuzz::require(c >= 0 && c <= la, "LUDFIL took a factor count outside LA");
    need += c;
  }
  qor_fuzz::require(need <= la, "LUDFIL took factors that do not fit LA");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qor_fuzz::reset_library();
  QORPRT.LUWUSE = 0;  // no workspace limit from an earlier factorisation
  QORCAS.ICASE = 0;   // the file of case 0: case.plu
  qor_fuzz::name_problem("case");
  qor_fuzz::put_input("case.plu", data, size);

  const Sizes s = sizes_of(data, size);
  int64_t n = s.n, la = s.la, lkeep = qor::sparse::keep_length(n);
  Factors restored{std::vector<int64_t>(static_cast<size_t>(la), -7),
                   std::vector<int64_t>(static_cast<size_t>(lkeep), -7),
                   std::vector<double>(static_cast<size_t>(la), 0.0)};
  std::vector<int64_t> list(static_cast<size_t>(n), -7);
  const int64_t mode = 0;
  int64_t lustat = 0;
  LUDFIL(&n, &lkeep, &la, restored.irn.data(), restored.keep.data(), list.data(), &mode, &lustat);
  qor_fuzz::check_units_released("LUDFIL");
  if (qor_fuzz::inputs_are_pipes()) {
    qor_fuzz::require(lustat == kOpenFailed, "LUDFIL did not take a named pipe as a missing file");
    return 0;
  }
  qor_fuzz::require(lustat == kTaken || lustat == kMismatch,
                    "LUDFIL answered neither taken nor mismatch for an existing file");
  if (lustat != kTaken) return 0;

  Matrix m;
  m.n = n;
  m.ne = restored.keep[qor::sparse::kwNE - 1];
  qor_fuzz::require(m.ne >= 0 && 2 * m.ne <= la, "LUDFIL took a file whose NE does not fit LA");
  check_factor_counts(restored.keep, n, m.ne, la);
  m.row.assign(restored.irn.begin(), restored.irn.begin() + m.ne);
  m.col.assign(restored.irn.begin() + m.ne, restored.irn.begin() + 2 * m.ne);
  m.col.resize(static_cast<size_t>(std::max<int64_t>(la, 1)), 0);  // JCN has LA entries
  for (int64_t e = 0; e < m.ne; ++e) {
    const uint64_t h = static_cast<uint64_t>(e + 1) * 0x9E3779B97F4A7C15ull;
    m.val.push_back(static_cast<double>(h >> 11) / 4503599627370496.0 - 1.0);  // [-1, 1)
  }
  for (int64_t job : {2, 1}) factorise_and_solve(m, restored, la, job);
  return 0;
}
