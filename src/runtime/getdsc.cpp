// GETDSC: the 40-character description of a constraint number and the
// variable or equation it belongs to, for every message and file that names
// a constraint (basis solves, QP reports, active-set file, violation ranking).
//
//   C < 0             variable -C         "Iz column " + its description
//   C = 0             1                   "No constraint will be hit, KNEXT = 0"
//   1 <= C <= M       equation C          its description, first 40 characters
//   M < C <= M+NLB    ILB(C-M)            "Lower bnd " + the variable's description
//   C > M+NLB         IUB(C-M-NLB)        "Upper Bnd " + the variable's description
//
// A number beyond the upper list is read as an upper entry too: the lists
// have one slot past NUB for the QP slack.  Descriptions are read at host
// numbers (IVUSR, IEUSR), the entry lists at the constraint's entry.
#include <cstdint>
#include <string_view>

#include "platform/ftext.h"
#include "platform/views.h"
#include "qor/condesc.h"

namespace {

constexpr int64_t kDescLen = 40;

}  // namespace

extern "C" QOR_API void GETDSC(const int64_t* M, const int64_t* NLB,
                               const int64_t* /*NUB*/,  // the upper list needs no end test
                               const int64_t* ILB,   // (NLB) variable of each lower entry
                               const int64_t* IUB,   // (NUB+1) variable of each upper entry
                               const char* XDESC,    // variable descriptions by host number
                               const char* EDESC,    // equation descriptions by host number
                               const int64_t* ICON,  // the constraint number
                               const int64_t* IVUSR, const int64_t* IEUSR,
                               int64_t* IVAR,  // out: variable or equation
                               char* DESC,     // out: 40 characters
                               int64_t XDESC_len, int64_t EDESC_len, int64_t DESC_len) noexcept {
  const qor::Vec<const int64_t> ilb(ILB), iub(IUB), ivusr(IVUSR), ieusr(IEUSR);
  const qor::CTextArray xdesc(XDESC, XDESC_len), edesc(EDESC, EDESC_len);
  const int64_t m = *M;
  const int64_t end_lower = m + *NLB;
  const int64_t c = *ICON;

  // The description is composed in full and then stored in the first 40
  // characters of DESC (fewer when the caller's text is shorter).
  qor::FixedText<kDescLen> d;
  auto variable = [&](std::string_view prefix, int64_t j) {
    *IVAR = j;
    d.sub(1, static_cast<int64_t>(prefix.size())) = prefix;
    d.sub(static_cast<int64_t>(prefix.size()) + 1, kDescLen) = xdesc(ivusr(j));
  };
  if (c < 0) {
    variable("Iz column ", -c);
  } else if (c == 0) {
    *IVAR = 1;
    d = "No constraint will be hit, KNEXT = 0";
  } else if (c <= m) {
    *IVAR = c;
    d = edesc(ieusr(c));
  } else if (c <= end_lower) {
    variable("Lower bnd ", ilb(c - m));
  } else {
    variable("Upper Bnd ", iub(c - end_lower));
  }
  qor::Text(DESC, DESC_len).sub(1, kDescLen) = d.cview();
}
