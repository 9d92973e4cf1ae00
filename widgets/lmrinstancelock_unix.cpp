#include "lmrinstancelock.h"
#include "lmruserruntime.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// A lock on a file in the user's runtime folder. The kernel drops it when its holder ends, and
// close-on-exec keeps it out of the helpers and viewers the holder starts. Named shared memory would
// outlive a killed holder, and its keys, derived from inode numbers, can meet another program's.

struct LMRInstanceLock::Native
{
    int fd = -1;
};

LMRInstanceLock::LMRInstanceLock(const QString &key) : m_key(key), m_native(std::make_unique<Native>())
{
}

LMRInstanceLock::~LMRInstanceLock()
{
    release();
}

QString LMRInstanceLock::location(const QString &key)
{
    return lmrUserRuntimePath(key, QStringLiteral(".lock"));
}

LMRInstanceLock::Result LMRInstanceLock::acquire()
{
    if (isHeld())
        return Acquired;
    m_error.clear();
    const QString path = location(m_key);
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        m_error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return Failed;
    }
    // In the shared temporary folder another user may have made the file first and could hold its
    // lock to keep this program from starting: such a file is not this user's mark.
    struct stat status = {};
    if (::fstat(fd, &status) != 0 || status.st_uid != ::getuid()) {
        ::close(fd);
        m_error = QStringLiteral("%1: belongs to another user").arg(path);
        return Failed;
    }
    int locked;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return AlreadyHeld;
        m_error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
        return Failed;
    }
    m_native->fd = fd;
    return Acquired;
}

void LMRInstanceLock::release()
{
    // The file stays: removing it could let a copy starting now lock a file nobody else will see.
    if (m_native->fd >= 0) {
        ::close(m_native->fd);
        m_native->fd = -1;
    }
}

bool LMRInstanceLock::isHeld() const
{
    return m_native->fd >= 0;
}
