// LSOLVA: sparse LU factorisation, from scratch, of a square matrix given by
// its entries in any order, into the storage of the LA05-type factors (so
// that LSOLVB solves with them and LSOLVC replaces columns).
//
// Small entries are dropped, the entries are grouped by rows (MC20AD) and a
// column file is built beside the row file.  Each pivot is the cheapest
// candidate by the Markowitz count (n-1)(m-1) that passes the threshold test
// |a(i,j)| >= UPIV * max |a(i,.)|, found through doubly linked lists of the
// rows and the columns by entry count; the search stops as soon as no later
// candidate can be cheaper.  The elimination is the one of the column
// replacement, with the files compressed when they meet the lower part
// and the storage grown where that cannot make the room (la05.h).
// At the end the pivot sequence is stored and the column file rebuilt in
// pivot order.  G: the largest magnitude met, or -1 to -5, -7 (-7 also for
// out of memory, with the boundary guard's line on unit 20).
//
// During the factorisation IW05 columns 3 to 8 hold the count lists:
//   3 / 4  head of the list of rows / columns with n entries (0: none)
//   5 / 6  previous row / column in its list (0: first); -(pivot step)
//          once it has been a pivot; column 5 first holds the last row seen
//          in each column (duplicate test)
//   7 / 8  next row / column in its list (0: last)
#include <algorithm>
#include <cmath>
#include <string>

#include "common/data_blocks.h"
#include "linalg/la05.h"
#include "platform/boundary.h"
#include "platform/edit.h"
#include "platform/ftext.h"
#include "qor/linalg.h"
#include "qor/sparse.h"
#include "qor/symbols.h"
#include "runtime/message.h"

