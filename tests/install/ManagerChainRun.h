#pragma once
// A run of the module manager with its download window, against the loopback
// server and the stand-in installer: every install outcome is recorded, and a
// package found complete on disk is installed when the manager relays it (the
// download-and-install list's part).
#include "InstallFixture.h"

#include "HttpTestServer.h"

class ManagerChainRun : public InstallRun
{
protected:
    void SetUp() override
    {
        InstallRun::SetUp();
        ASSERT_TRUE(server.isListening());
        // The cached package's 3 s start-install wait becomes 300 ms.
        env.set("UPDATER_TIME_SCALE", "0.1");
        start(QStringLiteral("-updater -type \"Update List\" -version 11.2"));
        manager = std::make_unique<CReaderModuleManager>(QStringLiteral("Update List"));
        ASSERT_NE(manager->GetDownloadWindow(), nullptr);
        QObject::connect(manager.get(), &CReaderModuleManager::sSendInstallProgress, &outcomes, &OutcomeLog::record);
        DlgDownload* window = manager->GetDownloadWindow();
        QObject::connect(manager.get(), &CReaderModuleManager::sSendInstallPkg, window,
                         [window](const QString& path) {
                             window->hide();
                             window->installHasDownloadUpdates(path);
                         });
    }

    QString url(const char* path) const { return server.url(QLatin1String(path)).toString(); }

    HttpTestServer server;
    OutcomeLog outcomes;
};
