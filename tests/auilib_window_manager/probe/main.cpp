// Shows a dialog on an X display under its window manager, lets the manager,
// a user's drag or the application resize it, and says on one line how the
// window came to rest:
//
//   auilib_window_manager_probe FORM BUILD ACTION
//
// FORM is a plain form file or a shape (ProbeForms.h). BUILD is "library"
// (the widget library's dialog) or "reference" (Qt's own form builder, the
// control). ACTION is one of
//   maximise, fullscreen  the manager's state, then back
//   drag                  the frame's corner dragged to the screen's
//                         corner, back halfway and out again
//   narrow-app            the application narrows the window to 1530
//                         pixels in three steps, its height kept
//   narrow-drag           the user drags the frame's right edge in until
//                         the window is 1530 pixels wide
//   show-later-maximise   the form's later parts hidden before the window
//                         shows, shown once it stands, then maximise
//   long-text             the application gives the form's grown label
//                         its long text
//   larger-font           the application gives the grown label 16 points
//   application-font      the application's font made 16 points
//   pick-page             the application narrows the window to 1560
//                         pixels, then the user picks the second page
//   pick-page-back        as pick-page, then the first page picked back
//                         and the application's resize to 800 by 600
//   pick-page-edge        as pick-page, the narrowed window first moved
//                         by the manager to 20 pixels from the screen's
//                         right edge
//   pick-page-maximum     as pick-page, under the application's maximum
//                         of 1600 by 1000
// (the library's build hides and shows them through its controls, the
// control's through Qt's own calls).
//
// Every resize sent to the window is counted, and whenever a widget in it
// paints after something in it moved, the window's widgets are priced as
// they stand laid out then: what that paint draws. After each step the window is given time to settle (a second
// without a resize), and after the action (a state's, before it is taken
// away) watched for two more seconds:
//   settled=1/0 settle_ms=N settle_cpu_ms=N  (the last resize after a
//     step's end, in wall time and in the process's processor time; the
//     most of any step)
//   resizes=N resizes_after=N repaints_after=N cpu_ms_after=X  (the last
//     three in the two seconds) load_per_core=X  (the machine's one-minute
//     load average per core as a step ended, the most of any step)
//   window=WxH laid_out=WxH max=WxH screen=WxH restored=WxH
//   over_seen=0/1 over_step=N  (painted over a budget, first by the end of
//     step N; 0 as shown, -1 never) worst_use=N  (percent of the dearest
//     budget)
//   held_logged=0/1  (the library said it held the window)
//   none_within=0/1  (the library said no size it may give is within the
//     budgets) shown=WxH  (the window's size before the action)
//   minimum=WxH frame=X,Y,WxH  (at the end) room=X,Y,WxH  (its screen's
//     free area)
//   drag=grip/alt  (how a drag resized)
//   steps=WxH,...  (the window's size as each step came to rest)
//   step_cpu_ms=N,...  step_mb=N,...  (each step's processor time, and the
//     rise of the resident memory's peak over what was resident before it)
// It exits 0 with the line, 2 with a message when it could not run.
#include "ActionSteps.h"
#include "ManagerActions.h"
#include "ProbeForms.h"
#include "ProbeWindow.h"
#include "ResizeWatch.h"
#include "Settling.h"
#include "WindowActions.h"

#include <QApplication>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

#include <cstdio>

namespace {

constexpr int kNarrowWidth = 1530;
constexpr int kNarrowSteps = 3;

constexpr int kPickPageWidth = 1560;
constexpr int kEdgeGap = 20;
constexpr QSize kApplicationMaximum(1600, 1000);
constexpr QSize kResizedBack(800, 600);
constexpr int kGrownPoints = 16;

const QStringList kActions = {QStringLiteral("maximise"),         QStringLiteral("fullscreen"),
                              QStringLiteral("drag"),             QStringLiteral("narrow-app"),
                              QStringLiteral("narrow-drag"),      QStringLiteral("show-later-maximise"),
                              QStringLiteral("long-text"),        QStringLiteral("larger-font"),
                              QStringLiteral("application-font"), QStringLiteral("pick-page"),
                              QStringLiteral("pick-page-back"),   QStringLiteral("pick-page-edge"),
                              QStringLiteral("pick-page-maximum")};

bool heldLogged = false;
bool noneWithin = false;
QtMessageHandler previousHandler = nullptr;

void NoteHold(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.contains(QLatin1String("AUILib: window held at")))
        heldLogged = true;
    if (text.contains(QLatin1String("AUILib: window over the budgets at every size")))
        noneWithin = true;
    previousHandler(type, context, text);
}

QString RectText(const QRect& rect)
{
    return QStringLiteral("%1,%2,%3").arg(rect.x()).arg(rect.y()).arg(SizeText(rect.size()));
}

int Fail(const QString& why)
{
    std::fprintf(stderr, "probe: %s\n", qPrintable(why));
    return 2;
}

// Each part of parts shown or hidden; a null text when all were there.
QString ShowParts(ProbeWindow& probe, const QStringList& parts, bool show)
{
    for (const QString& part : parts) {
        if (!probe.ShowPart(part, show))
            return QStringLiteral("the form has no widget named %1").arg(part);
    }
    return QString();
}

// The application's narrowing, a step at a time, the height kept.
QString NarrowByApplication(ProbeWindow& probe, ActionSteps& steps)
{
    QWidget* window = probe.Window();
    const int from = window->width();
    for (int step = 1; step <= kNarrowSteps; ++step) {
        const QString failure = steps.Settle([&]() {
            probe.Resize(QSize(from + (kNarrowWidth - from) * step / kNarrowSteps, window->height()));
            return QString();
        });
        if (!failure.isNull())
            return failure;
    }
    return QString();
}

