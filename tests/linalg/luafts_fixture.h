// Fixture of the basis factorisation tests: small bases of a Jacobian with
// bound and unit rows, the caller's arrays of one factorisation, a dense
// reference, the message channels on files, a temporary working directory
// holding the problem path (LU data file) and the current directory
// (matrix dumps), and the blocks these routines read put back afterwards.
#ifndef QOR_TESTS_LINALG_LUAFTS_FIXTURE_H
#define QOR_TESTS_LINALG_LUAFTS_FIXTURE_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "linalg/linalg_state.h"
#include "qor/basis.h"
#include "qor/sparse.h"
#include "runtime/message_fixture.h"

namespace luafts_test {

// A row-compressed Jacobian (1-based contents) and the bound lists.
struct Problem {
  int64_t m = 0;
  std::vector<int64_t> jrow, jcol;
  std::vector<double> jac;
  std::vector<int64_t> ilb, iub;
  int64_t mlr() const { return m + static_cast<int64_t>(ilb.size()); }

  // Dense basis of the list (row-major nqp x nqp), written out independently
  // of the assembly: B(i, j) for the entries that row i names.
  std::vector<double> dense(const std::vector<int64_t>& list) const {
    const int64_t n = static_cast<int64_t>(list.size());
    std::vector<double> b(n * n, 0.0);
    for (int64_t i = 0; i < n; ++i) {
      const int64_t k = list[i];
      auto at = [&](int64_t j) -> double& { return b[i * n + (j - 1)]; };
      if (k >= 1 && k <= m) {
        for (int64_t p = jrow[k - 1]; p < jrow[k]; ++p) at(jcol[p - 1]) += jac[p - 1];
      } else if (k > mlr()) {
        at(iub[k - mlr() - 1]) -= 1.0;
      } else if (k > m) {
        at(ilb[k - m - 1]) += 1.0;
      } else {
        at(std::abs(k)) += 1.0;
      }
    }
    return b;
  }
};

// The caller's arrays of one factorisation of order nqp and capacity la.
struct Arrays {
  int64_t nqp = 0, la = 0, ne = 0, lkeep = 0;
  std::vector<int64_t> jcn, irn, keep, iw48, ibsav;
  std::vector<double> a48, w48;
  double cntl[10] = {};
  int64_t icntl[20] = {};
  int64_t info[20] = {};
  double rinfo[10] = {};
  int64_t lustat = 0, ndep = -7, lanal = -1;
  std::vector<int64_t> idepv = std::vector<int64_t>(100, 0), idepo = idepv, idepe = idepv;
  // Texts and values handed to the dependency analysis.
  std::vector<char> prbtyp, spctyp, xdesc, edesc;
  std::vector<int64_t> ivusr;
  std::vector<double> x, xscale;

  Arrays(int64_t n, int64_t capacity, int64_t m = 4)
      : nqp(n), la(capacity), lkeep(10 * n + 7), jcn(std::max<int64_t>(capacity, 1)),
        irn(std::max<int64_t>(capacity, 1)), keep(10 * n + 7), iw48(9 * n), ibsav(n),
        a48(std::max<int64_t>(capacity, 1)), w48(4 * n), prbtyp(n, 'C'), spctyp(n, 'V'),
        xdesc(n * 8, ' '), edesc(std::max<int64_t>(m, 1) * 8, ' '), ivusr(n), x(n, 1.0),
        xscale(n, 1.0) {
    for (int64_t j = 0; j < n; ++j) ivusr[j] = j + 1;
    QOR_SETLUP(icntl, cntl);
  }

