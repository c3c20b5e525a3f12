// A form is costed as a whole before it is built, and bounded by the shapes
// real forms have: table cells, style-sheet work, text work, large text and
// widgets each within a budget; layouts nested in layouts, grids, rich-text
// tables, placed widgets and sheet borders each within a bound. A form at the
// edge of each is admitted, one step more is refused with the budget or bound
// named in the log; the hostile shapes the audit measured in seconds and
// gigabytes are refused. What admitted forms cost is judged against the
// promise in the benchmark report; here a guard far from it only catches a
// hang. The library's own forms use a small part of every budget.
#include "FormBudget.h"
#include "FormBudgetShapes.h"
#include "FormCostGuard.h"
#include "FormFolders.h"
#include "FormLimits.h"
#include "FormReading.h"
#include "LanguageFileDir.h"

#include <gtest/gtest.h>


#include <cstdio>
#include <functional>

namespace {

using namespace budget_shapes;

// Tests the form budgets and shape bounds by writing UI form XML in code, then checking both the
// cost the library computes and what the loader does with an enciphered copy. BudgetBreach and
// LargestWithin find, by binary search, the largest size of a generated shape whose cost breaches
// no budget. ExpectAdmitted checks that the loader's own check agrees. ExpectRefusedOrLoaded runs
// the full load, show and paint path, matches the refusal text as a prefix against an expected
// reason, and bounds time and memory. The shape-bound table is dealt over four parameterised
// tests; the remaining tests cover an envelope form, a form near all budgets, hostile shapes,
// fixtures and every form found in the form folders.
const char* const kCells = "over the form's budget of 50000 table cells";
// Each reason string is checked only as the start of the loader's refusal, so a refusal may carry
// more text after it; a changed budget figure in the library must be changed here too or every
// matching case fails.
const char* const kSheets = "over the form's budget of 200000 style-sheet selectors and declarations times the "
                            "widgets they reach";
const char* const kTexts = "over the form's budget of 4800000 text characters times their point size";
const char* const kWidgets = "over the form's budget of 3200 widgets";
// Used both for the edge search's large-text cases and for the 72-point combo box cases, where 32
// items of 16 characters make exactly 512.
const char* const kLarge = "over the form's budget of 512 text characters at 16 points or more";
const char* const kScaled = "over the form's budget of 2097152 square pixels of pictures scaled to their labels";
// Besides being an expected reason, this is the prefix a refusal must start with when a case
// expects kPaintedOrShown and the form is refused.
const char* const kPainted = "over the form's budget of 16777216 square pixels painted by the dialog's widgets";
// Refused over the painted area's budget, or shown within the guard.
const char* const kPaintedOrShown = "refused over the painted area's budget, or shown";
// Refusals over the tool button arrow budget; the arrow cases below step from 1024 to 1025 pixels
// on a side to cross it.
const char* const kArrows = "over the form's budget of 1048576 square pixels of tool button arrows";
// The message names exactly 31 marks, so it fits only the cases whose over form has 31; the
// hostile cases with 8000 marks spell out their own message.
const char* const kMarks = "a text with 31 combining marks in a row, over 30";

// Reads the form as built with no reason pointer, costs it and returns the name of the breached
// budget; a null result means the form is within every budget, which LargestWithin and the edge
// test take as admitted.
QString BudgetBreach(const QByteArray& form)
{
    return AUILib::FormBudgetExceeded(AUILib::CostOfForm(AUILib::ReadFormAsBuilt(form, nullptr)));
}

// The largest n in [low, high) whose form is within the budget, where the
// form of low is within and that of high is not.
long long LargestWithin(const std::function<QByteArray(long long)>& make, long long low, long long high)
{
    // The search keeps the rule that make(low) is within and make(high) is over, narrowing the gap
    // until they are adjacent; for low 20 and high 30 it tries 25, then 22 or 27, and so on, about
    // four forms in all.
    while (high - low > 1) {
        // Taking half the gap rather than (low + high) / 2 keeps the sum from overflowing; with
        // low 20 and high 30 the middle is 25.
        const long long middle = low + (high - low) / 2;
        (BudgetBreach(make(middle)).isNull() ? low : high) = middle;
    }
    // low is the last size found within and low + 1 the first found over; this is a single edge
    // only when the cost grows with n, which each case's shape is expected to do.
    return low;
}

// Whether the form is admitted as the loader checks it, without building
// it: what an admitted form costs is judged in the benchmark report.
void ExpectAdmitted(const QByteArray& form)
{
    // CheckedForm fills why when it refuses, and the message is streamed into the failure, so a
    // wrongly refused edge shows its reason in the test log.
    QString why;
    EXPECT_FALSE(AUILib::CheckedForm(form, &why).isEmpty()) << why.toStdString();
}

// form, enciphered, refused at once with reason in the log; or, with no
// reason, loaded, shown and painted within a guard far from the promise
// (the promise itself is judged by the benchmark report).
void ExpectRefusedOrLoaded(const QByteArray& form, const char* reason)
{
    // The form is written enciphered and loaded back from the file, so it takes the same reading
    // path as the shipped language files rather than being handed over as bytes.
    LanguageFileDir dir;
    ASSERT_TRUE(dir.WriteEnciphered("budget.ui.kw", form));
    const FormRun run = LoadShowAndPaint(dir.PathOf("budget.ui.kw"));
    // kPaintedOrShown is matched by pointer identity, not by text, so only that exact constant
    // selects this branch; the same words passed as another string would take the prefix branch
    // and demand a refusal.
    if (reason == kPaintedOrShown) {
        // Either is sound: what it paints is weighed by what its widgets'
        // paint costs, which the benchmark measures; the cost is judged here.
        if (!run.loaded) {
            // Loading is also accepted here; only when the form is refused must the refusal begin
            // with the painted-area reason.
            EXPECT_EQ(run.refusal.rfind(kPainted, 0), 0u) << run.refusal;
        }
    } else if (reason) {
        // A non-null reason demands a refusal whose text begins with it; rfind(reason, 0) looks
        // for a match only at position 0, so any other position, or none (npos), fails the check.
        EXPECT_FALSE(run.loaded);
        EXPECT_EQ(run.refusal.rfind(reason, 0), 0u) << run.refusal;
    } else {
        // A null reason demands that the form loads; the refusal text is printed if it does not.
        EXPECT_TRUE(run.loaded) << run.refusal;
    }
    // The time guard is five times the promised bound scaled for the machine. It applies to
    // refused and loaded forms alike, so it catches a hang or a slow refusal but does not check
    // the promise itself.
    EXPECT_LT(run.seconds, 5 * kFormSecondsBound * kFormCostScale);
    EXPECT_LT(run.megabytes, kFormMegabytesBound * kFormMemoryScale);
    // Processor time and kept memory are printed for each run, so a budget's real cost can be read
    // from the log beside the edge sizes.
    std::printf("  %s: %.3f s of processor time, %.0f MB kept\n", run.loaded ? "shown" : "refused", run.seconds,
                run.megabytes);
}

// Thai and Devanagari words: their glyphs are drawn in clusters, at a cost
// above Latin text's.
const QByteArray kThai = "\xe0\xb8\xaa\xe0\xb8\xa7\xe0\xb8\xb1\xe0\xb8\xaa\xe0\xb8\x94\xe0\xb8\xb5";
const QByteArray kDevanagari = "\xe0\xa4\xa8\xe0\xa4\xae\xe0\xa4\xb8\xe0\xa5\x8d\xe0\xa4\xa4\xe0\xa5\x87";

// For each shape, checks that its low size is within budget and its high size over, searches for
// the exact edge, then requires the loader's check to admit the edge and a full load to refuse one
// step more, naming the expected budget.
TEST(FormBudget, EachBudgetAdmitsItsEdgeAndRefusesOneStepMore)
{
    GermanStrings strings(false);
    // The header sheet is captured by reference in the second case's lambda; it lives for the
    // whole test, so the lambda is called only while it is valid.
    const QByteArray header = "QHeaderView::section { color: #202020; border-width: 1px; }";
    const struct {
        const char* what;
        std::function<QByteArray(long long)> make;
        long long low;    // within, near the edge: every step of the search is a costly form
        long long high;   // over
        // The prefix expected in the loader's refusal of the form one step past the edge.
        const char* reason;
    } cases[] = {
        {"tables of a thousand rows, by columns", [](long long n) { return Tables(2, 1000, n); }, 20, 30, kCells},
        {"a table under a header sheet, by rows",
         [&](long long n) { return Tables(1, n, 100, header); }, 450, 550, kCells},
        {"twelve nested sheets over 900 labels, by rules", [](long long n) { return NestedSheets(12, n, 900); }, 1,
         100, kSheets},
        {"one sheet of long descendant chains over 900 labels, by rules",
         [](long long n) { return NestedSheets(1, n, 900, 8); }, 8, 16, kSheets},
        {"comma-joined selectors over 200 labels, by selectors",
         [](long long n) {
             // Repeats "QLabel#a," n times before a last QLabel selector, making one rule of n + 1
             // selectors that every one of the 200 grid labels can match.
             return Dialog(Grid("<widget class=\"QLabel\"><property name=\"text\"><string>l</string></property>"
                                "</widget>",
                                200),
                           QByteArray("QLabel#a,").repeated(n) + "QLabel { color: #202020; }");
         },
         900, 1100, kSheets},
        {"wrapped 16 KB labels at 12 points, by labels", [](long long n) { return Texts(n, 16000, 12); }, 20, 30,
         kTexts},
        {"wrapped 16 KB labels at 15 points, by labels", [](long long n) { return Texts(n, 16000, 15); }, 15, 25,
         kTexts},
        {"a wrapped label at 16 points, by characters", [](long long n) { return Texts(1, n, 16); }, 400, 600,
         kLarge},
        {"a wrapped Thai label at 72 points, by characters", [](long long n) { return Texts(1, n, 72, kThai); }, 400,
         600, kLarge},
        {"wrapped Devanagari labels of 100 characters at 72 points, by labels",
         [](long long n) { return Texts(n, 100, 72, kDevanagari); }, 1, 100, kLarge},
        {"a rich text heading, by characters",
         [](long long n) { return RichLabel("<h1>" + Words(n) + "</h1><p>" + Words(2000) + "</p>"); }, 400, 600,
         kLarge},
        {"plain text edits at 72 points, by characters", [](long long n) { return PlainEdits(2, n, 72); }, 200, 300,
         kLarge},
        {"plain text edits of 16 KB of words at their dearest width, by edits",
         [](long long n) { return NarrowPlainEdits(n, Words(16000)); }, 2, 4, kTexts},
        {"text edits' markup of 16 KB at 12 points, by edits", [](long long n) { return RichEdits(n, 16000, 12); },
         20, 30, kTexts},
        {"text edits' markup at 72 points, by characters", [](long long n) { return RichEdits(2, n, 72); }, 200, 300,
         kLarge},
        {"wrapped labels of a letter and 30 combining marks to a word, by labels",
         [](long long n) { return LabelsOf(static_cast<int>(n), Marks(30, 8000)); }, 20, 30, kTexts},
        {"labels, by labels", [](long long n) { return Widgets("QLabel", n); }, 3150, 3250, kWidgets},
        {"list widgets, by lists", [](long long n) { return Widgets("QListWidget", n); }, 300, 340, kWidgets},
        {"tables, by tables", [](long long n) { return Widgets("QTableWidget", n); }, 250, 280, kWidgets},
        {"combo boxes, by combo boxes", [](long long n) { return Widgets("QComboBox", n); }, 380, 420, kWidgets},
    };
    // The cases run in table order; every step of each search builds a form near its budget, so
    // the bracket in low and high is kept narrow.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // ASSERT leaves the whole test on failure, so a wrong bracket in one case also stops the
        // cases after it; the search's rule that low is within must hold before searching.
        ASSERT_TRUE(BudgetBreach(c.make(c.low)).isNull());
        // LargestWithin also needs high to be over; without it the search would return high - 1 as
        // an edge that was never tested.
        ASSERT_FALSE(BudgetBreach(c.make(c.high)).isNull());
        const long long edge = LargestWithin(c.make, c.low, c.high);
        // The edge found is printed so a change in cost shows as a moved edge in the log.
        std::printf("%s: %lld admitted, %lld refused\n", c.what, edge, edge + 1);
        // The edge is judged by the cost as built, and here by the loader's check on the same
        // bytes; the two must agree that it is admitted.
        ExpectAdmitted(c.make(edge));
        // One step over goes through the full enciphered load and must be refused with this case's
        // budget at the start of the refusal.
        ExpectRefusedOrLoaded(c.make(edge + 1), c.reason);
    }
}

