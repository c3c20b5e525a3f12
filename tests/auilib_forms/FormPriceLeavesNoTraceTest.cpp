// A size is priced by laying the window out there, unseen, and then where it
// stands. One random sequence of resizes, fits and splitter drags is played
// on a dialog of each form, and after each step a size it may be asked to
// take is priced, and the sizes on the way to one three times as large:
// the dialog then stands as before (the window's size, the place of every
// widget that shows, what shows, how each splitter shares its room) and
// its price, its pages not current included, is unchanged.
//
// More seeds by hand: FORM_TRACE_SEEDS=count.
#include "AgnosticUIException.h"
#include "FormBudgetShapes.h"
#include "FormFolders.h"
#include "FormLimits.h"
#include "FormPaintPrice.h"
#include "FormTestSupport.h"
#include "LanguageFileDir.h"
#include "WindowGuard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSplitter>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace budget_shapes;

// Where every widget of window that shows stands, how each splitter shares
// its room, and the price.
std::string StateOf(QWidget* window)
{
    std::ostringstream state;
    state << window->width() << "x" << window->height();
    for (const QWidget* widget : window->findChildren<QWidget*>()) {
        // What does not show (a hidden bar, a page not current, which Qt
        // lays out anew when it is picked) is no one's concern.
        if (!widget->isVisibleTo(window))
            continue;
        const QRect at = widget->geometry();
        state << " " << widget->metaObject()->className() << "@" << at.x() << "," << at.y() << "," << at.width() << "x" << at.height();
        if (const auto* splitter = qobject_cast<const QSplitter*>(widget)) {
            for (int size : splitter->sizes())
                state << ":" << size;
        }
    }
    const AUILib::PaintPrice price = AUILib::PriceOfPainting(window);
    state << " price " << price.paintedArea << "/" << price.arrowArea << "/" << price.scaledArea;
    return state.str();
}

// Shapes laid out in several passes (scroll areas whose bars come and go, a
// splitter, nests that grow) and the fixtures and the library's own forms
// of each kind.
std::vector<std::pair<std::string, QByteArray>> FormsPlayed()
{
    QByteArray freeSplitter = SplitterWithNarrowPane(600, 300, SpinNests(1, 2));
    freeSplitter.replace(Extent("maximumSize", 40, 16777215), QByteArray());
    std::vector<std::pair<std::string, QByteArray>> forms = {
        {"scroll area of nests", ScrollAreaLedDialog(SpinNests(2, 3))},
        {"nests in one cell", InOneCell(SpinNests(3, 4))},
        {"free splitter", freeSplitter},
    };
    for (const FolderForm& form : FolderForms()) {
        for (const char* name : {"gallery.ui", "downloadinstall.ui", "fidelity_scroll.ui", "fidelity_table_export.ui",
                                 "rangescontainers.ui", "ordinary_textedit_html.ui", "tree.ui"}) {
            if (form.name == QLatin1String(name))
                forms.emplace_back(name, form.bytes);
        }
    }
    return forms;
}

TEST(FormPriceLeavesNoTrace, APricedSizeLeavesTheDialogAsItStood)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    const char* const wanted = std::getenv("FORM_TRACE_SEEDS");
    const int seeds = wanted ? std::max(1, std::atoi(wanted)) : 2;
    int played = 0;
    for (const auto& form : FormsPlayed()) {
        if (AUILib::CheckedForm(form.second, nullptr).isEmpty())
            continue;
        ASSERT_TRUE(dir.WriteEnciphered(QStringLiteral("played.ui.kw"), form.second));
        for (int seed = 1; seed <= seeds; ++seed) {
            SCOPED_TRACE(form.first + ", seed " + std::to_string(seed));
            std::unique_ptr<VetoDialog> dialog;
            try {
                dialog = std::make_unique<VetoDialog>(dir.PathOf(QStringLiteral("played.ui.kw")));
            } catch (const AUILib::AgnosticUIException&) {
            }
            ASSERT_TRUE(dialog);
            QWidget* window = dialog->GetWndPtr();
            WindowGuard guard(window);
            dialog->DoModeless();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            ++played;
            std::mt19937 random(static_cast<std::uint32_t>(seed));
            for (int step = 0; step < 8; ++step) {
                const int kind = static_cast<int>(random() % 3);
                if (kind == 0) {
                    window->resize(100 + static_cast<int>(random() % 1500), 80 + static_cast<int>(random() % 1100));
                } else if (kind == 1) {
                    dialog->ResizeDialogAccordingScreen(dialog.get());
                } else if (auto* splitter = window->findChild<QSplitter*>()) {
                    const int share = static_cast<int>(random() % 101);
                    const QList<int> sizes = splitter->sizes();
                    int total = 0;
                    for (int part : sizes)
                        total += part;
                    QList<int> dragged;
                    for (int i = 0; i < sizes.size(); ++i)
                        dragged << (i == 0 ? total * share / 100 : total * (100 - share) / 100 / (sizes.size() - 1));
                    splitter->setSizes(dragged);
                }
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
                const std::string before = StateOf(window);
                const QSize probe(100 + static_cast<int>(random() % 2500), 80 + static_cast<int>(random() % 2000));
                AUILib::PriceOfPaintingAt(window, probe);
                ASSERT_EQ(StateOf(window), before)
                    << "step " << step << ", kind " << kind << ", priced at " << probe.width() << " by "
                    << probe.height();
                // As the sizes tried on the way to a size over the budgets.
                AUILib::LargestWithinBudgets(window, window->size(), probe * 3);
                ASSERT_EQ(StateOf(window), before) << "step " << step << ", the largest size on the way to "
                                                   << probe.width() * 3 << " by " << probe.height() * 3;
            }
        }
    }
    EXPECT_GE(played, 10 * seeds);
}

} // namespace
