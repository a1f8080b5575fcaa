// Fixture of the problem set-up tests: the settings fixture (defaults set,
// channels on files of their own, the settings blocks put back) plus the
// fixed-variable and soft-bound blocks, and a small problem whose arrays
// are laid out as the solve entry hands them over.  Host numbers are the
// solver positions reversed unless a test says otherwise, so that a letter
// or a description read at the solver position instead of the host number
// shows.
#ifndef QOR_TESTS_HOST_SETUP_FIXTURE_H
#define QOR_TESTS_HOST_SETUP_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "qor/problem_setup.h"
#include "settings/ppd_fixture.h"

namespace qor_test {

inline constexpr double kOpenBound = 1e20;

struct Problem {
  int64_t n = 0, m = 0;
  std::vector<int64_t> ivusr;   // host number of each solver variable
  std::string prb, spc;         // letters by host number
  std::string bndtyp;           // by solver position from here on
  std::vector<double> stepb;
  std::string fixflg;
  std::vector<double> x, bl, bu;  // bound entry i belongs to variable i
  std::vector<int64_t> ilb, iub;
  std::vector<int64_t> iz;
  std::string xdesc;  // 30 characters per host number

  // `letters` holds the two letters of each solver variable ("PP", "B ").
  Problem(int64_t m_, const std::vector<std::string>& letters, bool reversed = true)
      : n(static_cast<int64_t>(letters.size())), m(m_) {
    const size_t un = letters.size();
    ivusr.resize(un);
    prb.assign(un, '?');
    spc.assign(un, '?');
    xdesc.assign(30 * un, ' ');
    for (size_t j = 0; j < un; ++j) {
      const int64_t h = reversed ? n - static_cast<int64_t>(j) : static_cast<int64_t>(j) + 1;
      ivusr[j] = h;
      prb[h - 1] = letters[j][0];
      spc[h - 1] = letters[j][1];
      const std::string d = "Variable of host number " + std::to_string(h);
      xdesc.replace(30 * (h - 1), d.size(), d);
    }
    bndtyp.assign(un, 'S');
    stepb.assign(un, 2e20);
    fixflg.assign(un, ' ');
    x.assign(un, 0.0);
    bl.assign(un, -kOpenBound);
    bu.assign(un, kOpenBound);
    for (int64_t i = 1; i <= n; ++i) {
      ilb.push_back(i);
      iub.push_back(i);
    }
    iz.assign(un, 0);
  }

  // Letters of solver variable j (1-based), read back at its host number.
  std::string letters(int64_t j) const {
    const int64_t h = ivusr[j - 1];
    return std::string() + prb[h - 1] + spc[h - 1];
  }

  int64_t chkndf(int64_t icase) {
    int64_t ierr = 0;
    QOR_CHKNDF(&n, &m, bndtyp.data(), prb.data(), spc.data(), stepb.data(), fixflg.data(), &icase,
               &ierr, ivusr.data(), 1, 1, 1, 1);
    return ierr;
  }
  int64_t setspc(int64_t icase) {
    int64_t ierr = 0;
    QOR_SETSPC(&n, &m, prb.data(), spc.data(), iz.data(), &icase, &ierr, ivusr.data(), 1, 1);
    return ierr;
  }
  // NMOVED; IWARM in and out.
  int64_t chkbnd(int64_t nodof, int64_t& iwarm) {
    const int64_t nlb = static_cast<int64_t>(ilb.size()), nub = static_cast<int64_t>(iub.size());
    int64_t nmoved = -1;
    QOR_CHKBND(&nlb, &nub, bndtyp.data(), prb.data(), spc.data(), ilb.data(), iub.data(), x.data(),
               bl.data(), bu.data(), xdesc.data(), fixflg.data(), &nodof, &iwarm, ivusr.data(),
               &nmoved, 1, 1, 1, 30, 1);
    return nmoved;
  }
  void rlxbnd() {
    const int64_t nlb = static_cast<int64_t>(ilb.size()), nub = static_cast<int64_t>(iub.size());
    QOR_RLXBND(&nlb, &nub, ilb.data(), iub.data(), bl.data(), bu.data(), fixflg.data(), 1);
  }
  int64_t setbnd(int64_t istart = 0) {
    const int64_t nlb = static_cast<int64_t>(ilb.size()), nub = static_cast<int64_t>(iub.size());
    int64_t ierr = 0;
    QOR_SETBND(&n, &m, &nlb, &nub, ilb.data(), iub.data(), x.data(), bl.data(), bu.data(),
               iz.data(), fixflg.data(), &istart, &ierr, 1);
    return ierr;
  }
};

class SetupTest : public SettingsTest {
 protected:
  void SetUp() override {
    saved_fix_ = QORFIX;
    saved_sbd_ = QORSBD;
    QORFIX = QORFIX_block{};
    QORSBD = QORSBD_block{};
    SettingsTest::SetUp();
  }
  void TearDown() override {
    SettingsTest::TearDown();
    QORFIX = saved_fix_;
    QORSBD = saved_sbd_;
  }

  // Records since the last call, trailing blanks dropped.
  std::vector<std::string> lines(int64_t unit) {
    std::vector<std::string> r = new_records(unit);
    for (std::string& s : r)
      while (!s.empty() && s.back() == ' ') s.pop_back();
    return r;
  }

  // The records of an ERROR box as the set-up checks frame it.
  static std::vector<std::string> error_box(const std::vector<std::string>& text) {
    const std::string in(15, ' ');
    std::vector<std::string> r{"", in + "+---------------------- ERROR ----------------------+", ""};
    for (const std::string& l : text) r.push_back(l.empty() ? "" : in + l);
    r.push_back("");
    r.push_back(in + "+---------------------------------------------------+");
    for (std::string& s : r)
      while (!s.empty() && s.back() == ' ') s.pop_back();
    return r;
  }

 private:
  QORFIX_block saved_fix_{};
  QORSBD_block saved_sbd_{};
};

}  // namespace qor_test

#endif