// The bounds that follow the shapes real forms have: lawful at each edge,
// refused one step over it with the bound named in the log. Each edge is
// loaded and painted, seconds apiece on a loaded machine: the table is
// dealt to kShapeBoundParts tests, part taking every case whose index leaves
// it over.
constexpr int kShapeBoundParts = 4;

// Runs the shape-bound cases whose index, taken modulo kShapeBoundParts, equals part. Each case's
// within form must be admitted, and shown too when loadWithin is set; its over form must be
// refused with its reason.
void ExpectShapeBoundsOfPart(int part)
{
    GermanStrings strings(false);
    // Every bordered case shares the same placed dotted labels and differs only in the
    // declarations appended to the rule, so only the border figure decides within or over.
    auto bordered = [](const char* declarations) {
        return Placed("QLabel", 64, 512, 512, 512, 8,
                      QByteArray("QLabel { border-style: dotted; border-color: #808080; ") + declarations + " }");
    };
    // In Qt input masks, A asks for a letter, so this text of 16000 digits is one the mask
    // refuses; the cases then vary only the mask's length, 64 against 65.
    const QByteArray masked = Text("text", QByteArray(16000, '1'));
    // One horizontal scroll bar with a page step of 1, so its range spans as many pages as values;
    // the within case uses the full range of -1000000 to 1000000.
    auto scrollBar = [](int low, int high) {
        return Many("QScrollBar", 1, Number("minimum", low) + Number("maximum", high) + Number("pageStep", 1) +
                                         Enum("orientation", "Qt::Horizontal"));
    };
    // 32 items of 16 characters, and more.
    auto comboItems = [](const QByteArray& more) {
        // Thirty-two items of 16 characters make 512 characters at 72 points, the large-text
        // budget exactly; the over case appends one more item of one character, making 513.
        return Many("QComboBox", 1,
                    "<property name=\"font\"><font><pointsize>72</pointsize></font></property>" +
                        QByteArray("<item>" + Text("text", QByteArray(16, 'W')) + "</item>").repeated(32) + more);
    };
    // The buttons stack in a resizable scroll area's contents; 40 fit within the 4096-pixel bound
    // on contents and 400 exceed it, matching the refusal that names "contents".
    auto scrolledButtons = [](int buttons) {
        return Dialog("<layout class=\"QVBoxLayout\"><item><widget class=\"QScrollArea\" name=\"area\">"
                      "<property name=\"widgetResizable\"><bool>true</bool></property>"
                      "<widget class=\"QWidget\" name=\"contents\"><layout class=\"QVBoxLayout\">" +
                      QByteArray("<item><widget class=\"QPushButton\">" + Text("text", "button") + "</widget></item>")
                          .repeated(buttons) +
                      "</layout></widget></widget></item></layout>");
    };
    const char* const kUnbroken = "a text edit's text with 65 characters unbroken, over 64";
    // Used with lineWidth and midLineWidth at kMaxFormFrameWidth and one more, so the refusals
    // name 33 against a range from 0 to 32.
    auto framed = [](const char* property, int width) {
        return NestedPlaced("QFrame", 20, 900, Enum("frameShape", "QFrame::Box") + Number(property, width));
    };
    // Ten tool buttons with square icons, text under the icon and an up arrow; the side is
    // kMaxFormIconSize or one more, which is 257 in the refusal.
    auto iconSized = [](int side) {
        return Many("QToolButton", 10, Extent("iconSize", side, side) + Enum("toolButtonStyle", "Qt::ToolButtonTextUnderIcon") +
                                           Enum("arrowType", "Qt::UpArrow") + Text("text", "tool"));
    };
    // count group boxes of 1024 by 1024 pixels in one grid cell.
    auto fixedInCell = [](int count) {
        // Every copy is placed at row 0, column 0, so all of them share one grid cell and lie over
        // each other; 16 are within the painted budget and 17 over.
        return QByteArray("<item row=\"0\" column=\"0\">" + Fixed("QComboBox", 1024) + "</item>").repeated(count);
    };
    // A label scaling a picture, shown at its minimum of width by height.
    auto scaledUnder = [](int width, int height) {
        // The label scales a pixmap to its size; the two within labels are each 1024 by 1024, and
        // the over case grows one label's height to 1025.
        return MaximumUnderMinimum("QLabel", width, height,
                                   "<property name=\"scaledContents\"><bool>true</bool></property><property "
                                   "name=\"pixmap\"><pixmap>:/qt-project.org/styles/commonstyle/images/file-16.png"
                                   "</pixmap></property>");
    };
    const struct {
        const char* what;
        QByteArray within;
        QByteArray over;
        // Expected start of the refusal of over; a table-driven reason spells out the property and
        // range the loader reports.
        const char* reason;
        bool loadWithin = false;   // the lawful edge is shown and painted too
    } cases[] = {
        {"a scroll bar's range", scrollBar(-1000000, 1000000), scrollBar(-1000001, 1000000),
         "not in the forms' table: a property \"minimum\" of QScrollBar of \"-1000001\", not a number from -1000000 "
         "to 1000000",
         true},
        {"an input mask against a text it refuses", Many("QLineEdit", 24, Text("inputMask", QByteArray(64, 'A')) + masked),
         Many("QLineEdit", 24, Text("inputMask", QByteArray(65, 'A')) + masked),
         "not in the forms' table: a property \"inputMask\" of QLineEdit of 65 characters, over 64", true},
        {"a date's display format",
         Many("QDateEdit", 100, Extent("maximumSize", 100, 16777215) + Text("displayFormat", QByteArray(64, 'd'))),
         Many("QDateEdit", 100, Extent("maximumSize", 100, 16777215) + Text("displayFormat", QByteArray(65, 'd'))),
         "not in the forms' table: a property \"displayFormat\" of QDateEdit of 65 characters, over 64", true},
        {"a text edit's widest wrap column", ColumnEdits(1, 4096, "text"), ColumnEdits(1, 4097, "text"),
         "not in the forms' table: a property \"lineWrapColumnOrWidth\" of QTextEdit of \"4097\", not a number from "
         "0 to 4096"},
        {"unbroken runs in narrow plain text edits", NarrowPlainEdits(2, Runs(64, 16000)),
         NarrowPlainEdits(2, Runs(65, 16000)), kUnbroken, true},
        {"unbroken runs wrapped at a fixed column", ColumnEdits(4, 40, Runs(64, 16000)),
         ColumnEdits(4, 40, Runs(65, 16000)), kUnbroken, true},
        {"a fixed wrap column", ColumnEdits(4, 40, Runs(64, 16000)), ColumnEdits(4, 39, Runs(64, 16000)),
         "a text edit wrapping at a fixed column or width of 39, under 40", true},
        {"pictures scaled to placed labels", ScaledLabels(2, 1024, 1024, true), ScaledLabels(2, 1025, 1024, true),
         kScaled, true},
        {"a combo box's items at 72 points", comboItems(QByteArray()),
         comboItems("<item>" + Text("text", "W") + "</item>"), kLarge, true},
        {"tables given rows and columns one by one", TablesByItems(2, 223, 112), TablesByItems(2, 224, 112), kCells},
        {"a scroll area's contents", scrolledButtons(40), scrolledButtons(400),
         "the widget \"contents\" needs more than 4096 pixels across or down", true},
        {"grid layouts nested in grid layouts", LayoutChain(AUILib::kMaxFormLayoutChain),
         LayoutChain(AUILib::kMaxFormLayoutChain + 1), "layouts nested directly in layouts more than 12 deep"},
        {"form layouts nested in form layouts", LayoutChain(AUILib::kMaxFormLayoutChain, "QFormLayout"),
         LayoutChain(AUILib::kMaxFormLayoutChain + 1, "QFormLayout"),
         "layouts nested directly in layouts more than 12 deep"},
        {"a grid's cells, empty ones too", SparseGrids(1, 31, 31), SparseGrids(1, 31, 32),
         "a grid of more than 1024 cells"},
        {"a grid's last row", SparseGrids(1, AUILib::kMaxFormGridLines - 1, 0),
         SparseGrids(1, AUILib::kMaxFormGridLines, 0), "a grid cell outside 128 rows and columns"},
        {"rich text table cells in a label", RichLabel(RichTable(10, 100)),
         RichLabel(RichTable(10, 100) + RichTable(1, 1)), "more than 1000 rich text table cells"},
        {"rich text table cells in a tool tip", RichLabel(RichTable(10, 100), "toolTip"),
         RichLabel(RichTable(10, 100) + RichTable(1, 1), "toolTip"), "more than 1000 rich text table cells"},
        {"a rich text table in a table", RichLabel(RichTable(1, 1) + RichTable(1, 1)), RichLabel(RichTable(1, 1, 1)),
         "rich text with tables nested more than 1 deep"},
        // What the dialog paints, measured on the window Qt built: every
        // widget that shows counted whole, each over another again (combo
        // boxes, the unit the other kinds are weighed against).
        {"combo boxes placed over each other", Placed("QComboBox", 16, 1024, 1024, 0),
         Placed("QComboBox", 17, 1024, 1024, 0), kPainted, true},
        {"combo boxes over each other in one grid cell", Dialog("<layout class=\"QGridLayout\">" + fixedInCell(16) +
                                                                 "</layout>"),
         Dialog("<layout class=\"QGridLayout\">" + fixedInCell(17) + "</layout>"), kPainted, true},
        {"combo boxes nested by geometry", NestedPlaced("QComboBox", 2, 2896), NestedPlaced("QComboBox", 2, 2897),
         kPainted, true},
        {"a combo box at the largest extent, and a pixel more",
         Dialog(LargestGeometry() + "<widget class=\"QComboBox\">" + Extent("geometry", 4096, 4096, "rect") +
                "</widget>"),
         Dialog(LargestGeometry() + "<widget class=\"QComboBox\">" + Extent("geometry", 4096, 4096, "rect") +
                "</widget><widget class=\"QLabel\">" + Extent("geometry", 1, 1, "rect") + "</widget>"),
         kPainted, true},
        {"combo boxes nested by layouts", NestedByLayouts("QComboBox", 15, 200),
         NestedByLayouts("QComboBox", 3, 2400), kPainted, true},
        {"pictures scaled to labels shown at their minimum over their maximum",
         Dialog("<layout class=\"QVBoxLayout\"><item>" + scaledUnder(1024, 1024) + "</item><item>" +
                scaledUnder(1024, 1024) + "</item></layout>"),
         Dialog("<layout class=\"QVBoxLayout\"><item>" + scaledUnder(1024, 1024) + "</item><item>" +
                scaledUnder(1024, 1025) + "</item></layout>"),
         kScaled, true},
        {"a tool button's arrow, placed", Dialog(ArrowButton(Extent("geometry", 1024, 1024, "rect"))),
         Dialog(ArrowButton(Extent("geometry", 1025, 1025, "rect"))), kArrows, true},
        {"a tool button's arrow, given a minimum size in a layout",
         Dialog("<layout class=\"QVBoxLayout\"><item>" + ArrowButton(Extent("minimumSize", 1024, 2048)) +
                "</item></layout>"),
         Dialog("<layout class=\"QVBoxLayout\"><item>" + ArrowButton(Extent("minimumSize", 1025, 2048)) +
                "</item></layout>"),
         kArrows, true},
        {"a tool button's arrow shown at its minimum over its maximum",
         Dialog("<layout class=\"QVBoxLayout\"><item>" +
                MaximumUnderMinimum("QToolButton", 1024, 1024, Enum("arrowType", "Qt::DownArrow")) + "</item></layout>"),
         Dialog("<layout class=\"QVBoxLayout\"><item>" +
                MaximumUnderMinimum("QToolButton", 1025, 1025, Enum("arrowType", "Qt::DownArrow")) + "</item></layout>"),
         kArrows, true},
        {"icons and arrows at an icon's size", iconSized(AUILib::kMaxFormIconSize),
         iconSized(AUILib::kMaxFormIconSize + 1),
         "not in the forms' table: a property \"iconSize\" of QToolButton of \"257\", not a number from 0 to 256",
         true},
        {"frame lines nested 20 deep", framed("lineWidth", AUILib::kMaxFormFrameWidth),
         framed("lineWidth", AUILib::kMaxFormFrameWidth + 1),
         "not in the forms' table: a property \"lineWidth\" of QFrame of \"33\", not a number from 0 to 32", true},
        {"frame middle lines nested 20 deep", framed("midLineWidth", AUILib::kMaxFormFrameWidth),
         framed("midLineWidth", AUILib::kMaxFormFrameWidth + 1),
         "not in the forms' table: a property \"midLineWidth\" of QFrame of \"33\", not a number from 0 to 32",
         true},
        {"combining marks in labels", LabelsOf(24, Marks(30, 8000)), LabelsOf(24, Marks(31, 8000)), kMarks, true},
        {"combining marks in spin boxes' texts", SpinBoxesOf(16, Marks(30, 4000)), SpinBoxesOf(16, Marks(31, 4000)),
         kMarks, true},
        {"combining marks written as character references in rich text",
         RichLabel("<b>a" + QByteArray("&#769;").repeated(30) + "</b>"),
         RichLabel("<b>a" + QByteArray("&#769;").repeated(31) + "</b>"), kMarks, true},
        {"sheet border widths", bordered("border-width: 32px;"), bordered("border-width: 33px;"),
         "a style sheet border-width of 33 pixels, over 32"},
        {"sheet border radii", bordered("border-width: 32px; border-radius: 32px;"),
         bordered("border-width: 32px; border-radius: 33px;"), "a style sheet border-radius of 33 pixels, over 32"},
        {"sheet borders in points", bordered("border: 24pt solid #808080;"), bordered("border: 25pt solid #808080;"),
         "a style sheet border of 33.3333 pixels, over 32"},
    };
    // index counts every case, taken or not, so it spreads the table evenly across parts and ends
    // equal to the number of cases.
    int index = 0;
    for (const auto& c : cases) {
        // With four parts, part 1 takes cases 1, 5, 9 and so on; the increment happens before the
        // skip, so skipped cases still advance the index.
        if (index++ % kShapeBoundParts != part)
            continue;
        SCOPED_TRACE(c.what);
        std::printf("%s:\n", c.what);
        // The within form must pass the loader's check even when loadWithin is false, so every
        // edge is at least checked.
        ExpectAdmitted(c.within);
        if (c.loadWithin)
            ExpectRefusedOrLoaded(c.within, nullptr);
        // The over form always takes the full load path and must be refused with the case's reason
        // at the start of the refusal.
        ExpectRefusedOrLoaded(c.over, c.reason);
    }
    // More than 16 cases means at least 17, so each of the four parts receives at least 4.
    EXPECT_GT(index, kShapeBoundParts * 4);   // every part has cases
}

