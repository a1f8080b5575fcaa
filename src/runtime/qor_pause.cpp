// QOR_PAUSE: wait until the operator presses Enter.  Under the executive
// nothing happens.  Otherwise an empty line and the prompt "Press ENTER to
// continue ... " after four blanks go to the console unit (unit 20 when the
// console unit number is below 2), the prompt left open, and one line is
// read from the default input unit; errors and the end of the input are
// ignored.
#include <cstdint>

#include "platform/ftext.h"
#include "platform/units.h"
#include "qor/console.h"
#include "qor/symbols.h"

extern "C" QOR_API void QOR_PAUSE() noexcept {
  if (QOR_INT("EXE", 3) == 1) return;
  int64_t unit = QOR_INT("STD", 3);
  if (unit < 2) unit = qor::io::kLastResortUnit;
  qor::io::write_record(unit, qor::CText());
  qor::io::write_partial(unit, "    Press ENTER to continue ... ");
  qor::FixedText<1> answer;
  qor::io::read_record(qor::io::kInputUnit, answer);
}
