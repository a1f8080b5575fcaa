// QOR_INQMDL, QOR_EXIST: whether a problem's model data exist in the current
// file type, and the check of a model-file extension.
//
// Text form (file type 0): NAME.MVD with NAME.MPD, or NAME.MPD alone.
// Binary form (file type 1): one direct-access file NAME.MVB whose first
// record holds 384 integers and 1536 characters; the data are there when
// its second integer is 0.  The record is read from the start of the file
// whatever unit the record length counts in; a file too short to hold the
// second integer, or one that cannot be read, holds no data (status 1).
// A scratch unit is taken from the pool for the inquiry and given back on
// every way out; with the pool exhausted nothing is opened (status 1).
#include <cstdint>
#include <cstring>

#include "common/blocks.h"
#include "platform/edit.h"
#include "platform/ftext.h"
#include "platform/units.h"
#include "platform/views.h"
#include "qor/files.h"
#include "qor/ppd.h"
#include "qor/symbols.h"
#include "runtime/files.h"
#include "runtime/message.h"
#include "runtime/strings.h"

namespace {

using qor::CText;

constexpr int64_t kRecordInts = 384;
constexpr int64_t kRecordChars = 1536;
constexpr int64_t kRecordBytes = 8 * kRecordInts + kRecordChars;  // 4608
constexpr int64_t kLeastBytes = 16;                                // up to the second integer

// Whether the file DIR+NAME+EXT exists; the inquiry's status in ierr.
bool exists(int64_t unit, CText dir, CText name, CText ext, int64_t& ierr) {
  int64_t u = unit;
  int64_t ival = 0;
  char cval[1] = {' '};
  QOR_INQUIRE(&u, dir.data(), name.data(), ext.data(), "EXIST", cval, &ival, &ierr, dir.len(),
              name.len(), ext.len(), 5, 1);
  return qor::is_true(ival);
}

void close_unit(int64_t unit) {
  int64_t ierr = 0;
  QOR_CLOSE(&unit, " ", &ierr, 1);
}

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

}  // namespace

extern "C" QOR_API void QOR_INQMDL(const char* DIR,   // in: directory with its delimiter
                                   const char* NAME,  // in: problem name
                                   const char* EXT,   // in: "MVD" or "MPD"
                                   int64_t* EXISTS,   // out: logical
                                   int64_t* ISTAT,    // out: 0, -1 bad extension, or the file layer's
                                   int64_t DIR_len, int64_t NAME_len, int64_t EXT_len) noexcept {
  const CText dir(DIR, DIR_len), name(NAME, NAME_len), ext(EXT, EXT_len);
  *ISTAT = 0;
  *EXISTS = qor::logical(false);
  int64_t unit = 0;
  QORLUN("G", &unit, 1);
  if (unit == 0) {  // no scratch unit left
    *ISTAT = 1;
    return;
  }

  qor::FixedText<3> kind;
  qor::upper(kind.view(), ext.sub(1, 3));
  const bool exact_mvd = qor::text_eq(ext, "MVD");
  if (!qor::text_eq(kind.cview(), "MVD") && !qor::text_eq(kind.cview(), "MPD")) {
    *ISTAT = -1;
  } else if (QOR_INT("MVFT", 4) != 0) {
    bool found = exists(unit, dir, name, "MVB", *ISTAT);
    if (found && *ISTAT == 0 && exact_mvd) {
      QOR_OPEN(&unit, DIR, NAME, "MVB", "ACCESS=DIRECT,RECL=3072,STATUS=OLD", ISTAT, DIR_len,
               NAME_len, 3, 34);
      if (*ISTAT == 0) {
        if (read_first_record(unit)) {
          found = QORMVB.MVB[1] == 0;
        } else {
          found = false;
          *ISTAT = 1;
        }
      }
      close_unit(unit);
    }
    *EXISTS = qor::logical(found);
  } else {
    bool found = exists(unit, dir, name, ext, *ISTAT);
    if (found && exact_mvd) found = exists(unit, dir, name, "MPD", *ISTAT);
    *EXISTS = qor::logical(found);
  }
  QORLUN("F", &unit, 1);
}

extern "C" QOR_API int64_t QOR_EXIST(const char* NAME,  // in: not used
                                     const char* EXT,   // in: the extension
                                     int64_t NAME_len, int64_t EXT_len) noexcept {
  (void)NAME;
  (void)NAME_len;
  qor::FixedText<qor::kFileNameLen> ext;
  qor::ltrim(ext.view(), CText(EXT, EXT_len));
  qor::upper(ext.view(), ext.cview());
  for (const char* known : {"MPD", "MVD", "PPD", "PBD"})
    if (qor::text_eq(ext.sub(1, 3), known)) return qor::logical(false);
  qor::fmt::Line(qor::msg::buffer_line(1)).a("  << ERROR: ILLEGAL EXTENSION ").a(ext.cview().trimmed());
  qor::fmt::Line(qor::msg::buffer_line(2)).a("     TESTED FOR IN QOR_EXIST.          >>");
  qor::msg::send("STD");
  return qor::logical(false);
}
