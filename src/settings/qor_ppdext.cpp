// QOR_PPDEXT: the exchange of the problem-parameter fields with the host in
// external mode.  The library's own version takes its 34 arguments (the
// field words in file order, then the status) and does nothing; a host that
// runs in external mode supplies its own.
#include "qor/ppd.h"

extern "C" QOR_API void QOR_PPDEXT(void*, void*, void*, void*, void*, void*, void*, void*, void*,
                                   void*, void*, void*, void*, void*, void*, void*, void*, void*,
                                   void*, void*, void*, void*, void*, void*, void*, void*, void*,
                                   void*, void*, void*, void*, void*, void*, void*) noexcept {}
