// Shows a form, built by the widget library or by Qt's own builder (the
// control), on an X display of several screens, takes the application's
// commands on its standard input, and says on one line, each time anything
// of it changes, how the window stands:
//
//   auilib_screens_hold_probe FORM BUILD X Y
//
// FORM is a plain form file or a shape (ProbeForms.h), BUILD "library" or
// "reference"; the window is placed at X,Y before it shows. Commands, one a
// line:
//   resize W H  the application resizes the window where it stands
//   settle      waits until no resize or repaint came for a second (30
//               seconds at most), then watches it for one more second
// Lines written:
//   state window=ID on=NAME dpr=N size=WxH min=WxH max=WxH frame=X,Y,WxH
//     real=X,Y,WxH real_frame=X,Y,WxH laid_out=X,Y,WxH resizes=N
//     repaints=N over_seen=0/1 worst_use=N step_over_seen=0/1
//     step_worst_use=N none_within=0/1 held_logged=0/1 heard_screen=N
//     screens=N NAME=X,Y,WxH NAME_available=X,Y,WxH NAME_dpr=N ...
//   (size and frame are the widget's, real and real_frame its platform
//   window's; laid_out is where the window's layout placed its widgets;
//   over_seen that a paint was priced over a budget, worst_use the
//   dearest budget's share in percent, both since the window showed, the
//   step_ ones since the last settle; none_within that the library said no
//   size it may take is within the budgets)
//   settled quiet=0/1 resizes_after=N repaints_after=N cpu_ms_after=X
//     (the settle's answer, a state line after it)
//   over TEXT   once, the first paint over a budget
//   refused WHY a command not understood (also on its errors)
// It ends when its input closes; 2 with a message when it cannot run.
#include "HoldState.h"
#include "ProbeForms.h"
#include "ProbeWindow.h"
#include "ResizeWatch.h"
#include "Settling.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kQuietMs = 1000;
constexpr int kSettleTimeoutMs = 30000;
// A settling given up past 20 s of the probe's processor time, or a minute
// of wall time for a loop that costs it little.
constexpr SettleLimit kSettleLimit{20000, 60000};
constexpr int kWatchedMs = 1000;
// The largest command line taken; anything longer is refused whole.
constexpr int kMostCommandBytes = 256;

HoldNotes notes;
QtMessageHandler previousHandler = nullptr;

void NoteHold(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.contains(QLatin1String("AUILib: window held at")))
        notes.heldLogged = true;
    if (text.contains(QLatin1String("AUILib: window over the budgets at every size")))
        notes.noneWithin = true;
    previousHandler(type, context, text);
}

