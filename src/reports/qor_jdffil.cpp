// QOR_JDFFIL: the Jacobian data file, written at the end of a solve for a
// separate analysis program (JMODE not 1) or read back by such a program
// into the same arrays (JMODE 1).
//
// The file is the lower-cased JDIR + (JNAME, or "FAIL" when ISTAT is not 1
// on entry) + ".JDF", unformatted sequential on a scratch unit of the pool.
// Its records, each framed by its byte count:
//    1  NNZ                          6  NMOD times: IVPTR(m), UNAME (32)
//    2  NNZ times: column, row,      7  IVPTR(NMOD+1)
//       value in host units          8  NV
//    3  NG                           9  NV times: X(k) and the four texts
//    4  NG times: variable, the         of variable IVUSR(k), each of its
//       gradient in host units          argument's length
//    5  NMOD                        10  NEQ
// Integers and reals are 8 bytes little-endian, texts their raw bytes.
//
// Write mode leaves the Jacobian divided by the scale factors of its
// columns, as its caller relies on, whether the file could be written or
// not.  A name that cannot be built whole within 80 characters, a failed
// open and a failed write all give the ERROR box of the open and ISTAT -1;
// a file whose writing failed is removed.  Otherwise ISTAT is unchanged.
//
// Read mode checks every record against its exact size and the counts
// against the capacities; the first failure writes its box, sets ISTAT
// (-2 to -13) and ends the call with the arrays and the unit table holding
// what was read before it.  A negative unit count is refused like one above
// the table's size, and the unit table is then left as it was.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "common/data_blocks.h"
#include "platform/boundary.h"
#include "platform/edit.h"
#include "platform/ftext.h"
#include "platform/units.h"
#include "platform/views.h"
#include "qor/files.h"
#include "qor/reports.h"
#include "qor/sqp.h"
#include "qor/strings.h"
#include "qor/symbols.h"
#include "qp/report_lines.h"
#include "runtime/file_layer.h"
#include "runtime/message.h"
#include "runtime/string_ops.h"

