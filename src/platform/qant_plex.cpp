// QANT_PLEX: the host's work pool of 8-byte words, as our own host utility
// library defines it.  Empty (BASE null, no words) until the first request of
// ZVK_IMALLOC or ZVK_DMALLOC (zvk_malloc.cpp) makes the store.
#include "qor/hostutil.h"

extern "C" {
QOR_API QANT_PLEX_block QANT_PLEX = {nullptr, 0};
}
