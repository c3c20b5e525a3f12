// Comm::deleteDir: removes a tree, never anything reached through a link.
#include "Comm.h"
#include "WriteFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Returns a marker instead of empty data when the file cannot be opened, so a missing file never
// compares equal to expected contents.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

mode_t modeOf(const QString& path)
{
    // Zero-filled so that a failed lstat yields mode 0 rather than stack garbage.
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode;
}

// lstat does not follow a final link, so a leftover link counts as existing even when its target
// is gone or still present, unlike QFileInfo::exists.
bool linkExists(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

TEST(DeleteDir, RemovesNestedHiddenAndReadOnlyEntries)
{
    QTemporaryDir tmp;
    const QString tree = tmp.path() + QStringLiteral("/tree");
    writeFile(tree + QStringLiteral("/a.txt"), "a");
    writeFile(tree + QStringLiteral("/.hidden"), "h");
    writeFile(tree + QStringLiteral("/sub/deeper/b.bin"), "b");
    // This file is made read-only below: removing it needs write access to its folder, not to the
    // file.
    writeFile(tree + QStringLiteral("/sub/readonly.txt"), "r");
    ::chmod(QFile::encodeName(tree + QStringLiteral("/sub/readonly.txt")).constData(), 0444);
    QDir().mkpath(tree + QStringLiteral("/empty"));

    // The trailing slash must still name the folder; the temporary folder above it has to survive.
    EXPECT_TRUE(Comm::deleteDir(tree + QStringLiteral("/")));
    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_TRUE(QFileInfo::exists(tmp.path()));
}

TEST(DeleteDir, MissingOrEmptyPathIsNothingToDo)
{
    QTemporaryDir tmp;
    writeFile(tmp.path() + QStringLiteral("/keep.txt"), "k");
    // A folder that does not exist counts as already removed, so the call reports success.
    EXPECT_TRUE(Comm::deleteDir(tmp.path() + QStringLiteral("/absent/")));
    // An empty path must not be read as the current folder.
    const QString before = QDir::currentPath();
    // Making the temporary folder current means that treating the empty path as "." would delete
    // keep.txt and fail the check below.
    ASSERT_TRUE(QDir::setCurrent(tmp.path()));
    EXPECT_TRUE(Comm::deleteDir(QString()));
    QDir::setCurrent(before);
    EXPECT_TRUE(QFileInfo::exists(tmp.path() + QStringLiteral("/keep.txt")));
}

TEST(DeleteDir, LinksAreRemovedWithoutTouchingTheirTargets)
{
    QTemporaryDir tmp;
    const QString outside = tmp.path() + QStringLiteral("/outside");
    writeFile(outside + QStringLiteral("/data.txt"), "outside data");
    writeFile(outside + QStringLiteral("/nested/more.txt"), "more");
    const QString outsideFile = tmp.path() + QStringLiteral("/outside-file.txt");
    writeFile(outsideFile, "single");
    // Read-only targets: a permission change would show.
    ::chmod(QFile::encodeName(outsideFile).constData(), 0444);
    ::chmod(QFile::encodeName(outside + QStringLiteral("/data.txt")).constData(), 0400);
    // Modes are captured after the chmod calls, so any permission change made to a target while
    // its link is removed shows as a mismatch.
    const mode_t fileMode = modeOf(outsideFile);
    const mode_t dataMode = modeOf(outside + QStringLiteral("/data.txt"));
    const mode_t folderMode = modeOf(outside);

    const QString tree = tmp.path() + QStringLiteral("/tree");
    QDir().mkpath(tree + QStringLiteral("/sub"));
    ASSERT_TRUE(QFile::link(outside, tree + QStringLiteral("/to-folder")));
    ASSERT_TRUE(QFile::link(outsideFile, tree + QStringLiteral("/sub/to-file")));
    // A dangling link must go too, although nothing exists at its target.
    ASSERT_TRUE(QFile::link(tmp.path() + QStringLiteral("/nowhere"), tree + QStringLiteral("/broken")));
    // The folder named for deletion may itself be a link.
    const QString linkedRoot = tmp.path() + QStringLiteral("/linked-root");
    ASSERT_TRUE(QFile::link(outside, linkedRoot));

    EXPECT_TRUE(Comm::deleteDir(tree));
    // With a trailing slash the path would resolve through the link; the test expects only the
    // link itself to go.
    EXPECT_TRUE(Comm::deleteDir(linkedRoot + QStringLiteral("/")));

    // linkExists is used because linkedRoot's target still exists, so a check that follows links
    // would always report it present.
    EXPECT_FALSE(linkExists(tree));
    EXPECT_FALSE(linkExists(linkedRoot));
    EXPECT_EQ(readFile(outside + QStringLiteral("/data.txt")), QByteArray("outside data"));
    EXPECT_EQ(readFile(outside + QStringLiteral("/nested/more.txt")), QByteArray("more"));
    EXPECT_EQ(readFile(outsideFile), QByteArray("single"));
    EXPECT_EQ(modeOf(outsideFile), fileMode);
    EXPECT_EQ(modeOf(outside + QStringLiteral("/data.txt")), dataMode);
    EXPECT_EQ(modeOf(outside), folderMode);
}

// Removing needs write access to the folders, never to the files: a read-only
// folder inside the tree is emptied, and a file that shares its contents with
// one outside (a hard link) loses only its name here, its mode unchanged.
TEST(DeleteDir, ReadOnlyFoldersGoAndHardLinkedFilesKeepTheirMode)
{
    QTemporaryDir tmp;
    const QString outsideFile = tmp.path() + QStringLiteral("/outside.txt");
    writeFile(outsideFile, "outside");
    ::chmod(QFile::encodeName(outsideFile).constData(), 0400);
    const mode_t outsideMode = modeOf(outsideFile);

    const QString tree = tmp.path() + QStringLiteral("/tree");
    writeFile(tree + QStringLiteral("/locked/inner.txt"), "x");
    // shared.txt and outsideFile are one inode, so a chmod on shared.txt during removal would
    // change outsideFile's mode and fail the check at the end.
    ASSERT_EQ(::link(QFile::encodeName(outsideFile).constData(),
                     QFile::encodeName(tree + QStringLiteral("/locked/shared.txt")).constData()),
              0);
    ::chmod(QFile::encodeName(tree + QStringLiteral("/locked")).constData(), 0555);

    // The locked folder is mode 0555, so emptying it needs the removal to regain write access to
    // that folder.
    EXPECT_TRUE(Comm::deleteDir(tree));
    EXPECT_FALSE(linkExists(tree));
    EXPECT_EQ(readFile(outsideFile), QByteArray("outside"));
    EXPECT_EQ(modeOf(outsideFile), outsideMode);
}