namespace {

using qor::CText;
using qor::Text;
using qor::TextArray;
using qor::Vec;
namespace io = qor::io;
namespace fmt = qor::fmt;

constexpr int64_t kOpenFailed = -1;
constexpr int64_t kNoFile = -2;
constexpr int64_t kJacobianRead = -3;
constexpr int64_t kGradientRead = -4;
constexpr int64_t kVariableRead = -5;
constexpr int64_t kEquationRead = -6;
constexpr int64_t kTooManyEntries = -7;
constexpr int64_t kNoEntries = -8;
constexpr int64_t kTooManyGradient = -9;
constexpr int64_t kNoVariables = -10;
constexpr int64_t kTooManyVariables = -11;
constexpr int64_t kNoEquations = -12;
constexpr int64_t kUnitRead = -13;

constexpr int64_t kUnameLen = sizeof QORMDL.UNAME[0];
constexpr int64_t kWord = 8;

// The texts of the variables: four arrays of fixed-length texts.
struct VarTexts {
  TextArray prbtyp, spctyp, xdesc, xname;
  int64_t record_bytes() const {
    return kWord + prbtyp.elen() + spctyp.elen() + xdesc.elen() + xname.elen();
  }
};

// ---- the name and the unit -------------------------------------------------------------------

// The file name, lower case; empty when it cannot be built whole within
// 80 characters.  `shown` receives the name as built, for the messages.
std::string jdf_name(CText dir, CText jname, bool converged, std::string& shown) {
  const CText base = converged ? jname : qor::lit("FAIL");
  shown = qor::file_name(dir, base, qor::lit("JDF"));
  for (char& c : shown)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (static_cast<int64_t>(shown.size()) > qor::kFileNameLen) return std::string();
  return shown;
}

// A scratch unit of the pool for the call; its file is closed (and removed
// when `remove_on_unwind`) and the unit given back on every way out.
class ScratchFile {
 public:
  ScratchFile() {
    const CText get = qor::lit("G");
    QORLUN(get.data(), &unit_, get.len());
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  ~ScratchFile() {
    if (open_) io::close(unit_, remove_on_unwind_);
    const CText free = qor::lit("F");
    QORLUN(free.data(), &unit_, free.len());
  }
  int64_t unit() const { return unit_; }
  bool open(const std::string& name, CText status, bool remove_on_unwind) {
    remove_on_unwind_ = remove_on_unwind;
    open_ = !name.empty() && qor::open_sequential(unit_, CText(name), status, 1, false) == 0;
    return open_;
  }
  // Close the file; false when the close (with its last flush) failed.
  bool close(bool remove) {
    open_ = false;
    return io::close(unit_, remove) == 0;
  }

 private:
  int64_t unit_ = 0;
  bool open_ = false;
  bool remove_on_unwind_ = false;
};

// ---- messages ----------------------------------------------------------------------------------

// The ERROR box, frame in column 16, the message lines from column 16.
qor::msg::Box error_box() {
  return qor::msg::Box(qor::msg::kError, {.width = 53, .text_indent = 0, .title_left = 22});
}

// A message line of a box: `head` followed by the file name.
void name_line(qor::msg::Box& box, CText head, const std::string& name) {
  fmt::Line(box.line()).a(head).a(CText(name));
}

// The one-line ERROR box of a failure that names the file.
void named_error(CText head, const std::string& name) {
  qor::msg::Box box = error_box();
  name_line(box, head, name);
  box.send("STD,OUT");
}

// The box of a count above its capacity: the lines that say so, the count
// and the capacity after their labels (I6 each), 44 dashes, the action.
void capacity_box(std::initializer_list<CText> text, CText count_label, int64_t count,
                  CText limit_label, int64_t limit, std::initializer_list<CText> action) {
  qor::msg::Box box = error_box();
  for (CText s : text) box.text(s);
  fmt::Line(box.line()).a(count_label).i(count, 6);
  fmt::Line(box.line()).a(limit_label).i(limit, 6);
  box.text(CText(std::string(44, '-')));
  for (CText s : action) box.text(s);
  box.send("STD,OUT");
}

// The box of a capacity of the analysis program, the QORSIZ word `word`.
void sizing_box(std::initializer_list<CText> text, CText count_label, int64_t count,
                CText limit_label, int64_t limit, const std::string& word) {
  capacity_box(text, count_label, count, limit_label, limit,
               {CText("Action: Change " + word + " in QORSIZ, then rebuild"),
                qor::lit("the [QOR] Solution Analysis executable with the "),
                qor::lit("TRELDA utility.                                 ")});
}

void too_many_entries_box(const std::string& name, int64_t nnz, int64_t nzmax) {
  sizing_box({CText("The number of nonzeros in the " + name),
              qor::lit("jacobian is greater than the NZMAX parameter"),
              qor::lit("in the QORSIZ file in the QOR directory:")},
             "Non-zeros in jacobian =  ", nnz, "NZMAX                 =  ", nzmax, "NZMAX");
}

void too_many_gradient_box(const std::string& name, int64_t ng, int64_t nmax) {
  sizing_box({CText("The number of nonzeros in the" + name),
              qor::lit("gradient of the objective function is greater"),
              qor::lit("than the NMAX parameter "),
              qor::lit("in the QORSIZ file in the QOR directory:")},
             "Non-zeros in gradient = ", ng, "NMAX                  = ", nmax, "NMAX");
}

void too_many_variables_box(const std::string& name, int64_t nv, int64_t nmax) {
  sizing_box({CText("The number of variables in " + name + " is greater"),
              qor::lit("than the NMAX parameter "),
              qor::lit("in the QORSIZ file in the QOR directory:")},
             "Number of variables   = ", nv, "NMAX                  = ", nmax, "NMAX");
}

void too_many_units_box(const std::string& name, int64_t nmod) {
  capacity_box({CText("The number of Models in " + name + " is greater"),
                qor::lit("than the NU parameter "),
                qor::lit("in the QORPAR file in the QOR directory:")},
               "Number of Models = ", nmod, "NU               = ", qor::NU,
               {qor::lit("Action: Please contact Velmora for QOR support."),
                qor::lit("A new version of QOR will have to be generated "),
                qor::lit("with sizing for number of models increased")});
}

// The box of a count of 0 or less: its two lines, the second naming the
// file and giving the count (I6), and an optional third.
void no_count_box(CText first, const std::string& name, int64_t count, CText last = CText()) {
  qor::msg::Box box = error_box();
  box.text(first);
  fmt::Line(box.line()).a("indicated by ").a(CText(name)).a(" equals ").i(count, 6);
  if (!last.empty()) box.text(last);
  box.send("STD,OUT");
}

// The WARNING of a file without gradient entries: no empty line inside
// the frames.
void no_gradient_warning(const std::string& name, int64_t ng) {
  qor::qp::ReportLines out("STD,OUT", 15);
  out.blank();
  out.put(CText(qor::msg::frame_line(qor::msg::kWarning, 53, '+', 22)));
  out.put("Warning: Number of non-zero derivatives of the");
  out.fmt().a("objective function indicated by ").a(CText(name));
  out.fmt().a("equals ").i(ng, 6);
  out.put(CText(qor::msg::frame_line(CText(), 53)));
  out.send();
}

// A single line to the console.
void console_line(CText s) {
  qor::qp::ReportLines out("STD");
  out.put(s);
  out.send();
}

// ---- write mode --------------------------------------------------------------------------------

struct WriteArgs {
  int64_t neq;
  Vec<const double> jac;
  Vec<const int64_t> jcol, jrow;
  Vec<const double> xscale;
  int64_t ng;
  Vec<const double> gobj;
  Vec<const int64_t> iobj;
  int64_t nv;
  Vec<const double> x;
  Vec<const int64_t> ivusr;
  VarTexts texts;
};

// The records of the file, in order; false at the first record that could
// not be written (or a unit table that cannot be read).
class JdfWriter {
 public:
  JdfWriter(int64_t unit, bool exe) : unit_(unit), exe_(exe) {}

