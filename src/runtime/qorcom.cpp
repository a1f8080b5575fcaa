// QORCOM: read the user communications file qor.msg of the current
// directory and apply the operator's command found there, once.  The SQP
// iteration calls it at the end of every iteration, so it lives in the
// run-time layer, below every layer that solves.
//
// The file is looked for, opened on the shared unit MCD, its first line read
// and the file deleted at the close.  Only a file that was opened is read and
// deleted: a qor.msg that cannot be opened (a directory, a file this process
// may not read, a file another unit holds) is left as it is and no command
// acts, so the delete can never reach a file that MCD held before.  So is a
// qor.msg that is not a regular file (a named pipe would hold the end of
// every iteration until someone writes to it).  A line
// that holds no command, an empty file or a failed read delete the file all
// the same.  Several commands need several files, one after another.
#include <cstdint>

#include "common/blk_options.h"
#include "platform/ftext.h"
#include "platform/units.h"
#include "qor/files.h"
#include "qor/online.h"
#include "qor/symbols.h"

namespace {

using qor::CText;
using qor::lit;

constexpr int64_t kLineLen = 80;  // the first line is read as 80 characters

// The result of QORCOM: the command found.
enum Command : int64_t { kNone = 0, kAbort = 1, kClose = 2, kNoCreep = 3 };

constexpr int64_t kAbortStatus = 9;  // the SQP status word of an abort

// The command at the start of the line, compared exactly from column 1 on
// the characters of its word; the rest of the line is not looked at.
Command command_of(CText line) {
  struct Word {
    CText word;
    Command command;
  };
  static constexpr Word kWords[] = {
      {lit("ABORT"), kAbort}, {lit("CLOSE"), kClose}, {lit("NOCREEP"), kNoCreep}};
  for (const Word& w : kWords)
    if (qor::text_eq(line.sub(1, w.word.len()), w.word)) return w.command;
  return kNone;
}

// The first line of the file open on `unit`, read to its command.  The end
// of the file and a failed read give no command.
Command read_command(int64_t unit) {
  qor::FixedText<kLineLen> line;
  if (qor::io::read_record(unit, line.view()) != 0) return kNone;
  return command_of(line.cview());
}

// Whether the file `name` exists and could be opened on `unit` to be read.
bool open_message_file(int64_t unit, CText name) {
  const int64_t lfn = name.trimmed_len();
  const int64_t ask_exists = 1;
  int64_t exists = 0, ierr = 0;
  INQFIL(&unit, name.data(), &lfn, &exists, &ask_exists, &ierr, name.len());
  if (ierr != 0 || (exists & 1) == 0) return false;

  const int64_t formatted = 0;
  const CText status = lit("OLD"), action = lit("WRITE");
  OPNFIL(&unit, name.data(), &lfn, status.data(), &formatted, action.data(), &ierr, name.len(),
         status.len(), action.len());
  if (ierr != 0) return false;
  if (qor::io::is_regular(unit)) return true;
  qor::io::close(unit);
  return false;
}

void apply(Command c, int64_t* info) {
  switch (c) {
    case kAbort: *info = kAbortStatus; break;
    case kClose:
      OPTQPC.QPITPA = 0.0;
      OPTCNV.ACCOBJ = 1.0;
      break;
    case kNoCreep:
      OPTCRP.ICREEP = 0;
      OPTCRP.CITR = 0;
      break;
    case kNone: break;
  }
}

}  // namespace

extern "C" QOR_API int64_t QORCOM(int64_t* INFO) noexcept {  // in/out: the SQP status word
  const int64_t mcd = QOR_INT(lit("MCD").data(), lit("MCD").len());

  qor::FixedText<kLineLen> name(lit("qor"));
  const int64_t after_base = 4;
  const CText ext = lit("msg");
  QORFIL(name.c, ext.data(), &after_base, name.size(), ext.len());

  if (!open_message_file(mcd, name.cview())) return kNone;
  const Command c = read_command(mcd);
  int64_t ierr = 0;
  const CText del = lit("DEL");
  CLSFIL(&mcd, del.data(), &ierr, del.len());
  apply(c, INFO);
  return c;
}
