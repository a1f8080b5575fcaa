// A small problem for the tables of the solution report: variables with
// their letters, bounds and host numbers, equations with their residuals and
// multipliers, every channel captured on a file (MessageChannels), and the
// shared words the tables read set here and restored afterwards.
//
// Arrays by host number (letters, descriptions, host bounds, step bounds,
// start values) are filled at the variable's host number; arrays by solver
// position (values, scale factors, last values, unit data) at its position.
// The bound lists are one entry per variable in variable order unless a
// test sets ilb / iub.
#ifndef QOR_TESTS_REPORTS_REPORT_TABLES_FIXTURE_H
#define QOR_TESTS_REPORTS_REPORT_TABLES_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "platform/host_services.h"
#include "qor/blocks.h"
#include "reports/report_tables.h"
#include "runtime/message_fixture.h"

namespace reports_test {

using Lines = std::vector<std::string>;

constexpr double kInf = 1e20;

struct Var {
  std::string desc;
  char bnd = 'D';      // bound letter
  double x = 0.0;
  double bl = -kInf, bu = kInf;    // entry values (BL, BU)
  double xlb = -kInf, xub = kInf;  // host bounds
  double xscale = 1.0;
  char prb = 'B', spc = 'O';
  double stepb = kInf;
  double xbase = 0.0, xlast = 0.0;
  int64_t host = 0;    // 0: the solver position
};

struct Eqn {
  std::string desc;
  double resid = 0.0, alam = 0.0;
  int64_t host = 0;    // 0: the solver position
};

class ReportTables : public qor_test::MessageChannels {
 protected:
  void SetUp() override {
    MessageChannels::SetUp();
    saved_cas_ = QORCAS;
    saved_fix_ = QORFIX;
    saved_big_ = QORBIG;
    saved_nslk_ = QORSBD.NSLK;
    saved_ob1_ = QOR_QOROB1;
    QORCAS.ICASE = 1;
    QORFIX.NFIX = 0;
    QORFIX.NODOF = 0;
    QORBIG.BIGBND = 1e20;
    QORBIG.RELAX = 0.0;
    QORSBD.NSLK = 0;
    QOR_QOROB1.LSTACT = 0;
  }
  void TearDown() override {
    for (const auto& u : uom_entries_) qor::host::set_uom_entry(u.first, u.second, 1.0, 0.0, "");
    QORCAS = saved_cas_;
    QORFIX = saved_fix_;
    QORBIG = saved_big_;
    QORSBD.NSLK = saved_nslk_;
    QOR_QOROB1 = saved_ob1_;
    MessageChannels::TearDown();
  }

  // The records of a channel with their trailing blanks dropped.
  Lines lines(int64_t unit) const {
    Lines v = records(unit);
    for (std::string& s : v) s.erase(s.find_last_not_of(' ') + 1);
    return v;
  }
  // The lines of a channel from the first that begins with `head`, `count`
  // of them (fewer when the channel ends first).
  Lines from(int64_t unit, const std::string& head, size_t count) const {
    const Lines all = lines(unit);
    for (size_t k = 0; k < all.size(); ++k) {
      if (all[k].rfind(head, 0) == 0) {
        const size_t end = std::min(all.size(), k + count);
        return Lines(all.begin() + static_cast<std::ptrdiff_t>(k),
                     all.begin() + static_cast<std::ptrdiff_t>(end));
      }
    }
    return {};
  }
  // The lines after the last one that begins with "======".
  Lines rows(int64_t unit) const {
    const Lines all = lines(unit);
    size_t k = all.size();
    while (k > 0 && all[k - 1].rfind("======", 0) != 0) --k;
    return Lines(all.begin() + static_cast<std::ptrdiff_t>(k), all.end());
  }

  // A display unit under the executive: value v shows as factor * v + offset
  // (differences as factor * d).  Returns the unit code of the variable.
  int64_t display_unit(double factor, double offset) {
    const int64_t quantity = 5, unit = 2;
    // The service's unit: base = shown * f + o, so f = 1 / factor, o = -offset / factor.
    qor::host::set_uom_entry(quantity, unit, 1.0 / factor, -offset / factor, "");
    uom_entries_.push_back({quantity, unit});
    return (quantity + 2048) * 256 + unit;
  }

