/* QOR: values in the units of measure the host chose for display.
 *
 * A unit code packs a quantity and a unit: |code| = (quantity + 2048) * 256
 * + unit.  A positive code applies offsets (temperature scales), a negative
 * one factors only; code 0, or a code of quantity 0, converts nothing.  A
 * unit number names the unit a value is expressed in, 1 the quantity's base
 * unit.  The factors and offsets come from the host's unit-of-measure
 * service ZVKUOM_INQ_INFO_4A4 (value in the base unit = value * factor +
 * offset); an answer with a factor of 0, or a factor or offset that is not
 * finite, cannot be undone, and the value is then left as it is.
 */
#ifndef QOR_UOM_H
#define QOR_UOM_H

#include "qor_api.h"

QOR_EXTERN_C_BEGIN

/* VIN, expressed in unit number IUFROM of the quantity of ICODE, converted
 * into the unit packed in ICODE: VOUT (which may be VIN itself).  LABELS
 * (32 characters) receives the service's labels, blanks when nothing is
 * converted. */
QOR_API void QOR_CONVERT(const int64_t* ICODE, const double* VIN, double* VOUT, char* LABELS,
                         const int64_t* IUFROM, int64_t LABELS_len) QOR_NOEXCEPT;

/* Four values of one variable for display.  ISW 1: each value times FAC,
 * converted from unit number IUOMT into the unit of IUOM; the fourth is a
 * difference and converts without offset.  Any other ISW: O1..O4 are
 * V1..V4.  The outputs may be the inputs themselves. */
QOR_API void QOR_XSCVQL(const double* V1, const double* V2, const double* V3, const double* V4,
                        double* O1, double* O2, double* O3, double* O4, const double* FAC,
                        const int64_t* IUOM, const int64_t* ISW,
                        const int64_t* IUOMT) QOR_NOEXCEPT;

QOR_EXTERN_C_END

#endif
