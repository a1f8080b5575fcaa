// Our host utility library: history bytes, shared report files, the
// interrupt poll, the unit-of-measure service, the work pool and the unit
// table.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "platform/host_services.h"
#include "platform/platform_state.h"
#include "platform/units.h"
#include "qor/hostutil.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps CR and NUL bytes as they are. A file that cannot be opened gives an empty
// string, the same as an empty file.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void spit(const fs::path& p, const std::string& s) {
  std::ofstream out(p, std::ios::binary);
  out << s;
}

// A fresh directory per test, removed afterwards.
class TempDir : public ::testing::Test {
 protected:
  // The directory name comes from the suite and test names, so a run that stopped early can leave
  // one behind. It is removed first so that old files cannot satisfy a check.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           (std::string("qor_hostutil_") + info->test_suite_name() + "_" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // Units belong to the process and outlive a test, so the ones used here are closed before
    // their files are deleted. A new test that uses another unit must add it to this list.
    for (int64_t u : {61, 62, 63}) qor::io::close(u);
    fs::remove_all(dir_);
  }
  std::string path(const char* leaf) const { return (dir_ / leaf).string(); }
  fs::path dir_;
};

// The length goes last, by value, as the hidden argument. Trailing blanks in name are counted in
// it, so the callee sees them.
void share_openew(const std::string& name, int64_t unit, int64_t* ierr) {
  ZVK_SHARE_OPENEW(name.data(), &unit, ierr, static_cast<int64_t>(name.size()));
}

}  // namespace

// ---------------------------------------------------------------- history

TEST(HostHistory, CaptureKeepsEveryByte) {
  struct Case {
    std::string text;
    int64_t len;  // hidden length passed
    std::string expect;
  };
  // The length alone decides how much is taken: the text with a NUL inside keeps all 4 bytes,
  // length 3 cuts "cut here" to "cut", and zero or a negative length adds nothing.
  const std::vector<Case> cases = {
      {"\n line one", 10, "\n line one"},
      {" progress\r", 10, " progress\r"},
      {" trailing   \n", 13, " trailing   \n"},
      {std::string("a\0b\n", 4), 4, std::string("a\0b\n", 4)},
      {"cut here", 3, "cut"},
      {"ignored", 0, ""},
      {"ignored", -5, ""},
  };
  for (const Case& c : cases) {
    std::string sink;
    qor::host::set_history_capture(&sink);
    ZVKHIS_WRITE(c.text.data(), c.len);
    // The capture holds a pointer to the local sink, so it is switched off before sink goes out of
    // scope.
    qor::host::set_history_capture(nullptr);
    EXPECT_EQ(sink, c.expect) << "length " << c.len;
  }
}

TEST(HostHistory, CaptureAppendsInOrder) {
  std::string sink;
  qor::host::set_history_capture(&sink);
  for (const char* t : {"\n+---+", "\n| a |", " 50%\r", " 100%\r", "\n+---+"})
    ZVKHIS_WRITE(t, static_cast<int64_t>(std::string(t).size()));
  qor::host::set_history_capture(nullptr);
  EXPECT_EQ(sink, "\n+---+\n| a | 50%\r 100%\r\n+---+");
}

TEST(HostHistory, ConsoleGetsTheBytesWithoutANewline) {
  ::testing::internal::CaptureStdout();
  ZVKHIS_WRITE("A\r", 2);
  ZVKHIS_WRITE("B\n", 2);
  ZVKHIS_WRITE("C", 1);
  const int64_t console = qor::io::kConsoleUnit;
  // The last text has no line end, so the flush is what asks for "C" to be written out.
  ZVK_FLUSH_UNIT(&console);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "A\rB\nC");
}

// ---------------------------------------------------------- shared files

using HostShareOpenew = TempDir;

TEST_F(HostShareOpenew, CreatesWithTrailingBlanksDropped) {
  // Starting at 99 shows that the call stores 0 itself; an ierr left alone would fail the check.
  int64_t ierr = 99;
  share_openew(path("report.qzslv") + "    ", 61, &ierr);
  EXPECT_EQ(ierr, 0);
  ASSERT_TRUE(qor::io::is_open(61));
  EXPECT_EQ(qor::io::form_of_unit(61), "FORMATTED");
  EXPECT_EQ(qor::io::access_of_unit(61), "SEQUENTIAL");
  EXPECT_EQ(qor::io::write_record(61, "first line"), 0);
  qor::io::close(61);
  EXPECT_EQ(slurp(path("report.qzslv")), "first line\n");
}

