#include "CUP_Log.h"
#include "ForeignLink.h"
#include "IsolatedEnv.h"
#include "LogText.h"
#include "UpdaterApp.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <gtest/gtest.h>

#include <unistd.h>
#include <vector>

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
    // A line break in a message is escaped: every message is one line.
    const QRegularExpression line(QStringLiteral(
        "^\\[CUP_Log\\]\\[[^\\]]+\\]first\\\\x0asecond\n\\[CUP_Log\\]\\[[^\\]]+\\]third\n$"));
    EXPECT_TRUE(line.match(QString::fromUtf8(log)).hasMatch()) << log.toStdString();
}

// What a peer wrote reaches the log escaped and bounded: no control
// character, line or paragraph separator or direction override survives,
// a backslash of its own cannot pass for an escape, and a text at the bound
// is shown whole while one past it is cut with the count of the rest.
TEST(Log, PeerTextIsOneEscapedBoundedPiece)
{
    const QString atBound(LogText::kPeerMost, QLatin1Char('a'));
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("plain text, \u00e4\u2713"), QStringLiteral("plain text, \u00e4\u2713")},
        {QStringLiteral("a\rb\nc\td"), QStringLiteral("a\\x0db\\x0ac\\x09d")},
        {QStringLiteral("\x1b[2J\x7f\u0085"), QStringLiteral("\\x1b[2J\\x7f\\x85")},
        {QStringLiteral("x\u2028y\u202ez\u2066"), QStringLiteral("x\\u{2028}y\\u{202e}z\\u{2066}")},
        {QStringLiteral("C:\\x0d"), QStringLiteral("C:\\\\x0d")},
        {atBound, atBound},
        {atBound + QStringLiteral("bc"), atBound + QStringLiteral("... (2 more characters)")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first.left(40).toStdString());
        EXPECT_EQ(LogText::peer(c.first), c.second);
    }
    EXPECT_EQ(LogText::peer(QByteArray("ok\r\n\xff")), QStringLiteral("ok\\x0d\\x0a\u00ff"));
    // Never half a character at the cut.
    const QString pairs = QString(LogText::kPeerMost - 1, QLatin1Char('a')) + QString::fromUtf8("\xf0\x9f\x98\x80!");
    EXPECT_EQ(LogText::peer(pairs), QString(LogText::kPeerMost - 1, QLatin1Char('a')) + QStringLiteral("... (3 more characters)"));
}

TEST(Log, EveryLineIsOneBoundedLine)
{
    IsolatedEnv env;
    setDebugMode(1);
    CUP_Log::CreateLog();
    const QString message = QStringLiteral("\r\x1b[1A") + QString(60 * 1024, QLatin1Char('x')) + QStringLiteral("\n[CUP_Log][forged]");
    CUP_Log::PrintLog(message);
    // Its first 5 characters take 11 in the log; x's fill the rest of the bound.
    const int shown = 5 + (LogText::kLineMost - 11);
    const QList<QByteArray> lines = readLog().split('\n');
    ASSERT_EQ(lines.size(), 2);   // one line and its end
    EXPECT_TRUE(lines.at(1).isEmpty());
    EXPECT_LT(lines.at(0).size(), LogText::kLineMost + 100);
    EXPECT_FALSE(lines.at(0).contains('\r'));
    EXPECT_FALSE(lines.at(0).contains('\x1b'));
    EXPECT_TRUE(lines.at(0).contains("]\\x0d\\x1b[1Axxx"));
    EXPECT_TRUE(lines.at(0).endsWith("x... (" + QByteArray::number(message.size() - shown) + " more characters)"))
        << lines.at(0).right(60).toStdString();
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
