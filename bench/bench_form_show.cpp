// Shows text-heavy dialogs on a screen of 4352 by 4352 pixels, each beside
// its peer: Qt's own builder (QUiLoader) building the same form and showing
// it on the same screen. The library prices a window at its screen's whole
// room as it shows and, over a budget, finds the largest size within the
// budgets (FormPaintPrice.h, WindowGrowthHold.h); every size it measures
// lays every text out again at the width tried, and a splitter is measured
// at each way a drag can share it. The shapes:
//   - splitters nested 3 deep, 27 panes, each a stack of two pages holding
//     a word-wrapped label of 7,000 characters and a combo box, the labels'
//     words alternating Latin, Cyrillic, Arabic, CJK and Devanagari;
//   - the same with Latin words only;
//   - 54 such pages (mixed scripts) in one stack, no splitter;
//   - the mixed-script splitters with a dear nest of spin boxes beside
//     them, over the painted area's budget at the screen's size, so that
//     the bound is searched for as it shows;
//   - holders nested 13 deep, each with a style sheet of 16,000 characters,
//     over 3,100 labels: each sheet is read once per price, whatever the
//     widgets under it (goal: within 1 s beyond the peer). The holders are
//     placed, not laid out, so the window shows at its least size (it
//     prints it) and is priced at the screen's whole room as it shows; the
//     second line then resizes it in 10 painted steps from half the
//     screen to all of it.
// Each case runs in a fresh process (ColdRun.h): the form loaded, built,
// shown and painted once, interleaved in rounds with its peer. Goal: within
// 2 s of processor time beyond the peer.
//
// The offscreen platform's screen is 800 by 600 pixels and a window is cut
// to its screen, so the benchmark starts itself again on a virtual screen of
// the size it needs (bench/large-screen.sh) when the one at hand is smaller.
// Exits with 1 when a goal is not met.
#include "AUILibConfig.h"
#include "AgnosticUIException.h"
#include "ColdRun.h"
#include "Dialog.h"
#include "../tests/auilib_forms/FormBudgetShapes.h"
#include "../tests/support/LanguageFileDir.h"

#include <QApplication>
#include <QBuffer>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QUiLoader>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const QSize kScreen(4352, 4352);
const double kAllowanceMs = 2000;

// count characters of words taken in turn from words, a blank after each,
// cut at count.
QByteArray WordsOf(const QStringList& words, int count)
{
    QString text;
    for (int i = 0; text.size() < count; ++i)
        text += words[i % words.size()] + QLatin1Char(' ');
    return text.left(count).toUtf8();
}

const QStringList& MixedWords()
{
    static const QStringList words = {
        QStringLiteral("window"),         QString::fromUtf8("окно"),    QString::fromUtf8("نافذة"),
        QString::fromUtf8("窗口显示文本"), QString::fromUtf8("खिड़की"),     QStringLiteral("layout"),
        QString::fromUtf8("размер"),      QString::fromUtf8("حجم"),      QString::fromUtf8("大小"),
        QString::fromUtf8("आकार"),
    };
    return words;
}

const QStringList& LatinWords()
{
    static const QStringList words = {QStringLiteral("window"), QStringLiteral("layout"), QStringLiteral("size"),
                                      QStringLiteral("text"), QStringLiteral("wrapped")};
    return words;
}

QByteArray Page(const QStringList& words)
{
    using namespace budget_shapes;
    return "<widget class=\"QWidget\"><layout class=\"QVBoxLayout\"><item><widget class=\"QLabel\">"
           "<property name=\"wordWrap\"><bool>true</bool></property>" +
           Text("text", WordsOf(words, 7000)) +
           "</widget></item><item><widget class=\"QComboBox\"/></item></layout></widget>";
}

QByteArray Stack(const QStringList& words, int pages)
{
    return "<widget class=\"QStackedWidget\">" + Page(words).repeated(pages) + "</widget>";
}

