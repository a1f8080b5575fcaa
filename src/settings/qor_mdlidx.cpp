// QOR_MDLIDX, QOR_PLTIDX: a unit or a plant of the unit table found by name.
//
// QOR_MDLIDX compares the name as written (case counts, leading blanks kept)
// and then, when that finds nothing, left-trimmed and upper-cased.  It
// remembers its last hit for the process; the remembered position is used
// again only while it still lies in the current table and still holds the
// same name, so a new unit table never answers with a unit of the old one.
// QOR_PLTIDX compares the left-trimmed, upper-cased name with the plant
// table, which only a host fills.
#include <algorithm>
#include <cstdint>

#include "common/blocks.h"
#include "platform/ftext.h"
#include "qor/ppd.h"
#include "runtime/strings.h"

namespace {

constexpr int64_t kNameLen = 32;
using Key = qor::FixedText<kNameLen>;

// The remembered last hit: its name and position (-1: nothing found yet).
Key g_last_name;
int64_t g_last_pos = -1;

// Units and plants that may be searched: the counts limited to the tables.
int64_t unit_count() { return std::clamp<int64_t>(QORMDL.NMOD, 0, qor::NU); }
int64_t plant_count() { return std::clamp<int64_t>(QORMDL.NPLANT, 0, qor::kMaxPlants); }

qor::CText unit_name(int64_t i) { return qor::ctext_of(QORMDL.UNAME[i - 1]); }

// NAME left-trimmed, upper-cased outside quotes, cut to 32.
Key normalised(qor::CText name) {
  Key k;
  qor::ltrim(k.view(), name);
  qor::upper(k.view(), k.cview());
  return k;
}

// First position whose unit name equals key; remembers a hit.  0 when none.
int64_t search_units(const Key& key) {
  const int64_t n = unit_count();
  for (int64_t i = 1; i <= n; ++i) {
    if (qor::text_eq(unit_name(i), key.cview())) {
      g_last_name = key.cview();
      g_last_pos = i;
      return i;
    }
  }
  return 0;
}

int64_t answer(int64_t pos, int64_t mode) {
  if (pos < 1) return -1;
  return mode == 1 ? pos : QORMDL.MODIDX[pos - 1];
}

}  // namespace

extern "C" QOR_API int64_t QOR_MDLIDX(const char* NAME, const int64_t* MODE,
                                      int64_t NAME_len) noexcept {
  const qor::CText name(NAME, NAME_len);
  const int64_t mode = *MODE;

  // The first L characters of NAME, L its visible length, as a 32-character key.
  const Key key(name.sub(1, qor::strlen(name)));

  if (qor::text_eq(key.cview(), g_last_name.cview())) {
    if (g_last_pos == -1) return -1;  // the blank start name: nothing found yet
    if (g_last_pos <= unit_count() && qor::text_eq(unit_name(g_last_pos), key.cview()))
      return answer(g_last_pos, mode);
  }
  int64_t pos = search_units(key);
  if (pos == 0) pos = search_units(normalised(name));
  return answer(pos, mode);
}

extern "C" QOR_API void QOR_PLTIDX(const char* NAME, const int64_t* MODE,  // MODE: unused
                                   int64_t* IFIRST, int64_t* ILAST,        // out: unit range
                                   int64_t NAME_len) noexcept {
  (void)MODE;
  *IFIRST = 0;
  *ILAST = 0;
  const Key key = normalised(qor::CText(NAME, NAME_len));
  const int64_t n = plant_count();
  for (int64_t i = 1; i <= n; ++i) {
    if (qor::text_eq(qor::ctext_of(QORMDL.PLTNAM[i - 1]), key.cview())) {
      *IFIRST = QORMDL.PLTFST[i - 1];
      *ILAST = QORMDL.PLTLST[i - 1];
      return;
    }
  }
  *IFIRST = -1;
  *ILAST = -1;
}
