// QOR_WRITESZ: send the lines of a message buffer to a comma list of
// channels as QOR_WRITE does (qor_write.cpp), with two differences: the
// print-frequency switch is not tested, and the records that run to a
// chosen column end at WIDTH (never beyond the line) instead of column 80.
// The switches and channel units are those of the first call, kept for the
// process; SCR is looked up at every call.
//
// Out of memory: the lines are freed as after any call, and the guard's
// line on unit 20 tells that the message did not arrive whole.
#include <algorithm>
#include <cstdint>

#include "platform/boundary.h"
#include "platform/ftext.h"
#include "platform/views.h"
#include "qor/messages.h"
#include "runtime/qor_write.h"
#include "runtime/runtime_state.h"

extern "C" QOR_API void QOR_WRITESZ(const char* CHANNELS,   // in: comma list of channel words
                                    char* LINES,            // in/out: NLINES lines, freed on return
                                    const int64_t* NLINES,  // in
                                    const int64_t* WIDTH,   // in: last column sent
                                    int64_t CHANNELS_len, int64_t LINES_len) noexcept {
  const int64_t n = *NLINES;
  if (n < 1) return;
  const qor::TextArray lines(LINES, LINES_len);
  qor::guard(
      "QOR_WRITESZ",
      [&] {
        qor::runtime::RuntimeState::SizedWriter& kept = qor::runtime::state().sized_writer;
        if (!kept.known) {
          kept.settings = qor::runtime::look_up_writer_settings();
          kept.known = true;
        }
        const int64_t last = std::min(*WIDTH, lines.elen());  // never beyond the line
        qor::runtime::write_lines(qor::CText(CHANNELS, CHANNELS_len), lines, n, kept.settings,
                                  last);
      },
      [&] { qor::runtime::free_lines(lines, n); });
}
