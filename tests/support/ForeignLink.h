#pragma once
// Links at the reader's folders as two kinds of people leave them: the user
// who moved a folder elsewhere (a link of their own), and another local user
// (a link that belongs to someone else).
#include <QFile>
#include <QString>

#include <sys/types.h>
#include <unistd.h>

// A user and group that no test process runs as.
constexpr uid_t kOtherUserId = 4242;
constexpr gid_t kOtherGroupId = 4242;

// Makes a symbolic link at `at` to `target`; with `foreign`, hands it to the
// other user. False when that cannot be done (only root can give a link away):
// callers skip and say so.
inline bool plantLink(const QString& target, const QString& at, bool foreign)
{
    if (!QFile::link(target, at))
        return false;
    return !foreign || ::lchown(QFile::encodeName(at).constData(), kOtherUserId, kOtherGroupId) == 0;
}

// Whether this process may give links away.
inline bool canGiveLinksAway()
{
    return ::geteuid() == 0;
}