// The parameter is the part number that ExpectShapeBoundsOfPart uses to select its cases.
class FormBudgetShapeBounds : public testing::TestWithParam<int> {};

TEST_P(FormBudgetShapeBounds, EachShapeBoundAdmitsItsEdgeAndRefusesOneStepOver) { ExpectShapeBoundsOfPart(GetParam()); }

// Range(0, kShapeBoundParts) yields 0 to 3, one test instance per part, so the slow shape cases
// run as four separate tests.
INSTANTIATE_TEST_SUITE_P(Part, FormBudgetShapeBounds, testing::Range(0, kShapeBoundParts));

// A form at the largest of every shape real forms have (as Designer writes
// them): no bound refuses it, and it loads.
TEST(FormBudget, AFormAtTheEnvelopeOfRealFormsLoads)
{
    GermanStrings strings(false);
    // A points value of 0 adds no font property and an empty tool tip adds no tool tip, so plain
    // labels carry only their text.
    auto label = [](const QByteArray& text, int points = 0, const QByteArray& toolTip = QByteArray()) {
        QByteArray widget = "<widget class=\"QLabel\">";
        if (points)
            widget += "<property name=\"font\"><font><pointsize>" + QByteArray::number(points) +
                      "</pointsize></font></property>";
        if (!toolTip.isEmpty())
            widget += "<property name=\"toolTip\"><string>" + toolTip + "</string></property>";
        return widget + "<property name=\"text\"><string>" + text + "</string></property></widget>";
    };
    // 55 labels in a grid of 17 rows by 13 columns, bordered by one pixel.
    QByteArray grid = "<widget class=\"QWidget\"><property name=\"styleSheet\"><string>QLabel { border: 1px solid "
                      "#808080; }</string></property><layout class=\"QGridLayout\">";
    // The loop writes 55 labels in all: the first 54 fill rows 0 to 4, and the last is placed at
    // row 16, column 12, so the grid's extent is 17 rows by 13 columns.
    for (int i = 0; i < 55; ++i) {
        // For i = 53 the row is 53 / 13 = 4 and the column 53 % 13 = 1; i = 54 goes to row 16,
        // column 12 instead.
        const int row = i < 54 ? i / 13 : 16;
        const int column = i < 54 ? i % 13 : 12;
        grid += "<item row=\"" + QByteArray::number(row) + "\" column=\"" + QByteArray::number(column) + "\">" +
                label("cell") + "</item>";
    }
    grid += "</layout></widget>";
    // A chain of six layouts, the dialog's the first.
    QByteArray chain = label("innermost");
    // The label is wrapped five times, each layout holding the previous one at row 0, column 1;
    // the last wrap is a QVBoxLayout, and the dialog's layout holding it makes six.
    for (const char* layout : {"QVBoxLayout", "QHBoxLayout", "QGridLayout", "QFormLayout", "QVBoxLayout"})
        chain = QByteArray("<layout class=\"") + layout + "\"><item row=\"0\" column=\"1\">" + chain + "</item></layout>";
    // Three push buttons placed side by side in a group box.
    QByteArray placed = "<widget class=\"QGroupBox\"><property name=\"minimumSize\"><size><width>330</width><height>"
                        "60</height></size></property>";
    // The buttons sit at x 10, 110 and 210, each 100 wide, so the last ends at 310, inside the
    // group box's minimum width of 330.
    for (int i = 0; i < 3; ++i)
        placed += "<widget class=\"QPushButton\"><property name=\"geometry\"><rect><x>" + QByteArray::number(10 + i * 100) +
                  "</x><y>20</y><width>100</width><height>30</height></rect></property><property name=\"text\">"
                  "<string>button</string></property></widget>";
    placed += "</widget>";
    QByteArray rest;
    // Forty-four plain labels in a vertical layout of their own, nested in the dialog's layout.
    for (int i = 0; i < 44; ++i)
        rest += "<item>" + label("label") + "</item>";
    const QByteArray form =
        Dialog("<layout class=\"QVBoxLayout\"><item>" + label("Heading", 36) + "</item><item>" +
               label(Words(26), 16, Words(744)) + "</item><item>" + grid + "</item><item>" + placed + "</item>" +
               "<item>" + chain + "</item><item><layout class=\"QVBoxLayout\">" + rest + "</layout></item></layout>");
    // The census is taken on the form the loader's check returns, so it counts what would be
    // built, not the text written here.
    const AUILib::FormCensus census = AUILib::CountForm(AUILib::CheckedForm(form, nullptr));
    // The labels, buttons and boxes written here number 107: two labels, the grid's widget and its
    // 55 labels, the group box and 3 buttons, the innermost label and 44 labels.
    EXPECT_GE(census.widgets, 108);
    // The row count comes from the label placed at row 16, not from the 55 labels.
    EXPECT_EQ(census.gridRows, 17);
    EXPECT_EQ(census.gridColumns, 13);
    // The envelope form must pass the loader's check and then load, show and paint within the
    // guard with no refusal.
    ExpectAdmitted(form);
    ExpectRefusedOrLoaded(form, nullptr);
}

