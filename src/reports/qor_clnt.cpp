// QOR_CLNT: the client banner, six lines of two 39-character cells written
// straight to a unit (not through the message buffer, so the print
// frequency does not silence it).  Lines 1, 5 and 6 are blank; lines 2 to
// 4 identify the library.
#include <cstdint>

#include "platform/edit.h"
#include "platform/ftext.h"
#include "platform/units.h"
#include "qor/reports.h"

namespace {

constexpr qor::CText kCells[6][2] = {
    {qor::lit(""), qor::lit("")},
    {qor::lit("     QOR sparse nonlinear optimization "), qor::lit("library for plant models")},
    {qor::lit("     Solution by sequential quadratic  "), qor::lit("programming on a sparse basis")},
    {qor::lit("     Reverse-communication interface   "), qor::lit("for host programs")},
    {qor::lit(""), qor::lit("")},
    {qor::lit(""), qor::lit("")},
};

}  // namespace

extern "C" QOR_API void QOR_CLNT(const int64_t* IUNIT) noexcept {
  const int64_t unit = *IUNIT;
  char record[78];
  for (const auto& row : kCells) {
    qor::fmt::Line line(qor::Text(record, sizeof record));
    line.a(row[0]).t(40).a(row[1]);  // each cell 39 columns, left-aligned
    qor::io::write_record(unit, qor::CText(record, sizeof record));
  }
}
