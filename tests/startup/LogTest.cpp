#include "CUP_Log.h"
#include "ForeignLink.h"
#include "IsolatedEnv.h"
#include "UpdaterApp.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

QString logPath()
{
    return UpdaterApp::GetAppDatePath() + QStringLiteral("Log/UpdaterApp/Update.log");
}

void setDebugMode(const QVariant& value)
{
    QSettings settings(QStringLiteral("Velto Software"), QStringLiteral("Velto.PDF.Reader"));
    if (value.isValid())
        settings.setValue(QStringLiteral("Preferences/General/bDebugMode"), value);
    else
        settings.remove(QStringLiteral("Preferences/General/bDebugMode"));
}

QByteArray readLog()
{
    QFile file(logPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(Log, WritesOnlyWhileDebugModeIsOne)
{
    IsolatedEnv env;
    CUP_Log::CreateLog();
    for (const QVariant& off : {QVariant(), QVariant(0), QVariant(2)}) {
        setDebugMode(off);
        CUP_Log::PrintLog(QStringLiteral("hidden"));
        EXPECT_FALSE(QFile::exists(logPath())) << off.toString().toStdString();
    }
    // Switching on while running takes effect with the next line.
    setDebugMode(1);
    CUP_Log::PrintLog(QStringLiteral("first\nsecond"));
    CUP_Log::PrintLog(QStringLiteral("third"));
    const QByteArray log = readLog();
    const QRegularExpression line(QStringLiteral(
        "^\\[CUP_Log\\]\\[[^\\]]+\\]first\nsecond\n\\[CUP_Log\\]\\[[^\\]]+\\]third\n$"));
    EXPECT_TRUE(line.match(QString::fromUtf8(log)).hasMatch()) << log.toStdString();
}

TEST(Log, AppendsAndNeverTruncates)
{
    IsolatedEnv env;
    setDebugMode(1);
    CUP_Log::CreateLog();
    CUP_Log::PrintLog(QStringLiteral("one"));
    CUP_Log::CreateLog();   // a later run prepares the same file again
    CUP_Log::PrintLog(QStringLiteral("zwei \u00e4"));
    const QString log = QString::fromUtf8(readLog());
    EXPECT_EQ(log.count(QStringLiteral("[CUP_Log]")), 2);
    EXPECT_TRUE(log.endsWith(QStringLiteral("]zwei \u00e4\n")));
}

// A log that also has another name is someone else's file as well: the line
// is dropped rather than appended to it.
TEST(Log, NeverAppendsToAFileWithAnotherName)
{
    IsolatedEnv env;
    setDebugMode(1);
    CUP_Log::CreateLog();
    const QString victim = env.root() + QStringLiteral("/victim");
    {
        QFile target(victim);
        ASSERT_TRUE(target.open(QIODevice::WriteOnly));
        target.write("not the log\n");
    }
    ASSERT_EQ(::link(QFile::encodeName(victim).constData(), QFile::encodeName(logPath()).constData()), 0);
    CUP_Log::PrintLog(QStringLiteral("line"));
    CUP_Log::PrintLog(QStringLiteral("another"));
    QFile other(victim);
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), QByteArray("not the log\n"));
    // Once the other name is gone the log is written again.
    ASSERT_TRUE(QFile::remove(victim));
    CUP_Log::PrintLog(QStringLiteral("third"));
    const QByteArray log = readLog();
    EXPECT_TRUE(log.startsWith("not the log\n[CUP_Log][") && log.endsWith("]third\n")) << log.toStdString();
}

TEST(Log, NeverWritesThroughALinkAtItsName)
{
    for (const bool dangling : {true, false}) {
        SCOPED_TRACE(dangling ? "dangling link" : "link to a file");
        IsolatedEnv env;
        setDebugMode(1);
        CUP_Log::CreateLog();
        const QString elsewhere = env.root() + QStringLiteral("/elsewhere");
        if (!dangling) {
            QFile target(elsewhere);
            ASSERT_TRUE(target.open(QIODevice::WriteOnly));
            target.write("not the log\n");
        }
        ASSERT_TRUE(QFile::link(elsewhere, logPath()));
        CUP_Log::PrintLog(QStringLiteral("line"));
        EXPECT_FALSE(QFileInfo(logPath()).isSymLink());
        EXPECT_TRUE(readLog().endsWith("]line\n")) << readLog().toStdString();
        QFile other(elsewhere);
        EXPECT_EQ(other.open(QIODevice::ReadOnly) ? other.readAll() : QByteArray("<missing>"),
                  dangling ? QByteArray("<missing>") : QByteArray("not the log\n"));
    }
}

// The log's folders are reached like the agent's other folders: through a
// link of the user's own at the reader's levels, never through anyone
// else's (then nothing is logged at all), and a link at its own levels is
// removed, so the text of a line never lands where a link points.
TEST(Log, FoldersComeFromTheWalk)
{
    struct Case {
        const char* level;   // below the data root
        bool foreign;
        bool logged;         // where the log's path leads
    };
    const Case cases[] = {
        {"../../Velto Software", false, true},
        {"../../Velto Software", true, false},
        {"", false, true},   // the root itself ("Continuous")
        {"", true, false},
        {"Velto PDF Reader", false, true},
        {"Velto PDF Reader", true, false},
        {"Velto PDF Reader/Log", false, true},
        {"Velto PDF Reader/Log/UpdaterApp", true, true},
    };
    int notRun = 0;
    for (const Case& c : cases) {
        const std::string name = std::string(*c.level ? c.level : "Continuous")
                                 + (c.foreign ? ", another user's link" : ", the user's own link");
        SCOPED_TRACE(name);
        if (c.foreign && !canGiveLinksAway()) {
            ++notRun;
            continue;
        }
        IsolatedEnv env;
        setDebugMode(1);
        const QString linked = QDir::cleanPath(env.agentDataRoot() + QLatin1String(c.level));
        const QString moved = env.root() + QStringLiteral("/moved");
        ASSERT_TRUE(QDir().mkpath(moved));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(linked).path()));
        ASSERT_TRUE(plantLink(moved, linked, c.foreign));
        const bool agentLevel = QString::fromUtf8(c.level).startsWith(QStringLiteral("Velto PDF Reader/"));

        CUP_Log::CreateLog();
        CUP_Log::PrintLog(QStringLiteral("line"));

        EXPECT_EQ(readLog().endsWith("]line\n"), c.logged) << readLog().toStdString();
        // Followed only at the reader's levels; at the agent's own the log is
        // made where the link was, and the link's target keeps nothing.
        const QStringList inTarget = QDir(moved).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_EQ(inTarget.isEmpty(), !c.logged || agentLevel) << inTarget.join(' ').toStdString();
        EXPECT_EQ(QFileInfo(linked).isSymLink(), !agentLevel);
        if (!c.logged) {
            QDirIterator it(env.root(), {QStringLiteral("Update.log")}, QDir::Files | QDir::Hidden,
                            QDirIterator::Subdirectories);
            EXPECT_FALSE(it.hasNext()) << it.next().toStdString();
        }
    }
    if (notRun > 0)
        GTEST_SKIP() << notRun << " rows with another user's link not run: only root can give a link away";
}
