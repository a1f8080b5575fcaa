// LUDFIL: the LU decomposition data file, which keeps the pattern part of a
// basis factorisation (the analysis in KEEP, the row indices IRN and the
// basis list) so that a later run of the same problem refactorises without
// a new analysis.
//
// One unformatted record on the shared unit MCD: NQP, LA, 16 reserved bytes
// (the field of QORLUH), KEEP(1..LKEEP), IRN(1..LA), LIST(1..NQP).  The name
// is the problem path with ".plu" (solution case 0) or ".olu", lower case.
// The first 80 characters of the shared problem path are lower-cased in
// place as the name is formed; the extension is put on a copy, so the path
// itself keeps its text (a path too long for a file name of 80 characters
// is reported as an open failure instead of blanking it).
//
// A file is taken only when its sizes are the caller's and the sparse
// layer's validation proves its KEEP and IRN an analysis (and factor
// pattern) of this library as complete as the library leaves them; a file
// of another problem, an older layout, a damaged or a forged one is a
// mismatch (-13), after which the caller analyses afresh and writes the
// file again.  The arrays hold what was read either way, except that the
// validation marks a KEEP it has proved and takes the mark from any other,
// so that not even a caller that ignores -13 factorises from it.  A write
// that fails after the open removes the partial file and reports -1.  Out
// of memory is -1 for a write and -13 for a read, with the unit closed (and
// a partial file removed).
#include <cstdint>

#include "common/data_blocks.h"
#include "platform/boundary.h"
#include "platform/edit.h"
#include "platform/ftext.h"
#include "platform/sparse/keep_check.h"
#include "platform/units.h"
#include "qor/basis.h"
#include "qor/files.h"
#include "runtime/message.h"
#include "runtime/string_ops.h"

namespace {

constexpr int64_t kOk = 1;
constexpr int64_t kOpenFailed = -1;
constexpr int64_t kMismatch = -13;
constexpr int64_t kNameLen = 80;

// The file name from the problem path: the path's first 80 characters
// lower-cased in place, the name built on a copy.  Blank when it does not
// fit.
qor::FixedText<kNameLen> file_name() {
  const qor::Text path(QORNAM.PRBNAM, sizeof QORNAM.PRBNAM);
  const qor::Text head = path.sub(1, kNameLen);
  qor::lower(head, head);
  qor::FixedText<kNameLen> name;
  name.view() = head;
  const int64_t ipos = QORNAM.LPRBNM;
  const char* ext = QORCAS.ICASE == 0 ? "PLU" : "OLU";
  QORFIL(name.view().data(), ext, &ipos, kNameLen, 3);
  return name;
}


// The ERROR box of a failed open (or write); `read` picks the action lines.
void open_box(qor::CText name, bool read) {
  qor::msg::Box box(qor::msg::kError, {.width = 52, .text_indent = 0});
  box.text("  Error return due to error opening LU decomposition");
  qor::fmt::Line(box.line()).a("  data file : ").a(name);
  box.blank();
  if (read) {
    box.text("  Action : Please check for the existence of this ");
    box.text("  file.");
  } else {
    box.text("  Action : Please check available disk space to see");
    box.text("  if it is adequate.");
  }
  box.send("STD,OUT");
}

// The WARNING box of a file that cannot be used; the unit is closed.
void mismatch_box(qor::CText name) {
  qor::msg::Box box(qor::msg::kWarning, {.width = 52, .text_indent = 0});
  box.text("  Error reading LU decomposition data file");
  box.blank();
  qor::fmt::Line(box.line()).a(" ").a(name);
  box.blank();
  box.text("  Sparsity pattern has changed.  QOR will regenerate");
  box.text("  the file.  Full decomposition must be done again.");
  box.send("STD,OUT");
}

void close_unit(int64_t unit, const char* status) {
  int64_t ierr = 0;
  CLSFIL(&unit, status, &ierr, 3);
}

// The unit of an open LU data file: closed with `unwind_status` when the
// call leaves early (an allocation failure), else by close().
class OpenFile {
 public:
  OpenFile(int64_t unit, const char* unwind_status) : unit_(unit), unwind_(unwind_status) {}
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (open_) close_unit(unit_, unwind_);
  }
  void close(const char* status) {
    open_ = false;
    close_unit(unit_, status);
  }

