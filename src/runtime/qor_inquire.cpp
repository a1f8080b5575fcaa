// QOR_INQUIRE: one question about a file or a unit.
//
//   EXIST   IVAL: does the file exist
//   OPENED  IVAL: is unit IUNIT connected
//   NUMBER  IUNIT: the unit connected to the file, or -1
//   ACCESS  CVAL: SEQUENTIAL, DIRECT or UNDEFINED, of the unit when IUNIT
//           is 1 or more, else of the file
//   FORM    CVAL: FORMATTED, UNFORMATTED or UNDEFINED, likewise
// The file is DIR+NAME+EXT with its user symbols replaced.  A name longer
// than 80 characters, or one whose substitution fails (its box is written),
// names no file: it does not exist and no unit holds it.  Out of memory:
// IERR 1, IVAL false, and for NUMBER an IUNIT of -1.
#include <cstdint>
#include <string>

#include "platform/boundary.h"
#include "platform/ftext.h"
#include "platform/units.h"
#include "platform/views.h"
#include "qor/files.h"
#include "runtime/file_layer.h"
#include "runtime/string_ops.h"

namespace {

using qor::CText;

enum class Question { Exist, Opened, Number, Access, Form };

struct Entry {
  const char* word;
  Question q;
};
constexpr Entry kQuestions[] = {
    {"EXIST", Question::Exist},   {"OPENED", Question::Opened}, {"NUMBER", Question::Number},
    {"ACCESS", Question::Access}, {"FORM", Question::Form},
};

// The answer to `q` about the unit or the file (empty when it names none).
void answer(Question q, int64_t* IUNIT, const std::string& file, qor::Text cval, int64_t* IVAL) {
  switch (q) {
    case Question::Exist: *IVAL = qor::logical(!file.empty() && qor::io::file_exists(file)); break;
    case Question::Opened: *IVAL = qor::logical(qor::io::is_open(*IUNIT)); break;
    case Question::Number: *IUNIT = file.empty() ? -1 : qor::io::unit_of_file(file); break;
    case Question::Access:
      cval = CText(*IUNIT >= 1    ? qor::io::access_of_unit(*IUNIT)
                   : file.empty() ? std::string("UNDEFINED")
                                  : qor::io::access_of_file(file));
      break;
    case Question::Form:
      cval = CText(*IUNIT >= 1    ? qor::io::form_of_unit(*IUNIT)
                   : file.empty() ? std::string("UNDEFINED")
                                  : qor::io::form_of_file(file));
      break;
  }
}

// The file of DIR+NAME+EXT, its user symbols replaced; empty when it names
// none.
std::string file_of(CText dir, CText name, CText ext) {
  const std::string built = qor::file_name(dir, name, ext);
  qor::FixedText<qor::kFileNameLen> fname;
  int64_t nerr = 0;
  if (static_cast<int64_t>(built.size()) <= qor::kFileNameLen)
    qor::symbol(CText(built), fname.view(), nerr);
  return nerr == 0 ? fname.cview().trimmed().str() : std::string();
}

}  // namespace

extern "C" QOR_API void QOR_INQUIRE(int64_t* IUNIT,     // in: the unit; out for NUMBER
                                    const char* DIR,    // in: directory with its delimiter
                                    const char* NAME,   // in: base name
                                    const char* EXT,    // in: extension, blank for none
                                    const char* WHAT,   // in: the question
                                    char* CVAL,         // out: ACCESS and FORM
                                    int64_t* IVAL,      // out: EXIST and OPENED, -1 true, 0 false
                                    int64_t* IERR,      // out: 0, 1 unknown question, 2 bad platform
                                    int64_t DIR_len, int64_t NAME_len, int64_t EXT_len,
                                    int64_t WHAT_len, int64_t CVAL_len) noexcept {
  if (!qor::platform_ok()) {
    *IERR = 2;
    return;
  }
  *IERR = 0;
  *IVAL = 0;
  qor::FixedText<24> what;
  {
    const CText w(WHAT, WHAT_len);
    const int64_t first = qor::nextc(w, 1);
    if (first > 0) qor::upper(what.view(), w.sub(first, w.len()));
  }
  const Entry* question = nullptr;
  for (const Entry& e : kQuestions)
    if (qor::text_eq(what.cview(), CText(e.word))) question = &e;
  if (question == nullptr) {
    *IERR = 1;
    return;
  }

  const Question q = question->q;
  qor::guard(
      "QOR_INQUIRE",
      [&] {
        const std::string file = q == Question::Opened
                                     ? std::string()
                                     : file_of(CText(DIR, DIR_len), CText(NAME, NAME_len),
                                               CText(EXT, EXT_len));
        answer(q, IUNIT, file, qor::Text(CVAL, CVAL_len), IVAL);
      },
      [&] {
        *IERR = 1;
        *IVAL = 0;
        if (q == Question::Number) *IUNIT = -1;
      });
}
