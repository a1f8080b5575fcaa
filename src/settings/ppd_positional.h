// The positional problem-parameter file (PPD version 1): five title lines, a
// skipped line and 33 fields of one line each, label in columns 1-10, value
// in columns 11-20, comment from column 21.
#ifndef QOR_SETTINGS_PPD_POSITIONAL_H
#define QOR_SETTINGS_PPD_POSITIONAL_H

#include <cstdint>
#include <initializer_list>

#include "platform/ftext.h"
#include "platform/views.h"

namespace qor::settings {

// Number of value fields, lines 7 to 39.
inline constexpr int64_t kPositionalFields = 33;

// Read DIR+NAME.PPD into the option words it names, the titles (5 texts of
// 80) and the LU work length licn, then decode its text fields.  A file that
// cannot be opened, or a value of lines 1 to 30 that cannot be converted,
// writes its box on STD and returns -1 (the words keep what was read so far);
// otherwise 0.  A file may end anywhere: the words it does not reach keep
// their values.
int64_t read_positional_ppd(CText dir, CText name, TextArray titles, int64_t& licn);

// Write DIR+NAME.PPD from the option words, the titles and licn, replacing an
// existing file.  Returns -1 when the file cannot be opened or a record, the
// flush or the close fails; otherwise 0.
int64_t write_positional_ppd(CText dir, CText name, CTextArray titles, int64_t licn);

// An ERROR box of the problem-parameter file, its text lines separated by
// empty lines, sent to `channels`.
void ppd_error_box(std::initializer_list<CText> lines, CText channels);

// External mode: the same fields exchanged with the host through QOR_PPDEXT
// instead of a file (the field words in file order, then the status).
// Reading presets the texts, decodes them after the exchange and returns
// the exchange status; writing hands over the current words and texts.
int64_t read_positional_external(int64_t& licn);
int64_t write_positional_external(int64_t licn);

}  // namespace qor::settings

#endif
