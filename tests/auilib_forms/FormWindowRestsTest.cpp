// A shown window whose tree the application or the user makes dearer (a
// long text set on a wrapped label, a larger font, a page picked after a
// narrowing) keeps the size it was given, is never painted over the
// budgets where a size within them exists, and comes to rest: a second
// later nothing is laid out, priced or painted. Qt's own build of the same
// form, given the same steps, is the control.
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
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace budget_shapes;

// A word-wrapped label of characters characters beside a push button 500
// pixels wide as tall as the label, in a scroll area, in a dialog as large
// as the screen allows.
QByteArray Beside(int characters)
{
    return WrappedLabelBeside(790, 580, characters, FixedWidthExpanding("QPushButton", 500));
}

// The same row on the second page of a tab widget.
QByteArray OnSecondPage()
{
    return WrappedLabelOnSecondPage(790, 580, 16000, FixedWidthExpanding("QPushButton", 500));
}

QString ManyWords(int words) { return QStringLiteral("word ").repeated(words); }

// The steps taken on the library's window, through its controls, and on
// Qt's own build, through its widgets.
struct Road {
    const char* what;
    QByteArray form;
    QSize size;   // the size the window is given before the step
    std::function<void(VetoDialog&)> onLibrary;
    std::function<void(QWidget*)> onReference;
    int applicationPoints = 0;   // the application's font from the start, if any
    bool sameAsQt = false;       // ends at the size and scroll range Qt's build has
    bool noneWithin = false;     // no size the window may take is within the budgets
};

QLabel* Named(QWidget* window, const char* name) { return window->findChild<QLabel*>(QLatin1String(name)); }

void SetPoints(QWidget* label, int points)
{
    QFont font = label->font();
    font.setPointSize(points);
    label->setFont(font);
}

void SetApplicationPoints(int points)
{
    QFont font = QApplication::font();
    font.setPointSize(points);
    QApplication::setFont(font);
}

std::vector<Road> Roads()
{
    auto setText = [](const char* name, int words) {
        return std::make_pair(
            std::function<void(VetoDialog&)>([name, words](VetoDialog& dialog) {
                dialog.GetControlPtr<AUILib::Label*>(QString::fromLatin1(name).toStdWString())
                    ->SetText(ManyWords(words).toStdWString());
            }),
            std::function<void(QWidget*)>(
                [name, words](QWidget* window) { Named(window, name)->setText(ManyWords(words)); }));
    };
    const auto notesText = setText("notes", 40000);
    const auto fewerNotes = setText("notes", 10000);
    const auto longText = setText("wrapped", 8000);
    const auto longerText = setText("wrapped", 40000);
    auto larger = [](VetoDialog& dialog) {
        AUILib::FontData font;
        font.pointSize = 16;
        dialog.GetControlPtr<AUILib::Label*>(L"wrapped")->SetFont(font);
    };
    auto pickHere = [](VetoDialog& dialog) { dialog.GetWndPtr()->findChild<QTabWidget*>()->setCurrentIndex(1); };
    auto pickThere = [](QWidget* window) { window->findChild<QTabWidget*>()->setCurrentIndex(1); };
    return {
        {"notes given 40,000 words", NotesDialog(600, 400), QSize(600, 400), notesText.first, notesText.second, 0, true},
        {"notes at 20 points, 300 wide, given 10,000 words", NotesDialog(600, 400), QSize(300, 400), fewerNotes.first,
         fewerNotes.second, 20, true},
        {"the wrapped label given 16 points", Beside(16000), QSize(790, 580), larger,
         [](QWidget* window) { SetPoints(Named(window, "wrapped"), 16); }},
        {"the application's font made 16 points", Beside(16000), QSize(790, 580),
         [](VetoDialog&) { SetApplicationPoints(16); }, [](QWidget*) { SetApplicationPoints(16); }},
        {"a short label given 8,000 words", Beside(10), QSize(790, 580), longText.first, longText.second},
        {"a short label given 40,000 words, over at every size", Beside(10), QSize(790, 580), longerText.first,
         longerText.second, 0, false, true},
        {"the second page picked after a narrowing", OnSecondPage(), QSize(600, 580), pickHere, pickThere},
    };
}

