// Fixture of the host entry tests: the settings fixture (defaults set,
// channels on files, every settings block put back) plus the blocks the
// host entries write, the host interface's kept state at its load value,
// the neutral parameter arrays of a host (neutral_parameters.h), and the
// current directory moved to the test's own directory while a test runs.
#ifndef QOR_TESTS_HOST_HOST_FIXTURE_H
#define QOR_TESTS_HOST_HOST_FIXTURE_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "host/host_parameters.h"
#include "host/host_state.h"
#include "host/neutral_parameters.h"
#include "qor/blocks.h"
#include "settings/ppd_fixture.h"

namespace qor_test {

class HostTest : public SettingsTest {
 protected:
  void SetUp() override {
    saved_ = Saved{QORFLTR, OPTP13, QORPTR, OPTBSM, OPTPBS, QORSPR};
    qor::host::reset_host_state();
    SettingsTest::SetUp();
    original_cwd_ = std::filesystem::current_path();
  }
  void TearDown() override {
    std::filesystem::current_path(original_cwd_);
    SettingsTest::TearDown();
    qor::host::reset_host_state();
    QORFLTR = saved_.fltr;
    OPTP13 = saved_.p13;
    QORPTR = saved_.ptr;
    OPTBSM = saved_.bsm;
    OPTPBS = saved_.pbs;
    QORSPR = saved_.spr;
  }

  // Run in the test's directory (a fresh one, with no qor.ini in it).
  void enter_test_directory() { std::filesystem::current_path(dir()); }

  // Console records since the last call, trailing blanks dropped.
  std::vector<std::string> console() {
    std::vector<std::string> r = new_records(kStd);
    for (std::string& s : r)
      while (!s.empty() && s.back() == ' ') s.pop_back();
    return r;
  }

 private:
  struct Saved {
    QORFLTR_block fltr;
    OPTP13_block p13;
    QORPTR_block ptr;
    OPTBSM_block bsm;
    OPTPBS_block pbs;
    QORSPR_block spr;
  };
  Saved saved_{};
  std::filesystem::path original_cwd_;
};

}  // namespace qor_test

#endif
