// The positional problem-parameter file (PPD version 1), read and written
// through one table of its fields, lines 7 to 39 in order.
//
// Values stand in columns 11 to 20: integers as I10, reals as 1P D10.1
// (three exponent digits when two do not hold the exponent, and the top of
// the range rounded down, so that every value written reads back), and
// seven texts of ten characters that carry the yes/no, case and mode
// fields.  Reals are read with three implied decimals when they have no
// point; a real that is not finite (NaN, an infinity, or a magnitude beyond
// the range) counts as a value that cannot be converted.  Such a value in
// lines 7 to 30 fails the read; one in lines 31 to 39 only skips its field.
// A file that ends before its first field line fails the read and changes
// nothing, its title lines included.
#include "settings/ppd_positional.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "platform/edit.h"
#include "platform/ftext.h"
#include "platform/units.h"
#include "platform/views.h"
#include "qor/files.h"
#include "qor/ppd.h"
#include "qor/symbols.h"
#include "runtime/file_layer.h"
#include "runtime/message.h"
#include "runtime/string_ops.h"
#include "settings/close_on_unwind.h"
#include "settings/finite_real.h"
#include "settings/ppd_template.h"

namespace qor::settings {
namespace {

constexpr int64_t kTitles = 5;
constexpr int64_t kTitleLen = 80;
constexpr int64_t kFirstFieldLine = 7;
constexpr int64_t kLastStrictLine = 30;  // conversion errors up to here fail the read
constexpr int64_t kValueFirst = 11, kValueLast = 20;

// Access codes of the QP print level.
constexpr int64_t kLprintCode1 = 3861, kLprintCode2 = 583;

struct Texts {
  FixedText<10> mode, icase, jsave, jprint, iscflg, jacsav, rptfile;
};

enum class Kind { Int, Real, Text, Unused, Licn, Lprint };

struct Field {
  const char* name;
  Kind kind;
  int64_t* iword = nullptr;
  double* rword = nullptr;
  FixedText<10> Texts::*text = nullptr;
  const char* comment = "";
};

constexpr const char* kSys = "  ! [QOR] system parameter";

constexpr Field kFields[kPositionalFields] = {
    {"Maxit", Kind::Int, &QORPM3.MAXIT, nullptr, nullptr, "  ! Maximum number of iterations"},
    {"Iprint", Kind::Int, &QORPM3.IPRINT, nullptr, nullptr, "  ! Print frequency"},
    {"Licn", Kind::Licn, nullptr, nullptr, nullptr, "  ! LU factorization work space"},
    {"Nmodel", Kind::Unused, nullptr, nullptr, nullptr, "  ! Number of models in the PLANT"},
    {"Ncon", Kind::Unused, nullptr, nullptr, nullptr, "  ! Number of connection equations"},
    {"AccRes", Kind::Real, nullptr, &OPTCNV.ACCRES, nullptr, "  ! Residual convergence tolerance"},
    {"AccObj", Kind::Real, nullptr, &OPTCNV.ACCOBJ, nullptr,
     "  ! Objective convergence tolerance"},
    {"Eps", Kind::Real, nullptr, &QORPM3.EPS, nullptr,
     "  ! Perturbation size for numerical derivatives"},
    {"Mode", Kind::Text, nullptr, nullptr, &Texts::mode, "  ! Solution mode"},
    {"Icase", Kind::Text, nullptr, nullptr, &Texts::icase,
     "  ! Problem to be solved for off-line mode"},
    {"Jsave", Kind::Text, nullptr, nullptr, &Texts::jsave, "  ! Save solution in MVD file"},
    {"Isave", Kind::Int, &OPTQPC.ISAVE, nullptr, nullptr,
     "  ! LU factorization parameter (0=use,1=save,2=normal)"},
    {"Njac", Kind::Int, &OPTMOD.NJAC, nullptr, nullptr, "  ! Frequency of Jacobian calculations"},
    {"Matrix1", Kind::Int, &OPTQPC.MATRIX1, nullptr, nullptr, kSys},
    {"Matrix2", Kind::Int, &QORQPP.MATRIX2, nullptr, nullptr, kSys},
    {"Jprint", Kind::Text, nullptr, nullptr, &Texts::jprint, "  ! QP subproblem print switch"},
    {"Iscflg", Kind::Text, nullptr, nullptr, &Texts::iscflg, "  ! Variable scaling"},
    {"Istep", Kind::Int, &OPTSRM.ISTEP, nullptr, nullptr,
     "  ! Search Mode (0=Aggressive,1=Normal) "},
    {"Nu1", Kind::Int, &QORPM3.NU1, nullptr, nullptr, kSys},
    {"Nu2", Kind::Int, &QORPM3.NU2, nullptr, nullptr, kSys},
    {"Systol", Kind::Real, nullptr, &OPTQPC.SYSTOL, nullptr, kSys},
    {"Mu", Kind::Real, nullptr, &OPTCNV.MU, nullptr, kSys},
    {"Psigrd", Kind::Real, nullptr, &QORQPP.PSIGRD, nullptr, kSys},
    {"Radius", Kind::Real, nullptr, &OPTCNV.RADIUS, nullptr, kSys},
    {"Jstep", Kind::Int, &OPTCRP.JSTEP, nullptr, nullptr, "  ! Step selection mode (0=normal)"},
    {"Step0", Kind::Real, nullptr, &OPTCRP.STEP0, nullptr, kSys},
    {"Istep0", Kind::Int, &OPTCRP.CITR, nullptr, nullptr, kSys},
    {"Iconv", Kind::Int, &OPTCNV.ICONV, nullptr, nullptr,
     "  ! Convergence criterion option  (1=scaled,2=unscaled)"},
    {"Lprint", Kind::Lprint, nullptr, nullptr, nullptr, kSys},
    {"Xprm", Kind::Real, nullptr, &OPTDRP.XPRM, nullptr, kSys},
    {"Jacsav", Kind::Text, nullptr, nullptr, &Texts::jacsav,
     "  ! Save Jacobian in file at solution"},
    {"RPTfile", Kind::Text, nullptr, nullptr, &Texts::rptfile,
     "  ! [QOR] will open/close <model/plant>.RPT"},
    {"Rattol", Kind::Real, nullptr, &OPTAPX.RATTOL, nullptr,
     "  ! Jacobian Approximation Tolerance"},
};

// ---- the texts -----------------------------------------------------------------

Texts encode() {
  Texts t;
  const char* mode = "  Off-line";
  switch (OPTMOD.MODE) {
    case 0: mode = OPTRDF.IRDCAS == 1 ? "Off-line:B" : "  Off-line"; break;
    case 1: mode = "   On-line"; break;
    case 2: mode = " On-line:B"; break;
    case 3: mode = " On-line:C"; break;
    default: break;
  }
  t.mode = CText(mode);
  const char* icase = "  Simulate";
  switch (QORCAS.ICASE) {
    case 0: icase = " Reconcile"; break;
    case 1: icase = "  Optimize"; break;
    case 2: icase = " Parameter"; break;
    default: break;
  }
  t.icase = CText(icase);
  t.jsave = CText(QORCAS.JSAVE == 0 ? "        No" : "       Yes");
  t.jprint = CText(QORQPP.JPRINT == 1 ? "        On" : "       Off");
  t.iscflg = CText(OPTSCL.ISCFLG == 0 ? "       Off" : "        On");
  t.jacsav = CText(QORCAS.JACSAV == 1 ? "       Yes" : "        No");
  t.rptfile = CText(OPTRPF.RPTFILE == 0 ? "        No" : "       Yes");
  return t;
}

// A text as it is decoded: leading blanks removed, upper case.
FixedText<10> normalised(const FixedText<10>& s) {
  FixedText<10> r;
  ltrim(r.view(), s.cview());
  upper(r.view(), r.cview());
  return r;
}

void decode(const Texts& raw) {
  OPTSCL.ISCFLG = 1;
  QORQPP.JPRINT = 0;
  QORCAS.ICASE = 0;
  QORCAS.JSAVE = 1;
  OPTMOD.MODE = 0;
  QORCAS.JACSAV = 0;
  OPTRPF.RPTFILE = 1;

  if (normalised(raw.iscflg).ch(2) == 'F') OPTSCL.ISCFLG = 0;
  if (normalised(raw.jprint).ch(2) == 'N') QORQPP.JPRINT = 1;
  switch (normalised(raw.icase).ch(1)) {
    case 'O': QORCAS.ICASE = 1; break;
    case 'P': QORCAS.ICASE = 2; break;
    case 'S': QORCAS.ICASE = 3; break;
    default: break;
  }
  if (normalised(raw.jsave).ch(1) == 'N') QORCAS.JSAVE = 0;
  if (normalised(raw.jacsav).ch(1) == 'Y') QORCAS.JACSAV = 1;
  if (normalised(raw.rptfile).ch(1) == 'N') OPTRPF.RPTFILE = 0;

  // Mode: the character after the first ":" of the field, a blank when the
  // ":" ends the field.
  const FixedText<10> mode = normalised(raw.mode);
  int64_t colon = 0;
  for (int64_t i = 1; i <= mode.size() && colon == 0; ++i)
    if (mode.ch(i) == ':') colon = i;
  const char after = colon > 0 ? mode.ch(colon + 1) : ' ';
  if (mode.ch(2) == 'N') {
    OPTMOD.MODE = after == 'B' ? 2 : after == 'C' ? 3 : 1;
  } else if (after == 'B') {
    OPTRDF.IRDCAS = 1;
  }
}

int64_t lprint_of_code(int64_t code) {
  return code == kLprintCode1 ? 1 : code == kLprintCode2 ? 2 : 0;
}

// ---- the fields ------------------------------------------------------------------

// Take one value field into its word; false when it cannot be converted.
bool take(const Field& f, CText value, Texts& t, int64_t& licn, int64_t& lprint_code,
          bool& lprint_read) {
  int64_t i = 0;
  switch (f.kind) {
    case Kind::Int:
    case Kind::Unused:
    case Kind::Licn:
    case Kind::Lprint:
      if (fmt::read_I(value, i) != fmt::ReadStatus::ok) return false;
      if (f.kind == Kind::Int) *f.iword = i;
      if (f.kind == Kind::Licn) licn = i;
      if (f.kind == Kind::Lprint) {
        lprint_code = i;
        lprint_read = true;
      }
      return true;
    case Kind::Real: {
      double v = *f.rword;
      if (fmt::read_F(value, 3, v) != fmt::ReadStatus::ok || !finite_real(v)) return false;
      *f.rword = v;
      return true;
    }
    case Kind::Text:
      (t.*f.text) = value;
      return true;
  }
  return false;
}

// 1P D10.1, with a three-digit exponent when two do not hold it.  A value
// above the largest that two digits can show inside the range (it would
// round to 1.8D+308, which reads as an infinity) is written as that largest.
std::string real_field(double v) {
  constexpr double kLargestWritten = 1.7e308;
  if (std::fabs(v) > kLargestWritten && std::isfinite(v)) v = std::copysign(kLargestWritten, v);
  std::string s = fmt::D(v, 10, 1, 1);
  if (std::isfinite(v) && s.find('D') == std::string::npos) s = fmt::D(v, 10, 1, 1, 3);
  return s;
}

std::string value_field(const Field& f, const Texts& t, int64_t licn) {
  switch (f.kind) {
    case Kind::Int: return fmt::I(*f.iword, 10);
    case Kind::Unused: return fmt::I(0, 10);
    case Kind::Licn: return fmt::I(licn, 10);
    case Kind::Lprint: return fmt::I(OPTQPC.LPRINT, 10);
    case Kind::Real: return real_field(*f.rword);
    case Kind::Text: return (t.*f.text).str();
  }
  return std::string(10, ' ');
}

// ---- files and messages ---------------------------------------------------------

constexpr CText kExt = lit("PPD");

FixedText<kFileNameLen> file_name_of(CText dir, CText name) {
  FixedText<kFileNameLen> f;
  QOR_FILENAME(dir.data(), name.data(), kExt.data(), f.c, dir.len(), name.len(), kExt.len(),
               f.size());
  return f;
}

int64_t shared_unit() {
  constexpr CText mcd = lit("MCD");
  return QOR_INT(mcd.data(), mcd.len());
}

int64_t open_ppd(int64_t& unit, CText dir, CText name, CText status) {
  int64_t ierr = 0;
  QOR_OPEN(&unit, dir.data(), name.data(), kExt.data(), status.data(), &ierr, dir.len(),
           name.len(), kExt.len(), status.len());
  return ierr;
}

// The title lines as a file gives them, held back until the file proves to
// hold a field line.  A title the file does not reach keeps its text.
class HeldTitles {
 public:
  explicit HeldTitles(TextArray titles) : titles_(titles) {
    for (int64_t i = 1; i <= kTitles; ++i) held_.emplace_back(titles(i).c().str());
  }
  // Lines 1 to 6; the read status of the first line that failed, else 0.
  int read(int64_t unit) {
    int st = 0;
    for (int64_t i = 0; i < kTitles && st == 0; ++i)
      st = io::read_record(unit, Text(held_[i].data(), titles_.elen()));
    FixedText<kTitleLen> skipped;
    if (st == 0) st = io::read_record(unit, skipped.view());
    return st;
  }
  void commit() const {
    for (int64_t i = 1; i <= kTitles; ++i) titles_(i) = CText(held_[i - 1]);
  }

