// What a held window tells the platform (a minimum, a maximum) follows its
// tree as it stands: a change is priced as Qt lays it out, and what was told
// for a dearer tree is given back once the application makes it cheaper, so
// that the window then takes the sizes Qt's own build of the form takes.
// Each road's steps are taken on the library's window and on Qt's build;
// their sizes and minimums at the end are compared, and the library's
// window is never painted over the budgets where a size within exists,
// never laid out past its edge, and at rest.
#include "AgnosticUIException.h"
#include "FormBudgetShapes.h"
#include "FormFidelity.h"
#include "FormPaintPrice.h"
#include "FormTestSupport.h"
#include "LanguageFileDir.h"
#include "PaintWatch.h"
#include "WindowGuard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QWindow>

#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace budget_shapes;

using Step = std::function<void(QWidget*)>;

QString ManyWords(int words) { return QStringLiteral("word ").repeated(words); }

Step SetText(const char* label, int words)
{
    return [label, words](QWidget* window) {
        window->findChild<QLabel*>(QLatin1String(label))->setText(ManyWords(words));
    };
}

Step SetPoints(const char* label, int points)
{
    return [label, points](QWidget* window) {
        QLabel* target = window->findChild<QLabel*>(QLatin1String(label));
        QFont font = target->font();
        font.setPointSize(points);
        target->setFont(font);
    };
}

Step Pick(int page)
{
    return [page](QWidget* window) { window->findChild<QTabWidget*>()->setCurrentIndex(page); };
}

Step ResizeTo(int width, int height)
{
    return [width, height](QWidget* window) { window->resize(width, height); };
}

Step ShowNests(bool shown)
{
    return [shown](QWidget* window) {
        for (int i = 0; i < 10; ++i)
            window->findChild<QWidget*>(QStringLiteral("nest%1").arg(i))->setVisible(shown);
    };
}

// The library's dialog of form, or none where it is refused.
std::unique_ptr<VetoDialog> Load(LanguageFileDir& dir, const QByteArray& form)
{
    if (!dir.WriteEnciphered(QStringLiteral("told.ui.kw"), form))
        return nullptr;
    try {
        return std::make_unique<VetoDialog>(dir.PathOf(QStringLiteral("told.ui.kw")), nullptr);
    } catch (const AUILib::AgnosticUIException&) {
        return nullptr;
    }
}

QSize ScreenRoom() { return QGuiApplication::primaryScreen()->availableGeometry().size(); }

// Events until none are left for a while.
void Settle()
{
    for (int round = 0; round < 5; ++round) {
        QApplication::processEvents();
        QTest::qWait(30);
    }
}

// Paints, resizes and layout requests in the window over half a second
// with nothing asked of it.
int BusyAtRest(QWidget* window)
{
    PaintWatch watch(window);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 500) {
        QApplication::processEvents();
        QTest::qWait(20);
    }
    return watch.Busy();
}

struct Road {
    const char* what;
    QByteArray form;
    QSize size;              // the size the window is given once shown
    QString sheet;           // the application's style sheet
    Step beforeShow;         // the application's, before the window shows
    std::vector<Step> steps;
};

std::vector<Road> Roads()
{
    const QByteArray notes = NotesDialog(600, 400);
    const QByteArray beside = WrappedLabelBeside(790, 580, 16000, FixedWidthExpanding("QPushButton", 500));
    const QByteArray pages = WrappedLabelOnSecondPage(790, 580, 16000, FixedWidthExpanding("QPushButton", 500));
    const QByteArray nests = InOneCell(NamedSpinNests(10, 15, "nest"));
    return {
        {"notes under a sheet naming labels, given 40,000 words then 50, then 400 x 300", notes, QSize(600, 400),
         QStringLiteral("QLabel { color: #202020; }"), nullptr,
         {SetText("notes", 40000), SetText("notes", 50), ResizeTo(400, 300)}},
        {"notes under a sheet for every widget, given 40,000 words then 50, then 400 x 300", notes, QSize(600, 400),
         QStringLiteral("* { color: #202020; }"), nullptr,
         {SetText("notes", 40000), SetText("notes", 50), ResizeTo(400, 300)}},
        {"the wrapped label at 24 points, then 9", beside, QSize(790, 580), QString(), nullptr,
         {SetPoints("wrapped", 24), SetPoints("wrapped", 9)}},
        {"narrowed, the second page picked, the first picked back, then 400 x 300", pages, QSize(600, 580), QString(),
         nullptr, {Pick(1), Pick(0), ResizeTo(400, 300)}},
        {"nests hidden before the show, shown, hidden, then the screen's room", nests, QSize(), QString(),
         ShowNests(false), {ShowNests(true), ShowNests(false), [](QWidget* window) { window->resize(ScreenRoom()); }}},
    };
}

