// A form is costed as a whole before it is built: table cells, style-sheet
// work, text work and widgets each within a budget. A form at the edge of
// each budget loads, shows and paints within the promise (processor time
// and memory, hang guards scaled under the sanitizers), one step more is
// refused with the budget named in the log; the hostile shapes the audit
// measured in seconds and gigabytes are refused or shown within the same
// promise. The library's own forms use a small part of every budget.
#include "FormBudget.h"
#include "FormBudgetShapes.h"
#include "FormCostGuard.h"
#include "FormLimits.h"
#include "FormReading.h"
#include "LanguageFileDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <functional>

namespace {

using namespace budget_shapes;

const char* const kCells = "over the form's budget of 50000 table cells";
const char* const kSheets = "over the form's budget of 200000 style-sheet selectors and declarations times the "
                            "widgets they reach";
const char* const kTexts = "over the form's budget of 8000000 text characters times their point size";
const char* const kWidgets = "over the form's budget of 3200 widgets";

QString BudgetBreach(const QByteArray& form)
{
    return AUILib::FormBudgetExceeded(AUILib::CostOfForm(AUILib::ReadFormAsBuilt(form, nullptr)));
}

// The largest n in [low, high) whose form is within the budget, where the
// form of low is within and that of high is not.
long long LargestWithin(const std::function<QByteArray(long long)>& make, long long low, long long high)
{
    while (high - low > 1) {
        const long long middle = low + (high - low) / 2;
        (BudgetBreach(make(middle)).isNull() ? low : high) = middle;
    }
    return low;
}

// form, enciphered, within the promise when it loads, or refused with
// reason.
void ExpectRefusedOrWithinPromise(const QByteArray& form, const char* reason)
{
    LanguageFileDir dir;
    ASSERT_TRUE(dir.WriteEnciphered("budget.ui.kw", form));
    const FormRun run = LoadShowAndPaint(dir.PathOf("budget.ui.kw"));
    if (reason) {
        EXPECT_FALSE(run.loaded);
        EXPECT_EQ(run.refusal.rfind(reason, 0), 0u) << run.refusal;
    } else {
        EXPECT_TRUE(run.loaded) << run.refusal;
    }
    EXPECT_LT(run.seconds, kFormSecondsBound * kFormCostScale);
    EXPECT_LT(run.megabytes, kFormMegabytesBound * kFormMemoryScale);
    std::printf("  %s: %.3f s of processor time, %.0f MB kept\n", run.loaded ? "shown" : "refused", run.seconds,
                run.megabytes);
}

TEST(FormBudget, FormsAtEachBudgetLoadWithinThePromiseAndOneStepMoreIsRefused)
{
    GermanStrings strings(false);
    const QByteArray header = "QHeaderView::section { color: #202020; border-width: 1px; }";
    const struct {
        const char* what;
        std::function<QByteArray(long long)> make;
        long long low;    // within
        long long high;   // over
        const char* reason;
    } cases[] = {
        {"tables of a thousand rows, by columns", [](long long n) { return Tables(2, 1000, n); }, 1, 1000, kCells},
        {"a table under a header sheet, by rows",
         [&](long long n) { return Tables(1, n, 100, header); }, 1, 1000, kCells},
        {"twelve nested sheets over 900 labels, by rules", [](long long n) { return NestedSheets(12, n, 900); }, 1,
         100, kSheets},
        {"one sheet of long descendant chains over 900 labels, by rules",
         [](long long n) { return NestedSheets(1, n, 900, 8); }, 1, 100, kSheets},
        {"comma-joined selectors over 200 labels, by selectors",
         [](long long n) {
             return Dialog(Grid("<widget class=\"QLabel\"><property name=\"text\"><string>l</string></property>"
                                "</widget>",
                                200),
                           QByteArray("QLabel#a,").repeated(n) + "QLabel { color: #202020; }");
         },
         1, 1700, kSheets},
        {"wrapped 16 KB labels at 12 points, by labels", [](long long n) { return Texts(n, 16000, 12); }, 1, 100,
         kTexts},
        {"wrapped 16 KB labels at 72 points, by labels", [](long long n) { return Texts(n, 16000, 72); }, 1, 100,
         kTexts},
        {"labels, by labels", [](long long n) { return Widgets("QLabel", n); }, 1, 4000, kWidgets},
        {"list widgets, by lists", [](long long n) { return Widgets("QListWidget", n); }, 1, 400, kWidgets},
        {"tables, by tables", [](long long n) { return Widgets("QTableWidget", n); }, 1, 400, kWidgets},
        {"combo boxes, by combo boxes", [](long long n) { return Widgets("QComboBox", n); }, 1, 400, kWidgets},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(BudgetBreach(c.make(c.low)).isNull()) << c.what;
        ASSERT_FALSE(BudgetBreach(c.make(c.high)).isNull()) << c.what;
        const long long edge = LargestWithin(c.make, c.low, c.high);
        for (const long long n : {edge, edge + 1}) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(n));
            std::printf("%s, %lld:\n", c.what, n);
            ExpectRefusedOrWithinPromise(c.make(n), n == edge ? nullptr : c.reason);
        }
    }
}

