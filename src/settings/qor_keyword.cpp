// QOR_KEYWORD: the next line of a keyword file, taken apart.
//
// Records are read 80 columns wide (longer ones are cut), left-trimmed and
// upper-cased outside apostrophes.  Blank lines and lines beginning with "!"
// are skipped, but every line read is counted.  The data part ends before
// the first "!" outside apostrophes; the field parser finds the key, the
// qualifier and the value in it, and the key words are the first characters
// of the words of the key part.
//
// Memory running out while a line is read (the box of a rejected line)
// ends the file for the caller: LEOF becomes true and the line counts once
// as rejected in NERR.
#include <cstdint>

#include "common/field_parse.h"
#include "platform/boundary.h"
#include "platform/ftext.h"
#include "platform/units.h"
#include "platform/views.h"
#include "qor/settings_files.h"
#include "runtime/string_ops.h"
#include "settings/settings_reader.h"

namespace qor::settings {

bool read_keyword_line(int64_t lun, int64_t nwmax, TextArray keyw, Text buf, LineColumns& cols,
                       int64_t& nline, int64_t& nerr) {
  for (;;) {
    FixedText<kLineLen> raw;
    if (io::read_record(lun, raw) != 0) return false;
    FixedText<kLineLen> trimmed;
    ltrim(trimmed, raw);
    upper(buf, trimmed);
    ++nline;
    if (strlenb(buf) == 0) continue;
    const int64_t bang = qindex(buf, "!");
    if (bang == 1) continue;
    const int64_t width = buf.len() < kLineLen ? buf.len() : kLineLen;
    cols = LineColumns{};
    cols.ilend = bang > 0 ? bang - 1 : width;

    for (int64_t i = 1; i <= nwmax; ++i) keyw(i).blank();
    const int64_t before = nerr;
    const parse::Field f = parse::parse_field(buf, cols.ilend, cols.ifs, nline, nerr);
    cols.ivs = f.ivs, cols.ive = f.ive, cols.iqs = f.iqs, cols.iqe = f.iqe, cols.ife = f.ife;
    if (nerr != before) return true;  // rejected: blank key words

    const CText key = CText(buf).sub(cols.ifs, f.keye);
    int64_t pos = 1;
    for (int64_t i = 1; i <= nwmax; ++i) {
      FixedText<40> word;
      getkeyw(word, key, pos);
      if (word.cview().trimmed_len() == 0) break;
      keyw(i) = word.cview();
    }
    return true;
  }
}

}  // namespace qor::settings

extern "C" QOR_API void QOR_KEYWORD(const int64_t* LUN,    // in: unit to read from
                                    const int64_t* NWMAX,  // in: key words to deliver
                                    char* KEYW,            // out: NWMAX key words
                                    int64_t* LEOF,         // out: logical, end of file
                                    char* BUF,             // out: the line
                                    int64_t* IVS, int64_t* IVE,  // out: value columns
                                    int64_t* IQS, int64_t* IQE,  // out: qualifier columns
                                    int64_t* IFS, int64_t* IFE,  // out: field columns
                                    int64_t* ILEND,        // out: end of the data part
                                    int64_t* NLINE,        // in/out: lines read
                                    int64_t* NERR,         // in/out: rejected lines
                                    int64_t KEYW_len, int64_t BUF_len) noexcept {
  using namespace qor;
  *LEOF = logical(false);
  const int64_t nwmax = *NWMAX < 0 ? 0 : *NWMAX;
  const int64_t nerr = *NERR;
  guard(
      "QOR_KEYWORD",
      [&] {
        settings::LineColumns cols;
        if (!settings::read_keyword_line(*LUN, nwmax, TextArray(KEYW, KEYW_len),
                                         Text(BUF, BUF_len), cols, *NLINE, *NERR)) {
          *LEOF = logical(true);
          return;
        }
        *IVS = cols.ivs, *IVE = cols.ive, *IQS = cols.iqs, *IQE = cols.iqe;
        *IFS = cols.ifs, *IFE = cols.ife, *ILEND = cols.ilend;
      },
      [&] {
        *LEOF = logical(true);
        *NERR = nerr + 1;
      });
}
