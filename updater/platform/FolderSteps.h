#pragma once
// Work below a folder that was reached by a no-follow walk. Once the agent
// holds a folder's descriptor, every later step in it (remove, open, list,
// lock, rename) names its entries relative to that descriptor: looking the
// folder's path up again would follow whatever link a local process has
// planted at one of its levels in the meantime.
#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>

#include <functional>

class QFile;

namespace Platform {

// A descriptor owned by one object, closed when it goes.
class OwnedFd
{
public:
    OwnedFd() = default;
    explicit OwnedFd(int fd) : m_fd(fd) {}
    ~OwnedFd() { reset(); }
    OwnedFd(OwnedFd&& other) noexcept : m_fd(other.release()) {}
    OwnedFd& operator=(OwnedFd&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset(int fd = -1);

private:
    int m_fd = -1;
};

// A second close-on-exec descriptor of the same open folder, or -1.
int duplicateFd(int fd);

// Receives a line for the agent's log (what could not be removed, and why).
using RemoveLog = std::function<void(const QString& line)>;

// How many levels below the entry a removal holds open at once.
constexpr int kMaxRemoveDepth = 128;

// Removes the entry `name` of the folder `dirFd` with everything below it.
// Each level is opened relative to its parent with O_NOFOLLOW|O_DIRECTORY
// and emptied through that descriptor, so a link met at any level (the
// entry itself included) is removed as a link and its target is untouched.
// Nothing at the name counts as done. A tree of any depth goes: at most
// kMaxRemoveDepth levels are held open at once (a descriptor and a stack
// frame each); a folder below them is moved up into the entry itself,
// relative to the descriptors held (renameat, which never follows a link),
// and removed by the next pass over the entry. `shownAs` is the entry's
// path for the log lines. Whatever cannot be removed is written to the
// debug output and, with the reason, to `log`. True when everything went.
bool removeTreeAt(int dirFd, const QByteArray& name, const QString& shownAs = QString(),
                  const RemoveLog& log = RemoveLog());

// Names in the folder `dirFd` ("." and ".." left out), in directory order.
QList<QByteArray> entryNamesAt(int dirFd);

// Opens the regular file `name` of `dirFd` for reading without following a
// link there and without blocking on a FIFO. A close-on-exec descriptor, or -1.
int openRegularAt(int dirFd, const QByteArray& name);

// The size of the regular file `name` of `dirFd` (a link is not followed);
// -1 when no regular file stands there.
qint64 regularFileSizeAt(int dirFd, const QByteArray& name);

// An advisory lock on the file `name` of `dirFd` (made when missing, never
// through a link). Taken without waiting; released (and the file removed)
// when the object goes.
class FolderLock
{
public:
    FolderLock() = default;
    ~FolderLock() { unlock(); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // False when another holder has it or the file cannot be made.
    bool tryLock(int dirFd, const QByteArray& name);
    void unlock();
    bool isLocked() const { return m_fd.valid(); }

private:
    OwnedFd m_dir;
    QByteArray m_name;
    OwnedFd m_fd;
};

// Test seam: called with the step's name ("cleanup", "download", "bound",
// "unpack", "copy", and for the update query's reply "query" before its
// transfer and "reply" before it is read) between the walk that reached a
// folder and the file step that works below it, and with "remove-level"
// each time removeTreeAt has listed a level and is about to remove its
// entries, and "remove-pass" each time it starts a further pass over the
// entry (after levels past the bound were moved up into it). Nothing is
// called without a hook.
using StepHook = std::function<void(const char* step)>;
void setStepHook(StepHook hook);
void reachedStep(const char* step);

} // namespace Platform
