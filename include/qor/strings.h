/* QOR: strings (declarations filled in as the routines are built). */
#ifndef QOR_STRINGS_H
#define QOR_STRINGS_H

#include "qor_api.h"

QOR_EXTERN_C_BEGIN

QOR_EXTERN_C_END

#endif
