// ATTRIBUTE and WRITE of a template: the attribute list, and the lines of
// model values placed into the fields of the FORMAT picture.
#include "reports/template_runner.h"

namespace qor::tmpl {

void attribute_command(RunState&) {}
void write_command(RunState&) {}

}  // namespace qor::tmpl
