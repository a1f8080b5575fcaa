// The framed banners of the output set-up, composed in the message buffer
// (80 columns, one buffer line per banner line) for DEVOUT to send.
//
// Console banners leave column 1 blank and frame columns 2 to 80; the
// report-file banners frame columns 1 to 80.  Versions and dates come from
// the version record QORVER, which QOR_VERSION has filled.
#ifndef QOR_REPORTS_BANNERS_H
#define QOR_REPORTS_BANNERS_H

#include "platform/ftext.h"

namespace qor::reports {

enum class ConsoleBanner { solver, sparsity };
enum class ReportFile { solver, active_bounds, model };

// The 14-line console banner; `version` is the version text (16 characters).
void compose_console_banner(ConsoleBanner form, CText version);
// The 12-line banner at the top of a report file outside the executive (and
// of the model report).
void compose_long_banner(ReportFile file, CText version);
// The short banner of a report file shared with the host under the
// executive: 9 lines for the solver report, 10 for the active-bounds report.
void compose_short_banner(ReportFile file);

}  // namespace qor::reports

#endif
