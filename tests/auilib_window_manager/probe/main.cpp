// Shows a dialog on an X display under its window manager, lets the manager
// or a user's drag resize it, and says on one line how the window came to
// rest:
//
//   auilib_window_manager_probe FORM BUILD ACTION
//
// FORM is a plain form file or a shape: "empty-grid", or "spin-nests-NxM"
// (N nests of M spin boxes, one in another, all in one grid cell). BUILD is
// "library" (the widget library's dialog) or "reference" (Qt's own form
// builder, the control). ACTION is "maximise" or "fullscreen" (then back),
// or "drag" (the frame's corner dragged to the screen's corner, back halfway
// and out again).
//
// Every resize sent to the window is counted, and at each the window's
// widgets as laid out are priced. After the action the window is given time
// to settle (a second without a resize), then watched for two more seconds:
//   settled=1/0 settle_ms=N  (the last resize after the action's end)
//   resizes=N resizes_after=N repaints_after=N cpu_ms_after=X  (the last
//     three in the two seconds)
//   window=WxH laid_out=WxH max=WxH screen=WxH restored=WxH
//   over_seen=0/1 worst_use=N  (percent of the dearest budget)
//   held_logged=0/1  (the library said it held the window)
//   drag=grip/alt  (how the drag resized)
//   steps=WxH,...  (the window's size as each step came to rest)
// It exits 0 with the line, 2 with a message when it could not run.
#include "FormBudgetShapes.h"
#include "ManagerActions.h"
#include "ProbeWindow.h"
#include "ResizeWatch.h"
#include "Settling.h"

#include <QApplication>
#include <QFile>
#include <QLayout>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include <cstdio>

namespace {

constexpr int kQuietMs = 1000;
constexpr int kSettleTimeoutMs = 10000;
constexpr int kWatchedMs = 2000;

bool heldLogged = false;
QtMessageHandler previousHandler = nullptr;

void NoteHold(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.contains(QLatin1String("AUILib: window held at")))
        heldLogged = true;
    previousHandler(type, context, text);
}

