// The host of the solve entry for one problem (see solve_args.h).
#include "host/solve_args.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "qor/host.h"
#include "qor/ppd.h"
#include "qor/solve.h"

namespace qor_test {

namespace {
// Plays the host of the solver for one problem: it lays the problem out as the solve entry's
// argument arrays, sizes the workspaces, then calls the entry repeatedly and evaluates whatever
// each return asks for. The solver and the host share these arrays, so an answer is written in
// place and read by the next call. Workspaces must be sized before the first call.
size_t z(int64_t i) { return static_cast<size_t>(i); }
std::string blanks(int64_t k) { return std::string(z(k), ' '); }
}  // namespace

SolveArgs::SolveArgs(HostProblem prob, std::string path) : p(std::move(prob)) {
  n = p.n;
  m = p.m;
  nobj = static_cast<int64_t>(p.iobj.size());
  icase = p.icase;
  x = p.x0;
  xlb = p.xlb;
  xub = p.xub;
  iobj = p.iobj;
  if (iobj.empty()) iobj.push_back(0);  // an array of none still has an address
  // Row starts count from 1, with a final entry one past the last element: rows {1,2} and {1,2,3}
  // give jcol 1 2 1 2 3 and jrow 1 3 6.
  jrow.push_back(1);
  for (const auto& row : p.rows) {
    for (int64_t j : row) jcol.push_back(j);
    jrow.push_back(static_cast<int64_t>(jcol.size()) + 1);
  }
  nz = static_cast<int64_t>(jcol.size());
  // The m extra entries are room beyond the pattern, so nz is taken before the resize.
  jcol.resize(z(nz + m), 0);
  jac.assign(z(nz + m), 0.0);
  resid.assign(z(m + 2 * n), 0.0);
  fobj = p.objective(x.data());
  gobj.assign(z(n), 0.0);
  hobj.assign(z(n), 0.0);
  p.gradient(x.data(), gobj.data());
  p.hessian(x.data(), hobj.data());
  prbtyp = p.prb;
  spctyp = p.spc;
  for (int64_t j = 1; j <= n; ++j) ivusr.push_back(j);
  for (int64_t i = 1; i <= m; ++i) ieusr.push_back(i);
  xdesc = blanks(30 * n);
  edesc = blanks(65 * m);
  xname = blanks(65 * n);
  // "X<j>" over the first blanks of each name, the length kept.
  for (int64_t j = 0; j < n; ++j) {
    std::string name = "X";
    name += std::to_string(j + 1);
    xname.replace(z(65 * j), name.size(), name);
  }
  dirnam = std::move(path);
  nvaru.assign(2, 0), nequ.assign(2, 0), ivptr.assign(2, 0), ieptr.assign(2, 0),
      ijptr.assign(2, 0);
  // Two names of 32 characters each, 5 + 27 and 6 + 26, matching the length 32 passed in call().
  uname = std::string("TESTP") + blanks(27) + "OBJFCN" + blanks(26);
  // Entry N+1 of the unit factors and codes is the objective's.
  uomfac.assign(z(n + 1), 1.0);
  iuom.assign(z(n + 1), 0);
  iuomt.assign(z(n), 1);
  original_jcol.assign(jcol.begin(), jcol.begin() + nz);
  original_jrow = jrow;
}

void SolveArgs::size_workspaces() {
  int64_t unused = 0;
  QOR_ZVKSIZ(&n, &m, &nz, &unused, dirnam.data(), iparm.data(), &liw, &lrw, &lcw,
             static_cast<int64_t>(dirnam.size()));
  // Copies, so that PPDFIL cannot change n or nz. The lengths from the second sizing are the ones
  // allocated.
  int64_t na = n, nb = nz, mode = 1, ierr = 0;
  PPDFIL(&na, &nb, &mode, &ierr);
  QOR_ZVKSIZ(&n, &m, &nz, &unused, dirnam.data(), iparm.data(), &liw, &lrw, &lcw,
             static_cast<int64_t>(dirnam.size()));
  allocate(liw, lrw, lcw);
}

void SolveArgs::allocate(int64_t liw_, int64_t lrw_, int64_t lcw_) {
  liw = liw_, lrw = lrw_, lcw = lcw_;
  // At least one element keeps each address valid at length zero. Reassigning may move the
  // storage, so pointers into the old workspaces must be fetched again.
  iw.assign(z(std::max<int64_t>(liw, 1)), 0);
  rw.assign(z(std::max<int64_t>(lrw, 1)), 0.0);
  cw = blanks(std::max<int64_t>(lcw, 1));
}

void SolveArgs::call() {
  // The trailing numbers are the element lengths of the character arguments, in the order those
  // arguments appear; changing a string's width means changing its number here.
  QOR_ZVKINT(&n, &m, &nz, &nobj, &icase, &iwarm, x.data(), xlb.data(), xub.data(), iobj.data(),
             &fobj, gobj.data(), hobj.data(), jcol.data(), jrow.data(), resid.data(), jac.data(),
             prbtyp.data(), spctyp.data(), ivusr.data(), ieusr.data(), xdesc.data(),
             edesc.data(), xname.data(), dirnam.data(), &nmod, nvaru.data(), nequ.data(),
             ivptr.data(), ieptr.data(), ijptr.data(), uname.data(), &liw, &lrw, &lcw,
             iw.data(), rw.data(), cw.data(), iparm.data(), rparm.data(), uomfac.data(),
             iuom.data(), &ireq, &irqstp, &info, iuomt.data(), shrdir.data(), 1, 1, 30, 65, 65,
             static_cast<int64_t>(dirnam.size()), 32, 1, static_cast<int64_t>(shrdir.size()));
}

void SolveArgs::answer() {
  requests.push_back(ireq);
  // Only the nz pattern entries are compared, leaving the extra room out. Both flags stay false
  // once cleared, so one bad request marks the whole run.
  if (!std::equal(original_jrow.begin(), original_jrow.end(), jrow.begin()) ||
      !std::equal(original_jcol.begin(), original_jcol.end(), jcol.begin()))
    pattern_kept = false;
  for (double v : x)
    if (!std::isfinite(v)) x_finite = false;
  switch (ireq) {
    case 1: p.residuals(x.data(), resid.data()); break;
    case 9: p.jacobian(x.data(), jac.data()); break;
    case 11: fobj = p.objective(x.data()); break;
    case 12: p.gradient(x.data(), gobj.data()); break;
    case 13: p.hessian(x.data(), hobj.data()); break;
    // A request without an evaluation is still recorded, and the solver is simply called again.
    default: break;
  }
}

void SolveArgs::solve(const std::function<void()>& after_answer, int64_t cap) {
  start();
  // INFO 1 means another request. When the cap runs out INFO is still 1, which tells an unfinished
  // solve from an ended one. The requests list is not cleared here, so a second solve appends to
  // it.
  for (int64_t k = 0; k < cap; ++k) {
    call();
    if (info != 1) return;
    answer();
    if (after_answer) after_answer();
  }
}

}  // namespace qor_test