namespace {

using qor::la05::Factors;

constexpr double kMinPivotRatio = 2.3e-16;  // smallest threshold UPIV

// Where the count lists of rows and of columns live in IW05.
struct ListCols {
  int64_t count, head, prev, next;
};
constexpr ListCols kRows{1, 3, 5, 7};
constexpr ListCols kCols{2, 4, 6, 8};
constexpr const char* kName[2] = {"ROW", "COL"};

// ---- messages -------------------------------------------------------------------

void closing_message() {
  qor::la05::note("Error return from LSOLVA because of this.", "OUT", true);
}

// The ERROR box of the factorisation: a frame of 53 columns in column 16,
// every line from column 16.
qor::msg::Box error_box() {
  qor::msg::Box box(qor::msg::kError, {.width = 53, .indent = 15, .text_indent = 0});
  box.text("  Error return from [QOR] system subroutine LSOLVA");
  return box;
}

void duplicate_box(int64_t i, int64_t j) {
  qor::msg::Box box = error_box();
  box.text("  because there is more than one entry in row " + qor::fmt::I(i, 5));
  box.text("  and column " + qor::fmt::I(j, 5));
  box.send("STD,OUT");
}

void no_room_box(int64_t ia) {
  qor::msg::Box box = error_box();
  box.text("  because the LU factorization update workspace is ");
  box.text("  too small.  The workspace parameter LIZN currently");
  box.text("  has the value " + qor::fmt::I(ia, 5));
  box.blank();
  box.text("  Action : Increase the parameter LIZN or reduce the");
  box.text("  parameter LA05C in the PPD file.  See the output ");
  box.text("  file for an estimate of the minimum value of LIZN.");
  box.send("STD,OUT");
}

// -5: the rows (columns) of pivot steps 1 to `steps` and then `empty`, built
// in IW05(.,1) and written on LP (and on OUT unless printing is off).
void dependent_message(const Factors& f, int64_t steps, int64_t empty, bool rows) {
  const int64_t mark = rows ? kRows.prev : kCols.prev;
  if (steps + 1 <= f.n) f.iw(steps + 1, 1) = empty;
  for (int64_t x = 1; x <= f.n; ++x)
    if (f.iw(x, mark) < 0 && -f.iw(x, mark) <= f.n) f.iw(-f.iw(x, mark), 1) = x;
  std::vector<std::string> lines{
      "", "",
      std::string("     Error return from LSOLVA because the following ") + kName[rows ? 0 : 1] +
          " s are dependent",
      ""};
  const int64_t count = std::min(steps + 1, f.n);
  for (int64_t t = 1; t <= count; t += 10) {
    std::string line = "     ";
    for (int64_t u = t; u <= std::min(t + 9, count); ++u) line += qor::fmt::I(f.iw(u, 1), 5);
    lines.push_back(line);
  }
  qor::la05::write_lines(LSOLVD.LP, lines);
  const qor::CText out = qor::lit("OUT");
  if (QORPM3.IPRINT != 0) qor::la05::write_lines(QOR_INT(out.data(), out.len()), lines);
}

// ---- count lists -----------------------------------------------------------------

void unlink(const Factors& f, const ListCols& c, int64_t x) {
  const int64_t prev = f.iw(x, c.prev), next = f.iw(x, c.next);
  if (prev != 0)
    f.iw(prev, c.next) = next;
  else
    f.iw(f.iw(x, c.count), c.head) = next;
  if (next != 0) f.iw(next, c.prev) = prev;
}

void link_first(const Factors& f, const ListCols& c, int64_t x) {
  const int64_t n = f.iw(x, c.count);
  const int64_t head = f.iw(n, c.head);
  f.iw(x, c.next) = head;
  f.iw(x, c.prev) = 0;
  if (head != 0) f.iw(head, c.prev) = x;
  f.iw(n, c.head) = x;
}

// ---- steps -----------------------------------------------------------------------

// Largest magnitude in row i.
double row_max(const Factors& f, int64_t i) {
  double m = 0.0;
  for (int64_t k = f.row_start(i); k <= f.row_end(i); ++k)
    if (std::fabs(f.a(k)) > m) m = std::fabs(f.a(k));
  return m;
}

// The Markowitz search.  Costs are counted in single precision.
bool find_pivot(const Factors& f, double upiv, int64_t& ipp, int64_t& jp) {
  const float order = static_cast<float>(f.n);
  float best = order * order;
  ipp = jp = 0;
  auto take = [&](float cost, int64_t i, int64_t j) {
    best = cost;
    ipp = i;
    jp = j;
  };
  for (int64_t n = 1; n <= f.n; ++n) {
    const float n1 = static_cast<float>(n - 1);
    const float enough = n1 * n1;
    if (best <= enough) break;
    for (int64_t j = f.iw(n, kCols.head); j != 0; j = f.iw(j, kCols.next)) {
      for (int64_t k = f.col_start(j); k <= f.col_end(j); ++k) {
        const int64_t i = f.ind(k, 1);
        const float cost = n1 * static_cast<float>(f.iw(i, 1) - 1);
        if (!(cost < best)) continue;
        if (n > 1) {
          const int64_t kij = qor::la05::find_in_row(f, i, j);
          if (kij == 0 || !(std::fabs(f.a(kij)) >= upiv * row_max(f, i))) continue;
        }
        take(cost, i, j);
        if (best <= enough) return true;
      }
    }
    for (int64_t i = f.iw(n, kRows.head); i != 0; i = f.iw(i, kRows.next)) {
      const double limit = upiv * row_max(f, i);
      for (int64_t k = f.row_start(i); k <= f.row_end(i); ++k) {
        if (!(std::fabs(f.a(k)) >= limit)) continue;
        const int64_t j = f.ind(k, 2);
        const float cost = n1 * static_cast<float>(f.iw(j, 2) - 1);
        if (!(cost < best)) continue;
        take(cost, i, j);
        if (best <= enough) return true;
      }
    }
  }
  return ipp != 0;
}

// Row ipp leaves the column file; its pivot becomes its first
// entry.
void take_out_pivot_row(const Factors& f, int64_t ipp, int64_t jp) {
  int64_t kpiv = 0;
  for (int64_t k = f.row_start(ipp); k <= f.row_end(ipp); ++k) {
    const int64_t j = f.ind(k, 2);
    if (j == jp) kpiv = k;
    qor::la05::remove_from_col(f, j, ipp);
  }
  qor::la05::swap_to_first(f, ipp, kpiv);
}

enum class Step { ok, no_room, dependent_rows, dependent_cols };

// One pivot step s with pivot (ipp, jp).  `empty` receives the row (column)
// found without entries.
Step pivot_step(Factors& f, int64_t s, int64_t ipp, int64_t jp, double& g, int64_t& empty) {
  for (int64_t k = f.col_start(jp); k <= f.col_end(jp); ++k) unlink(f, kRows, f.ind(k, 1));
  for (int64_t k = f.row_start(ipp); k <= f.row_end(ipp); ++k) unlink(f, kCols, f.ind(k, 2));
  f.iw(ipp, kRows.prev) = -s;
  f.iw(jp, kCols.prev) = -s;
  take_out_pivot_row(f, ipp, jp);

  for (int64_t t = 0; t < f.iw(jp, 2); ++t) {
    const int64_t ir = f.ind(f.col_start(jp) + t, 1);
    qor::la05::swap_to_first(f, ir, qor::la05::find_in_row(f, ir, jp));
    if (!qor::la05::eliminate(f, ipp, ir, g)) return Step::no_room;
  }

  for (int64_t k = f.col_start(jp); k <= f.col_end(jp); ++k) {
    const int64_t r = f.ind(k, 1);
    f.ind(k, 1) = 0;
    if (f.iw(r, 1) == 0) {
      empty = r;
      return Step::dependent_rows;
    }
    link_first(f, kRows, r);
  }
  f.iw(jp, 2) = 0;
  for (int64_t k = f.row_start(ipp) + 1; k <= f.row_end(ipp); ++k) {
    const int64_t j = f.ind(k, 2);
    if (f.iw(j, 2) == 0) {
      empty = j;
      return Step::dependent_cols;
    }
    link_first(f, kCols, j);
  }
  return Step::ok;
}

// The pivot sequence, and the column file rebuilt in pivot order
// (each column's pivot row first).
void store_pivot_sequence(const Factors& f) {
  for (int64_t i = 1; i <= f.n; ++i) {
    f.iw(-f.iw(i, kRows.prev), 3) = i;
    f.iw(-f.iw(i, kCols.prev), 4) = i;
  }
  for (int64_t j = 1; j <= f.n; ++j) f.iw(j, 2) = 0;
  for (int64_t i = 1; i <= f.n; ++i)
    for (int64_t k = f.row_start(i); k <= f.row_end(i); ++k) f.iw(f.ind(k, 2), 2) += 1;
  int64_t end = 1;
  for (int64_t j = 1; j <= f.n; ++j) {
    end += f.iw(j, 2);
    f.ip(j, 2) = end;
  }
  LSOLVD.LCOL = end - 1;
  for (int64_t p = 1; p <= f.n; ++p) {
    const int64_t i = f.iw(p, 3);
    for (int64_t k = f.row_start(i); k <= f.row_end(i); ++k) {
      const int64_t j = f.ind(k, 2);
      f.ip(j, 2) -= 1;
      f.ind(f.ip(j, 2), 1) = i;
    }
  }
}

// The entries: drop small ones, check and count them, group them by rows
// and build the column file.  Returns 0 or the failure code.
double prepare(const Factors& f, int64_t ne, double& g) {
  LSOLVD_block& s = LSOLVD;
  s.LENU = ne;
  for (int64_t k = 1; k <= s.LENU;) {
    if (std::fabs(f.a(k)) <= s.SMLPIV) {
      f.a(k) = f.a(s.LENU);
      f.ind(k, 1) = f.ind(s.LENU, 1);
      f.ind(k, 2) = f.ind(s.LENU, 2);
      s.LENU -= 1;
      continue;
    }
    if (std::fabs(f.a(k)) > g) g = std::fabs(f.a(k));
    const int64_t i = f.ind(k, 1), j = f.ind(k, 2);
    if (i < 1 || i > f.n || j < 1 || j > f.n) {
      qor::la05::note("Element " + qor::fmt::I(k, 7) + " is in row " + qor::fmt::I(i, 5) +
                          " and column " + qor::fmt::I(j, 5),
                      "STD,OUT");
      closing_message();
      return qor::la05::kOutOfRange;
    }
    f.iw(i, 1) += 1;
    f.iw(j, 2) += 1;
    ++k;
  }
  s.LENL = 0;
  s.LROW = s.LCOL = s.LENU;
  s.NCP = 0;

  int64_t end = 1;
  for (int64_t i = 1; i <= f.n; ++i) {
    end += f.iw(i, 2);
    f.ip(i, 2) = end;
    const int which = f.iw(i, 1) == 0 ? 0 : (f.iw(i, 2) == 0 ? 1 : -1);
    if (which < 0) continue;
    qor::la05::note(std::string(kName[which]) + qor::fmt::I(i, 5) + " has no elements", "STD,OUT");
    closing_message();
    return qor::la05::kEmpty;
  }

  const int64_t zero = 0;
  MC20AD(&f.n, &s.LENU, f.a.data(), f.ind.col(2), f.ip.col(1), f.ind.col(1), &zero);

  for (int64_t i = f.n; i >= 1; --i) {
    for (int64_t k = f.row_start(i); k <= f.row_end(i); ++k) {
      const int64_t j = f.ind(k, 2);
      if (f.iw(j, 5) == i) {
        duplicate_box(i, j);
        return qor::la05::kDuplicate;
      }
      f.iw(j, 5) = i;
      f.ip(j, 2) -= 1;
      f.ind(f.ip(j, 2), 1) = i;
    }
  }
  return 0.0;
}

double factorise(Factors& f, int64_t ne, double upiv) {
  double g = 0.0;
  for (int64_t i = 1; i <= f.n; ++i) {
    f.w(i) = 0.0;
    for (int64_t c = 1; c <= 5; ++c) f.iw(i, c) = 0;
  }
  if (const double fail = prepare(f, ne, g); fail < 0.0) return fail;

  for (int64_t i = 1; i <= f.n; ++i) link_first(f, kRows, i);
  for (int64_t j = 1; j <= f.n; ++j) link_first(f, kCols, j);

  for (int64_t s = 1; s <= f.n; ++s) {
    int64_t ipp = 0, jp = 0, empty = 0;
    if (!find_pivot(f, upiv, ipp, jp)) {
      // No entry passes the threshold (not-a-number values): the rows left
      // are reported as dependent, led by the first row of the shortest list.
      for (int64_t n = 1; n <= f.n && empty == 0; ++n) empty = f.iw(n, kRows.head);
      dependent_message(f, s - 1, empty, true);
      return qor::la05::kDependent;
    }
    switch (pivot_step(f, s, ipp, jp, g, empty)) {
      case Step::ok:
        break;
      case Step::no_room:
        no_room_box(f.ia);
        return qor::la05::kNoRoom;
      case Step::dependent_rows:
        dependent_message(f, s, empty, true);
        return qor::la05::kDependent;
      case Step::dependent_cols:
        dependent_message(f, s, empty, false);
        return qor::la05::kDependent;
    }
  }
  store_pivot_sequence(f);
  return g;
}

}  // namespace

