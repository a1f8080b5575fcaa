// QANT_FLES: the host's unit table, as our own host utility library presets
// it.
//
// Under the executive the channels ERR and RPT write to words 13 and 14.  A
// unit the run time has not connected would swallow those lines, and no file
// can be opened before any code runs, so both words name units that are
// connected from the start: the error unit is 20 (the last-resort unit, on
// stderr) and the report unit is 73 (the console, which under the executive
// leads into the host's history).  The other words are 0.
#include "platform/units.h"
#include "qor/hostutil.h"

extern "C" {
QOR_API QANT_FLES_block QANT_FLES = {{}, qor::io::kLastResortUnit, qor::io::kConsoleUnit, {}};
}
