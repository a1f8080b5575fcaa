// QOR_CLRSCRN: clear the console screen.
//
// Clearing is asked of the console with the escape sequences for "cursor
// home" and "clear screen", sent to the channel STD as one line after a
// blank; no other program is ever run for it.  On the platform in use (code
// 12) the line is sent only when the console is a terminal, so report and
// log files never receive escape sequences.  Platforms 4 and 5 do nothing,
// and the switch NOCL = 1 turns clearing off.  NOCL and the platform code
// are kept from the first call.
#include <unistd.h>

#include <cstdint>
#include <string_view>

#include "platform/ftext.h"
#include "qor/console.h"
#include "qor/symbols.h"
#include "runtime/message.h"
#include "runtime/runtime_state.h"

extern "C" QOR_API void QOR_CLRSCRN() noexcept {
  constexpr std::string_view kClear = " \x1b[H\x1b[2J";
  qor::runtime::RuntimeState::Screen& kept = qor::runtime::state().screen;
  if (!kept.known) {
    kept.nocl = QOR_INT("NOCL", 4);
    kept.icmp = QOR_INT("ICMP", 4);
    kept.known = true;
  }
  if (kept.nocl == 1 || kept.icmp == 4 || kept.icmp == 5) return;
  if (kept.icmp == 12 && ::isatty(STDOUT_FILENO) != 1) return;
  qor::msg::buffer_line(1) = kClear;
  qor::msg::send("STD");
}
