// Initialisation (host mode, defaults, the settings file, once only), the
// creep setter by name, and the tidy-up of the two report files.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "host/host_fixture.h"
#include "platform/units.h"
#include "qor/host.h"
#include "qor/symbols.h"
#include "settings/settings_state.h"
#include "support/alloc_fail.h"

namespace {

using qor_test::HostTest;
using Lines = std::vector<std::string>;

class Initialisation : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    qor::settings::reset_settings_state();  // as in a fresh process
    enter_test_directory();
  }
  void TearDown() override {
    qor::settings::reset_settings_state();
    HostTest::TearDown();
  }
};

TEST_F(Initialisation, PutsTheLibraryIntoHostModeWithItsDefaults) {
  QOREXE.LEXEC = 0;
  QORPM3.MAXIT = 7;
  QORPM3.MP = 0;
  QORPM3.KM = 0;
  OPTBSM = OPTBSM_block{};
  OPTPBS.PBS = 0;
  QOR_ZVKINIT();
  EXPECT_EQ(QOR_INT("EXE", 3), 1);
  EXPECT_EQ(QOREXE.LEXEC, -1);
  EXPECT_EQ(OPTBSM.WORD[0], 60);
  EXPECT_EQ(OPTBSM.WORD[1], 75890689);
  EXPECT_EQ(QOR_INT("PBS", 3), 1);
  EXPECT_EQ(QORPM3.MAXIT, 50);
  // No qor.ini here: read as empty, it still sets the sizing copies.
  EXPECT_EQ(QORPM3.MP, 10);
  EXPECT_EQ(QORPM3.KM, 20);
}

TEST_F(Initialisation, ReadsTheSettingsFileOfTheCurrentDirectoryOnce) {
  write_file("qor.ini", "Maximum Iterations = 77\nQP Hessian Updates = 25\n");
  QOR_ZVKINIT();
  EXPECT_EQ(QORPM3.MAXIT, 77);
  EXPECT_EQ(QORPM3.KM, 25);

  // A second call changes nothing: settings changed in between stay, and
  // the file is not read again.
  QORPM3.MAXIT = 5;
  OPTBSM.WORD[0] = 1;
  OPTPBS.PBS = 10;
  write_file("qor.ini", "Maximum Iterations = 99\n");
  QOR_ZVKINIT();
  EXPECT_EQ(QORPM3.MAXIT, 5);
  EXPECT_EQ(OPTBSM.WORD[0], 1);
  EXPECT_EQ(OPTPBS.PBS, 10);
}

class CreepSetter : public HostTest {};

TEST_F(CreepSetter, CreepIterationsByName) {
  struct Case {
    std::string name;
    int64_t value, expect;
  };
  const Case cases[] = {
      {"  citr", 5, 5},
      {"CITRX", 6, 6},
      {"CIT", 7, 10},
      {"ITER", 8, 10},
      {"CITR", -3, -3},
      {"", 9, 10},
      {" C I T R", 4, 10},
      {std::string(90, ' ') + "CITR", 3, 3},
      {"Citr iterations of a long name" + std::string(80, 'x'), 2, 2},
  };
  for (const Case& c : cases) {
    OPTCRP.CITR = 10;
    QOR_IPARM(c.name.data(), &c.value, static_cast<int64_t>(c.name.size()));
    EXPECT_EQ(OPTCRP.CITR, c.expect) << '"' << c.name << '"';
  }
  EXPECT_TRUE(console().empty());
}

