// QOR_STRIM, SLENTH: in-place left trim and trimmed length, for the blank
// alone (code 32); tabs and other control characters count as characters.
//
// Both work on the leading part STR(1:N) or STR(1:L) of a text.  A count
// beyond the text's own length is taken as that length by QOR_STRIM (nothing
// beyond the text is touched); for SLENTH the positions beyond the text read
// as blanks, so L comes back inside the text.
#include "platform/ftext.h"
#include "qor/strings.h"

extern "C" QOR_API void QOR_STRIM(const int64_t* N,  // in: length of the part to trim
                                  char* STR,         // in/out
                                  int64_t STR_len) noexcept {
  const qor::Text part = qor::Text(STR, STR_len).sub(1, *N);  // empty for N < 1
  int64_t k = 0;
  while (k < part.len() && qor::is_space(part.ch(k + 1))) ++k;
  if (k >= 1) part = part.from(k + 1);  // moves left and blanks the last k positions
}

extern "C" QOR_API void SLENTH(int64_t* L,  // in/out: length to look at; last non-blank position
                               const char* STR, int64_t STR_len) noexcept {
  const qor::CText str(STR, STR_len);
  if (*L <= 0) return;
  int64_t l = std::min(*L, str.len());  // positions beyond the text are blanks
  while (l > 0 && qor::is_space(str(l))) --l;
  *L = l;
}