TEST_F(HostShareOpenew, EmptiesAnExistingFile) {
  spit(path("old.qzact"), "an earlier report\nof two lines\n");
  int64_t ierr = 99;
  share_openew(path("old.qzact"), 61, &ierr);
  EXPECT_EQ(ierr, 0);
  qor::io::close(61);
  EXPECT_EQ(slurp(path("old.qzact")), "");
}

TEST_F(HostShareOpenew, ReconnectsAConnectedUnit) {
  int64_t ierr = 99;
  share_openew(path("a.txt"), 61, &ierr);
  ASSERT_EQ(ierr, 0);
  qor::io::write_record(61, "to a");
  // Unit 61 is still connected to a.txt here. The open has to finish that file first, which is why
  // "to a" is expected there afterwards.
  share_openew(path("b.txt"), 61, &ierr);
  ASSERT_EQ(ierr, 0);
  qor::io::write_record(61, "to b");
  // The same file once more: emptied again.
  share_openew(path("b.txt"), 61, &ierr);
  ASSERT_EQ(ierr, 0);
  qor::io::write_record(61, "to b again");
  qor::io::close(61);
  EXPECT_EQ(slurp(path("a.txt")), "to a\n");
  EXPECT_EQ(slurp(path("b.txt")), "to b again\n");
}

TEST_F(HostShareOpenew, FailureLeavesTheUnitUnconnectedAndSaysSo) {
  struct Case {
    const char* what;
    std::string name;
    int64_t unit;
    bool connected_before;
  };
  // Each case must leave the unit unconnected. Where connected_before is set, the unit holds
  // held.txt first, so the failed open also has to end that older connection.
  const std::vector<Case> cases = {
      {"missing directory", path("no/such/dir/r.qzslv"), 62, false},
      {"missing directory, unit in use", path("no/such/dir/r.qzslv"), 62, true},
      {"a directory", dir_.string(), 62, false},
      {"blank name", "      ", 62, true},
      {"unit 0", path("zero.txt"), 0, false},
  };
  for (const Case& c : cases) {
    if (c.connected_before) {
      int64_t ierr = 99;
      share_openew(path("held.txt"), c.unit, &ierr);
      ASSERT_TRUE(qor::io::is_open(c.unit)) << c.what;
    }
    // Here ierr starts at the success value, so the failing call must store something else.
    int64_t ierr = 0;
    ::testing::internal::CaptureStderr();
    share_openew(c.name, c.unit, &ierr);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(ierr, 0) << c.what;
    EXPECT_FALSE(qor::io::is_open(c.unit)) << c.what;
    EXPECT_NE(err.find("ZVK_SHARE_OPENEW"), std::string::npos) << c.what;
    // Counting line ends holds the message to exactly one line per failure.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what << ": " << err;
  }
  // The bad unit number is refused without creating the named file.
  EXPECT_FALSE(fs::exists(path("zero.txt")));
}

TEST_F(HostShareOpenew, FlushWritesOutBeforeClose) {
  int64_t ierr = 99;
  share_openew(path("f.txt"), 63, &ierr);
  ASSERT_EQ(ierr, 0);
  qor::io::write_record(63, "pending");
  const int64_t unit = 63;
  ZVK_FLUSH_UNIT(&unit);
  // The unit is still open, so the record is visible to a second reader only if the flush passed
  // it on to the system.
  EXPECT_EQ(slurp(path("f.txt")), "pending\n");
  const int64_t unconnected = 64;
  ZVK_FLUSH_UNIT(&unconnected);  // nothing to do
  EXPECT_FALSE(qor::io::is_open(64));
}

// ------------------------------------------------------------ interrupts

TEST(HostInterrupt, ScriptedCodesComeOneAPoll) {
  // The queue of scripted codes is process state; the reset drops what an earlier test may have
  // left.
  qor::platform::reset_state();
  EXPECT_EQ(ZVKSIGNAL_CTRLC_PRESSED_F(), 0);
  for (int64_t code : {2, 3, -4, 0, 9}) qor::host::push_interrupt_code(code);
  std::vector<int64_t> got;
  // Five codes are queued and six polls made. The scripted 0 uses up a poll of its own, so 9 comes
  // fifth, and the sixth 0 means the queue is empty.
  for (int i = 0; i < 6; ++i) got.push_back(ZVKSIGNAL_CTRLC_PRESSED_F());
  EXPECT_EQ(got, (std::vector<int64_t>{2, 3, -4, 0, 9, 0}));
  qor::host::push_interrupt_code(2);
  qor::platform::reset_state();
  EXPECT_EQ(ZVKSIGNAL_CTRLC_PRESSED_F(), 0);
}