  bool write(const WriteArgs& a) {
    return jacobian(a) && gradient(a) && units() && variables(a) && count(a.neq);
  }

 private:
  bool put() { return rec_.write(unit_) == 0; }
  bool count(int64_t n) {
    rec_.clear();
    rec_.i64(n);
    return put();
  }

  bool jacobian(const WriteArgs& a) {
    const int64_t m = std::max<int64_t>(a.neq, 0);
    if (!count(a.jrow(m + 1) - 1)) return false;
    for (int64_t i = 1; i <= m; ++i)
      for (int64_t k = a.jrow(i); k < a.jrow(i + 1); ++k) {
        rec_.clear();
        rec_.i64(a.jcol(k)).i64(i).f64(a.jac(k));
        if (!put()) return false;
      }
    return true;
  }

  bool gradient(const WriteArgs& a) {
    if (!count(a.ng)) return false;
    for (int64_t k = 1; k <= a.ng; ++k) {
      const int64_t j = a.iobj(k);
      rec_.clear();
      rec_.i64(j).f64(a.gobj(j) / a.xscale(j));
      if (!put()) return false;
    }
    return true;
  }

  // Under the executive the dots and NULs inside a name become "_" in place.
  void safe_name(Text t) const {
    if (exe_) QOR_DOT2BAR(t.data(), t.len());
  }

