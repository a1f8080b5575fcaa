// The storage of the LA05-type sparse LU factors and the operations that the
// full factorisation (LSOLVA), the solves (LSOLVB) and the column
// replacement (LSOLVC) share.
//
// The caller owns every array; the state words live in the block LSOLVD.
// When a factorisation or a column replacement outgrows A05 and IND, the
// layer moves those two into storage of its own, longer, and goes on there
// (below, "Storage the layer holds"); IP, IW05 and W05 stay the caller's.
//   A05(IA)      values of the row file (front) and the multipliers (top)
//   IND(IA,2)    column 2: column numbers of the row file; column 1: row
//                numbers of the column file; both at the top: the two rows of
//                each multiplier
//   IP(NQP,2)    IP(i,1) start of row i in the row file, IP(j,2) start of
//                column j in the column file
//   IW05(NQP,k)  IW05(i,1) entries of row i, IW05(j,2) entries of column j,
//                IW05(p,3)/IW05(p,4) row and column of the p-th pivot
//   W05(NQP)     work vector
// The first entry of every row is its pivot, the first row listed for every
// column is its pivot row; a free position holds index 0.  The row and the
// column file grow from position 1 (LROW, LCOL their last positions), the
// lower part from IA down (LENL operations; operation k adds A05(k) times row
// IND(k,1) to row IND(k,2)).
#ifndef QOR_LINALG_LA05_H
#define QOR_LINALG_LA05_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/blk_lu.h"
#include "platform/views.h"

namespace qor::la05 {

// Failure codes of the status word G (it is not negative on success).
inline constexpr double kNotPositive = -1.0;  // order below 1
inline constexpr double kEmpty = -2.0;        // a row or a column without entries
inline constexpr double kOutOfRange = -3.0;   // an entry outside the matrix
inline constexpr double kDuplicate = -4.0;    // an entry given twice
inline constexpr double kDependent = -5.0;    // rows or columns dependent
inline constexpr double kSingular = -6.0;     // replacement makes the matrix singular
inline constexpr double kNoRoom = -7.0;       // the storage is too small

// Drop tolerance the QP solver sets at every call, and the threshold of its
// row interchanges.
inline constexpr double kQpSmallPivot = 1e-10;
inline constexpr double kQpPivotRatio = 0.1;

// Views of the arrays of one set of factors: the caller's, or for A05 and
// IND the storage the layer holds for them (a, ind and ia then name that,
// and follow it when it grows).
struct Factors {
  Vec<double> a;      // A05
  Mat<int64_t> ind;   // IND(IA,2)
  int64_t ia;         // length of A05 and of each column of IND
  int64_t n;          // NQP
  Mat<int64_t> ip;    // IP(NQP,2)
  Mat<int64_t> iw;    // IW05(NQP,k)
  Vec<double> w;      // W05(NQP)
  int64_t ncp_limit;  // compressions allowed in this call while NCP is below it
  // The caller's A05, IND and IA, which name the held storage.
  double* caller_a;
  int64_t* caller_ind;
  int64_t caller_ia;

  Factors(double* a05, int64_t* ind05, int64_t ia05, int64_t nqp, int64_t* ip05, int64_t* iw05,
          double* w05, int64_t limit = 0)
      : a(a05), ind(ind05, ia05), ia(ia05), n(nqp), ip(ip05, nqp), iw(iw05, nqp), w(w05),
        ncp_limit(limit), caller_a(a05), caller_ind(ind05), caller_ia(ia05) {}

