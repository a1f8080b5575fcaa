// The line that the boundary guard writes when an exported entry fails by an
// exception (see boundary.h).  It is composed in a fixed buffer, so it can be
// written while memory is exhausted.
#include "platform/boundary.h"

#include <cstring>

#include "platform/ftext.h"
#include "platform/units.h"

namespace qor {

void report_boundary_failure(const char* routine, bool out_of_memory) noexcept {
  char line[96];
  const char* what = out_of_memory ? ": out of memory" : ": internal error";
  size_t n = 0;
  for (const char* p = routine ? routine : "QOR"; *p && n < 64; ++p) line[n++] = *p;
  for (const char* p = what; *p && n < sizeof line; ++p) line[n++] = *p;
  io::write_record(io::kLastResortUnit, CText(line, static_cast<int64_t>(n)));
  io::flush(io::kLastResortUnit);
}

}  // namespace qor
