/* QOR: symbols (declarations filled in as the routines are built). */
#ifndef QOR_SYMBOLS_H
#define QOR_SYMBOLS_H

#include "qor_api.h"

QOR_EXTERN_C_BEGIN

QOR_EXTERN_C_END

#endif
