// The matrix dumps of the basis triplets (see lu_dumps.h).
//
// MTX lines: " NQP(I9),M(I9),NE(I9)", then " JCN(I9),IRN(I9),A(1PD18.7),".
// MBX records: NQP, M, NE as 8-byte integers, then per entry JCN and IRN
// (8-byte integers) and A (8-byte real).  Both are opened through the file
// layer on the shared unit MCD, named after the character symbol MCUR.
#include "linalg/lu_dumps.h"

#include <cstdint>

#include "common/data_blocks.h"
#include "platform/edit.h"
#include "platform/ftext.h"
#include "platform/units.h"
#include "platform/views.h"
#include "qor/files.h"
#include "runtime/message.h"

namespace qor::linalg {

namespace {

// One line from column 1 of the message buffer to STD,OUT.
void say(CText s) {
  qor::msg::buffer_line(1) = s;
  qor::msg::send("STD,OUT");
}

int write_text(int64_t unit, int64_t nqp, int64_t m, int64_t ne, Vec<const int64_t> jcn,
               Vec<const int64_t> irn, Vec<const double> a) {
  char buf[40];
  const Text rec(buf, sizeof buf);
  {
    fmt::Line l(rec);
    l.a(" ").i(nqp, 9).a(",").i(m, 9).a(",").i(ne, 9);
    if (int st = io::write_record(unit, rec.sub(1, l.col() - 1)); st != 0) return st;
  }
  for (int64_t e = 1; e <= ne; ++e) {
    fmt::Line l(rec);
    l.a(" ").i(jcn(e), 9).a(",").i(irn(e), 9).a(",").d(a(e), 18, 7, 1).a(",");
    if (int st = io::write_record(unit, rec.sub(1, l.col() - 1)); st != 0) return st;
  }
  return 0;
}

int write_binary(int64_t unit, int64_t nqp, int64_t m, int64_t ne, Vec<const int64_t> jcn,
                 Vec<const int64_t> irn, Vec<const double> a) {
  io::RecordBuilder rec;
  rec.i64(nqp).i64(m).i64(ne);
  if (int st = rec.write(unit); st != 0) return st;
  for (int64_t e = 1; e <= ne; ++e) {
    rec.clear();
    rec.i64(jcn(e)).i64(irn(e)).f64(a(e));
    if (int st = rec.write(unit); st != 0) return st;
  }
  return 0;
}

}  // namespace

void write_matrix_dump(int64_t kind, int64_t nqp, int64_t m, int64_t ne, const int64_t* jcn,
                       const int64_t* irn, const double* a) {
  if (kind != 1 && kind != 2) return;
  const bool text = kind == 1;
  FixedText<80> base;
  const CText mcur = lit("MCUR");
  QOR_CHAR(base.view().data(), 60, mcur.data(), mcur.len());
  const int64_t unit = QORUNT.MCD;
  const CText dir = lit(" ");
  const CText ext = text ? lit("MTX") : lit("MBX");
  const CText opts = text ? lit(" ") : lit("ACCESS=SEQUENTIAL, FORM=UNFORMATTED");
  int64_t ierr = 0;
  QOR_OPEN(&unit, dir.data(), base.view().data(), ext.data(), opts.data(), &ierr, dir.len(),
           base.view().len(), ext.len(), opts.len());
  if (ierr != 0) {
    say(text ? "==> Error in opening MTX file" : "==> Error in opening MBX file");
    return;
  }
  const Vec<const int64_t> j(jcn), i(irn);
  const Vec<const double> v(a);
  int st = text ? write_text(unit, nqp, m, ne, j, i, v) : write_binary(unit, nqp, m, ne, j, i, v);
  if (st == 0) st = io::flush(unit);
  if (st != 0) {
    const CText remove = lit("STATUS=DELETE");
    QOR_CLOSE(&unit, remove.data(), &ierr, remove.len());
    say(text ? "==> Error in writing MTX file" : "==> Error in writing MBX file");
    return;
  }
  const CText keep = lit("STATUS=KEEP");
  QOR_CLOSE(&unit, keep.data(), &ierr, keep.len());
}

}  // namespace qor::linalg
