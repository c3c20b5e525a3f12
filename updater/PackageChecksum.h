#pragma once
// The MD5 digest the update service gives for a module's package ("md5" of
// its record), checked against the file before the package is used. Only a
// value that is a digest (32 hexadecimal digits, any letter case) can be
// checked; an empty one means the service gave none.
#include <QByteArray>
#include <QString>

namespace PackageChecksum {

enum class Verdict {
    NoneGiven,   // no digest: nothing to check
    Unusable,    // something that is no MD5 digest: cannot be checked
    Matches,
    Differs,     // includes a file that cannot be read
};

// Reads the regular file `name` of the folder `folderFd` (a link at the name
// is not followed) and compares its digest with `given`. `why` (when not
// null) receives a one-line account for anything but Matches and NoneGiven.
Verdict check(int folderFd, const QByteArray& name, const QByteArray& given, QString* why);

} // namespace PackageChecksum
