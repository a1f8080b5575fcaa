// QOR_CONCAT: join two texts without a separator.
//
// The result is A from its first to its last visible character followed at
// once by B from its first visible character on, cut or padded with blanks to
// the result's length.  A blank A contributes nothing; a blank B leaves the
// first part alone.
#include "platform/ftext.h"
#include "qor/strings.h"

extern "C" QOR_API void QOR_CONCAT(char* RES, int64_t RES_len,  // out: joined text
                                   const char* A, const char* B, int64_t A_len,
                                   int64_t B_len) noexcept {
  const qor::Text res(RES, RES_len);
  const qor::CText a(A, A_len), b(B, B_len);
  const int64_t one = 1;
  int64_t k = QOR_NEXTC(A, &one, A_len);
  if (k != 0)
    res = a.from(k);
  else
    res.blank();
  // The result now begins with a visible character, so its visible length is
  // the position of its last one.
  const int64_t l = QOR_STRLEN(res.data(), res.len());
  k = QOR_NEXTC(B, &one, B_len);
  if (k != 0) res.from(l + 1) = b.from(k);
}
