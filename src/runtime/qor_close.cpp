// QOR_CLOSE: close a unit, keeping or deleting its file as the option string
// asks (blank, STATUS=KEEP or STATUS=DELETE).
//
// The fields are read with the keyword-line parser, so a field without an
// equals sign gets the parser's box, then counts as an unknown option with
// an empty field and ends the string.  Each bad field writes four lines on
// STD (composed here: the message has no frame); the unit then stays open.
// A close the system refuses (the last records could not be written) is
// IERR 1; the unit is disconnected all the same.
#include <cstdint>

#include "platform/edit.h"
#include "platform/ftext.h"
#include "platform/units.h"
#include "qor/files.h"
#include "runtime/message.h"
#include "runtime/option_fields.h"

namespace {

using qor::CText;

void close_message(int64_t unit, std::string_view message, CText field) {
  qor::msg::buffer_line(1).blank();
  qor::fmt::Line(qor::msg::buffer_line(2)).t(5).a("===== ERROR from QOR_CLOSE =====");
  qor::fmt::Line(qor::msg::buffer_line(3)).t(5).a("Error closing logical unit ").i(unit, 3).a(".");
  qor::fmt::Line(qor::msg::buffer_line(4)).t(5).a(CText(message)).a("\"").a(field).a("\".");
  qor::msg::send("STD");
}

}  // namespace

extern "C" QOR_API void QOR_CLOSE(const int64_t* IUNIT,  // in: the unit
                                  const char* OPTS,      // in: option string
                                  int64_t* IERR,         // out: 0, 1 failed, 10 bad STATUS, 100 unknown
                                  int64_t OPTS_len) noexcept {
  *IERR = 0;
  bool remove = false;
  const int64_t unit = *IUNIT;
  qor::for_each_option(
      CText(OPTS, OPTS_len), qor::FieldForm::Line, [&](const qor::OptionField& f) {
        const qor::OptionKeyword* k =
            f.no_equals ? nullptr : qor::find_option(f.keyword.cview(), true);
        if (k == nullptr) {
          *IERR = qor::kUnknownOptionCode;
          close_message(unit, qor::kUnknownOption, f.field);
          return;
        }
        bool whole = true;
        const auto v = qor::option_value(f.value, &whole);
        if (!whole || !qor::accepts(*k, v.cview())) {
          *IERR = k->code;
          close_message(unit, k->message, f.field);
          return;
        }
        remove = qor::text_eq(v.cview(), "DELETE");
      });
  if (*IERR > 0) return;
  if (qor::io::close(unit, remove) != 0) *IERR = 1;
}
