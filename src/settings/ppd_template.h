// The keyword problem-parameter template: the writer behind the keyword
// reader's write mode, and the record writing both problem-parameter writers
// share.
#ifndef QOR_SETTINGS_PPD_TEMPLATE_H
#define QOR_SETTINGS_PPD_TEMPLATE_H

#include <cstdint>

#include "platform/ftext.h"

namespace qor::settings {

// Write the template DIR+NAME.PPD on the unit MCD: a header, title line 3 of
// `title3`, and thirteen settings of the current solution case with their
// values, every one a keyword line the reader takes back.  An existing file
// is replaced (nothing of its old content stays).  Returns -1 when the file
// cannot be opened (nothing written), 1 when a record or the final flush
// could not be written, otherwise the close status (0).
int64_t write_ppd_template(CText dir, CText name, CText title3);

// Records written to one unit, remembering whether any write failed.
class RecordSink {
 public:
  explicit RecordSink(int64_t unit) : unit_(unit) {}
  void put(CText record);
  // Flush the unit; true when every record and the flush succeeded.
  bool finish();

 private:
  int64_t unit_;
  bool failed_ = false;
};

// Close `unit` keeping its file; the close status.
int64_t close_keep(int64_t unit);

}  // namespace qor::settings

#endif
