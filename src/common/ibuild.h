// The version record shown in the banners.  Its members are packed: a
// 32-bit real followed by 8-byte integers and texts without padding.  The
// record is internal; QOR_VERSION fills it with the values below at each call.
#ifndef QOR_COMMON_IBUILD_H
#define QOR_COMMON_IBUILD_H

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct QORVER_block {
  float VERNUM;    // version number
  int64_t VERYR;   // year
  int64_t VERLVL;  // level
  char VERMON[3];  // month, e.g. "Jun"
  char VERLET[1];  // letter
  int64_t VERBLD;  // build number
};
#pragma pack(pop)
extern "C" QORVER_block QORVER;

static_assert(sizeof(QORVER_block) == 32);
static_assert(offsetof(QORVER_block, VERYR) == 4);
static_assert(offsetof(QORVER_block, VERMON) == 20);
static_assert(offsetof(QORVER_block, VERBLD) == 24);

namespace qor::build {
inline constexpr float kVersion = 3.5f;
inline constexpr int64_t kYear = 2000;
inline constexpr int64_t kLevel = 0;
inline constexpr char kMonth[] = "Jun";
inline constexpr char kLetter = ' ';
inline constexpr int64_t kBuild = 1438;
}  // namespace qor::build

#endif