  bool units() {
    const int64_t nmod = QORMDL.NMOD;
    if (nmod < 0 || nmod > qor::NU) return false;  // no sound unit table
    if (!count(nmod)) return false;
    const Vec<const int64_t> ivptr(QORUTB.IVPTR), modidx(QORMDL.MODIDX);
    for (int64_t m = 1; m <= nmod; ++m) {
      const int64_t u = modidx(m);
      if (u < 1 || u > qor::NU + 1) return false;
      const Text uname(QORMDL.UNAME[u - 1], kUnameLen);
      safe_name(uname);
      rec_.clear();
      rec_.i64(ivptr(m)).text(uname);
      if (!put()) return false;
    }
    return count(ivptr(nmod + 1));
  }

  bool variables(const WriteArgs& a) {
    if (!count(a.nv)) return false;
    const VarTexts& t = a.texts;
    for (int64_t k = 1; k <= a.nv; ++k) {
      const int64_t j = a.ivusr(k);
      safe_name(t.xdesc(j));
      safe_name(t.xname(j));
      rec_.clear();
      rec_.f64(a.x(k)).text(t.prbtyp(j)).text(t.spctyp(j)).text(t.xdesc(j)).text(t.xname(j));
      if (!put()) return false;
    }
    return true;
  }

  int64_t unit_;
  bool exe_;
  io::RecordBuilder rec_;
};

void write_jdf(const WriteArgs& a, const std::string& name, const std::string& shown,
               bool converged, int64_t& istat) {
  const auto open_failed = [&] {
    named_error("  Error opening new JDF file ", shown);
    istat = kOpenFailed;
  };
  ScratchFile file;
  if (!file.open(name, qor::lit("UNK"), true)) return open_failed();
  console_line(CText());
  console_line(converged ? qor::lit("  Saving Jacobian at solution to the JDF file")
                         : qor::lit("  Saving Jacobian to the FAIL.JDF file"));
  console_line(CText());
  JdfWriter writer(file.unit(), QOR_INT("EXE", 3) == 1);
  if (!(writer.write(a) && io::flush(file.unit()) == 0)) {
    file.close(true);
    return open_failed();
  }
  const std::string path = io::path_of_unit(file.unit());
  if (!file.close(false)) {  // the last bytes may be lost: no file rather than a cut one
    std::remove(path.c_str());
    open_failed();
  }
}

// ---- read mode ---------------------------------------------------------------------------------

struct ReadArgs {
  int64_t* neq;
  Vec<double> jac;
  Vec<int64_t> jcol, jrow;
  int64_t* ng;
  Vec<double> gobj;
  Vec<int64_t> iobj;
  int64_t* nv;
  Vec<double> x;
  VarTexts texts;
  int64_t* njread;
  int64_t nmax, nzmax;
};

// The sections of the file in order; each returns 0, or the status of its
// failure after writing its box.
class JdfReader {
 public:
  JdfReader(int64_t unit, const std::string& name) : unit_(unit), name_(name) {}

  int64_t read(const ReadArgs& a) {
    int64_t st = jacobian(a);
    if (st == 0) st = gradient(a);
    if (st == 0) st = units();
    if (st == 0) st = variables(a);
    if (st == 0) st = equations(a);
    return st;
  }

 private:
  // The next record, which must hold exactly `bytes` bytes.
  bool next(int64_t bytes) { return rec_.read(unit_) == 0 && rec_.size() == bytes; }
  bool count(int64_t& n) { return next(kWord) && rec_.i64(n); }
  int64_t failed(int64_t status, CText head) {
    named_error(head, name_);
    return status;
  }

  int64_t jacobian(const ReadArgs& a) {
    constexpr CText kHead = qor::lit("  Error reading jacobian data from ");
    int64_t nnz = 0;
    if (!count(nnz)) return failed(kJacobianRead, kHead);
    if (nnz > a.nzmax) {
      too_many_entries_box(name_, nnz, a.nzmax);
      return kTooManyEntries;
    }
    if (nnz <= 0) {
      no_count_box("Error: Number of non-zero Jacobian elements", name_, nnz);
      return kNoEntries;
    }
    *a.njread = 0;
    for (int64_t k = 1; k <= nnz; ++k) {
      int64_t col = 0, row = 0;
      double value = 0.0;
      if (!(next(3 * kWord) && rec_.i64(col) && rec_.i64(row) && rec_.f64(value)))
        return failed(kJacobianRead, kHead);
      a.jcol(k) = col;
      a.jrow(k) = row;
      a.jac(k) = value;
      *a.njread = k;
    }
    return 0;
  }

