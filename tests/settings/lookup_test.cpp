// QOR_MDLIDX and QOR_PLTIDX: the two searches, the two answer modes, the
// plant table and the remembered last hit across a change of unit table.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "qor/ppd.h"
#include "settings/unit_lookup.h"

namespace {

template <size_t N>
void put(char (&member)[N], const std::string& s) {
  std::memset(member, ' ', N);
  std::memcpy(member, s.data(), std::min(N, s.size()));
}

class LookupTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = std::make_unique<QORMDL_block>(QORMDL); }
  void TearDown() override { QORMDL = *saved_; }

  // Units named in order; MODIDX a permutation so that the modes differ.
  static void units(const std::vector<std::string>& names) {
    QORMDL.NMOD = static_cast<int64_t>(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
      put(QORMDL.UNAME[i], names[i]);
      QORMDL.MODIDX[i] = 100 + static_cast<int64_t>(names.size() - i);
    }
  }
  static int64_t idx(const std::string& name, int64_t mode = 1) {
    return qor::settings::mdlidx(qor::CText(name), mode);
  }

 private:
  std::unique_ptr<QORMDL_block> saved_;
};

TEST_F(LookupTest, UnitByName) {
  units({"FEED", "Mixer"});
  struct Case { const char* name; int64_t mode; int64_t want; } cases[] = {
      {"FEED", 1, 1},   {"feed", 1, 1},   {"  FEED", 1, 1}, {"FEED    ", 1, 1},
      {"Mixer", 1, 2},  {"mixer", 1, -1}, {"MIXER", 1, -1}, {" Mixer", 1, -1},
      {"FEED", 2, 102}, {"Mixer", 0, 101}, {"nosuch", 2, -1}, {"", 1, -1},
      {"        ", 1, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(idx(c.name, c.mode), c.want) << '"' << c.name << "\" mode " << c.mode;
}

TEST_F(LookupTest, SameNameTwiceAnswersBothModes) {
  units({"A", "B", "C"});
  EXPECT_EQ(idx("C"), 3);
  EXPECT_EQ(idx("C"), 3);
  EXPECT_EQ(idx("C", 2), 101);
}

TEST_F(LookupTest, NameLongerThan32IsCut) {
  const std::string name32(32, 'U');
  units({"X", name32});
  EXPECT_EQ(idx(name32 + "TAIL"), 2);
}

// The remembered hit must not answer for a table it no longer describes.
TEST_F(LookupTest, RememberedHitFollowsNewTable) {
  struct Case { std::vector<std::string> before, after; int64_t want; } cases[] = {
      {{"MIX", "FEED"}, {"FEED", "MIX"}, 1},  // moved
      {{"MIX", "FEED"}, {"MIX"}, -1},         // position beyond the new NMOD
      {{"MIX", "FEED"}, {"MIX", "PUMP"}, -1}, // position now holds another unit
      {{"FEED"}, {"A", "B", "FEED"}, 3},
  };
  for (const auto& c : cases) {
    units(c.before);
    ASSERT_GT(idx("FEED"), 0);
    units(c.after);
    EXPECT_EQ(idx("FEED"), c.want) << c.after.size() << " units after";
  }
}

TEST_F(LookupTest, PlantRange) {
  int64_t first = 7, last = 7;
  const int64_t mode = 1;
  QORMDL.NPLANT = 0;
  QOR_PLTIDX("P1", &mode, &first, &last, 2);
  EXPECT_EQ(first, -1);
  EXPECT_EQ(last, -1);

  QORMDL.NPLANT = 2;
  put(QORMDL.PLTNAM[0], "P1");
  QORMDL.PLTFST[0] = 3;
  QORMDL.PLTLST[0] = 5;
  put(QORMDL.PLTNAM[1], "P2");
  QORMDL.PLTFST[1] = 6;
  QORMDL.PLTLST[1] = 9;
  struct Case { const char* name; int64_t first, last; } cases[] = {
      {" p1", 3, 5}, {"P2", 6, 9}, {"P3", -1, -1}, {"", -1, -1},
  };
  for (const auto& c : cases) {
    const auto r = qor::settings::pltidx(qor::CText(c.name), 2);
    EXPECT_EQ(r.first, c.first) << c.name;
    EXPECT_EQ(r.last, c.last) << c.name;
  }
}

// A plant count beyond the table is read as the full table, never past it.
TEST_F(LookupTest, PlantCountBeyondTable) {
  QORMDL.NPLANT = 100000;
  for (auto& n : QORMDL.PLTNAM) put(n, "");
  put(QORMDL.PLTNAM[qor::kMaxPlants - 1], "LAST");
  QORMDL.PLTFST[qor::kMaxPlants - 1] = 1;
  QORMDL.PLTLST[qor::kMaxPlants - 1] = 2;
  const auto r = qor::settings::pltidx(qor::CText("last"), 1);
  EXPECT_EQ(r.first, 1);
  EXPECT_EQ(r.last, 2);
  EXPECT_EQ(qor::settings::pltidx(qor::CText("NONE"), 1).first, -1);
}

}  // namespace
