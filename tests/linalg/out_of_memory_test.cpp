// Out of memory in the entries of the basis linear algebra: each allocation
// of a call is made to fail in turn.  The call returns the status its
// callers treat as failure (LUAFTS IFAIL -126, LINSYS INFO48(1) -5 or G
// negative, UPDTLU IFAIL -151; DEPANALYSIS has none and leaves its lists
// empty), with one line naming it on unit 20 when its own code ran out; the
// pool blocks are back in the pool, the message buffer is free, and the
// next call, unarmed, writes what a call that never failed writes.  The
// sanitizer build checks that nothing leaks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dep_fixture.h"
#include "la05_fixture.h"
#include "linsys_fixture.h"
#include "luafts_fixture.h"
#include "platform/host_services.h"
#include "support/armed_call.h"

namespace {

constexpr int64_t kEnough = 100000;  // more allocations than any call here makes

using Lines = std::vector<std::string>;

using qor::test::Armed;
using qor::test::run_armed;

bool names(const Armed& r, const std::string& routine) {
  return r.unit20.find(routine + ": out of memory") != std::string::npos;
}

bool has_line(const Lines& lines, const std::string& s) {
  return std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
           return l.find(s) != std::string::npos;
         }) != lines.end();
}

// Fails each allocation of `call` in turn, each time after `prepare`;
// `check` looks at what the failed call left, and the next call, prepared
// again and unarmed, is handed to `again`.  Returns the number of
// allocations the call makes.
template <class Prepare, class Call, class Check, class Again>
int64_t fail_each_allocation(Prepare&& prepare, Call&& call, Check&& check, Again&& again) {
  int64_t k = 1;
  for (; k < kEnough; ++k) {
    SCOPED_TRACE("allocation " + std::to_string(k));
    prepare();
    const Armed r = run_armed(k, call);
    if (!r.fired) break;
    check(r);
    prepare();
    call();
    again();
  }
  return k - 1;
}

// A fixture of message channels whose console and solver report start
// empty again at reset_channels().
template <class Channels>
class FreshChannels : public Channels {
 protected:
  void reset_channels() {
    for (int64_t u : {Channels::kStd, Channels::kOut}) {
      qor::io::close(u);
      ASSERT_EQ(qor::io::open(u, {.name = this->file_of(u), .status = qor::io::Status::Replace}),
                0);
    }
  }
};

// ---- DEPANALYSIS ----------------------------------------------------------------

using dep_test::DepCall;

class DependencyOutOfMemory : public FreshChannels<dep_test::DependencyReport> {};

// Each allocation of the report on a singular basis at LU print level 1
// (groups listed, lists filled), the pool's own for the two blocks among them.
TEST_F(DependencyOutOfMemory, EachAllocationOfTheReport) {
  QORPRT.LUPRT = 1;
  const dep_test::Basis b = dep_test::two_dependent_equations();
  DepCall reference(b, 100, "NBOP");
  reference();
  const Lines want_out = records(kOut), want_std = records(kStd);
  ASSERT_TRUE(has_line(want_out, "Dependent variable set #"));
  ASSERT_NE(reference.idepv[0], 0);
  const int64_t pool = qor::host::plex_words_in_use();

  const std::vector<int64_t> empty = [] {
    std::vector<int64_t> v(101, 0);
    v.back() = -7;
    return v;
  }();
  std::optional<DepCall> call;
  const int64_t made = fail_each_allocation(
      [&] {
        reset_channels();
        call.emplace(b, 100, "NBOP");
      },
      [&] { (*call)(); },
      [&](const Armed& r) {
        EXPECT_EQ(qor::host::plex_words_in_use(), pool) << "pool blocks not returned";
        EXPECT_TRUE(buffer_is_free());
        // Cut short by its own guard or by an analysis without memory: no list.
        if (names(r, "DEPANALYSIS") ||
            has_line(records(kOut), "analysis of this basis was stopped")) {
          EXPECT_EQ(call->idepv, empty);
          EXPECT_EQ(call->idepo, empty);
          EXPECT_EQ(call->idepe, empty);
        }
      },
      [&] {
        EXPECT_EQ(records(kOut), want_out);
        EXPECT_EQ(records(kStd), want_std);
        EXPECT_EQ(call->idepv, reference.idepv);
        EXPECT_EQ(call->idepe, reference.idepe);
      });
  EXPECT_GT(made, 0) << "the report allocated nothing";
}

// ---- LUAFTS ------------------------------------------------------------------------

