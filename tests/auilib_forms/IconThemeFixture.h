// An icon theme of one 16-pixel picture, red, in a folder of its own, made
// Qt's theme while it lives; Qt's theme before it comes back after.
#pragma once

#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QString>
#include <QStringList>

class IconThemeFixture {
public:
    // The theme named name holds the icon named icon.
    IconThemeFixture(const char* name, const char* icon)
    {
        const QString theme = QString::fromStdString(themes_.Path(name));
        QDir().mkpath(theme + QStringLiteral("/16x16/actions"));
        QFile index(theme + QStringLiteral("/index.theme"));
        if (index.open(QIODevice::WriteOnly))
            index.write(QByteArray("[Icon Theme]\nName=") + name +
                        "\nDirectories=16x16/actions\n[16x16/actions]\nSize=16\n");
        index.close();
        QImage picture(16, 16, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        picture.save(theme + QStringLiteral("/16x16/actions/") + QLatin1String(icon) + QStringLiteral(".png"));
        QIcon::setThemeSearchPaths({QString::fromStdString(themes_.Path(""))});
        QIcon::setThemeName(QLatin1String(name));
    }
    ~IconThemeFixture()
    {
        QIcon::setThemeSearchPaths(paths_);
        QIcon::setThemeName(name_);
    }
    IconThemeFixture(const IconThemeFixture&) = delete;
    IconThemeFixture& operator=(const IconThemeFixture&) = delete;

private:
    QStringList paths_ = QIcon::themeSearchPaths();
    QString name_ = QIcon::themeName();
    TempFolder themes_;
};
