// The FORMAT pictures of the template report: the scan of a FORMAT line into
// the field table, each field's run-time format, the default formats by
// value kind, and the placing of one value into the record of a field.
//
// A picture marks fields by runs of letters: C... a name field, A... a text
// field, 0 followed by any of "0-+EDG." a number field (a point makes it
// fixed, a letter E, D or G an exponent or general field).  Every other
// character is skipped and never printed.  Column 7 of the line is output
// column 1.
//
// The formats are kept as values (kind, width, decimals, exponent digits),
// so a field of any width is usable; the format text of a field (FFMT) is
// composed for the trace of WRITE and is not interpreted.
#ifndef QOR_REPORTS_TEMPLATE_FORMAT_H
#define QOR_REPORTS_TEMPLATE_FORMAT_H

#include <array>
#include <cstdint>
#include <string>

#include "platform/ftext.h"

namespace qor::tmpl {

inline constexpr int64_t kMaxFields = 20;    // fields after the 20th are ignored
inline constexpr int64_t kRecordLen = 132;   // a template line and a composed line
inline constexpr int64_t kPictureCol = 7;    // line column of output column 1
inline constexpr int64_t kFormatLen = 32;    // length of a field's format text

// Kind of a field, and of a value (the getter's numbers are d_exponent).
enum class FieldKind : int64_t {
  none = 0,
  name = 1,
  integer = 2,
  fixed = 3,
  e_exponent = 4,
  d_exponent = 5,
  general = 6,
  text = 7,
};

// One edit descriptor as values: letter I, F, E, D or G (A for texts),
// width, decimals, scale factor (kP) and exponent digits (0: not given).
struct Edit {
  char letter = 'A';
  int width = 0;
  int decimals = 0;
  int scale = 0;
  int exp_digits = 0;
};

struct Field {
  int64_t start = 0;   // FSTART: first output column
  int64_t width = 0;   // FWIDTH
  int64_t end = 0;     // FEND: start + width - 1
  FieldKind kind = FieldKind::none;  // FTYPE
  int64_t ndec = 0;    // FNDEC: decimals of a number field (never negative)
  int64_t nexp = 0;    // FNEXP: exponent digits of a number field
  Edit edit;           // the field's own format
  FixedText<kFormatLen> ffmt;  // FFMT: the format as text, for the trace
};

struct FieldTable {
  int64_t count = 0;  // NO_FFIELD
  std::array<Field, kMaxFields> fields{};

  void clear() { *this = FieldTable{}; }
  // Field k, 1-based (1 <= k <= count).
  const Field& operator()(int64_t k) const { return fields[static_cast<size_t>(k - 1)]; }
};

// FORMAT: scan the picture of a left-trimmed template line ("FORMAT" in
// columns 1-6, the picture from column 7 to the last visible one) into the
// table, which it replaces.  The line is read upper-cased outside single
// quotes, and only its first kRecordLen columns, as a template record.
// A comment after the picture is scanned as picture too.
void scan_format(CText line, FieldTable& table);

// DEFFMT(kind): the default format of a value kind, as text and as values
// ("(A)" and an A edit for names and texts).
CText default_format_text(FieldKind kind);
Edit default_edit(FieldKind kind);

// The text of v under a number edit (I, F, E, D or G), edit.width columns;
// a value that does not fit is all asterisks.
std::string edit_number(const Edit& edit, double v);

// A number and the delimiter written into the record of a field, as a
// formatted write of (edit, A1) into it: the number in the first
// edit.width columns, the delimiter after it, the rest of the record blank.  When the
// record is too narrow for that, its columns but the last are asterisks and
// the delimiter is in the last column.
void put_number(Text record, const Edit& edit, double v, char delim);

// A text and the delimiter written into a record, left-aligned, the rest
// blank: a text longer than the record less its delimiter column keeps that
// many characters, the last of them replaced by "*" when mark_cut (texts;
// names are cut plainly).  text counts up to its last visible character
// (leading blanks stay); an empty text leaves the record as it is.
void put_text(Text record, CText text, char delim, bool mark_cut = true);

}  // namespace qor::tmpl

#endif
