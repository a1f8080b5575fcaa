// The host of whole solves: arrays, the first basis, the answers to the
// driver's requests.
#include "sqp/sqp_host.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

#include "common/data_blocks.h"
#include "qor/blocks.h"
#include "qor/sparse.h"
#include "sqp/free_variables.h"
#include "sqp/sqp_driver.h"

namespace qor_test {

namespace {
size_t z(int64_t i) { return static_cast<size_t>(i); }
}  // namespace

void host_run_settings() {
  OPTCRP.ICREEP = 0;
  OPTCRP.CITR = 0;
  OPTCRP.STEP0 = 1.0;
  QORPM3.NU1 = 10;
  QORPM3.NU2 = 10;
  OPTP13.LA = 0;
  OPTP13.IA = 0;
  OPTCNV.ACCOBJ = 1e-10;
  OPTCNV.ACCRES = 1e-10;
  OPTCNV.ICONV = 2;
}

TestProblem two_variable(std::string name, std::vector<double> x0,
                         std::function<double(const double*)> f,
                         std::function<void(const double*, double*)> g,
                         std::function<void(const double*, double*)> c,
                         std::function<void(const double*, double*)> jac,
                         std::vector<std::vector<int64_t>> rows) {
  TestProblem p;
  p.name = std::move(name);
  p.n = 2;
  p.m = static_cast<int64_t>(rows.size());
  p.x0 = std::move(x0);
  p.lower = {-10.0, -10.0};
  p.upper = {10.0, 10.0};
  set_pattern(p, rows);
  p.objective = std::move(f);
  p.gradient = std::move(g);
  p.residuals = std::move(c);
  p.jacobian = std::move(jac);
  return p;
}

SqpHost::SqpHost(const TestProblem& p) : p_(p) {
  n = p.n;
  m = p.m;
  nlb = p.n;
  nub = p.n;
  nobj = p.n;
  const int64_t nz = p.nnz();
  // The host moves a start value that lies outside its bounds onto them.
  x = p.x0;
  for (int64_t j = 0; j < n; ++j) x[z(j)] = std::clamp(x[z(j)], p.lower[z(j)], p.upper[z(j)]);
  x.push_back(0.0);
  bl = p.lower;
  bu = p.upper;
  bl.push_back(0.0);
  bu.push_back(0.0);
  // Entry NLB+1 (NUB+1) takes the QP slack's bound during a QP step.
  ilb.resize(z(n + 1));
  std::iota(ilb.begin(), ilb.end(), 1);
  iub = ilb;
  bndtyp = std::string(z(n), 'D');
  prbtyp = std::string(z(n + 1), 'O');
  spctyp = std::string(z(n + 1), 'O');
  gobj.assign(z(n + 1), 0.0);
  resid.assign(z(m + nlb + nub + 2), 0.0);
  alam.assign(z(m + nlb + nub + 2), 0.0);
  ljac = nz + m;
  jac.assign(z(std::max<int64_t>(ljac, 1)), 0.0);
  jcol.assign(z(std::max<int64_t>(ljac, 1)), 0);
  jrow.assign(z(m + 1), 0);
  for (int64_t i = 0; i <= m; ++i) jrow[z(i)] = p.jac_start[z(i)] + 1;
  for (int64_t k = 0; k < nz; ++k) jcol[z(k)] = p.jac_col[z(k)] + 1;
  iobj.resize(z(n));
  std::iota(iobj.begin(), iobj.end(), 1);
  idh = std::max<int64_t>(n + 1 - m, 1);
  // Descriptions "x<j>" and "c<i>" padded to their lengths.
  auto described = [](char c, int64_t k, size_t len) {
    std::string d(1, c);
    d += std::to_string(k);
    d.resize(len, ' ');
    return d;
  };
  xdesc.clear();
  for (int64_t j = 1; j <= n + 1; ++j) xdesc += described('x', j, 30);
  edesc.clear();
  for (int64_t i = 1; i <= std::max<int64_t>(m, 1); ++i) edesc += described('c', i, 65);
  xname = std::string(z(65 * (n + 1)), ' ');
  bndflg = std::string(z(nlb + nub + 2), ' ');
  xlb = p.lower;
  xub = p.upper;
  stepb.assign(z(n + 1), 0.0);
  xbase = x;
  xlast.assign(z(n + 1), 0.0);
  ivusr.resize(z(n + 1));
  std::iota(ivusr.begin(), ivusr.end(), 1);
  ieusr.resize(z(std::max<int64_t>(m, 1)));
  std::iota(ieusr.begin(), ieusr.end(), 1);
  fixflg = std::string(z(n + 1), ' ');
  blorg.assign(z(n + 1), 0.0);
  buorg.assign(z(n + 1), 0.0);
  uomfac.assign(z(n + 1), 1.0);
  iuom.assign(z(n + 1), 0);
  iuomt.assign(z(n + 1), 0);

  // Room for the factors, then the work arrays as long as the driver needs.
  OPTP13.LA = std::max<int64_t>(OPTP13.LA, 20 * (nz + n) + 2000);
  OPTP13.IA = std::max<int64_t>(OPTP13.IA, 20 * (nz + n) + 2000);
  qor::sqp::WorkPartition part;
  const int64_t nu1 = QORFIX.NODOF == 1 ? 0 : QORPM3.NU1;
  qor::sqp::cut_work_arrays(n, m, nlb, nub, nu1, QORPM3.NU2, idh, OPTP13.LA, OPTP13.IA,
                            USESPEXE() == 1, part);
  lw = part.lw_need;
  liw = part.liw_need;
  w.assign(z(lw), 0.0);
  iw.assign(z(liw), 0);
  for (int64_t j = 1; j <= n; ++j) w[z(j - 1)] = 1.0;
  const int64_t mode = 1;
  SCALE(&n, x.data(), w.data(), &mode);
  w[z(n)] = 1.0;
  start_diagonal();
  choose_free_variables();
}

// The free variables complete the basis with their unit rows (IZ holds
// M+j for each); a square system keeps the one placeholder.
void SqpHost::choose_free_variables() {
  iz.clear();
  for (int64_t j : free_variables(p_, x)) iz.push_back(m + j + 1);
  iz.resize(z(std::max<int64_t>(n - m, 1)), m + 1);
}

// The start diagonal by the search mode, in W from 8*(N+1)+1: 1e-6
// (mode 0), 1 (mode 1), the Search Parameter (2), max(1e-6 times it, 1e-9)
// (3); in modes 2 and 3 an objective variable takes |HOBJ| XSCALE^2 raised
// to 1e-6, and no Hessian diagonal of the objective is known here: 1e-6.
void SqpHost::start_diagonal() {
  const int64_t mode = OPTSRM.ISTEP;
  const double h = mode == 0   ? 1e-6
                   : mode == 1 ? 1.0
                   : mode == 2 ? QORHES.HESVAL
                               : std::max(1e-6 * QORHES.HESVAL, 1e-9);
  double* hdiag = w.data() + 8 * (n + 1);
  for (int64_t i = 0; i <= n; ++i) hdiag[i] = h;
  if (mode == 2 || mode == 3)
    for (int64_t j : iobj) hdiag[j - 1] = 1e-6;
}

void SqpHost::residuals() {
  ++residual_evaluations;
  if (m > 0) p_.residuals(x.data(), resid.data());
  fobj = p_.objective(x.data());
}

// Jacobian values and the gradient scaled by XSCALE, X in host units.
void SqpHost::derivatives() {
  ++jacobian_evaluations;
  if (m > 0) p_.jacobian(x.data(), jac.data());
  p_.gradient(x.data(), gobj.data());
  for (int64_t j : iobj) gobj[z(j - 1)] *= xscale(j);
}

bool SqpHost::answer() {
  const int64_t request = iflag;
  switch (request) {
    case -10:
      residuals();
      derivatives();
      iflag = 2;
      break;
    case -15:
      residuals();
      iflag = 2;
      break;
    case -20:
      derivatives();
      iflag = 4;
      break;
    case -25:
      residuals();
      iflag = 5;
      break;
    case -30:
      ++diagonal_requests;
      start_diagonal();
      iflag = 6;
      break;
    default: return false;
  }
  requests.push_back(request);
  if (on_request) on_request(request);
  return true;
}

void SqpHost::solve(int64_t max_calls) {
  iflag = 1;
  info = 0;
  for (int64_t k = 0; k < max_calls; ++k) {
    call();
    if (!answer()) return;
  }
}

double SqpHost::max_violation() const {
  std::vector<double> c(z(std::max<int64_t>(m, 1)), 0.0);
  if (m > 0) p_.residuals(x.data(), c.data());
  double v = 0;
  for (int64_t i = 0; i < m; ++i) v = std::max(v, std::abs(c[z(i)]));
  for (int64_t j = 0; j < n; ++j) {
    if (p_.lower[z(j)] > -kInfBound) v = std::max(v, p_.lower[z(j)] - x[z(j)]);
    if (p_.upper[z(j)] < kInfBound) v = std::max(v, x[z(j)] - p_.upper[z(j)]);
  }
  return v;
}

}  // namespace qor_test