// The window at the end of a road, and what it went through.
struct Ended {
    QSize size;
    QSize minimum;
    QSize maximum;
    QRect laidOut;          // its layout's geometry
    int overSeen = 0;       // paints over the budgets
    QString firstOver;
    int busy = 0;           // at rest, half a second after
    bool noneWithin = false;
};

// The road on a window already built and shown through show.
template <typename ShowFn>
Ended Walk(QWidget* window, const Road& road, const ShowFn& show, const WarningLog* log)
{
    if (road.beforeShow)
        road.beforeShow(window);
    show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    if (road.size.isValid())
        window->resize(road.size);
    Settle();
    Ended ended;
    {
        PaintWatch watch(window);
        for (const Step& step : road.steps) {
            step(window);
            Settle();
            window->repaint();
        }
        ended.overSeen = watch.OverSeen();
        ended.firstOver = watch.FirstOver();
    }
    ended.busy = BusyAtRest(window);
    ended.size = window->size();
    ended.minimum = window->minimumSize();
    ended.maximum = window->maximumSize();
    ended.laidOut = window->layout() ? window->layout()->geometry() : QRect();
    ended.noneWithin = log && log->Count("over the budgets at every size") > 0;
    return ended;
}

std::string SizeText(const QSize& size)
{
    return std::to_string(size.width()) + " x " + std::to_string(size.height());
}

void ExpectNear(const QSize& library, const QSize& qt, const char* what)
{
    EXPECT_LE(std::abs(library.width() - qt.width()), 2) << what;
    EXPECT_LE(std::abs(library.height() - qt.height()), 2) << what;
}

class FormToldSizesRoad : public testing::TestWithParam<int> {};

TEST_P(FormToldSizesRoad, AWindowMadeCheaperAgainTakesTheSizesQtsBuildTakes)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    const QString sheetBefore = qApp->styleSheet();
    {
        const Road road = Roads().at(GetParam());
        SCOPED_TRACE(road.what);
        qApp->setStyleSheet(road.sheet);
        Ended library;
        {
            WarningLog log;
            std::unique_ptr<VetoDialog> dialog = Load(dir, road.form);
            ASSERT_TRUE(dialog) << log.Text();
            QWidget* window = dialog->GetWndPtr();
            WindowGuard guard(window);
            library = Walk(window, road, [&]() { dialog->DoModeless(); }, &log);
            std::printf("%-80s library %4d x %4d, minimum %4d x %4d\n", road.what, library.size.width(),
                        library.size.height(), library.minimum.width(), library.minimum.height());
        }
        std::unique_ptr<QWidget> reference = FormFidelity::Reference(road.form, QString());
        ASSERT_TRUE(reference);
        const Ended qt = Walk(reference.get(), road, [&]() { reference->show(); }, nullptr);
        reference.reset();
        qApp->setStyleSheet(sheetBefore);
        std::printf("%-80s Qt      %4d x %4d, minimum %4d x %4d\n", road.what, qt.size.width(), qt.size.height(),
                    qt.minimum.width(), qt.minimum.height());

        if (!library.noneWithin) {
            EXPECT_EQ(library.overSeen, 0) << library.firstOver.toStdString();
        }
        EXPECT_EQ(library.busy, 0) << "still working half a second after the last step";
        EXPECT_TRUE(QRect(QPoint(0, 0), library.size).contains(library.laidOut)) << "laid out past its edge";
        ExpectNear(library.size, qt.size, "size");
        ExpectNear(library.minimum, qt.minimum, "minimum");
        EXPECT_EQ(SizeText(library.maximum), SizeText(qt.maximum));
    }
}

INSTANTIATE_TEST_SUITE_P(Road, FormToldSizesRoad, testing::Range(0, static_cast<int>(Roads().size())));

// Changes cycled on a shown window (a text long and short, a font large and
// small, a dear page and a cheap one) leave its size and minimum as they
// were after the first round: nothing told creeps. Each change paints the
// window no more often than it paints Qt's build, given the same rounds.
struct Cycle {
    const char* what;
    QByteArray form;
    QSize size;
    QString sheet;
    Step one;
    Step other;
};

