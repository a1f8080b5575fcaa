// QOR_FILENAME: a file name from a directory, a base name and an extension.
//
// The directory (it carries its own delimiter) is taken up to its last
// visible character, the base name follows at once without its leading
// blanks, and a period and the extension follow the base name's last
// visible character when the extension's first character is not a blank.
// A name longer than 80 characters, or than FNAME, is never cut: FNAME is
// then blank, which no open accepts and no inquiry finds.  Out of memory
// gives the same blank FNAME.
#include <cstdint>
#include <string>

#include "platform/boundary.h"
#include "platform/ftext.h"
#include "runtime/file_layer.h"
#include "runtime/string_ops.h"

namespace qor {

std::string file_name(CText dir, CText name, CText ext) {
  std::string f;
  const int64_t d = nextc(dir, 1);
  if (d > 0) f.append(dir.sub(d, strlenb(dir)).sv());
  const int64_t n = nextc(name, 1);
  if (n > 0) f.append(name.sub(n, strlenb(name)).sv());
  if (ext.ch(1) != ' ') {
    const int64_t e = nextc(ext, 1);
    f.push_back('.');
    if (e > 0) f.append(ext.sub(e, strlenb(ext)).sv());
  }
  return f;
}

}  // namespace qor

extern "C" QOR_API void QOR_FILENAME(const char* DIR,   // in: directory with its delimiter, or blank
                                     const char* NAME,  // in: base name
                                     const char* EXT,   // in: extension, blank for none
                                     char* FNAME,       // out: the file name
                                     int64_t DIR_len, int64_t NAME_len, int64_t EXT_len,
                                     int64_t FNAME_len) noexcept {
  const qor::Text fname(FNAME, FNAME_len);
  qor::guard(
      "QOR_FILENAME",
      [&] {
        const std::string f = qor::file_name(qor::CText(DIR, DIR_len), qor::CText(NAME, NAME_len),
                                             qor::CText(EXT, EXT_len));
        const auto n = static_cast<int64_t>(f.size());
        if (n > qor::kFileNameLen || n > fname.len())
          fname.blank();
        else
          fname = qor::CText(f);
      },
      [&] { fname.blank(); });
}
