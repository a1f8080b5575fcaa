// QOR_EXTRACT: a path split into its directory (delimiter included) and the
// rest, as XTRACT finds the end of the directory part.  PATH and IERR are
// left as XTRACT leaves them; without a directory part DIR is blank and NAME
// receives the whole path.
#include <cstdint>

#include "platform/ftext.h"
#include "qor/files.h"

extern "C" QOR_API void QOR_EXTRACT(char* PATH,     // in/out: the path, as XTRACT leaves it
                                    char* DIR,      // out: the directory, delimiter included
                                    char* NAME,     // out: the rest of the path
                                    int64_t* IERR,  // in/out: as XTRACT leaves it
                                    int64_t PATH_len, int64_t DIR_len, int64_t NAME_len) noexcept {
  int64_t ipos = 0;
  XTRACT(PATH, &ipos, IERR, PATH_len);
  const qor::CText path(PATH, PATH_len);
  const qor::Text dir(DIR, DIR_len), name(NAME, NAME_len);
  if (ipos < 1) {
    dir.blank();
    name = path;
  } else {
    dir = path.sub(1, ipos);
    name = path.from(ipos + 1);
  }
}
