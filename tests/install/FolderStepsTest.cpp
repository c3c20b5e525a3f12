// Every file step below the data folder works relative to the folder the walk
// reached: a level replaced by a link to an outside folder after the walk
// (at a chosen point, or by a process racing the step) leads no step there.
// The outside folder holds files of the names the steps use, and keeps them.
#include "InstallFixture.h"

#include "CKW_Kzip.h"
#include "FolderSteps.h"
#include "HttpTestServer.h"
#include "ModalAnswerer.h"
#include "QHttpDownLoadS.h"

#include <QDirIterator>
#include <QElapsedTimer>

#include <atomic>
#include <thread>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Everything below `root` (links not followed): relative path -> contents,
// "<folder>" for a folder.
QMap<QString, QByteArray> snapshot(const QString& root)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        out[QDir(root).relativeFilePath(path)] =
            it.fileInfo().isDir() ? QByteArray("<folder>") : file.open(QIODevice::ReadOnly) ? file.readAll() : "<unreadable>";
    }
    return out;
}

bool isLink(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Moves the folder `level` to `moved` and puts a link to `target` in its place.
bool swapWithLink(const QString& level, const QString& moved, const QString& target)
{
    return ::rename(QFile::encodeName(level).constData(), QFile::encodeName(moved).constData()) == 0
        && ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(level).constData()) == 0;
}

// A local process's part, on a thread of its own: over and over, the folder
// `level` is moved aside, a link to `target` put in its place for a moment,
// then the link removed and the folder moved back (when the agent has not
// made a new one meanwhile).
class LinkSwapper
{
public:
    LinkSwapper(const QString& level, const QString& target)
        : m_level(QFile::encodeName(level)), m_target(QFile::encodeName(target))
    {
    }
    ~LinkSwapper() { stop(); }

    // Returns once the first swap has been made.
    void start()
    {
        m_stop = false;
        const int before = m_cycles;
        m_thread = std::thread([this] { run(); });
        while (m_cycles == before)
            std::this_thread::yield();
    }
    // Returns once the last swap is undone (no link left at the level).
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    int cycles() const { return m_cycles; }

private:
    void run()
    {
        while (!m_stop) {
            const QByteArray held = m_level + ".held" + QByteArray::number(m_cycles.load());
            const bool moved = ::rename(m_level.constData(), held.constData()) == 0;
            ::symlink(m_target.constData(), m_level.constData());
            for (int i = 0; i < 20; ++i)
                std::this_thread::yield();
            struct stat st;
            if (::lstat(m_level.constData(), &st) == 0 && S_ISLNK(st.st_mode))
                ::unlink(m_level.constData());
            if (moved)
                ::rename(held.constData(), m_level.constData());
            ++m_cycles;
            std::this_thread::yield();
        }
    }

    QByteArray m_level;
    QByteArray m_target;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_cycles{0};
    std::thread m_thread;
};

// How long a race row runs its step over and over (short enough for the
// sanitizer build).
constexpr int kRaceMs = 1500;
constexpr int kRaceRounds = 300;

} // namespace

class FolderSteps : public InstallRun
{
protected:
    void SetUp() override
    {
        InstallRun::SetUp();
        ASSERT_TRUE(server.isListening());
        start(QStringLiteral("-updater -type \"Update List\" -version 11.2"));
        outside = env.root() + QStringLiteral("/outside");
        writeFile(outside + QStringLiteral("/pkg.kzip"), theirs);
        writeFile(outside + QStringLiteral("/JSStamp.js"), "their plug-in");
        writeFile(outside + QStringLiteral("/uncompress/old/keep.txt"), "kept");
        writeFile(outside + QStringLiteral("/old/keep.txt"), "kept");
        writeFile(outside + QStringLiteral("/keep.txt"), "kept");
        writeFile(outside + QStringLiteral("/update_tmpfile.xml"), replyListing("Theirs"));
        for (const QString& name : manyNames())
            writeFile(outside + QLatin1Char('/') + name, "kept");
        before = snapshot(outside);
        ASSERT_FALSE(before.isEmpty());
    }
    void TearDown() override { Platform::setStepHook(nullptr); }

    // At `step`, once: `level` (below the data root) is moved to "moved" beside
    // the data root and a link to the outside folder is put in its place.
    void swapAt(const char* step, const QString& level)
    {
        const QString path = env.agentDataRoot() + level;
        const QString moved = env.root() + QStringLiteral("/moved");
        const QString target = outside;
        Platform::setStepHook([this, wanted = QByteArray(step), path, moved, target](const char* reached) {
            if (swapped || wanted != reached)
                return;
            swapped = true;
            EXPECT_TRUE(swapWithLink(path, moved, target)) << reached << ": " << std::strerror(errno);
        });
    }