 private:
  TextArray titles_;
  std::vector<std::string> held_;
};

}  // namespace

void ppd_error_box(std::initializer_list<CText> lines, CText channels) {
  msg::Box box(msg::kError, {.width = 53, .indent = 15, .text_indent = 0});
  bool first = true;
  for (CText l : lines) {
    if (!first) box.blank();
    box.text(l);
    first = false;
  }
  box.send(channels);
}

int64_t read_positional_ppd(CText dir, CText name, TextArray titles, int64_t& licn) {
  const FixedText<kFileNameLen> fname = file_name_of(dir, name);
  HeldTitles held(titles);  // allocates: before the file is open
  int64_t unit = shared_unit();
  if (open_ppd(unit, dir, name, lit("STATUS=OLD")) != 0) {
    ppd_error_box({"  Error opening plant parameters file ", fname.cview().trimmed(),
                   "  Action : Please check for existence of this file."},
                  "STD");
    return -1;
  }
  CloseOnUnwind close_on_unwind(unit);
  auto fail = [&] {
    close_on_unwind.disarm();
    close_keep(unit);
    ppd_error_box({"  Error reading plant parameters file ", fname.cview().trimmed(),
                   "  Possible improper variable types trying to be read",
                   "  Action : Please check for errors in this file."},
                  "STD");
    return int64_t{-1};
  };

  Texts t;
  int64_t lprint_code = 0;
  bool lprint_read = false;
  int st = held.read(unit);
  int64_t fields = 0;
  for (int64_t k = 0; k < kPositionalFields && st == 0; ++k) {
    FixedText<kTitleLen> rec;
    st = io::read_record(unit, rec.view());
    if (st != 0) break;
    if (fields++ == 0) held.commit();
    const bool ok = take(kFields[k], rec.sub(kValueFirst, kValueLast), t, licn, lprint_code,
                         lprint_read);
    if (!ok && kFirstFieldLine + k <= kLastStrictLine) return fail();
  }
  if (st != 0 && st != io::kEof) return fail();
  if (fields == 0) return fail();  // nothing but titles: not a problem-parameter file
  close_on_unwind.disarm();
  close_keep(unit);

  if (lprint_read) OPTQPC.LPRINT = lprint_of_code(lprint_code);
  decode(t);
  return 0;
}

int64_t write_positional_ppd(CText dir, CText name, CTextArray titles, int64_t licn) {
  const Texts t = encode();
  int64_t unit = shared_unit();
  if (open_ppd(unit, dir, name, lit("STATUS=NEW")) != 0) return -1;
  CloseOnUnwind close_on_unwind(unit);

  RecordSink sink(unit);
  for (int64_t i = 1; i <= kTitles; ++i) sink.put(titles(i).sub(1, kTitleLen));
  sink.put(CText());
  for (const Field& f : kFields) {
    std::string label = f.name;
    label.resize(8, ' ');
    sink.put(CText(label + "=>" + value_field(f, t, licn) + f.comment));
  }
  const bool written = sink.finish();
  close_on_unwind.disarm();
  const int64_t closed = close_keep(unit);
  return written && closed == 0 ? 0 : -1;
}

// ---- external mode ---------------------------------------------------------------

namespace {

// The host's exchange: the field words in file order, then the status.
int64_t exchange(Texts& t, int64_t& licn, int64_t& lprint_code) {
  int64_t unused[kPositionalFields] = {};
  void* a[kPositionalFields];
  for (int64_t k = 0; k < kPositionalFields; ++k) {
    const Field& f = kFields[k];
    switch (f.kind) {
      case Kind::Int: a[k] = f.iword; break;
      case Kind::Real: a[k] = f.rword; break;
      case Kind::Text: a[k] = (t.*f.text).c; break;
      case Kind::Unused: a[k] = &unused[k]; break;
      case Kind::Licn: a[k] = &licn; break;
      case Kind::Lprint: a[k] = &lprint_code; break;
    }
  }
  int64_t status = 0;
  QOR_PPDEXT(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12],
             a[13], a[14], a[15], a[16], a[17], a[18], a[19], a[20], a[21], a[22], a[23], a[24],
             a[25], a[26], a[27], a[28], a[29], a[30], a[31], a[32], &status);
  return status;
}

}  // namespace

int64_t read_positional_external(int64_t& licn) {
  Texts t;
  t.iscflg = CText("ON");
  t.jprint = CText("OFF");
  t.icase = CText("RECONCILE");
  t.jsave = CText("YES");
  t.mode = CText("OFF-LINE");
  t.jacsav = CText("NO");
  t.rptfile = CText("YES");
  int64_t lprint_code = OPTQPC.LPRINT;
  const int64_t status = exchange(t, licn, lprint_code);
  if (status != 0) return status;
  OPTQPC.LPRINT = lprint_of_code(lprint_code);
  decode(t);
  return 0;
}

int64_t write_positional_external(int64_t licn) {
  Texts t = encode();
  int64_t lprint_code = OPTQPC.LPRINT;
  return exchange(t, licn, lprint_code);
}

}  // namespace qor::settings
