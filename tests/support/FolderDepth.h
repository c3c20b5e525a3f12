// How deep the folders below an open folder go, read through descriptors
// without following a link: for the rows that plant or unpack deep trees.
#pragma once

#include "FolderSteps.h"

#include <QByteArray>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

// The deepest level below the folder `fd` (0: no folder inside), no link followed.
inline int depthBelow(int fd)
{
    int deepest = 0;
    for (const QByteArray& name : Platform::entryNamesAt(fd)) {
        const int inner = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner < 0)
            continue;
        deepest = std::max(deepest, 1 + depthBelow(inner));
        ::close(inner);
    }
    return deepest;
}
