// QOR_LOWER: the text in lower case outside quoted text (the 26 letters A to
// Z only; see runtime/case_convert.h for the quotes and the length rule).
#include "platform/ftext.h"
#include "qor/strings.h"
#include "runtime/case_convert.h"

extern "C" QOR_API void QOR_LOWER(char* RES, int64_t RES_len,  // out: converted text
                                  const char* STR, int64_t STR_len) noexcept {
  qor::convert_case(qor::Text(RES, RES_len), qor::CText(STR, STR_len), 'A', 'Z', 'a' - 'A');
}