class Tidy : public HostTest {
 protected:
  static constexpr int64_t kFullUnit = 74;
  void TearDown() override {
    qor::io::close(kFullUnit);
    qor::io::close(kFullUnit + 1);
    HostTest::TearDown();
  }
  static void open_on(int64_t unit, const std::string& name) {
    qor::io::OpenSpec spec;
    spec.name = name;
    ASSERT_EQ(qor::io::open(unit, spec), 0) << name;
  }
  static std::string slurp(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

TEST_F(Tidy, BeforeAnySolveWritesNothing) {
  QORUNT.OUT = 70;
  QORUNT.ACT = 71;
  ASSERT_FALSE(qor::io::is_open(70));
  ASSERT_FALSE(qor::io::is_open(71));
  QOR_TIDY();
  EXPECT_TRUE(console().empty());
}

TEST_F(Tidy, ClosesBothReportsAndKeepsTheirFiles) {
  const std::string out = dir() + "testp.qzslv", act = dir() + "testp.qzact";
  open_on(kOut, out);
  open_on(kAct, act);
  qor::io::write_record(kOut, "solver report");
  qor::io::write_record(kAct, "active bounds");
  QOR_TIDY();
  EXPECT_FALSE(qor::io::is_open(kOut));
  EXPECT_FALSE(qor::io::is_open(kAct));
  EXPECT_EQ(slurp(out), "solver report\n");
  EXPECT_EQ(slurp(act), "active bounds\n");
  EXPECT_TRUE(console().empty());
}

// A report whose output cannot be written (a full device) is reported on
// the console, and the other report is closed all the same.
TEST_F(Tidy, AReportThatLostItsOutputIsNamed) {
  struct Case {
    bool out_full, act_full;
    Lines console;
  };
  const Case cases[] = {
      {true, false, {"Error closing EO Solver Report file"}},
      {false, true, {"Error closing QOR Active Bounds Report file"}},
      {true,
       true,
       {"Error closing EO Solver Report file", "Error closing QOR Active Bounds Report file"}},
  };
  for (const Case& c : cases) {
    const std::string act = dir() + "testp.qzact";
    QORUNT.OUT = c.out_full ? kFullUnit : kOut;
    QORUNT.ACT = c.act_full ? kFullUnit + 1 : kAct;
    open_on(QORUNT.OUT, c.out_full ? "/dev/full" : dir() + "testp.qzslv");
    open_on(QORUNT.ACT, c.act_full ? "/dev/full" : act);
    qor::io::write_record(QORUNT.OUT, "solver report");
    qor::io::write_record(QORUNT.ACT, "active bounds");
    QOR_TIDY();
    EXPECT_FALSE(qor::io::is_open(QORUNT.OUT));
    EXPECT_FALSE(qor::io::is_open(QORUNT.ACT));
    EXPECT_EQ(console(), c.console) << c.out_full << c.act_full;
    if (!c.act_full) {
      EXPECT_EQ(slurp(act), "active bounds\n");
    }
  }
}

// The sizing, the creep setter and the tidy-up take no memory of their own,
// which is why they need no boundary guard: a failure to allocate cannot
// arise in them.
TEST_F(HostTest, SizingCreepSetterAndTidyUpAllocateNothing) {
  int64_t n = 3, m = 2, nz = 5, liw = 0, lrw = 0, lcw = 0, value = 4;
  const int64_t unused = 0;
  const qor_test::Iparm iparm = qor_test::neutral_iparm();
  QORUNT.OUT = 70;
  QORUNT.ACT = 71;
  bool allocated[3];
  {
    qor::test::FailAllocation fail(1);
    QOR_ZVKSIZ(&n, &m, &nz, &unused, "TESTP", iparm.data(), &liw, &lrw, &lcw, 5);
    allocated[0] = fail.fired();
  }
  {
    qor::test::FailAllocation fail(1);
    QOR_IPARM("CITR", &value, 4);
    allocated[1] = fail.fired();
  }
  {
    qor::test::FailAllocation fail(1);
    QOR_TIDY();
    allocated[2] = fail.fired();
  }
  EXPECT_FALSE(allocated[0]) << "QOR_ZVKSIZ";
  EXPECT_FALSE(allocated[1]) << "QOR_IPARM";
  EXPECT_FALSE(allocated[2]) << "QOR_TIDY";
}

}  // namespace
