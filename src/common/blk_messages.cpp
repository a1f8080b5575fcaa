// Definition of the message buffer, statically in its cleared state: every
// line CHAR(8) followed by blanks, so the first message of the process finds
// a free buffer.
#include "common/blk_messages.h"

namespace {

constexpr QORLIN_block cleared_buffer() {
  QORLIN_block b{};
  for (auto& line : b.LINE) {
    line[0] = qor::kFreeMark;
    for (int64_t i = 1; i < qor::kMsgWidth; ++i) line[i] = ' ';
  }
  return b;
}

}  // namespace

constinit QORLIN_block QORLIN = cleared_buffer();
