// The blocks of the solution report that the driver writes itself: the
// problem summary, the filter parameters, the inactive-unit list, the
// iteration box, the objective and merit lines with their change table,
// the iteration status, the unit nonlinearity ratios and the final lines.
// Every block is composed in the message buffer and sent to its channels
// in one piece.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "common/data_blocks.h"
#include "platform/edit.h"
#include "platform/ftext.h"
#include "qor/blocks.h"
#include "qor/files.h"
#include "qor/strings.h"
#include "qp/report_lines.h"
#include "reports/report_driver.h"

namespace qor::reports {
namespace {

using qp::ReportLines;

// Name tables of the summary; a value outside them shows its own mark.
constexpr CText kCaseNames[] = {lit("   RECONCILE"), lit("    OPTIMIZE"), lit("   PARAMETER"),
                                lit("    SIMULATE")};
constexpr CText kSearchModes[] = {lit("  AGGRESSIVE"), lit("      NORMAL"), lit("    ADVANCED"),
                                  lit("      SCALED")};

// Both name tables are indexed from 0, so a case of 1 gives OPTIMIZE and a case of 4 gives the
// mark the caller passed. Every entry and both marks are 12 characters wide, which keeps the right
// edge of the summary straight; a new entry has to keep that width.
CText named(const CText (&table)[4], int64_t k, CText unknown) {
  return k >= 0 && k <= 3 ? table[k] : unknown;
}

bool rpt_on() { return OPTRPF.RPTFILE == 1; }

}  // namespace

// Picks one of two complete channel lists and joins nothing, so the second argument must repeat
// the channels of the first.
CText with_rpt(CText channels, CText channels_and_rpt) {
  return rpt_on() ? channels_and_rpt : channels;
}

// Positions count from 1. A blank at the starting position, or a start past the end, gives an
// empty text; with no blank at all the result runs to the end. The length test has to stay ahead
// of the character test, which would otherwise look one past the text.
CText up_to_blank(CText text, int64_t from) {
  int64_t to = from;
  while (to <= text.len() && text.ch(to) != ' ') ++to;
  return text.sub(from, to - 1);
}

// Writes the name through the caller's view and returns its length, which the driver uses to cut
// off the padding.
int64_t model_name(Text name) {
  // XTRACT gets a local copy because its arguments are not const and PRBNAM is shared with the
  // template report.
  char path[sizeof QORNAM.PRBNAM];
  std::memcpy(path, QORNAM.PRBNAM, sizeof path);
  int64_t ipos = 0, istat = 0;
  XTRACT(path, &ipos, &istat, sizeof path);
  const CText all(path, sizeof path);
  // The name starts one character after ipos: with ipos = 5 it is read from character 6 up to the
  // next blank. The clamp limits the start to 1 through the length plus 1, and that last value
  // yields an empty name.
  const CText part = up_to_blank(all, std::clamp<int64_t>(ipos, 0, all.len()) + 1);
  name = part;
  return part.len();
}

// The driver calls this once for ACT,OUT and again for RPT when the report file is on. Labels and
// values add up to 51 characters after the indent in each row: 41 + 10 for the numbers, 39 + 12
// for the names. A changed label must keep its width.
void problem_summary(const ReportCall& c, CText model, CText time, CText date, CText channels) {
  ReportLines r(channels);
  r.blank(2);
  r.fmt().x(15).a("Model or plant name                    ").aw(model, 12);
  r.fmt().x(15).a("Solution case                          ")
      .a(named(kCaseNames, QORCAS.ICASE, lit("      ?CASE?")));
  const struct {
    const char* label;  // 41 characters
    int64_t value;
  } counts[] = {
      {"Number of variables                      ", c.n},
      {"Number of equality constraints           ", c.m},
      {"Number of fixed variables                ", QORFIX.NFIX},
      {"Actual degrees of freedom                ", c.n - c.m - QORFIX.NFIX},
      {"Number of lower bounded variables        ", c.nlb},
      {"Number of upper bounded variables        ", c.nub},
      {"Total number of constraints              ", c.ncon},
      {"Maximum number of iterations             ", c.maxit},
      {"Printing frequency                       ", c.iprint},
  };
  for (const auto& k : counts) r.fmt().x(15).a(k.label).i(k.value, 10);
  r.fmt().x(15).a("Objective function tolerance             ").d(c.accobj, 10, 1, 1);
  r.fmt().x(15).a("Residual convergence tolerance           ").d(c.accres, 10, 1, 1);
  r.fmt().x(15).a("Derivative perturbation size             ").d(c.eps, 10, 1, 1);
  r.fmt().x(15).a("Solution mode                          ")
      .a(named(kSearchModes, OPTSRM.ISTEP, lit("      ?MODE?")));
  r.fmt().x(15).a("Maximum number of models                 ").i(qor::NU, 10);
  r.fmt().x(15).a("Maximum number of soft bounds            ").i(qor::kMaxSoftBounds, 10);
  r.fmt().x(15).a("Time of run                              ").x(2).aw(time, 8);
  r.fmt().x(15).a("Date of run                            ").x(1).aw(date, 11);
  r.blank(2);
  r.send();
}

void filter_parameters(CText channels) {
  const struct {
    const char* label;  // 40 characters
    double value;
  } words[] = {
      {"     GAMMAT                             ", QORFLTR.GAMMAT},
      {"     GAMMAF                             ", QORFLTR.GAMMAF},
      {"     DELTA                              ", QORFLTR.DELTA},
      {"     STHETA                             ", QORFLTR.STHETA},
      {"     SPHI                               ", QORFLTR.SPHI},
      {"     ETAPHI                             ", QORFLTR.ETAPHI},
      {"     MAXVLN                             ", QORFLTR.MAXVLN},
      {"     MINVLN                             ", QORFLTR.MINVLN},
  };
  ReportLines r(channels);
  r.blank(2);
  r.fmt().x(15).a("Filter Method Parameters:");
  for (const auto& w : words) r.fmt().x(15).a(w.label).d(w.value, 10, 1, 1);
  r.blank(2);
  r.send();
}

// modact holds one character per unit in the order of UNAME, with '*' marking an inactive one, so
// it must have at least nord characters.
void inactive_models(const char* modact, CText channels) {
  ReportLines r(channels);
  r.text(" ");
  r.blank();
  r.fmt().x(31).a("Inactive Models");
  r.fmt().x(31).a("===============");
  r.blank();

  const int64_t nord = std::clamp<int64_t>(QORMDL.NORD, 0, qor::NU);
  // The longest name is taken over active units too, so the layout does not depend on which units
  // are inactive.
  int64_t lmax = 1;
  for (int64_t i = 0; i < nord; ++i)
    lmax = std::max(lmax, QOR_STRLEN(QORMDL.UNAME[i], sizeof QORMDL.UNAME[i]));

  // Names side by side in columns of lmax + 2 from column 5, or one a line
  // from column 1 when the longest is 13 characters or more.
  FixedText<80> buffer;
  bool any = false;
  int64_t k = 0;
  for (int64_t i = 0; i < nord; ++i) {
    if (modact[i] != '*') continue;
    any = true;
    const CText uname = ctext_of(QORMDL.UNAME[i]);
    if (lmax >= 13) {
      r.line() = uname;
      continue;
    }
    // With lmax = 12 the names start in columns 5, 19, 33, 47 and 61. The fifth ends at 73, above
    // 75 - 12 = 63, so the row is written. A name that still joins a row ends at column 77 at
    // most, inside the 80 characters of the buffer.
    const int64_t start = (lmax + 2) * k + 5, end = start + lmax;
    buffer.sub(start, end) = uname.sub(1, lmax);
    ++k;
    if (end > 75 - lmax) {
      r.line() = buffer.cview();
      // Without this, a shorter next row would still show names of the row before it.
      buffer = CText();
      k = 0;
    }
  }
  // Writes the last, partly filled row. k is 0 after a full row and in the one-a-line layout, so
  // no empty row is added.
  if (k != 0) r.line() = buffer.cview();
  // k cannot answer this, since it returns to 0 after each full row.
  if (!any) {
    r.fmt().x(10).a("All models are active.");
    r.blank();
  }
  r.send();
}

void iteration_box(int64_t iter, CText channels) {
  ReportLines r(channels);
  r.blank(2);
  r.fmt().x(31).a("+----------------+");
  r.fmt().x(31).a("| Iteration").i(iter, 5).a(" |");
  r.fmt().x(31).a("+----------------+");
  r.blank(2);
  r.send();
}

void objective_lines(const ReportCall& c) {
  ReportLines r(lit("OUT"));
  r.fmt().a("Objective Function                       =>  ").e(c.fshow, 11, 4, 1);
  // The merit line is left out at iteration 0, as it is in the change table.
  if (c.iter != 0) r.fmt().a("Merit Function                           =>  ").e(c.merit, 11, 4, 1);
  r.blank(2);
  r.send();
}

// The base objective is the one the driver stored at iteration 0, in the user's sense like fshow.
// With fshow = 120, fbase = 100 and objusr = 115 the two changes are 20 and 5. At iteration 1
// QORRPT has just set merbas and merlst to the merit, so both merit changes are zero.
void change_table(const ReportCall& c) {
  const bool first = c.iter == 0;
  ReportLines r(lit("ACT"));
  r.text(first ? std::string(45, ' ') : std::string(48, ' '));  // a line of blanks
  r.blank();
  r.fmt().x(first ? 49 : 48).a("      Change       Change from ");
  r.fmt()
      .a(first ? lit("                    Current Value    Base Value  ")
               : lit("                    Current Value    Base Value "))
      .a("    from Base    Last Iteration");
  r.fmt().a("                    =============  ============= ").a("  ============   ==============");
  fmt::Line obj = r.fmt();
  obj.a("Objective Function  ").e(c.fshow, 12, 5, 1).x(3).e(c.fbase, 12, 5, 1);
  if (first) {
    // The dashes stand in the middle of the two 12-character fields that later iterations fill
    // with differences.
    obj.x(8).a("----").x(11).a("----");
    r.blank();
  } else {
    obj.x(4).e(c.fshow - c.fbase, 12, 5, 1).x(3).e(c.fshow - c.objusr, 12, 5, 1);
    r.fmt()
        .a("Merit Function      ")
        .e(c.merit, 12, 5, 1)
        .x(3)
        .e(c.merbas, 12, 5, 1)
        .x(4)
        .e(c.merit - c.merbas, 12, 5, 1)
        .x(3)
        .e(c.merit - c.merlst, 12, 5, 1);
  }
  r.send();
}

// The feasibility and stationarity of the point that the convergence test
// measured, next to its two measures.
void solution_measures(ReportLines& r) {
  r.fmt().x(1).a("Feasibility convergence function        => ").d(QORCTR.FEASM, 12, 5, 1);
  r.fmt().x(1).a("Stationarity convergence function       => ").d(QORCTR.STATM, 12, 5, 1);
}

// Later tests override earlier ones, so the order matters: info = 1 shows Solved even when iter
// differs from itbest. The driver calls this before the report stages, so an abort by a host
// routine (info = 7) does not show here but in the final lines.
CText status_word(int64_t iter, int64_t itbest, int64_t info) {
  CText word = lit("    Normal");
  if (iter != itbest) word = lit("   Warning");
  if (info > 1) word = lit("     Error");
  if (info == 1) word = lit("    Solved");
  return word;
}

void iteration_status(const ReportCall& c) {
  const int64_t nfix = QORFIX.NFIX;
  // nactp is taken to include the equalities and the fixed variables. For n = 10, m = 4, nfix = 1
  // and nactp = 7 the rows show 5, 2 and 3, the third being the first less the second.
  const struct {
    const char* label;  // 43 characters
    int64_t value;
  } counts[] = {
      {"Degrees of freedom                      => ", c.n - c.m - nfix},
      {"Constrained variables                   => ", c.nactp - c.m - nfix},
      {"Current degrees of freedom              => ", c.n - c.nactp},
      {"Number of function evaluations          => ", c.nfeval},
      {"Number of Jacobian evaluations          => ", c.njeval},
  };
  ReportLines r(lit("ACT,OUT"));
  r.blank(2);
  r.fmt().x(1).a("Iteration status                        => ").x(2).aw(
      status_word(c.iter, c.itbest, *c.info), 10);
  for (const auto& k : counts) r.fmt().x(1).a(k.label).x(2).i(k.value, 10);
  r.fmt().x(1).a("Objective function convergence function => ").d(c.objm, 12, 5, 1);
  r.fmt().x(1).a("Residual  function convergence function => ").d(c.resm, 12, 5, 1);
  solution_measures(r);
  r.fmt().x(1).a("LU decomposition time (seconds)         => ").d(c.tlu, 12, 2, 1);
  r.fmt().x(1).a("Search direction time (seconds)         => ").d(c.tqp, 12, 2, 1);
  r.send();
}

void nonlinearity_ratios() {
  // The clamp bounds the loop and also the index nmod used for the objective's ratio at the end.
  const int64_t nmod = std::clamp<int64_t>(QORMDL.NMOD, 0, qor::NU);
  const double tol = QORNLT.NLRPRT;
  ReportLines r(lit("OUT"));
  r.blank(2);
  r.fmt().x(1).a("Model nonlinearity ratios =>");
  r.fmt().x(1).a("----------------------------");
  r.blank();
  int64_t near_one = 0;
  for (int64_t k = 1; k <= nmod; ++k) {
    const double ratio = OPTJAC.RATIO[k - 1];
    // A ratio that is not a number is listed, never counted as near 1.
    if (std::fabs(1.0 - ratio) <= tol) {
      ++near_one;
      continue;
    }
    // MODIDX gives the unit number, counted from 1, of the k-th ratio. A number outside the name
    // table leaves the name blank, but the ratio is still listed.
    const int64_t u = QORMDL.MODIDX[k - 1];
    const CText uname = u >= 1 && u <= qor::NU + 1 ? ctext_of(QORMDL.UNAME[u - 1]) : CText();
    r.fmt().x(1).aw(uname, 32).a(" = ").e(ratio, 12, 5, 1);
  }
  r.blank();
  // Reports the units the loop skipped, with the range it used: a tolerance of 0.1 prints 0.90 and
  // 1.10.
  r.fmt()
      .x(1)
      .a("Model nonlinearity ratios of ")
      .i(near_one, 5)
      .a(" model(s) ")
      .a("between ")
      .f(1.0 - tol, 6, 2)
      .a(" and ")
      .f(1.0 + tol, 6, 2);
  r.blank();
  // The objective's ratio sits right after those of the units: with nmod = 3 the units use indexes
  // 0 to 2 and the objective index 3.
  r.fmt().x(1).a("Objective function nonlinearity ratio    => ").e(OPTJAC.RATIO[nmod], 12, 5, 1);
  r.send();
}

// The driver calls this only for info above 0, so any value but 1 is an error return. It runs
// after the report stages and reads info afresh, so an abort there is reported as 7, even at an
// iteration that began with info = 0.
void final_lines(const ReportCall& c) {
  const int64_t info = *c.info;
  const auto closing = [&](CText channels) {
    ReportLines r(channels);
    r.blank();
    if (info == 1)
      r.fmt().x(1).a("Successful solution.");
    else
      r.fmt().x(1).a("Error return, [QOR] System Status Information = ").i(info, 3);
    r.send();
  };
  closing(lit("STD"));
  if (!rpt_on()) return;
  closing(lit("RPT"));
  ReportLines r(lit("RPT"));
  r.blank(2);
  r.fmt().x(1).a("Objective function convergence function => ").d(c.objm, 12, 5, 1);
  r.fmt().x(1).a("Residual  function convergence function => ").d(c.resm, 12, 5, 1);
  solution_measures(r);
  r.send();
}

}  // namespace qor::reports
