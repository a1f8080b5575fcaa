// QOR_IPARM: set one integer option by name at any time.  The only name is
// CITR, the creep iteration count, recognised on the first four characters
// of the name after its leading blanks, in any case (so "  citr" and
// "CITRX" set it, "CIT" does not).  The value is stored as given; the option
// checks of the next solve may still correct it.
#include <cstdint>

#include "common/data_blocks.h"
#include "platform/ftext.h"
#include "qor/host.h"
#include "runtime/string_ops.h"

namespace {
constexpr int64_t kNameField = 80;
}  // namespace

extern "C" QOR_API void QOR_IPARM(const char* NAME,      // in: the option's name
                                  const int64_t* VALUE,  // in: its value
                                  int64_t NAME_len) noexcept {
  qor::FixedText<kNameField> trimmed, name;
  qor::ltrim(trimmed, qor::CText(NAME, NAME_len));
  qor::upper(name, trimmed);
  if (qor::text_eq(name.sub(1, 4), qor::lit("CITR"))) OPTCRP.CITR = *VALUE;
}