// A form near every budget at once is admitted and loads; what it costs is
// judged against the promise by the benchmark report.
TEST(FormBudget, AFormNearEveryBudgetAtOnceLoads)
{
    GermanStrings strings(false);
    const QByteArray form = AllBudgetsAtOnce();
    // The cost is taken on the form as built, the same way BudgetBreach takes it.
    const AUILib::FormCost cost = AUILib::CostOfForm(AUILib::ReadFormAsBuilt(form, nullptr));
    std::printf("widgets %lld, cells %lld, sheets %lld, texts %lld, large characters %lld\n", cost.widgets,
                cost.tableCells, cost.sheetWork, cost.textWork, cost.largeCharacters);
    // Multiplying by 10 and 9 keeps the 90% test in integers: for 3200 widgets the form must cost
    // more than 2880.
    EXPECT_GT(cost.widgets * 10, AUILib::kBudgetWidgets * 9);
    EXPECT_GT(cost.tableCells * 10, AUILib::kBudgetTableCells * 9);
    EXPECT_GT(cost.sheetWork * 10, AUILib::kBudgetSheetWork * 9);
    EXPECT_GT(cost.textWork * 10, AUILib::kBudgetTextWork * 9);
    EXPECT_GT(cost.largeCharacters * 10, AUILib::kBudgetLargeCharacters * 9);
    // After checking that each budget is over 90% used, the form must still load through the full
    // path.
    ExpectRefusedOrLoaded(form, nullptr);
}

