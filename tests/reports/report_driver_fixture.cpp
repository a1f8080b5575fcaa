// The fixture of report_driver_fixture.h.
#include "reports/report_driver_fixture.h"

#include <algorithm>
#include <cstring>

#include "qor/direct_calls.h"
#include "qor/settings.h"
#include "runtime/runtime_state.h"

namespace reports_test {
namespace {

// Lets a test run the solution report with its stage routines swapped for recorders. SetUp saves
// the shared blocks, gives them known values and installs the recorders in the report's state;
// Problem::call passes its fields to QORRPT, and each recorder that is reached appends to the one
// log behind stage_log(). Tests then compare that log and the lines read back from the units, and
// TearDown puts the blocks back.
std::string stage_name(const char* routine, int64_t stage) {
  return std::string(routine) + "(" + std::to_string(stage) + ")";
}

void record_pltrpt(const char* name, int64_t* istat, int64_t name_len) noexcept {
  stage_log().calls.push_back(stage_name("PLTRPT", *istat));
  // The name comes with a length, so exactly name_len characters are copied and no terminator is
  // looked for.
  stage_log().path.assign(name, static_cast<size_t>(name_len));
  *istat = 99;  // a copy: the report's stage word must not see it
}

void record_calcf(const int64_t*, const double*, double*, int64_t* icall) noexcept {
  StageLog& log = stage_log();
  log.calls.push_back(stage_name("CALCF", *icall));
  // alam is set only while Problem::call runs. Each CALCF call overwrites the value, so the last
  // one stays; the default problem gives 0.5.
  if (log.alam) log.first_multiplier = log.alam[0];
  // The entry is logged first, so an abort at stage 3 still shows as "CALCF(3)".
  if (log.calcf_abort_at != 0 && *icall == log.calcf_abort_at) *icall = -1;
}

void record_calcr(const int64_t*, const int64_t*, const int64_t*, const double*, double*,
                  const int64_t*, const int64_t*, const int64_t*, const int64_t*,
                  const int64_t*, const double*, const double*, int64_t* icall) noexcept {
  stage_log().calls.push_back(stage_name("CALCR", *icall));
}

void record_matsts() noexcept { stage_log().calls.push_back("MATSTS"); }

}  // namespace

// The recorders are plain functions with no context argument, so they reach the log through this
// single static object.
StageLog& stage_log() {
  static StageLog log;
  return log;
}

// Member order must match the brace list in SetUp, which fills the struct by position.
struct ReportTest::Saved {
  QORNAM_block nam;
  QORMDL_block mdl;
  QORFIX_block fix;
  QORCAS_block cas;
  OPTSRM_block srm;
  OPTRPF_block rpf;
  QORFLTR_block fltr;
  QOR_QOROB1_block ob1;
  QORBIG_block big;
  QORNLT_block nlt;
  OPTJAC_block jac;
  QORSPR_block spr;
  QORTIM_block tim;
  QORPTR_block ptr;
  QORINF_block inf;
};

// Constructor and destructor are defined here because unique_ptr<Saved> needs the complete type.
ReportTest::ReportTest() = default;
ReportTest::~ReportTest() = default;

void ReportTest::SetUp() {
  QOR_SETDEF();  // the month names and every setting at its default
  MessageChannels::SetUp();
  // Taken before the assignments below, so TearDown restores the values from before the test's own
  // setup.
  saved_ = std::make_unique<Saved>(Saved{QORNAM, QORMDL, QORFIX, QORCAS, OPTSRM, OPTRPF, QORFLTR,
                                         QOR_QOROB1, QORBIG, QORNLT, OPTJAC, QORSPR, QORTIM,
                                         QORPTR, QORINF});
  QORPM3.IPRINT = 1;
  set_path("PLANT1");
  QORFIX = {0, 0};
  QORCAS.ICASE = 1;
  OPTSRM.ISTEP = 1;
  OPTRPF.RPTFILE = 0;
  QORFLTR = {};
  QOR_QOROB1 = {};
  QOR_QOROB1.IOBSNS = 1;
  QORBIG = {1e20, 0.0};
  QORNLT = {1e-8, 0.01};
  set_units({});
  QORINF.JSTAT = 0;
  qor::clock::set_fixed_now(2024, 3, 5, 14, 3, 27, 0);
  qor::reports::reset_state();
  qor::reports::StageCalls& s = qor::reports::state().stages;
  // Installed after reset_state, so that the reset cannot undo them.
  s.pltrpt = record_pltrpt;
  s.calcf = record_calcf;
  s.calcr = record_calcr;
  s.matsts = record_matsts;
  stage_log() = StageLog{};
}

void ReportTest::TearDown() {
  qor::reports::reset_state();
  stage_log() = StageLog{};
  QORNAM = saved_->nam;
  QORMDL = saved_->mdl;
  QORFIX = saved_->fix;
  QORCAS = saved_->cas;
  OPTSRM = saved_->srm;
  OPTRPF = saved_->rpf;
  QORFLTR = saved_->fltr;
  QOR_QOROB1 = saved_->ob1;
  QORBIG = saved_->big;
  QORNLT = saved_->nlt;
  OPTJAC = saved_->jac;
  QORSPR = saved_->spr;
  QORTIM = saved_->tim;
  QORPTR = saved_->ptr;
  QORINF = saved_->inf;
  MessageChannels::TearDown();
}

// Scalars go by address, so whatever QORRPT writes to them can be read from the Problem
// afterwards. The closing 1, 30, 65, 1, 1, 1 are the element lengths of bndtyp, xdesc, edesc,
// prbtyp, spctyp and modact, in that order.
void ReportTest::Problem::call() {
  stage_log().alam = alam.data();
  QORRPT(&n, &m, &ncon, &nconn, &nlb, &nub, ilb.data(), iub.data(), x.data(), &fobj, resid.data(),
         iconn.data(), alam.data(), &nactp, iactp.data(), &objm, &resm, &itbest, &iter, &nxtrpt,
         &nfeval, &njeval, &info, &iprint, bl.data(), bu.data(), &maxit, &accres, &accobj, &eps,
         bndtyp.data(), xscale.data(), xdesc.data(), edesc.data(), &tlu, &tqp, &merit, &objusr,
         &merbas, &merlst, prbtyp.data(), spctyp.data(), xlb.data(), xub.data(), stepb.data(),
         xbase.data(), xlast.data(), ivusr.data(), ieusr.data(), modact.data(), uomfac.data(),
         iuom.data(), iuomt.data(), 1, 30, 65, 1, 1, 1);
  stage_log().alam = nullptr;
}

void ReportTest::set_units(const std::vector<std::string>& names) {
  QORMDL.NMOD = QORMDL.NORD = static_cast<int64_t>(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    QORMDL.MODIDX[i] = static_cast<int64_t>(i) + 1;
    std::memset(QORMDL.UNAME[i], ' ', sizeof QORMDL.UNAME[i]);
    // A longer name is cut to the field; a shorter one keeps the blanks set above.
    std::memcpy(QORMDL.UNAME[i], names[i].data(), std::min(names[i].size(), sizeof QORMDL.UNAME[i]));
    OPTJAC.RATIO[i] = 1.0;
  }
  // One entry past the units: three names set RATIO[0] to RATIO[3], an empty list just RATIO[0].
  OPTJAC.RATIO[names.size()] = 1.0;
}

void ReportTest::set_path(const std::string& path) {
  std::memset(QORNAM.PRBNAM, ' ', sizeof QORNAM.PRBNAM);
  std::memcpy(QORNAM.PRBNAM, path.data(), std::min(path.size(), sizeof QORNAM.PRBNAM));
  // The 1-based column of the first blank: "PLANT1" gives 7, "AB CD" gives 3.
  QORNAM.LPRBNM = static_cast<int64_t>(path.find(' ') == std::string::npos ? path.size() + 1
                                                                           : path.find(' ') + 1);
}

std::vector<std::string> ReportTest::lines(int64_t unit) const {
  std::vector<std::string> r = records(unit);
  // For an all-blank record find_last_not_of returns npos, and npos + 1 wraps to 0, leaving an
  // empty string.
  for (std::string& s : r) s.erase(s.find_last_not_of(' ') + 1);
  return r;
}

bool ReportTest::has_block(int64_t unit, const std::vector<std::string>& want) const {
  const std::vector<std::string> got = lines(unit);
  // An empty want matches when the unit has at least one line and fails when it has none.
  return std::search(got.begin(), got.end(), want.begin(), want.end()) != got.end();
}

bool ReportTest::has(int64_t unit, const std::string& line) const {
  const std::vector<std::string> got = lines(unit);
  // Whole lines are compared after trimming, so a line given with trailing blanks never matches.
  return std::find(got.begin(), got.end(), line) != got.end();
}

std::string ReportTest::dump(int64_t unit) const {
  std::string all;
  // The leading bar makes blanks at the start of a line visible.
  for (const std::string& s : lines(unit)) all += "|" + s + "\n";
  return all;
}

}  // namespace reports_test
