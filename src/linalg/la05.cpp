// Operations on the storage of the LA05-type factors shared by LSOLVA, LSOLVB
// and LSOLVC: the reset to the identity and the QP's counts, compression of
// the row and the column file, the row and column list edits, the
// elimination step, and the messages written on a unit.
#include "linalg/la05.h"

#include <algorithm>
#include <cmath>

#include "common/data_blocks.h"
#include "platform/ftext.h"
#include "platform/units.h"
#include "qor/symbols.h"
#include "runtime/message.h"

namespace qor::la05 {

bool reset_identity(double* a05, int64_t* ind05, int64_t ia, int64_t nqp, int64_t* ip05,
                    int64_t* iw05, double& g) noexcept {
  // The held set is given up before the room test, so a refused reset still loses factors that had
  // moved there. On success the loop overwrites the mark in IND(1,1) with 1, and the arrays count
  // as the caller's own again.
  release_held(a05, ind05);
  if (ia < nqp) {
    g = kNoRoom;
    return false;
  }
  const Vec<double> a(a05);
  const Mat<int64_t> ind(ind05, ia), ip(ip05, nqp), iw(iw05, nqp);
  for (int64_t i = 1; i <= nqp; ++i) {
    a(i) = 1.0;
    ind(i, 1) = ind(i, 2) = i;
    ip(i, 1) = ip(i, 2) = i;
    iw(i, 1) = iw(i, 2) = 1;
    iw(i, 3) = iw(i, 4) = i;
  }
  LSOLVD.LENL = 0;
  LSOLVD.LENU = LSOLVD.LROW = LSOLVD.LCOL = nqp;
  LSOLVD.NCP = 0;
  // With LENL 0 and LENU nqp, this is the same measure that count_replacement takes.
  QORLUW.LUMAX = std::max(QORLUW.LUMAX, nqp);
  g = 1.0;
  return true;
}

void begin_qp() noexcept {
  LSOLVD.SMLPIV = kQpSmallPivot;
  const CText out = lit("OUT");
  LSOLVD.LP = QOR_INT(out.data(), out.len());
  QPCNTS.NRIG = 0;
  QORLUW.LUMAX = 0;
}

void count_replacement() noexcept {
  QPCNTS.NRIG += 1;
  QORLUW.LUMAX = std::max(QORLUW.LUMAX, LSOLVD.LENL + LSOLVD.LENU);
}

void compress_file(double* values, int64_t* index, int64_t* start, int64_t n, int64_t* count,
                   int64_t& last) noexcept {
  const Vec<double> a(values);
  const Vec<int64_t> idx(index), st(start), cnt(count);
  LSOLVD.NCP += 1;
  // Mark the last position of every non-empty entry with -j, keeping the
  // index found there in the count word.
  for (int64_t j = 1; j <= n; ++j) {
    // An empty list is skipped and keeps its old start, which can then lie inside another list or
    // past the end; add_to_col therefore tests the position before using it.
    if (cnt(j) <= 0) continue;
    const int64_t k = st(j) + cnt(j) - 1;
    cnt(j) = idx(k);
    idx(k) = -j;
  }
  int64_t kn = 0, s = 0;
  // One sweep packs in file order, and kn never passes k, so no unread entry is overwritten.
  // Example: list 2 holds 9 at position 1, list 1 holds 7, 8 at positions 4 and 5. The marks are
  // -2 and -1; the sweep leaves 9, 7, 8, with list 2 at 1, list 1 at 2 and last = 3.
  for (int64_t k = 1; k <= last; ++k) {
    if (idx(k) == 0) continue;
    ++kn;
    if (values != nullptr) a(kn) = a(k);
    if (idx(k) < 0) {
      const int64_t j = -idx(k);
      idx(k) = cnt(j);
      st(j) = s + 1;
      cnt(j) = kn - s;
      s = kn;
    }
    idx(kn) = idx(k);
  }
  last = kn;
}

// The File refers to LROW itself, so setting file.last changes the common block.
File row_file(const Factors& f) noexcept { return {true, f.ip.col(1), f.iw.col(1), LSOLVD.LROW, 0}; }

File col_file(const Factors& f) noexcept { return {false, f.ip.col(2), f.iw.col(2), LSOLVD.LCOL, 1}; }

void compress_rows(const Factors& f) noexcept {
  const File file = row_file(f);
  compress_file(file.values(f), file.index(f), file.start, f.n, file.count, file.last);
}

void compress_cols(const Factors& f) noexcept {
  const File file = col_file(f);
  compress_file(file.values(f), file.index(f), file.start, f.n, file.count, file.last);
}

int64_t move_to_end(Factors& f, const File& file, int64_t j) {
  const LSOLVD_block& s = LSOLVD;
  const Vec<int64_t> st(file.start), cnt(file.count);
  const int64_t len = cnt(j);
  const int64_t need = len + file.reserve;
  if (file.last + s.LENL + need >= f.ia) {
    if (f.may_compress() && s.LENU + s.LENL + need < f.ia)
      compress_file(file.values(f), file.index(f), file.start, f.n, file.count, file.last);
    else if (!grow(f, file.last + s.LENL + need + 1))
      return 0;
  }
  // The test above judges by LENU, but the column file can hold more: eliminate lowers LENU while
  // row ir stays listed in the pivot column. The room is therefore checked again with the real
  // end.
  if (file.last + s.LENL + len + 1 > f.ia && !grow(f, file.last + s.LENL + need + 1)) return 0;
  // The views are taken only now because growing points f at new arrays. The start is read after
  // compression for the same reason.
  const Vec<double> a(file.values(f));
  const Vec<int64_t> idx(file.index(f));
  const int64_t from = st(j), to = file.last + 1;
  for (int64_t t = 0; t < len; ++t) {
    if (a) a(to + t) = a(from + t);
    idx(to + t) = idx(from + t);
    idx(from + t) = 0;
  }
  st(j) = to;
  cnt(j) = len + 1;
  file.last = to + len;
  return to + len;
}

int64_t find_in_row(const Factors& f, int64_t i, int64_t j) noexcept {
  for (int64_t k = f.row_start(i); k <= f.row_end(i); ++k)
    if (f.ind(k, 2) == j) return k;
  return 0;
}

void swap_to_first(const Factors& f, int64_t i, int64_t k) noexcept {
  const int64_t k0 = f.row_start(i);
  if (k == k0) return;
  std::swap(f.a(k), f.a(k0));
  std::swap(f.ind(k, 2), f.ind(k0, 2));
}

void to_front_of_col(const Factors& f, int64_t j, int64_t row) noexcept {
  const int64_t k0 = f.col_start(j);
  for (int64_t k = k0; k <= f.col_end(j); ++k) {
    if (f.ind(k, 1) != row) continue;
    f.ind(k, 1) = f.ind(k0, 1);
    f.ind(k0, 1) = row;
    return;
  }
}

// Removing 4 from the list 4, 7, 9 leaves 9, 7 and a free position. A row that is not listed
// changes nothing.
void remove_from_col(const Factors& f, int64_t j, int64_t row) noexcept {
  const int64_t kl = f.col_end(j);
  for (int64_t k = f.col_start(j); k <= kl; ++k) {
    if (f.ind(k, 1) != row) continue;
    f.ind(k, 1) = f.ind(kl, 1);
    f.ind(kl, 1) = 0;
    f.iw(j, 2) -= 1;
    return;
  }
}

bool add_to_col(Factors& f, int64_t j, int64_t row) {
  LSOLVD_block& s = LSOLVD;
  const int64_t len = f.iw(j, 2);
  const int64_t q = f.col_start(j) + len;  // the position after the list
  // With LCOL = 12, a list of 3 starting at 10 gives q = 13 and extends the file. Inside the file
  // q is usable only if its index is 0; beyond LCOL, old contents mean nothing.
  const bool at_end = q == s.LCOL + 1 && s.LCOL + s.LENL < f.ia;
  if (at_end || (q >= 1 && q <= s.LCOL && f.ind(q, 1) == 0)) {
    f.ind(q, 1) = row;
    if (at_end) s.LCOL = q;
    if (len == 0) f.ip(j, 2) = q;
    f.iw(j, 2) = len + 1;
    return true;
  }
  const int64_t k = move_to_end(f, col_file(f), j);
  if (k == 0) return false;
  f.ind(k, 1) = row;
  return true;
}

bool eliminate(Factors& f, int64_t ipp, int64_t ir, double& g) {
  LSOLVD_block& s = LSOLVD;
  // Row ipp must have a nonzero first entry.
  const double am = -f.pivot(ir) / f.pivot(ipp);
  const int64_t nir = f.iw(ir, 1), npp = f.iw(ipp, 1);
  // The new row has at most nir + npp - 2 entries, so this room covers all fill-in. Compression
  // must come before kp and k0 are read, since it moves rows.
  if (s.LROW + nir + npp + s.LENL > f.ia) {
    if (f.may_compress() && s.LENU + nir + npp + s.LENL <= f.ia) compress_rows(f);
    if (s.LROW + nir + npp + s.LENL > f.ia && !grow(f, s.LROW + nir + npp + s.LENL))
      return false;
  }
  // Row ipp after its pivot, spread by column.
  const int64_t kp = f.row_start(ipp);
  // W must be zero on entry, as a nonzero word means a column of row ipp still to be handled.
  for (int64_t k = kp + 1; k <= kp + npp - 1; ++k) f.w(f.ind(k, 2)) = f.a(k);

  // Row ir rewritten at the end of the row file, its first entry left out.
  const int64_t k0 = f.row_start(ir);
  f.ind(k0, 2) = 0;
  f.ip(ir, 1) = s.LROW + 1;
  for (int64_t k = k0 + 1; k <= k0 + nir - 1; ++k) {
    const int64_t j = f.ind(k, 2);
    double v = f.a(k);
    f.ind(k, 2) = 0;
    if (f.w(j) != 0.0) {
      v += am * f.w(j);
      // Clearing the word leaves only fill-ins for the second pass. Example: ipp has 4, 6, 2 in
      // columns 1, 3, 5 and ir has 2, 3, 1 in columns 1, 3, 2. Then AM = -0.5, column 3 cancels,
      // column 2 keeps 1 and column 5 gains -1.
      f.w(j) = 0.0;
    }
    if (std::fabs(v) <= s.SMLPIV) {
      s.LENU -= 1;
      remove_from_col(f, j, ir);
      continue;
    }
    s.LROW += 1;
    f.a(s.LROW) = v;
    f.ind(s.LROW, 2) = j;
    if (std::fabs(v) > g) g = std::fabs(v);
  }
  // Fill-ins: the columns of row ipp that row ir did not have.
  for (int64_t k = kp + 1; k <= kp + npp - 1; ++k) {
    const int64_t j = f.ind(k, 2);
    if (f.w(j) == 0.0) continue;
    const double v = am * f.w(j);
    f.w(j) = 0.0;
    // A small fill-in needs no bookkeeping: it was not yet counted in LENU or listed for its
    // column.
    if (!(std::fabs(v) > s.SMLPIV)) continue;
    s.LROW += 1;
    f.a(s.LROW) = v;
    f.ind(s.LROW, 2) = j;
    s.LENU += 1;
    if (std::fabs(v) > g) g = std::fabs(v);
    // This may compress or enlarge the column file, but row positions stay, so kp and k remain
    // valid.
    if (!add_to_col(f, j, ir)) return false;
  }
  f.iw(ir, 1) = s.LROW + 1 - f.row_start(ir);

  // The multiplier, below the previous one.
  if (s.LENL + s.LCOL + 1 > f.ia) {
    if (f.may_compress()) compress_cols(f);
    if (s.LENL + s.LCOL + 1 > f.ia && !grow(f, s.LENL + s.LCOL + 1)) return false;
  }
  if (s.LENL + s.LROW + 1 > f.ia && !grow(f, s.LENL + s.LROW + 1)) return false;
  // Taken after any growth, which changes ia. With ia = 100 and LENL = 3 the multiplier goes to
  // 97.
  const int64_t k = f.ia - s.LENL;
  f.a(k) = am;
  f.ind(k, 1) = ipp;
  f.ind(k, 2) = ir;
  s.LENL += 1;
  s.LENU -= 1;
  return true;
}

void write_lines(int64_t unit, const std::vector<std::string>& lines) {
  for (const std::string& l : lines) {
    const CText t(l);
    qor::io::write_record(unit, t.sub(1, t.trimmed_len()));
  }
}

void note(std::string_view text, std::string_view channels, bool on_lp) {
  const std::string line = "     " + std::string(text);
  if (on_lp) write_lines(LSOLVD.LP, {std::string(), std::string(), line});
  msg::buffer_line(1).blank();
  msg::buffer_line(2).blank();
  msg::buffer_line(3) = CText(line);
  msg::send(CText(channels));
}

}  // namespace qor::la05
