#pragma once
#include <QString>

namespace Comm {
// Deletes a folder tree. The folders above it are taken as the path leads;
// below them every level is opened relative to its parent without following
// a link, so symbolic links (the folder named itself included) are removed as
// links: their targets are never changed and linked folders never entered.
// A tree of any depth goes (Platform::removeTreeAt); what cannot be removed
// is named in the log with its reason. True when everything went (also when
// the folder does not exist).
bool deleteDir(const QString& path);
}
