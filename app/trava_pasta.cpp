/*
 * Holds an exclusive, non-blocking flock on a folder opened as a directory until Libera or
 * destruction; Trava first drops any earlier lock and clears the busy flag and error, so each call
 * reports only its own outcome.
 */
#include "app/trava_pasta.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace ombrexa {

TTravaPasta::~TTravaPasta()
{
    Libera();
}

bool TTravaPasta::Trava(const QString &pasta)
{
    Libera();
    m_ocupada = false;
    m_erro.clear();
    // O_CLOEXEC: the restarted copy must not inherit the lock of the copy that starts it.
    const int fd = ::open(QFile::encodeName(pasta).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        m_erro = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Ocupada is set only when another holder has the lock; any other failure leaves it false
        // with just the error text.
        m_ocupada = errno == EWOULDBLOCK;
        m_erro = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void TTravaPasta::Libera()
{
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    // -1 means no lock held, so a second Libera, or the destructor's, does nothing.
    m_fd = -1;
}

} // namespace ombrexa
