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
#include <cstdint>
#include <span>
#include <string_view>

#include "common/blocks.h"
#include "platform/edit.h"
#include "platform/views.h"
#include "qor/ppd.h"
#include "runtime/message.h"

namespace {

// A comparison with NaN is false, so "not greater than 0" holds for NaN.
bool not_positive(double x) { return !(x > 0.0); }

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
    {false, [] { return QORPM3.MAXIT < 0; }, [] { QORPM3.MAXIT = 50; }, kMaxitText,
     "  \"Maximum Iterations\" IS reset to => ", [] { return QORPM3.MAXIT; }},
    // Negative drop tolerance.
    {false, [] { return OPTDRP.XPRM < 0.0; }, [] { OPTDRP.XPRM = 0.0; }, kXprmText, {}, nullptr},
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

void explain(const Rule& r) {
  qor::msg::Box box(qor::msg::kInformation, {.width = 53, .indent = 15, .text_indent = 0,
                                             .title_left = 18});
  for (std::string_view s : r.explain) box.text(s);
  if (!r.reset.empty()) {
    box.blank();
    qor::fmt::Line(box.line()).a(r.reset).i(r.new_value(), 5);
  }
  box.send("OUT");
}

}  // namespace

extern "C" QOR_API void QOR_PARCHK(const int64_t* LRUN) noexcept {  // in: logical, start of a solve
  const bool lrun = qor::is_true(*LRUN);
  for (const Rule& r : kRules) {
    if (r.run_only && !lrun) continue;
    if (!r.applies()) continue;
    r.correct();
    if (!r.explain.empty()) explain(r);
  }
}
