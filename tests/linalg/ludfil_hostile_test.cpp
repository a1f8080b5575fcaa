// LU data files written by someone else: the reproducers of hostile content
// and damaged copies of a valid file, sealed again by a writer who knows the
// layout, are a mismatch for LUDFIL, and a KEEP that was never validated is
// refused by every path of the factorisation and the solve.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "linalg/luafts_fixture.h"
#include "platform/sparse/lu_keep.h"
#include "platform/units.h"
#include "support/alloc_fail.h"

namespace {

namespace sp = qor::sparse;
using luafts_test::Arrays;
using luafts_test::kBasis;
using luafts_test::LuTest;

constexpr int64_t kLA = 100;

std::string hostile(const char* name) {
  return luafts_test::bytes_of(std::string(QOR_SOURCE_DIR) + "/tests/data/hostile/" + name);
}

// The count is the caller's and is never checked against the payload, so a record can claim more
// bytes than it holds. The same four bytes go before and after the payload: framed(eight, 9) gives
// 4 + 8 + 4 = 16 bytes whose two counts both say 9.
std::string framed(const std::string& payload, int32_t count) {
  std::string b(4, '\0');
  std::memcpy(b.data(), &count, 4);
  return b + payload + b;
}

// The record of an LU data file taken apart, to be damaged and sealed again
// the way a writer who knows the layout would: pattern hash, checksum and
// the hash of the entry slots made to match, the validated mark set or not.
struct SavedRecord {
  // The header of the record holds only n and la; ne is read out of KEEP by parse(). It splits irn
  // in two: rows in irn[0..ne-1] and columns in irn[ne..2*ne-1], counted from 0.
  int64_t n = 0, la = 0, ne = 0;
  std::vector<int64_t> keep, irn, list;
  std::vector<uint32_t> slots;             // the entry slots KEEP holds, empty when none
  std::vector<double> values;              // stands for A in the factor views

