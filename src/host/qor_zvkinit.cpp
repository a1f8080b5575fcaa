// QOR_ZVKINIT: the first call of a host, once per process.  It puts the
// library into host mode (the executive flag), gives every setting its
// default, stores the two words kept for the host, and reads the settings
// file qor.ini: from the settings directory of the character symbol QORD
// when it names one that holds the file, then from the current directory.
// A later call returns at once, so settings changed in between stay.
#include <cstdint>

#include "common/data_blocks.h"
#include "host/host_state.h"
#include "platform/ftext.h"
#include "platform/views.h"
#include "qor/files.h"
#include "qor/host.h"
#include "qor/settings.h"
#include "qor/settings_files.h"
#include "runtime/string_ops.h"

namespace {

using qor::CText;
using qor::lit;

constexpr int64_t kWordsForHost[2] = {60, 75890689};
constexpr int64_t kReadSettings = 2;  // QOR_INIFIL mode: the settings file
constexpr int64_t kDirLen = 80;

// Read DIR + "qor.ini" into the settings.
void read_settings_file(CText dir, int64_t* status) {
  const CText name = lit("qor");
  QOR_INIFIL(dir.data(), name.data(), OPTLBL.PPDTTL[0], &OPTP13.LA, &kReadSettings, status,
             dir.len(), name.len(), sizeof OPTLBL.PPDTTL[0]);
}

// The settings directory, when it names one that holds qor.ini.
void read_from_settings_directory(int64_t* status) {
  qor::FixedText<kDirLen> dir;
  const CText symbol = lit("QORD");
  QOR_CHAR(dir.c, dir.size(), symbol.data(), symbol.len());
  if (qor::strlen(dir) == 0) return;
  int64_t unit = 0, present = 0, ierr = 0;
  char cval[1];
  const CText name = lit("qor"), ext = lit("INI"), what = lit("EXIST");
  QOR_INQUIRE(&unit, dir.c, name.data(), ext.data(), what.data(), cval, &present, &ierr, dir.size(),
              name.len(), ext.len(), what.len(), sizeof cval);
  if (ierr == 0 && qor::is_true(present)) read_settings_file(dir, status);
}

}  // namespace

extern "C" QOR_API void QOR_ZVKINIT(void) noexcept {
  qor::host::HostState& state = qor::host::host_state();
  if (state.initialised) return;
  state.initialised = true;
  QOREXE.LEXEC = qor::logical(true);
  QOR_SETDEF();
  OPTBSM.WORD[0] = kWordsForHost[0];
  OPTBSM.WORD[1] = kWordsForHost[1];
  OPTPBS.PBS = 1;
  int64_t status = 0;
  read_from_settings_directory(&status);
  read_settings_file(lit(" "), &status);
}