TEST(HostInterrupt, SigintIsReportedOnceAsAnAbort) {
  qor::platform::reset_state();
  ASSERT_TRUE(qor::host::install_interrupt_handler());
  ASSERT_TRUE(qor::host::install_interrupt_handler());  // a second call keeps the first
  // The scripted 3 is queued before the signal and is still reported after it: a real interrupt
  // goes ahead of the script.
  qor::host::push_interrupt_code(3);
  // raise returns after the handler has run, so the first poll below cannot come too early.
  std::raise(SIGINT);
  std::raise(SIGINT);  // two presses before a poll are one interrupt
  const int64_t first = ZVKSIGNAL_CTRLC_PRESSED_F();
  const int64_t second = ZVKSIGNAL_CTRLC_PRESSED_F();
  const int64_t third = ZVKSIGNAL_CTRLC_PRESSED_F();
  // The handler is process-wide. The three polls are already held in locals, so it can be removed
  // before they are judged.
  qor::host::remove_interrupt_handler();
  EXPECT_EQ(first, qor::host::kInterruptAbort);
  // The abort code must stay distinct from 2 and 3, which a poll can also return.
  EXPECT_NE(first, 2);
  EXPECT_NE(first, 3);
  EXPECT_EQ(second, 3);
  EXPECT_EQ(third, 0);
}

// -------------------------------------------------------- units of measure

TEST(HostUom, IdentityUnlessTheTableSaysOtherwise) {
  qor::platform::reset_state();
  EXPECT_TRUE(qor::host::set_uom_entry(4, 2, 5.0 / 9.0, 255.372222, "DEG F"));
  EXPECT_TRUE(qor::host::set_uom_entry(9, 1, 1e5, 0.0, std::string(40, 'L')));
  // A factor of zero or infinity is refused and leaves no entry, so the inquiry for 4/3 below gets
  // the identity.
  EXPECT_FALSE(qor::host::set_uom_entry(4, 3, 0.0, 0.0, "ZERO"));
  EXPECT_FALSE(qor::host::set_uom_entry(4, 4, std::numeric_limits<double>::infinity(), 0.0, "INF"));

  struct Case {
    int64_t qty, unit;
    double factor, offset;
    std::string label;
  };
  // Labels are fixed at 32 characters: "DEG F" gets 27 blanks, and the 40 letters are cut to 32. A
  // pair without an entry gives factor 1, offset 0 and a blank label.
  const std::vector<Case> cases = {
      {4, 2, 5.0 / 9.0, 255.372222, "DEG F" + std::string(27, ' ')},
      {9, 1, 1e5, 0.0, std::string(32, 'L')},
      {4, 1, 1.0, 0.0, std::string(32, ' ')},  // same quantity, other unit
      {4, 3, 1.0, 0.0, std::string(32, ' ')},  // refused entry
      {0, 0, 1.0, 0.0, std::string(32, ' ')},
      {-7, 12345, 1.0, 0.0, std::string(32, ' ')},
  };
  for (const Case& c : cases) {
    // The -1 values show that the inquiry stores its results even for a pair the table does not
    // hold.
    double factor = -1.0, offset = -1.0;
    // One byte more than the label needs, as a guard against a write past 32.
    char label[33];
    std::fill(std::begin(label), std::end(label), 'x');
    ZVKUOM_INQ_INFO_4A4(&c.qty, &c.unit, &factor, &offset, label);
    EXPECT_EQ(factor, c.factor) << c.qty << "/" << c.unit;
    EXPECT_EQ(offset, c.offset) << c.qty << "/" << c.unit;
    EXPECT_EQ(std::string(label, 32), c.label) << c.qty << "/" << c.unit;
    EXPECT_EQ(label[32], 'x') << "wrote past the label";
  }
  qor::platform::reset_state();
  // The same 4/2 pair that had an entry before the reset now reads as the identity.
  const int64_t qty = 4, unit = 2;
  double factor = 0.0, offset = 1.0;
  char label[32];
  ZVKUOM_INQ_INFO_4A4(&qty, &unit, &factor, &offset, label);
  EXPECT_EQ(factor, 1.0);
  EXPECT_EQ(offset, 0.0);
}

// --------------------------------------------------------------- the pool

