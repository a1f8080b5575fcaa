// ZVK_FLUSH_UNIT: write out the buffered output of a unit of our
// numbered-unit run time; a unit that is not connected is left alone.
#include <cstdint>

#include "platform/units.h"
#include "qor/hostutil.h"

extern "C" QOR_API void ZVK_FLUSH_UNIT(const int64_t* IUNIT) noexcept {
  if (qor::io::is_open(*IUNIT)) qor::io::flush(*IUNIT);
}