  // x = B0^-1 b (trans false) or B0^-T b.
  std::vector<double> solve(const std::vector<double>& b, bool trans) {
    std::vector<double> out(nqp, 0.0);
    double err[3] = {};
    std::vector<double> w(4 * nqp);
    std::vector<int64_t> iw(9 * nqp);
    int64_t inf[20] = {};
    const int64_t t = trans ? -1 : 0, job = 1;
    MA48CDI(&nqp, &nqp, &t, &job, &la, a48.data(), irn.data(), keep.data(), cntl, icntl,
            b.data(), out.data(), err, w.data(), iw.data(), inf);
    EXPECT_EQ(inf[0], 0) << "solve";
    return out;
  }
};

// Largest |B x - b| (or |B^T x - b|).
inline double residual(const std::vector<double>& b, const std::vector<double>& x,
                       const std::vector<double>& rhs, bool trans) {
  const size_t n = rhs.size();
  double r = 0.0;
  for (size_t i = 0; i < n; ++i) {
    double s = -rhs[i];
    for (size_t j = 0; j < n; ++j) s += (trans ? b[j * n + i] : b[i * n + j]) * x[j];
    r = std::max(r, std::fabs(s));
  }
  return r;
}

inline std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

inline std::string bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class LuTest : public qor_test::MessageChannels {
 protected:
  static constexpr int64_t kMcd = 70;

  void SetUp() override {
    MessageChannels::SetUp();
    saved_ = Saved{QORPRT, QORHSL, QORSPR, QORNAM, QORCAS, QORLUH, QORUNT};
    QORUNT.MCD = kMcd;
    QORCMP.IOPS = 7;
    QORCMP.MXCM = 13;  // the platform codes of the file layer (QORCMP is put back by the base)
    QORPRT = QORPRT_block{};
    QORPRT.LUATHR = 2.0;
    QORHSL.DNSSW = 0.7;
    QORHSL.PIVTHR = 0.1;
    QORHSL.DRPTOL = 0.0;
    QORHSL.PIVZER = 0.0;
    QORHSL.PIVCOL = 15;
    QORHSL.MINBLK = 1;
    QORHSL.ICNT10 = 1;
    QORHSL.ICNT11 = 1;
    QORCAS.ICASE = 0;
    std::memset(QORLUH.FIELD, 0, sizeof QORLUH.FIELD);
    qor::linalg::reset_state();

    static int serial = 0;
    work_ = std::filesystem::temp_directory_path() /
            ("qor_luaf_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
    std::filesystem::remove_all(work_);
    std::filesystem::create_directories(work_);
    cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(work_);
    set_problem_path(work_.string() + "/CASE");
  }

  void TearDown() override {
    qor::io::close(kMcd);
    std::filesystem::current_path(cwd_);
    std::error_code ec;
    std::filesystem::remove_all(work_, ec);
    QORPRT = saved_.prt, QORHSL = saved_.hsl, QORSPR = saved_.spr, QORNAM = saved_.nam;
    QORCAS = saved_.cas, QORLUH = saved_.luh, QORUNT = saved_.unt;
    qor::linalg::reset_state();
    MessageChannels::TearDown();
  }

  static void set_problem_path(const std::string& p) {
    std::memset(QORNAM.PRBNAM, ' ', sizeof QORNAM.PRBNAM);
    std::memcpy(QORNAM.PRBNAM, p.data(), std::min(p.size(), sizeof QORNAM.PRBNAM));
    QORNAM.LPRBNM = static_cast<int64_t>(p.size()) + 1;
  }
  static std::string problem_path() { return std::string(QORNAM.PRBNAM, sizeof QORNAM.PRBNAM); }

  // One call of LUAFTS on the list; returns IFAIL.
  int64_t factorise(const Problem& p, Arrays& a, const std::vector<int64_t>& iact, bool lanal,
                    int64_t jobf = 1, int64_t isave = 0, int64_t ifail = 0) {
    const int64_t m = p.m, mlr = p.mlr(), nact = 0, iter = 0, mxdep = 100;
    a.lanal = lanal ? -1 : 0;
    const std::vector<int64_t> ilb = p.ilb.empty() ? std::vector<int64_t>{0} : p.ilb;
    const std::vector<int64_t> iub = p.iub.empty() ? std::vector<int64_t>{0} : p.iub;
    const std::vector<int64_t> jcol = p.jcol.empty() ? std::vector<int64_t>{0} : p.jcol;
    const std::vector<double> jac = p.jac.empty() ? std::vector<double>{0.0} : p.jac;
    LUAFTS(&a.nqp, &m, &mlr, ilb.data(), iub.data(), &nact, iact.data(), a.ibsav.data(), &a.la,
           &a.ne, jcol.data(), p.jrow.data(), jac.data(), &a.lkeep, a.jcn.data(), a.irn.data(),
           a.a48.data(), a.keep.data(), a.iw48.data(), a.w48.data(), &jobf, a.cntl, a.icntl,
           a.info, a.rinfo, &isave, &a.lustat, &ifail, &a.lanal, &iter, a.prbtyp.data(),
           a.spctyp.data(), a.xdesc.data(), a.edesc.data(), a.ivusr.data(), a.ivusr.data(),
           a.x.data(), a.xscale.data(), &a.ndep, a.idepv.data(), a.idepo.data(), a.idepe.data(),
           &mxdep, 1, 1, 8, 8);
    return ifail;
  }

  // The lines of a channel so far, trailing blanks dropped.
  std::vector<std::string> lines(int64_t unit) const {
    std::vector<std::string> v = records(unit);
    for (std::string& s : v) s = rtrim(s);
    return v;
  }
  // Whether `want` appears as consecutive lines of the channel.
  bool has_block(int64_t unit, const std::vector<std::string>& want) const {
    const std::vector<std::string> got = lines(unit);
    return std::search(got.begin(), got.end(), want.begin(), want.end()) != got.end();
  }
  bool has_text(int64_t unit, const std::string& s) const {
    for (const std::string& l : lines(unit))
      if (l.find(s) != std::string::npos) return true;
    return false;
  }

  // Empty the channel files.
  void reset_channels() {
    for (int64_t u : {kStd, kOut}) {
      qor::io::close(u);
      const std::string name = file_of(u);
      ASSERT_EQ(qor::io::open(u, {.name = name, .status = qor::io::Status::Replace}), 0);
    }
  }
  static bool exists(const std::string& path) { return std::filesystem::exists(path); }

  std::string lu_file(const char* ext = "plu") const {
    return work_.string() + "/case." + ext;
  }
  static std::string bytes_of(const std::string& path) { return luafts_test::bytes_of(path); }
  static void write_bytes(const std::string& path, const std::string& b) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << b;
  }

  std::filesystem::path work_;

 private:
  struct Saved {
    QORPRT_block prt;
    QORHSL_block hsl;
    QORSPR_block spr;
    QORNAM_block nam;
    QORCAS_block cas;
    QORLUH_block luh;
    QORUNT_block unt;
  };
  Saved saved_{};
  std::filesystem::path cwd_;
};

// ---- the small bases -------------------------------------------------------------
// Two equations and a slack column 4: row 1 = (2, 1, 0, -1), row 2 = (0, 3, 1, -1);
// lower bounds on variables 3 and 1 (labels 3, 4), an upper bound on 2 (label 5).
inline Problem two_equations() {
  Problem p;
  p.m = 2;
  p.jrow = {1, 4, 7};
  p.jcol = {1, 2, 4, 2, 3, 4};
  p.jac = {2.0, 1.0, -1.0, 3.0, 1.0, -1.0};
  p.ilb = {3, 1};
  p.iub = {2};
  return p;
}
// A nonsingular basis of it: both equations, the lower bound on 3, a unit row on 1.
inline const std::vector<int64_t> kBasis = {1, 2, 3, -1};

// Equations 1 = (1, 1, 0), 2 = (2, c, 0), 3 empty; a unit row on variable 3.
// With c = 2 the basis of the list {1, 2, -3} is rank deficient, that of
// {1, 3, -3} structurally so.
inline Problem rank_problem(double c) {
  Problem p;
  p.m = 3;
  p.jrow = {1, 3, 5, 5};
  p.jcol = {1, 2, 1, 2};
  p.jac = {1.0, 1.0, 2.0, c};
  return p;
}

}  // namespace luafts_test

#endif
