// Shows a plain window on an X display of several screens and says on one
// line, each time anything of it changes, where the window is and what Qt
// makes of the screens:
//
//   auilib_screens_probe X Y
//
// places the window's frame at X,Y (the manager takes a program's own
// place as given) and writes
//   state window=ID on=NAME window_dpr=N frame=X,Y,WxH heard_screen=N
//     screens=N NAME=X,Y,WxH NAME_available=X,Y,WxH NAME_dpr=N
//     NAME_mm=WxH NAME_heard_available=N NAME_heard_dpi=N ...
// ID is the window's X id (hex), NAME a screen's name, geometries in Qt's
// own pixels; heard_screen counts the window's screenChanged, the
// NAME_heard_ counts that screen's availableGeometryChanged and
// logicalDotsPerInchChanged. It ends when its input closes.
#include <QApplication>
#include <QHash>
#include <QScreen>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <unistd.h>

namespace {

QString RectText(const QRect& rect)
{
    return QStringLiteral("%1,%2,%3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

class ScreensProbe : public QObject {
public:
    explicit ScreensProbe(const QPoint& place)
    {
        window_.setWindowTitle(QStringLiteral("screens probe"));
        window_.resize(400, 300);
        window_.move(place);
        window_.show();
        connect(window_.windowHandle(), &QWindow::screenChanged, this, [this] {
            ++heardScreen_;
            Say();
        });
        for (QScreen* screen : QGuiApplication::screens())
            Watch(screen);
        connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
            Watch(screen);
            Say();
        });
        connect(qApp, &QGuiApplication::screenRemoved, this, [this] { QTimer::singleShot(0, this, [this] { Say(); }); });
        // What no signal tells (the manager placing the frame) is looked
        // at now and then.
        look_.setInterval(100);
        connect(&look_, &QTimer::timeout, this, [this] { Say(); });
        look_.start();
        Say();
    }

private:
    void Watch(QScreen* screen)
    {
        connect(screen, &QScreen::availableGeometryChanged, this, [this, screen] {
            ++heardAvailable_[screen->name()];
            Say();
        });
        connect(screen, &QScreen::logicalDotsPerInchChanged, this, [this, screen] {
            ++heardDpi_[screen->name()];
            Say();
        });
    }

    void Say()
    {
        QStringList words{QStringLiteral("state")};
        QWindow* handle = window_.windowHandle();
        words << QStringLiteral("window=0x%1").arg(window_.winId(), 0, 16)
              << QStringLiteral("on=%1").arg(handle->screen() ? handle->screen()->name() : QStringLiteral("none"))
              << QStringLiteral("window_dpr=%1").arg(window_.devicePixelRatioF())
              << QStringLiteral("frame=%1").arg(RectText(window_.frameGeometry()))
              << QStringLiteral("heard_screen=%1").arg(heardScreen_)
              << QStringLiteral("screens=%1").arg(QGuiApplication::screens().size());
        for (QScreen* screen : QGuiApplication::screens()) {
            const QString name = screen->name();
            words << QStringLiteral("%1=%2").arg(name, RectText(screen->geometry()))
                  << QStringLiteral("%1_available=%2").arg(name, RectText(screen->availableGeometry()))
                  << QStringLiteral("%1_dpr=%2").arg(name).arg(screen->devicePixelRatio())
                  << QStringLiteral("%1_mm=%2x%3")
                         .arg(name)
                         .arg(qRound(screen->physicalSize().width()))
                         .arg(qRound(screen->physicalSize().height()))
                  << QStringLiteral("%1_heard_available=%2").arg(name).arg(heardAvailable_.value(name))
                  << QStringLiteral("%1_heard_dpi=%2").arg(name).arg(heardDpi_.value(name));
        }
        const QString line = words.join(QLatin1Char(' '));
        if (line == said_)
            return;
        said_ = line;
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    }

    QWidget window_;
    QTimer look_;
    int heardScreen_ = 0;
    QHash<QString, int> heardAvailable_;
    QHash<QString, int> heardDpi_;
    QString said_;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    bool xRead = false;
    bool yRead = false;
    const int x = arguments.value(1).toInt(&xRead);
    const int y = arguments.value(2).toInt(&yRead);
    if (arguments.size() != 3 || !xRead || !yRead) {
        std::fprintf(stderr, "usage: auilib_screens_probe X Y\n");
        return 2;
    }
    ScreensProbe probe(QPoint(x, y));
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&app, &input] {
        char chunk[64];
        if (read(STDIN_FILENO, chunk, sizeof chunk) <= 0) {
            input.setEnabled(false);
            app.quit();
        }
    });
    return app.exec();
}
