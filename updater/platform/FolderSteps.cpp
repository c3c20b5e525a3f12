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

// A removal goes over its entry again while levels past the bound were moved
// up into it in the last pass: ceil(depth / kMaxRemoveDepth) passes for a
// chain. A tree that still grows after this many is being fed by someone.
const int kMaxRemovePasses = 4096;

// Moved-up levels are named ".deeper-<n>"; names taken are skipped.
const int kMoveUpAttempts = 16;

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

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// One removal: the entry's own folder (where levels past the bound go) and
// where its failures are told.
struct Removal
{
    int topFd = -1;
    QString topShown;
    const RemoveLog* log = nullptr;
    unsigned serial = 0;
    bool movedUp = false;

    // The debug line as it always was, and the log line with the reason.
    void fail(const char* what, const QString& path, const QString& why) const
    {
        qDebug() << QStringLiteral("remove %1").arg(QLatin1String(what)) + path + " faild!";
        if (log && *log)
            (*log)(QStringLiteral("clean-up: cannot remove the %1 %2: %3").arg(QLatin1String(what), path, why));
    }
};

bool removeTreeBelow(Removal& removal, int dirFd, const QByteArray& name, const QString& shownAs, int depth);

// Removes every entry of the open folder `fd`, which lies `depth` levels
// below where the removal started.
bool emptyFolder(Removal& removal, int fd, const QString& shownAs, int depth)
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
            if (errno != ENOENT) {
                removal.fail("file", path, reason(errno));
                ok = false;
            }
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            if (!removeTreeBelow(removal, fd, name, path, depth + 1))
                ok = false;
        } else if (::unlinkat(fd, name.constData(), 0) != 0 && errno != ENOENT) {
            removal.fail("file", path, reason(errno));
            ok = false;
        }
    }
    return ok;
}

// A folder below the levels held open: moved, as a name (a link that took
// its place meanwhile moves as a link), into the removal's own folder, which
// the next pass empties. Nothing is ever moved out of the tree.
bool moveUp(Removal& removal, int dirFd, const QByteArray& name, const QString& path)
{
    for (int attempt = 0; attempt < kMoveUpAttempts; ++attempt) {
        const QByteArray target = ".deeper-" + QByteArray::number(++removal.serial);
        struct stat st;
        if (::fstatat(removal.topFd, target.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            continue;   // taken: a rename would replace an empty folder there
        if (::renameat(dirFd, name.constData(), removal.topFd, target.constData()) == 0) {
            removal.movedUp = true;
            return true;
        }
        const int error = errno;
        if (error == ENOENT && ::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return true;   // gone meanwhile
        if (error != EEXIST && error != ENOTEMPTY && error != ENOTDIR && error != EISDIR) {
            removal.fail("dir", path, QStringLiteral("cannot move it up from below %1 levels: %2")
                                          .arg(kMaxRemoveDepth)
                                          .arg(reason(error)));
            return false;
        }
    }
    removal.fail("dir", path, QStringLiteral("no free name to move it up to in %1").arg(removal.topShown));
    return false;
}

bool removeTreeBelow(Removal& removal, int dirFd, const QByteArray& name, const QString& shownAs, int depth)
{
    const QString path = shown(shownAs, name);
    if (name.isEmpty() || name == "." || name == ".." || name.contains('/'))
        return false;
    if (depth > kMaxRemoveDepth)
        return moveUp(removal, dirFd, name, path);
    OwnedFd folder(::openat(dirFd, name.constData(), kFolderFlags));
    if (!folder.valid()) {
        if (errno == ENOENT)
            return true;
        // A file or a link (to a folder or not): removed as a name.
        if (errno == ENOTDIR || errno == ELOOP) {
            if (::unlinkat(dirFd, name.constData(), 0) == 0 || errno == ENOENT)
                return true;
            removal.fail("file", path, reason(errno));
        } else {
            removal.fail("dir", path, reason(errno));
        }
        return false;
    }
    bool ok = true;
    if (depth == 0) {
        // The entry itself: gone over again as long as the last pass moved
        // levels past the bound up into it.
        removal.topFd = folder.get();
        removal.topShown = path;
        for (int pass = 1;; ++pass) {
            removal.movedUp = false;
            ok = emptyFolder(removal, folder.get(), path, depth);
            if (!removal.movedUp)
                break;
            if (pass == kMaxRemovePasses) {
                removal.fail("dir", path, QStringLiteral("it still held folders past %1 levels after %2 passes")
                                              .arg(kMaxRemoveDepth)
                                              .arg(kMaxRemovePasses));
                ok = false;
                break;
            }
            reachedStep("remove-pass");
        }
        removal.topFd = -1;
    } else {
        ok = emptyFolder(removal, folder.get(), path, depth);
    }
    folder.reset();
    // A link or another folder put at the name meanwhile is not removed:
    // AT_REMOVEDIR refuses a link and a folder that is not empty.
    if (::unlinkat(dirFd, name.constData(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
        removal.fail("dir", path, reason(errno));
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

bool removeTreeAt(int dirFd, const QByteArray& name, const QString& shownAs, const RemoveLog& log)
{
    Removal removal;
    removal.log = &log;
    return removeTreeBelow(removal, dirFd, name, shownAs, 0);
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