using luafts_test::Arrays;
using luafts_test::Problem;

// One LUAFTS call with all its storage made beforehand.
struct LuaftsCall {
  const Problem* p;
  Arrays a;
  std::vector<int64_t> list, ilb = {0}, iub = {0};
  int64_t m, mlr, nact = 0, iter = 0, mxdep = 100, jobf, isave = 0, ifail = 0;

  LuaftsCall(const Problem& problem, const Arrays& arrays, std::vector<int64_t> basis, bool lanal,
             int64_t job)
      : p(&problem), a(arrays), list(std::move(basis)), m(problem.m), mlr(problem.mlr()),
        jobf(job) {
    a.lanal = qor::logical(lanal);
  }
  void operator()() {
    LUAFTS(&a.nqp, &m, &mlr, ilb.data(), iub.data(), &nact, list.data(), a.ibsav.data(), &a.la,
           &a.ne, p->jcol.data(), p->jrow.data(), p->jac.data(), &a.lkeep, a.jcn.data(),
           a.irn.data(), a.a48.data(), a.keep.data(), a.iw48.data(), a.w48.data(), &jobf, a.cntl,
           a.icntl, a.info, a.rinfo, &isave, &a.lustat, &ifail, &a.lanal, &iter, a.prbtyp.data(),
           a.spctyp.data(), a.xdesc.data(), a.edesc.data(), a.ivusr.data(), a.ivusr.data(),
           a.x.data(), a.xscale.data(), &a.ndep, a.idepv.data(), a.idepo.data(), a.idepe.data(),
           &mxdep, 1, 1, 8, 8);
  }
};

class LuaftsOutOfMemory : public luafts_test::LuTest {};

// Each allocation of a factorisation of the singular basis, on the analysis
// path and on the refactorisation path (fast, then normal), with the
// statistics and the dependency report.
TEST_F(LuaftsOutOfMemory, EachAllocationOfAFactorisation) {
  QORPRT.LUPRT = 1;
  QORPRT.LUSING = 1;
  const Problem p = luafts_test::rank_problem(2.0);  // singular with the list {1, 2, -3}
  const std::vector<int64_t> list = {1, 2, -3};
  Arrays analysed(3, 80, 3);
  {
    LuaftsCall first(p, analysed, list, true, 1);
    first();
    ASSERT_EQ(first.ifail, 0);
    analysed = first.a;
  }
  struct Path {
    const char* name;
    bool lanal;
    int64_t jobf;
  };
  const Path paths[] = {{"analysis", true, 1}, {"fast refactorisation", false, 2},
                        {"normal refactorisation", false, 1}};
  for (const Path& path : paths) {
    SCOPED_TRACE(path.name);
    const int64_t luwuse = QORPRT.LUWUSE;
    reset_channels();
    LuaftsCall reference(p, analysed, list, path.lanal, path.jobf);
    reference();
    ASSERT_EQ(reference.ifail, 0);
    ASSERT_EQ(QORPRT.LUSNGF, -1);
    const Lines want_out = lines(kOut), want_std = lines(kStd);
    const int64_t pool = qor::host::plex_words_in_use();

    std::optional<LuaftsCall> call;
    const int64_t made = fail_each_allocation(
        [&] {
          reset_channels();
          QORPRT.LUWUSE = luwuse;
          call.emplace(p, analysed, list, path.lanal, path.jobf);
        },
        [&] { (*call)(); },
        [&](const Armed& r) {
          // A failure the sparse layer reports (-5) becomes an analysis or a
          // factorisation failure; the dependency report keeps its own.
          const int64_t ifail = call->ifail;
          EXPECT_TRUE(ifail == 0 || ifail == -116 || ifail == -126) << ifail;
          if (names(r, "LUAFTS")) {
            EXPECT_EQ(ifail, -126);
          }
          EXPECT_EQ(qor::host::plex_words_in_use(), pool) << "pool blocks not returned";
          EXPECT_TRUE(buffer_is_free());
        },
        [&] {
          EXPECT_EQ(call->ifail, 0);
          EXPECT_EQ(lines(kOut), want_out);
          EXPECT_EQ(lines(kStd), want_std);
        });
    EXPECT_GT(made, 0) << "the factorisation allocated nothing";
  }
}

// ---- LINSYS and UPDTLU -------------------------------------------------------------

using linsys_test::BasisSolves;
using linsys_test::Reals;

class BasisOutOfMemory : public FreshChannels<BasisSolves> {};

