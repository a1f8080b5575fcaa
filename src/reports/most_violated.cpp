// The most violated residuals of the solution report: the unscaled and the
// scaled ranking of the equations to the solver report (violated_tables),
// and QORBND, which writes the scaled ranking to the active-bounds report.
//
// Both rank with CVIMAX over the M equations only and list at most ten; a
// slot left empty (no violated equation for it) gives no row.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "platform/edit.h"
#include "platform/ftext.h"
#include "platform/views.h"
#include "qor/reports.h"
#include "qp/report_lines.h"
#include "reports/report_tables.h"
#include "reports/table_rows.h"
#include "runtime/message.h"

namespace {

using qor::CText;
using qor::CTextArray;
using qor::Vec;
using qor::qp::ReportLines;

constexpr int64_t kSlots = 10;  // the rankings the report keeps
constexpr int64_t kScaled = 1, kUnscaled = 2;

constexpr std::string_view kPriceHeading =
    "                                                  "
    "                    Shadow   ";

// The heading of a ranking; `kind` is the A8 word, `rule` the underline.
void heading(ReportLines& out, CText kind, CText rule) {
  out.blank(2);
  out.put(kPriceHeading);
  qor::fmt::Line l = out.fmt();
  l.a(" Index   Most Violated ").aw(kind, 8).a(" Residuals         ").a(
      "   Residual         Price    ");
  out.put(rule);
}

// The equation rows of a ranking, slots 1..count, each sent on its own.
void rows(ReportLines& out, int64_t m, int64_t count, Vec<const int64_t> imax,
          Vec<const double> resid, Vec<const double> alam, Vec<const int64_t> ieusr,
          CTextArray edesc) {
  for (int64_t k = 1; k <= count; ++k) {
    const int64_t i = imax(k);
    if (i < 1 || i > m) continue;
    qor::fmt::Line l = out.fmt();
    qor::reports::equation_row(l, ieusr(i), edesc(ieusr(i)), resid(i), alam(i));
    out.send();
  }
}

}  // namespace

namespace qor::reports {

void violated_tables(const ReportArgs& a) {
  if (a.iprint == 0) return;
  constexpr std::string_view kRule =
      "====== =======================================   "
      " ============    =============";
  const int64_t ncv = kSlots;
  const int64_t modes[] = {kUnscaled, kScaled};
  const CText kinds[] = {"UNSCALED", "SCALED  "};
  for (int t = 0; t < 2; ++t) {
    int64_t imax[kSlots] = {};
    double vmax[kSlots] = {};
    CVIMAX(&a.m, &a.m, &ncv, a.resid.data(), vmax, a.alam.data(), &a.fobj, &modes[t], imax);
    ReportLines out("OUT");
    heading(out, kinds[t], kRule);
    out.send();
    rows(out, a.m, std::min(a.m, kSlots), Vec<const int64_t>(imax), a.resid, a.alam, a.ieusr,
         a.edesc);
  }
}

void bound_violations(const ReportArgs& a) {
  const int64_t ncv = kSlots;
  int64_t imax[kSlots] = {};
  double vmax[kSlots] = {};
  QORBND(&a.m, &a.nlb, &a.nub, &a.fobj, a.resid.data(), a.alam.data(), &a.iprint, a.ilb.data(),
         a.iub.data(), qor::reports::first(a.xdesc), qor::reports::first(a.edesc), &ncv, imax, vmax, &a.ncon, a.ivusr.data(),
         a.ieusr.data(), a.xdesc.elen(), a.edesc.elen());
}

}  // namespace qor::reports

extern "C" QOR_API void QORBND(const int64_t* M, const int64_t* /*NLB*/, const int64_t* /*NUB*/,
                               const double* FOBJ, const double* RESID, const double* ALAM,
                               const int64_t* IPRINT, const int64_t* /*ILB*/,
                               const int64_t* /*IUB*/, const char* /*XDESC*/,
                               const char* EDESC,     // by host number
                               const int64_t* NCV,
                               int64_t* IMAX,         // work (NCV)
                               double* VMAX,          // work (NCV)
                               const int64_t* /*NCON*/, const int64_t* /*IVUSR*/,
                               const int64_t* IEUSR, int64_t /*XDESC_len*/,
                               int64_t EDESC_len) noexcept {
  const int64_t m = *M;
  if (*NCV != kSlots) {
    ReportLines out("STD,OUT");
    out.fmt().a(" qorbnd: NCV <> 10   NCV = ").i(*NCV, 0);
    out.send();
  }
  if (*IPRINT == 0) return;
  // The ranking keeps at most the ten slots the report provides.
  const int64_t ncv = std::clamp<int64_t>(*NCV, 0, kSlots);
  CVIMAX(M, M, &ncv, RESID, VMAX, ALAM, FOBJ, &kScaled, IMAX);
  ReportLines out("ACT");
  heading(out, "SCALED  ",
          "====== ========================================   "
          " ============    ============");
  out.send();
  rows(out, m, std::min(m, ncv), Vec<const int64_t>(IMAX), Vec<const double>(RESID),
       Vec<const double>(ALAM), Vec<const int64_t>(IEUSR), CTextArray(EDESC, EDESC_len));
}
