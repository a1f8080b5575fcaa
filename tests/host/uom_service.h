// A scripted unit-of-measure service for the host tests.
//
// This test program defines ZVKUOM_INQ_INFO_4A4 itself, as a host linking
// the library would, so the library's own service is not linked in (none of
// these tests uses it).  Unlike ours, this service may answer a factor of 0
// or a value that is not finite, as a host's might.  An entry not set
// answers factor 1, offset 0 and blank labels.
#ifndef QOR_TESTS_HOST_UOM_SERVICE_H
#define QOR_TESTS_HOST_UOM_SERVICE_H

#include <cstdint>
#include <string>

namespace qor_test::uom {

void set(int64_t quantity, int64_t unit, double factor, double offset, const std::string& labels);
void clear();
// Calls since the last clear().
int64_t calls();

// The unit code of a quantity and unit: (quantity + 2048) * 256 + unit,
// negative for factors only.
constexpr int64_t code(int64_t quantity, int64_t unit, bool offsets = true) {
  const int64_t c = (quantity + 2048) * 256 + unit;
  return offsets ? c : -c;
}

}  // namespace qor_test::uom

#endif
