// The scripted unit-of-measure service of the host tests (uom_service.h).
#include "host/uom_service.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "qor/hostutil.h"

namespace qor_test::uom {

namespace {

struct Answer {
  double factor = 1.0;
  double offset = 0.0;
  std::string labels;
};

// Keyed by quantity, then unit. It lasts for the whole process, so entries stay until clear() or
// until set() replaces them.
std::map<std::pair<int64_t, int64_t>, Answer> g_answers;
int64_t g_calls = 0;

}  // namespace

void set(int64_t quantity, int64_t unit, double factor, double offset, const std::string& labels) {
  g_answers[{quantity, unit}] = Answer{factor, offset, labels};
}

void clear() {
  g_answers.clear();
  g_calls = 0;
}

int64_t calls() { return g_calls; }

}  // namespace qor_test::uom

extern "C" void ZVKUOM_INQ_INFO_4A4(const int64_t* IQTY, const int64_t* IUNIT, double* FACTOR,
                                    double* OFFSET, char* LABEL) noexcept {
  using qor_test::uom::g_answers;
  // Counted before the lookup, so an inquiry about an entry that was never set counts too.
  ++qor_test::uom::g_calls;
  static const qor_test::uom::Answer kIdentity;
  const auto it = g_answers.find({*IQTY, *IUNIT});
  const qor_test::uom::Answer& a = it != g_answers.end() ? it->second : kIdentity;
  *FACTOR = a.factor;
  *OFFSET = a.offset;
  // The label field is 32 characters, blank padded and without a terminating NUL. Longer text is
  // cut at 32, and empty labels leave it all blank.
  std::memset(LABEL, ' ', 32);
  std::memcpy(LABEL, a.labels.data(), std::min<size_t>(32, a.labels.size()));
}
