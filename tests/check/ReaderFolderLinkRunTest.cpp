// The agent as the reader starts it for a visible check, with a link at one
// of the reader's folders above the agent's own: a link of the user's own is
// followed (the check runs and its log is written where the folders now
// are); a link that belongs to anyone else is refused, the reader hears
// "errornetwork" at once when the run folder is behind it, and nothing at
// all is written where that link leads, the log included.
#include "AgentProcess.h"
#include "CheckTestSupport.h"
#include "EntriesBelow.h"
#include "ForeignLink.h"
#include "ReaderSettings.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSettings>

namespace {

QStringList logsBelow(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, {QStringLiteral("Update.log")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

} // namespace

class ReaderFolderLinkRun : public CheckRun {};

TEST_F(ReaderFolderLinkRun, OwnLinkIsFollowedAndAnyOtherRefusedWithTheReaderTold)
{
    struct Case {
        const char* level;   // below the generic data folder
        bool foreign;
        QStringList reports;
    };
    const QStringList finished{QStringLiteral("update finished")};
    const QStringList errornetwork{QStringLiteral("errornetwork")};
    const Case cases[] = {
        {"Velto Software", false, finished},
        {"Velto Software", true, errornetwork},
        {"Velto Software/Continuous", false, finished},
        {"Velto Software/Continuous", true, errornetwork},
        // The run folder is not behind this one: the check goes on, unlogged.
        {"Velto Software/Continuous/Velto PDF Reader", false, finished},
        {"Velto Software/Continuous/Velto PDF Reader", true, finished},
    };
    server.setRoute(kServicePath, fixture(QStringLiteral("reply_nothing.xml")));
    int notRun = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.level) + (c.foreign ? ", another user's link" : ", the user's own link"));
        if (c.foreign && !canGiveLinksAway()) {
            ++notRun;
            continue;
        }
        IsolatedEnv world;
        world.set("UPDATER_SERVICE_BASE", server.baseUrl().toUtf8());
        readerSettings()->setValue(QStringLiteral("Preferences/General/bDebugMode"), 1);
        FakeReader fakeReader;
        ASSERT_TRUE(fakeReader.isListening());
        server.clearRequests();
        const QString linked = world.dataHome() + QLatin1Char('/') + QLatin1String(c.level);
        const QString moved = world.root() + QStringLiteral("/moved");
        ASSERT_TRUE(QDir().mkpath(moved));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(linked).path()));
        ASSERT_TRUE(plantLink(moved, linked, c.foreign));

        const AgentResult run = AgentProcess::run({QStringLiteral("-updater"), QStringLiteral("-type"),
                                                   QStringLiteral("\"Update List\""), QStringLiteral("-version"),
                                                   QStringLiteral("11.0.0.0"), QStringLiteral("-readerpath"),
                                                   fixtureReaderPath()},
                                                  60000);
        ASSERT_TRUE(run.finished) << run.standardError.toStdString();
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(fakeReader.messages(), c.reports);
        // A refused run folder ends the check before it asks the service.
        EXPECT_EQ(server.requestCount(kServicePath), c.reports == errornetwork ? 0 : 1);
        EXPECT_TRUE(QFileInfo(linked).isSymLink());
        if (c.foreign) {
            EXPECT_EQ(entriesBelow(moved), QStringList());
            EXPECT_EQ(logsBelow(world.root()), QStringList());
        } else {
            // The log lies where the user's link leads, and holds the run's command.
            const QStringList logs = logsBelow(moved);
            ASSERT_EQ(logs.size(), 1) << entriesBelow(moved).join(' ').toStdString();
            QFile log(logs.first());
            ASSERT_TRUE(log.open(QIODevice::ReadOnly));
            EXPECT_TRUE(log.readAll().contains("]qsCmd: -updater -type"));
        }
    }
    if (notRun > 0)
        GTEST_SKIP() << notRun << " rows with another user's link not run: only root can give a link away";
}
