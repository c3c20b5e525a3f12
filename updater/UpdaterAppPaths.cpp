// Data folders of the agent. The storage mode ("Continuous" or "Classic") is
// the machine-wide flag that the reader keeps in its LocalMachine.plist.
#include "UpdaterApp.h"
#include "CRegister.h"
#include "CUP_Log.h"
#include "FolderSteps.h"

#include <QDateTime>
#include <QDir>
#include <QDebug>
#include <QStandardPaths>

#include <unistd.h>

namespace {

const QString kProductName = QStringLiteral("Velto PDF Reader");

QString storageMode()
{
    return CheckIsContinue() ? QStringLiteral("Continuous") : QStringLiteral("Classic");
}

QString dataLocation()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

} // namespace

QString UpdaterApp::GetAppDateRootPath()
{
    return dataLocation() + QStringLiteral("/Velto Software/%1/").arg(storageMode());
}

QString UpdaterApp::GetAppDatePath()
{
    return dataLocation() + QStringLiteral("/Velto Software/%1/%2/").arg(storageMode(), kProductName);
}

bool UpdaterApp::IsAgentFolderPath(const QString& path)
{
    const QString root = QDir::cleanPath(GetAppDateRootPath());
    const QString wanted = QDir::cleanPath(path);
    return wanted == root || wanted.startsWith(root + QLatin1Char('/'));
}

int UpdaterApp::OpenAgentFolder(const QString& path, Platform::FolderWalk walk)
{
    if (!IsAgentFolderPath(path))
        return -1;
    const QString data = QDir::cleanPath(dataLocation());
    const QString root = QDir::cleanPath(GetAppDateRootPath());
    const bool opening = walk == Platform::FolderWalk::Open || walk == Platform::FolderWalk::OpenShared;
    const Platform::FolderWalk shared = opening ? Platform::FolderWalk::OpenShared : Platform::FolderWalk::MakeShared;
    // The data folder itself is taken as it is (relocated home folders).
    if (!opening && !QDir().mkpath(data))
        return -1;
    // The levels down to the root, and the product's folder below it, are the
    // reader's as well; the agent's own folders start below them.
    QString below = QDir::cleanPath(path).mid(root.size() + 1);
    QString product;
    if (below == kProductName || below.startsWith(kProductName + QLatin1Char('/'))) {
        product = kProductName;
        below = below.mid(kProductName.size() + 1);
    }
    const int rootFd = Platform::openFolderBelow(data, root.mid(data.size() + 1), shared);
    if (rootFd < 0)
        return -1;
    int fd = rootFd;
    if (!product.isEmpty()) {
        fd = Platform::openFolderAt(rootFd, product, shared);
        ::close(rootFd);
        if (fd < 0)
            return -1;
    }
    const int folderFd = Platform::openFolderAt(fd, below, walk);
    ::close(fd);
    return folderFd;
}

QString UpdaterApp::MakeFreshUncompressFolder()
{
    const QString updater = GetAppDateRootPath() + QStringLiteral("updater");
    const Platform::OwnedFd updaterFd(OpenAgentFolder(updater, Platform::FolderWalk::MakeOwn));
    if (!updaterFd.valid()) {
        qDebug() << "can not make path for uncompress the updater:" << updater;
        return QString();
    }
    return MakeFreshUncompressFolderIn(updaterFd.get());
}

QString UpdaterApp::MakeFreshUncompressFolderIn(int updaterFd, Platform::OwnedFd* runFd)
{
    const QString uncompress = QDir::cleanPath(GetAppDateRootPath() + QStringLiteral("updater/uncompress"));
    // Everything from here on is relative to the "updater" folder the walk
    // reached: a link planted at any level of the old tree (or at "updater"
    // itself) meanwhile is removed as a link or not reached at all.
    Platform::reachedStep("cleanup");
    // Whatever stays of the old folders is named in the log with its reason;
    // the run goes on in a folder of its own.
    const auto log = [](const QString& line) { CUP_Log::PrintLog(line); };
    if (!Platform::removeTreeAt(updaterFd, QByteArrayLiteral("uncompress"), QDir::toNativeSeparators(uncompress),
                                log))
        CUP_Log::PrintLog(QStringLiteral("clean-up: the old unpack folders were not all removed: ") + uncompress);
    const QString seconds = QString::number(QDateTime::currentSecsSinceEpoch());
    Platform::OwnedFd run(Platform::openFolderAt(updaterFd, QStringLiteral("uncompress/") + seconds,
                                                 Platform::FolderWalk::MakeOwn));
    if (!run.valid()) {
        qDebug() << "can not make path for uncompress the updater:" << uncompress + QLatin1Char('/') + seconds;
        return QString();
    }
    if (runFd)
        *runFd = std::move(run);
    return uncompress + QLatin1Char('/') + seconds;
}
