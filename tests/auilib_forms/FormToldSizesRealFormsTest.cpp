// The library's own forms, the gallery's and the fixtures' (and, by hand,
// FORM_FOLDERS: other programs' forms) given what an application may give
// them: every label and line edit set to a long text, shown, then their
// texts put back. Where the long texts made a window dear, the hold told the
// platform what the budgets need; with the texts put back, the window has
// the minimum and maximum of Qt's own build of the form after the same
// steps, or one the budgets need at the size it stands at (a window Qt grew
// past the screen for a long text stays that wide), and grows as far as
// Qt's build where that is within the budgets.
#include "AgnosticUIException.h"
#include "FormBudgetShapes.h"
#include "FormFidelity.h"
#include "FormFolders.h"
#include "FormLimits.h"
#include "FormPaintPrice.h"
#include "FormTestSupport.h"
#include "LanguageFileDir.h"
#include "WindowGuard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTest>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kParts = 6;

void Settle()
{
    for (int round = 0; round < 4; ++round) {
        QApplication::processEvents();
        QTest::qWait(20);
    }
}

// Each label's and line edit's text, by identity, to put back.
struct Texts {
    std::vector<std::pair<QPointer<QLabel>, QString>> labels;
    std::vector<std::pair<QPointer<QLineEdit>, QString>> edits;
};

Texts Lengthen(QWidget* window, int characters)
{
    Texts before;
    const QString text = QStringLiteral("long ").repeated(characters / 5);
    for (QLabel* label : window->findChildren<QLabel*>()) {
        before.labels.emplace_back(label, label->text());
        label->setText(text);
    }
    for (QLineEdit* edit : window->findChildren<QLineEdit*>()) {
        before.edits.emplace_back(edit, edit->text());
        edit->setText(text);
    }
    return before;
}

void PutBack(const Texts& texts)
{
    for (const auto& label : texts.labels)
        if (label.first)
            label.first->setText(label.second);
    for (const auto& edit : texts.edits)
        if (edit.first)
            edit.first->setText(edit.second);
}

std::string SizeText(const QSize& size)
{
    return std::to_string(size.width()) + " x " + std::to_string(size.height());
}

class FormToldSizesRealForms : public ::testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(Dealt, FormToldSizesRealForms, ::testing::Range(0, kParts),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Part" + std::to_string(info.param + 1) + "of" + std::to_string(kParts);
                         });

TEST_P(FormToldSizesRealForms, LongTextsPutBackLeaveTheSizesQtsBuildHas)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    int dealt = 0;
    int checked = 0;
    for (const FolderForm& form : FolderForms()) {
        if (AUILib::CheckedForm(form.bytes, nullptr).isEmpty())
            continue;   // the hostile fixtures
        if (dealt++ % kParts != GetParam())
            continue;   // another part's
        SCOPED_TRACE(form.path.toStdString());
        WarningLog log;
        if (!dir.WriteEnciphered(QStringLiteral("real.ui.kw"), form.bytes))
            continue;
        std::unique_ptr<VetoDialog> dialog;
        try {
            dialog = std::make_unique<VetoDialog>(dir.PathOf(QStringLiteral("real.ui.kw")), nullptr);
        } catch (const AUILib::AgnosticUIException&) {
            continue;   // refused once built, as some fixtures mean to be
        }
        QWidget* window = dialog->GetWndPtr();
        WindowGuard guard(window);
        const QLayout* layout = window->layout();
        if (layout && layout->count() > 0 && qobject_cast<QScrollArea*>(layout->itemAt(0)->widget()))
            continue;   // fitted to its contents by the dialog, as Qt's build is not
        std::unique_ptr<QWidget> reference =
            FormFidelity::Reference(form.bytes, QFileInfo(form.path).absolutePath());
        ASSERT_TRUE(reference);
        dialog->DoModeless();
        reference->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(reference.get()));
        Settle();
        for (const int characters : {2000, 20000}) {
            SCOPED_TRACE(characters);
            const Texts library = Lengthen(window, characters);
            const Texts qt = Lengthen(reference.get(), characters);
            Settle();
            EXPECT_TRUE(AUILib::PaintBudgetExceeded(AUILib::PriceOfPaintingAsLaidOut(window)).isNull() ||
                        log.Count("over the budgets at every size") > 0);
            PutBack(library);
            PutBack(qt);
            Settle();
            // A minimum or maximum Qt's build has not is one the budgets
            // need for the window as it stands: a twentieth past it is over.
            const QSize least = window->minimumSize();
            const QSize most = window->maximumSize();
            if (least != reference->minimumSize()) {
                const QSize under = QSize(least.width() - least.width() / 20 - 1, least.height() - least.height() / 20 - 1)
                                        .expandedTo(reference->minimumSize());
                EXPECT_FALSE(AUILib::PaintBudgetExceeded(AUILib::PriceOfPaintingAt(window, under)).isNull())
                    << "minimum " << SizeText(least) << " where Qt's build has " << SizeText(reference->minimumSize());
            }
            if (most != reference->maximumSize()) {
                const QSize past = QSize(most.width() + most.width() / 20 + 1, most.height() + most.height() / 20 + 1)
                                       .boundedTo(reference->maximumSize());
                EXPECT_FALSE(AUILib::PaintBudgetExceeded(AUILib::PriceOfPaintingAt(window, past)).isNull())
                    << "maximum " << SizeText(most) << " where Qt's build has " << SizeText(reference->maximumSize());
            }
            // Qt's build made larger, the library's window as far, or held
            // short where that size is over a budget.
            const QSize larger = reference->size() + QSize(200, 200);
            window->resize(larger);
            reference->resize(larger);
            Settle();
            if (window->size() != reference->size()) {
                EXPECT_FALSE(AUILib::PaintBudgetExceeded(AUILib::PriceOfPaintingAt(window, reference->size())).isNull())
                    << "held at " << SizeText(window->size()) << " short of " << SizeText(reference->size());
            }
        }
        ++checked;
    }
    std::printf("%d forms checked\n", checked);
    EXPECT_GE(checked, 3);
}

} // namespace
