// Links at the folders the agent reaches from the data folder down: at the
// reader's levels ("Velto Software", the layout, "Velto PDF Reader") a link
// of the user's own is followed and any other refused; at the agent's own
// levels a link is removed as a link, whoever it belongs to.
#include "EntriesBelow.h"
#include "ForeignLink.h"
#include "FolderWalk.h"
#include "IsolatedEnv.h"
#include "UpdaterApp.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

enum class Outcome {
    Followed,   // the folder is made and opened where the link leads
    Refused,    // nothing is opened, nothing made, the link stays
    Replaced    // the link goes and the folder is made in its place
};

bool isLink(const QString& path)
{
    return QFileInfo(path).isSymLink();
}

} // namespace

TEST(ReaderFolderLinks, OwnLinkFollowedOtherRefusedAgentLevelReplaced)
{
    struct Case {
        const char* level;   // below the generic data folder
        bool foreign;
        bool dangling;
        Outcome outcome;
    };
    const Case cases[] = {
        {"Velto Software", false, false, Outcome::Followed},
        {"Velto Software", true, false, Outcome::Refused},
        {"Velto Software/Continuous", false, false, Outcome::Followed},
        {"Velto Software/Continuous", true, false, Outcome::Refused},
        // A link of the user's own that leads nowhere: nothing is made there.
        {"Velto Software/Continuous", false, true, Outcome::Refused},
        {"Velto Software/Continuous/Velto PDF Reader", false, false, Outcome::Followed},
        {"Velto Software/Continuous/Velto PDF Reader", true, false, Outcome::Refused},
        // The agent's own levels: a link there is never followed.
        {"Velto Software/Continuous/Velto PDF Reader/Log", false, false, Outcome::Replaced},
        {"Velto Software/Continuous/Velto PDF Reader/Log", true, false, Outcome::Replaced},
    };
    int notRun = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.level) + (c.foreign ? ", another user's link" : ", the user's own link")
                     + (c.dangling ? ", dangling" : ""));
        if (c.foreign && !canGiveLinksAway()) {
            ++notRun;
            continue;
        }
        IsolatedEnv env;
        const QString linked = env.dataHome() + QLatin1Char('/') + QLatin1String(c.level);
        const QString moved = env.root() + QStringLiteral("/moved");
        ASSERT_TRUE(QDir().mkpath(QFileInfo(linked).path()));
        if (!c.dangling) {
            ASSERT_TRUE(QDir().mkpath(moved));
        }
        ASSERT_TRUE(plantLink(moved, linked, c.foreign));

        const QString logFolder = UpdaterApp::GetAppDatePath() + QStringLiteral("Log/UpdaterApp");
        const int made = UpdaterApp::OpenAgentFolder(logFolder, Platform::FolderWalk::MakeOwn);
        // A later step opens what the walk made, by the same rule.
        const int opened = UpdaterApp::OpenAgentFolder(logFolder, Platform::FolderWalk::Open);
        const int there = ::open(QFile::encodeName(logFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

        switch (c.outcome) {
        case Outcome::Followed:
            EXPECT_TRUE(isLink(linked));
            EXPECT_TRUE(Platform::sameFolder(made, there));
            EXPECT_TRUE(Platform::sameFolder(opened, there));
            EXPECT_TRUE(QFileInfo(logFolder).canonicalFilePath().startsWith(QFileInfo(moved).canonicalFilePath()));
            break;
        case Outcome::Refused:
            EXPECT_EQ(made, -1);
            EXPECT_EQ(opened, -1);
            EXPECT_TRUE(isLink(linked));
            EXPECT_EQ(entriesBelow(moved), QStringList());
            EXPECT_EQ(QFileInfo::exists(moved), !c.dangling);
            break;
        case Outcome::Replaced:
            EXPECT_FALSE(isLink(linked));
            EXPECT_TRUE(QFileInfo(linked).isDir());
            EXPECT_TRUE(Platform::sameFolder(made, there));
            EXPECT_TRUE(Platform::sameFolder(opened, there));
            EXPECT_EQ(entriesBelow(moved), QStringList());
            break;
        }
        for (const int fd : {made, opened, there}) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    if (notRun > 0)
        GTEST_SKIP() << notRun << " rows with another user's link not run: only root can give a link away";
}
