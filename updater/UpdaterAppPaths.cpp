// Data folders of the agent. The storage mode ("Continuous" or "Classic") is
// the machine-wide flag that the reader keeps in its LocalMachine.plist.
#include "UpdaterApp.h"
#include "CRegister.h"
#include "Comm.h"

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

namespace {

// Makes `path` below the data root as the agent's own; true when it stands.
bool makeAgentFolder(const QString& path)
{
    const int fd = UpdaterApp::OpenAgentFolder(path, Platform::FolderWalk::MakeOwn);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace

QString UpdaterApp::MakeFreshUncompressFolder()
{
    const QString root = GetAppDateRootPath();
    // Once every level down to "updater" is a folder of the agent's own, the
    // clean-up cannot be led elsewhere (a link at "uncompress" itself is
    // removed as a link).
    if (makeAgentFolder(root + QStringLiteral("updater")))
        Comm::deleteDir(root + QStringLiteral("updater/uncompress/"));
    const QString runFolder = QStringLiteral("updater/uncompress/") + QString::number(QDateTime::currentSecsSinceEpoch());
    if (!makeAgentFolder(root + runFolder)) {
        qDebug() << "can not make path for uncompress the updater:" << root + runFolder;
        return QString();
    }
    return QDir::cleanPath(root + runFolder);
}