  // The arguments of the problem in vars / eqns.
  qor::reports::ReportArgs args() {
    const int64_t n = static_cast<int64_t>(vars.size()), m = static_cast<int64_t>(eqns.size());
    const auto host_of = [](int64_t host, size_t k) { return host > 0 ? host : int64_t(k + 1); };
    int64_t nh = n;
    for (size_t k = 0; k < vars.size(); ++k) nh = std::max(nh, host_of(vars[k].host, k));
    int64_t mh = m;
    for (size_t k = 0; k < eqns.size(); ++k) mh = std::max(mh, host_of(eqns[k].host, k));
    const size_t hn = static_cast<size_t>(nh), hm = static_cast<size_t>(mh);
    bndtyp_.assign(hn, ' ');
    prbtyp_.assign(hn, ' ');
    spctyp_.assign(hn, ' ');
    xdesc_.assign(hn * 30, ' ');
    edesc_.assign(hm * 65, ' ');
    xlb_.assign(hn, 0.0);
    xub_.assign(hn, 0.0);
    stepb_.assign(hn, 0.0);
    xbase_.assign(hn, 0.0);
    x_.clear();
    xscale_.clear();
    xlast_.clear();
    ivusr_.clear();
    ieusr_.clear();
    bl_.clear();
    bu_.clear();
    ilb_.clear();
    iub_.clear();
    for (size_t k = 0; k < vars.size(); ++k) {
      const Var& v = vars[k];
      const int64_t h = host_of(v.host, k);
      const size_t at = static_cast<size_t>(h - 1);
      bndtyp_[at] = v.bnd;
      prbtyp_[at] = v.prb;
      spctyp_[at] = v.spc;
      xdesc_.replace(at * 30, std::min<size_t>(30, v.desc.size()), v.desc.substr(0, 30));
      xlb_[at] = v.xlb;
      xub_[at] = v.xub;
      stepb_[at] = v.stepb;
      xbase_[at] = v.xbase;
      x_.push_back(v.x);
      xscale_.push_back(v.xscale);
      xlast_.push_back(v.xlast);
      ivusr_.push_back(h);
      bl_.push_back(v.bl);
      bu_.push_back(v.bu);
    }
    if (ilb.empty())
      for (int64_t k = 1; k <= n; ++k) ilb_.push_back(k);
    else
      ilb_ = ilb;
    if (iub.empty())
      for (int64_t k = 1; k <= n; ++k) iub_.push_back(k);
    else
      iub_ = iub;
    resid_.clear();
    alam_.clear();
    for (size_t k = 0; k < eqns.size(); ++k) {
      const Eqn& e = eqns[k];
      const int64_t h = host_of(e.host, k);
      edesc_.replace(static_cast<size_t>(h - 1) * 65, std::min<size_t>(65, e.desc.size()),
                     e.desc.substr(0, 65));
      ieusr_.push_back(h);
      resid_.push_back(e.resid);
      alam_.push_back(e.alam);
    }
    const int64_t nlb = static_cast<int64_t>(ilb_.size()), nub = static_cast<int64_t>(iub_.size());
    const int64_t ncon = m + nlb + nub;
    resid_.resize(static_cast<size_t>(ncon), 0.0);
    alam_.resize(static_cast<size_t>(ncon + 2), 0.0);
    for (const auto& [k, v] : alam_at) alam_[static_cast<size_t>(k - 1)] = v;
    uomfac_.assign(static_cast<size_t>(n + 1), 1.0);
    iuom_.assign(static_cast<size_t>(n + 1), 0);
    iuomt_.assign(static_cast<size_t>(n), 1);
    for (const auto& [k, code] : iuom_at) iuom_[static_cast<size_t>(k - 1)] = code;
    for (const auto& [k, f] : uomfac_at) uomfac_[static_cast<size_t>(k - 1)] = f;

    qor::reports::ReportArgs a;
    a.n = n;
    a.m = m;
    a.nlb = nlb;
    a.nub = nub;
    a.ncon = ncon;
    a.ilb = qor::Vec<const int64_t>(ilb_.data());
    a.iub = qor::Vec<const int64_t>(iub_.data());
    a.bl = qor::Vec<const double>(bl_.data());
    a.bu = qor::Vec<const double>(bu_.data());
    a.x = qor::Vec<const double>(x_.data());
    a.fobj = fobj;
    a.resid = qor::Vec<const double>(resid_.data());
    a.alam = qor::Vec<const double>(alam_.data());
    a.nactp = static_cast<int64_t>(iactp.size());
    a.iactp = qor::Vec<const int64_t>(iactp.data());
    a.iter = iter;
    a.iprint = iprint;
    a.bndtyp = qor::CTextArray(bndtyp_.data(), 1);
    a.xscale = qor::Vec<const double>(xscale_.data());
    a.xdesc = qor::CTextArray(xdesc_.data(), 30);
    a.edesc = qor::CTextArray(edesc_.data(), 65);
    a.prbtyp = qor::CTextArray(prbtyp_.data(), 1);
    a.spctyp = qor::CTextArray(spctyp_.data(), 1);
    a.xlb = qor::Vec<const double>(xlb_.data());
    a.xub = qor::Vec<const double>(xub_.data());
    a.stepb = qor::Vec<const double>(stepb_.data());
    a.xbase = qor::Vec<const double>(xbase_.data());
    a.xlast = qor::Vec<const double>(xlast_.data());
    a.ivusr = qor::Vec<const int64_t>(ivusr_.data());
    a.ieusr = qor::Vec<const int64_t>(ieusr_.data());
    a.uomfac = qor::Vec<const double>(uomfac_.data());
    a.iuom = qor::Vec<const int64_t>(iuom_.data());
    a.iuomt = qor::Vec<const int64_t>(iuomt_.data());
    a.exe = exe;
    return a;
  }

  std::vector<Var> vars;
  std::vector<Eqn> eqns;
  std::vector<int64_t> ilb, iub;    // empty: one entry per variable
  std::vector<int64_t> iactp;
  std::vector<std::pair<int64_t, double>> alam_at;   // ALAM entries beyond the equations
  std::vector<std::pair<int64_t, int64_t>> iuom_at;  // display unit codes (N+1: objective)
  std::vector<std::pair<int64_t, double>> uomfac_at;
  double fobj = 0.0;
  int64_t iter = 1, iprint = 1, exe = 0;

 private:
  std::string bndtyp_, prbtyp_, spctyp_, xdesc_, edesc_;
  std::vector<double> x_, xscale_, xlast_, xlb_, xub_, stepb_, xbase_, bl_, bu_, resid_, alam_;
  std::vector<double> uomfac_;
  std::vector<int64_t> ivusr_, ieusr_, ilb_, iub_, iuom_, iuomt_;
  std::vector<std::pair<int64_t, int64_t>> uom_entries_;
  QORCAS_block saved_cas_{};
  QORFIX_block saved_fix_{};
  QORBIG_block saved_big_{};
  int64_t saved_nslk_ = 0;
  QOR_QOROB1_block saved_ob1_{};
};

// `s` blank-padded (or cut) to n characters.
inline std::string padded(const std::string& s, size_t n) {
  std::string r = s.substr(0, n);
  r.resize(n, ' ');
  return r;
}

}  // namespace reports_test

#endif