// LINSYS in the three modes on update factors that refuse (G negative) and
// on factors that cannot be solved with: the failure stays visible to the
// caller whichever allocation fails, and the next call writes the same box.
TEST_F(BasisOutOfMemory, EachAllocationOfALinsysFailure) {
  struct Case {
    const char* name;
    int64_t mode;
    bool factors;  // the factors fail (else G is negative)
  };
  const Case cases[] = {{"reduced gradient, update factors", 1, false},
                        {"search direction, update factors", 2, false},
                        {"independent bases, factors", 3, true}};
  const std::vector<int64_t> keep0 = keep;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int64_t mode = c.mode, nrig = 1, qpmode = 0;
    Reals xsol(linsys_test::kN);
    auto call = [&] {
      LINSYS(&n, &la, nullptr, irn.data(), keep.data(), a48.data(), rhs.data(), iw48.data(),
             w48.data(), cntl.data(), icntl.data(), &jobc, err48.data(), info48.data(), &mode,
             xsol.data(), &ia, ind.data(), ip.data(), a05.data(), iw05.data(), w05.data(), &g,
             &nrig, &qpmode, icol.data(), iperm.data());
    };
    auto prepare = [&] {
      reset_channels();
      keep = keep0;
      if (c.factors) keep[0] += 1;
      g = c.factors ? 1.0 : -6.0;
      std::fill(info48.begin(), info48.end(), 0);
      rhs = {1, 2, 3, 4, 5, 6};
    };
    prepare();
    call();
    const Lines want_out = records(kOut), want_std = records(kStd);
    ASSERT_FALSE(want_out.empty());

    const int64_t made = fail_each_allocation(
        prepare, call,
        [&](const Armed&) {
          EXPECT_TRUE(info48[0] != 0 || g < 0.0) << "the failure is lost";
          EXPECT_TRUE(buffer_is_free());
        },
        [&] {
          EXPECT_EQ(records(kOut), want_out);
          EXPECT_EQ(records(kStd), want_std);
        });
    EXPECT_GT(made, 0) << "the box allocated nothing";
  }
}

// UPDTLU with update storage too small for the replacement and no growing
// (IFAIL -152 and its box): out of memory anywhere in it still ends in a
// failure status.
TEST_F(BasisOutOfMemory, EachAllocationOfAnUpdtluFailure) {
  const la05_test::NoGrowth no_growth;
  int64_t kadd = linsys_test::lower(1), mcol = 0, flag = 0, ifail = 0;
  const double upiv = qor::la05::kQpPivotRatio, eps10 = 1e-10;
  int64_t qpmode = 0;
  Reals xsol(linsys_test::kN);
  auto prepare = [&] {
    reset_channels();
    reset_update(linsys_test::kN);  // room for the identity only
    std::fill(anew.begin(), anew.end(), 0.0);
    g = 1.0;
    ifail = 0;
  };
  auto call = [&] {
    UPDTLU(&m, &mlr, ilb.data(), iub.data(), &nact, &kadd, iact.data(), ibsav.data(), &n, &la,
           nullptr, irn.data(), keep.data(), a48.data(), rhs.data(), iw48.data(), w48.data(),
           cntl.data(), icntl.data(), &jobc, err48.data(), info48.data(), xsol.data(), &ia,
           ind.data(), ip.data(), a05.data(), iw05.data(), w05.data(), &g, &upiv, anew.data(),
           &eps10, &QPCNTS.NRIG, &qpmode, icol.data(), iperm.data(), &mcol, &flag, &ifail, &nlb,
           &nub, xdesc.data(), edesc.data(), ivusr.data(), ieusr.data(), linsys_test::kXdescLen,
           linsys_test::kEdescLen);
  };
  prepare();
  call();
  ASSERT_EQ(ifail, -152);
  const Lines want_out = records(kOut), want_std = records(kStd);

  const int64_t made = fail_each_allocation(
      prepare, call,
      [&](const Armed& r) {
        EXPECT_TRUE(ifail == -152 || ifail == -151) << ifail;
        if (names(r, "UPDTLU")) {
          EXPECT_EQ(ifail, -151);
        }
        EXPECT_EQ(nact, linsys_test::kM) << "nothing replaced";
        EXPECT_TRUE(buffer_is_free());
      },
      [&] {
        EXPECT_EQ(ifail, -152);
        EXPECT_EQ(records(kOut), want_out);
        EXPECT_EQ(records(kStd), want_std);
      });
  EXPECT_GT(made, 0) << "the box allocated nothing";
}

}  // namespace
