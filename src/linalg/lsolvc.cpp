// LSOLVC: replaces one column of E in its LA05-type factors (a Bartels-Golub
// type update that exploits sparsity).
//
// The old column is taken out of U and the new one, W05 (its image under the
// lower part, as a plain LSOLVB leaves it), put in as a spike.  The rows
// between the old pivot position M and the last position LAST that the spike
// reaches form the bump.  Column singletons are moved to its front and row
// singletons to its back, the rows that make the spike column a singleton
// are peeled off, and what remains is eliminated into the spike row with
// threshold row interchanges, the multipliers going to the lower part.  The
// files are compressed when they meet the lower part, at most 20 times per
// call; where they cannot make the room, the storage grows (la05.h,
// "Storage the layer holds").  G: -6 the new matrix is singular, -7 the
// storage is too small and cannot grow (or the memory, with the boundary
// guard's line on unit 20), or was given up; after either the factors must
// be rebuilt before the next solve.
#include <cmath>

#include "linalg/la05.h"
#include "platform/boundary.h"
#include "qor/linalg.h"
#include "runtime/message.h"

namespace {

using qor::la05::Factors;

// Marks kept in W05 while the bump is reduced.
constexpr double kColMark = 1.0;
constexpr double kRowMark = 2.0;
constexpr double kBumpMark = 3.0;

enum class Outcome { ok, singular, no_room };

// Taking out the old column: the entries of column mcol leave their rows;
// returns its pivot row.
int64_t take_out_column(const Factors& f, int64_t mcol) {
  LSOLVD_block& s = LSOLVD;
  s.LENU -= f.iw(mcol, 2);
  const int64_t im = f.iw(mcol, 2) > 0 ? f.ind(f.col_start(mcol), 1) : 0;
  for (int64_t k = f.col_start(mcol); k <= f.col_end(mcol); ++k) {
    const int64_t i = f.ind(k, 1);
    f.ind(k, 1) = 0;
    const int64_t kj = qor::la05::find_in_row(f, i, mcol);
    if (kj == 0) continue;
    const int64_t kl = f.row_end(i);
    f.a(kj) = f.a(kl);
    f.ind(kj, 2) = f.ind(kl, 2);
    f.ind(kl, 2) = 0;
    f.iw(i, 1) -= 1;
  }
  f.iw(mcol, 2) = 0;
  return im;
}

// One entry of the new column: append (value v, column j) to row i, in place when the
// position after the row is free, otherwise by moving the row to the end of
// the row file.
bool append_to_row(Factors& f, int64_t i, int64_t j, double v) {
  LSOLVD_block& s = LSOLVD;
  const int64_t len = f.iw(i, 1);
  const int64_t q = f.row_start(i) + len;
  if (q >= 1 && q <= s.LROW && f.ind(q, 2) == 0) {
    f.a(q) = v;
    f.ind(q, 2) = j;
    f.iw(i, 1) = len + 1;
    return true;
  }
  const int64_t k = qor::la05::move_to_end(f, qor::la05::row_file(f), i);
  if (k == 0) return false;
  f.a(k) = v;
  f.ind(k, 2) = j;
  return true;
}

// Putting in the new column from W05 (W05 is zero afterwards).  m receives the
// position of row im, last the last position with an entry (0: none).
bool put_in_column(Factors& f, int64_t mcol, int64_t im, int64_t& m, int64_t& last) {
  LSOLVD_block& s = LSOLVD;
  m = 0;
  last = 0;
  for (int64_t p = 1; p <= f.n; ++p) {
    const int64_t i = f.iw(p, 3);
    if (i == im) m = p;
    const double v = f.w(i);
    f.w(i) = 0.0;
    if (!(std::fabs(v) > s.SMLPIV)) continue;
    s.LENU += 1;
    last = p;
    // The row number goes to the end of the column file.
    if (s.LCOL + s.LENL >= f.ia) {
      if (f.may_compress() && s.LENL + s.LENU < f.ia) qor::la05::compress_cols(f);
      if (s.LCOL + s.LENL >= f.ia && !qor::la05::grow(f, s.LCOL + s.LENL + 1)) return false;
    }
    s.LCOL += 1;
    f.ind(s.LCOL, 1) = i;
    if (f.iw(mcol, 2) == 0) f.ip(mcol, 2) = s.LCOL;
    f.iw(mcol, 2) += 1;
    if (!append_to_row(f, i, mcol, v)) return false;
  }
  return true;
}

// Column singletons: rows whose old pivot column meets no row of the bump kept so far
// go to the front; the others, with row im last, follow.  Returns M1, the
// first position after the column singletons.
int64_t column_singletons(const Factors& f, int64_t mcol, int64_t im, int64_t m, int64_t last) {
  f.w(mcol) = kColMark;
  int64_t m1 = m, kept = 0;  // kept rows in IW05(m.., 4)
  for (int64_t p = m; p <= last; ++p) {
    const int64_t i = f.iw(p, 3), j = f.iw(p, 4);
    if (f.w(j) == kColMark) {
      for (int64_t k = f.row_start(i); k <= f.row_end(i); ++k) f.w(f.ind(k, 2)) = kColMark;
      f.iw(m + kept, 4) = i;
      ++kept;
    } else {
      f.iw(m1, 3) = i;
      ++m1;
    }
  }
  for (int64_t t = 1; t < kept; ++t) f.iw(m1 + t - 1, 3) = f.iw(m + t, 4);
  f.iw(last, 3) = im;
  return m1;
}

// Row singletons: walking up from row im, rows that meet neither the spike column
// nor the pivot column of a kept row below them go to the back.  The kept
// rows, marked as bump rows, fill positions m1 to LAST1, which is returned.
int64_t row_singletons(const Factors& f, int64_t mcol, int64_t im, int64_t m1, int64_t last) {
  f.w(im) = kRowMark;
  int64_t j = mcol, last1 = last, top = last + 1;  // kept rows in IW05(top..last, 4)
  for (int64_t p = last; p >= m1; --p) {
    const int64_t i = f.iw(p, 3);
    if (f.w(i) == kRowMark) {
      if (p != last) j = f.pivot_col(i);
      for (int64_t k = f.col_start(j); k <= f.col_end(j); ++k) f.w(f.ind(k, 1)) = kRowMark;
      --top;
      f.iw(top, 4) = i;
    } else {
      f.iw(last1, 3) = i;
      --last1;
    }
  }
  for (int64_t p = m1; p <= last1; ++p) {
    const int64_t i = f.iw(top + p - m1, 4);
    f.iw(p, 3) = i;
    f.w(i) = kBumpMark;
  }
  return last1;
}

// Spike column singletons: while the spike column meets exactly one bump row, that row takes
// it as pivot at the next position and its old pivot column becomes the
// spike.  m1 moves past the rows so placed; spike is the spike column left.
Outcome spike_singletons(const Factors& f, int64_t& m1, int64_t last1, int64_t& spike) {
  int64_t p = m1;
  for (; p <= last1; ++p) {
    int64_t found = 0, row = 0;
    for (int64_t k = f.col_start(spike); k <= f.col_end(spike) && found < 2; ++k) {
      if (f.w(f.ind(k, 1)) != kBumpMark) continue;
      ++found;
      row = f.ind(k, 1);
    }
    if (found == 0) return Outcome::singular;
    if (found >= 2) {
      // The bump rows left keep their order after the rows placed.
      for (int64_t t = 0; p + t < last1; ++t) f.iw(p + t, 4) = f.iw(m1 + t, 3);
      break;
    }
    qor::la05::to_front_of_col(f, spike, row);
    const int64_t next = f.pivot_col(row);
    qor::la05::swap_to_first(f, row, qor::la05::find_in_row(f, row, spike));
    spike = next;
    f.iw(p, 4) = row;
    f.w(row) = kRowMark;
  }
  if (p > last1) p = last1;
  if (m1 != last1) {
    for (int64_t q = m1; q < last1; ++q) f.iw(q, 3) = f.iw(q, 4);
    m1 = p;
  }
  return Outcome::ok;
}

// Elimination of the bump: the spike row at last1 is reduced by the rows at m1..last1-1 in
// turn, with threshold row interchanges; it ends as the pivot row of the
// spike column.
Outcome eliminate_bump(Factors& f, int64_t m1, int64_t last1, int64_t spike, double upiv,
                       double& g) {
  for (int64_t i = 1; i <= f.n; ++i) f.w(i) = 0.0;
  int64_t ir = f.iw(last1, 3);
  for (int64_t p = m1; p <= last1; ++p) {
    int64_t ipp = f.iw(p, 3);
    const int64_t jp = p == last1 ? spike : f.pivot_col(ipp);
    const int64_t k = qor::la05::find_in_row(f, ir, jp);
    if (k == 0) {
      if (p == last1) return Outcome::singular;
      continue;
    }
    qor::la05::swap_to_first(f, ir, k);
    bool swap_rows = true;
    if (p != last1) {
      const double app = std::fabs(f.pivot(ipp)), arj = std::fabs(f.pivot(ir));
      if (app < upiv * arj)
        swap_rows = true;
      else if (arj < upiv * app)
        swap_rows = false;
      else
        swap_rows = f.iw(ir, 1) < f.iw(ipp, 1);
    }
    if (swap_rows) {
      f.iw(last1, 3) = ipp;
      f.iw(p, 3) = ir;
      std::swap(ipp, ir);
      qor::la05::to_front_of_col(f, jp, ipp);
    }
    if (f.pivot(ipp) == 0.0) return Outcome::singular;
    if (p == last1) break;
    if (!qor::la05::eliminate(f, ipp, ir, g)) return Outcome::no_room;
    qor::la05::remove_from_col(f, jp, ir);
  }
  return Outcome::ok;
}

Outcome replace(Factors& f, int64_t mcol, double upiv, double& g) {
  const int64_t im = take_out_column(f, mcol);
  int64_t m = 0, last = 0;
  if (!put_in_column(f, mcol, im, m, last)) return Outcome::no_room;
  if (im == 0 || f.iw(im, 1) == 0 || f.iw(mcol, 2) == 0 || m > last) return Outcome::singular;
  int64_t m1 = column_singletons(f, mcol, im, m, last);
  const int64_t last1 = row_singletons(f, mcol, im, m1, last);
  int64_t spike = mcol;
  Outcome out = spike_singletons(f, m1, last1, spike);
  if (out != Outcome::ok) return out;
  if (m1 != last1) {
    out = eliminate_bump(f, m1, last1, spike, upiv, g);
    if (out != Outcome::ok) return out;
  }
  for (int64_t p = m; p <= last; ++p) f.iw(p, 4) = f.pivot_col(f.iw(p, 3));
  return Outcome::ok;
}

void lost_messages() {
  qor::la05::note("The held factors were given up", "OUT");
  qor::la05::note("Error return from LSOLVC because of this.", "OUT");
}

void no_room_messages() {
  qor::la05::note("IA is too small", "OUT");
  qor::la05::note("Error return from LSOLVC because of this.", "OUT");
}

// The call: the refusals, then the replacement and its status.
void replace_checked(double* A05, int64_t* IND, const int64_t* IA, const int64_t* NQP,
                     int64_t* IP, int64_t* IW05, double* W05, double* G, const double* UPIV,
                     const int64_t* MCOL) {
  if (*G < 0.0) {
    qor::la05::note("Earlier entry gave error return", "STD,OUT");
    qor::la05::note("Error return from LSOLVC because of this.", "OUT");
    return;
  }
  const int64_t n = *NQP, ia = *IA;
  if (ia < n) {  // the storage cannot hold factors of this order
    *G = qor::la05::kNoRoom;
    no_room_messages();
    return;
  }
  Factors f(A05, IND, ia, n, IP, IW05, W05, LSOLVD.NCP + 20);
  if (qor::la05::attach_held(f) == qor::la05::Where::lost) {
    *G = qor::la05::kNoRoom;
    lost_messages();
    return;
  }
  double g = *G;
  switch (replace(f, *MCOL, *UPIV, g)) {
    case Outcome::ok:
      *G = g;
      break;
    case Outcome::singular:
      *G = qor::la05::kSingular;
      break;
    case Outcome::no_room:
      *G = qor::la05::kNoRoom;
      no_room_messages();
      break;
  }
}

}  // namespace

extern "C" QOR_API void LSOLVC(double* A05, int64_t* IND, const int64_t* IA, const int64_t* NQP,
                               int64_t* IP, int64_t* IW05,
                               double* W05,         // in: new column under the lower part; work
                               double* G,           // in/out: status, raised by new entries
                               const double* UPIV,  // in: threshold of the row interchanges
                               const int64_t* MCOL) noexcept {
  qor::guard(
      "LSOLVC", [&] { replace_checked(A05, IND, IA, NQP, IP, IW05, W05, G, UPIV, MCOL); },
      [&] {
        if (!(*G < 0.0)) *G = qor::la05::kNoRoom;
        qor::msg::clear();
      });
}