extern "C" QOR_API void LSOLVA(double* A05,         // in/out: entry values; the factors
                               int64_t* IND,        // in/out: (IA,2) entry rows, columns; files
                               const int64_t* NE05, const int64_t* IA, const int64_t* NQP,
                               int64_t* IP,         // out: (NQP,2) row and column starts
                               int64_t* IW05,       // out: (NQP,8) counts, pivot sequence, work
                               double* W05,         // work (NQP): zero on success
                               double* G,           // out: largest magnitude, or failure
                               double* UPIV)        // in/out: threshold, clamped to [2.3e-16, 1]
    noexcept {
  qor::guard(
      "LSOLVA",
      [&] {
        if (*UPIV > 1.0) *UPIV = 1.0;
        if (*UPIV < kMinPivotRatio) *UPIV = kMinPivotRatio;
        const int64_t n = *NQP, ia = *IA, ne = *NE05;
        if (n < 1) {
          *G = qor::la05::kNotPositive;
          qor::la05::note("N is not positive", "STD,OUT");
          closing_message();
          return;
        }
        if (ne > ia) {  // the entries handed in do not fit the storage
          *G = qor::la05::kNoRoom;
          no_room_box(ia);
          return;
        }
        // The entries are the caller's: a set held for these arrays is
        // given up, and the factorisation starts in them.
        qor::la05::release_held(A05, IND);
        Factors f(A05, IND, ia, n, IP, IW05, W05, std::max<int64_t>(n / 10, 20));
        *G = factorise(f, ne, *UPIV);
      },
      [&] {
        *G = qor::la05::kNoRoom;
        qor::msg::clear();
      });
}
