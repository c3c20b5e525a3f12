/*
 * Checks a downloaded package against the MD5 digest the service gave. The given text is trimmed
 * and validated first. The named entry is then opened relative to an open folder without following
 * a link, read in 1 MiB chunks into an MD5 hash, and the hex digests are compared without regard
 * to letter case. Any failure to open, inspect or read the file counts as Differs, with a reason
 * in `why` when it is given.
 */
#include "PackageChecksum.h"

#include <QCryptographicHash>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PackageChecksum {

namespace {

// A digest is exactly 32 hexadecimal digits of either case: 31 digits, or any 'g', makes the value
// Unusable rather than Differs.
bool isDigest(const QByteArray& text)
{
    if (text.size() != 32)
        return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

} // namespace

Verdict check(int folderFd, const QByteArray& name, const QByteArray& given, QString* why)
{
    // Surrounding whitespace is dropped first, so a value with a trailing line end still checks,
    // and a value of blanks only counts as NoneGiven.
    const QByteArray digest = given.trimmed();
    if (digest.isEmpty())
        return Verdict::NoneGiven;
    if (!isDigest(digest)) {
        // The refused text is cut to 64 bytes and percent-encoded, so the service's bytes reach
        // the log neither raw nor unbounded.
        if (why)
            *why = QStringLiteral("the service's md5 is no digest: ") + QString::fromLatin1(digest.left(64).toPercentEncoding());
        return Verdict::Unusable;
    }
    // With O_NOFOLLOW, a symbolic link at the name makes the open fail, which is reported as
    // Differs.
    const int fd = ::openat(folderFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    // The descriptor itself is inspected, so the checked type is that of the very file read, and
    // only a regular file is hashed.
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        if (why)
            *why = QStringLiteral("cannot read the package to check its md5: ") + QString::fromLocal8Bit(std::strerror(error));
        return Verdict::Differs;
    }
    QCryptographicHash hash(QCryptographicHash::Md5);
    QByteArray buffer(1024 * 1024, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), size_t(buffer.size()));
        // A read cut short by a signal is retried rather than taken as a failure.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            if (why)
                *why = QStringLiteral("cannot read the package to check its md5: ") + QString::fromLocal8Bit(std::strerror(error));
            return Verdict::Differs;
        }
        if (n == 0)
            break;
        hash.addData(buffer.constData(), int(n));
    }
    ::close(fd);
    // toHex gives lower case, so the given digest is lowered to match: "ABCD..." and "abcd..." are
    // the same digest.
    const QByteArray actual = hash.result().toHex();
    if (actual == digest.toLower())
        return Verdict::Matches;
    if (why)
        *why = QStringLiteral("md5 %1 of the package is not the %2 the service gave")
                   .arg(QString::fromLatin1(actual), QString::fromLatin1(digest.toLower()));
    return Verdict::Differs;
}

} // namespace PackageChecksum
