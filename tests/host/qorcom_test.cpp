// The user communications file: qor.msg in the current directory, read,
// deleted and applied once; a qor.msg that cannot be opened is left alone,
// and the delete never reaches another file.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "host/online_fixture.h"
#include "qor/online.h"
#include "support/armed_call.h"

namespace {

namespace fs = std::filesystem;

constexpr int64_t kRunning = 1;  // the SQP status word during an iteration

// The option words a command may change, and the status word.
struct Words {
  double qpitpa, accobj;
  int64_t icreep, citr, info;
  bool operator==(const Words&) const = default;
};
constexpr Words kBefore{5.0, 1e-6, 1, 10, kRunning};
constexpr Words kClosed{0.0, 1.0, 1, 10, kRunning};
constexpr Words kNoCreep{5.0, 1e-6, 0, 0, kRunning};
constexpr Words kAborted{5.0, 1e-6, 1, 10, 9};

std::ostream& operator<<(std::ostream& os, const Words& w) {
  return os << "{QPITPA " << w.qpitpa << ", ACCOBJ " << w.accobj << ", ICREEP " << w.icreep
            << ", CITR " << w.citr << ", INFO " << w.info << "}";
}

class Qorcom : public qor_test::OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    reset_words();
  }
  // The words as a solve has them before the command.
  void reset_words() {
    OPTQPC.QPITPA = kBefore.qpitpa;
    OPTCNV.ACCOBJ = kBefore.accobj;
    OPTCRP.ICREEP = kBefore.icreep;
    OPTCRP.CITR = kBefore.citr;
    info_ = kBefore.info;
  }
  int64_t qorcom() { return QORCOM(&info_); }
  Words now() const { return {OPTQPC.QPITPA, OPTCNV.ACCOBJ, OPTCRP.ICREEP, OPTCRP.CITR, info_}; }
  fs::path message_file() const { return in_cwd("qor.msg"); }
  void write_message_file(const std::string& content) { write_file("cwd/qor.msg", content); }

  // A file that unit MCD holds when QORCOM is called: it must survive.
  fs::path connect_mcd_to_victim() {
    write_file("victim.dat", "precious\n");
    const fs::path victim = path("victim.dat");
    qor::io::OpenSpec spec;
    const std::string name = victim.string();
    spec.name = name;
    EXPECT_EQ(qor::io::open(QORUNT.MCD, spec), 0);
    return victim;
  }

  int64_t info_ = 0;
};

TEST_F(Qorcom, TheFirstLineIsReadTheFileDeletedAndTheCommandApplied) {
  struct Case {
    const char* what;
    std::string content;
    int64_t result;
    Words after;
  } const cases[] = {
      {"CLOSE and more words: five characters compared", "CLOSE and more\n", 2, kClosed},
      {"close in lower case: no command", "close\n", 0, kBefore},
      {"ABORT after a blank: no command", " ABORT\n", 0, kBefore},
      {"NOCREEP directly followed by letters", "NOCREEPX\n", 3, kNoCreep},
      {"an empty file", "", 0, kBefore},
      {"ABORT", "ABORT\n", 1, kAborted},
      {"ABORT with no line end", "ABORT", 1, kAborted},
      {"ABORT in a line ending in CR LF", "ABORT\r\n", 1, kAborted},
      {"ABORTING: five characters compared", "ABORTING the run\n", 1, kAborted},
      {"NOCREE: seven characters needed", "NOCREE\n", 0, kBefore},
      {"CLOS: five characters needed", "CLOS\n", 0, kBefore},
      {"only the first line counts", "\nABORT\n", 0, kBefore},
      {"the first command found is the only one", "CLOSE\nNOCREEP\n", 2, kClosed},
      {"a blank line", "        \n", 0, kBefore},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    reset_words();
    write_message_file(k.content);
    EXPECT_EQ(qorcom(), k.result);
    EXPECT_EQ(now(), k.after);
    EXPECT_FALSE(fs::exists(message_file()));
    EXPECT_FALSE(qor::io::is_open(QORUNT.MCD));
    // Consumed: the command acts once.
    EXPECT_EQ(qorcom(), 0);
    EXPECT_EQ(now(), k.after);
  }
}

TEST_F(Qorcom, NoFileChangesNothing) {
  EXPECT_EQ(qorcom(), 0);
  EXPECT_EQ(now(), kBefore);
  EXPECT_FALSE(qor::io::is_open(QORUNT.MCD));
}

