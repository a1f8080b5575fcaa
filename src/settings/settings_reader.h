// The keyword settings file reader shared by qor.ini and the keyword
// problem-parameter file, in C++ form for the library and its tests.
//
// A file is read in two passes: the lines without a case qualifier first,
// then, only when the file holds one, the lines with a qualifier, so that a
// qualified line wins for its case column wherever it stands.  Each line
// goes to the first row of the keyword table (settings_keywords.h) whose
// match words agree with its key words; a line that no row takes and whose
// first key word begins with SET defines a user symbol.  A bad line writes a
// box on STD, changes nothing and is counted; the reading goes on.
#ifndef QOR_SETTINGS_SETTINGS_READER_H
#define QOR_SETTINGS_SETTINGS_READER_H

#include <cstdint>
#include <string_view>
#include <type_traits>

#include "common/data_blocks.h"
#include "platform/ftext.h"
#include "platform/views.h"
#include "runtime/message.h"
#include "settings/settings_keywords.h"

namespace qor::settings {

// Columns of a keyword line.
inline constexpr int64_t kLineLen = 80;

// Columns of the parts of a keyword line (0: none).
struct LineColumns {
  int64_t ivs = 0, ive = 0;  // the value, quotes excluded
  int64_t iqs = 0, iqe = 0;  // the case qualifier between parentheses
  int64_t ifs = 1, ife = 0;  // the field
  int64_t ilend = 0;         // last column before a "!" comment, or 80
};

// The next keyword line of unit lun (QOR_KEYWORD): buf receives the line
// left-trimmed and upper-cased outside apostrophes, keyw(1..nwmax) the first
// characters of the words of its key part.  Blank lines and comment lines
// are skipped but counted in nline; a line the field parser rejects is
// counted in nerr and comes back with blank key words.  False at the end of
// the file, with nothing changed.
bool read_keyword_line(int64_t lun, int64_t nwmax, TextArray keyw, Text buf, LineColumns& cols,
                       int64_t& nline, int64_t& nerr);

struct KeywordLine {
  char keyw[kKeyWords][kKeyWordLen];
  FixedText<kLineLen> buf;
  LineColumns cols;
};

// Read the keyword file DIR + NAME in mode 1 (the problem-parameter file,
// extension "ppd", else "PPD") or 2 (the settings file, extension "ini"),
// with the status rules of QOR_INIFIL: ierr becomes the close status after a
// read; a file that cannot be opened gives -1 in mode 1 and 0 in mode 2
// outside the executive, and is read as an empty file under it.  Returns
// the number of bad lines.
int64_t read_keyword_file(CText dir, CText name, int64_t mode, int64_t& ierr);

// ---- For the handlers of single keywords -------------------------------------

// The state of a read while a line is dispatched.
struct ReadContext {
  int64_t lun = 0;
  FixedText<kLineLen> fname;   // the file name shown in messages
  int64_t nline = 0;           // file line number of the current line
  int64_t errors = 0;          // bad lines so far
  KeywordLine line;            // the current line (list readers replace it)
  int64_t column = -1;         // case column of the qualifier (0..3), -1 none
  FixedText<kLineLen> value;   // the value text, left-trimmed, upper case
  FixedText<kLineLen> field;   // the keyword line as dispatched, for messages
  int64_t field_line = 0;      // its line number
};

// The frame of the reader's boxes: 53 wide after 15 blanks, the texts
// carrying their own leading blanks; `title_left` dashes before the title
// (negative: centred).
msg::BoxLayout box_layout(int64_t title_left = -1);

// An ERROR box about the current keyword line: the file, the kind line with
// the line number, the field; the caller adds its own lines (paragraphs
// separated by blank()) and sends it to "STD".
msg::Box read_error_box(const ReadContext& ctx, std::string_view kind);

// The kind lines and the action line of the read-error boxes.
inline constexpr std::string_view kInvalidDataLine = "  Invalid data identified on line ";
inline constexpr std::string_view kDataAction =
    "  Action : Check the QOR manual for valid keyword data.";

// The Invalid data box for the current line, counted.
void invalid_data(ReadContext& ctx);

// Store a value: an unqualified line (column -1) sets the word and the slot
// (when >= 0) of every case column; a qualified one only the slot of its
// column.  A real word has a real slot (CASRPA), an integer word an integer
// slot (CASIPA).
template <class T>
void put(T* word, int slot, T v, int64_t column) {
  static_assert(std::is_same_v<T, double> || std::is_same_v<T, int64_t>);
  auto& columns = []() -> auto& {
    if constexpr (std::is_same_v<T, double>)
      return OPTCAS.CASRPA;
    else
      return OPTCAS.CASIPA;
  }();
  if (column < 0) {
    *word = v;
    if (slot >= 0)
      for (auto& col : columns) col[slot] = v;
  } else if (slot >= 0) {
    columns[column][slot] = v;
  }
}

// When the data part of the current line ends with a comma, pass over the
// lines that continue its list (a list line that is not read in this pass).
void skip_continuation(ReadContext& ctx);

// Handlers of the rows that take their lines themselves, and of SET lines.
void solution_mode(ReadContext& ctx);
void obsolete_work_space(ReadContext& ctx);
void unit_list(ReadContext& ctx, bool inactive);
void set_symbol(ReadContext& ctx);

}  // namespace qor::settings

#endif
