// What a held window paints is priced as it stands, whatever road changed
// it since its bound was found: a narrower window where a wrapped text grows
// taller (and a widget beside it with it), widgets the application shows
// after the window opened, a text the application keeps changing. Every
// paint is watched: the widgets it paints, as they stand laid out then, are
// never over the budgets. Qt's own builder's window of the same form is the
// control that shows the shape is dear.
#include "AgnosticUIException.h"
#include "FormBudgetShapes.h"
#include "FormFidelity.h"
#include "FormPaintPrice.h"
#include "FormTestSupport.h"
#include "Label.h"
#include "LanguageFileDir.h"
#include "PaintWatch.h"
#include "WindowGuard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <memory>

namespace {

using namespace budget_shapes;

bool Within(const AUILib::PaintPrice& price) { return AUILib::PaintBudgetExceeded(price).isNull(); }

struct Loaded {
    std::unique_ptr<VetoDialog> dialog;
    QWidget* window = nullptr;
};

Loaded Load(LanguageFileDir& dir, const QByteArray& form)
{
    Loaded loaded;
    if (!dir.WriteEnciphered(QStringLiteral("standing.ui.kw"), form))
        return loaded;
    try {
        loaded.dialog = std::make_unique<VetoDialog>(dir.PathOf(QStringLiteral("standing.ui.kw")), nullptr);
        loaded.window = loaded.dialog->GetWndPtr();
    } catch (const AUILib::AgnosticUIException&) {
    }
    return loaded;
}

// A dialog as large as the screen allows, a heading over a scroll area
// (not led by it, so not fitted to it), whose one row is a word-wrapped
// label of 16,000 characters and, beside it, a widget 500 pixels wide that
// stretches as tall as the label: a quarter of the painted budget as it
// shows, over it 600 pixels wide.
QByteArray WrappedRow(const char* besideClass)
{
    return WrappedLabelBeside(790, 580, 16000, FixedWidthExpanding(besideClass, 500));
}

// Narrowed by the application, at once and step by step, the window never
// paints its widgets over the budgets, where Qt's own build of the form
// lays them out far over; it stops where the budgets allow.
TEST(FormPaintedAsItStands, ANarrowerWindowWhereATextWrapsTallerIsPricedBeforeItPaints)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    for (const char* beside : {"QPushButton", "QComboBox"}) {
        for (int steps : {1, 10}) {
            SCOPED_TRACE(std::string(beside) + ", steps " + std::to_string(steps));
            WarningLog log;
            const QByteArray form = WrappedRow(beside);
            Loaded loaded = Load(dir, form);
            ASSERT_TRUE(loaded.window) << log.Text();
            QWidget* window = loaded.window;
            WindowGuard guard(window);
            loaded.dialog->DoModeless();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
            QApplication::processEvents();
            const QSize shown = window->size();
            ASSERT_GT(shown.width(), 700);
            PaintWatch watch(window);
            for (int step = 1; step <= steps; ++step) {
                window->resize(shown.width() - (shown.width() - 580) * step / steps, shown.height());
                QApplication::processEvents();
                window->repaint();
            }
            QApplication::processEvents();
            EXPECT_GT(watch.Paints(), 0);
            EXPECT_EQ(watch.OverSeen(), 0) << watch.FirstOver().toStdString();
            EXPECT_TRUE(Within(AUILib::PriceOfPaintingAsLaidOut(window)));
            // Held as narrow as the budgets allow, told to the platform as
            // its minimum, and said once.
            EXPECT_GT(window->width(), 580);
            EXPECT_LT(window->width(), shown.width());
            EXPECT_EQ(window->minimumWidth(), window->width());
            EXPECT_EQ(log.Count("window held at"), 1) << log.Text();
            // The control: Qt's build laid out at the size asked is far over.
            std::unique_ptr<QWidget> reference = FormFidelity::Reference(form, QString());
            ASSERT_TRUE(reference);
            reference->ensurePolished();
            AUILib::LayOutAsShown(reference.get());
            EXPECT_FALSE(Within(AUILib::PriceOfPaintingAt(reference.get(), QSize(580, shown.height()))));
            // Wider again, it is free to widen.
            window->resize(shown);
            QApplication::processEvents();
            EXPECT_EQ(window->size(), shown);
            EXPECT_EQ(watch.OverSeen(), 0);
        }
    }
}

