// QOR_CLRSCRN, SYSCLR, SYSGRH: screen control on the console.
//
// Clearing is asked of the console with the escape sequences for "cursor
// home" and "clear screen", sent to the channel STD as one line after a
// blank; no other program is ever run for it.  On the platform in use (code
// 12) the line is sent only when the console is a terminal, so report and
// log files never receive escape sequences.  Platforms 4 and 5 do nothing,
// and the switch NOCL = 1 turns clearing off.  NOCL and the platform code
// are kept from the first call.  Reverse video (SYSGRH) is sent on
// platforms 2 and 3 only.
#include <unistd.h>

#include <cstdint>
#include <string_view>

#include "platform/ftext.h"
#include "qor/console.h"
#include "qor/symbols.h"
#include "runtime/message.h"

namespace {

constexpr std::string_view kClear = " \x1b[H\x1b[2J";
constexpr std::string_view kReverse = " \x1b[7m";

bool g_first_call = true;
int64_t g_nocl = 0;
int64_t g_icmp = 0;

void send_line(std::string_view s) {
  qor::msg::buffer_line(1) = s;
  qor::msg::send("STD");
}

}  // namespace

extern "C" QOR_API void QOR_CLRSCRN() noexcept {
  if (g_first_call) {
    g_nocl = QOR_INT("NOCL", 4);
    g_icmp = QOR_INT("ICMP", 4);
    g_first_call = false;
  }
  if (g_nocl == 1 || g_icmp == 4 || g_icmp == 5) return;
  if (g_icmp == 12 && ::isatty(STDOUT_FILENO) != 1) return;
  send_line(kClear);
}

extern "C" QOR_API void SYSCLR() noexcept { QOR_CLRSCRN(); }

extern "C" QOR_API void SYSGRH() noexcept {
  const int64_t icmp = QOR_INT("ICMP", 4);
  if (icmp == 2 || icmp == 3) send_line(kReverse);
}
