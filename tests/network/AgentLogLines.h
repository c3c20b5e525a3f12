#pragma once
// The agent's log, switched on for the life of the object in the current
// (isolated) environment, and read back line by line.
#include "CUP_Log.h"
#include "UpdaterApp.h"

#include <QFile>
#include <QSettings>
#include <QStringList>

namespace nettest {

struct AgentLogLines
{
    AgentLogLines()
    {
        QSettings settings(QStringLiteral("Velto Software"), QStringLiteral("Velto.PDF.Reader"));
        settings.setValue(QStringLiteral("Preferences/General/bDebugMode"), 1);
        settings.sync();
        CUP_Log::CreateLog();
    }
    // The lines that contain `marker`.
    static QStringList with(const QString& marker)
    {
        QFile file(UpdaterApp::GetAppDatePath() + QStringLiteral("Log/UpdaterApp/Update.log"));
        QStringList out;
        if (!file.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QString text = QString::fromUtf8(line);
            if (text.contains(marker))
                out << text;
        }
        return out;
    }
};

} // namespace nettest