void Write(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

class HoldProbe : public QObject {
public:
    HoldProbe(QWidget* window, ResizeWatch& watch)
        : window_(window), watch_(watch), step_(std::make_unique<ResizeWatch>(window))
    {
        connect(window_->windowHandle(), &QWindow::screenChanged, this, [this] {
            ++notes.heardScreen;
            Say();
        });
        // What no signal tells (the manager placing the frame, the hold's
        // acts) is looked at now and then.
        look_.setInterval(100);
        connect(&look_, &QTimer::timeout, this, [this] { Say(); });
        look_.start();
        Say();
    }

    // Takes what came on the standard input; false once it closed.
    bool Read()
    {
        char chunk[128];
        const ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0)
            return false;
        pending_.append(chunk, static_cast<int>(got));
        if (!running_)
            RunPending();
        return true;
    }

private:
    // Commands run one at a time: a settle runs the event loop, in which
    // more input may come.
    void RunPending()
    {
        running_ = true;
        for (int end = pending_.indexOf('\n'); end >= 0; end = pending_.indexOf('\n')) {
            const QByteArray line = pending_.left(end).trimmed();
            pending_.remove(0, end + 1);
            Run(QString::fromUtf8(line));
        }
        if (pending_.size() > kMostCommandBytes) {
            pending_.clear();
            Refuse(QStringLiteral("a command longer than %1 bytes").arg(kMostCommandBytes));
        }
        running_ = false;
    }

    void Run(const QString& command)
    {
        const QStringList words = command.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.value(0) == QLatin1String("resize") && words.size() == 3) {
            bool wide = false;
            bool tall = false;
            const int width = words[1].toInt(&wide);
            const int height = words[2].toInt(&tall);
            if (!wide || !tall || width < 1 || height < 1 || width > 16384 || height > 16384)
                return Refuse(QStringLiteral("a size of 1 to 16384 pixels a side is asked for: %1").arg(command));
            window_->resize(width, height);
            Say();
            return;
        }
        if (words.value(0) == QLatin1String("settle") && words.size() == 1)
            return Settle();
        Refuse(QStringLiteral("unknown command: %1").arg(command.left(kMostCommandBytes)));
    }

    void Settle()
    {
        const bool quiet = WaitUntilSettled(watch_, kQuietMs, kSettleLimit);
        const int resizes = watch_.Count();
        const int repaints = watch_.Repaints();
        const double used = ProcessorMs();
        RunEventsFor(kWatchedMs);
        Write(QStringLiteral("settled quiet=%1 resizes_after=%2 repaints_after=%3 cpu_ms_after=%4")
                  .arg(quiet ? 1 : 0)
                  .arg(watch_.Count() - resizes)
                  .arg(watch_.Repaints() - repaints)
                  .arg(ProcessorMs() - used, 0, 'f', 1));
        said_.clear();
        Say();
        step_ = std::make_unique<ResizeWatch>(window_);
    }

    void Refuse(const QString& why)
    {
        std::fprintf(stderr, "hold probe: %s\n", qPrintable(why));
        Write(QStringLiteral("refused ") + why);
    }

    void Say()
    {
        if (!overSaid_ && watch_.OverSeen()) {
            overSaid_ = true;
            Write(QStringLiteral("over ") + watch_.FirstOver());
        }
        const QString line = HoldStateLine(window_, watch_, *step_, notes);
        if (line == said_)
            return;
        said_ = line;
        Write(line);
    }

    QWidget* window_;
    ResizeWatch& watch_;
    std::unique_ptr<ResizeWatch> step_;   // since the last settle
    QTimer look_;
    QByteArray pending_;
    bool running_ = false;
    bool overSaid_ = false;
    QString said_;
};

int Fail(const QString& why)
{
    std::fprintf(stderr, "hold probe: %s\n", qPrintable(why));
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    // A text cursor's blink would repaint the window twice a second.
    QApplication::setCursorFlashTime(0);
    const QStringList arguments = app.arguments();
    bool xRead = false;
    bool yRead = false;
    const int x = arguments.value(3).toInt(&xRead);
    const int y = arguments.value(4).toInt(&yRead);
    if (arguments.size() != 5 || !xRead || !yRead)
        return Fail(QStringLiteral("usage: FORM library|reference X Y"));
    const QString build = arguments[2];
    if (build != QLatin1String("library") && build != QLatin1String("reference"))
        return Fail(QStringLiteral("unknown build: %1").arg(build));
    const ProbeForm form = FormNamed(arguments[1]);
    if (form.text.isEmpty())
        return Fail(QStringLiteral("no form: %1").arg(arguments[1]));
    previousHandler = qInstallMessageHandler(&NoteHold);
    int code = 0;
    {
        ProbeWindow built(form.text, build == QLatin1String("library"));
        QWidget* window = built.Window();
        if (!window)
            return Fail(built.Failure());
        ResizeWatch watch(window);
        window->move(x, y);
        built.Show();
        if (!QTest::qWaitForWindowExposed(window, kSettleTimeoutMs))
            return Fail(QStringLiteral("the window was not shown"));
        HoldProbe probe(window, watch);
        QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(&input, &QSocketNotifier::activated, &app, [&app, &input, &probe] {
            if (!probe.Read()) {
                input.setEnabled(false);
                app.quit();
            }
        });
        code = app.exec();
    }
    qInstallMessageHandler(previousHandler);
    return code;
}
