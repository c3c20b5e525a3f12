// A style sheet sizes widgets when they are polished and windows made later
// (a tool tip at the first hover, a combo box's popup at a click): every
// length in a form's sheet is bounded in every unit, borders and their radii
// more tightly, and the dialog's size check measures the dialog as its
// sheets lay it out.
#include "FormCostGuard.h"
#include "FormLimits.h"
#include "FormStyleSheet.h"
#include "LanguageFileDir.h"

#include <gtest/gtest.h>

namespace {

TEST(FormSheetSizes, LengthsAreBoundedInEveryUnitOnBothSides)
{
    const struct {
        const char* sheet;
        const char* reason;   // null: admitted
    } cases[] = {
        {"QDialog { min-width: 1024px; min-height: 1024PX; }", nullptr},
        {"QDialog { min-width: 1025px; }", "a style sheet length of 1025px, over 1024 pixels"},
        {"QDialog { min-height: 1025PX; }", "a style sheet length of 1025PX, over 1024 pixels"},
        {"min-width: 1024", nullptr},
        {"min-width: 1025", "a style sheet length of 1025, over 1024 pixels"},
        {"QLabel { margin: 768pt; }", nullptr},
        {"QLabel { margin: 769pt; }", "a style sheet length of 769pt, over 1024 pixels"},
        {"QLabel { min-width: 8em; }", nullptr},
        {"QLabel { min-width: 8.01em; }", "a style sheet length of 8.01em, over 1024 pixels"},
        {"QLabel { min-width: 400em; }", "a style sheet length of 400em, over 1024 pixels"},
        {"QLabel { min-height: 8ex; }", nullptr},
        {"QLabel { min-height: 9EX; }", "a style sheet length of 9EX, over 1024 pixels"},
        {"QLabel { margin-top: -1024px; }", nullptr},
        {"QLabel { margin-top: -1025px; }", "a style sheet length of -1025px, over 1024 pixels"},
        {"QLabel { border: 1025px solid red; }", "a style sheet length of 1025px, over 1024 pixels"},
        {"QLabel { border-width: 2000px; }", "a style sheet length of 2000px, over 1024 pixels"},
        {"QLabel { border-radius: 1025px; }", "a style sheet length of 1025px, over 1024 pixels"},
        {"QLabel { outline: 1025px solid red; }", "a style sheet length of 1025px, over 1024 pixels"},
        {"QTreeView::item { height: 16000px; }", "a style sheet length of 16000px, over 1024 pixels"},
        {"QToolTip { min-width: 16000px; min-height: 16000px; }", "a style sheet length of 16000px, over 1024 pixels"},
        {"QLabel { min-width: 10in; }", "a style sheet length in \"in\""},
        {"QLabel { min-width: 100cm; }", "a style sheet length in \"cm\""},
        {"QLabel { color: rgba(1, 2, 3, 50%); font-weight: 700; }", nullptr},
        // Borders and outlines, widths and radii: tens of pixels.
        {"QLabel { border: 32px dotted red; border-radius: 32px; outline: 32px solid red; }", nullptr},
        {"QLabel { border: 33px dotted red; }", "a style sheet border of 33 pixels, over 32"},
        {"QLabel { border-width: 1px 1px 1px 33px; }", "a style sheet border-width of 33 pixels, over 32"},
        {"QLabel { border-width: 24pt; border-radius: 0.25em; }", nullptr},
        {"QLabel { border-width: 24.1pt; }", "a style sheet border-width of 32.1333 pixels, over 32"},
        {"QLabel { border-radius: 0.26em; }", "a style sheet border-radius of 33.28 pixels, over 32"},
        {"QLabel { border-radius: -33px; }", "a style sheet border-radius of 33 pixels, over 32"},
        {"QLabel { outline: 33px solid red; }", "a style sheet outline of 33 pixels, over 32"},
        {"QLabel { border-color: rgb(255, 255, 255); border: 1px solid rgba(255, 0, 0, 255); }", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sheet);
        const QString why = AUILib::FormStyleSheetRefused(QString::fromUtf8(c.sheet));
        if (c.reason)
            EXPECT_EQ(why.toStdString(), c.reason);
        else
            EXPECT_TRUE(why.isNull()) << why.toStdString();
    }
}

// The sheets that sized the dialog, the first tool tip and a combo box's
// popup to sixteen thousand pixels, enciphered by the project's tool: each
// refused with its reason. The same sheets at the bound, every length of a
// box at once, load, and the dialog, a tool tip and the popup show within
// the promise.
TEST(FormSheetSizes, SheetsThatSizeWindowsAreRefusedAndAtTheBoundShowWithinThePromise)
{
    GermanStrings strings(false);
    const struct {
        const char* fixture;
        const char* reason;
    } hostile[] = {
        {"hostile_sheet_dialog_minimum", "a style sheet length of 16000px, over 1024 pixels"},
        {"hostile_sheet_dialog_em", "a style sheet length of 400em, over 1024 pixels"},
        {"hostile_sheet_tooltip", "a style sheet length of 16000px, over 1024 pixels"},
        {"hostile_sheet_combo_popup", "a style sheet length of 16000px, over 1024 pixels"},
    };
    for (const auto& c : hostile) {
        SCOPED_TRACE(c.fixture);
        const FormRun run = LoadShowAndPaint(FormPath(c.fixture));
        EXPECT_FALSE(run.loaded);
        EXPECT_EQ(run.refusal, c.reason);
        EXPECT_LT(run.seconds, kFormSecondsBound * kFormCostScale);
    }

    const QByteArray box = "min-width: 1024px; min-height: 8em; margin: 1024px; border: 24pt solid red";
    const QByteArray body = "<layout class=\"QVBoxLayout\"><item><widget class=\"QLabel\"><property name=\"toolTip\">"
                            "<string>tip</string></property></widget></item><item><widget class=\"QComboBox\"/>"
                            "</item></layout>";
    const struct {
        const char* what;
        QByteArray sheet;
    } atBound[] = {
        {"the dialog", "QDialog { min-width: 1024px; min-height: 1024px; }"},
        {"the tool tip", "QToolTip { " + box + "; }"},
        {"the popup", "QComboBox QAbstractItemView { " + box + "; }"},
    };
    LanguageFileDir dir;
    for (const auto& c : atBound) {
        SCOPED_TRACE(c.what);
        const QByteArray form = "<ui version=\"4.0\"><widget class=\"QDialog\" name=\"Sized\"><property "
                                "name=\"styleSheet\"><string>" +
                                c.sheet + "</string></property>" + body + "</widget></ui>";
        ASSERT_TRUE(dir.WriteEnciphered("sized.ui.kw", form));
        const FormRun run = LoadShowAndPaint(dir.PathOf("sized.ui.kw"));
        EXPECT_TRUE(run.loaded) << run.refusal;
        EXPECT_LT(run.seconds, kFormSecondsBound * kFormCostScale);
        EXPECT_LT(run.megabytes, kFormMegabytesBound * kFormMemoryScale);
    }
}

// Labels whose own sheets make them wide, side by side: the size check
// sees the dialog as its sheets lay it out, so five of a thousand pixels
// are refused and four load.
TEST(FormSheetSizes, TheSizeCheckSeesTheDialogAsItsSheetsLayItOut)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    for (const int labels : {4, 5}) {
        SCOPED_TRACE(labels);
        const QByteArray label = "<item><widget class=\"QLabel\"><property name=\"styleSheet\"><string>min-width: "
                                 "1000px</string></property></widget></item>";
        const QByteArray form = "<ui version=\"4.0\"><widget class=\"QDialog\" name=\"Wide\"><layout "
                                "class=\"QHBoxLayout\">" +
                                label.repeated(labels) + "</layout></widget></ui>";
        ASSERT_TRUE(AUILib::FormWithinLimits(form));
        ASSERT_TRUE(dir.WriteEnciphered("wide.ui.kw", form));
        const FormRun run = LoadShowAndPaint(dir.PathOf("wide.ui.kw"));
        EXPECT_EQ(run.loaded, labels == 4) << run.refusal;
        if (!run.loaded) {
            EXPECT_EQ(run.refusal, "the dialog needs more than 4096 pixels across or down");
        }
    }
}

} // namespace
