// QOR_USSIZE: a routine a host may supply; the library carries a stopping
// version and never calls it, and it is not exported.
#ifndef QOR_HOST_QOR_USSIZE_H
#define QOR_HOST_QOR_USSIZE_H

extern "C" void QOR_USSIZE(void) noexcept;

#endif
