#include "Comm.h"

#include "CUP_Log.h"
#include "FolderSteps.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>

namespace Comm {

bool deleteDir(const QString& path)
{
    // An empty path would mean the current folder.
    if (path.isEmpty())
        return true;
    // A trailing separator would make the open of the last level follow a link.
    const QString bare = QDir::cleanPath(path);
    const int slash = bare.lastIndexOf(QLatin1Char('/'));
    const QString parent = slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : bare.left(slash);
    // The folders above the tree are the caller's and taken as the path leads;
    // the tree itself is removed below descriptors, never by path.
    const Platform::OwnedFd parentFd(::open(QFile::encodeName(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parentFd.valid())
        return errno == ENOENT || errno == ENOTDIR;   // nothing there to delete
    return Platform::removeTreeAt(parentFd.get(), QFile::encodeName(bare.mid(slash + 1)), QDir::toNativeSeparators(bare),
                                  [](const QString& line) { CUP_Log::PrintLog(line); });
}

} // namespace Comm