 private:
  int64_t unit_;
  const char* unwind_;
  bool open_ = true;
};

int64_t write_file(int64_t unit, qor::CText name, int64_t nqp, int64_t lkeep, int64_t la,
                   const int64_t* irn, const int64_t* keep, const int64_t* list) {
  int64_t ierr = 0;
  const int64_t unf = 1, lfn = name.len();
  OPNFIL(&unit, name.data(), &lfn, "NEW", &unf, "WRITE", &ierr, name.len(), 3, 5);
  if (ierr != 0) {
    open_box(name, false);
    return kOpenFailed;
  }
  OpenFile file(unit, "DEL");
  qor::io::RecordBuilder rec;
  rec.i64(nqp).i64(la).zeros(sizeof QORLUH.FIELD);
  rec.i64s(keep, lkeep > 0 ? lkeep : 0).i64s(irn, la > 0 ? la : 0).i64s(list, nqp > 0 ? nqp : 0);
  if (rec.write(unit) != 0 || qor::io::flush(unit) != 0) {
    file.close("DEL");
    open_box(name, false);
    return kOpenFailed;
  }
  file.close("KEP");
  return kOk;
}

int64_t read_file(int64_t unit, qor::CText name, int64_t nqp, int64_t lkeep, int64_t la,
                  int64_t* irn, int64_t* keep, int64_t* list) {
  int64_t ierr = 0;
  const int64_t unf = 1, lfn = name.len();
  OPNFIL(&unit, name.data(), &lfn, "OLD", &unf, "READ ", &ierr, name.len(), 3, 5);
  if (ierr != 0) {
    open_box(name, true);
    return kOpenFailed;
  }
  OpenFile file(unit, "   ");
  qor::io::RecordReader rec;
  int64_t file_nqp = 0, file_la = 0;
  const bool read = rec.read(unit) == 0 && rec.i64(file_nqp) && rec.i64(file_la) &&
                    rec.bytes(QORLUH.FIELD, sizeof QORLUH.FIELD) &&
                    rec.i64s(keep, lkeep > 0 ? lkeep : 0) && rec.i64s(irn, la > 0 ? la : 0) &&
                    rec.i64s(list, nqp > 0 ? nqp : 0);
  // Whatever reached KEEP is validated, or left without the validated mark.
  const bool sound = qor::sparse::check_saved_keep(nqp, lkeep, la, irn, keep);
  if (!read || file_nqp != nqp || file_la != la || !sound) {
    mismatch_box(name);
    file.close("   ");
    return kMismatch;
  }
  file.close("KEP");
  return kOk;
}

int64_t ludfil(int64_t nqp, int64_t lkeep, int64_t la, int64_t* irn, int64_t* keep,
               int64_t* list, int64_t mode) {
  const qor::FixedText<kNameLen> full = file_name();
  const qor::CText name = full.cview().trimmed();
  const int64_t unit = QORUNT.MCD;
  if (mode != 1 && mode != 0) {
    mismatch_box(name);
    close_unit(unit, "   ");
    return kMismatch;
  }
  if (name.empty()) {  // no path, or one too long for a file name with its extension
    open_box(name, mode == 0);
    return kOpenFailed;
  }
  return mode == 1 ? write_file(unit, name, nqp, lkeep, la, irn, keep, list)
                   : read_file(unit, name, nqp, lkeep, la, irn, keep, list);
}

}  // namespace

extern "C" QOR_API void LUDFIL(const int64_t* NQP,    // in: order of the basis
                               const int64_t* LKEEP,  // in: length of KEEP
                               const int64_t* LA,     // in: length of IRN
                               int64_t* IRN,          // in (MODE 1) / out (MODE 0): IRN(LA)
                               int64_t* KEEP,         // in / out: KEEP(LKEEP)
                               int64_t* LIST,         // in / out: the basis list, NQP entries
                               const int64_t* MODE,   // in: 1 write, 0 read
                               int64_t* LUSTAT) noexcept {  // out: 1, -1 or -13
  *LUSTAT = kOk;
  qor::guard(
      "LUDFIL", [&] { *LUSTAT = ludfil(*NQP, *LKEEP, *LA, IRN, KEEP, LIST, *MODE); },
      [&] { *LUSTAT = *MODE == 1 ? kOpenFailed : kMismatch; });
}
