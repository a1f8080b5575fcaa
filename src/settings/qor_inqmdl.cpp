// QOR_INQMDL: whether a problem's model data exist in the current file type.
//
// Text form (file type 0): NAME.MVD with NAME.MPD, or NAME.MPD alone.
// Binary form (file type 1): one direct-access file NAME.MVB whose first
// record holds 384 integers and 1536 characters; the data are there when
// its second integer is 0.  The record is read from the start of the file
// whatever unit the record length counts in; a file too short to hold the
// second integer, or one that cannot be read, holds no data (status 1).
// A scratch unit is taken from the pool for the inquiry and given back on
// every way out, with the file it was opened on closed; with the pool
// exhausted nothing is opened (status 1).
#include <cstdint>
#include <cstring>

#include "common/data_blocks.h"
#include "platform/ftext.h"
#include "platform/units.h"
#include "platform/views.h"
#include "qor/files.h"
#include "qor/ppd.h"
#include "qor/symbols.h"
#include "runtime/string_ops.h"
#include "runtime/symbol_value.h"
#include "settings/inquire_exists.h"

namespace {

using qor::CText;
using qor::lit;
using qor::settings::inquire_exists;

constexpr int64_t kRecordInts = 384;
constexpr int64_t kRecordChars = 1536;
constexpr int64_t kRecordBytes = 8 * kRecordInts + kRecordChars;  // 4608
constexpr int64_t kLeastBytes = 16;                                // up to the second integer

// A scratch unit of the pool, given back (and its file closed) on every way
// out of the inquiry.
class ScratchUnit {
 public:
  ScratchUnit() {
    const CText get = lit("G");
    QORLUN(get.data(), &unit_, get.len());
  }
  ScratchUnit(const ScratchUnit&) = delete;
  ScratchUnit& operator=(const ScratchUnit&) = delete;
  ~ScratchUnit() {
    if (unit_ == 0) return;
    if (opened_) {
      int64_t ierr = 0;
      const CText blank = lit(" ");
      QOR_CLOSE(&unit_, blank.data(), &ierr, blank.len());
    }
    const CText free = lit("F");
    QORLUN(free.data(), &unit_, free.len());
  }
  int64_t unit() const { return unit_; }
  // The unit is (or may be) connected to a file: close it with the unit.
  void opened() { opened_ = true; }

 private:
  int64_t unit_ = 0;
  bool opened_ = false;
};

// Read record 1 of the open MVB file into QORMVB and QORMVT.  A file shorter
// than the record gives only what it holds of the two first integers.
bool read_first_record(int64_t unit) {
  unsigned char rec[kRecordBytes];
  if (qor::io::read_direct(unit, 1, rec, kRecordBytes) == 0) {
    std::memcpy(QORMVB.MVB, rec, sizeof QORMVB.MVB);
    std::memcpy(QORMVT.MVT, rec + sizeof QORMVB.MVB, sizeof QORMVT.MVT);
    return true;
  }
  if (qor::io::read_direct(unit, 1, rec, kLeastBytes) != 0) return false;
  std::memcpy(QORMVB.MVB, rec, kLeastBytes);
  return true;
}

// The binary form: NAME.MVB exists and, asked for the MVD data, its first
// record says they are there.
bool binary_data_exist(ScratchUnit& scratch, CText dir, CText name, bool exact_mvd,
                       int64_t& istat) {
  const CText mvb = lit("MVB");
  bool found = inquire_exists(scratch.unit(), dir, name, mvb, istat);
  if (!found || istat != 0 || !exact_mvd) return found;
  const CText opts = lit("ACCESS=DIRECT,RECL=3072,STATUS=OLD");
  int64_t unit = scratch.unit();
  scratch.opened();
  QOR_OPEN(&unit, dir.data(), name.data(), mvb.data(), opts.data(), &istat, dir.len(), name.len(),
           mvb.len(), opts.len());
  if (istat != 0) return found;
  if (read_first_record(unit)) return QORMVB.MVB[1] == 0;
  istat = 1;
  return false;
}

void inquire(CText dir, CText name, CText ext, int64_t& exists, int64_t& istat) {
  ScratchUnit scratch;
  if (scratch.unit() == 0) {  // no scratch unit left
    istat = 1;
    return;
  }
  qor::FixedText<3> kind;
  qor::upper(kind.view(), ext.sub(1, 3));
  const bool exact_mvd = qor::text_eq(ext, "MVD");
  if (!qor::text_eq(kind.cview(), "MVD") && !qor::text_eq(kind.cview(), "MPD")) {
    istat = -1;
  } else if (qor::symbol_value("MVFT") != 0) {
    exists = qor::logical(binary_data_exist(scratch, dir, name, exact_mvd, istat));
  } else {
    bool found = inquire_exists(scratch.unit(), dir, name, ext, istat);
    if (found && exact_mvd) found = inquire_exists(scratch.unit(), dir, name, lit("MPD"), istat);
    exists = qor::logical(found);
  }
}

}  // namespace

extern "C" QOR_API void QOR_INQMDL(const char* DIR,   // in: directory with its delimiter
                                   const char* NAME,  // in: problem name
                                   const char* EXT,   // in: "MVD" or "MPD"
                                   int64_t* EXISTS,   // out: logical
                                   int64_t* ISTAT,    // out: 0, -1 bad extension, or the file layer's
                                   int64_t DIR_len, int64_t NAME_len, int64_t EXT_len) noexcept {
  *ISTAT = 0;
  *EXISTS = qor::logical(false);
  inquire(CText(DIR, DIR_len), CText(NAME, NAME_len), CText(EXT, EXT_len), *EXISTS, *ISTAT);
}
