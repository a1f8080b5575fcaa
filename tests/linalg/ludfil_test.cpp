// The LU data file (LUDFIL, and its save from LUAFTS) and the matrix dumps.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "linalg/luafts_fixture.h"
#include "platform/sparse/lu_keep.h"
#include "support/named_pipe.h"

namespace {

using luafts_test::Arrays;
using luafts_test::kBasis;
using luafts_test::LuTest;
using luafts_test::Problem;

constexpr int64_t kLA = 100;
const std::string kPad(15, ' ');

// Reads a word at a byte offset; memcpy is needed because offsets such as 4, 12 and 36 are not
// multiples of 8.
int64_t word(const std::string& b, size_t at) {
  int64_t v = 0;
  std::memcpy(&v, b.data() + at, 8);
  return v;
}

// Fixture for the file's layout, its name and its messages. The expected message boxes are built
// here line by line, so a changed text or a missing blank line fails the comparison.
class LuFile : public LuTest {
 protected:
  // An analysed and factorised basis saved to the LU data file.
  void save_basis(Arrays& a) {
    ASSERT_EQ(factorise(luafts_test::two_equations(), a, kBasis, true, 1, 1), 0);
    ASSERT_EQ(a.lustat, 1);
  }
  int64_t ludfil(Arrays& a, int64_t mode) {
    LUDFIL(&a.nqp, &a.lkeep, &a.la, a.irn.data(), a.keep.data(), a.ibsav.data(), &mode,
           &a.lustat);
    return a.lustat;
  }
  std::vector<std::string> warning_box(const std::string& name) const {
    return trimmed({"",
            kPad + "+--------------------- WARNING --------------------+",
            "",
            kPad + "  Error reading LU decomposition data file",
            "",
            kPad + " " + name,
            "",
            kPad + "  Sparsity pattern has changed.  QOR will regenerate",
            kPad + "  the file.  Full decomposition must be done again.",
            "",
            kPad + "+--------------------------------------------------+"});
  }
  // The advice at the end depends on the direction: existence of the file for a read, disk space
  // for a write.
  std::vector<std::string> open_box(const std::string& name, bool read) const {
    return trimmed({"",
            kPad + "+---------------------- ERROR ---------------------+",
            "",
            kPad + "  Error return due to error opening LU decomposition",
            kPad + "  data file : " + name,
            "",
            read ? kPad + "  Action : Please check for the existence of this"
                 : kPad + "  Action : Please check available disk space to see",
            read ? kPad + "  file." : kPad + "  if it is adequate.",
            "",
            kPad + "+--------------------------------------------------+"});
  }
  // Trailing blanks are dropped because a name may be empty: the line for open_box("", false)
  // would otherwise end in "data file : " with a blank.
  static std::vector<std::string> trimmed(std::vector<std::string> v) {
    for (std::string& l : v) l = luafts_test::rtrim(l);
    return v;
  }
};

TEST_F(LuFile, SavedRecordHasTheLayoutAndTheLowerCaseName) {
  Arrays a(4, kLA);
  save_basis(a);
  EXPECT_TRUE(has_block(kStd, {"", "     LU factorization data saved."}));
  EXPECT_TRUE(has_block(kOut, {"", "     LU factorization data saved."}));

  const std::string b = bytes_of(lu_file());
  // With NQP = 4 KEEP has 47 words, so the payload is 32 + 8 * (47 + 100 + 4) = 1240 bytes, and
  // the file 1248 with the two 4-byte counts.
  const int64_t nqp = 4, lkeep = 10 * nqp + 7;
  const int64_t n = 32 + 8 * (lkeep + kLA + nqp);
  ASSERT_EQ(static_cast<int64_t>(b.size()), n + 8);
  int32_t head = 0, tail = 0;
  std::memcpy(&head, b.data(), 4);
  std::memcpy(&tail, b.data() + 4 + n, 4);
  EXPECT_EQ(head, n);
  EXPECT_EQ(tail, n);
  EXPECT_EQ(word(b, 4), nqp);
  EXPECT_EQ(word(b, 12), kLA);
  EXPECT_EQ(b.substr(20, 16), std::string(16, '\0'));
  // 36 is the leading count (4), the two sizes (16) and the zero bytes (16). The offset runs on
  // from one array to the next, which also proves that nothing lies between them.
  size_t at = 36;
  for (int64_t k = 0; k < lkeep; ++k, at += 8) ASSERT_EQ(word(b, at), a.keep[k]) << "KEEP " << k;
  for (int64_t k = 0; k < kLA; ++k, at += 8) ASSERT_EQ(word(b, at), a.irn[k]) << "IRN " << k;
  for (int64_t k = 0; k < nqp; ++k, at += 8) EXPECT_EQ(word(b, at), kBasis[k]) << "LIST " << k;

  // The problem path is lower-cased in place and keeps its text: no
  // extension is left behind it.
  const std::string path = work_.string() + "/case";
  EXPECT_EQ(problem_path().substr(0, path.size() + 6), path + std::string(6, ' '));
}

TEST_F(LuFile, ExtensionFollowsTheSolutionCase) {
  for (int64_t icase : {0, 1, 2, 3}) {
    SCOPED_TRACE(icase);
    // Set again in each pass because saving lower-cases the path in place.
    set_problem_path(work_.string() + "/CASE");
    QORCAS.ICASE = icase;
    Arrays a(4, kLA);
    save_basis(a);
    // Case 0 uses the extension plu and the other cases olu; the file with the opposite extension
    // must not appear.
    const std::string other = lu_file(icase == 0 ? "olu" : "plu");
    EXPECT_TRUE(exists(lu_file(icase == 0 ? "plu" : "olu")));
    EXPECT_FALSE(exists(other)) << "the two never mix";
    std::filesystem::remove(lu_file("plu"));
    std::filesystem::remove(lu_file("olu"));
  }
}

TEST_F(LuFile, ReadBackInAFreshStateRefactorisesByTheFastPath) {
  const Problem p = luafts_test::two_equations();
  Arrays a(4, kLA);
  save_basis(a);
  const std::string first = bytes_of(lu_file());
  const std::vector<double> rhs = {1.0, -2.0, 0.5, 3.0};
  const std::vector<double> x = a.solve(rhs, false), y = a.solve(rhs, true);

  // A fresh process: nothing kept from the first factorisation but the file.
  qor::linalg::reset_state();
  QORPRT.LUWUSE = 0;
  QORPRT.LUPRT = 1;
  Arrays b(4, kLA);
  // Junk in every array, so that what matches afterwards can only have come from the file. The
  // record carries KEEP, IRN and the basis list but neither JCN nor A, which the caller has to
  // supply again.
  std::fill(b.jcn.begin(), b.jcn.end(), 987654);
  std::fill(b.irn.begin(), b.irn.end(), -5);
  std::fill(b.keep.begin(), b.keep.end(), 3);
  std::fill(b.a48.begin(), b.a48.end(), 1e300);
  ASSERT_EQ(ludfil(b, 0), 1);
  EXPECT_EQ(b.keep, a.keep);
  EXPECT_EQ(b.irn, a.irn);
  EXPECT_EQ(b.ibsav, kBasis);

  // Written again from what was read: the same bytes.
  std::filesystem::remove(lu_file());
  ASSERT_EQ(ludfil(b, 1), 1);
  EXPECT_EQ(bytes_of(lu_file()), first);

  // LUDFIL has no argument for the triplet count; it comes back inside KEEP.
  b.ne = b.keep[qor::sparse::kwNE - 1];
  EXPECT_EQ(factorise(p, b, kBasis, false, 2), 0);
  EXPECT_EQ(b.lanal, 0) << "no analysis";
  EXPECT_FALSE(has_text(kOut, "Switching back"));
  EXPECT_TRUE(has_text(kOut, "Factorization Speed Mode                    =     Fast"));
  EXPECT_EQ(b.solve(rhs, false), x);
  EXPECT_EQ(b.solve(rhs, true), y);
}

TEST_F(LuFile, UnusableFilesAreAMismatch) {
  Arrays good(4, kLA);
  save_basis(good);
  const std::string bytes = bytes_of(lu_file());
  const int64_t n = static_cast<int64_t>(bytes.size()) - 8;

  struct Row {
    const char* name;
    std::string file;
    int64_t nqp, la, mode;
  };
  std::string foreign = bytes;  // the layout word of KEEP
  // Byte 36 is the first byte of KEEP, after the 4-byte count and the 32-byte header.
  foreign[36] ^= 0x55;
  std::string damaged = bytes;  // a row index of the triplets
  // KEEP has 47 words, so this is byte 36 + 376 = 412, the start of IRN. Flipping the lowest bit
  // turns a row 2 into 3, for example, which still looks like an index; the pattern no longer
  // agrees with what KEEP recorded.
  damaged[36 + 8 * 47] ^= 0x01;
  std::string longer = bytes;  // a record that claims one more word than it has
  // Only the leading count is raised, from 1240 to 1248; the data and the trailing count stay as
  // they were.
  const int32_t more = static_cast<int32_t>(n + 8);
  std::memcpy(longer.data(), &more, 4);
  const Row rows[] = {
      {"other order", bytes, 5, kLA, 0},
      {"other capacity", bytes, 4, kLA + 1, 0},
      {"truncated", bytes.substr(0, bytes.size() / 2), 4, kLA, 0},
      {"empty", "", 4, kLA, 0},
      {"bad record length", longer, 4, kLA, 0},
      {"foreign KEEP", foreign, 4, kLA, 0},
      {"damaged row index", damaged, 4, kLA, 0},
      {"mode 2", bytes, 4, kLA, 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    write_bytes(lu_file(), r.file);
    // Without this the output of the rows before would still be there, and the comparison of the
    // whole channel with a single box would fail.
    reset_channels();
    Arrays a(r.nqp, r.la);
    EXPECT_EQ(ludfil(a, r.mode), -13);
    EXPECT_EQ(lines(kOut), warning_box(lu_file()));
    EXPECT_TRUE(has_block(kStd, warning_box(lu_file())));
    EXPECT_FALSE(qor::io::is_open(kMcd)) << "the unit is closed";
  }
}

TEST_F(LuFile, MissingFileLeavesTheArrays) {
  Arrays a(4, kLA);
  // A value that is recognisable afterwards: the open fails before anything is read, so KEEP must
  // still be all 11.
  std::fill(a.keep.begin(), a.keep.end(), 11);
  EXPECT_EQ(ludfil(a, 0), -1);
  EXPECT_EQ(a.keep, std::vector<int64_t>(a.keep.size(), 11));
  EXPECT_EQ(lines(kOut), open_box(lu_file(), true));
  EXPECT_FALSE(qor::io::is_open(kMcd));
}

// A named pipe in the LU data file's place is a missing file.
TEST_F(LuFile, NamedPipeIsAMissingFile) {
  // Opening a pipe for reading normally waits for a writer, so a routine that simply opened it
  // could hang here instead of returning -1.
  qor::test::NamedPipe pipe(lu_file());
  Arrays a(4, kLA);
  EXPECT_EQ(ludfil(a, 0), -1);
  EXPECT_EQ(lines(kOut), open_box(lu_file(), true));
  EXPECT_FALSE(qor::io::is_open(kMcd));
}

TEST_F(LuFile, PathTooLongForTheNameIsAnOpenFailure) {
  // 76 characters and more leave no room for the extension in a file name
  // of 80; the path must keep its text.
  const std::string path = work_.string() + "/" + std::string(90 - work_.string().size(), 'P');
  set_problem_path(path);
  Arrays a(4, kLA);
  EXPECT_EQ(ludfil(a, 1), -1);
  EXPECT_EQ(lines(kOut), open_box("", false));
  std::string want = path;
  // Only the first 80 characters are lower-cased; the 11 after them must keep their case, and a
  // blank must still follow the text.
  for (size_t i = 0; i < 80; ++i) want[i] = static_cast<char>(std::tolower(want[i]));
  EXPECT_EQ(problem_path().substr(0, path.size() + 1), want + " ");
}

TEST_F(LuFile, FailedWriteRemovesThePartialFile) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // The device opens normally but fails each write as if the disk were full, so the failure comes
  // after the open. The link takes the place of the file: removing the partial file removes the
  // link and not the device.
  std::filesystem::create_symlink("/dev/full", lu_file());
  Arrays a(4, kLA);
  // The factorisation itself still succeeds; the failed save shows only in LUSTAT and in the
  // message.
  EXPECT_EQ(factorise(luafts_test::two_equations(), a, kBasis, true, 1, 1), 0);
  EXPECT_EQ(a.lustat, -1);
  EXPECT_TRUE(has_block(kOut, open_box(lu_file(), false)));
  EXPECT_FALSE(has_text(kOut, "LU factorization data saved."));
  EXPECT_FALSE(std::filesystem::is_symlink(lu_file()));
}

// ---- the matrix dumps ------------------------------------------------------------
// Triplets with 1.0, a negative value, 0 and 1e100.
Problem dump_problem() {
  Problem p;
  p.m = 2;
  // Row starts counted from 1: row 1 has entries 1 to 3 and row 2 has entry 4. The triplets are
  // therefore (1,1) = 1.0, (1,2) = -2.5, (1,3) = 0.0 and (2,2) = 1e100.
  p.jrow = {1, 4, 5};
  p.jcol = {1, 2, 3, 2};
  p.jac = {1.0, -2.5, 0.0, 1e100};
  return p;
}

std::string golden(const char* file) {
  return luafts_test::bytes_of(std::string(QOR_SOURCE_DIR) + "/tests/data/" + file);
}

TEST_F(LuFile, DumpsMatchTheGoldenFiles) {
  struct Row {
    int64_t kind;
    const char* file;
    const char* golden;
  };
  for (const Row& r : {Row{1, "CASE.MTX", "luafts_dump.mtx"}, Row{2, "CASE.MBX", "luafts_dump.mbx"}}) {
    SCOPED_TRACE(r.file);
    // LUDUMP selects the format, 1 for the MTX file and 2 for the MBX file; the dump is made
    // during the factorisation.
    QORPRT.LUDUMP = r.kind;
    Arrays a(3, 40);
    EXPECT_EQ(factorise(dump_problem(), a, {1, 2, -3}, true), 0);
    EXPECT_EQ(bytes_of((work_ / r.file).string()), golden(r.golden));
    EXPECT_FALSE(qor::io::is_open(kMcd));
  }
}

TEST_F(LuFile, DumpThatCannotBeOpenedIsReportedAndTheCallGoesOn) {
  // A directory with the dump's name makes the open fail even for a user whom file permissions
  // would not stop.
  std::filesystem::create_directory(work_ / "CASE.MTX");
  QORPRT.LUDUMP = 1;
  Arrays a(3, 40);
  EXPECT_EQ(factorise(dump_problem(), a, {1, 2, -3}, true), 0);
  EXPECT_EQ(a.info[0], 0);
  EXPECT_TRUE(has_block(kStd, {"==> Error in opening MTX file"}));
  EXPECT_TRUE(has_block(kOut, {"==> Error in opening MTX file"}));
  // The failed dump must not clear away what it found under that name.
  EXPECT_TRUE(std::filesystem::is_directory(work_ / "CASE.MTX"));
}

}  // namespace
