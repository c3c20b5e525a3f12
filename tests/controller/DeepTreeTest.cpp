// The clean-up of "updater/uncompress" against trees deeper than the levels
// it holds open at once: a planted tree of 300 levels goes (with names so
// long that its paths are far beyond PATH_MAX, and a link at its bottom that
// is not followed), within a bounded number of open descriptors; and what
// cannot be removed is named in the log with its reason, never only in the
// debug output.
#include "CSetup_CommandLine.h"
#include "CUP_Log.h"
#include "Comm.h"
#include "EntriesBelow.h"
#include "FolderDepth.h"
#include "FolderSteps.h"
#include "IsolatedEnv.h"
#include "QtPrinters.h"
#include "ReaderSettings.h"
#include "UpdaterApp.h"
#include "WriteFile.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString uncompressFolder(const IsolatedEnv& env)
{
    return env.agentDataRoot() + QStringLiteral("updater/uncompress");
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Plants `levels` nested folders named `name` below the folder `base`, one
// level at a time relative to the last (the whole path may be far longer than
// PATH_MAX), with a file every 50 levels and, at the bottom, a file and a
// link to `outside`.
void plantChain(const QString& base, int levels, const QByteArray& name, const QString& outside)
{
    int fd = ::open(QFile::encodeName(base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    for (int level = 1; level <= levels; ++level) {
        ASSERT_EQ(::mkdirat(fd, name.constData(), 0755), 0) << "level " << level << ": " << std::strerror(errno);
        const int next = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(fd);
        ASSERT_GE(next, 0) << "level " << level << ": " << std::strerror(errno);
        fd = next;
        if (level % 50 == 0 || level == levels) {
            const int file = ::openat(fd, "f.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            ASSERT_GE(file, 0);
            ASSERT_EQ(::write(file, "x", 1), 1);
            ::close(file);
        }
    }
    EXPECT_EQ(::symlinkat(QFile::encodeName(outside).constData(), fd, "to-outside"), 0);
    ::close(fd);
}

int openDescriptors()
{
    int count = 0;
    if (DIR* fds = ::opendir("/proc/self/fd")) {
        while (const dirent* entry = ::readdir(fds))
            count += entry->d_name[0] != '.';
        ::closedir(fds);
    }
    return count;
}

QString logPath()
{
    return UpdaterApp::GetAppDatePath() + QStringLiteral("Log/UpdaterApp/Update.log");
}

class StepHookGuard
{
public:
    explicit StepHookGuard(Platform::StepHook hook) { Platform::setStepHook(std::move(hook)); }
    ~StepHookGuard() { Platform::setStepHook(nullptr); }
};

} // namespace

// A tree of 300 levels below "uncompress" (planted: no package makes one so
// deep) goes with the next clean-up, whether its paths are short or far past
// PATH_MAX. Levels past the 128 held open are moved up into "uncompress"
// itself and removed by a further pass; the link at the bottom is removed as
// a link and its target keeps what it holds.
TEST(DeepTree, PlantedTreeOf300LevelsGoesWithTheNextCleanUp)
{
    const struct { const char* label; QByteArray name; } rows[] = {
        {"one-letter names", "d"},
        {"255-byte names", QByteArray(255, 'n')},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        IsolatedEnv env;
        readerSettings()->setValue(QStringLiteral("Preferences/General/bDebugMode"), 1);
        CUP_Log::CreateLog();
        const QString outside = env.root() + QStringLiteral("/outside");
        writeFile(outside + QStringLiteral("/precious.txt"), "precious");
        writeFile(uncompressFolder(env) + QStringLiteral("/1600000000/Setup.xml"), "<old/>");
        plantChain(uncompressFolder(env) + QStringLiteral("/1600000000"), 300, row.name, outside);
        {
            const Platform::OwnedFd folder(::open(QFile::encodeName(uncompressFolder(env)).constData(),
                                                  O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            ASSERT_EQ(depthBelow(folder.get()), 301);
        }

        int passes = 0;
        int mostOpen = 0;
        const int before = openDescriptors();
        const StepHookGuard hook([&](const char* step) {
            if (std::strcmp(step, "remove-pass") == 0)
                ++passes;
            if (std::strcmp(step, "remove-level") == 0)
                mostOpen = std::max(mostOpen, openDescriptors());
        });
        const QString run = UpdaterApp::MakeFreshUncompressFolder();

        ASSERT_FALSE(run.isEmpty());
        // Only this run's folder is left, and it is empty.
        const QStringList left = entriesBelow(uncompressFolder(env));
        EXPECT_EQ(left.size(), 1);
        EXPECT_EQ(left.value(0), QFileInfo(run).fileName());
        EXPECT_EQ(passes, 2);   // 301 levels: held 128 at a time
        EXPECT_LE(mostOpen - before, Platform::kMaxRemoveDepth + 8);
        EXPECT_EQ(entriesBelow(outside), QStringList({"precious.txt"}));
        EXPECT_EQ(readFile(outside + QStringLiteral("/precious.txt")), QByteArray("precious"));
        EXPECT_FALSE(QString::fromUtf8(readFile(logPath())).contains(QStringLiteral("cannot remove")));
    }
}

// Comm::deleteDir is the same removal: any depth goes.
TEST(DeepTree, DeleteDirRemovesAnyDepth)
{
    IsolatedEnv env;
    const QString tree = env.root() + QStringLiteral("/tree");
    QDir().mkpath(tree);
    const QString outside = env.root() + QStringLiteral("/outside");
    writeFile(outside + QStringLiteral("/precious.txt"), "precious");
    plantChain(tree, 1000, "d", outside);
    EXPECT_TRUE(Comm::deleteDir(tree));
    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_EQ(entriesBelow(outside), QStringList({"precious.txt"}));
}

// A folder that cannot be removed (here one that gains an entry after it was
// listed) is named in Update.log with its reason, and so is "uncompress"
// above it; the run still gets a folder of its own.
TEST(DeepTree, WhatCannotBeRemovedIsNamedInTheLogWithItsReason)
{
    IsolatedEnv env;
    readerSettings()->setValue(QStringLiteral("Preferences/General/bDebugMode"), 1);
    CUP_Log::CreateLog();
    const QString old = uncompressFolder(env) + QStringLiteral("/old");
    writeFile(old + QStringLiteral("/file.txt"), "old");
    int listed = 0;
    const StepHookGuard hook([&](const char* step) {
        // The second level listed is "old": a file arrives after its listing.
        if (std::strcmp(step, "remove-level") == 0 && ++listed == 2)
            writeFile(old + QStringLiteral("/late.txt"), "late");
    });
    const QString run = UpdaterApp::MakeFreshUncompressFolder();
    EXPECT_FALSE(run.isEmpty());
    EXPECT_TRUE(QFile::exists(old + QStringLiteral("/late.txt")));

    const QString log = QString::fromUtf8(readFile(logPath()));
    const QString reason = QString::fromLocal8Bit(std::strerror(ENOTEMPTY));
    EXPECT_TRUE(log.contains(QStringLiteral("clean-up: cannot remove the dir ") + QDir::toNativeSeparators(old)
                             + QStringLiteral(": ") + reason))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("clean-up: cannot remove the dir ")
                             + QDir::toNativeSeparators(uncompressFolder(env)) + QStringLiteral(": ") + reason))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("clean-up: the old unpack folders were not all removed: ")
                             + uncompressFolder(env)))
        << log.toStdString();
}