  int64_t gradient(const ReadArgs& a) {
    constexpr CText kHead = qor::lit("  Error reading gradient data from ");
    if (!count(*a.ng)) return failed(kGradientRead, kHead);
    const int64_t ng = *a.ng;
    if (ng > a.nmax) {
      too_many_gradient_box(name_, ng, a.nmax);
      return kTooManyGradient;
    }
    if (ng <= 0) {
      no_gradient_warning(name_, ng);
      return 0;
    }
    for (int64_t k = 1; k <= ng; ++k) {
      int64_t j = 0;
      double g = 0.0;
      if (!(next(2 * kWord) && rec_.i64(j) && rec_.f64(g))) return failed(kGradientRead, kHead);
      a.iobj(k) = j;
      a.gobj(k) = g;
    }
    return 0;
  }

  int64_t units() {
    constexpr CText kHead = qor::lit("  Error reading model data from ");
    int64_t nmod = 0;
    if (!count(nmod) || nmod < 0) return failed(kUnitRead, kHead);
    if (nmod > qor::NU) {
      too_many_units_box(name_, nmod);
      return kUnitRead;
    }
    QORMDL.NMOD = nmod;
    const Vec<int64_t> ivptr(QORUTB.IVPTR), modidx(QORMDL.MODIDX);
    for (int64_t m = 1; m <= nmod; ++m) {
      int64_t first = 0;
      if (!(next(kWord + kUnameLen) && rec_.i64(first) &&
            rec_.text(Text(QORMDL.UNAME[m - 1], kUnameLen))))
        return failed(kUnitRead, kHead);
      ivptr(m) = first;
      modidx(m) = m;
    }
    int64_t last = 0;
    if (!count(last)) return failed(kUnitRead, kHead);
    ivptr(nmod + 1) = last;
    return 0;
  }

  int64_t variables(const ReadArgs& a) {
    constexpr CText kHead = qor::lit("  Error reading variable data from ");
    if (!count(*a.nv)) return failed(kVariableRead, kHead);
    const int64_t nv = *a.nv;
    if (nv <= 0) {
      no_count_box("Error: Number of variables", name_, nv, "which is less than or equal to zero ");
      return kNoVariables;
    }
    if (nv > a.nmax) {
      too_many_variables_box(name_, nv, a.nmax);
      return kTooManyVariables;
    }
    const VarTexts& t = a.texts;
    for (int64_t k = 1; k <= nv; ++k) {
      double xk = 0.0;
      if (!(next(t.record_bytes()) && rec_.f64(xk) && rec_.text(t.prbtyp(k)) &&
            rec_.text(t.spctyp(k)) && rec_.text(t.xdesc(k)) && rec_.text(t.xname(k))))
        return failed(kVariableRead, kHead);
      a.x(k) = xk;
      qor::upper(t.xname(k), t.xname(k));
    }
    QORSPR.NPLT = nv;
    return 0;
  }

  int64_t equations(const ReadArgs& a) {
    if (!count(*a.neq)) return failed(kEquationRead, "  Error reading equation data from ");
    if (*a.neq <= 0) {
      no_count_box("Error: Number of equations", name_, *a.neq);
      return kNoEquations;
    }
    return 0;
  }

