// ZVK_MISSING: the end of the process when a routine the host should have
// supplied is called and only the library's stopping version is there.
//
// Two free-form lines on unit 20, the last-resort unit that the run time
// connects (the library never opens it), then every unit flushed and closed
// and the process ended with a non-zero status: a stop is never reported as
// success.  Composed in fixed storage, so it works whatever the state of
// the heap.
#include <cstdint>

#include "platform/edit.h"
#include "platform/ftext.h"
#include "platform/units.h"
#include "qor/host_routines.h"

namespace {

constexpr int64_t kLineLen = 132;
constexpr int kStopStatus = 1;

void last_resort_line(qor::CText a, qor::CText b = {}, qor::CText c = {}) {
  qor::FixedText<kLineLen> record;
  qor::fmt::Line line(record);
  line.list(a);
  if (!b.empty()) line.list(b);
  if (!c.empty()) line.list(c);
  qor::io::write_record(qor::io::kLastResortUnit, record.sub(1, line.col() - 1));
}

}  // namespace

extern "C" QOR_API void ZVK_MISSING(const char* NAME,  // in: the routine that is missing
                                    int64_t NAME_len) noexcept {
  last_resort_line(qor::lit("  ROUTINE "), qor::CText(NAME, NAME_len),
                   qor::lit(" is not linked in with QV/MORVEX"));
  last_resort_line(qor::lit("  FATAL ERROR -- STOPPING "));
  qor::io::fatal_stop(kStopStatus);
}