  static SavedRecord parse(const std::string& b) {
    // The words start at byte 4, after the leading count, and so are not aligned to 8; memcpy
    // reads them without a misaligned access.
    auto word = [&](size_t at) {
      int64_t v = 0;
      std::memcpy(&v, b.data() + at, 8);
      return v;
    };
    SavedRecord s;
    s.n = word(4);
    s.la = word(12);
    // The arrays begin at byte 36: 4 for the leading count, 8 each for n and la, and 16 bytes that
    // are skipped. KEEP, IRN and LIST follow in that order, and the shared offset runs on through
    // the three loops.
    size_t at = 36;
    for (int64_t k = 0; k < sp::keep_length(s.n); ++k, at += 8) s.keep.push_back(word(at));
    for (int64_t k = 0; k < s.la; ++k, at += 8) s.irn.push_back(word(at));
    for (int64_t k = 0; k < s.n; ++k, at += 8) s.list.push_back(word(at));
    s.ne = s.k().word(sp::kwNE);
    // The damage works on indices and counts, so zeros will do here; f() only needs storage of the
    // right length to point at.
    s.values.assign(s.la, 0.0);
    // The slots are unpacked into a plain vector so that one can be changed by its entry number.
    // Such a change reaches KEEP only when reseal() stores them again, while changes through k()
    // and f() land in keep and irn at once.
    if (const int64_t* w = sp::stored_slots(s.k(), s.ne))
      for (int64_t e = 0; e < s.ne; ++e) s.slots.push_back(sp::slot_at(w, e));
    return s;
  }
  std::string bytes() const {
    // The payload header is 32 bytes, the 36 of parse() less the leading count. Bytes 16 to 31
    // stay zero, as they are in a saved file; the test on damaged copies first checks that parse()
    // followed by bytes() gives back the same file.
    std::string payload(36 - 4, '\0');
    std::memcpy(payload.data(), &n, 8);
    std::memcpy(payload.data() + 8, &la, 8);
    for (const std::vector<int64_t>* v : {&keep, &irn, &list})
      payload.append(reinterpret_cast<const char*>(v->data()), 8 * v->size());
    return framed(payload, static_cast<int32_t>(payload.size()));
  }
  // The view is built anew on each call because it points into this object's own keep. Records are
  // copied before they are damaged, and a stored view would go on pointing into the record it was
  // copied from.
  sp::KeepView k() { return sp::KeepView{qor::Vec<int64_t>(keep.data()), n}; }
  // The counts are read from KEEP at the time of the call, so a damage that changes kwLnz, kwUnz
  // or kwOnz also moves what a later f() sees. Its index arrays lie in irn, which is why writing
  // through them changes the record.
  sp::FactorView f() {
    sp::KeepView kv = k();
    return sp::factor_view(n, ne, kv.word(sp::kwLnz), kv.word(sp::kwUnz), kv.word(sp::kwOnz),
                           qor::Vec<int64_t>(irn.data()), qor::Vec<double>(values.data()));
  }
  // Run this after the damage, or the seals describe the old content. The pattern hash and the
  // mark are written before the checksum is taken, so that it is computed over the KEEP that is to
  // be stored. That the result is a proper seal is shown by the test that reseals an undamaged
  // record and has it accepted.
  void reseal(bool marked) {
    sp::KeepView kv = k();
    kv.word(sp::kwPatternHash) = sp::pattern_hash(qor::Vec<const int64_t>(irn.data()), ne);
    if (marked)
      kv.word(sp::kwFlags) |= sp::kFlagChecked;
    else
      kv.word(sp::kwFlags) &= ~sp::kFlagChecked;
    kv.word(sp::kwChecksum) = static_cast<int64_t>(sp::keep_checksum(kv) >> 1);
    // A record that came without slots gets none here.
    if (!slots.empty()) sp::store_slots(kv, ne, slots);
  }
  // Block of the position of original row i (or column j), 1-based.
  int64_t block_of(int64_t index, bool column) {
    // The position is found by searching the permutation, with abs() because a negative sign only
    // marks a deficient row or column. The search has no bound, so the index must occur in the
    // permutation; use this on a valid record only.
    sp::KeepView kv = k();
    qor::Vec<int64_t> perm = column ? kv.colperm() : kv.rowperm(), b = kv.blocks();
    int64_t pos = 1;
    while (std::abs(perm(pos)) != index) ++pos;
    // b(s) is the first position of block s, so the block is the last one that starts at or before
    // pos. With starts 1, 3, 4, position 3 passes b(2) = 3, stops at b(3) = 4 and gives block 2.
    int64_t s = 1;
    while (b(s + 1) <= pos) ++s;
    return s;
  }
  bool has_triplet(int64_t i, int64_t j) const {
    for (int64_t e = 0; e < ne; ++e)
      if (irn[e] == i && irn[ne + e] == j) return true;
    return false;
  }
};

// A triplet moved to a row whose block lies below its column's block.
void move_below_the_blocks(SavedRecord& s) {
  // In a valid record no triplet has its row in a later block than its column. The search takes
  // the first triplet and row that break this, and skips a place already taken, since a duplicate
  // would be refused for another reason than the one under test.
  for (int64_t e = 0; e < s.ne; ++e)
    for (int64_t i = 1; i <= s.n; ++i)
      if (s.block_of(i, false) > s.block_of(s.irn[s.ne + e], true) &&
          !s.has_triplet(i, s.irn[s.ne + e])) {
        s.irn[e] = i;
        return;
      }
  FAIL() << "no place below the block diagonal";
}

// One way to spoil a valid record. The function changes the record only; the caller reseals it, so
// the content and not a stale hash is what has to be noticed.
struct Damage {
  const char* name;
  std::function<void(SavedRecord&)> apply;
};

const Damage kDamage[] = {
    {"row permutation repeats an index", [](SavedRecord& s) { s.k().rowperm()(2) = s.k().rowperm()(1); }},
    {"column permutation repeats an index",
     [](SavedRecord& s) { s.k().colperm()(3) = s.k().colperm()(1); }},
    {"deficient mark on the row side only", [](SavedRecord& s) { s.k().rowperm()(s.n) *= -1; }},
    {"deficient marks while the rank is full",
     [](SavedRecord& s) {
       // Both sides are marked alike, so the marks agree with each other and contradict only the
       // stored rank.
       s.k().rowperm()(s.n) *= -1;
       s.k().colperm()(s.n) *= -1;
     }},
    {"rank that the marks do not show", [](SavedRecord& s) { s.k().word(sp::kwNRank) = s.n - 1; }},
    {"structurally singular analysis in several blocks",
     [](SavedRecord& s) { s.k().word(sp::kwSRank) = s.n - 1; }},
    {"block starts out of order", [](SavedRecord& s) { s.k().blocks()(3) = s.k().blocks()(2); }},
    {"triplet row out of range", [](SavedRecord& s) { s.irn[0] = s.n + 1; }},
    {"triplet column 0", [](SavedRecord& s) { s.irn[s.ne] = 0; }},
    {"triplet below the block diagonal", move_below_the_blocks},
    {"triplet twice",
     [](SavedRecord& s) {
       // The last triplet becomes a copy of the first, row and column both, so ne stays as it was
       // and each index is still in range.
       s.irn[s.ne - 1] = s.irn[0];
       s.irn[2 * s.ne - 1] = s.irn[s.ne];
     }},
    {"negative count of dropped entries",
     [](SavedRecord& s) { s.k().word(sp::kwFlags) = sp::kFlagAnalysis + sp::kFlagFactors - 4 * 16; }},
    {"factor counts whose space wraps to the stored LA",
     [](SavedRecord& s) {
       // The new counts add up to the old total modulo 2^64: 2 * (2^63 - 2) is 2^64 - 4, and the
       // third count, sum + 4, brings it to 2^64 + sum. A check of the total alone would find the
       // stored space correct, so each count has to be bounded by itself.
       sp::KeepView k = s.k();
       const int64_t sum = k.word(sp::kwLnz) + k.word(sp::kwUnz) + k.word(sp::kwOnz);
       k.word(sp::kwLnz) = k.word(sp::kwUnz) = INT64_MAX - 1;
       k.word(sp::kwOnz) = sum + 4;
     }},
    {"factor space beyond LA",
     [](SavedRecord& s) {
       // The count and the recorded end grow by the same amount, so they do not contradict each
       // other; what is wrong is that the factors no longer fit in LA.
       s.k().word(sp::kwLnz) += s.la;
       s.k().word(sp::kwFactorEnd) += s.la;
     }},
    {"L row starts that end past the count", [](SavedRecord& s) { s.f().lptr(s.n + 1) += 1; }},
    {"L index at its own row",
     [](SavedRecord& s) {
       // Equal neighbouring row starts mean an empty row, so the loop stops at the first row of L
       // that has an entry. It ends because the test asserts a positive kwLnz beforehand. The
       // index written is the diagonal, where L's off-diagonal entries may not be.
       sp::FactorView f = s.f();
       int64_t i = 1;
       while (f.lptr(i + 1) == f.lptr(i)) ++i;
       f.lidx(f.lptr(i)) = i;
     }},
    {"U index outside its block",
     [](SavedRecord& s) {
       // As for L, the first row of U with an entry is looked up, which relies on the asserted
       // positive kwUnz.
       sp::FactorView f = s.f();
       int64_t i = 1;
       while (f.uptr(i + 1) == f.uptr(i)) ++i;
       f.uidx(f.uptr(i)) = s.n;  // i's block ends before n here
     }},
    {"off-diagonal row that is not the triplet's",
     [](SavedRecord& s) { s.f().oidx(1) = s.f().oidx(1) == 1 ? 2 : 1; }},
    {"entry slots exchanged", [](SavedRecord& s) { std::swap(s.slots[0], s.slots[1]); }},
    {"entry slot past the factors",
     [](SavedRecord& s) {
       // This is one more than n and the three factor counts together, the first slot number with
       // no place behind it. It goes into slots, not KEEP, and is packed by reseal().
       sp::KeepView k = s.k();
       s.slots[0] = static_cast<uint32_t>(s.n + k.word(sp::kwLnz) + k.word(sp::kwUnz) +
                                          k.word(sp::kwOnz) + 1);
     }},
};

// Fixture that calls the file routine, the factorisation and the solve directly on a set of
// arrays, so that a test can hand each of them a KEEP the others have not looked at.
class HostileLuFile : public LuTest {
 protected:
  // MODE 0 reads the file and 1 writes it. The status is 1 on success, -1 when the file could not
  // be opened or written, and -13 for a mismatch.
  int64_t ludfil(Arrays& a, int64_t mode) {
    LUDFIL(&a.nqp, &a.lkeep, &a.la, a.irn.data(), a.keep.data(), a.ibsav.data(), &mode,
           &a.lustat);
    return a.lustat;
  }
  // MA48BDI on the arrays; JOB goes in and out.
  static int64_t factor(Arrays& a, int64_t& job) {
    // JOB is passed by reference because the routine may change it: a 2 that is still 2 afterwards
    // means the fast path was kept. Callers in a loop pass a copy for that reason.
    MA48BDI(&a.nqp, &a.nqp, &a.ne, &job, &a.la, a.a48.data(), a.irn.data(), a.jcn.data(),
            a.keep.data(), a.cntl, a.icntl, a.w48.data(), a.iw48.data(), a.info, a.rinfo);
    return a.info[0];
  }
  // MA48CDI with refinement; INFO(1).
  static int64_t solve(Arrays& a, const std::vector<double>& b, bool trans, std::vector<double>& x) {
    x.assign(a.nqp, 0.0);
    double err[3] = {};
    int64_t inf[20] = {};
    const int64_t t = trans ? -1 : 0, job = 2;
    MA48CDI(&a.nqp, &a.nqp, &t, &job, &a.la, a.a48.data(), a.irn.data(), a.keep.data(), a.cntl,
            a.icntl, b.data(), x.data(), err, a.w48.data(), a.iw48.data(), inf);
    return inf[0];
  }
  // Largest |A x - b| over the triplets in the arrays (A^T with trans).
  static double residual(const Arrays& a, const std::vector<double>& b,
                         const std::vector<double>& x, bool trans) {
    // Starts from b and subtracts each triplet's contribution. The columns come from the second
    // half of IRN, not from JCN, so the result rests on the same pattern the factorisation used.
    std::vector<double> r(b);
    for (int64_t e = 0; e < a.ne; ++e) {
      int64_t i = a.irn[e] - 1, j = a.irn[a.ne + e] - 1;
      if (trans) std::swap(i, j);
      r[i] -= a.a48[e] * x[j];
    }
    double m = 0;
    for (double v : r) m = std::max(m, std::fabs(v));
    return m;
  }
  // A valid file of the two-equation basis, and its arrays after the save.
  // A valid file: the analysis path, then a fast refactorisation, which
  // records the entry slots, saves it.
  void save_valid(Arrays& a) {
    ASSERT_EQ(factorise(luafts_test::two_equations(), a, kBasis, true, 1, 0), 0);
    ASSERT_EQ(factorise(luafts_test::two_equations(), a, kBasis, false, 2, 1), 0);
    ASSERT_EQ(a.lustat, 1);
    // Views count KEEP words from 1 and the vector from 0, hence the - 1. Taking ne from KEEP
    // makes later calls of factor() and residual() use the count the file was saved with.
    a.ne = a.keep[sp::kwNE - 1];
  }
  // The good arrays with KEEP and IRN replaced by the damaged ones.
  static Arrays with(const Arrays& good, const SavedRecord& s) {
    // A48 stays that of the good arrays, so the matrix values are valid and only KEEP and IRN can
    // be the cause of a refusal.
    Arrays a = good;
    a.keep = s.keep;
    std::copy(s.irn.begin(), s.irn.end(), a.irn.begin());
    return a;
  }
};

const std::vector<double> kRhs = {1.0, -2.0, 0.5, 3.0};

TEST_F(HostileLuFile, ReproducersAreAMismatchAndNeverFactorised) {
  for (const char* name :
       {"lud_bigcount_min.plu", "lud_factor_space_overflow_min.plu", "lud_factor_count_wrap.plu",
        "lud_markowitz_min.plu", "lud_wrong_solve_normal_min.plu", "lud_dup_colperm_sealed.plu"}) {
    SCOPED_TRACE(name);
    write_bytes(lu_file(), hostile(name));
    reset_channels();
    Arrays a(4, kLA);
    EXPECT_EQ(ludfil(a, 0), -13);
    EXPECT_TRUE(has_text(kOut, "Sparsity pattern has changed."));
    EXPECT_FALSE(qor::io::is_open(kMcd));
    EXPECT_EQ(a.keep[sp::kwFlags - 1] & sp::kFlagChecked, 0) << "never marked validated";

    // A caller that goes on with what was read gets no factorisation and no solve.
    a.ne = std::clamp<int64_t>(a.keep[sp::kwNE - 1], 0, kLA / 2);
    for (int64_t e = 0; e < a.ne; ++e) a.a48[e] = 1.0 + static_cast<double>(e);
    // JOB 2 is the fast path and JOB 1 the other; neither may fall back on the other when KEEP is
    // refused.
    for (int64_t job : {2, 1}) {
      int64_t j = job;
      EXPECT_EQ(factor(a, j), -10) << "JOB " << job;
    }
    std::vector<double> x;
    EXPECT_EQ(solve(a, kRhs, false, x), -10);
  }
}

TEST_F(HostileLuFile, RecordCountBeyondTheFileIsRefusedBeforeAnyAllocation) {
  // After the leading count, 12 bytes of a framed 8-byte payload are left. A count of 8 needs 8 +
  // 4 = 12 and fits, 9 needs 13 and does not, and cutting the file to 12 bytes takes the trailing
  // count away.
  const std::string eight(8, '\x11');
  struct Row {
    const char* name;
    std::string file;
    bool refused;
  } rows[] = {
      {"2^31-1 bytes claimed by a 4-byte file", hostile("lud_bigcount_min.plu"), true},
      {"one byte more than the file holds", framed(eight, 9), true},
      {"the trailing count missing", framed(eight, 8).substr(0, 12), true},
      {"exactly the bytes left", framed(eight, 8), false},
      {"an empty record", framed("", 0), false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    write_bytes(lu_file(), r.file);
    ASSERT_EQ(qor::io::open(kMcd, {.name = lu_file(),
                                   .status = qor::io::Status::Old,
                                   .form = qor::io::Form::Unformatted}),
              0);
    qor::io::RecordReader rec;
    int st = 0;
    int64_t allocations = 0;
    {
      // The scope holds nothing but the read, as the test macros and the close may allocate too. A
      // count of 0 for a refused record shows that the length was checked before a buffer was
      // sized from it.
      qor::test::FailAllocation fail(1 << 20);  // counts, fails nothing this small
      st = rec.read(kMcd);
      allocations = fail.counted();
    }
    qor::io::close(kMcd);
    if (r.refused) {
      EXPECT_NE(st, 0);
      EXPECT_EQ(allocations, 0);
    } else {
      EXPECT_EQ(st, 0);
      EXPECT_EQ(rec.size(), static_cast<int64_t>(r.file.size()) - 8);
    }
  }
}

TEST_F(HostileLuFile, ResealedDamageOfAValidFileIsRefused) {
  Arrays good(4, kLA);
  save_valid(good);
  const std::string bytes = bytes_of(lu_file());
  const SavedRecord valid = SavedRecord::parse(bytes);
  ASSERT_EQ(valid.bytes(), bytes) << "the record is taken apart and put together faithfully";
  {
    // These conditions keep the damage list meaningful: it edits the start of block 3, looks for
    // the first nonempty row of L and of U, changes the first off-diagonal index and swaps two
    // slots. With an empty part an entry would miss its target or search without end.
    SavedRecord s = valid;
    sp::KeepView k = s.k();
    ASSERT_EQ(k.nblocks(), 3);
    ASSERT_TRUE(k.word(sp::kwLnz) > 0 && k.word(sp::kwUnz) > 0 && k.word(sp::kwOnz) > 0);
    ASSERT_EQ(static_cast<int64_t>(s.slots.size()), s.ne) << "the file holds entry slots";
  }

  for (const Damage& d : kDamage) {
    SCOPED_TRACE(d.name);
    // Through the file, carrying the validated mark.
    SavedRecord forged = valid;
    d.apply(forged);
    // The mark is set and the seals match, so LUDFIL can refuse the file only by examining the
    // content itself.
    forged.reseal(true);
    write_bytes(lu_file(), forged.bytes());
    Arrays a(4, kLA);
    EXPECT_EQ(ludfil(a, 0), -13);
    EXPECT_EQ(a.keep[sp::kwFlags - 1] & sp::kFlagChecked, 0) << "the mark is taken away";

    // Handed straight to the factorisation and the solve, without the mark.
    SavedRecord bare = valid;
    d.apply(bare);
    bare.reseal(false);
    for (int64_t job : {1, 2}) {
      // Fresh arrays for each JOB, since the factorisation writes to them and the second call must
      // not depend on the first.
      Arrays b = with(good, bare);
      int64_t j = job;
      EXPECT_EQ(factor(b, j), -10) << "JOB " << job;
      EXPECT_EQ(b.keep, bare.keep) << "KEEP left as it was";
    }
    Arrays c = with(good, bare);
    std::vector<double> x;
    EXPECT_EQ(solve(c, kRhs, false, x), -10);
    EXPECT_EQ(solve(c, kRhs, true, x), -10);
  }
}

TEST_F(HostileLuFile, ValidFileSealedAgainIsTakenAndSolvesTheBasis) {
  Arrays good(4, kLA);
  save_valid(good);
  const SavedRecord valid = SavedRecord::parse(bytes_of(lu_file()));
  std::vector<double> x0, y0;
  ASSERT_EQ(solve(good, kRhs, false, x0), 0);
  ASSERT_EQ(solve(good, kRhs, true, y0), 0);

  // Both variants must end with the same KEEP as the good arrays, which shows that the mark is set
  // by the validation and not merely carried over from the file.
  for (bool marked : {true, false}) {
    SCOPED_TRACE(marked ? "marked" : "without the mark");
    SavedRecord s = valid;
    s.reseal(marked);
    write_bytes(lu_file(), s.bytes());
    Arrays a(4, kLA);
    ASSERT_EQ(ludfil(a, 0), 1);
    EXPECT_EQ(a.keep, good.keep) << "read back and marked validated";
    EXPECT_EQ(a.irn, good.irn);

    // Without the file: the factorisation validates it and marks it itself.
    Arrays b = with(good, s);
    // The places after the first ne hold factor values. With 1e300 there, a factorisation or solve
    // that used an old value would spoil the solution, while the triplet values in front stay
    // intact.
    std::fill(b.a48.begin() + b.ne, b.a48.end(), 1e300);  // no factor values kept
    int64_t job = 2;
    ASSERT_EQ(factor(b, job), 0);
    EXPECT_EQ(job, 2) << "the fast path";
    EXPECT_EQ(b.keep, good.keep);
    std::vector<double> x, y;
    ASSERT_EQ(solve(b, kRhs, false, x), 0);
    ASSERT_EQ(solve(b, kRhs, true, y), 0);
    EXPECT_LT(residual(b, kRhs, x, false), 1e-12);
    EXPECT_LT(residual(b, kRhs, y, true), 1e-12);
    // Exact equality is meant: the same path on the same numbers has to give the same bits, on top
    // of the small residual.
    EXPECT_EQ(x, x0);
    EXPECT_EQ(y, y0);
  }
}

}  // namespace

namespace {

TEST_F(HostileLuFile, OutOfMemoryIsAFailureStatusAndTheNextCallWorks) {
  Arrays good(4, kLA);
  save_valid(good);
  const std::string saved = bytes_of(lu_file());
  for (int64_t mode : {0, 1}) {
    SCOPED_TRACE(mode == 0 ? "read" : "write");
    // Round k makes the k-th allocation inside LUDFIL fail, so each allocation gets its turn. The
    // first round in which nothing fired has passed the last of them; there the call must succeed,
    // and the loop ends.
    for (int64_t k = 1;; ++k) {
      SCOPED_TRACE(k);
      // Each round starts from the same state, a whole file for reading and none for writing,
      // whatever the round before left behind.
      std::filesystem::remove(lu_file());
      if (mode == 0) write_bytes(lu_file(), saved);
      Arrays a = mode == 0 ? Arrays(4, kLA) : good;
      int64_t st = 0;
      bool fired = false;
      {
        // The guard covers only the call under test; the results are copied out because the checks
        // below allocate as well.
        qor::test::FailAllocation fail(k);
        st = ludfil(a, mode);
        fired = fail.fired();
      }
      EXPECT_FALSE(qor::io::is_open(kMcd));
      if (!fired) {
        EXPECT_EQ(st, 1);
        break;
      }
      if (mode == 1) {
        EXPECT_EQ(st, -1);
        EXPECT_FALSE(exists(lu_file())) << "no partial file";
      } else {
        // The status depends on where the allocation failed, so both failure codes are accepted.
        EXPECT_TRUE(st == -1 || st == -13) << st;
        EXPECT_EQ(a.keep[sp::kwFlags - 1] & sp::kFlagChecked, 0) << "not marked validated";
      }
      // The same arrays are used again without repair, so a failed call must leave neither them
      // nor the unit in a state that blocks the next one.
      ASSERT_EQ(ludfil(a, mode), 1) << "the next call";
      if (mode == 0) {
        EXPECT_EQ(a.keep, good.keep);
      } else {
        EXPECT_EQ(bytes_of(lu_file()), saved);
      }
    }
  }
}

}  // namespace