namespace {

int64_t imalloc(int64_t n) { return ZVK_IMALLOC(&n); }
int64_t dmalloc(int64_t n) { return ZVK_DMALLOC(&n); }
// The plain int64_t signature also lets ifree and dfree be stored as function pointers in the
// table of wrong returns.
void ifree(int64_t k) { ZVK_IFREE(&k); }
void dfree(int64_t k) { ZVK_DFREE(&k); }

// Every pool test returns what it takes, so the pool is empty between tests.
class HostPool : public ::testing::Test {
 protected:
  // A fatal failure in SetUp skips the test body, so no offset is judged in a pool that still
  // holds another test's blocks.
  void SetUp() override { ASSERT_EQ(qor::host::plex_words_in_use(), 0); }
  void TearDown() override { EXPECT_EQ(qor::host::plex_words_in_use(), 0); }
};

}  // namespace

TEST_F(HostPool, IntegerAndRealBlocksAreSeparateAndZeroed) {
  const int64_t ne = 37, nqp = 11;
  // With these sizes the blocks are 2*37 + 7*11 + 1 = 152 integer words and 37 + 4*11 = 81 real
  // words.
  const int64_t ki = imalloc(2 * ne + 7 * nqp + 1);
  const int64_t kr = dmalloc(ne + 4 * nqp);
  const int64_t ni = 2 * ne + 7 * nqp + 1, nr = ne + 4 * nqp;
  // Word ranges ki+1..ki+ni and kr+1..kr+nr inside the pool, not overlapping.
  EXPECT_GE(ki, 0);
  EXPECT_GE(kr, 0);
  EXPECT_LE(ki + ni, QANT_PLEX.NWORDS);
  EXPECT_LE(kr + nr, QANT_PLEX.NWORDS);
  EXPECT_TRUE(ki + ni <= kr || kr + nr <= ki);

  // The views are formed after both requests because a request can make the pool grow. They count
  // from 1, so iw(1) is word ki + 1.
  auto iw = qor::host::plex_ints(ki);
  auto rw = qor::host::plex_reals(kr);
  for (int64_t i = 1; i <= ni; ++i) EXPECT_EQ(iw(i), 0);
  for (int64_t i = 1; i <= nr; ++i) EXPECT_EQ(rw(i), 0.0);
  // Both blocks are filled before either is checked, so a shared word would show up as a changed
  // value.
  for (int64_t i = 1; i <= ni; ++i) iw(i) = -i;
  for (int64_t i = 1; i <= nr; ++i) rw(i) = 0.5 * static_cast<double>(i);
  for (int64_t i = 1; i <= ni; ++i) ASSERT_EQ(iw(i), -i);
  for (int64_t i = 1; i <= nr; ++i) ASSERT_EQ(rw(i), 0.5 * static_cast<double>(i));
  ifree(ki);
  dfree(kr);
}

TEST_F(HostPool, FirstFitReusesAndMergesFreedBlocks) {
  const int64_t a = imalloc(10), b = dmalloc(10), c = imalloc(10);
  EXPECT_EQ(qor::host::plex_words_in_use(), 30);
  ifree(a);
  const int64_t a2 = imalloc(10);  // the hole a left, taken again
  EXPECT_EQ(a2, a);
  // Leaves a nonzero word in the hole, so that the zero check on the merged block below tests the
  // clearing.
  qor::host::plex_ints(a2)(1) = 7;
  ifree(a2);
  const int64_t e = imalloc(12);  // too big for the hole
  // The hole has 10 words and the request needs 12, so the block must lie behind a, b and c.
  EXPECT_TRUE(e >= a + 10 && e >= b + 10 && e >= c + 10);
  const int64_t f = imalloc(6);  // the first extent that holds it: the hole
  EXPECT_EQ(f, a);
  ifree(f);
  dfree(b);
  // Neither hole of 10 words holds 20; the request fits at the lower offset only if the two
  // neighbours were joined.
  const int64_t ab = dmalloc(20);  // a and b merged
  EXPECT_EQ(ab, std::min(a, b));
  EXPECT_EQ(qor::host::plex_reals(ab)(1), 0.0);  // handed out zeroed
  dfree(ab);
  ifree(c);
  ifree(e);
  // 10 + 10 + 10 + 12 = 42 words, so this lands at the lowest offset only when the four extents
  // have become one.
  const int64_t all = imalloc(42);  // everything merged back
  EXPECT_EQ(all, std::min({a, b, c}));
  ifree(all);
}