std::vector<Cycle> Cycles()
{
    return {
        {"notes under a sheet, 40,000 words and 50", NotesDialog(600, 400), QSize(600, 400),
         QStringLiteral("QLabel { color: #202020; }"), SetText("notes", 40000), SetText("notes", 50)},
        {"the wrapped label at 24 points and 9",
         WrappedLabelBeside(790, 580, 16000, FixedWidthExpanding("QPushButton", 500)), QSize(790, 580), QString(),
         SetPoints("wrapped", 24), SetPoints("wrapped", 9)},
        {"narrowed, the second page and the first",
         WrappedLabelOnSecondPage(790, 580, 16000, FixedWidthExpanding("QPushButton", 500)), QSize(600, 580),
         QString(), Pick(1), Pick(0)},
    };
}

class FormToldSizesCycle : public testing::TestWithParam<int> {};

TEST_P(FormToldSizesCycle, ChangesCycledLeaveTheSizeAndMinimumAsTheyWere)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    const QString sheetBefore = qApp->styleSheet();
    constexpr int kRounds = 6;
    // The window's own paints over the rounds, and whether its size and
    // minimum stayed as after the first round.
    struct Cycled {
        QSize size;
        QSize minimum;
        int paints = 0;
        bool kept = true;
        int busy = 0;
        double seconds = 0;   // processor time of the rounds
    };
    {
        const Cycle cycle = Cycles().at(GetParam());
        SCOPED_TRACE(cycle.what);
        qApp->setStyleSheet(cycle.sheet);
        auto run = [&](QWidget* window, const std::function<void()>& show) {
            Cycled cycled;
            show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
            window->resize(cycle.size);
            Settle();
            cycle.one(window);
            Settle();
            cycle.other(window);
            Settle();
            cycled.size = window->size();
            cycled.minimum = window->minimumSize();
            struct Counter : QObject {
                QWidget* window;
                int* paints;
                Counter(QWidget* w, int* p) : window(w), paints(p) {}
                bool eventFilter(QObject* watched, QEvent* event) override
                {
                    if (watched == window && event->type() == QEvent::Paint)
                        ++*paints;
                    return false;
                }
            } counter(window, &cycled.paints);
            window->installEventFilter(&counter);
            const std::clock_t started = std::clock();
            for (int round = 0; round < kRounds && cycled.kept; ++round) {
                cycle.one(window);
                Settle();
                cycle.other(window);
                Settle();
                cycled.kept = window->size() == cycled.size && window->minimumSize() == cycled.minimum;
            }
            window->removeEventFilter(&counter);
            cycled.seconds = static_cast<double>(std::clock() - started) / CLOCKS_PER_SEC;
            cycled.busy = BusyAtRest(window);
            return cycled;
        };
        WarningLog log;
        std::unique_ptr<VetoDialog> dialog = Load(dir, cycle.form);
        ASSERT_TRUE(dialog) << log.Text();
        QWidget* window = dialog->GetWndPtr();
        Cycled library;
        {
            WindowGuard guard(window);
            library = run(window, [&]() { dialog->DoModeless(); });
        }
        std::unique_ptr<QWidget> reference = FormFidelity::Reference(cycle.form, QString());
        ASSERT_TRUE(reference);
        const Cycled qt = run(reference.get(), [&]() { reference->show(); });
        reference.reset();
        std::printf("%-45s library %4d x %4d, minimum %4d x %4d, %d window paints, %.2f s; Qt's %d, %.2f s\n",
                    cycle.what, library.size.width(), library.size.height(), library.minimum.width(),
                    library.minimum.height(), library.paints, library.seconds, qt.paints, qt.seconds);
        EXPECT_TRUE(library.kept) << "its size or minimum moved";
        EXPECT_LE(library.paints, 2 * kRounds + 2) << "more than one paint a change";
        EXPECT_EQ(library.busy, 0);
    }
    qApp->setStyleSheet(sheetBefore);
}

INSTANTIATE_TEST_SUITE_P(Cycle, FormToldSizesCycle, testing::Range(0, static_cast<int>(Cycles().size())));

