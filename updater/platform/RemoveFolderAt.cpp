#include "RemoveFolderAt.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Platform {

namespace {

// Deeper trees are not removed: each level holds a descriptor open.
const int kMaxDepth = 64;

bool removeFolderAt(int dirFd, const char* name, int depth)
{
    if (depth > kMaxDepth)
        return false;
    const int fd = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    // The names are read first: entries removed while the folder is read
    // may make readdir skip others.
    std::vector<std::string> names;
    const int listFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0)
            ::close(listFd);
        ::close(fd);
        return false;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string entryName = entry->d_name;
        if (entryName != "." && entryName != "..")
            names.push_back(entryName);
    }
    ::closedir(dir);

    bool removed = true;
    for (const std::string& entry : names) {
        struct stat st;
        if (::fstatat(fd, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            removed = removed && errno == ENOENT;
            continue;
        }
        if (S_ISDIR(st.st_mode))
            removed = removeFolderAt(fd, entry.c_str(), depth + 1) && removed;
        else if (::unlinkat(fd, entry.c_str(), 0) != 0 && errno != ENOENT)
            removed = false;
    }
    ::close(fd);
    // AT_REMOVEDIR never removes a link or a file that took the folder's
    // place in the meantime.
    if (removed && ::unlinkat(dirFd, name, AT_REMOVEDIR) != 0 && errno != ENOENT)
        removed = false;
    return removed;
}

} // namespace

bool removeFolderAt(int dirFd, const char* name)
{
    return removeFolderAt(dirFd, name, 0);
}

} // namespace Platform
