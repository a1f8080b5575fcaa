// The case names and the error boxes shared by the checks of a problem's
// set-up (see problem_checks.h).
#include "host/problem_checks.h"

#include <cstdint>
#include <initializer_list>

#include "platform/edit.h"
#include "platform/ftext.h"
#include "runtime/message.h"

namespace qor::host {

CText case_name(int64_t icase) {
  static constexpr const char* kNames[] = {"RECONCILE", " OPTIMIZE", "PARAMETER", " SIMULATE"};
  if (icase < kReconcile || icase > kSimulate) return CText("         ");
  return CText(kNames[icase]);
}

msg::Box setup_error_box() {
  msg::Box box(msg::kError, {.width = 53, .indent = 15, .text_indent = 0});
  box.text("  Error detected while in [QOR] system routine ");
  return box;
}

void fixed_count_box(CText routine, int64_t nfix, int64_t dof, int width,
                     std::initializer_list<const char*> action) {
  msg::Box box = setup_error_box();
  fmt::Line(box.line()).a("  ").a(routine).a(".  The number of variables to be fixed for");
  fmt::Line(box.line()).a("  this problem (").i(nfix, width).a(") exceeds the number of ");
  fmt::Line(box.line()).a("  degrees of freedom (").i(dof, width).a(").");
  box.blank();
  for (const char* s : action) box.text(s);
  box.text("  is less or equal to N-M (degrees of freedom) in ");
  box.text("  the MVD data.  Note : Degrees of freedom that have");
  box.text("  step bounds of ZERO are counted as fixed.");
  box.send("STD,OUT");
}

}  // namespace qor::host
