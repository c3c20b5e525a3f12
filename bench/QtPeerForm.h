// Qt's own form builder (QUiLoader) building the plain form the library
// builds, for the forms benchmark's lines: what Qt itself costs to load and
// show a form, printed beside what the library costs, so that what the form
// check and the library add reads apart from Qt's own work.
//
// Qt's builder gets the form's text as it stands: no check, no dropped
// property, no price of what the window paints and no hold of its size. A
// class of the library's own that Qt's builder does not know
// (HyperLinkElement, DrawElement, QComboBoxFS) is built as the Qt class the
// forms' table gives it (FormVocabulary.h): a QLabel, a QWidget, a QComboBox.
#pragma once

#include "FormVocabulary.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QElapsedTimer>
#include <QEvent>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QToolTip>
#include <QUiLoader>
#include <QWidget>
#include <QWindow>

#include <ctime>
#include <map>
#include <memory>

namespace qt_peer {

inline double ProcessCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The form with each widget class Qt's builder does not know named as the
// Qt class the forms' table builds it of.
inline QByteArray AsQtBuildsIt(const QByteArray& form)
{
    static const std::map<QString, QString> kQtClasses = [] {
        std::map<QString, QString> classes;
        const QStringList known = QUiLoader().availableWidgets();
        for (const auto& entry : AUILib::FormWidgetClasses()) {
            if (!known.contains(entry.first) && entry.second)
                classes[entry.first] = QString::fromLatin1(entry.second->className());
        }
        return classes;
    }();
    QString text = QString::fromUtf8(form);
    for (const auto& entry : kQtClasses)
        text.replace(QStringLiteral("<widget class=\"%1\"").arg(entry.first),
                     QStringLiteral("<widget class=\"%1\"").arg(entry.second));
    return text.toUtf8();
}

// Qt's builder's window of the form, or none.
inline std::unique_ptr<QWidget> Build(const QByteArray& form)
{
    QByteArray text = AsQtBuildsIt(form);
    QBuffer buffer(&text);
    buffer.open(QIODevice::ReadOnly);
    QUiLoader loader;
    loader.setTranslationEnabled(false);
    return std::unique_ptr<QWidget>(loader.load(&buffer));
}

// Shows window and processes events (laid out and painted); with toolTips,
// then shows each tool tip of the form over its widget. The forms benchmark
// shows the library's dialog and Qt's builder's window by this one step.
inline void Show(QWidget* window, bool toolTips)
{
    window->show();
    QApplication::processEvents();   // laid out and painted
    if (!toolTips)
        return;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->toolTip().isEmpty())
            continue;
        QToolTip::showText(widget->mapToGlobal(QPoint(1, 1)), widget->toolTip(), widget);
        QApplication::processEvents();
    }
    QToolTip::hideText();
}

// Shows window, waits until the display server says it is exposed (the
// wait is idle), processes events (laid out and painted) and paints it once
// more: the walk's step for the library's dialog and Qt's builder's window.
inline void ShowExposedAndPainted(QWidget* window)
{
    window->show();
    QElapsedTimer waited;
    waited.start();
    while (window->windowHandle() && !window->windowHandle()->isExposed() && waited.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QApplication::processEvents();   // laid out and painted
    window->repaint();
    QApplication::processEvents();
}

// What a load and show of the form by Qt's builder took: processor time in
// milliseconds, and the window's size once shown.
struct Run {
    bool built = false;
    double cpuMs = 0;
    QSize shown;
};

// Loads the form with Qt's builder, shows it and processes events (laid
// out and painted), shows each tool tip of the form over its widget when
// toolTips is set, hides and deletes the window: what the forms benchmark
// does with the library's dialog of the same form.
inline Run LoadAndShow(const QByteArray& form, bool toolTips)
{
    Run run;
    const double start = ProcessCpuMs();
    {
        std::unique_ptr<QWidget> window = Build(form);
        if (window) {
            run.built = true;
            Show(window.get(), toolTips);
            run.shown = window->size();
            window->hide();
        }
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    run.cpuMs = ProcessCpuMs() - start;
    return run;
}

// The same as the walk of the admitted values loads, shows and paints the
// library's dialog (FormWalk.h): shown, waited for until the display server
// says it is exposed (the wait is idle), laid out and painted, painted once
// more.
inline Run LoadShowPaint(const QByteArray& form)
{
    Run run;
    const double start = ProcessCpuMs();
    {
        std::unique_ptr<QWidget> window = Build(form);
        if (window) {
            run.built = true;
            ShowExposedAndPainted(window.get());
            run.shown = window->size();
            window->hide();
        }
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    run.cpuMs = ProcessCpuMs() - start;
    return run;
}

} // namespace qt_peer
