#include "platform/core/memoria_processo.h"

#include <cstdlib> // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ombrexa {

void AjustaHeapDoProcesso()
{
#if defined(__GLIBC__)
    // Blocks up to 16 MB (the largest document the task accepts) come from the heap instead of a mapping of their
    // own; the top of the heap is given back only past 32 MB free, and it grows 4 MB at a time.
    mallopt(M_MMAP_THRESHOLD, 16 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TOP_PAD, 4 * 1024 * 1024);
#endif
}

} // namespace ombrexa