  int64_t unit_;
  const std::string& name_;
  io::RecordReader rec_;
};

void read_jdf(const ReadArgs& a, const std::string& name, const std::string& shown,
              int64_t& istat) {
  ScratchFile file;
  if (!file.open(name, qor::lit("OLD"), false)) {
    qor::msg::Box box = error_box();
    name_line(box, "  Error opening existing JDF file ", shown);
    box.text("  Action : Please check for existence of this file.");
    box.send("STD,OUT");
    istat = kNoFile;
    return;
  }
  console_line(CText(" Now reading from " + name + " ..."));
  JdfReader reader(file.unit(), name);
  const int64_t st = reader.read(a);
  file.close(false);
  if (st != 0) istat = st;
}

}  // namespace

extern "C" QOR_API void QOR_JDFFIL(
    const char* JDIR,      // in: directory before the name (one blank: the current one)
    const char* JNAME,     // in: base name
    int64_t* NEQ,          // write: in, the equations M; read: out
    double* JAC,           // write: in/out, row-compressed, left divided by the scale
                           //   factors; read: out, the value of each entry
    int64_t* JCOL,         // write: in; read: out, the column of each entry
    int64_t* JROW,         // write: in, the M+1 row starts; read: out, the row of each entry
    const double* XSCALE,  // write: in, the scale factor of each variable
    int64_t* NG,           // write: in, the gradient entries; read: out
    double* GOBJ,          // write: in, dense by variable; read: out, by entry
    int64_t* IOBJ,         // write: in, the variables of the gradient entries; read: out
    int64_t* NV,           // write: in, the variables N; read: out
    double* X,             // write: in, host units; read: out
    const int64_t* IVUSR,  // write: in, the host number of variable k (index of its texts)
    char* PRBTYP, char* SPCTYP, char* XDESC, char* XNAME,  // the texts by host number;
                                                           //   read: out, by position
    int64_t* NJREAD,       // read: out, the Jacobian entries read
    const int64_t* NMAX,   // read: in, the capacity for gradient entries and variables
    const int64_t* NZMAX,  // read: in, the capacity for Jacobian entries
    const int64_t* JMODE,  // in: 1 read, else write
    int64_t* ISTAT,        // in: 1 after a converged solve (the name); out: see above
    int64_t JDIR_len, int64_t JNAME_len, int64_t PRBTYP_len, int64_t SPCTYP_len,
    int64_t XDESC_len, int64_t XNAME_len) noexcept {
  const bool reading = *JMODE == 1;
  const bool converged = *ISTAT == 1;
  const VarTexts texts{TextArray(PRBTYP, PRBTYP_len), TextArray(SPCTYP, SPCTYP_len),
                       TextArray(XDESC, XDESC_len), TextArray(XNAME, XNAME_len)};
  if (!reading) {
    const int64_t divide = 2;
    SCALEJ(NEQ, JCOL, JROW, XSCALE, JAC, &divide);
  }
  qor::guard(
      "QOR_JDFFIL",
      [&] {
        std::string shown;
        const std::string name =
            jdf_name(CText(JDIR, JDIR_len), CText(JNAME, JNAME_len), converged, shown);
        if (reading) {
          const ReadArgs a{NEQ,          Vec<double>(JAC), Vec<int64_t>(JCOL), Vec<int64_t>(JROW),
                           NG,           Vec<double>(GOBJ), Vec<int64_t>(IOBJ), NV,
                           Vec<double>(X), texts,          NJREAD,             *NMAX,
                           *NZMAX};
          read_jdf(a, name, shown, *ISTAT);
        } else {
          const WriteArgs a{*NEQ,
                            Vec<const double>(JAC),
                            Vec<const int64_t>(JCOL),
                            Vec<const int64_t>(JROW),
                            Vec<const double>(XSCALE),
                            *NG,
                            Vec<const double>(GOBJ),
                            Vec<const int64_t>(IOBJ),
                            *NV,
                            Vec<const double>(X),
                            Vec<const int64_t>(IVUSR),
                            texts};
          write_jdf(a, name, shown, converged, *ISTAT);
        }
      },
      [&] {
        qor::msg::clear();
        *ISTAT = reading ? kNoFile : kOpenFailed;
      });
}
