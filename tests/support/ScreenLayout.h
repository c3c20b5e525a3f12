// The screens of an X server running the dummy video driver (one RandR
// output each, named DUMMY0, DUMMY1, ...), laid side by side from the left,
// top edges at 0, and changed while clients run: a screen resized or
// removed. Every change is sent to the server as one whole layout (each
// output's mode and place and the framebuffer's size) by xrandr, so a
// client sees the screens move together; xrandr returns once the server has
// taken it, and a client hears of it as it reads its events.
//
// Each screen is given the physical size in millimetres of 96 pixels an
// inch, and keeps it when resized, as Qt does: it reads an output's
// millimetres only when its screen appears. (More pixels in the same
// millimetres would make a screen denser for a Qt client that scales by
// physical DPI, but Qt 5.15 takes that up or not as the X events of the
// change happen to be read: DisplayDensity changes the density instead.)
#pragma once

#include <QList>
#include <QProcessEnvironment>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

class ScreenLayout {
public:
    // The dummy driver's outputs.
    static constexpr int kMostScreens = 16;

    // Screens of sizes (in pixels, 64x64 to 8192x8192), left to right, on
    // the server that environment reaches; nothing is sent before Apply().
    ScreenLayout(const QProcessEnvironment& environment, const QList<QSize>& sizes);

    // Lays every screen out as described (the driver's other outputs stay
    // off).
    bool Apply();
    // Gives screen a new size in pixels; the screens right of it move to
    // stay beside it. Each QScreen that changed tells geometryChanged,
    // availableGeometryChanged, physicalDotsPerInchChanged and
    // logicalDotsPerInchChanged (its millimetres are kept).
    bool Resize(int screen, const QSize& size);
    // Turns screen's output off; the screens right of it move left into
    // its place. Qt removes its QScreen (screenRemoved), a window on it
    // tells screenChanged for another, and the manager moves it onto what
    // is left of the display.
    bool Remove(int screen);

    // The output of screen as Qt names its QScreen.
    static QString OutputName(int screen) { return QStringLiteral("DUMMY%1").arg(screen); }
    // Where screen stands in the server's pixels; empty once removed.
    QRect Geometry(int screen) const;

    // Why the last change failed, one line.
    QString Failure() const { return failure_; }

private:
    struct Screen {
        QSize size;
        QSize millimetres;  // as made
        bool present = true;
        QStringList modes;  // the modes given to its output so far
    };

    bool Known(int screen, const char* change);
    bool Fits(int screen, const QSize& size);
    // Makes a mode of pixels known to the server and to screen's output.
    bool GiveMode(int screen, const QSize& pixels);
    bool SendLayout(const QString& change);
    bool Xrandr(const QStringList& arguments, const QString& change);

    QProcessEnvironment environment_;
    QList<Screen> screens_;
    QSet<QString> modes_;   // the modes made on the server so far
    QString failure_;
};