  // Positions of row i in the row file, column j in the column file.
  int64_t row_start(int64_t i) const { return ip(i, 1); }
  int64_t row_end(int64_t i) const { return ip(i, 1) + iw(i, 1) - 1; }
  int64_t col_start(int64_t j) const { return ip(j, 2); }
  int64_t col_end(int64_t j) const { return ip(j, 2) + iw(j, 2) - 1; }
  // Value and column of the pivot (first entry) of row i.
  double& pivot(int64_t i) const { return a(ip(i, 1)); }
  int64_t pivot_col(int64_t i) const { return ind(ip(i, 1), 2); }
  bool may_compress() const { return LSOLVD.NCP < ncp_limit; }
};

// One of the two files of the storage, for the operations that treat both
// alike.  The row file moves values with its column numbers; the column
// file has row numbers only.  Its values and indices are looked up in the
// factors at each use, since the storage may move.
struct File {
  bool rows;        // the row file (values, IND(.,2)) or the column file (IND(.,1))
  int64_t* start;   // IP(.,1), IP(.,2)
  int64_t* count;   // IW05(.,1), IW05(.,2)
  int64_t& last;    // LROW, LCOL
  int64_t reserve;  // positions its room test keeps free beyond a moved list

  double* values(const Factors& f) const { return rows ? f.a.data() : nullptr; }
  int64_t* index(const Factors& f) const { return f.ind.col(rows ? 2 : 1); }
};
// The row file (reserve 0) and the column file (reserve 1) of the factors.
File row_file(const Factors& f) noexcept;
File col_file(const Factors& f) noexcept;

// ---- The reset and the QP's bookkeeping ------------------------------------

// Makes the factors the identity of order nqp (A05(i) = 1, IND(i,1) =
// IND(i,2) = IP(i,1) = IP(i,2) = i, IW05(i,1) = IW05(i,2) = 1, IW05(i,3) =
// IW05(i,4) = i; LENL 0, LENU = LROW = LCOL = nqp, NCP 0) and sets g to 1,
// the largest magnitude of its entries.  Storage shorter than the order
// (ia < nqp) is refused: nothing is written, g becomes -7 and the result is
// false.  IW05 has nqp rows.  LUMAX rises to nqp.
bool reset_identity(double* a05, int64_t* ind05, int64_t ia, int64_t nqp, int64_t* ip05,
                    int64_t* iw05, double& g) noexcept;

// What the QP solver sets at every call: SMLPIV = 1e-10, LP = the unit of
// the channel OUT, and the counts of the QP start (NRIG and LUMAX 0).
void begin_qp() noexcept;

// After a successful column replacement: NRIG + 1, and LUMAX the largest
// LENL + LENU seen.
void count_replacement() noexcept;

// ---- Storage operations ------------------------------------------------------

// Compression of one file (the body of LSOLVE): packs the entries of the
// n rows (columns) to the front, keeping their order, updates start and
// count, sets `last` to the new end and adds 1 to NCP.  `values` is moved
// with the indices when it is given (the row file).
void compress_file(double* values, int64_t* index, int64_t* start, int64_t n, int64_t* count,
                   int64_t& last) noexcept;
void compress_rows(const Factors& f) noexcept;
void compress_cols(const Factors& f) noexcept;

// Makes room for the files and the lower part to reach `length` positions
// together, where a compression cannot: false when they already may, true
// when the storage grew to at least that (see "Storage the layer holds");
// false when it cannot grow that far.  May throw std::bad_alloc, leaving
// the factors as they were.
bool grow(Factors& f, int64_t length);

// Moves list j of `file` to the end of the file with one position more, for
// an entry to be appended there, and returns that position; the caller
// stores the entry.  The list's old positions become free (index 0), its
// start, its count (+1) and the file's end follow.  When the list and the
// reserve would meet the lower part (last + LENL + length + reserve >= IA)
// the file is compressed first, if a compression is still allowed and
// LENU + LENL + length + reserve < IA; where that is not allowed or leaves
// too little room, the storage grows; 0: no room (-7), nothing moved.
int64_t move_to_end(Factors& f, const File& file, int64_t j);

// Position of the entry of column j in row i (0 when there is none).
int64_t find_in_row(const Factors& f, int64_t i, int64_t j) noexcept;
// Swap the entry at position k of row i (value and column) with the first.
void swap_to_first(const Factors& f, int64_t i, int64_t k) noexcept;
// Move `row` to the front of column j's list (it swaps with the first).
void to_front_of_col(const Factors& f, int64_t j, int64_t row) noexcept;
// Take `row` out of column j's list: the last row of the list takes its
// place, the last position is cleared and the count drops.
void remove_from_col(const Factors& f, int64_t j, int64_t row) noexcept;
// Add `row` to column j's list: in the free position after the list, or the
// list is moved to the end of the column file (compressing it first when
// needed).  false: no room (-7).
bool add_to_col(Factors& f, int64_t j, int64_t row);

// One elimination step: row ir := row ir + AM * row ipp with AM = -(first
// entry of ir) / (first entry of ipp), both first entries being in the pivot
// column.  Row ir is rewritten at the end of the row file without its first
// entry, small results dropped and fill-ins appended (g raised by every entry
// stored), the column lists follow; the multiplier (AM, ipp, ir) is stored
// below the previous one and LENU loses the entry eliminated.  Row ir stays
// in the pivot column's list.  Where a compression cannot make the room,
// the storage grows.  false: no room (-7).
bool eliminate(Factors& f, int64_t ipp, int64_t ir, double& g);

// ---- Storage the layer holds ---------------------------------------------------
// When the factors need more than the caller's IA and no compression makes
// the room, A05 and IND move into storage the layer holds (linalg_state.h)
// at least twice as long, at most held_limit() positions (3 GiB, 24 bytes
// each): the files keep their positions, the lower part moves to the new
// top, and the caller's IND(1,1) and IND(1,2) get a mark and the number of
// the set, so that every later call with the same A05, IND and IA finds
// it.  Beyond the limit the old failure stands (-7 and its messages); out
// of memory is -7 with the boundary guard's line.  A set is given up by the
// next reset or full factorisation in the same A05 and IND, by
// release_held(), and, past kHeldSets sets, oldest first; the factors of a
// caller whose set was given up are lost, and the calls refuse them as
// after a failure (held_lost).  The results do not depend on where the
// factors are stored.

inline constexpr int64_t kHeldSets = 4;
inline constexpr int64_t kHeldLimit = int64_t{1} << 27;

// The limit in force, and another for tests (0 or negative: kHeldLimit);
// returns the previous setting (0 for the default).
int64_t held_limit() noexcept;
int64_t set_held_limit(int64_t positions) noexcept;

// Where the factors named by the caller's arrays in f are: in them, in a
// held set (f is pointed at it), or lost.  Never allocates.
enum class Where { caller, held, lost };
Where attach_held(Factors& f) noexcept;
// The same for arrays viewed read-only.
Where held_where(const double* a05, const int64_t* ind05, int64_t ia) noexcept;
// The same for one file of the caller's arrays (LSOLVE, which has no IA):
// `values` is A05, `index` the file's index column of IND (column 2 for the
// row file, 1 for the column file); held: both now point into the set.  A
// row file whose set was given up is not recognised (caller).
Where held_file(double*& values, int64_t*& index, bool rows) noexcept;

// Gives up the set held for the caller's A05 and IND (any IA), if any.
void release_held(const double* a05, const int64_t* ind05) noexcept;
// Gives up every set (the end of a run, the layer's reset).
void release_all_held() noexcept;

// ---- Messages ----------------------------------------------------------------
// These compose their lines in memory and may throw std::bad_alloc; the
// entries that use them run through the boundary guard.

// Two empty lines and `text` from column 6 in the message buffer, sent to
// `channels`; with `on_lp` the same three lines are first written directly
// on the unit LP of LSOLVD.
void note(std::string_view text, std::string_view channels, bool on_lp = false);

// Lines written directly on a unit, each up to its last visible character.
void write_lines(int64_t unit, const std::vector<std::string>& lines);

}  // namespace qor::la05

#endif
