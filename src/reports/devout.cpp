// DEVOUT: the output set-up of a run.  It establishes the problem name
// (from the host under the executive, from qor.dsp in the current
// directory, or from the console), writes the console banner, opens the
// solver report and the active-bounds report with their banners and, with
// RPTFILE 1, the model report.
//
// A report file is opened on a unit that nothing else holds: a unit still
// connected (a report of an earlier solve) is closed first.  A file that
// cannot be opened gives a WARNING box on the console naming it; its unit
// stays unconnected, so what its channel is sent is dropped, and no file
// is ever created under another name.  Under the executive the host's
// process has no console to answer at, so a blank host name is never
// asked for: qor.dsp names the problem, or an ERROR box refuses it and no
// report file is opened.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/data_blocks.h"
#include "platform/boundary.h"
#include "platform/edit.h"
#include "platform/ftext.h"
#include "platform/units.h"
#include "qor/blocks.h"
#include "qor/console.h"
#include "qor/files.h"
#include "qor/hostutil.h"
#include "qor/reports.h"
#include "qor/strings.h"
#include "qor/symbols.h"
#include "reports/banners.h"
#include "runtime/message.h"

namespace {

using qor::CText;
using qor::FixedText;
using qor::lit;
using qor::Text;
using qor::reports::ReportFile;

constexpr int64_t kPathLen = sizeof QORNAM.PRBNAM;  // 255
constexpr int64_t kFormatted = 0;                   // form code of OPNFIL
using Path = FixedText<kPathLen>;

// Position (1-based) of the first blank of `t`; a text without one gives
// its visible length + 1, so the name is never read as empty.
int64_t first_blank(CText t) {
  for (int64_t i = 1; i <= t.len(); ++i)
    if (t.ch(i) == ' ') return i;
  return t.trimmed_len() + 1;
}

// `s` left-trimmed and upper-cased into `out`.
void ltrim_upper(Text out, CText s) {
  Path trimmed;
  QOR_LTRIM(trimmed.c, trimmed.size(), s.data(), std::min<int64_t>(s.len(), kPathLen));
  QOR_UPPER(out.data(), out.len(), trimmed.c, trimmed.size());
}

bool starts_blank(CText t) { return t.len() == 0 || t.ch(1) == ' '; }

void send(CText channels) { qor::msg::send(channels); }

// "Invalid model/plant name.  Re-enter name." to the console.
void invalid_name_message() {
  qor::msg::buffer_line(1) = " ";
  qor::fmt::Line(qor::msg::buffer_line(2)).t(11).a("Invalid model/plant name.  Re-enter name.");
  send(lit("STD"));
}

// An empty line and "Problem name is <path>" from column 26 to the console.
void problem_name_line() {
  qor::msg::buffer_line(1).blank();
  qor::fmt::Line(qor::msg::buffer_line(2))
      .t(26)
      .a("Problem name is ")
      .a(qor::ctext_of(QORNAM.PRBNAM).trimmed());
  send(lit("STD"));
}

void empty_console_line() {
  qor::msg::buffer_line(1).blank();
  send(lit("STD"));
}

// The box of a report file that could not be opened; a long name is
// continued on further lines, so the whole of it reaches the console.
void open_failure_box(const std::string& file) {
  constexpr size_t kPiece = 68;  // name characters a line of the box holds
  qor::msg::Box box(qor::msg::kWarning, {.width = 52, .indent = 5, .text_indent = 0});
  box.text("   The report file could not be opened:");
  for (size_t at = 0; at < file.size() || at == 0; at += kPiece)
    qor::fmt::Line(box.line()).a("   ").a(CText(file.substr(at, kPiece)));
  box.text("   What the run writes to it is not kept.");
  box.send(lit("STD"));
}

// The box that refuses a blank host name under the executive.
void blank_host_name_box() {
  qor::msg::Box box(qor::msg::kError, {.width = 52, .indent = 5, .text_indent = 0});
  box.text("   The host passed a blank problem name and no");
  box.text("   qor.dsp names the problem.  No report file");
  box.text("   is opened.");
  box.send(lit("STD"));
}

// Step: qor.dsp, line 1 the problem path into PRBNAM, line 2 the report base
// name into `pname`.  False when it is missing or cannot be read whole.
bool read_problem_name_file(Text pname) {
  const int64_t unit = QORUNT.MCD;
  const CText name = lit("qor.dsp");
  const int64_t lname = name.len(), mode = 1;
  int64_t exists = 0, ierr = 0;
  INQFIL(&unit, name.data(), &lname, &exists, &mode, &ierr, name.len());
  if (ierr != 0 || exists == 0) return false;
  OPNFIL(&unit, name.data(), &lname, "OLD", &kFormatted, "READ ", &ierr, name.len(), 3, 5);
  if (ierr != 0) return false;
  Path line1, line2;
  const bool read = qor::io::read_record(unit, line1.view()) == 0 &&
                    qor::io::read_record(unit, line2.view()) == 0;
  CLSFIL(&unit, "KEP", &ierr, 3);
  if (!read) return false;
  Path path, base;
  ltrim_upper(path.view(), line1.cview());
  ltrim_upper(base.view(), line2.cview());
  // A blank line names nothing: the name is taken as without the file.
  if (starts_blank(path.cview()) || starts_blank(base.cview())) return false;
  qor::text_of(QORNAM.PRBNAM) = path.cview();
  pname = base.cview();
  return true;
}

// Step: the console prompt, until a name that is not blank comes back.
// Under the executive it is only entered with a saved host name, which is
// taken without asking whatever the default: the host's process has no
// console to answer at.
void prompt_for_name(Text pname, CText saved, int64_t exe, int64_t ipfreq) {
  const int64_t sil = QOR_INT("SIL", 3);
  for (;;) {
    if (ipfreq != 0) empty_console_line();
    FixedText<32> mdef;
    QOR_CHAR(mdef.c, mdef.size(), "MDEF", 4);
    Path answer;
    const CText plta = qor::ctext_of(QORPLT.PLTA);
    if (exe == 1) {
      answer = saved;
    } else if (plta.trimmed_len() > 0 && (sil == 1 || mdef.cview().trimmed_len() == 0)) {
      answer = plta;
    } else {
      const CText prompt = lit("                  Enter the model or plant name");
      QOR_CHARANS(answer.c, answer.size(), prompt.data(), mdef.c, prompt.len(), mdef.size());
    }
    ltrim_upper(qor::text_of(QORNAM.PRBNAM), answer.cview());
    if (!starts_blank(qor::ctext_of(QORNAM.PRBNAM))) break;
    invalid_name_message();
  }
  pname = qor::ctext_of(QORNAM.PRBNAM);
}

// SHRDIR without its trailing blanks and NULs.
CText shared_directory(CText shrdir) {
  int64_t n = shrdir.len();
  while (n > 0 && (shrdir.ch(n) == ' ' || shrdir.ch(n) == '\0')) --n;
  return shrdir.sub(1, n);
}

std::string lower(CText s) {
  std::string out(static_cast<size_t>(s.len()), ' ');
  QOR_LOWER(out.data(), s.len(), s.data(), s.len());
  return out;
}

// Opens a report file on `unit`, after closing what the unit still holds;
// false (with its box) when it cannot be opened.  A name that is only its
// extension (no base name) is not opened.
bool open_report(int64_t unit, const std::string& file, size_t base_len, bool shared) {
  int64_t ierr = 1;
  if (base_len == 0) {
    CLSFIL(&unit, "KEP", &ierr, 3);
    ierr = 1;
  } else if (shared) {
    ZVK_SHARE_OPENEW(file.data(), &unit, &ierr, static_cast<int64_t>(file.size()));
  } else {
    CLSFIL(&unit, "KEP", &ierr, 3);
    const int64_t lname = static_cast<int64_t>(file.size());
    OPNFIL(&unit, file.data(), &lname, "NEW", &kFormatted, "WRITE", &ierr, lname, 3, 5);
  }
  if (ierr == 0 && qor::io::is_open(unit)) return true;
  open_failure_box(file);
  return false;
}

// Step: the solver and active-bounds report files.
void report_files(CText base, int64_t exe, CText shrdir, CText version) {
  const int64_t out = QORUNT.OUT, act = QORUNT.ACT;
  if (exe == 1) {
    const CText dir = shared_directory(shrdir);
    const std::string stem = (dir.empty() ? std::string() : dir.str() + "\\") +
                             lower(base.sub(1, base.trimmed_len()));
    const size_t len = static_cast<size_t>(base.trimmed_len());
    if (open_report(out, stem + ".qzslv", len, true)) {
      qor::reports::compose_short_banner(ReportFile::solver);
      send(lit("OUT"));
    }
    if (open_report(act, stem + ".qzact", len, true)) {
      qor::reports::compose_short_banner(ReportFile::active_bounds);
      send(lit("ACT"));
    }
    return;
  }
  const std::string stem = lower(base);
  const size_t len = static_cast<size_t>(base.len());
  const bool out_open = open_report(out, stem + ".out", len, false);
  if (out_open) {
    qor::reports::compose_long_banner(ReportFile::solver, version);
    send(lit("OUT"));
  }
  const bool act_open = open_report(act, stem + ".act", len, false);
  if (out_open) QOR_CLNT(&out);
  if (act_open) {
    qor::reports::compose_long_banner(ReportFile::active_bounds, version);
    send(lit("ACT"));
    QOR_CLNT(&act);
  }
}

// Step: the model report file, which stays open.
void model_report_file(CText base, int64_t exe, CText version) {
  const int64_t rpt = QORIOU.RPT;
  if (!open_report(rpt, lower(base) + ".rpt", static_cast<size_t>(base.len()), false)) return;
  qor::reports::compose_long_banner(ReportFile::model, version);
  send(lit("RPT"));
  if (exe != 1) QOR_CLNT(&rpt);
}

// The last file name built, into PNAME (its content is not relied on).
void leave_name(Text pname, CText base, CText ext) {
  const std::string name = lower(base) + "." + ext.str();
  pname = CText(name);
}

void devout(int64_t iprog, int64_t iname, Text pname, int64_t* LPNAME, int64_t ipfreq,
            CText shrdir) {
  char version_text[16];
  QOR_VERSION(version_text, sizeof version_text);
  const CText version(version_text, sizeof version_text);
  const int64_t exe = QOR_INT("EXE", 3) == 1 ? 1 : 0;
  qor::msg::clear();

  // The host's name under the executive.
  Path saved;
  bool invalid_host_name = false;
  if (iname == 1 && exe == 1) {
    qor::text_of(QORPLT.PLTA) = pname.c().sub(1, sizeof QORPLT.PLTA);
    saved = pname.c();
    ltrim_upper(qor::text_of(QORNAM.PRBNAM), pname.c());
    invalid_host_name = starts_blank(qor::ctext_of(QORNAM.PRBNAM));
    if (!invalid_host_name) pname = qor::ctext_of(QORNAM.PRBNAM);
  }

  // The console banner.
  if (ipfreq != 0 && ((iprog == 0 && iname == 1 && exe == 0) || iprog == 1)) {
    qor::reports::compose_console_banner(
        iprog == 0 ? qor::reports::ConsoleBanner::solver : qor::reports::ConsoleBanner::sparsity,
        version);
    send(lit("STD"));
  }
  const bool external = iprog == 0 && QOREXT.EXTMOD != 0;

  if (iname == 1) {
    bool wanted = !read_problem_name_file(pname);
    if (invalid_host_name && wanted) {
      blank_host_name_box();
      qor::text_of(QORNAM.PRBNAM).blank();
      pname.blank();
      QORNAM.LPRBNM = 1;
      *LPNAME = 1;
      return;
    }
    if (wanted && !external) {
      if (exe == 0) QOR_CLNT(&QORUNT.STD);
      prompt_for_name(pname, saved, exe, ipfreq);
    }
    if (external) {
      pname = qor::ctext_of(QORNAM.PRBNAM);
      *LPNAME = QORNAM.LPRBNM;
      problem_name_line();
    } else {
      const int64_t n = kPathLen, np = pname.len();
      QOR_STRIM(&n, QORNAM.PRBNAM, kPathLen);
      QOR_STRIM(&np, pname.data(), np);
      QORNAM.LPRBNM = first_blank(qor::ctext_of(QORNAM.PRBNAM));
      *LPNAME = first_blank(pname);
      if (!wanted) problem_name_line();
    }
  }
  if (iprog != 0) return;

  const CText base = pname.c().sub(1, std::clamp<int64_t>(*LPNAME - 1, 0, pname.len()));
  const Path base_copy(base);
  const CText stem = base_copy.cview().sub(1, base.len());
  if (ipfreq != 0) {
    report_files(exe == 1 ? pname.c() : stem, exe, shrdir, version);
    leave_name(pname, stem, exe == 1 ? lit("qzact") : lit("act"));
  }
  if (OPTRPF.RPTFILE == 1) {
    model_report_file(stem, exe, version);
    leave_name(pname, stem, lit("rpt"));
  }
}

}  // namespace

extern "C" QOR_API void DEVOUT(const int64_t* IPROG,  // in: 0 solver, 1 sparsity detection
                               const int64_t* INAME,  // in: 1 establish the problem name
                               char* PNAME,           // in/out: host name, then file names
                               int64_t* LPNAME,       // in/out: first blank of the base name
                               const int64_t* IPFREQ, // in: 0 no banner, no report files
                               const char* SHRDIR,    // in: directory of the shared files
                               int64_t PNAME_len, int64_t SHRDIR_len) noexcept {
  const Text pname(PNAME, std::max<int64_t>(PNAME_len, 0));
  const CText shrdir(SHRDIR, SHRDIR_len);
  const int64_t iprog = *IPROG, iname = *INAME, ipfreq = *IPFREQ;
  qor::guard(
      "DEVOUT", [&] { devout(iprog, iname, pname, LPNAME, ipfreq, shrdir); },
      [] { qor::msg::clear(); });
}
