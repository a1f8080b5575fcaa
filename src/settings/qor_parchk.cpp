// QOR_PARCHK: correct option values that contradict each other or lie
// outside their range.  The rules run in order, each seeing the values the
// earlier ones left; a correction a user would notice is explained in an
// INFORMATION box on the solver report.  LRUN is true at the start of a solve
// (every rule) and false after a problem-parameter file (the rules marked
// run_only are skipped).
//
// The drop tolerance of the factorisation follows the Nonzero Drop Tolerance
// after the drop-tolerance rules, so a tolerance set by the host, by the
// positional problem-parameter file or by a re-read of the settings file
// reaches the factorisation too, not only one that came through the case map.
//
// The ranges and the values a correction restores are those of the options'
// keyword rows (keyword_table.h): Maximum Iterations and the Nonzero Drop
// Tolerance may not be negative; the steps and sizes held positive (a
// perturbation, a radius, a step size that underflowed to 0 in a file) are
// put back to their start values last, each with its box.
#include "settings/check_options.h"

#include <cstdint>
#include <span>
#include <string_view>

#include "common/data_blocks.h"
#include "platform/boundary.h"
#include "platform/edit.h"
#include "platform/views.h"
#include "qor/ppd.h"
#include "runtime/message.h"
#include "settings/keyword_table.h"
#include "settings/settings_keywords.h"

