// The stop at the end of the console input (see end_of_input.h), shared by
// QOR_CHARANS and the on-line STATUS prompts.
#include "runtime/end_of_input.h"

#include "platform/edit.h"
#include "platform/ftext.h"
#include "platform/units.h"

namespace qor {

void stop_at_end_of_input(int64_t console) noexcept {
  FixedText<80> record;
  fmt::Line line(record);
  line.list(lit("End of input.  Program exit."));
  io::write_record(console, record.sub(1, line.col() - 1));
  io::fatal_stop(1);
}

}  // namespace qor