// The application hides the dear part before the window shows, and shows
// it again after: the bound is found again for what the window now holds,
// and a resize as large as a screen stops within the budgets.
TEST(FormPaintedAsItStands, WidgetsShownAfterTheWindowOpenedArePricedBeforeTheyPaint)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    // The screen's whole room less the window's frame (as a maximise gives
    // it), which was priced within the budgets as the window showed without
    // the nests, then sizes past it.
    for (const char* road : {"room", "1920x1080", "3840x2160", "4352x4352"}) {
        SCOPED_TRACE(road);
        WarningLog log;
        // Ten nests of fifteen spin boxes, each named, in one cell: within the
        // budgets at the dialog's own size, far over them at a large one.
        Loaded loaded = Load(dir, InOneCell(NamedSpinNests(10, 15, "nest")));
        ASSERT_TRUE(loaded.window) << log.Text();
        QWidget* window = loaded.window;
        WindowGuard guard(window);
        for (int i = 0; i < 10; ++i) {
            AUILib::BaseGUIObject* nest =
                loaded.dialog->GetControlPtr<AUILib::BaseGUIObject*>(L"nest" + std::to_wstring(i));
            ASSERT_TRUE(nest);
            nest->Show(false, false);
        }
        loaded.dialog->DoModeless();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QApplication::processEvents();
        const QSize frame = window->frameGeometry().size() - window->size();
        const QSize large = qstrcmp(road, "room") == 0
                                ? QGuiApplication::primaryScreen()->availableGeometry().size() - frame
                                : QSize(QString::fromLatin1(road).section('x', 0, 0).toInt(),
                                        QString::fromLatin1(road).section('x', 1, 1).toInt());
        PaintWatch watch(window);
        for (int i = 0; i < 10; ++i)
            loaded.dialog->GetControlPtr<AUILib::BaseGUIObject*>(L"nest" + std::to_wstring(i))->Show(true, i % 2);
        QApplication::processEvents();
        // Told to the platform before a maximise asks for more.
        const QSize bound = window->maximumSize();
        EXPECT_LT(bound.width() * bound.height(), 800 * 600);
        window->resize(large);
        QApplication::processEvents();
        window->repaint();
        EXPECT_EQ(watch.OverSeen(), 0) << watch.FirstOver().toStdString();
        EXPECT_TRUE(Within(AUILib::PriceOfPaintingAsLaidOut(window)));
        EXPECT_LT(window->maximumWidth(), large.width());
        EXPECT_EQ(log.Count("window held at"), 1) << log.Text();
    }
}

// An application that keeps changing a label's text, as a progress line
// does, costs no price beyond Qt's own layout: nothing dearer appears, so
// nothing is laid out for a price.
TEST(FormPaintedAsItStands, ALabelChangedManyTimesCostsNoPrice)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    WarningLog log;
    Loaded loaded = Load(dir, InOneCell("<item row=\"0\" column=\"0\"><widget class=\"QLabel\" name=\"line\">" +
                                        Text("text", "0") + "</widget></item>" + SpinNests(1, 15)));
    ASSERT_TRUE(loaded.window) << log.Text();
    QWidget* window = loaded.window;
    WindowGuard guard(window);
    loaded.dialog->DoModeless();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QApplication::processEvents();
    auto* line = loaded.dialog->GetControlPtr<AUILib::Label*>(L"line");
    ASSERT_TRUE(line);
    // Counted by the resizes a layout for a price sends the widgets in the
    // window and puts back: none at all.
    int pricedLayouts = 0;
    struct Counter : QObject {
        int* count;
        explicit Counter(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Resize && AUILib::LaidOutForPrice())
                ++*count;
            return false;
        }
    } counter(&pricedLayouts);
    qApp->installEventFilter(&counter);
    for (int i = 0; i < 200; ++i) {
        line->SetText(std::to_wstring(i * 7919));
        QApplication::processEvents();
    }
    qApp->removeEventFilter(&counter);
    EXPECT_EQ(pricedLayouts, 0);
    EXPECT_EQ(log.Count("AUILib"), 0) << log.Text();
}

} // namespace
