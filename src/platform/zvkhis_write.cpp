// ZVKHIS_WRITE: append one text to the host's history.
//
// The caller has already put the terminator (LF, or CR for a line that the
// next one overwrites) at the end of the text, so the bytes go out exactly as
// given and nothing is added.  Our history is the console unit; a test can
// capture the bytes instead (set_history_capture; the sink is kept in the
// platform state).  Out of memory while capturing: the text is lost and the
// guard's line on unit 20 says so.
#include <cstdint>
#include <string>

#include "platform/boundary.h"
#include "platform/ftext.h"
#include "platform/host_services.h"
#include "platform/platform_state.h"
#include "platform/units.h"
#include "qor/hostutil.h"

namespace qor::host {
void set_history_capture(std::string* sink) { platform::state().history = sink; }
}  // namespace qor::host

extern "C" QOR_API void ZVKHIS_WRITE(const char* TEXT,  // in: TEXT_len bytes
                                     int64_t TEXT_len) noexcept {
  const qor::CText text(TEXT, TEXT_len);  // a negative length reads as 0
  if (text.empty()) return;
  std::string* const capture = qor::platform::state().history;
  if (capture == nullptr) {
    qor::io::write_partial(qor::io::kConsoleUnit, text);
    return;
  }
  qor::guard(
      "ZVKHIS_WRITE",
      [&] { capture->append(text.data(), static_cast<size_t>(text.len())); }, [] {});
}
