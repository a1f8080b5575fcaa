// SYSGRH: switch the console to reverse video, as one line to the channel
// STD holding a blank and the escape sequence; on platforms 2 and 3 only.
// The platform code is read at every call.
#include <cstdint>
#include <string_view>

#include "platform/ftext.h"
#include "qor/console.h"
#include "qor/symbols.h"
#include "runtime/message.h"

extern "C" QOR_API void SYSGRH() noexcept {
  constexpr std::string_view kReverse = " \x1b[7m";
  const int64_t icmp = QOR_INT("ICMP", 4);
  if (icmp != 2 && icmp != 3) return;
  qor::msg::buffer_line(1) = kReverse;
  qor::msg::send("STD");
}
