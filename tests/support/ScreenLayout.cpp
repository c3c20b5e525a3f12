/*
 * Drives an X server's RandR outputs through the xrandr command so a list of screens can be laid
 * out, resized or removed as one whole layout. The constructor only records sizes and their
 * millimetres; Apply, Resize and Remove check their input, change screens_, then call SendLayout.
 * SendLayout makes any missing modes through GiveMode, builds one xrandr argument list covering
 * every output and the framebuffer, retries it, and ends with a query. Each failing step leaves a
 * one-line reason in failure_, and Resize and Remove restore the screen when the send fails.
 * modes_ and each screen's modes list remember what the server already has, so each mode is made
 * and added only once.
 */
#include "ScreenLayout.h"

#include <QProcess>

#include <algorithm>

namespace {

// The most one xrandr run may take on a loaded machine.
constexpr int kXrandrTimeoutMs = 30000;
// Runs of a whole layout at most: the server refuses one made against a
// configuration that changed under it, and the same layout sent again is
// taken as it stands.
constexpr int kLayoutRuns = 3;

QString SizeText(const QSize& size)
{
    // Used both in mode names and for the --fb argument: QSize(1920, 1080) gives "1920x1080".
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

QString ModeName(const QSize& pixels)
{
    // A mode's name depends only on its pixels, so screens of the same size share one server mode:
    // 800x600 becomes "layout-800x600".
    return QStringLiteral("layout-") + SizeText(pixels);
}

} // namespace

ScreenLayout::ScreenLayout(const QProcessEnvironment& environment, const QList<QSize>& sizes)
    : environment_(environment)
{
    for (const QSize& size : sizes) {
        Screen screen;
        screen.size = size;
        // At 96 pixels an inch, 1920 pixels give qRound(1920 * 25.4 / 96) = 508 mm. This is
        // computed only here, and SendLayout sets it on the output at every send, so a resize
        // keeps it.
        screen.millimetres = QSize(qRound(size.width() * 25.4 / 96), qRound(size.height() * 25.4 / 96));
        screens_ << screen;
    }
}

QRect ScreenLayout::Geometry(int screen) const
{
    // An index out of range or a removed screen gives an empty QRect.
    if (screen < 0 || screen >= screens_.size() || !screens_[screen].present)
        return QRect();
    int x = 0;
    // x is the sum of the widths of present screens to the left, so a removed screen leaves no
    // gap. With widths 800, 1024 and 640, screen 2 sits at x 1824, or at 800 once screen 1 is
    // removed.
    for (int left = 0; left < screen; ++left) {
        if (screens_[left].present)
            x += screens_[left].size.width();
    }
    return QRect(QPoint(x, 0), screens_[screen].size);
}

bool ScreenLayout::Apply()
{
    // This is checked here because the constructor cannot report failure.
    if (screens_.isEmpty() || screens_.size() > kMostScreens) {
        failure_ = QStringLiteral("a layout has 1 to %1 screens, not %2").arg(kMostScreens).arg(screens_.size());
        return false;
    }
    // Every size is checked before anything is sent, so one bad size sends nothing.
    for (int screen = 0; screen < screens_.size(); ++screen) {
        if (!Fits(screen, screens_[screen].size))
            return false;
    }
    return SendLayout(QStringLiteral("lay the screens out"));
}

bool ScreenLayout::Resize(int screen, const QSize& size)
{
    if (!Known(screen, "resize") || !Fits(screen, size))
        return false;
    // The old size is kept so that, after a failed send, screens_ again describes the layout the
    // server last took.
    const QSize was = screens_[screen].size;
    screens_[screen].size = size;
    if (SendLayout(QStringLiteral("resize screen %1 to %2").arg(screen).arg(SizeText(size))))
        return true;
    screens_[screen].size = was;
    return false;
}

bool ScreenLayout::Remove(int screen)
{
    if (!Known(screen, "remove"))
        return false;
    // Counts the present screens, so removing the last one is refused before anything changes.
    int left = 0;
    for (const Screen& each : screens_)
        left += each.present ? 1 : 0;
    if (left == 1) {
        failure_ = QStringLiteral("cannot remove screen %1: a server keeps one screen at least").arg(screen);
        return false;
    }
    // The screen is marked absent before sending, so SendLayout turns its output off and Geometry
    // moves the screens to its right. It is marked present again if the send fails.
    screens_[screen].present = false;
    if (SendLayout(QStringLiteral("remove screen %1").arg(screen)))
        return true;
    screens_[screen].present = true;
    return false;
}

bool ScreenLayout::Known(int screen, const char* change)
{
    if (screen >= 0 && screen < screens_.size() && screens_[screen].present)
        return true;
    // The ", that one removed" suffix appears only for an index in range, which here means that
    // screen was removed.
    failure_ = QStringLiteral("cannot %1 screen %2: the layout has %3 screens%4")
                   .arg(QLatin1String(change))
                   .arg(screen)
                   .arg(screens_.size())
                   .arg(screen >= 0 && screen < screens_.size() ? QStringLiteral(", that one removed") : QString());
    return false;
}

bool ScreenLayout::Fits(int screen, const QSize& size)
{
    // Both limits are inclusive.
    if (size.width() >= 64 && size.height() >= 64 && size.width() <= 8192 && size.height() <= 8192)
        return true;
    failure_ = QStringLiteral("screen %1 of %2 is outside 64x64 to 8192x8192").arg(screen).arg(SizeText(size));
    return false;
}

bool ScreenLayout::GiveMode(int screen, const QSize& pixels)
{
    const QString name = ModeName(pixels);
    // modes_ is shared by all screens, so a size already made for any screen skips --newmode.
    if (!modes_.contains(name)) {
        // A mode of 60 frames a second whose blanking is a pixel or two: the
        // dummy output shows any mode, and Qt reads the rate off it.
        const int w = pixels.width();
        const int h = pixels.height();
        // The pixel clock in MHz for a total of (w+3) by (h+3) at 60 Hz. For 1920x1080: 1923 *
        // 1083 * 60 / 1e6 = 124.957.
        const double clock = (w + 3) * (h + 3) * 60.0 / 1e6;
        // In the order --newmode takes them: the clock, then the horizontal display, sync start,
        // sync end and total, then the same four vertically.
        const QStringList timing{QString::number(clock, 'f', 3), QString::number(w), QString::number(w + 1),
                                 QString::number(w + 2), QString::number(w + 3), QString::number(h),
                                 QString::number(h + 1), QString::number(h + 2), QString::number(h + 3)};
        if (!Xrandr(QStringList{QStringLiteral("--newmode"), name} + timing, QStringLiteral("make mode ") + name))
            return false;
        modes_.insert(name);
    }
    // A mode must also be added to each output that uses it; the per-screen list keeps --addmode
    // from running twice for one output.
    if (!screens_[screen].modes.contains(name)) {
        if (!Xrandr({QStringLiteral("--addmode"), OutputName(screen), name},
                    QStringLiteral("give %1 mode %2").arg(OutputName(screen), name)))
            return false;
        screens_[screen].modes << name;
    }
    return true;
}

bool ScreenLayout::SendLayout(const QString& change)
{
    QStringList arguments;
    int width = 0;
    int height = 0;
    for (int screen = 0; screen < screens_.size(); ++screen) {
        const Screen& each = screens_[screen];
        // Every output in screens_ is named, removed ones with --off, so the whole layout goes in
        // one run.
        arguments << QStringLiteral("--output") << OutputName(screen);
        if (!each.present) {
            arguments << QStringLiteral("--off");
            continue;
        }
        // Modes must exist before the layout run names them; a failure here stops with GiveMode's
        // reason.
        if (!GiveMode(screen, each.size))
            return false;
        const QRect geometry = Geometry(screen);
        // right() + 1 is x + width. Because every top is 0, height is the tallest screen: 800x600
        // then 1024x768 give a framebuffer of 1824x768.
        width = std::max(width, geometry.right() + 1);
        height = std::max(height, geometry.bottom() + 1);
        arguments << QStringLiteral("--mode") << ModeName(each.size) << QStringLiteral("--pos")
                  << QStringLiteral("%1x%2").arg(geometry.x()).arg(geometry.y()) << QStringLiteral("--set")
                  << QStringLiteral("WIDTH_MM") << QString::number(each.millimetres.width())
                  << QStringLiteral("--set") << QStringLiteral("HEIGHT_MM")
                  << QString::number(each.millimetres.height());
    }
    arguments << QStringLiteral("--fb") << SizeText(QSize(width, height));
    // The same arguments are run up to kLayoutRuns times. Xrandr clears failure_ on success, so a
    // later success erases earlier reasons; after the last failure, the count is appended.
    for (int run = 1;; ++run) {
        if (Xrandr(arguments, change))
            break;
        if (run == kLayoutRuns) {
            failure_ += QStringLiteral(" (%1 runs)").arg(run);
            return false;
        }
    }
    // An output given a mode counts as connected only once the server looks
    // at its outputs again, which a full query makes it do; until then a
    // client starting up passes it by.
    return Xrandr({QStringLiteral("--query")}, change + QStringLiteral(", then the outputs looked at again"));
}

bool ScreenLayout::Xrandr(const QStringList& arguments, const QString& change)
{
    // A new process is used for each run, with environment_, through which xrandr finds the
    // server.
    QProcess xrandr;
    xrandr.setProcessEnvironment(environment_);
    xrandr.start(QStringLiteral("xrandr"), arguments);
    if (!xrandr.waitForStarted(kXrandrTimeoutMs)) {
        failure_ = QStringLiteral("%1: xrandr could not be started (%2)").arg(change, xrandr.errorString());
        return false;
    }
    // An xrandr that hangs is killed and waited for before returning.
    if (!xrandr.waitForFinished(kXrandrTimeoutMs)) {
        xrandr.kill();
        xrandr.waitForFinished();
        failure_ = QStringLiteral("%1: xrandr had no answer within %2 ms").arg(change).arg(kXrandrTimeoutMs);
        return false;
    }
    // Standard error is read every time but reported only on failure. It is squeezed onto one line
    // and cut to 300 characters so Failure() stays one line.
    const QString errors = QString::fromLocal8Bit(xrandr.readAllStandardError()).simplified();
    if (xrandr.exitStatus() != QProcess::NormalExit || xrandr.exitCode() != 0) {
        failure_ = QStringLiteral("%1: xrandr exit %2: %3")
                       .arg(change)
                       .arg(xrandr.exitCode())
                       .arg(errors.isEmpty() ? QStringLiteral("(nothing said)") : errors.left(300));
        return false;
    }
    // Success clears failure_, so Failure() speaks only of the last run.
    failure_.clear();
    return true;
}