// The shapes the audit measured in seconds to minutes, as big as the other
// rules let them be: each refused at once, the bound named.
TEST(FormBudget, HostileShapesAreRefused)
{
    GermanStrings strings(false);
    // 16 KB of rules, each of them matching every label.
    QByteArray sheet16k;
    // The loop stops once size reaches kMaxFormText - 64, and each rule adds 35 characters, so the
    // sheet ends under kMaxFormText and is not refused for its length.
    for (int i = 0; sheet16k.size() < AUILib::kMaxFormText - 64; ++i)
        sheet16k += "QWidget QLabel { color: #" + QByteArray::number(100000 + i % 800000) + "; }\n";
    // The 900 bare labels sit in a grid, wrapped depth times by widgets that each carry the whole
    // sheet, so every sheet reaches every label below it.
    auto nestedBare = [&](int depth, const QByteArray& sheet) {
        QByteArray body = "<widget class=\"QWidget\">" + Grid("<widget class=\"QLabel\"/>", 900) + "</widget>";
        for (int i = 0; i < depth; ++i)
            body = "<widget class=\"QWidget\"><property name=\"styleSheet\"><string>" + sheet +
                   "</string></property>" + body + "</widget>";
        return Dialog("<layout class=\"QVBoxLayout\"><item>" + body + "</item></layout>");
    };
    // The single table of more than 1000 cells is nested, so the expected refusal is for nesting,
    // not for cells.
    const QByteArray nestedTable = RichTable(99, 100, 3);
    const char* const kNestedTables = "rich text with tables nested more than 1 deep";
    // A tool button showing its arrow alone, shown at its minimum of 4000
    // by 4000 pixels over a maximum of none.
    const QByteArray arrowUnder = MaximumUnderMinimum("QToolButton", 4000, 4000, Enum("arrowType", "Qt::DownArrow"));
    // Each tool button is opened and not closed, so each nests in the one before it; the eight
    // closing tags are appended after the loop.
    QByteArray arrowsNested;
    for (int i = 0; i < 8; ++i)
        arrowsNested += "<widget class=\"QToolButton\">" + Enum("arrowType", "Qt::DownArrow") +
                        Extent("minimumSize", 4000, 4000) + Extent("maximumSize", 0, 0) +
                        Extent("geometry", 4000, 4000, "rect");
    arrowsNested += QByteArray("</widget>").repeated(8);
    // As with the arrows, each label stays open so the thirty nest in each other, each with a
    // minimum of 4000 over a maximum of 0.
    QByteArray scaledNested;
    for (int i = 0; i < 30; ++i)
        scaledNested += "<widget class=\"QLabel\"><property name=\"scaledContents\"><bool>true</bool></property>"
                        "<property name=\"pixmap\"><pixmap>:/qt-project.org/styles/commonstyle/images/file-128.png"
                        "</pixmap></property>" + Extent("minimumSize", 4000, 4000) + Extent("maximumSize", 0, 0);
    scaledNested += QByteArray("</widget>").repeated(30);
    const char* const kFormCell = "a second item in the field's place of a form layout's row 0";
    const QByteArray box4000 = "<widget class=\"QGroupBox\">" + Extent("minimumSize", 4000, 4000) + "</widget>";
    // Every copy is placed at row 0, column 0 with the same row and column span, so all the group
    // boxes cover the same cells.
    auto inOneCell = [&](int count, int span) {
        const QByteArray spans = " rowspan=\"" + QByteArray::number(span) + "\" colspan=\"" + QByteArray::number(span) + "\"";
        return Dialog("<layout class=\"QGridLayout\">" +
                      QByteArray("<item row=\"0\" column=\"0\"" + spans + ">" + box4000 + "</item>").repeated(count) +
                      "</layout>");
    };
    // A dear shape where the dialog shows it only later: on a tab's page
    // not current, or in a scroll area's contents out of view.
    auto onSecondTab = [](const QByteArray& inside) {
        // The shape is put on the second of two tab pages, which is not the page shown first, so
        // it is judged although nothing on it is shown at load.
        return Dialog("<layout class=\"QVBoxLayout\"><item><widget class=\"QTabWidget\"><widget class=\"QWidget\">"
                      "<attribute name=\"title\"><string>one</string></attribute></widget><widget class=\"QWidget\">"
                      "<attribute name=\"title\"><string>two</string></attribute>" + inside +
                      "</widget></widget></item></layout>");
    };
    // Twenty nested buttons, each one pixel smaller than its parent: 4000, 3999 and so on down to
    // 3981.
    QByteArray buttonsNested;
    for (int i = 0; i < 20; ++i)
        buttonsNested += "<widget class=\"QPushButton\">" + Extent("geometry", 4000 - i, 4000 - i, "rect");
    buttonsNested += QByteArray("</widget>").repeated(20);
    // The contents are 4096 pixels square, and the nested buttons sit in a widget at y 3000, so
    // they lie outside the scroll area's first view.
    const QByteArray outOfView =
        Dialog("<layout class=\"QVBoxLayout\"><item><widget class=\"QScrollArea\"><widget class=\"QWidget\">" +
               Extent("geometry", 4096, 4096, "rect") + "<widget class=\"QWidget\"><property name=\"geometry\"><rect>"
               "<x>96</x><y>3000</y><width>4000</width><height>4000</height></rect></property>" + buttonsNested +
               "</widget></widget></widget></item></layout>");
    const struct {
        const char* what;
        QByteArray form;
        const char* reason;
    } cases[] = {
        {"five tables of a million cells", Tables(5, 1000, 1000), kCells},
        {"a million cells under a header sheet", Tables(1, 1000, 1000, "QHeaderView::section { color: red; }"),
         kCells},
        {"25 nested 16 KB sheets over 900 labels", nestedBare(25, sheet16k), kSheets},
        {"ten nested sheets of 250 rules over 900 labels", NestedSheets(10, 250, 900), kSheets},
        {"six wrapped 16,000 character labels at 72 points", Texts(6, 16000, 72), kLarge},
        {"one wrapped 16,000 character label at 72 points", Texts(1, 16000, 72), kLarge},
        {"Thai at 72 points", Texts(6, 5000, 72, kThai), kLarge},
        {"Devanagari at 72 points", Texts(6, 5000, 72, kDevanagari), kLarge},
        {"twelve plain text edits of 16 KB at 72 points", PlainEdits(12, 16000, 72), kLarge},
        {"twelve text edits' markup of 16 KB at 72 points", RichEdits(12, 16000, 72), kLarge},
        {"a 99 by 100 table in three one-cell tables in a text edit's markup",
         Dialog("<layout class=\"QVBoxLayout\"><item><widget class=\"QTextEdit\"><property name=\"html\"><string>"
                "<![CDATA[" + nestedTable + "]]></string></property></widget></item></layout>"),
         kNestedTables},
        {"a 99 by 100 table in three one-cell tables in a label", RichLabel(nestedTable), kNestedTables},
        {"the same in a placed label", RichLabel(nestedTable, "text", false), kNestedTables},
        {"the same as a tool tip", RichLabel(nestedTable, "toolTip"), kNestedTables},
        {"a 99 by 100 table alone", RichLabel(RichTable(99, 100)), "more than 1000 rich text table cells"},
        {"grid layouts nested 20 deep", LayoutChain(20), "layouts nested directly in layouts more than 12 deep"},
        {"form layouts nested 31 deep", LayoutChain(31, "QFormLayout"),
         "layouts nested directly in layouts more than 12 deep"},
        {"900 group boxes of 4096 by 4096 over each other", Placed("QGroupBox", 900, 4096, 4096, 0), kPainted},
        {"900 labels of 4096 by 4096 with a sheet background over each other",
         Placed("QLabel", 900, 4096, 4096, 0, 1, "background-color: #808080;"), kPainted},
        {"1024 pixel dotted borders with 1024 pixel radii",
         Placed("QLabel", 1, 4096, 4096, 0, 1,
                "border: 1024px dotted #808080; border-radius: 1024px;"),
         "a style sheet border of 1024 pixels, over 32"},
        {"grids with cells at 0, 0 and 999, 999", SparseGrids(1000, 999, 999),
         "not in the forms' table: an item with row=\"999\""},
        {"grids with cells at 0, 0 and 127, 127", SparseGrids(1000, 127, 127), "a grid of more than 1024 cells"},
        {"a scroll bar over the whole int range, a page of 1",
         Many("QScrollBar", 1, Number("minimum", -2147483647 - 1) + Number("maximum", 2147483647) +
                                   Number("pageStep", 1)),
         "not in the forms' table: a property \"minimum\" of QScrollBar"},
        {"12 line edits whose 16,000 character mask and text disagree",
         Many("QLineEdit", 12, Text("inputMask", QByteArray(16000, 'A')) + Text("text", QByteArray(16000, '1'))),
         "not in the forms' table: a property \"inputMask\" of QLineEdit of 16000 characters"},
        {"56 plain text edits 40 pixels wide of one 16,000 character word",
         NarrowPlainEdits(56, QByteArray(16000, 'x'), 40), "a text edit's text with 16000 characters unbroken"},
        {"56 plain text edits 40 pixels wide of 16,000 characters of words", NarrowPlainEdits(56, Words(16000), 40),
         kTexts},
        {"25 plain text edits 16 pixels wide of 16,000 characters in runs of 64",
         NarrowPlainEdits(25, Runs(64, 16000)), kTexts},
        {"4 text edits wrapping one 16,000 character word at a fixed column of 1",
         ColumnEdits(4, 1, QByteArray(16000, 'x')), "a text edit's text with 16000 characters unbroken"},
        {"24 date edits with a 16,000 character display format",
         Many("QDateEdit", 24, Extent("maximumSize", 100, 16777215) + Text("displayFormat", QByteArray(16000, 'd'))),
         "not in the forms' table: a property \"displayFormat\" of QDateEdit of 16000 characters"},
        {"a picture scaled to a label 4096 pixels square in a scroll area",
         Dialog("<layout class=\"QVBoxLayout\"><item><widget class=\"QScrollArea\"><widget class=\"QWidget\">" +
                Extent("geometry", 4096, 4096, "rect") +
                "<widget class=\"QLabel\"><property name=\"scaledContents\"><bool>true</bool></property>"
                "<property name=\"pixmap\"><pixmap>:/qt-project.org/styles/commonstyle/images/file-16.png</pixmap>"
                "</property>" + Extent("geometry", 4096, 4096, "rect") + "</widget></widget></widget></item></layout>"),
         kScaled},
        {"eight pictures scaled to labels 4096 pixels square nested in each other", ScaledLabels(8, 4096, 4096, true),
         kScaled},
        {"960,000 characters at 72 points in 60 combo box items",
         Many("QComboBox", 1,
              "<property name=\"font\"><font><pointsize>72</pointsize></font></property>" +
                  QByteArray("<item>" + Text("text", Words(16000)) + "</item>").repeated(60)),
         kLarge},
        {"300 group boxes of 4000 by 4000 in one grid cell", inOneCell(300, 1), kPainted},
        {"127 group boxes of 4000 by 4000 in a form layout's row 0, columns 1 to 127",
         FormLayoutItems(127, box4000, [](int) { return 0; }, [](int i) { return i + 1; }), kFormCell},
        {"60 group boxes of 4000 by 4000 at columns 0, 2, 4, ... of a form layout, each spanning 2",
         FormLayoutItems(60, box4000, [](int) { return 0; }, [](int i) { return i * 2; }, 2), kFormCell},
        {"a tool button's arrow of 4000 by 4000 pixels",
         Dialog(LargestGeometry() + ArrowButton(Extent("geometry", 4000, 4000, "rect"))), kArrows},
        {"a tool button's icon of 4000 by 4000 pixels",
         Dialog(LargestGeometry() + "<widget class=\"QToolButton\">" + Extent("iconSize", 4000, 4000) + "</widget>"),
         "not in the forms' table: a property \"iconSize\" of QToolButton of \"4000\""},
        {"three tool buttons' arrows nested by geometry",
         NestedPlaced("QToolButton", 3, 4000, Enum("arrowType", "Qt::DownArrow")), kArrows},
        {"a tool button's arrow at a minimum of 4000 over a maximum of 0, in the dialog's layout",
         Dialog("<layout class=\"QVBoxLayout\"><item>" + arrowUnder + "</item></layout>"), kArrows},
        {"eight such tool buttons nested by geometry", Dialog(LargestGeometry() + arrowsNested), kArrows},
        {"thirty labels nested by geometry scaling a 128 pixel picture, at a minimum of 4000 over a maximum of 0",
         Dialog(LargestGeometry() + scaledNested), kScaled},
        {"20 frames nested by geometry, lines 4096 wide",
         NestedPlaced("QFrame", 20, 4000, Enum("frameShape", "QFrame::Panel") + Number("lineWidth", 4096) +
                                              Number("midLineWidth", 4096)),
         "not in the forms' table: a property \"lineWidth\" of QFrame of \"4096\""},
        {"20 frames nested by geometry, lines 1 pixel wide",
         NestedPlaced("QFrame", 20, 4000, Enum("frameShape", "QFrame::Box") + Number("lineWidth", 1)),
         kPaintedOrShown},
        {"48 labels of 8,000 acute accents on one letter", LabelsOf(48, Marks(8000, 8001)),
         "a text with 8000 combining marks in a row, over 30"},
        {"16 spin boxes' prefixes, suffixes and special texts of 8,000 acute accents on one letter",
         SpinBoxesOf(16, Marks(8000, 8001)), "a text with 8000 combining marks in a row, over 30"},
        {"20 push buttons nested by geometry, 4000 by 4000", NestedPlaced("QPushButton", 20, 4000), kPainted},
        {"20 combo boxes nested by geometry, 4000 by 4000", NestedPlaced("QComboBox", 20, 4000), kPainted},
        {"20 spin boxes nested by geometry, 4000 by 4000", NestedPlaced("QSpinBox", 20, 4000), kPainted},
        {"20 date edits nested by geometry, 4000 by 4000", NestedPlaced("QDateEdit", 20, 4000), kPainted},
        {"20 tool buttons nested by geometry, 4000 by 4000", NestedPlaced("QToolButton", 20, 4000), kPainted},
        {"961 group boxes of 4000 by 4000 each spanning 30 by 30 cells", inOneCell(961, 30), kPainted},
        {"15 spin boxes nested by layouts, each of its own minimum of 3,600 pixels",
         NestedByLayouts("QSpinBox", 15, 3600), kPainted},
        {"15 tool buttons nested by layouts", NestedByLayouts("QToolButton", 15, 3600), kPainted},
        {"15 push buttons nested by layouts", NestedByLayouts("QPushButton", 15, 3600), kPainted},
        {"15 combo boxes nested by layouts", NestedByLayouts("QComboBox", 15, 3600), kPainted},
        {"15 date edits nested by layouts", NestedByLayouts("QDateEdit", 15, 3600), kPainted},
        {"15 double spin boxes nested by layouts", NestedByLayouts("QDoubleSpinBox", 15, 3600), kPainted},
        {"20 push buttons of 4000 by 4000 nested on a tab's page not current", onSecondTab(buttonsNested), kPainted},
        {"20 push buttons of 4000 by 4000 nested in a scroll area's contents, out of view", outOfView, kPainted},
        {"22 tables given 223 rows and 223 columns one by one", TablesByItems(22, 223, 223), kCells},
        {"a rich text asking for a 2000 point font",
         RichLabel("<span style=\"font-size:2000pt\">W</span>"), "rich text with a font over 72 points"},
    };
    // Each hostile case goes through the full enciphered load; all but the kPaintedOrShown case
    // must be refused with the named reason at the start of the refusal.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::printf("%s:\n", c.what);
        ExpectRefusedOrLoaded(c.form, c.reason);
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
        // The label's text is written with escaped angle brackets, so the string property holds
        // span markup that sets the font size under test.
        ExpectRefusedOrLoaded(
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
        // The fixture is loaded from its stored enciphered file, not written by WriteEnciphered as
        // in ExpectRefusedOrLoaded.
        const FormRun run = LoadShowAndPaint(FormPath(c.fixture));
        EXPECT_FALSE(run.loaded);
        EXPECT_EQ(run.refusal.rfind(c.reason, 0), 0u) << run.refusal;
        // The guard here is the scaled seconds bound without the factor of 5, since refusing a
        // stored fixture must take no more than the promise allows.
        EXPECT_LT(run.seconds, kFormSecondsBound * kFormCostScale);
    }
}