// Splitters depth deep, three panes to each, stacks of two pages at the
// bottom.
QByteArray Splitters(const QStringList& words, int depth)
{
    using namespace budget_shapes;
    if (depth == 0)
        return Stack(words, 2);
    return "<widget class=\"QSplitter\">" + Enum("orientation", depth % 2 ? "Qt::Horizontal" : "Qt::Vertical") +
           Splitters(words, depth - 1).repeated(3) + "</widget>";
}

QByteArray InColumn(const QByteArray& items)
{
    return budget_shapes::Dialog("<layout class=\"QVBoxLayout\">" + items + "</layout>");
}

QByteArray Item(const QByteArray& widget) { return "<item>" + widget + "</item>"; }

// Holders nested 13 deep, each placed in the one around it and given a
// style sheet of 16,000 characters that styles nothing here (one rule
// for a class the form does not hold, with a long value), the innermost
// laying out 5 more such holders of 620 labels each, and a tool button:
// every label under 14 long sheets.
QByteArray LongSheets(int sheetCharacters)
{
    using namespace budget_shapes;
    const QByteArray sheet =
        "QCalendarWidget { font-family: \"" + QByteArray("Serif ").repeated(sheetCharacters / 6) + "\"; }";
    auto holder = [&sheet](const QByteArray& body) {
        return "<widget class=\"QWidget\"><property name=\"styleSheet\"><string>" + sheet + "</string></property>" +
               Extent("geometry", 2400, 2400, "rect") + body + "</widget>";
    };
    QByteArray inner = "<layout class=\"QHBoxLayout\">";
    for (int i = 0; i < 5; ++i)
        inner += "<item>" + holder(Grid("<widget class=\"QLabel\"/>", 620, 20)) + "</item>";
    inner += "<item><widget class=\"QToolButton\">" + Text("text", "more") + "</widget></item></layout>";
    QByteArray nest = holder(inner);
    for (int depth = 1; depth < 13; ++depth)
        nest = holder(nest);
    return InColumn(Item(nest));
}

struct Shape {
    std::string name;
    QByteArray form;
    double allowanceMs = kAllowanceMs;
    int resizeSteps = 0;   // resizes after the show, each painted, from the screen's half to its whole
};

const std::vector<Shape>& Shapes()
{
    using namespace budget_shapes;
    static const std::vector<Shape> shapes = {
        {"mixed_splitters", InColumn(Item(Splitters(MixedWords(), 3)))},
        {"latin_splitters", InColumn(Item(Splitters(LatinWords(), 3)))},
        {"mixed_pages_54", InColumn(Item(Stack(MixedWords(), 54)))},
        {"mixed_splitters_dear", InColumn(Item(Splitters(MixedWords(), 3)) + "<item><widget class=\"QWidget\">"
                                          "<layout class=\"QGridLayout\">" + SpinNests(1, 12) +
                                          "</layout></widget></item>")},
        {"long_sheets", LongSheets(16000), 1000},
        {"long_sheets_resized", LongSheets(16000), 1000, 10},
    };
    return shapes;
}

// The shape's resizes of a shown window, each painted.
void Resize(const Shape& shape, QWidget* window)
{
    for (int step = 1; step <= shape.resizeSteps; ++step) {
        const QSize size(kScreen.width() / 2 + kScreen.width() / 2 * step / shape.resizeSteps,
                         kScreen.height() / 2 + kScreen.height() / 2 * step / shape.resizeSteps);
        coldrun::UntilPainted(window, [window, size]() { window->resize(size); });
    }
}

// The library's dialog of the form, shown and painted.
void ShowOurs(const Shape& shape, coldrun::Meter& meter)
{
    LanguageFileDir dir;
    if (!dir.WriteEnciphered(QStringLiteral("shown.ui.kw"), shape.form))
        std::exit(3);
    meter.Start();
    std::unique_ptr<AUILib::Dialog> dialog;
    try {
        dialog = std::make_unique<AUILib::Dialog>(dir.PathOf(QStringLiteral("shown.ui.kw")));
    } catch (const AUILib::AgnosticUIException&) {
        std::fprintf(stderr, "%s: refused\n", shape.name.c_str());
        std::exit(4);
    }
    QWidget* window = dialog->GetWndPtr();
    coldrun::UntilPainted(window, [&dialog]() { dialog->DoModeless(); });
    std::fprintf(stderr, "%s: shown at %d by %d, at most %d by %d\n", shape.name.c_str(), window->width(),
                 window->height(), window->maximumWidth(), window->maximumHeight());
    Resize(shape, window);
    window->hide();
}

