// One line of what a held window stands at on a display of several
// screens, as the hold probe prints it (main.cpp lists the keys): the
// window's sizes and those it tells the platform, where its layout placed
// its widgets, its frame, what its paints cost, and what Qt makes of each
// screen. Geometries are in Qt's own pixels; the widget's own size and
// frame are what it last heard of, the real ones what the platform's
// window has now (a density changed under a window changes only these).
#pragma once

#include "ResizeWatch.h"

#include <QGuiApplication>
#include <QLayout>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QWindow>

inline QString HoldRectText(const QRect& rect)
{
    return QStringLiteral("%1,%2,%3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

inline QString HoldSizeText(const QSize& size) { return QStringLiteral("%1x%2").arg(size.width()).arg(size.height()); }

struct HoldNotes {
    bool noneWithin = false;   // the library said no size it may take is within the budgets
    bool heldLogged = false;   // the library said it held the window
    int heardScreen = 0;       // the window's screenChanged
};

// watch has watched the window since it showed, step since the last
// settle.
inline QString HoldStateLine(QWidget* window, const ResizeWatch& watch, const ResizeWatch& step,
                             const HoldNotes& notes)
{
    QStringList words{QStringLiteral("state")};
    const QWindow* handle = window->windowHandle();
    const QScreen* screen = handle ? handle->screen() : nullptr;
    const QLayout* layout = window->layout();
    words << QStringLiteral("window=0x%1").arg(window->winId(), 0, 16)
          << QStringLiteral("on=%1").arg(screen ? screen->name() : QStringLiteral("none"))
          << QStringLiteral("dpr=%1").arg(window->devicePixelRatioF())
          << QStringLiteral("size=%1").arg(HoldSizeText(window->size()))
          << QStringLiteral("min=%1").arg(HoldSizeText(window->minimumSize()))
          << QStringLiteral("max=%1").arg(HoldSizeText(window->maximumSize()))
          << QStringLiteral("frame=%1").arg(HoldRectText(window->frameGeometry()))
          << QStringLiteral("real=%1").arg(handle ? HoldRectText(handle->geometry()) : QStringLiteral("none"))
          << QStringLiteral("real_frame=%1").arg(handle ? HoldRectText(handle->frameGeometry()) : QStringLiteral("none"))
          << QStringLiteral("laid_out=%1").arg(layout ? HoldRectText(layout->geometry()) : QStringLiteral("none"))
          << QStringLiteral("resizes=%1").arg(watch.Count()) << QStringLiteral("repaints=%1").arg(watch.Repaints())
          << QStringLiteral("over_seen=%1").arg(watch.OverSeen() ? 1 : 0)
          << QStringLiteral("worst_use=%1").arg(watch.WorstUse())
          << QStringLiteral("step_over_seen=%1").arg(step.OverSeen() ? 1 : 0)
          << QStringLiteral("step_worst_use=%1").arg(step.WorstUse())
          << QStringLiteral("none_within=%1").arg(notes.noneWithin ? 1 : 0)
          << QStringLiteral("held_logged=%1").arg(notes.heldLogged ? 1 : 0)
          << QStringLiteral("heard_screen=%1").arg(notes.heardScreen)
          << QStringLiteral("screens=%1").arg(QGuiApplication::screens().size());
    for (const QScreen* each : QGuiApplication::screens()) {
        const QString name = each->name();
        words << QStringLiteral("%1=%2").arg(name, HoldRectText(each->geometry()))
              << QStringLiteral("%1_available=%2").arg(name, HoldRectText(each->availableGeometry()))
              << QStringLiteral("%1_dpr=%2").arg(name).arg(each->devicePixelRatio());
    }
    return words.join(QLatin1Char(' '));
}
