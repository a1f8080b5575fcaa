// ZVK_SHARE_OPENEW: create a report file shared with the host, on our
// numbered-unit run time.
//
// The name loses its trailing blanks, a unit still connected is disconnected
// first, an existing file is emptied, and the file is connected for
// formatted sequential writing in the same unit table the rest of the
// library uses.  A failure (out of memory too) gives IERR non-zero, one line
// on unit 20 and the unit left unconnected.
#include <cstdint>
#include <string>

#include "platform/boundary.h"
#include "platform/ftext.h"
#include "platform/units.h"
#include "qor/hostutil.h"

namespace {

void share_openew(qor::CText name, int64_t unit, int64_t* IERR) {
  // A unit that is still connected (a report of an earlier solve) is
  // disconnected first, so a failure below leaves it unconnected.
  if (qor::io::is_open(unit)) qor::io::close(unit);

  int status = qor::io::kError;
  if (unit > 0 && !name.empty()) {
    qor::io::OpenSpec spec;
    spec.name = name.sv();
    spec.status = qor::io::Status::Replace;
    spec.form = qor::io::Form::Formatted;
    spec.access = qor::io::Access::Sequential;
    status = qor::io::open(unit, spec);
  }
  if (status == 0) {
    *IERR = 0;
    return;
  }
  *IERR = status;
  if (qor::io::is_open(unit)) qor::io::close(unit);
  const std::string line = "ZVK_SHARE_OPENEW: cannot create \"" + name.str() + "\" on unit " +
                           std::to_string(unit);
  qor::io::write_record(qor::io::kLastResortUnit, qor::CText(line));
  qor::io::flush(qor::io::kLastResortUnit);
}

}  // namespace

extern "C" QOR_API void ZVK_SHARE_OPENEW(const char* FNAME,    // in: file name
                                         const int64_t* IUNIT, // in: unit to connect
                                         int64_t* IERR,        // out: 0 or an error
                                         int64_t FNAME_len) noexcept {
  const int64_t unit = *IUNIT;
  qor::guard(
      "ZVK_SHARE_OPENEW", [&] { share_openew(qor::CText(FNAME, FNAME_len).trimmed(), unit, IERR); },
      [&] {
        *IERR = qor::io::kError;
        if (qor::io::is_open(unit)) qor::io::close(unit);
      });
}
