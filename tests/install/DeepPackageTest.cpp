// A package whose entry name is as deep as the format allows (127 one-letter
// folders and a file: 255 bytes) installs on the install road, and its tree,
// 129 levels below "updater/uncompress", goes with the next run's clean-up:
// no package leaves a tree behind that the clean-up cannot remove.
#include "AgentProcess.h"
#include "EntriesBelow.h"
#include "FolderDepth.h"
#include "FolderSteps.h"
#include "InstallerStandin.h"
#include "IsolatedEnv.h"
#include "KzipWriter.h"
#include "QtPrinters.h"
#include "ReaderSettings.h"
#include "UpdaterApp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace {

int depthBelow(const QString& folder)
{
    const Platform::OwnedFd fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.valid() ? ::depthBelow(fd.get()) : -1;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(DeepPackage, InstallsAndTheNextRunRemovesItsTree)
{
    IsolatedEnv env;
    InstallerStandin standin(env);
    ASSERT_TRUE(standin.isReady());
    readerSettings()->setValue(QStringLiteral("Preferences/General/bDebugMode"), 1);

    std::string deepName;
    for (int i = 0; i < 127; ++i)
        deepName += "a\\";
    deepName += "x";
    ASSERT_EQ(deepName.size(), 255u);   // the format's longest name
    kzip::Writer writer;
    writer.addFile("Setup.xml", "<setup><file name=\"Deep.pkg\"/></setup>");
    writer.addFile("Deep.pkg", "installer");
    writer.addFile(deepName, "deep payload");
    const QString package = env.root() + QStringLiteral("/deep.kzip");
    ASSERT_TRUE(writer.writeTo(package.toStdString()));

    // The install road: the package unpacks whole and its installer is handed over.
    const AgentResult install =
        AgentProcess::run({QStringLiteral("-install"), QStringLiteral("-KzipPath"), package}, 60000,
                          env.processEnvironment());
    ASSERT_TRUE(install.finished) << install.standardError.toStdString();
    EXPECT_EQ(install.exitCode, 0);
    ASSERT_TRUE(standin.waitForInstalls(1));
    const QString installer = standin.installs().value(0).args.value(0);
    EXPECT_EQ(QFileInfo(installer).fileName(), QStringLiteral("Deep.pkg"));
    const QString packageFolder = QFileInfo(installer).path();
    EXPECT_EQ(readFile(packageFolder + QLatin1Char('/') + QString::fromStdString(deepName).replace('\\', '/')),
              QByteArray("deep payload"));
    const QString uncompress = env.agentDataRoot() + QStringLiteral("updater/uncompress");
    // The run's folder, the package's folder and its 127 folders.
    EXPECT_EQ(depthBelow(uncompress), 129);

    // A plain run's clean-up removes all of it.
    const AgentResult plain = AgentProcess::run({QStringLiteral("-updater")}, 60000, env.processEnvironment());
    ASSERT_TRUE(plain.finished) << plain.standardError.toStdString();
    EXPECT_EQ(plain.exitCode, 0);
    const QStringList left = entriesBelow(uncompress);
    ASSERT_EQ(left.size(), 1) << left.value(0).toStdString() << " ... " << left.value(left.size() - 1).toStdString();
    bool numeric = false;
    left.first().toLongLong(&numeric);
    EXPECT_TRUE(numeric) << left.first().toStdString();
    EXPECT_EQ(depthBelow(uncompress), 1);

    QString log;
    const QString logs = UpdaterApp::GetAppDatePath() + QStringLiteral("Log/UpdaterApp/Update.log");
    log = QString::fromUtf8(readFile(logs));
    EXPECT_FALSE(log.isEmpty());
    EXPECT_FALSE(log.contains(QStringLiteral("cannot remove"))) << log.toStdString();
}