// Qt's builder's window of the same form, shown and painted.
void ShowPeers(const Shape& shape, coldrun::Meter& meter)
{
    QByteArray form = shape.form;
    meter.Start();
    QBuffer buffer(&form);
    buffer.open(QIODevice::ReadOnly);
    QUiLoader loader;
    std::unique_ptr<QWidget> window(loader.load(&buffer));
    if (!window)
        std::exit(4);
    coldrun::UntilPainted(window.get(), [&window]() { window->show(); });
    Resize(shape, window.get());
    window->hide();
}

coldrun::Cases Cases()
{
    coldrun::Cases cases;
    for (const Shape& shape : Shapes()) {
        const Shape* at = &shape;
        cases["ours_" + shape.name] = [at](coldrun::Meter& meter) { ShowOurs(*at, meter); };
        cases["peer_" + shape.name] = [at](coldrun::Meter& meter) { ShowPeers(*at, meter); };
    }
    return cases;
}

bool ScreenHolds(const QSize& size)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen && screen->availableGeometry().width() >= size.width() &&
           screen->availableGeometry().height() >= size.height();
}

// This benchmark again, on a virtual screen of kScreen: its exit status.
int OnLargeScreen(int argc, char** argv)
{
    QStringList arguments = {QStringLiteral("%1x%2").arg(kScreen.width()).arg(kScreen.height()),
                             QCoreApplication::applicationFilePath()};
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral(LARGE_SCREEN_SCRIPT), arguments);
    if (!process.waitForStarted() || !process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit) {
        std::fprintf(stderr, "the benchmark did not run on a virtual screen (%s)\n", LARGE_SCREEN_SCRIPT);
        return 1;
    }
    return process.exitCode();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    AUILib::GetAUILibConfig();   // registers the controls
    if (coldrun::RunCaseIfAsked(argc, argv, Cases()))
        return 0;
    if (!ScreenHolds(kScreen)) {
        if (qEnvironmentVariableIsSet("BENCH_ON_LARGE_SCREEN")) {
            std::fprintf(stderr, "the virtual screen is smaller than %d by %d pixels\n", kScreen.width(),
                         kScreen.height());
            return 1;
        }
        qputenv("BENCH_ON_LARGE_SCREEN", "1");
        return OnLargeScreen(argc, argv);
    }

    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::vector<std::string> names;
    for (const Shape& shape : Shapes()) {
        names.push_back("ours_" + shape.name);
        names.push_back("peer_" + shape.name);
    }
    const std::map<std::string, coldrun::Result> results = coldrun::ColdRunsInterleaved(names, rounds);
    bool met = !results.empty();
    for (const Shape& shape : Shapes()) {
        const auto mine = results.find("ours_" + shape.name);
        const auto peer = results.find("peer_" + shape.name);
        if (mine == results.end() || peer == results.end() || !mine->second.ok || !peer->second.ok) {
            std::printf("form %s: a run failed\n", shape.name.c_str());
            met = false;
            continue;
        }
        const double beyond = mine->second.cpuMs - peer->second.cpuMs;
        std::printf("form %s on a %dx%d screen: %.0f ms beyond Qt's builder (goal <= %.0f: %s)\n", shape.name.c_str(),
                    kScreen.width(), kScreen.height(), beyond, shape.allowanceMs,
                    beyond <= shape.allowanceMs ? "met" : "NOT met");
        const std::string what = "Form " + shape.name + " shown, against Qt's builder";
        // The ratio's goal is the allowance's at the peer's time.
        coldrun::Report(what.c_str(), ("forms/show_" + shape.name).c_str(), shape.form.size(), mine->second,
                        peer->second, (peer->second.cpuMs + shape.allowanceMs) / peer->second.cpuMs);
        if (beyond > shape.allowanceMs)
            met = false;
    }
    return met ? 0 : 1;
}
