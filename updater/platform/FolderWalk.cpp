#include "FolderWalk.h"

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// How often a level planted again between its removal and its creation is
// dealt with again before the walk gives up.
const int kAttempts = 3;

const int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Opens the folder a link at `name` leads to, when the link belongs to the
// user the agent runs as: only that user (or root) could have put it there,
// so it says where the user keeps the folder now. The link is looked at again
// once its target is open, so one swapped in between by someone else is not
// taken for the user's.
int openOwnLink(int parentFd, const char* name, const struct stat& link)
{
    if (!S_ISLNK(link.st_mode) || link.st_uid != ::geteuid())
        return -1;
    const int fd = ::openat(parentFd, name, kFolderFlags & ~O_NOFOLLOW);
    if (fd < 0)
        return -1;
    struct stat again;
    if (::fstatat(parentFd, name, &again, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(again.st_mode)
        || again.st_dev != link.st_dev || again.st_ino != link.st_ino || again.st_uid != link.st_uid) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool isShared(FolderWalk walk)
{
    return walk == FolderWalk::OpenShared || walk == FolderWalk::MakeShared;
}

bool makesLevels(FolderWalk walk)
{
    return walk == FolderWalk::Make || walk == FolderWalk::MakeOwn || walk == FolderWalk::MakeShared;
}

int openLevel(int parentFd, const QByteArray& name, FolderWalk walk)
{
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const int fd = ::openat(parentFd, name.constData(), kFolderFlags);
        if (fd >= 0 || walk == FolderWalk::Open)
            return fd;
        struct stat st;
        if (::fstatat(parentFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISLNK(st.st_mode) && isShared(walk))
                return openOwnLink(parentFd, name.constData(), st);
            // A folder that could not be opened, or a file in its place: not
            // ours to remove.
            if (!S_ISLNK(st.st_mode) || walk != FolderWalk::MakeOwn)
                return -1;
            if (::unlinkat(parentFd, name.constData(), 0) != 0 && errno != ENOENT)
                return -1;
        } else if (errno != ENOENT || !makesLevels(walk)) {
            return -1;
        }
        // mkdirat never follows a link at the name; one planted in between
        // is found by the next round.
        if (::mkdirat(parentFd, name.constData(), 0777) != 0 && errno != EEXIST)
            return -1;
    }
    return -1;
}

} // namespace

int openFolderAt(int baseFd, const QString& relative, FolderWalk walk)
{
    int fd = ::openat(baseFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const QString& level : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (fd < 0)
            break;
        int next = -1;
        if (level != QLatin1String(".") && level != QLatin1String(".."))
            next = openLevel(fd, QFile::encodeName(level), walk);
        ::close(fd);
        fd = next;
    }
    return fd;
}

int openFolderBelow(const QString& base, const QString& relative, FolderWalk walk)
{
    if (base.isEmpty())
        return -1;
    const int baseFd = ::open(QFile::encodeName(base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (baseFd < 0)
        return -1;
    const int fd = openFolderAt(baseFd, relative, walk);
    ::close(baseFd);
    return fd;
}

bool sameFolder(int fd, int otherFd)
{
    struct stat a, b;
    return fd >= 0 && otherFd >= 0 && ::fstat(fd, &a) == 0 && ::fstat(otherFd, &b) == 0 && a.st_dev == b.st_dev
           && a.st_ino == b.st_ino;
}

} // namespace Platform
