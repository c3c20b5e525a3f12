// The forms of the agent's dialogs, of the gallery and of the test fixtures,
// read once for the tests that run each of them through the checks or the
// builder. The fixtures include the hostile ones and one that is no XML at
// all, which those tests tell apart by name.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QStringList>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <vector>

struct FolderForm {
    QString path;   // for a test's trace
    QString name;   // the file's name, which marks the fixtures meant to fail
    QByteArray bytes;
};

// Every form of the three folders, folder by folder in the order the folder
// lists them. A form that cannot be read fails the test calling this.
// By hand, FORM_FOLDERS (folders separated by ':') adds the forms below each
// of them: other programs' forms, which nobody here wrote.
inline std::vector<FolderForm> FolderForms()
{
    std::vector<FolderForm> forms;
    QStringList folders = {QStringLiteral(AGENT_FORMS_DIR), QStringLiteral(GALLERY_FORMS_DIR),
                           QStringLiteral(AUILIB_FIXTURES_PLAIN "/auiresources/ui")};
    for (const QString& root : qEnvironmentVariable("FORM_FOLDERS").split(':', Qt::SkipEmptyParts)) {
        QDirIterator below(root, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        folders << root;
        while (below.hasNext())
            folders << below.next();
    }
    for (const QString& folder : folders) {
        for (const QFileInfo& info : QDir(folder).entryInfoList({"*.ui"}, QDir::Files)) {
            QFile file(info.filePath());
            if (file.open(QIODevice::ReadOnly))
                forms.push_back({info.filePath(), info.fileName(), file.readAll()});
            else
                ADD_FAILURE() << "cannot read " << info.filePath().toStdString();
        }
    }
    return forms;
}
