// Definition of the version record: zero at load, texts blank.
#include "common/ibuild.h"

namespace {

constexpr QORVER_block blank_version() {
  QORVER_block b{};
  for (char& c : b.VERMON) c = ' ';
  b.VERLET[0] = ' ';
  return b;
}

}  // namespace

constinit QORVER_block QORVER = blank_version();
