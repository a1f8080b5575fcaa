// The variable, residual and decision-variable tables of the solution
// report.
//
// The variable table shows each variable with the bound entries of its own
// (BL and BU at the entry whose ILB or IUB names it): a bound farther than
// 1e15 from the value, or at a distance that is not a number, is not shown,
// and the mark "*" tells that the value lies within 1e-10 x XSCALE of a
// bound, shown or not.  The decision-variable table lists the variables the
// solution case decides; its changes are differences, so a display unit's
// offset does not enter them.
//
// The rows of a table collect in the message buffer, which goes out when it
// is full and after the last row: the same records in the same order as a
// row at a time, at a fortieth of the calls of the writer.  Under the
// executive a row's display conversion calls the host's unit routine, so
// there each row goes out before the next is converted and the host finds
// the buffer free, as it always did.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "common/data_blocks.h"
#include "platform/edit.h"
#include "platform/ftext.h"
#include "qp/report_lines.h"
#include "reports/report_tables.h"
#include "reports/table_rows.h"

namespace {

using qor::CText;
using qor::qp::ReportLines;
using qor::reports::ReportArgs;

constexpr double kHidden = 1e15;   // a larger gap is not shown
constexpr double kOnBound = 1e-10; // scaled gap of the mark
constexpr std::string_view kNoBound = "     ---    ";

bool shown(double gap) { return gap <= kHidden; }  // false for NaN too

// The end of a row of a table whose next row may call the host (above).
void end_row(ReportLines& out, const ReportArgs& a) {
  if (a.exe == 1) out.send();
}

// Whether variable i's letter gives it a lower (upper) bound in this table.
bool has_lower_letter(char ch) { return ch != 'N' && ch != 'U'; }
bool has_upper_letter(char ch) { return ch != 'N' && ch != 'L'; }

void variable_row(ReportLines& out, const ReportArgs& a, int64_t i,
                  const qor::reports::EntryIndex& lower, const qor::reports::EntryIndex& upper) {
  const int64_t host = a.ivusr(i);
  const char ch = a.bndtyp(host).ch(1);
  const double x = a.x(i), xs = a.xscale(i);
  double lb = 0.0, ub = 0.0;
  bool show_lb = false, show_ub = false, mark = false;
  if (has_lower_letter(ch)) {
    if (const int64_t k = lower(i); k > 0) {
      lb = a.bl(k);
      const double gap = x - lb;
      show_lb = shown(gap);
      mark = std::fabs(gap / xs) <= kOnBound;
    }
  }
  if (has_upper_letter(ch)) {
    if (const int64_t k = upper(i); k > 0) {
      ub = a.bu(k);
      const double gap = ub - x;
      show_ub = shown(gap);
      mark = mark || std::fabs(gap / xs) <= kOnBound;
    }
  }
  double shown_x = x;
  qor::reports::display(a, i, lb, shown_x, ub);
  qor::fmt::Line l = out.fmt();
  l.i(host, 6).x(1).aw(a.xdesc(host), qor::reports::kXDescWidth).x(2);
  if (show_lb)
    l.e(lb, 12, 5, 1);
  else
    l.aw(kNoBound, 12);
  l.x(1).e(shown_x, 12, 5, 1).x(1);
  if (show_ub)
    l.e(ub, 12, 5, 1);
  else
    l.aw(kNoBound, 12);
  l.x(1).a(mark ? "*" : " ");
  end_row(out, a);
}

}  // namespace

namespace qor::reports {

void variable_table(const ReportArgs& a) {
  if (a.iprint <= 0) return;
  ReportLines out("OUT");
  out.put("                                         Lower     "
          "  Current       Upper        ");
  out.put(" Index     Variable Description          Bound     "
          "   Value        Bound     Act");
  out.put("====== ============================== ============ "
          "============ ============ ===");
  out.send();
  const EntryIndex lower(a.n, a.nlb, a.ilb), upper(a.n, a.nub, a.iub);
  for (int64_t i = 1; i <= a.n; ++i) variable_row(out, a, i, lower, upper);
  out.send();
}

void residual_table(const ReportArgs& a) {
  if (a.iprint <= 0) return;
  ReportLines out("OUT");
  out.blank(2);
  out.put("                                                  "
          "                    Shadow   ");
  out.put(" Index   Residual Description                     "
          "   Residual          Price    ");
  out.put("====== ========================================   "
          " ============    ============");
  out.send();
  for (int64_t j = 1; j <= a.m; ++j) {
    const int64_t host = a.ieusr(j);
    fmt::Line l = out.fmt();
    equation_row(l, host, a.edesc(host), a.resid(j), a.alam(j));
  }
  out.send();
}

void decision_table(const ReportArgs& a) {
  if (a.iprint == 0 || QORFIX.NODOF == 1) return;
  ReportLines out("ACT");
  out.put("   ");
  out.blank();
  out.put("                                        Current    "
          "   Change      Change from   ");
  out.put(" Index  Decision Variable Description    Value     "
          " from Base   Last Iteration  ");
  out.put("====== ============================== ============ "
          "============ ==============  ");
  out.send();
  // The second letters of the variables the case decides (none for the
  // PARAMETER and SIMULATE cases).
  const int64_t icase = QORCAS.ICASE;
  const char decided = icase == 0 ? 'P' : icase == 1 ? 'O' : '\0';
  if (decided == '\0') return;
  for (int64_t i = 1; i <= a.n; ++i) {
    const int64_t host = a.ivusr(i);
    const char s = a.spctyp(host).ch(1);
    if (s != 'B' && s != decided) continue;
    double x = a.x(i), unused1 = 0.0, unused2 = 0.0;
    double from_base = 0.0, from_last = 0.0;
    if (a.iter != 0) {
      from_base = a.x(i) - a.xbase(host);
      from_last = a.x(i) - a.xlast(i);
    }
    display(a, i, x, unused1, unused2);
    from_base = display_difference(a, i, from_base);
    from_last = display_difference(a, i, from_last);
    fmt::Line l = out.fmt();
    l.i(host, 6).x(1).aw(a.xdesc(host), kXDescWidth).x(1).e(x, 12, 5, 1).x(1);
    l.e(from_base, 12, 5, 1).x(1).e(from_last, 12, 5, 1);
    end_row(out, a);
  }
  out.send();
}

}  // namespace qor::reports