    // Names a former run folder holds as well as the outside folder: the
    // longer a clean-up works on one level, the likelier a swap meets it.
    static QStringList manyNames()
    {
        QStringList names;
        for (int i = 0; i < 40; ++i)
            names << QStringLiteral("f%1.txt").arg(i);
        return names;
    }

    QString movedFolder() const { return env.root() + QStringLiteral("/moved/"); }

    // An update reply that lists one module of the given name.
    static QByteArray replyListing(const char* name)
    {
        return QByteArray("<addons><m name=\"") + name
               + "\" version=\"1.0\" result=\"true\" module_type=\"service\"/></addons>";
    }

    // The update query as the check makes it, against the loopback server,
    // with the reply "Ours"; returns after its reply was parsed.
    int query(CReaderModuleManager& queryManager)
    {
        server.setRoute("/addons/get_addons.php", replyListing("Ours"));
        env.set("UPDATER_SERVICE_BASE", server.baseUrl().toUtf8());
        return queryManager.QueryModuleInfo(nullptr, true);
    }

    static QStringList availableNames(const CReaderModuleManager& queryManager)
    {
        QStringList names;
        for (int i = 0; i < queryManager.CountAvailableModule(); ++i)
            names << QString::fromStdString(queryManager.GetAvailabletModule(i)->name);
        return names;
    }

    // A package of one installer, in bytes.
    QByteArray packageWith(const QString& installer) const
    {
        return package(setupFor({installer}).c_str(), {{installer.toStdString(), "installer"}});
    }

    // Downloads `module` in a fresh window; returns after its outcome.
    void download(MODULEINFO& module)
    {
        DlgDownload window;
        recordInto(window, outcomes);
        window.setSelectUpdates({&module});
        window.startShowDownload();
        EXPECT_TRUE(outcomes.waitForFinals(1)) << outcomes.events.join(' ').toStdString();
        QTest::qWait(200);   // a late step would show by now
    }

    static MODULEINFO moduleFor(const QString& url, qint64 size, const char* type = "service")
    {
        MODULEINFO m;
        m.name = m.title = "Mod";
        m.version = "2.0";
        m.url = url.toStdString();
        m.size = std::to_string(size);
        m.module_type = type;
        m.SilentInstall = true;
        return m;
    }

    HttpTestServer server;
    OutcomeLog outcomes;
    QString outside;
    const QByteArray theirs = packageWith(QStringLiteral("Theirs.pkg"));
    QMap<QString, QByteArray> before;
    bool swapped = false;
};

// ---- a level replaced at a chosen point between the walk and the step --------

struct CleanupRow
{
    const char* level;   // below the data root
    const char* step;    // where it is replaced
};

class CleanupSwap : public FolderSteps, public ::testing::WithParamInterface<CleanupRow> {};

TEST_P(CleanupSwap, OldUnpackFoldersGoAndTheOutsideFolderKeepsItsFiles)
{
    writeFile(updaterFolder() + QStringLiteral("uncompress/old/sub/file.txt"), "old");
    writeFile(updaterFolder() + QStringLiteral("uncompress/keep.txt"), "old");
    swapAt(GetParam().step, QLatin1String(GetParam().level));

    const QString run = UpdaterApp::MakeFreshUncompressFolder();
    EXPECT_TRUE(swapped);
    EXPECT_FALSE(run.isEmpty());
    EXPECT_EQ(snapshot(outside), before);
}

INSTANTIATE_TEST_SUITE_P(Levels, CleanupSwap,
                         // Right after the walk, and once "uncompress" has been
                         // opened and listed.
                         ::testing::Values(CleanupRow{"updater", "cleanup"},
                                           CleanupRow{"updater/uncompress", "remove-level"},
                                           CleanupRow{"updater/uncompress/old", "remove-level"}),
                         [](const ::testing::TestParamInfo<CleanupRow>& info) {
                             return std::string(info.index == 0 ? "Updater" : info.index == 1 ? "Uncompress" : "OldRun");
                         });

enum class Body { Package, PastTheBound, Plugin };

struct ModuleRow
{
    const char* name;
    const char* step;    // where "updater" is replaced by a link
    Body body;
};

