// QOR_CONVERT: one value into the display unit of its unit code, through
// the host's unit-of-measure service.
//
// |code| = (quantity + 2048) * 256 + unit; a positive code applies offsets.
// The service gives, for a quantity and a unit number, the factor f and the
// offset o of "value in the base unit = value * f + o".  From the base unit
// (unit number 1): VOUT = (VIN - o) / f; from another unit number the value
// goes to the base unit first with that unit's (f, o).  Without offsets o is
// left out.  Code 0, or quantity 0, converts nothing.  An answer that cannot
// be undone (f = 0) or is not finite converts nothing either: the value is
// shown as it is rather than as an infinity or a NaN.
#include <cmath>
#include <cstdint>

#include "platform/ftext.h"
#include "qor/hostutil.h"
#include "qor/uom.h"

namespace {

constexpr int64_t kLabelLen = 32;  // four 8-character labels
constexpr int64_t kBaseUnit = 1;

struct UnitCode {
  int64_t quantity;
  int64_t unit;
  bool offsets;
};

UnitCode unpack(int64_t code) {
  const uint64_t magnitude = code < 0 ? 0 - static_cast<uint64_t>(code) : static_cast<uint64_t>(code);
  return {static_cast<int64_t>(magnitude / 256) - 2048, static_cast<int64_t>(magnitude % 256),
          code > 0};
}

// The service's (f, o) for a unit number of the quantity; false when the
// answer cannot be used.
bool ask(int64_t quantity, int64_t unit, double& f, double& o, qor::FixedText<kLabelLen>& labels) {
  ZVKUOM_INQ_INFO_4A4(&quantity, &unit, &f, &o, labels.c);
  return f != 0.0 && std::isfinite(f) && std::isfinite(o);
}

// `value` converted, or left as it is when an answer cannot be used.
double convert(const UnitCode& code, double value, int64_t from, qor::FixedText<kLabelLen>& labels) {
  double f = 1.0, o = 0.0;
  double base = value;
  if (from != kBaseUnit) {
    if (!ask(code.quantity, from, f, o, labels)) return value;
    base = code.offsets ? value * f + o : value * f;
  }
  if (!ask(code.quantity, code.unit, f, o, labels)) return value;
  return code.offsets ? (base - o) / f : base / f;
}

}  // namespace

extern "C" QOR_API void QOR_CONVERT(const int64_t* ICODE,  // the display unit's code
                                    const double* VIN,
                                    double* VOUT,          // out: may be VIN itself
                                    char* LABELS,          // out: the service's labels
                                    const int64_t* IUFROM,  // unit number of VIN
                                    int64_t LABELS_len) noexcept {
  const int64_t icode = *ICODE;
  const double vin = *VIN;
  qor::FixedText<kLabelLen> labels;
  const UnitCode code = unpack(icode);
  const double vout = (icode == 0 || code.quantity == 0) ? vin : convert(code, vin, *IUFROM, labels);
  qor::Text(LABELS, LABELS_len) = labels.cview();
  *VOUT = vout;
}
