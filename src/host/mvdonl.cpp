// MVDONL: the on-line hook of the model data.  It takes four arguments and
// reads none of them; a caller that passes more removes them itself, so any
// longer argument list is accepted too.
#include "qor/online.h"

extern "C" QOR_API void MVDONL(const void*, const void*, const void*, const void*) noexcept {}
