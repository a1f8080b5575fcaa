/* QOR: hostutil (declarations filled in as the routines are built). */
#ifndef QOR_HOSTUTIL_H
#define QOR_HOSTUTIL_H

#include "qor_api.h"

QOR_EXTERN_C_BEGIN

QOR_EXTERN_C_END

#endif
