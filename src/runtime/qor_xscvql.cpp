// QOR_XSCVQL: four values of one variable for display.
//
// With the switch on (ISW 1) each value is multiplied by the variable's
// factor and converted by QOR_CONVERT from the variable's unit number into
// its display unit; the fourth is a difference, so it converts without the
// offset (its code made negative).  With any other switch the values are
// copied unchanged.
#include <cstdint>

#include "platform/ftext.h"
#include "qor/uom.h"

extern "C" QOR_API void QOR_XSCVQL(const double* V1, const double* V2, const double* V3,
                                   const double* V4,
                                   double* O1, double* O2, double* O3, double* O4,  // out
                                   const double* FAC,    // the variable's factor
                                   const int64_t* IUOM,  // its display unit's code
                                   const int64_t* ISW,   // 1: convert
                                   const int64_t* IUOMT) noexcept {  // unit number of the values
  const double v[4] = {*V1, *V2, *V3, *V4};
  double o[4] = {v[0], v[1], v[2], v[3]};
  if (*ISW == 1) {
    const double fac = *FAC;
    const int64_t code = *IUOM, difference = code > 0 ? -code : code;
    qor::FixedText<32> labels;
    for (int k = 0; k < 4; ++k) {
      const double in = v[k] * fac;
      QOR_CONVERT(k < 3 ? &code : &difference, &in, &o[k], labels.c, IUOMT, labels.size());
    }
  }
  *O1 = o[0];
  *O2 = o[1];
  *O3 = o[2];
  *O4 = o[3];
}