QByteArray FormNamed(const QString& name)
{
    if (name == QLatin1String("empty-grid"))
        return budget_shapes::InOneCell(QByteArray());
    const QRegularExpressionMatch nests =
        QRegularExpression(QStringLiteral("^spin-nests-(\\d+)x(\\d+)$")).match(name);
    if (nests.hasMatch())
        return budget_shapes::InOneCell(
            budget_shapes::SpinNests(nests.captured(1).toInt(), nests.captured(2).toInt()));
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString SizeText(const QSize& size) { return QStringLiteral("%1x%2").arg(size.width()).arg(size.height()); }

int Fail(const QString& why)
{
    std::fprintf(stderr, "probe: %s\n", qPrintable(why));
    return 2;
}

// The action's steps, each waited on until the window settles.
class Run {
public:
    Run(QWidget* window, ResizeWatch& watch) : window_(window), watch_(watch) {}

    // A step's command, then the wait; a null text is success.
    template <typename Step>
    QString Settle(const Step& step)
    {
        const QString failure = step();
        if (!failure.isNull())
            return failure;
        const qint64 end = watch_.Now();
        settled_ = WaitUntilSettled(watch_, kQuietMs, kSettleTimeoutMs) && settled_;
        settleMs_ = std::max(settleMs_, std::max<qint64>(0, watch_.LastAt() - end));
        steps_ << SizeText(window_->size());
        return QString();
    }

    // Resizes and processor time while nothing is asked of the window.
    void Watch()
    {
        const int before = watch_.Count();
        const int repaintsBefore = watch_.Repaints();
        const double used = ProcessorMs();
        RunEventsFor(kWatchedMs);
        cpuMsAfter_ = ProcessorMs() - used;
        resizesAfter_ = watch_.Count() - before;
        repaintsAfter_ = watch_.Repaints() - repaintsBefore;
        windowSize_ = window_->size();
        laidOut_ = window_->layout() ? window_->layout()->geometry().size() : QSize();
        maximum_ = window_->maximumSize();
    }

    QString Line(const QString& restored, const QString& drag) const
    {
        QString line = QStringLiteral("settled=%1 settle_ms=%2 resizes=%3 resizes_after=%4 repaints_after=%5 "
                                      "cpu_ms_after=%6 ")
                           .arg(settled_ ? 1 : 0)
                           .arg(settleMs_)
                           .arg(watch_.Count())
                           .arg(resizesAfter_)
                           .arg(repaintsAfter_)
                           .arg(cpuMsAfter_, 0, 'f', 1);
        line += QStringLiteral("window=%1 laid_out=%2 max=%3 screen=%4")
                    .arg(SizeText(windowSize_), SizeText(laidOut_), SizeText(maximum_),
                         SizeText(window_->screen()->geometry().size()));
        line += QStringLiteral(" restored=%1 over_seen=%2 worst_use=%3 held_logged=%4")
                    .arg(restored)
                    .arg(watch_.OverSeen() ? 1 : 0)
                    .arg(watch_.WorstUse())
                    .arg(heldLogged ? 1 : 0);
        if (!drag.isEmpty())
            line += QStringLiteral(" drag=") + drag;
        line += QStringLiteral(" steps=") + steps_.join(QLatin1Char(','));
        return line;
    }

private:
    QWidget* window_;
    ResizeWatch& watch_;
    bool settled_ = true;
    qint64 settleMs_ = 0;
    int resizesAfter_ = 0;
    int repaintsAfter_ = 0;
    double cpuMsAfter_ = 0;
    QSize windowSize_;
    QSize laidOut_;
    QSize maximum_;
    QStringList steps_;   // the window's size as each step came to rest
};

QPoint CornerOf(QWidget* window) { return window->frameGeometry().bottomRight(); }

// The frame's corner out to the screen's corner, back halfway to the
// frame's other corner and out again; by the corner's grip, or else by Alt
// and the right button.
QString DragCorner(QWidget* window, Run& run, QString* how)
{
    const QSize screen = window->screen()->geometry().size();
    const QPoint far(screen.width() - 2, screen.height() - 2);
    // Openbox resizes from the corner nearest the pointer: for the Alt drag
    // a point just inside the window's own corner.
    bool altRight = false;
    auto start = [&]() {
        return altRight ? window->mapToGlobal(QPoint(window->width() - 4, window->height() - 4)) : CornerOf(window);
    };
    const QSize before = window->size();
    QString failure = run.Settle([&]() { return manager_actions::Drag(start(), far, altRight); });
    if (failure.isNull() && window->size() == before) {
        altRight = true;
        failure = run.Settle([&]() { return manager_actions::Drag(start(), far, altRight); });
    }
    *how = altRight ? QStringLiteral("alt") : QStringLiteral("grip");
    if (failure.isNull()) {
        const QRect frame = window->frameGeometry();
        const QPoint halfway = frame.topLeft() + (frame.bottomRight() - frame.topLeft()) / 2;
        failure = run.Settle([&]() { return manager_actions::Drag(start(), halfway, altRight); });
    }
    if (failure.isNull())
        failure = run.Settle([&]() { return manager_actions::Drag(start(), far, altRight); });
    return failure;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    // A text cursor's blink repaints its window twice a second by design (a
    // form's spin box takes the focus): off, the two seconds watched show
    // only what the window does after the manager's action.
    QApplication::setCursorFlashTime(0);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 4)
        return Fail(QStringLiteral("usage: FORM library|reference maximise|fullscreen|drag"));
    const QString build = arguments[2];
    const QString action = arguments[3];
    if ((build != QLatin1String("library") && build != QLatin1String("reference")) ||
        (action != QLatin1String("maximise") && action != QLatin1String("fullscreen") &&
         action != QLatin1String("drag")))
        return Fail(QStringLiteral("unknown build or action: %1 %2").arg(build, action));
    const QByteArray form = FormNamed(arguments[1]);
    if (form.isEmpty())
        return Fail(QStringLiteral("no form: %1").arg(arguments[1]));
    previousHandler = qInstallMessageHandler(&NoteHold);

    QString failure;
    QString line;
    {
        ProbeWindow probe(form, build == QLatin1String("library"));
        QWidget* window = probe.Window();
        if (!window)
            return Fail(probe.Failure());
        ResizeWatch watch(window);
        Run run(window, watch);
        probe.Show();
        if (!QTest::qWaitForWindowExposed(window, kSettleTimeoutMs))
            return Fail(QStringLiteral("the window was not shown"));
        WaitUntilSettled(watch, kQuietMs, kSettleTimeoutMs);
        QString restored = QStringLiteral("-");
        QString drag;
        if (action == QLatin1String("drag")) {
            failure = manager_actions::MoveToTopLeft(window);
            if (failure.isNull())
                WaitUntilSettled(watch, kQuietMs, kSettleTimeoutMs);
            if (failure.isNull())
                failure = DragCorner(window, run, &drag);
            if (failure.isNull())
                run.Watch();
        } else {
            const QString state = action == QLatin1String("maximise") ? QStringLiteral("maximized_vert,maximized_horz")
                                                                       : QStringLiteral("fullscreen");
            failure = run.Settle([&]() { return manager_actions::ChangeState(window, QStringLiteral("add,") + state); });
            if (failure.isNull()) {
                run.Watch();
                failure = run.Settle(
                    [&]() { return manager_actions::ChangeState(window, QStringLiteral("remove,") + state); });
                restored = SizeText(window->size());
            }
        }
        line = run.Line(restored, drag);
    }
    qInstallMessageHandler(previousHandler);
    if (!failure.isNull())
        return Fail(failure);
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
    return 0;
}
