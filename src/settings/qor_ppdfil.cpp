// QOR_PPDFIL: the problem-parameter file of a problem, read (MODE 1) or
// written (MODE 0) in the keyword form (through the keyword reader and its
// template writer) or the positional form, or, in external mode, exchanged
// with the host through QOR_PPDEXT.
//
// Every read fixes the LU work length: (5 NA + NB) times the LU work-space
// factor, the file's own Licn for a positional file, and never less than 1
// factor's worth: a length below 1 takes (5 NA + NB) times the factor, or 3
// when the factor is below 4.  Every read ends with the option checks (after
// a file).  IERR becomes -1 on a failure and is left alone otherwise:
//   - no problem named yet (blank name) names no file;
//   - a keyword file that changes the model-file type: the change is undone;
//   - a positional file that cannot be opened or converted;
//   - a file that cannot be written completely;
//   - memory running out on the way (the words keep what was read so far).
// Writing the keyword form replaces the file by the template: qualified
// lines, unit lists and SET lines of a hand-edited file do not survive it.
#include <algorithm>
#include <cstdint>

#include "common/data_blocks.h"
#include "platform/boundary.h"
#include "platform/ftext.h"
#include "platform/views.h"
#include "qor/ppd.h"
#include "runtime/string_ops.h"
#include "runtime/symbol_value.h"
#include "settings/check_options.h"
#include "settings/inquire_exists.h"
#include "settings/ppd_positional.h"
#include "settings/ppd_template.h"
#include "settings/settings_reader.h"

namespace {

using qor::CText;
using qor::lit;

int64_t saturate(__int128 v) {
  return static_cast<int64_t>(
      std::clamp<__int128>(v, INT64_MIN, INT64_MAX));
}

// (5 NA + NB) times factor, saturated at the 64-bit range.
int64_t lu_length(int64_t na, int64_t nb, int64_t factor) {
  return saturate((__int128{5} * na + nb) * factor);
}

// The keyword reader's factor: LUWSF, or 3 when LUWSF is below 4.
int64_t guarded_factor() { return QORHSL.LUWSF < 4 ? 3 : QORHSL.LUWSF; }

// The model files beside the problem; the answers are not used further.
void inquire_model_files(CText dir, CText name, bool external) {
  const int64_t unit = qor::symbol_value("MCD");
  int64_t ierr = 0;
  const CText mpd = lit("MPD"), pbd = lit("PBD");
  qor::settings::inquire_exists(unit, dir, name, lit("MSD"), ierr);
  if (external) {
    QOR_EXIST(name.data(), mpd.data(), name.len(), mpd.len());
    QOR_EXIST(name.data(), pbd.data(), name.len(), pbd.len());
  } else {
    int64_t exists = 0, istat = 0;
    QOR_INQMDL(dir.data(), name.data(), mpd.data(), &exists, &istat, dir.len(), name.len(),
               mpd.len());
    qor::settings::inquire_exists(unit, dir, name, pbd, ierr);
  }
}

void check_after_file() { qor::settings::check_options(false); }

// Read; false on a failure (IERR is then set by the caller).
bool read_file(CText dir, CText name, char* TITLES, int64_t TITLES_len, bool external,
               int64_t na, int64_t nb, int64_t& licn) {
  licn = lu_length(na, nb, QORHSL.LUWSF);
  if (external) {
    if (qor::settings::read_positional_external(licn) != 0) {
      qor::settings::ppd_error_box({"  Error reading MPD data in external mode  "}, "STD,OUT");
      return false;
    }
  } else if (qor::strlen(name) == 0) {
    return false;
  } else if (QORFVR.IPPDV == 2) {
    const int64_t mvft = qor::symbol_value("MVFT");
    int64_t status = 0;  // a missing keyword file is no failure of the driver
    qor::settings::read_keyword_file(dir, name, 1, status);
    licn = lu_length(na, nb, guarded_factor());
    const int64_t icase = QORCAS.ICASE;
    QOR_PPDMAP(&icase);
    if (qor::symbol_value("MVFT") != mvft) {
      qor::settings::ppd_error_box({"  Attempt to change QOR File Type in PPD file ",
                                    "  This is only allowed in QOR.INI file "},
                                   "STD,OUT");
      QOROPX.MVFT = mvft;
      check_after_file();
      return false;
    }
  } else {
    const qor::TextArray titles(TITLES, TITLES_len);
    if (qor::settings::read_positional_ppd(dir, name, titles, licn) != 0) return false;
  }
  inquire_model_files(dir, name, external);
  check_after_file();
  return true;
}

// Write; false on a failure.
bool write_file(CText dir, CText name, const char* TITLES, int64_t TITLES_len, bool external,
                int64_t licn) {
  if (external) {
    if (qor::settings::write_positional_external(licn) == 0) return true;
    qor::settings::ppd_error_box({"  Error writing MPD data in external mode  "}, "STD,OUT");
    return false;
  }
  if (qor::strlen(name) == 0) return false;
  const qor::CTextArray titles(TITLES, TITLES_len);
  if (QORFVR.IPPDV == 2) return qor::settings::write_ppd_template(dir, name, titles(3)) == 0;
  return qor::settings::write_positional_ppd(dir, name, titles, licn) == 0;
}

}  // namespace

extern "C" QOR_API void QOR_PPDFIL(const char* DIR,       // in: directory with its delimiter, or blank
                                   const char* NAME,      // in: problem name (the file is NAME.PPD)
                                   char* TITLES,          // in/out: 5 title lines
                                   const int64_t* EXTMOD, // in: logical, external mode
                                   const int64_t* NA,     // in: size counts; 5*NA+NB is used
                                   const int64_t* NB,
                                   int64_t* LICN,         // out (read) / in (write): LU work length
                                   const int64_t* MODE,   // in: 1 read, 0 write, other nothing
                                   int64_t* IERR,         // out: -1 on failure, else unchanged
                                   int64_t DIR_len, int64_t NAME_len, int64_t TITLES_len) noexcept {
  const CText dir(DIR, DIR_len), name(NAME, NAME_len);
  const bool external = qor::is_true(*EXTMOD);
  qor::guard(
      "QOR_PPDFIL",
      [&] {
        bool ok = true;
        if (*MODE == 1) {
          ok = read_file(dir, name, TITLES, TITLES_len, external, *NA, *NB, *LICN);
          if (*LICN < 1) *LICN = lu_length(*NA, *NB, guarded_factor());
        } else if (*MODE == 0) {
          ok = write_file(dir, name, TITLES, TITLES_len, external, *LICN);
        }
        if (!ok) *IERR = -1;
      },
      [&] { *IERR = -1; });
}
