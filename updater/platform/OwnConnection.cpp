/*
 * Decides whether an accepted TCP connection has its other end among this process's own
 * descriptors. connectionFromThisProcess records the accepted socket's two addresses, walks the
 * process's descriptors, and isOtherEnd matches each socket's ends crosswise through sameAddress.
 */
#include "OwnConnection.h"

#include <cstring>
#include <dirent.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// IPv4 and IPv6 ends match on port and address alone, so padding and fields such as flow info are
// ignored; any other family needs equal lengths and identical bytes.
bool sameAddress(const sockaddr_storage& a, socklen_t aLength, const sockaddr_storage& b, socklen_t bLength)
{
    if (a.ss_family != b.ss_family)
        return false;
    if (a.ss_family == AF_INET) {
        const auto& x = reinterpret_cast<const sockaddr_in&>(a);
        const auto& y = reinterpret_cast<const sockaddr_in&>(b);
        return x.sin_port == y.sin_port && x.sin_addr.s_addr == y.sin_addr.s_addr;
    }
    if (a.ss_family == AF_INET6) {
        const auto& x = reinterpret_cast<const sockaddr_in6&>(a);
        const auto& y = reinterpret_cast<const sockaddr_in6&>(b);
        return x.sin6_port == y.sin6_port && std::memcmp(&x.sin6_addr, &y.sin6_addr, sizeof x.sin6_addr) == 0;
    }
    return aLength == bLength && std::memcmp(&a, &b, aLength) == 0;
}

struct Ends
{
    sockaddr_storage local{};
    // Lengths start at the storage size because getsockname and getpeername read them as the room
    // given and overwrite them with the size used.
    socklen_t localLength = sizeof(sockaddr_storage);
    sockaddr_storage peer{};
    socklen_t peerLength = sizeof(sockaddr_storage);
};

bool endsOf(int fd, Ends& ends)
{
    return ::getsockname(fd, reinterpret_cast<sockaddr*>(&ends.local), &ends.localLength) == 0
        && ::getpeername(fd, reinterpret_cast<sockaddr*>(&ends.peer), &ends.peerLength) == 0;
}

// The other end of `accepted`, when `fd` is it.
bool isOtherEnd(int fd, int acceptedFd, const Ends& accepted)
{
    // The accepted descriptor is the end being matched, not its partner, so it is passed over.
    if (fd == acceptedFd)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode))
        return false;
    Ends ends;
    return endsOf(fd, ends) && sameAddress(ends.local, ends.localLength, accepted.peer, accepted.peerLength)
        && sameAddress(ends.peer, ends.peerLength, accepted.local, accepted.localLength);
}

} // namespace

bool connectionFromThisProcess(int acceptedFd)
{
    Ends accepted;
    if (acceptedFd < 0 || !endsOf(acceptedFd, accepted))
        return false;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        const int own = ::dirfd(dir);
        bool found = false;
        while (const dirent* entry = ::readdir(dir)) {
            char* end = nullptr;
            const long fd = std::strtol(entry->d_name, &end, 10);
            // Names that are not wholly a number, such as "." and "..", are skipped, and so is the
            // descriptor opendir holds for this listing.
            if (end == entry->d_name || *end != '\0' || fd == own)
                continue;
            if (isOtherEnd(int(fd), acceptedFd, accepted)) {
                found = true;
                break;
            }
        }
        ::closedir(dir);
        return found;
    }
    // Without /proc, every descriptor number below the table size is tried; closed numbers fail
    // fstat and are passed over.
    const int most = ::getdtablesize();
    for (int fd = 0; fd < most; ++fd)
        if (isOtherEnd(fd, acceptedFd, accepted))
            return true;
    return false;
}

} // namespace Platform
