// The keyword-line parsers in C++ form, for the settings reader and the file
// layer: one field of a keyword line or option buffer, and the comma lists
// (values into a buffer, names into an array) continued over further lines.
//
// A field has the form  key [ ( qualifier ) ] = value , with the value plain
// or between apostrophes; commas, equals signs and parentheses between
// apostrophes do not count.  Columns are 1-based, 0 means none.  Every error
// raises nerr by 1 and, where the routines list one, writes an error box to
// STD and OUT.  The exported routines of qor/parse.h are built on these.
#ifndef QOR_COMMON_FIELD_PARSE_H
#define QOR_COMMON_FIELD_PARSE_H

#include <cstdint>

#include "platform/ftext.h"
#include "platform/views.h"

namespace qor::parse {

// Position of c in s counted from its start (0 when absent); unlike the
// quote-aware search, an apostrophe is an ordinary character here.
inline int64_t find_char(CText s, char c) {
  for (int64_t i = 1; i <= s.len(); ++i)
    if (s.ch(i) == c) return i;
  return 0;
}

// Columns of one field.  A key may be empty (keye < ifs, e.g. "(Q) = 1" or
// ")Mode = 1"); keye is never below ifs - 1.
struct Field {
  int64_t keye = 0;  // last column of the key
  int64_t iqs = 0;   // first and last column of the qualifier (0: none)
  int64_t iqe = 0;
  int64_t ivs = 0;   // first and last column of the value (ive 0 after an error)
  int64_t ive = 0;
  int64_t ife = 0;   // last column of the field, before its comma

  CText key(CText line, int64_t ifs) const { return line.sub(ifs, keye); }
  CText qualifier(CText line) const { return iqs > 0 ? line.sub(iqs, iqe) : CText(); }
  CText value(CText line) const { return ive > 0 ? line.sub(ivs, ive) : CText(); }
};

enum class Mode {
  Keyword,  // a field needs an equals sign (QOR_PARSEDB)
  Option    // the field end is found first; a key alone is no error (QOR_PARSEBF mode 1)
};

// Parse the field of `line` that starts in column ifs; lend is the last
// column of the text (before a "!" comment), nline the line number shown in
// the boxes.
Field parse_field(CText line, int64_t lend, int64_t ifs, int64_t nline, int64_t& nerr,
                  Mode mode = Mode::Keyword);

// A comma list as it stands after the field parser: the current line (80
// columns, replaced by each continuation line), its end, the line counter
// and the value columns of the first element; all kept up to date as the
// list goes on.  Continuation lines are read from unit lun (none when lun is
// below 1).
struct ListCursor {
  int64_t lun = 0;
  Text line;
  int64_t lend = 0;
  int64_t nline = 0;
  int64_t ivs = 0;
  int64_t ive = 0;
};

// Append the elements of the list, user symbols replaced, to buf after its
// visible text, separated by commas; returns the used length of buf.
int64_t read_buf(ListCursor& list, Text buf, int64_t& nerr);

// Store the names of the list in names(1..maxn), blanking all of them
// first; returns the number of names stored.
int64_t read_names(ListCursor& list, TextArray names, int64_t maxn, int64_t& nerr);

}  // namespace qor::parse

#endif