// Events until none are left for a while.
void Settle()
{
    for (int round = 0; round < 5; ++round) {
        QApplication::processEvents();
        QTest::qWait(50);
    }
}

// What the window shows at rest, a second after it settled, and how much
// happened in it meanwhile.
struct AtRest {
    QSize size;
    int scrollRange = -1;   // the first scroll area's vertical range with its page
    int busy = 0;
};

AtRest Rest(QWidget* window)
{
    Settle();
    PaintWatch watch(window);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 1000) {
        QApplication::processEvents();
        QTest::qWait(20);
    }
    AtRest rest;
    rest.size = window->size();
    rest.busy = watch.Busy();
    if (auto* area = window->findChild<QScrollArea*>())
        rest.scrollRange = area->verticalScrollBar()->maximum() + area->viewport()->height();
    return rest;
}

TEST(FormWindowRests, AWindowGrownDearerKeepsItsSizeAndComesToRest)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    for (const Road& road : Roads()) {
        SCOPED_TRACE(road.what);
        const QFont applicationFont = QApplication::font();
        if (road.applicationPoints)
            SetApplicationPoints(road.applicationPoints);
        WarningLog log;
        ASSERT_TRUE(dir.WriteEnciphered(QStringLiteral("rests.ui.kw"), road.form));
        std::unique_ptr<VetoDialog> dialog;
        try {
            dialog = std::make_unique<VetoDialog>(dir.PathOf(QStringLiteral("rests.ui.kw")), nullptr);
        } catch (const AUILib::AgnosticUIException&) {
        }
        ASSERT_TRUE(dialog) << log.Text();
        QWidget* window = dialog->GetWndPtr();
        WindowGuard guard(window);
        dialog->DoModeless();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->resize(road.size);
        Settle();
        ASSERT_EQ(window->size(), road.size);
        const QSize given = window->size();
        AtRest library;
        int overSeen = 0;
        QString firstOver;
        {
            PaintWatch watch(window);
            road.onLibrary(*dialog);
            library = Rest(window);
            overSeen = watch.OverSeen();
            firstOver = watch.FirstOver();
        }
        const bool noSizeWithin = log.Count("over the budgets at every size") > 0;
        if (!noSizeWithin) {
            EXPECT_EQ(overSeen, 0) << firstOver.toStdString();
        }
        EXPECT_EQ(log.Count("over the budgets at every size"), road.noneWithin ? 1 : 0) << log.Text();
        // Never taken from the size it was given, and at rest.
        EXPECT_GE(library.size.width(), given.width());
        EXPECT_GE(library.size.height(), given.height());
        EXPECT_EQ(library.busy, 0) << "still working a second after the change";

        // The control: Qt's own build, the same steps.
        QApplication::setFont(applicationFont);
        if (road.applicationPoints)
            SetApplicationPoints(road.applicationPoints);
        std::unique_ptr<QWidget> reference = FormFidelity::Reference(road.form, QString());
        ASSERT_TRUE(reference);
        reference->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(reference.get()));
        reference->resize(road.size);
        Settle();
        road.onReference(reference.get());
        const AtRest qt = Rest(reference.get());
        if (road.sameAsQt || road.noneWithin) {
            EXPECT_EQ(library.size, qt.size);
            EXPECT_EQ(library.scrollRange, qt.scrollRange) << "the whole text in the scroll range";
        }
        if (road.sameAsQt) {
            EXPECT_GT(library.scrollRange, 10 * library.size.height());
            EXPECT_EQ(log.Count("AUILib"), 0) << log.Text();
        }
        reference.reset();
        QApplication::setFont(applicationFont);
    }
}

} // namespace