// A form near every budget at once keeps the promise as well.
TEST(FormBudget, AFormNearEveryBudgetAtOnceLoadsWithinThePromise)
{
    GermanStrings strings(false);
    const QByteArray form = AllBudgetsAtOnce();
    const AUILib::FormCost cost = AUILib::CostOfForm(AUILib::ReadFormAsBuilt(form, nullptr));
    std::printf("widgets %lld, cells %lld, sheets %lld, texts %lld\n", cost.widgets, cost.tableCells, cost.sheetWork,
                cost.textWork);
    EXPECT_GT(cost.widgets * 10, AUILib::kBudgetWidgets * 9);
    EXPECT_GT(cost.tableCells * 10, AUILib::kBudgetTableCells * 9);
    EXPECT_GT(cost.sheetWork * 10, AUILib::kBudgetSheetWork * 9);
    EXPECT_GT(cost.textWork * 10, AUILib::kBudgetTextWork * 9);
    ExpectRefusedOrWithinPromise(form, nullptr);
}

// The shapes the audit measured, as big as the other rules let them be.
TEST(FormBudget, HostileShapesAreRefusedOrShownWithinThePromise)
{
    GermanStrings strings(false);
    // 16 KB of rules, each of them matching every label.
    QByteArray sheet16k;
    for (int i = 0; sheet16k.size() < AUILib::kMaxFormText - 64; ++i)
        sheet16k += "QWidget QLabel { color: #" + QByteArray::number(100000 + i % 800000) + "; }\n";
    auto nestedBare = [&](int depth, const QByteArray& sheet) {
        QByteArray body = "<widget class=\"QWidget\">" + Grid("<widget class=\"QLabel\"/>", 900) + "</widget>";
        for (int i = 0; i < depth; ++i)
            body = "<widget class=\"QWidget\"><property name=\"styleSheet\"><string>" + sheet +
                   "</string></property>" + body + "</widget>";
        return Dialog("<layout class=\"QVBoxLayout\"><item>" + body + "</item></layout>");
    };
    const struct {
        const char* what;
        QByteArray form;
        const char* reason;   // null: it loads
    } cases[] = {
        {"five tables of a million cells", Tables(5, 1000, 1000), kCells},
        {"sixty tables of a million cells", Tables(60, 1000, 1000), kCells},
        {"a million cells under a header sheet", Tables(1, 1000, 1000, "QHeaderView::section { color: red; }"),
         kCells},
        {"25 nested 16 KB sheets over 900 labels", nestedBare(25, sheet16k), kSheets},
        {"ten nested sheets of 250 rules over 900 labels", NestedSheets(10, 250, 900), kSheets},
        {"16 KB of comma-joined selectors on one label",
         Dialog("<layout class=\"QVBoxLayout\"><item><widget class=\"QLabel\"/></item></layout>",
                QByteArray("QLabel#a,").repeated(1800) + "QLabel { color: red; }"),
         nullptr},
        {"one wrapped 16 KB label at 72 points", Texts(1, 16000, 72), nullptr},
        {"ten wrapped 16 KB labels at 72 points", Texts(10, 16000, 72), kTexts},
        {"sixty wrapped 16 KB labels at 72 points", Texts(60, 16000, 72), kTexts},
        {"a rich text asking for a 2000 point font",
         Dialog("<layout class=\"QVBoxLayout\"><item><widget class=\"QLabel\"><property name=\"text\"><string>"
                "&lt;span style=\"font-size:2000pt\"&gt;W&lt;/span&gt;</string></property></widget></item>"
                "</layout>"),
         "rich text with a font over 72 points"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::printf("%s:\n", c.what);
        ExpectRefusedOrWithinPromise(c.form, c.reason);
    }
}

// A rich text's own font is bounded on both sides: the largest font the
// table admits, in points or in pixels, loads; a step over it is refused.
TEST(FormBudget, RichTextFontsUpToTheLargestLoadAndOneOverIsRefused)
{
    GermanStrings strings(false);
    const char* const kLargest = "rich text with a font over 72 points";
    const struct {
        const char* size;
        const char* reason;   // null: it loads
    } cases[] = {
        {"72pt", nullptr},
        {"72.5pt", kLargest},
        {"96px", nullptr},   // 72 points
        {"97px", kLargest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        std::printf("a rich text at %s:\n", c.size);
        ExpectRefusedOrWithinPromise(
            Dialog("<layout class=\"QVBoxLayout\"><item><widget class=\"QLabel\"><property name=\"text\"><string>"
                   "&lt;span style=\"font-size:" +
                   QByteArray(c.size) + "\"&gt;Word&lt;/span&gt;</string></property></widget></item></layout>"),
            c.reason);
    }
}

// The enciphered hostile fixtures of the budget: refused at once, the
// budget named.
TEST(FormBudget, HostileFormFixturesAreRefusedNamingTheBudget)
{
    GermanStrings strings(false);
    const struct {
        const char* fixture;
        const char* reason;
    } cases[] = {
        {"hostile_budget_tables", kCells},
        {"hostile_budget_header_sheet", kCells},
        {"hostile_budget_comma_selectors", kSheets},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const FormRun run = LoadShowAndPaint(FormPath(c.fixture));
        EXPECT_FALSE(run.loaded);
        EXPECT_EQ(run.refusal.rfind(c.reason, 0), 0u) << run.refusal;
        EXPECT_LT(run.seconds, kFormSecondsBound * kFormCostScale);
    }
}

// The agent's and the gallery's forms, and the fixtures that load, each
// within a tenth of every budget; their use is printed.
TEST(FormBudget, ShippedFormsUseLittleOfTheBudget)
{
    int forms = 0;
    for (const QString& folder : {QStringLiteral(AGENT_FORMS_DIR), QStringLiteral(GALLERY_FORMS_DIR),
                                  QStringLiteral(AUILIB_FIXTURES_PLAIN "/auiresources/ui")}) {
        for (const QFileInfo& info : QDir(folder).entryInfoList({"*.ui"}, QDir::Files)) {
            QFile file(info.filePath());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray built = AUILib::CheckedForm(file.readAll(), nullptr);
            if (built.isEmpty())
                continue;   // the hostile fixtures
            SCOPED_TRACE(info.filePath().toStdString());
            const AUILib::FormCost cost = AUILib::CostOfForm(built);
            std::printf("budget use of %-28s widgets %5.2f%%, cells %5.2f%%, sheets %5.2f%%, texts %5.2f%%\n",
                        qPrintable(info.fileName()), 100.0 * cost.widgets / AUILib::kBudgetWidgets,
                        100.0 * cost.tableCells / AUILib::kBudgetTableCells,
                        100.0 * cost.sheetWork / AUILib::kBudgetSheetWork,
                        100.0 * cost.textWork / AUILib::kBudgetTextWork);
            EXPECT_LE(cost.widgets * 10, AUILib::kBudgetWidgets);
            EXPECT_LE(cost.tableCells * 10, AUILib::kBudgetTableCells);
            EXPECT_LE(cost.sheetWork * 10, AUILib::kBudgetSheetWork);
            EXPECT_LE(cost.textWork * 10, AUILib::kBudgetTextWork);
            ++forms;
        }
    }
    EXPECT_GT(forms, 20);
}

} // namespace
