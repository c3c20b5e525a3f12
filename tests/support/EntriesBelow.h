#pragma once
// Everything below a folder, as paths relative to it, sorted: what a test
// compares to show that nothing was written somewhere.
#include <QDir>
#include <QDirIterator>
#include <QStringList>

inline QStringList entriesBelow(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}