namespace {

using qor::settings::Keyword;
using qor::settings::kKeywordTable;
using qor::settings::option_row;
using qor::settings::Range;

// A comparison with NaN is false, so "not greater than 0" holds for NaN.
bool not_positive(double x) { return !(x > 0.0); }

// The option's word holds a value outside the range of its row.
bool outside_range(const Keyword& k) {
  const double v = k.target.is_real() ? *k.target.r : static_cast<double>(*k.target.i);
  switch (k.range) {
    case Range::Any: return false;
    case Range::NotNegative: return v < 0.0;
    case Range::Positive: return not_positive(v);
  }
  return false;
}

// The option's word back to the start value of its row.
void restore_start(const Keyword& k) {
  if (k.target.is_real())
    *k.target.r = k.start.value;
  else
    *k.target.i = static_cast<int64_t>(k.start.value);
}

// The rows of the two options whose rules below hold them not negative;
// the positive options are corrected by a pass of their own.  (Every row
// with a range is checked by the option table test.)
const Keyword& maxit_row() { return *option_row(&QORPM3.MAXIT); }
const Keyword& xprm_row() { return *option_row(&OPTDRP.XPRM); }

// The positive options are reals (their box prints a real).
constexpr bool positive_options_are_reals() {
  for (const Keyword& k : kKeywordTable)
    if (k.range == Range::Positive && !k.target.is_real()) return false;
  return true;
}
static_assert(positive_options_are_reals());

struct Rule {
  bool run_only;                    // only at the start of a solve
  bool (*applies)();
  void (*correct)();
  std::span<const std::string_view> explain;  // first paragraph; empty: no box
  std::string_view reset;           // second paragraph, followed by the new value; may be empty
  int64_t (*new_value)();           // the value printed after `reset`
};

constexpr std::string_view kMaxitText[] = {
    "  Illegal value of \"Maximum Iterations\"  ",
    "  \"Maximum Iterations\" can not be negative.",
};
constexpr std::string_view kXprmText[] = {
    "  Illegal value of XPRM: XPRM reset to zero. ",
};
constexpr std::string_view kMatrix2Text[] = {
    "  Illegal value of \"Unstructured LU Factorizations\"",
    "  \"Unstructured LU Factorizations\"",
    "  must be greater than \"Maximum Iterations\" if ",
    "  \"Eliminate Small Nonzeros\" is active AND rigorous ",
    "  factorization is used.                           ",
};
constexpr std::string_view kApproxText[] = {
    "  \"Approximate factorization\" is set to \"Yes\": ",
};
constexpr std::string_view kMatrix2Reset = "   \"Unstructured LU Factorizations\" IS reset to => ";

constexpr Rule kRules[] = {
    // Drop tolerance: a positive tolerance only with Eliminate Small Nonzeros on.
    {false,
     [] { return (OPTAPX.IELIM == 1 && not_positive(OPTDRP.XPRM)) || OPTAPX.IELIM == 0; },
     [] {
       OPTDRP.XPRM = OPTAPX.IELIM == 1 ? 1e-20 : 0.0;
       QORHSL.DRPTOL = OPTDRP.XPRM;
     },
     {}, {}, nullptr},
    // Creep off.
    {true, [] { return OPTCRP.ICREEP == 0; },
     [] {
       OPTCRP.CITR = 0;
       OPTCRP.STEP0 = 1.0;
     },
     {}, {}, nullptr},
    // Trust region off.
    {true, [] { return QORHSL.ITRMOD == 0; },
     [] {
       QORHSL.NTRFIX = 0;
       QORHSL.TRSIZE = 1.0;
     },
     {}, {}, nullptr},
    // Negative iteration limit.
    {false, [] { return outside_range(maxit_row()); }, [] { restore_start(maxit_row()); },
     kMaxitText, "  \"Maximum Iterations\" IS reset to => ", [] { return QORPM3.MAXIT; }},
    // Negative drop tolerance.
    {false, [] { return outside_range(xprm_row()); }, [] { restore_start(xprm_row()); },
     kXprmText, {}, nullptr},
    // The factorisation drops with the tolerance the rules above left.
    {false, [] { return true; }, [] { QORHSL.DRPTOL = OPTDRP.XPRM; }, {}, {}, nullptr},
    // Rigorous factorisation with dropping needs more factorisations than iterations.
    {false,
     [] {
       return OPTDRP.XPRM > 0.0 && QORQPP.MATRIX2 <= QORPM3.MAXIT && not_positive(OPTAPX.UPDGRW);
     },
     [] { QORQPP.MATRIX2 = QORPM3.MAXIT + 1; }, kMatrix2Text, kMatrix2Reset,
     [] { return QORQPP.MATRIX2; }},
    // Approximate factorisation.
    {true, [] { return OPTAPX.UPDGRW > 0.0; }, [] { QORQPP.MATRIX2 = 1; }, kApproxText,
     kMatrix2Reset, [] { return QORQPP.MATRIX2; }},
    // Fast factorisation off while small nonzeros are eliminated.
    {false, [] { return OPTAPX.IELIM != 0; }, [] { OPTQPC.LUSPED = 1; }, {}, {}, nullptr},
};

qor::msg::Box information_box() {
  return qor::msg::Box(qor::msg::kInformation,
                       {.width = 53, .indent = 15, .text_indent = 0, .title_left = 18});
}

void explain(const Rule& r) {
  qor::msg::Box box = information_box();
  for (std::string_view s : r.explain) box.text(s);
  if (!r.reset.empty()) {
    box.blank();
    qor::fmt::Line(box.line()).a(r.reset).i(r.new_value(), 5);
  }
  box.send("OUT");
}

// A positive option that was not positive, put back to its start value.
void explain_positive(const Keyword& k) {
  qor::msg::Box box = information_box();
  qor::fmt::Line(box.line()).a("  \"").a(k.name).a("\"");
  box.text("  must be greater than zero.");
  box.blank();
  qor::fmt::Line(box.line()).a("  It IS reset to => ").e(*k.target.r, 10, 3, 1);
  box.send("OUT");
}

}  // namespace

namespace qor::settings {

void check_options(bool lrun) {
  for (const Rule& r : kRules) {
    if (r.run_only && !lrun) continue;
    if (!r.applies()) continue;
    r.correct();
    if (!r.explain.empty()) explain(r);
  }
  for (const Keyword& k : kKeywordTable) {
    if (k.range != Range::Positive || !outside_range(k)) continue;
    restore_start(k);
    explain_positive(k);
  }
}

}  // namespace qor::settings

// Neither correcting nor writing a box can fail; when memory runs out while a
// box is composed, the corrections made stand and the guard's line on the
// error channel takes the box's place.
extern "C" QOR_API void QOR_PARCHK(const int64_t* LRUN) noexcept {  // in: logical, start of a solve
  const bool lrun = qor::is_true(*LRUN);
  qor::guard("QOR_PARCHK", [&] { qor::settings::check_options(lrun); }, [] {});
}