TEST_F(Qorcom, ADirectoryNamedQorMsgIsLeftAloneAndMcdKeepsItsFile) {
  fs::create_directory(message_file());
  write_file("cwd/qor.msg/ABORT", "ABORT\n");
  const fs::path victim = connect_mcd_to_victim();

  EXPECT_EQ(qorcom(), 0);
  EXPECT_EQ(now(), kBefore);
  EXPECT_TRUE(fs::is_directory(message_file()));
  EXPECT_TRUE(fs::exists(message_file() / "ABORT"));
  EXPECT_TRUE(fs::exists(victim));
  EXPECT_TRUE(qor::io::is_open(QORUNT.MCD));
}

TEST_F(Qorcom, AQorMsgThatCannotBeOpenedIsNotDeletedNorIsTheFileMcdHeld) {
  // qor.msg is held by another unit, so the open on MCD is refused while
  // MCD keeps the file it held: a close with delete would remove that file.
  write_message_file("ABORT\n");
  qor::io::OpenSpec spec;
  const std::string name = message_file().string();
  spec.name = name;
  spec.status = qor::io::Status::Old;
  ASSERT_EQ(qor::io::open(kAct, spec), 0);
  const fs::path victim = connect_mcd_to_victim();

  EXPECT_EQ(qorcom(), 0);
  EXPECT_EQ(now(), kBefore);
  EXPECT_TRUE(fs::exists(message_file()));
  EXPECT_TRUE(fs::exists(victim));
  qor::io::close(kAct);

  // Once it can be opened, the command acts.
  EXPECT_EQ(qorcom(), 1);
  EXPECT_EQ(now(), kAborted);
  EXPECT_FALSE(fs::exists(message_file()));
  EXPECT_TRUE(fs::exists(victim));
}

TEST_F(Qorcom, ANamedPipeIsLeftAloneWithoutWaitingForAWriter) {
  ASSERT_EQ(::mkfifo(message_file().c_str(), 0600), 0);
  EXPECT_EQ(qorcom(), 0);
  EXPECT_EQ(now(), kBefore);
  EXPECT_TRUE(fs::is_fifo(message_file()));
  EXPECT_FALSE(qor::io::is_open(QORUNT.MCD));
}

TEST_F(Qorcom, AQorMsgThatMayNotBeReadIsLeftAlone) {
  // Run by an unprivileged user (root reads any file), in a child: the file
  // may be written but not read, in a directory the child may write.
  write_message_file("ABORT\n");
  fs::permissions(message_file(), fs::perms::owner_write | fs::perms::group_write |
                                      fs::perms::others_write);
  fs::permissions(cwd(), fs::perms::all);
  int res[2];
  ASSERT_EQ(::pipe(res), 0);
  qor::io::flush_all();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(res[0]);
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    int64_t info = kRunning;
    const int64_t r = QORCOM(&info);
    const int64_t out[2] = {r, info};
    ::_exit(::write(res[1], out, sizeof out) == sizeof out ? 0 : 4);
  }
  ::close(res[1]);
  int64_t got[2] = {-1, -1};
  const ssize_t n = ::read(res[0], got, sizeof got);
  ::close(res[0]);
  int ws = 0;
  ::waitpid(pid, &ws, 0);
  ASSERT_TRUE(WIFEXITED(ws));
  ASSERT_EQ(WEXITSTATUS(ws), 0);
  ASSERT_EQ(n, static_cast<ssize_t>(sizeof got));
  EXPECT_EQ(got[0], 0);
  EXPECT_EQ(got[1], kRunning);
  EXPECT_TRUE(fs::exists(message_file()));
}

TEST_F(Qorcom, OutOfMemoryLeavesTheCommandForTheNextCall) {
  // Whichever allocation fails, the command either acted and the file is
  // gone, or nothing acted and the file is still there for the next
  // iteration; MCD is never left open.
  for (int64_t k = 1;; ++k) {
    reset_words();
    write_message_file("CLOSE\n");
    int64_t result = -1;
    const qor::test::Armed r = qor::test::run_armed(k, [&] { result = qorcom(); });
    if (!r.fired) {
      EXPECT_EQ(result, 2);
      break;
    }
    SCOPED_TRACE(k);
    const bool kept = fs::exists(message_file());
    EXPECT_FALSE(qor::io::is_open(QORUNT.MCD));
    if (result == 2) {
      EXPECT_EQ(now(), kClosed);
      EXPECT_FALSE(kept);
    } else {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(now(), kBefore);
      EXPECT_TRUE(kept);
      EXPECT_EQ(qorcom(), 2);  // the next call finds it
      EXPECT_EQ(now(), kClosed);
    }
  }
}

}  // namespace
