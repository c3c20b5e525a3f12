#include "FolderSteps.h"

#include <QDebug>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

const int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Each level being removed holds a descriptor open and a frame on the stack:
// a tree deeper than any unpacked package (planted to exhaust either) is left.
const int kMaxRemoveDepth = 128;

StepHook& stepHook()
{
    static StepHook hook;
    return hook;
}

// Clears O_NONBLOCK once `fd` is known to be a regular file with one name;
// closes it and gives -1 for anything else.
int keepIfSingleRegular(int fd, bool singleName)
{
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (singleName && st.st_nlink > 1)
        || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

QString shown(const QString& shownAs, const QByteArray& name)
{
    return shownAs.isEmpty() ? QFile::decodeName(name) : shownAs;
}

bool removeTreeBelow(int dirFd, const QByteArray& name, const QString& shownAs, int depth);

// Removes every entry of the open folder `fd`, which lies `depth` levels
// below where the removal started.
bool emptyFolder(int fd, const QString& shownAs, int depth)
{
    // Removing entries needs write access to the folder, not to the files;
    // the folder is ours (opened without following a link), so it may be
    // given that access.
    struct stat self;
    if (::fstat(fd, &self) == 0 && (self.st_mode & (S_IWUSR | S_IXUSR)) != (S_IWUSR | S_IXUSR))
        ::fchmod(fd, (self.st_mode & 07777) | S_IWUSR | S_IXUSR);

    bool ok = true;
    const QList<QByteArray> names = entryNamesAt(fd);
    reachedStep("remove-level");
    for (const QByteArray& name : names) {
        const QString path = shownAs + QLatin1Char('/') + QFile::decodeName(name);
        struct stat st;
        if (::fstatat(fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                ok = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            if (!removeTreeBelow(fd, name, path, depth + 1))
                ok = false;
        } else if (::unlinkat(fd, name.constData(), 0) != 0 && errno != ENOENT) {
            qDebug() << "remove file" + path + " faild!";
            ok = false;
        }
    }
    return ok;
}

bool removeTreeBelow(int dirFd, const QByteArray& name, const QString& shownAs, int depth)
{
    const QString path = shown(shownAs, name);
    if (name.isEmpty() || name == "." || name == ".." || name.contains('/'))
        return false;
    if (depth > kMaxRemoveDepth) {
        qDebug() << "remove dir" + path + " faild! (too deep)";
        return false;
    }
    OwnedFd folder(::openat(dirFd, name.constData(), kFolderFlags));
    if (!folder.valid()) {
        if (errno == ENOENT)
            return true;
        // A file or a link (to a folder or not): removed as a name.
        if (errno == ENOTDIR || errno == ELOOP) {
            if (::unlinkat(dirFd, name.constData(), 0) == 0 || errno == ENOENT)
                return true;
            qDebug() << "remove file" + path + " faild!";
        } else {
            qDebug() << "remove dir" + path + " faild!";
        }
        return false;
    }
    bool ok = emptyFolder(folder.get(), path, depth);
    folder.reset();
    // A link or another folder put at the name meanwhile is not removed:
    // AT_REMOVEDIR refuses a link and a folder that is not empty.
    if (::unlinkat(dirFd, name.constData(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
        qDebug() << "remove dir" + path + " faild!";
        ok = false;
    }
    return ok;
}

} // namespace

void OwnedFd::reset(int fd)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

int duplicateFd(int fd)
{
    return fd < 0 ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

bool removeTreeAt(int dirFd, const QByteArray& name, const QString& shownAs)
{
    return removeTreeBelow(dirFd, name, shownAs, 0);
}

QList<QByteArray> entryNamesAt(int dirFd)
{
    QList<QByteArray> names;
    const int fd = duplicateFd(dirFd);
    if (fd < 0)
        return names;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return names;
    }
    // The duplicate shares the read position with `dirFd`.
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names << QByteArray(entry->d_name);
    }
    ::closedir(dir);
    return names;
}

int openRegularAt(int dirFd, const QByteArray& name)
{
    return keepIfSingleRegular(::openat(dirFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK),
                               false);
}

qint64 regularFileSizeAt(int dirFd, const QByteArray& name)
{
    struct stat st;
    if (::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return qint64(st.st_size);
}

bool FolderLock::tryLock(int dirFd, const QByteArray& name)
{
    unlock();
    OwnedFd dir(duplicateFd(dirFd));
    if (!dir.valid())
        return false;
    OwnedFd fd(keepIfSingleRegular(
        ::openat(dir.get(), name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666), true));
    if (!fd.valid() || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return false;
    m_dir = std::move(dir);
    m_name = name;
    m_fd = std::move(fd);
    return true;
}

void FolderLock::unlock()
{
    if (!m_fd.valid())
        return;
    // Removed while still held, so nobody takes the name's old file after us.
    ::unlinkat(m_dir.get(), m_name.constData(), 0);
    m_fd.reset();
    m_dir.reset();
    m_name.clear();
}

void setStepHook(StepHook hook)
{
    stepHook() = std::move(hook);
}

void reachedStep(const char* step)
{
    if (stepHook())
        stepHook()(step);
}

} // namespace Platform