TEST_F(HostPool, GrowsAndKeepsTheWordsInUse) {
  const int64_t small = imalloc(4);
  auto iw = qor::host::plex_ints(small);
  for (int64_t i = 1; i <= 4; ++i) iw(i) = 1000 + i;
  const int64_t before = QANT_PLEX.NWORDS;
  // Three words more than the whole pool, so even an empty pool would have to grow.
  const int64_t n = before + 3;  // cannot fit in the pool as it stands
  const int64_t big = dmalloc(n);
  EXPECT_GT(QANT_PLEX.NWORDS, before);
  EXPECT_LE(big + n, QANT_PLEX.NWORDS);
  EXPECT_TRUE(small + 4 <= big || big + n <= small);
  auto rw = qor::host::plex_reals(big);  // formed after the last request
  rw(1) = 1.5;
  rw(n) = -2.5;  // the last word is inside the store
  EXPECT_EQ(rw(n), -2.5);
  // The view is taken again because growing may move the store; the offset small stays valid, a
  // view formed earlier need not. The values 1001 to 1004 must have been carried over.
  iw = qor::host::plex_ints(small);
  for (int64_t i = 1; i <= 4; ++i) EXPECT_EQ(iw(i), 1000 + i);
  dfree(big);
  ifree(small);
}

TEST_F(HostPool, EmptyRequestsGetTheirOwnOffsets) {
  // Zero and negative counts still get distinct offsets, so each can be returned on its own.
  const int64_t a = imalloc(0), b = imalloc(-3), c = dmalloc(0);
  EXPECT_NE(a, b);
  EXPECT_NE(a, c);
  EXPECT_NE(b, c);
  ifree(a);
  ifree(b);
  dfree(c);
}

TEST_F(HostPool, WrongReturnsAreRefused) {
  const int64_t ki = imalloc(8), kr = dmalloc(8);
  struct Case {
    const char* what;
    void (*release)(int64_t);
    int64_t k;
  };
  // A return must match both the kind of the block and its exact starting offset. A refused one
  // changes nothing: the two blocks of 8 keep the count at 16, and one line is reported.
  const std::vector<Case> cases = {
      {"integer block through ZVK_DFREE", dfree, ki},
      {"real block through ZVK_IFREE", ifree, kr},
      {"offset inside a block", ifree, ki + 1},
      {"offset never handed out", dfree, -1},
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    c.release(c.k);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(qor::host::plex_words_in_use(), 16) << c.what;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what;
  }
  ifree(ki);
  ::testing::internal::CaptureStderr();
  ifree(ki);  // a second return of the same block
  EXPECT_FALSE(::testing::internal::GetCapturedStderr().empty());
  EXPECT_EQ(qor::host::plex_words_in_use(), 8);
  // Getting the same offset again shows that the refused second return did not damage the free
  // space.
  EXPECT_EQ(imalloc(8), ki);  // the freed block is whole and reusable
  ifree(ki);
  dfree(kr);
}

// ------------------------------------------------------------ unit table

TEST(HostUnitTable, ErrorAndReportUnitsAreConnectedFromTheStart) {
  EXPECT_EQ(QANT_FLES.IUERR, qor::io::kLastResortUnit);
  EXPECT_EQ(QANT_FLES.IURPT, qor::io::kConsoleUnit);
  EXPECT_TRUE(qor::io::is_open(QANT_FLES.IUERR));
  EXPECT_TRUE(qor::io::is_open(QANT_FLES.IURPT));
}

// The dependency analysis gives no result, instead of ending the host, when
// its working store cannot be had: here a row analysis of one row whose
// transpose would need more rows than any store holds.
TEST(DependencyAnalysis, NoResultWhenTheStoreCannotBeHad) {
  // 2^61 words of 8 bytes would be 2^64 bytes, more than a 64-bit size can express.
  const int64_t nrows = 1, ncols = int64_t{1} << 61, ne = 0, nrank = 1, zero = 0;
  const int64_t rows = -1;  // analyse the rows
  // The outputs start at 7 and 5, values the failing call must replace: ngroups becomes -1,
  // start[0] 1 and iarr[0] 0.
  int64_t ngroups = 7, member[1] = {5}, start[2] = {5, 5}, iarr[1] = {5}, iwork[4] = {};
  double rwork[4] = {}, cntl[10] = {};
  int64_t icntl[20] = {};
  ZVANALYZEQN_ROWS_COLS(&nrows, &ncols, &ne, &nrank, &zero, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr, &ngroups, member, start, iarr, &zero, rwork,
                        iwork, cntl, icntl, &rows);
  EXPECT_EQ(ngroups, -1);
  EXPECT_EQ(start[0], 1);
  EXPECT_EQ(iarr[0], 0);
}
