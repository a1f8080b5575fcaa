// QOR_OPEN: open a file named by a directory, a base name and an extension,
// as an option string asks.
//
// The fields of the option string are read one after another (keyword table
// in option_fields.cpp); every bad field writes its box on STD and sets IERR
// to its code, and the remaining fields are still read, so the last failure
// is the one returned.  With no failure the file is opened: sequential files
// through the primitive of OPNFIL (user symbols replaced in the name, APPEND
// positioned after the last record), direct-access files through
// QOR_OPNDIR.  A name longer than 80 characters is not opened (IERR 1).  Out
// of memory opens nothing: IERR 1, or the code of a bad field found before.
#include <cstdint>
#include <string>

#include "platform/boundary.h"
#include "platform/edit.h"
#include "platform/ftext.h"
#include "qor/files.h"
#include "runtime/file_layer.h"
#include "runtime/message.h"
#include "runtime/option_fields.h"
#include "runtime/string_ops.h"

namespace {

using qor::CText;
using qor::FixedText;
using qor::OptionWord;

// The working values, reset at every call.
struct Request {
  FixedText<qor::kOptionValueLen> status{CText("UNKNOWN")};
  FixedText<qor::kOptionValueLen> form{CText("FORMATTED")};
  FixedText<qor::kOptionValueLen> access{CText("SEQUENTIAL")};
  FixedText<qor::kOptionValueLen> carriage{CText("LIST")};
  FixedText<5> action{CText("WRITE")};
  int64_t recl = 80;
  bool append = false;
};

void option_box(CText fname, std::string_view message, CText field) {
  qor::msg::Box box(qor::msg::kError, {.width = 52, .indent = 5, .text_indent = 0});
  qor::fmt::Line(box.line()).a("   Error opening file \"").a(fname).a("\".");
  qor::fmt::Line(box.line()).a("   ").a(CText(message)).a("\"").a(field).a("\".");
  box.send("STD");
}

// Take one field into the request; the code of its failure, or 0.
int64_t take(Request& r, const qor::OptionField& f) {
  const qor::OptionKeyword* k = qor::find_option(f.keyword.cview(), false);
  if (k == nullptr) return qor::kUnknownOptionCode;
  bool whole = true;
  FixedText<qor::kOptionValueLen> v = qor::option_value(f.value, &whole);
  switch (k->word) {
    case OptionWord::Form: r.form = v; break;
    case OptionWord::Status: r.status = v; break;
    case OptionWord::CarriageControl: r.carriage = v; break;
    case OptionWord::Access:
      if (qor::text_eq(v.cview(), "APPEND")) {
        r.append = true;
        v = CText("SEQUENTIAL");
      }
      r.access = v;
      break;
    case OptionWord::Recl: {
      const int64_t n = qor::atoi(v.cview());
      if (!whole || n < 1) return k->code;
      r.recl = n;
      return 0;
    }
    case OptionWord::Readonly: r.action = CText("READ "); return 0;
    case OptionWord::CloseStatus: return qor::kUnknownOptionCode;
  }
  return whole && qor::accepts(*k, v.cview()) ? 0 : k->code;
}

// The option string read into a request, then the file opened.
void open_file(const int64_t* IUNIT, CText dir, CText name, CText ext, CText opts,
               int64_t* IERR) {
  const std::string fname = qor::file_name(dir, name, ext);
  Request r;
  qor::for_each_option(opts, qor::FieldForm::Buffer, [&](const qor::OptionField& f) {
    const int64_t code = take(r, f);
    if (code == 0) return;
    *IERR = code;
    const qor::OptionKeyword* k = qor::find_option(f.keyword.cview(), false);
    option_box(CText(fname), k != nullptr ? k->message : qor::kUnknownOption, f.field);
  });
  if (*IERR > 0) return;

  const auto l = static_cast<int64_t>(fname.size());
  if (l > qor::kFileNameLen) {  // never open a cut name
    *IERR = 1;
    return;
  }
  const FixedText<qor::kFileNameLen> f80{CText(fname)};
  const int64_t iunf = qor::text_eq(r.form.cview(), "UNFORMATTED") ? 1 : 0;
  if (!qor::text_eq(r.access.cview(), "DIRECT")) {
    *IERR = qor::open_sequential(*IUNIT, f80.cview(), r.status.cview(), iunf, r.append);
  } else {
    const int64_t lfn = l - 5;
    QOR_OPNDIR(IUNIT, f80.c, &lfn, r.status.c, &r.recl, r.action.c, IERR, f80.size(),
               r.status.size(), r.action.size());
  }
}

}  // namespace

extern "C" QOR_API void QOR_OPEN(const int64_t* IUNIT,  // in: the unit to connect
                                 const char* DIR,       // in: directory with its delimiter, or blank
                                 const char* NAME,      // in: base name
                                 const char* EXT,       // in: extension, blank for none
                                 const char* OPTS,      // in: option string
                                 int64_t* IERR,         // out: 0, 1, 2, or the code of a bad field
                                 int64_t DIR_len, int64_t NAME_len, int64_t EXT_len,
                                 int64_t OPTS_len) noexcept {
  *IERR = 0;
  qor::guard(
      "QOR_OPEN",
      [&] {
        open_file(IUNIT, CText(DIR, DIR_len), CText(NAME, NAME_len), CText(EXT, EXT_len),
                  CText(OPTS, OPTS_len), IERR);
      },
      [&] {
        if (*IERR <= 0) *IERR = 1;  // a bad field keeps its code
      });
}
