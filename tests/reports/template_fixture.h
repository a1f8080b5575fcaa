// Fixture of the template report tests: every message channel on a file of
// its own (MessageChannels), a fresh current directory for the templates
// and the files they write, the scratch-unit pool 81 to 89 with a known
// platform code, and helpers to write a template, run QOR_PLTRPT and read
// back what arrived.
#ifndef QOR_TESTS_REPORTS_TEMPLATE_FIXTURE_H
#define QOR_TESTS_REPORTS_TEMPLATE_FIXTURE_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "qor/blocks.h"
#include "qor/reports.h"
#include "reports/reports_state.h"
#include "runtime/message_fixture.h"

namespace reports_test {

using Lines = std::vector<std::string>;

inline std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

class TemplateFixture : public qor_test::MessageChannels {
 protected:
  void SetUp() override {
    MessageChannels::SetUp();
    saved_ = Saved{QORIOU, QORCMP};
    QORCMP.MXCM = 12;  // the platform code of the channels is a known one
    int64_t* lun[] = {&QORIOU.LUN1, &QORIOU.LUN2, &QORIOU.LUN3, &QORIOU.LUN4, &QORIOU.LUN5,
                      &QORIOU.LUN6, &QORIOU.LUN7, &QORIOU.LUN8, &QORIOU.LUN9};
    for (int k = 0; k < 9; ++k) *lun[k] = 81 + k;
    pool_ = QORLUF;
    old_cwd_ = std::filesystem::current_path();
    std::string templ = (std::filesystem::temp_directory_path() / "qortmplXXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    cwd_ = templ;
    std::filesystem::current_path(cwd_);
    qor::reports::reset_state();
  }
  void TearDown() override {
    qor::reports::reset_state();
    std::filesystem::current_path(old_cwd_);
    std::error_code ec;
    std::filesystem::remove_all(cwd_, ec);
    QORIOU = saved_.iou;
    QORCMP = saved_.cmp;
    MessageChannels::TearDown();
  }

  static void file(const std::string& name, const Lines& lines) {
    std::ofstream out(name, std::ios::binary);
    for (const std::string& l : lines) out << l << '\n';
  }
  static std::string contents(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  static Lines lines_of(const std::string& name) {
    Lines out;
    std::ifstream in(name, std::ios::binary);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  // QOR_PLTRPT(name, stage); the stage afterwards.
  static int64_t run(const std::string& name, int64_t stage = 5) {
    QOR_PLTRPT(name.data(), &stage, static_cast<int64_t>(name.size()));
    return stage;
  }
  // The template PLANT.FMT run at the final report: the model report's records.
  Lines report_of(const Lines& tmpl, int64_t* stage = nullptr) {
    file("PLANT.FMT", tmpl);
    const int64_t st = run("PLANT");
    if (stage != nullptr) *stage = st;
    return records(kRpt);
  }
  // The records of a unit, right-trimmed.
  Lines trimmed_records(int64_t unit) const {
    Lines out;
    for (const std::string& r : records(unit)) out.push_back(rtrim(r));
    return out;
  }
  bool pool_returned() const {
    return std::equal(std::begin(QORLUF.LUNUSE), std::end(QORLUF.LUNUSE),
                      std::begin(pool_.LUNUSE));
  }
  // The lines of one of the runner's ERROR boxes, right-trimmed.
  static Lines box(const Lines& text) {
    Lines out = {"", "     +---------------------- ERROR ---------------------+", ""};
    for (const std::string& t : text) out.push_back("     " + t);
    out.push_back("");
    out.push_back("     +--------------------------------------------------+");
    return out;
  }
  static bool holds(const Lines& lines, const std::string& s) {
    return std::find(lines.begin(), lines.end(), s) != lines.end();
  }
  static bool contains(const Lines& all, const Lines& part) {
    return std::search(all.begin(), all.end(), part.begin(), part.end()) != all.end();
  }

  std::filesystem::path cwd_, old_cwd_;

 private:
  struct Saved {
    QORIOU_block iou;
    QORCMP_block cmp;
  } saved_{};
  QORLUF_block pool_{};
};

}  // namespace reports_test

#endif
