// The shared message buffer: every message of the system is composed here and
// sent out by QOR_WRITE.  A line whose column 1 holds CHAR(8) and that has no
// visible character is free; the buffer starts in that cleared state.
#ifndef QOR_COMMON_BLK_MESSAGES_H
#define QOR_COMMON_BLK_MESSAGES_H

#include <cstdint>

namespace qor {
inline constexpr int64_t kMsgLines = 40;   // lines of the message buffer
inline constexpr int64_t kMsgWidth = 132;  // characters of one line
inline constexpr char kFreeMark = '\b';    // column 1 of a free line
}  // namespace qor

struct QORLIN_block {
  char LINE[qor::kMsgLines][qor::kMsgWidth];
};
extern "C" QORLIN_block QORLIN;

#endif