// The agent's and the gallery's forms, and the fixtures that load, each
// within a tenth of every budget; their use is printed.
TEST(FormBudget, ShippedFormsUseLittleOfTheBudget)
{
    int forms = 0;
    // Every form in the folders is checked; the ones the check refuses are skipped, so only forms
    // that load are held to a tenth of each budget.
    for (const FolderForm& form : FolderForms()) {
        const QByteArray built = AUILib::CheckedForm(form.bytes, nullptr);
        if (built.isEmpty())
            continue;   // the hostile fixtures
        SCOPED_TRACE(form.path.toStdString());
        // The cost is taken on the bytes CheckedForm returned, the form as it would be built.
        const AUILib::FormCost cost = AUILib::CostOfForm(built);
        // Each budget's use is printed as a percentage, so the headroom of every shipped form can
        // be read from the log.
        std::printf("budget use of %-28s widgets %5.2f%%, cells %5.2f%%, sheets %5.2f%%, texts %5.2f%%, "
                    "large %5.2f%%\n",
                    qPrintable(form.name), 100.0 * cost.widgets / AUILib::kBudgetWidgets,
                    100.0 * cost.tableCells / AUILib::kBudgetTableCells,
                    100.0 * cost.sheetWork / AUILib::kBudgetSheetWork, 100.0 * cost.textWork / AUILib::kBudgetTextWork,
                    100.0 * cost.largeCharacters / AUILib::kBudgetLargeCharacters);
        // Multiplying by 10 keeps the tenth in integers: a form may cost at most 320 of the 3200
        // widgets.
        EXPECT_LE(cost.widgets * 10, AUILib::kBudgetWidgets);
        EXPECT_LE(cost.tableCells * 10, AUILib::kBudgetTableCells);
        EXPECT_LE(cost.sheetWork * 10, AUILib::kBudgetSheetWork);
        EXPECT_LE(cost.textWork * 10, AUILib::kBudgetTextWork);
        EXPECT_LE(cost.largeCharacters * 10, AUILib::kBudgetLargeCharacters);
        ++forms;
    }
    // More than 20 forms must be costed, so the test cannot pass by skipping every form or by
    // finding no folders.
    EXPECT_GT(forms, 20);
}

} // namespace
