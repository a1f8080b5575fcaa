/* QOR: messages (declarations filled in as the routines are built). */
#ifndef QOR_MESSAGES_H
#define QOR_MESSAGES_H

#include "qor_api.h"

QOR_EXTERN_C_BEGIN

QOR_EXTERN_C_END

#endif