// What the application (or, for a page, the user) does to make the
// window's tree dearer, as one step; a null text is success.
QString GrowDearer(ProbeWindow& probe, const ProbeForm& form, const QString& action, ActionSteps& steps)
{
    if (action.startsWith(QLatin1String("pick-page"))) {
        QWidget* window = probe.Window();
        if (action == QLatin1String("pick-page-maximum"))
            window->setMaximumSize(kApplicationMaximum);
        const QString narrowed = steps.Settle([&]() {
            probe.Resize(QSize(kPickPageWidth, window->height()));
            return QString();
        });
        if (!narrowed.isNull())
            return narrowed;
        if (action == QLatin1String("pick-page-edge")) {
            const QRect room = window->screen()->availableGeometry();
            const QString moved = steps.Settle([&]() {
                return manager_actions::MoveTo(
                    window, QPoint(room.right() - kEdgeGap - window->frameGeometry().width(), room.top() + 40));
            });
            if (!moved.isNull())
                return moved;
        }
        auto pick = [&](int page) {
            return steps.Settle([&]() {
                auto* tabs = window->findChild<QTabWidget*>();
                if (!tabs)
                    return QStringLiteral("the form has no tab widget");
                tabs->setCurrentIndex(page);
                return QString();
            });
        };
        const QString picked = pick(1);
        if (!picked.isNull() || action != QLatin1String("pick-page-back"))
            return picked;
        const QString back = pick(0);
        if (!back.isNull())
            return back;
        return steps.Settle([&]() {
            probe.Resize(kResizedBack);
            return QString();
        });
    }
    return steps.Settle([&]() {
        if (action == QLatin1String("application-font")) {
            QFont font = QApplication::font();
            font.setPointSize(kGrownPoints);
            QApplication::setFont(font);
            return QString();
        }
        const bool done = action == QLatin1String("long-text")
                              ? form.words > 0 && probe.SetText(form.grown, QStringLiteral("word ").repeated(form.words))
                              : probe.SetPoints(form.grown, kGrownPoints);
        return done ? QString() : QStringLiteral("the form has no label to grow");
    });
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
        return Fail(QStringLiteral("usage: FORM library|reference ") + kActions.join(QLatin1Char('|')));
    const QString build = arguments[2];
    const QString action = arguments[3];
    if ((build != QLatin1String("library") && build != QLatin1String("reference")) || !kActions.contains(action))
        return Fail(QStringLiteral("unknown build or action: %1 %2").arg(build, action));
    const ProbeForm form = FormNamed(arguments[1]);
    if (form.text.isEmpty())
        return Fail(QStringLiteral("no form: %1").arg(arguments[1]));
    const bool later = action == QLatin1String("show-later-maximise");
    if (later && form.later.isEmpty())
        return Fail(QStringLiteral("the form %1 has no part to show later").arg(arguments[1]));
    previousHandler = qInstallMessageHandler(&NoteHold);

    QString failure;
    QString line;
    {
        ProbeWindow probe(form.text, build == QLatin1String("library"));
        QWidget* window = probe.Window();
        if (!window)
            return Fail(probe.Failure());
        ResizeWatch watch(window);
        ActionSteps steps(window, watch);
        if (later)
            failure = ShowParts(probe, form.later, false);
        if (!failure.isNull())
            return Fail(failure);
        probe.Show();
        if (!QTest::qWaitForWindowExposed(window, kSettleLimit.wallMs))
            return Fail(QStringLiteral("the window was not shown"));
        WaitUntilSettled(watch, kQuietMs, kSettleLimit);
        const QSize shown = window->size();
        QString restored = QStringLiteral("-");
        QString drag;
        const QString maximised = QStringLiteral("maximized_vert,maximized_horz");
        if (action == QLatin1String("drag") || action == QLatin1String("narrow-drag")) {
            failure = manager_actions::MoveToTopLeft(window);
            if (failure.isNull())
                WaitUntilSettled(watch, kQuietMs, kSettleLimit);
            if (failure.isNull())
                failure = action == QLatin1String("drag") ? window_actions::DragOutBackOut(steps, &drag)
                                                          : window_actions::DragNarrower(steps, kNarrowWidth, &drag);
            if (failure.isNull())
                steps.Watch();
        } else if (action == QLatin1String("long-text") || action == QLatin1String("larger-font") ||
                   action == QLatin1String("application-font") || action.startsWith(QLatin1String("pick-page"))) {
            failure = GrowDearer(probe, form, action, steps);
            if (failure.isNull())
                steps.Watch();
        } else if (action == QLatin1String("narrow-app")) {
            failure = NarrowByApplication(probe, steps);
            if (failure.isNull())
                steps.Watch();
        } else if (later) {
            failure = steps.Settle([&]() { return ShowParts(probe, form.later, true); });
            if (failure.isNull())
                failure = window_actions::ToStateAndBack(steps, maximised, &restored);
        } else {
            failure = window_actions::ToStateAndBack(
                steps, action == QLatin1String("maximise") ? maximised : QStringLiteral("fullscreen"), &restored);
        }
        line = steps.Line(restored, drag, heldLogged) +
               QStringLiteral(" none_within=%1 shown=%2").arg(noneWithin ? 1 : 0).arg(SizeText(shown)) +
               QStringLiteral(" minimum=%1 frame=%2 room=%3")
                   .arg(SizeText(window->minimumSize()), RectText(window->frameGeometry()),
                        RectText(window->screen()->availableGeometry()));
    }
    qInstallMessageHandler(previousHandler);
    if (!failure.isNull())
        return Fail(failure);
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
    return 0;
}
