// SLENTH: the trimmed length of the leading part STR(1:L) of a text, for
// the blank alone (code 32); tabs and other control characters count as
// characters.  Positions beyond the text read as blanks, so L comes back
// inside the text.
#include <algorithm>

#include "platform/ftext.h"
#include "qor/strings.h"

extern "C" QOR_API void SLENTH(int64_t* L,  // in/out: length to look at; last non-blank position
                               const char* STR, int64_t STR_len) noexcept {
  const qor::CText str(STR, STR_len);
  if (*L <= 0) return;
  int64_t l = std::min(*L, str.len());  // positions beyond the text are blanks
  while (l > 0 && qor::is_space(str(l))) --l;
  *L = l;
}
