// The keyword problem-parameter template (PPD version 2): 25 lines, the
// settings in them unqualified, each value right-aligned to column 47 after a
// 35-column label ("=" in column 34) and followed by a comment naming the
// values it accepts.
//
// The switches are written so that reading the template back gives them
// again: the solution mode shows the read-case and read-MVU switches
// (OFFLINE:B, UPDATE) that go with the off-line mode, and Eliminate Small
// Nonzeros is Yes whenever it is on, not only with the one drop tolerance
// the option checks never leave behind.
#include "settings/ppd_template.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "common/data_blocks.h"
#include "platform/edit.h"
#include "platform/ftext.h"
#include "platform/units.h"
#include "qor/files.h"
#include "runtime/string_ops.h"
#include "runtime/symbol_value.h"
#include "settings/close_on_unwind.h"

namespace qor::settings {

void RecordSink::put(CText record) {
  if (io::write_record(unit_, record) != 0) failed_ = true;
}

bool RecordSink::finish() {
  if (io::flush(unit_) != 0) failed_ = true;
  return !failed_;
}

int64_t close_keep(int64_t unit) {
  int64_t ierr = 0;
  const CText keep = lit("STATUS=KEEP");
  QOR_CLOSE(&unit, keep.data(), &ierr, keep.len());
  return ierr;
}

namespace {

constexpr int64_t kLabelLen = 35;

std::string label(const char* name) {
  std::string s = name;
  s.resize(kLabelLen - 2, ' ');
  return s + "= ";
}

const char* case_word(int64_t icase) {
  switch (icase) {
    case 0: return "Reconcile";
    case 1: return " Optimize";
    case 2: return "Parameter";
    default: return " Simulate";
  }
}

// The mode word, left-aligned in 9 columns.  Codes 4 and 5 stand for the
// off-line mode with the read-case and read-MVU switches.
std::string mode_word(int64_t mode, int64_t irdcas, int64_t irdmvu) {
  if (mode == 0 && irdcas == 1) mode = 4;
  else if (mode == 0 && irdmvu == 1) mode = 5;
  const char* w = "OFFLINE";
  switch (mode) {
    case 1: w = "ONLINE"; break;
    case 2: w = "ONLINE:B"; break;
    case 3: w = "ONLINE:C"; break;
    case 4: w = "OFFLINE:B"; break;
    case 5: w = "UPDATE"; break;
    default: break;
  }
  std::string s = w;
  s.resize(9, ' ');
  return s;
}

const char* yes_no(bool yes) { return yes ? "Yes" : "No "; }

// A real in 12 columns, 3 significant digits: fixed form in the first 8
// columns for magnitudes from 0.1 to below 1000 (rounded), else 1PE12.3,
// with a three-digit exponent when two do not hold it.
std::string real_field(double v) {
  if (v == 0.0) return fmt::E(v, 12, 3, 1);
  std::string g = fmt::G(v, 12, 3, 1);
  const bool fixed = g.ends_with("    ");
  if (fixed || !std::isfinite(v) || g.find('E') != std::string::npos) return g;
  // An exponent beyond two digits: keep the letter, so that every reader takes it.
  return fmt::E(v, 12, 3, 1, 3);
}

}  // namespace

int64_t write_ppd_template(CText dir, CText name, CText title3) {
  int64_t unit = symbol_value("MCD");
  int64_t ierr = 0;
  const CText ext = lit("PPD"), opts = lit("STATUS=NEW");
  QOR_OPEN(&unit, dir.data(), name.data(), ext.data(), opts.data(), &ierr, dir.len(), name.len(),
           ext.len(), opts.len());
  if (ierr != 0) return -1;
  CloseOnUnwind close_on_unwind(unit);

  // Title: columns 5 to 75 of line 3, left-trimmed, at least one column.
  FixedText<71> title;
  ltrim(title.view(), title3.sub(5, 75));
  const int64_t tlen = std::max<int64_t>(strlenb(title.cview()), 1);

  const std::string yn_pad(9, ' ');
  const std::string comment(48, ' ');
  const std::string mode = mode_word(OPTMOD.MODE, OPTRDF.IRDCAS, OPTRDF.IRDMVU);
  const bool eliminate = OPTAPX.IELIM == 1 || OPTDRP.XPRM == 1e-12;
  const std::string lines[] = {
      "! [QOR] Parameter Data (PPD) File ",
      "! ",
      "! " + title.sub(1, tlen).str(),
      "! ",
      label("Solution Case") + "   " + case_word(QORCAS.ICASE) + " ! Optimize,Parameter,Reconcile",
      comment + "! Simulate",
      label("Solution Mode") + "   " + mode + " ! Offline, Update,",
      comment + "! Offline:B,Online,Online:B,",
      comment + "! Online:C",
      "! ",
      label("Save MVD data") + yn_pad + yes_no(QORCAS.JSAVE == 1) + " ! Yes,No",
      label("Save JDF File") + yn_pad + yes_no(QORCAS.JACSAV == 1) + " ! Yes,No",
      "! ",
      label("Maximum Iterations") + fmt::I(QORPM3.MAXIT, 12) + " ! Integer Value",
      label("Residual Convergence Tolerance") + real_field(OPTCNV.ACCRES) +
          " ! Floating Point Value",
      label("Objective Convergence Tolerance") + real_field(OPTCNV.ACCOBJ) +
          " ! Floating Point Value",
      "! ",
      label("Print Frequency") + fmt::I(QORPM3.IPRINT, 12) + " ! Integer Value",
      label("QP Print Switch") + yn_pad + yes_no(QORQPP.JPRINT == 1) + " ! Yes,No",
      "! ",
      "!   Active Models                = * ! * or model list",
      "! Inactive Models                = * ! * or model list",
      "! ",
      label("Eliminate Small Nonzeros") + yn_pad + yes_no(eliminate) + " ! Yes,No",
      label("Approximate Jacobian") + yn_pad + yes_no(OPTAPX.RATTOL == 0.01) + " ! Yes,No",
  };
  RecordSink sink(unit);
  for (const std::string& l : lines) sink.put(CText(l));
  const bool written = sink.finish();
  close_on_unwind.disarm();
  const int64_t status = close_keep(unit);
  if (!written) return status != 0 ? status : 1;
  return status;
}

}  // namespace qor::settings