class ModuleSwap : public FolderSteps, public ::testing::WithParamInterface<ModuleRow> {};

TEST_P(ModuleSwap, EveryStepStaysInTheFolderTheWalkReached)
{
    const ModuleRow row = GetParam();
    const QByteArray ours = packageWith(QStringLiteral("Ours.pkg"));
    MODULEINFO module;
    switch (row.body) {
    case Body::Package:
        server.setRoute("/pkg/pkg.kzip", ours);
        module = moduleFor(server.url("/pkg/pkg.kzip").toString(), ours.size());
        break;
    case Body::PastTheBound:
        // Announced as 10 bytes: the bound is passed a mebibyte later.
        server.setRoute("/pkg/pkg.kzip", HttpTestServer::Reply::endlessOf(QByteArray(4096, 'x')));
        module = moduleFor(server.url("/pkg/pkg.kzip").toString(), 10);
        break;
    case Body::Plugin:
        server.setRoute("/js/JSStamp.js", QByteArray("our plug-in"));
        module = moduleFor(server.url("/js/JSStamp.js").toString(), 11, "plugin");
        break;
    }
    swapAt(row.step, QStringLiteral("updater"));

    download(module);
    EXPECT_TRUE(swapped);
    // Nothing outside was removed, written or handed over.
    EXPECT_EQ(snapshot(outside), before);
    EXPECT_FALSE(installedNames().contains(QStringLiteral("Theirs.pkg")));

    switch (row.body) {
    case Body::Package: {
        // The package arrived in the folder the walk reached and was unpacked
        // from there into the unpack folder made below it; that folder's path
        // no longer leads there, so nothing is handed over.
        EXPECT_EQ(outcomes.finals(), QStringList({"Mod:-1"}));
        EXPECT_TRUE(installedNames().isEmpty());
        QFile arrived(movedFolder() + QStringLiteral("pkg.kzip"));
        ASSERT_TRUE(arrived.open(QIODevice::ReadOnly));
        EXPECT_EQ(arrived.readAll(), ours);
        const QStringList runs = QDir(movedFolder() + QStringLiteral("uncompress")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        ASSERT_EQ(runs.size(), 1);
        EXPECT_EQ(QDir(movedFolder() + QStringLiteral("uncompress/") + runs.first()).entryList(QDir::Files),
                  QStringList({"Ours.pkg", "Setup.xml"}));
        break;
    }
    case Body::PastTheBound:
        EXPECT_EQ(outcomes.finals(), QStringList({"Mod:-1"}));
        EXPECT_FALSE(QFile::exists(movedFolder() + QStringLiteral("pkg.kzip")));
        break;
    case Body::Plugin: {
        EXPECT_EQ(outcomes.finals(), QStringList({"Mod:100"}));
        QFile placed(UpdaterApp::GetAppDatePath() + QStringLiteral("SilentInstall/JavaScripts/JSStamp.js"));
        ASSERT_TRUE(placed.open(QIODevice::ReadOnly));
        EXPECT_EQ(placed.readAll(), QByteArray("our plug-in"));
        EXPECT_FALSE(QFile::exists(movedFolder() + QStringLiteral("JSStamp.js")));
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, ModuleSwap,
                         ::testing::Values(ModuleRow{"Download", "download", Body::Package},
                                           ModuleRow{"BoundAfterTheWalk", "download", Body::PastTheBound},
                                           ModuleRow{"BoundBeforeTheRemoval", "bound", Body::PastTheBound},
                                           ModuleRow{"Unpack", "unpack", Body::Package},
                                           ModuleRow{"Copy", "copy", Body::Plugin}),
                         [](const ::testing::TestParamInfo<ModuleRow>& info) { return std::string(info.param.name); });

// A package named on the command line: its unpack folder and the unpacker's
// temporary folder are walked to once, and the unpack writes below what was
// reached.
class NamedPackageSwap : public FolderSteps, public ::testing::WithParamInterface<const char*> {};

TEST_P(NamedPackageSwap, ThePackageUnpacksIntoTheFolderTheWalkReached)
{
    const QString level = QLatin1String(GetParam());
    const QString named =
        writeFile(env.root() + QStringLiteral("/named.kzip"), packageWith(QStringLiteral("Ours.pkg")));
    const QString run = QStringLiteral("updater/uncompress/123/1");
    swapAt("unpack", level);
    ModalAnswerer answerer;
    // A failed unpack shows a box; it must not hang the test.
    answerer.clickButton(QStringLiteral("OK"), QStringLiteral("QMessageBox"));

    DlgDownload window;
    recordInto(window, outcomes);
    window.InstallKzip(named, env.agentDataRoot() + run, true, false);
    EXPECT_TRUE(swapped);
    EXPECT_EQ(answerer.seen().size(), 0);
    EXPECT_EQ(snapshot(outside), before);
    // The folder's path leads elsewhere now: nothing is handed over.
    EXPECT_EQ(outcomes.finals(), QStringList({":-1"}));
    EXPECT_TRUE(installedNames().isEmpty());
    const QString reached = movedFolder() + run.mid(level.size() + 1);
    EXPECT_EQ(QDir(reached).entryList(QDir::Files), QStringList({"Ours.pkg", "Setup.xml"})) << reached.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Levels, NamedPackageSwap,
                         ::testing::Values("updater", "updater/uncompress", "updater/uncompress/123"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.index == 0 ? "Updater" : info.index == 1 ? "Uncompress" : "Run");
                         });

// The update query's reply: the old one is removed, the new one fetched and
// then read, all in the "updater" folder the query walked to.
struct ReplyRow
{
    const char* name;
    const char* step;   // where "updater" is replaced by a link; null: never
};

class ReplySwap : public FolderSteps, public ::testing::WithParamInterface<ReplyRow> {};

TEST_P(ReplySwap, TheReplyIsReplacedFetchedAndReadInTheFolderTheWalkReached)
{
    const ReplyRow row = GetParam();
    writeFile(updaterFolder() + QStringLiteral("update_tmpfile.xml"), replyListing("Stale"));
    if (row.step)
        swapAt(row.step, QStringLiteral("updater"));

    CReaderModuleManager queryManager(QStringLiteral("Update List"));
    ASSERT_EQ(query(queryManager), 0);
    EXPECT_EQ(swapped, row.step != nullptr);
    EXPECT_EQ(snapshot(outside), before);
    EXPECT_TRUE(queryManager.GetQueryResultInfo().bSuccess);
    EXPECT_EQ(availableNames(queryManager), QStringList({"Ours"}));
    // The reply stays where it arrived, in place of the old one.
    QFile reply((row.step ? movedFolder() : updaterFolder()) + QStringLiteral("update_tmpfile.xml"));
    ASSERT_TRUE(reply.open(QIODevice::ReadOnly));
    EXPECT_EQ(reply.readAll(), replyListing("Ours"));
}

INSTANTIATE_TEST_SUITE_P(Steps, ReplySwap,
                         ::testing::Values(ReplyRow{"Untouched", nullptr},
                                           ReplyRow{"BeforeTheTransfer", "query"},
                                           ReplyRow{"BeforeTheRead", "reply"}),
                         [](const ::testing::TestParamInfo<ReplyRow>& info) { return std::string(info.param.name); });

TEST_F(FolderSteps, AQueryWithoutAnUpdaterFolderMakesIt)
{
    ASSERT_FALSE(QFile::exists(updaterFolder()));
    CReaderModuleManager queryManager(QStringLiteral("Update List"));
    ASSERT_EQ(query(queryManager), 0);
    EXPECT_EQ(availableNames(queryManager), QStringList({"Ours"}));
    EXPECT_TRUE(QFile::exists(updaterFolder() + QStringLiteral("update_tmpfile.xml")));
}

// ---- a level swapped with a link in a loop while the step runs ---------------

enum class Step { Cleanup, Download, Bound, Unpack, Copy, Query };

struct RaceRow
{
    const char* name;
    Step step;
    const char* level;   // below the data root
};

class StepRace : public FolderSteps, public ::testing::WithParamInterface<RaceRow>
{
protected:
    // One run of the step as the agent makes it: walked to "updater", then
    // relative to what the walk reached.
    void runStep(Step step, DlgDownload& window)
    {
        switch (step) {
        case Step::Cleanup:
            UpdaterApp::MakeFreshUncompressFolder();
            break;
        case Step::Download:
        case Step::Bound: {
            const QString updater = env.agentDataRoot() + QStringLiteral("updater");
            const Platform::OwnedFd folder(UpdaterApp::OpenAgentFolder(updater, Platform::FolderWalk::MakeOwn));
            if (!folder.valid())
                return;
            qint64 offset = 0;
            QHttpDownLoadS downloader(nullptr, nullptr, nullptr, &offset);
            downloader.m_nMaxBytes = step == Step::Bound ? 64 * 1024 : 0;
            if (downloader.setUrlAndFileAt(server.url(step == Step::Bound ? "/endless" : "/pkg.kzip"), folder.get(),
                                           updater + QStringLiteral("/pkg.kzip")))
                downloader.startDownLoads(true);
            break;
        }
        case Step::Unpack: {
            const QString updater = env.agentDataRoot() + QStringLiteral("updater");
            const Platform::OwnedFd folder(UpdaterApp::OpenAgentFolder(updater, Platform::FolderWalk::MakeOwn));
            Platform::OwnedFd run;
            if (!folder.valid() || UpdaterApp::MakeFreshUncompressFolderIn(folder.get(), &run).isEmpty())
                return;
            const Platform::OwnedFd packageFd(Platform::openRegularAt(folder.get(), "pkg.kzip"));
            const Platform::OwnedFd temp(
                Platform::openFolderAt(folder.get(), QStringLiteral("uncompress"), Platform::FolderWalk::Open));
            if (CKW_Kzip().Unzip2From(packageFd.get(), run.get(), temp.get()) == 1) {
                // Only the package of the folder the walk reached is unpacked.
                const QList<QByteArray> names = Platform::entryNamesAt(run.get());
                EXPECT_TRUE(names.contains("Ours.pkg"));
                EXPECT_FALSE(names.contains("Theirs.pkg"));
            }
            break;
        }
        case Step::Copy:
            window.copyJSPlugin();
            break;
        case Step::Query: {
            CReaderModuleManager queryManager(QStringLiteral("Update List"));
            if (query(queryManager) == 0) {
                // Only the reply of the folder the walk reached is read.
                EXPECT_FALSE(availableNames(queryManager).contains(QStringLiteral("Theirs")));
            }
            break;
        }
        }
    }

    // What the step finds before each round (written while no swap runs).
    void prepare(Step step)
    {
        switch (step) {
        case Step::Cleanup:
            writeFile(updaterFolder() + QStringLiteral("uncompress/old/keep.txt"), "old");
            for (const QString& name : manyNames())
                writeFile(updaterFolder() + QStringLiteral("uncompress/old/") + name, "old");
            break;
        case Step::Unpack:
            writeFile(updaterFolder() + QStringLiteral("pkg.kzip"), packageWith(QStringLiteral("Ours.pkg")));
            break;
        case Step::Copy:
            writeFile(updaterFolder() + QStringLiteral("JSStamp.js"), "our plug-in");
            break;
        case Step::Query:
            writeFile(updaterFolder() + QStringLiteral("update_tmpfile.xml"), replyListing("Stale"));
            break;
        default:
            break;
        }
    }
};

TEST_P(StepRace, OutsideFilesSurviveEveryRound)
{
    const RaceRow row = GetParam();
    server.setRoute("/pkg.kzip", packageWith(QStringLiteral("Ours.pkg")));
    server.setRoute("/endless", HttpTestServer::Reply::endlessOf(QByteArray(4096, 'x')));
    DlgDownload window;
    QDir().mkpath(updaterFolder() + QStringLiteral("uncompress/old"));
    LinkSwapper swapper(env.agentDataRoot() + QLatin1String(row.level), outside);

    QElapsedTimer clock;
    clock.start();
    int rounds = 0;
    while (rounds < kRaceRounds && clock.elapsed() < kRaceMs) {
        ++rounds;
        prepare(row.step);
        swapper.start();
        runStep(row.step, window);
        swapper.stop();
        ASSERT_FALSE(isLink(env.agentDataRoot() + QLatin1String(row.level)));
        ASSERT_EQ(snapshot(outside), before) << "round " << rounds;
    }
    // Every round ran while the swaps went on.
    EXPECT_GE(swapper.cycles(), rounds);
}

INSTANTIATE_TEST_SUITE_P(Steps, StepRace,
                         ::testing::Values(RaceRow{"CleanupUpdater", Step::Cleanup, "updater"},
                                           RaceRow{"CleanupUncompress", Step::Cleanup, "updater/uncompress"},
                                           RaceRow{"CleanupOldRun", Step::Cleanup, "updater/uncompress/old"},
                                           RaceRow{"Download", Step::Download, "updater"},
                                           RaceRow{"Bound", Step::Bound, "updater"},
                                           RaceRow{"Unpack", Step::Unpack, "updater"},
                                           RaceRow{"Copy", Step::Copy, "updater"},
                                           RaceRow{"Query", Step::Query, "updater"}),
                         [](const ::testing::TestParamInfo<RaceRow>& info) { return std::string(info.param.name); });
