// QOR_INIFIL: the keyword settings files.  Mode 2 reads the settings file
// qor.ini, mode 1 the keyword problem-parameter file, mode 0 writes the
// keyword problem-parameter template; the reader is settings_reader.cpp,
// the writer ppd_template.cpp.  Memory running out in any mode gives IERR
// -1, the status of a file that could not be read or written; the words
// keep what the lines read so far set, and the file is closed.
#include <cstdint>

#include "platform/boundary.h"
#include "platform/ftext.h"
#include "platform/views.h"
#include "qor/settings_files.h"
#include "runtime/message.h"
#include "settings/ppd_template.h"
#include "settings/settings_reader.h"

namespace {

void invalid_read_option() {
  qor::msg::Box box(qor::msg::kError, qor::settings::box_layout());
  box.text("  Invalid read option specified in QOR_INIFIL. ");
  box.text("  Valid options are 0=WRITE, 1=READ PPD, 2=READ INI.");
  box.send("STD");
}

}  // namespace

extern "C" QOR_API void QOR_INIFIL(const char* DIR,    // in: directory with its delimiter, or blank
                                   const char* NAME,   // in: base name of the file
                                   const char* TITLE,  // in: 5 title lines (mode 0)
                                   const void*,        // SPARE: not used
                                   const int64_t* IOPT,  // in: 0 write, 1 read ppd, 2 read ini
                                   int64_t* IERR,        // in/out: status
                                   int64_t DIR_len, int64_t NAME_len, int64_t TITLE_len) noexcept {
  using qor::CText;
  const CText dir(DIR, DIR_len), name(NAME, NAME_len);
  qor::guard(
      "QOR_INIFIL",
      [&] {
        switch (*IOPT) {
          case 0: {
            const qor::CTextArray titles(TITLE, TITLE_len);
            *IERR = qor::settings::write_ppd_template(dir, name, titles(3));
            return;
          }
          case 1:
          case 2:
            qor::settings::read_keyword_file(dir, name, *IOPT, *IERR);
            return;
          default:
            invalid_read_option();
            ++*IERR;
            return;
        }
      },
      [&] { *IERR = -1; });
}
