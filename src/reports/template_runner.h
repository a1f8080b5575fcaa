// The template report: the state of one run of QOR_PLTRPT and the commands
// it carries out, each family in a file of its own:
//   qor_pltrpt.cpp        the run: set-up, the line loop, the dispatch, the end
//   template_files.cpp    INCLUDE, OPEN, APPEND and CLOSE, the end of a file,
//                         and the files a template may not open
//   template_text.cpp     TEXT, PAGE, SKIP, ECHO, TRAC, DELI and ENCL
//   template_write.cpp    ATTRIBUTE and WRITE
//   template_format.cpp   FORMAT (the field table)
//
// A run lives within one call; everything in RunState is set again at the
// start of the next run that acts.  Columns are those of the current line,
// left-trimmed: the keyword begins in column 1.
#ifndef QOR_REPORTS_TEMPLATE_RUNNER_H
#define QOR_REPORTS_TEMPLATE_RUNNER_H

#include <array>
#include <cstdint>

#include "platform/ftext.h"
#include "qor/reports.h"
#include "reports/reports_state.h"
#include "reports/template_format.h"
#include "runtime/message.h"

namespace qor::tmpl {

inline constexpr int64_t kMaxLevels = 6;   // the report format file and 5 nested includes
inline constexpr int64_t kMaxAttrs = 20;   // entries of the attribute list
inline constexpr int64_t kAttrLen = 24;    // length of one attribute code
inline constexpr int64_t kNameLen = 64;    // a file name, a WRITE entry
inline constexpr int64_t kPartLen = 16;    // the name part of a template file
inline constexpr int64_t kMaxSkipLines = 9999;  // the most empty lines one SKIP writes

// The attribute getter as WRITE calls it: the one of the layer's stage
// routines (QOR_GETATTR unless a test puts its own in its place).
using GetAttr = decltype(reports::StageCalls::getattr);

// One file on the include stack.
struct Level {
  int64_t unit = 0;                 // its own pool unit (0: none taken)
  FixedText<kNameLen> name;         // TPNAME: as given, left-trimmed
  int64_t lineno = 0;               // TPLNO: lines read so far
};

struct RunState {
  int64_t* istat = nullptr;  // the caller's stage word: counted errors are added to it

  // The include stack: levels[0] is the report format file.
  int64_t level = 0;  // TPLEV: 1..kMaxLevels while a file is read
  std::array<Level, kMaxLevels> levels{};
  FixedText<kNameLen> tpdir;   // directory of the file last opened for reading
  FixedText<kPartLen> tppart;  // its name part (messages)

  // Output.
  int64_t rpt = 0;     // the model report unit
  int64_t curunt = 0;  // CURUNT: rpt, or outunt while an output file is open
  int64_t outunt = 0;  // the output file's own pool unit (0: none taken)
  int64_t nopen = 0;   // NOPEN: 0 or 1
  FixedText<kNameLen> outname;  // the output name of the last OPEN or APPEND (messages)

  // The current line.
  FixedText<kRecordLen> line;     // left-trimmed, in the case the user wrote it
  FixedText<kRecordLen> as_read;  // the same before trimming
  FixedText<kRecordLen> word;     // its first nine characters upper-cased, blank beyond
  int64_t len = 0;   // LEN: visible length of line
  int64_t lend = 0;  // LEND: its length before a comment

  // Set by the commands.
  bool echo = false;   // ECHOSW
  bool trace = false;  // TRACSW
  char delich = ' ';   // DELICH
  char enclch = ' ';   // ENCLCH
  FieldTable fields;   // FORMAT
  std::array<FixedText<kAttrLen>, kMaxAttrs> attlst{};  // ATTLST
  int64_t nattr = 0;                                    // NATTR

  GetAttr getattr = QOR_GETATTR;

  Level& cur() { return levels[static_cast<size_t>(level - 1)]; }
  const Level& cur() const { return levels[static_cast<size_t>(level - 1)]; }
  // One counted error (the stage word saturates).
  void count() const;
  // The state of a fresh run: no fields, VAL the only attribute, no
  // delimiter or enclosure, echo and trace off, output to `rpt_unit`, the
  // layer's attribute getter.
  void reset(int64_t* stage, int64_t rpt_unit);
};

// ---- what the commands share (qor_pltrpt.cpp) ------------------------------------------------

// A record written straight to CURUNT: `text` as it stands (its length is
// the record's; an empty text is an empty record).
void put_line(const RunState& run, CText text);
// The runner's box: lines from column 6, 52-character frames.
msg::Box box(CText title);
// "  on line " TPLNO(I5) " of file " TPPART ".fmt": the where-line of the
// unrecognized-command, -attribute and -variable boxes.
void where_line(msg::Box& b, const RunState& run);
// The first nine characters of `s` upper-cased outside single quotes, blank
// beyond: the command word.
void command_word(CText s, Text word);

// ---- template_files.cpp -----------------------------------------------------------------------

// Open the report format file NAME (level 1); false when the run ends here
// (no file: nothing said; a failed open: counted, with its box).
bool open_report_format(RunState& run, CText name);
void include_command(RunState& run);
void open_command(RunState& run, bool append);
void close_command(RunState& run);
// The end of the current file (also after a failed INCLUDE or OPEN): close
// it; false when it was the report format file, and then the output file is
// closed too.
bool end_of_file(RunState& run);
// Whether the library holds `name` (as the template gives it, resolved
// against the file system): a file connected to a unit (the report files,
// the template files being read, and every other file open), the control
// files qor.ini, qor.msg and qor.dsp in any directory, or a data file the
// library has opened in this process.
bool library_file(CText name);

// ---- template_text.cpp ------------------------------------------------------------------------

void text_command(RunState& run);
void page_command(RunState& run);
void skip_command(RunState& run);
// ECHO (switch echo) and TRAC (switch trace): the switch on, the line written.
void echo_command(RunState& run, bool& sw);
// DELI and ENCL: the character after "=" (the last visible one wins).
void char_command(RunState& run, char& ch);

// ---- template_write.cpp -----------------------------------------------------------------------

void attribute_command(RunState& run);
void write_command(RunState& run);

}  // namespace qor::tmpl

#endif
