// QORFIL: give a base name its extension and lower-case it, for the
// short-lived files named after the problem or the system.
//
// ".", the three characters of EXT and two blanks go to positions IPOS to
// IPOS+5 of FNAME, then its first 80 characters are lower-cased (text
// between apostrophes keeps its case).  Both stay within FNAME.  When the six
// characters do not fit within the first 80 characters of FNAME the name is
// blanked instead: an open of the base name without its extension, which
// could reach another file, cannot follow.
#include <algorithm>
#include <cstdint>

#include "platform/ftext.h"
#include "runtime/file_layer.h"
#include "runtime/string_ops.h"

extern "C" QOR_API void QORFIL(char* FNAME,          // in/out: base name, then the file name
                               const char* EXT,      // in: extension, 3 characters
                               const int64_t* IPOS,  // in: position after the base name
                               int64_t FNAME_len, int64_t EXT_len) noexcept {
  const qor::Text fname(FNAME, FNAME_len);
  const qor::Text head = fname.sub(1, std::min(fname.len(), qor::kFileNameLen));
  const int64_t ipos = *IPOS;
  if (ipos < 1 || ipos > head.len() - 5) {  // never forms ipos + 5, which may overflow
    head.blank();
    return;
  }
  const qor::CText ext(EXT, EXT_len);
  const char suffix[6] = {'.', ext.ch(1), ext.ch(2), ext.ch(3), ' ', ' '};
  head.sub(ipos, ipos + 5) = qor::CText(suffix, 6);
  qor::lower(head, head);
}
