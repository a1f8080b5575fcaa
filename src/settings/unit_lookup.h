// C++ forms of the unit and plant lookup for callers inside the library (the
// settings reader's Active Models and Inactive Models lists).  Each forwards
// to the exported routine of the same name (qor/ppd.h).
#ifndef QOR_SETTINGS_UNIT_LOOKUP_H
#define QOR_SETTINGS_UNIT_LOOKUP_H

#include <cstdint>

#include "platform/ftext.h"
#include "qor/ppd.h"

namespace qor::settings {

// Position of the unit called name in the unit table (mode 1) or its unit
// number MODIDX (any other mode); -1 when no unit has that name.
inline int64_t mdlidx(CText name, int64_t mode) { return QOR_MDLIDX(name.data(), &mode, name.len()); }

// First and last unit of the plant called name; (-1, -1) when none has it.
struct UnitRange {
  int64_t first;
  int64_t last;
};
inline UnitRange pltidx(CText name, int64_t mode) {
  UnitRange r{0, 0};
  QOR_PLTIDX(name.data(), &mode, &r.first, &r.last, name.len());
  return r;
}

}  // namespace qor::settings

#endif
