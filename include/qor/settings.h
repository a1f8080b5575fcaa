/* QOR: settings (declarations filled in as the routines are built). */
#ifndef QOR_SETTINGS_H
#define QOR_SETTINGS_H

#include "qor_api.h"

QOR_EXTERN_C_BEGIN

/* Give every setting, unit number, name table and named constant its start
 * value.  Called once by QOR_ZVKINIT; a second call restores the same values
 * and leaves the per-case store, the title lines and the user symbols alone. */
QOR_API void QOR_SETDEF(void) QOR_NOEXCEPT;

QOR_EXTERN_C_END

#endif