// The wider way a wrapped text asks for grows the window only as far as
// the room it has: under the application's maximum its widgets stay within
// the window (held smaller, or laid out as Qt lays them out where nothing
// is within), and near its screen's edge the grown window is moved back
// onto the screen.
TEST(FormToldSizes, TheWiderWayStaysWithinTheApplicationsMaximumAndTheScreen)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    const QByteArray pages = WrappedLabelOnSecondPage(790, 580, 16000, FixedWidthExpanding("QPushButton", 500));
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    for (const bool underMaximum : {true, false}) {
        SCOPED_TRACE(underMaximum ? "under the application's maximum of 630" : "near the screen's right edge");
        WarningLog log;
        std::unique_ptr<VetoDialog> dialog = Load(dir, pages);
        ASSERT_TRUE(dialog) << log.Text();
        QWidget* window = dialog->GetWndPtr();
        WindowGuard guard(window);
        dialog->DoModeless();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->resize(600, 580);
        if (underMaximum)
            window->setMaximumSize(630, 16777215);
        else
            window->move(free.right() - 610 - (window->frameGeometry().width() - window->width()), free.top());
        Settle();
        ASSERT_EQ(window->width(), 600);
        PaintWatch watch(window);
        Pick(1)(window);
        Settle();
        window->repaint();
        const bool noneWithin = log.Count("over the budgets at every size") > 0;
        std::printf("%s: %d x %d at %d,%d, laid out %d x %d%s\n", underMaximum ? "under a maximum" : "near the edge",
                    window->width(), window->height(), window->x(), window->y(), window->layout()->geometry().width(),
                    window->layout()->geometry().height(), noneWithin ? ", over at every size" : "");
        if (!noneWithin) {
            EXPECT_EQ(watch.OverSeen(), 0) << watch.FirstOver().toStdString();
        }
        EXPECT_TRUE(window->rect().contains(window->layout()->geometry())) << "laid out past its edge";
        EXPECT_GE(window->width(), 600);
        if (underMaximum) {
            EXPECT_LE(window->width(), 630);
        } else {
            EXPECT_GT(window->width(), 600) << "a text wrapped shorter wider: the window grows";
            EXPECT_TRUE(free.contains(window->frameGeometry())) << "moved back onto its screen";
        }
        EXPECT_EQ(BusyAtRest(window), 0);
    }
}

// What the hold told for one screen is void on another: as the window's
// screen says its room or its density changed, the minimum told for the
// screen before is found anew for the screen as it stands, within its
// room, the widgets laid out within the window, and the window rests.
TEST(FormToldSizes, AScreensChangeFindsTheMinimumAnewForTheScreen)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    const QByteArray pages = WrappedLabelOnSecondPage(790, 580, 16000, FixedWidthExpanding("QPushButton", 500));
    for (const bool density : {false, true}) {
        SCOPED_TRACE(density ? "its density" : "its room");
        WarningLog log;
        std::unique_ptr<VetoDialog> dialog = Load(dir, pages);
        ASSERT_TRUE(dialog) << log.Text();
        QWidget* window = dialog->GetWndPtr();
        WindowGuard guard(window);
        dialog->DoModeless();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        const QSize ownMinimum = window->minimumSize();
        window->resize(600, 580);
        Settle();
        Pick(1)(window);
        Settle();
        const QSize grown = window->size();
        ASSERT_GT(grown.width(), 600);
        ASSERT_EQ(window->minimumWidth(), grown.width()) << "the wider way told as the minimum";
        QScreen* screen = window->windowHandle()->screen();
        PaintWatch watch(window);
        if (density)
            emit screen->logicalDotsPerInchChanged(screen->logicalDotsPerInch());
        else
            emit screen->availableGeometryChanged(screen->availableGeometry());
        Settle();
        window->repaint();
        // Found anew for the screen as it stands (the same room here): the
        // window back at the size it was given, grown again as far as this
        // screen's room needs, never further, and at rest.
        const QSize room = screen->availableGeometry().size();
        EXPECT_LE(window->minimumWidth(), room.width());
        EXPECT_LE(window->minimumHeight(), room.height());
        EXPECT_GE(window->minimumWidth(), ownMinimum.width());
        EXPECT_EQ(window->size(), grown);
        EXPECT_TRUE(window->rect().contains(window->layout()->geometry()));
        EXPECT_EQ(watch.OverSeen(), 0) << watch.FirstOver().toStdString();
        EXPECT_EQ(BusyAtRest(window), 0);
        // Signalled again and again, nothing creeps.
        for (int round = 0; round < 3; ++round) {
            emit screen->availableGeometryChanged(screen->availableGeometry());
            Settle();
        }
        EXPECT_EQ(window->size(), grown);
        EXPECT_EQ(window->minimumWidth(), grown.width());
        EXPECT_EQ(watch.OverSeen(), 0) << watch.FirstOver().toStdString();
    }
}

} // namespace
