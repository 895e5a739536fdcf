#include "platform/core/memoria_processo.h"

#include <QByteArray>

#include <cstdlib> // defines __GLIBC__ where the C library is glibc
#include <cstring>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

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

namespace ombrexa {

void ProibeDespejoDeMemoria()
{
    // The limit alone is ignored when the system pipes dumps to a collector; not dumpable covers that too (and keeps
    // other users' debuggers off the process).
    const rlimit semDespejo{0, 0};
    ::setrlimit(RLIMIT_CORE, &semDespejo);
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

QString RetiraDoAmbiente(const char *nome)
{
    const QByteArray prefixo = QByteArray(nome) + '=';
    char *entrada = nullptr;
    for (char **e = environ; e && *e; ++e)
        if (std::strncmp(*e, prefixo.constData(), static_cast<size_t>(prefixo.size())) == 0) {
            entrada = *e;
            break;
        }
    if (!entrada)
        return QString();
    const QString valor = QString::fromLocal8Bit(entrada + prefixo.size());
    ::unsetenv(nome);
    explicit_bzero(entrada, std::strlen(entrada));
    return valor;
}

} // namespace ombrexa
