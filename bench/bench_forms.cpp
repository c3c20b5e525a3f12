// Loads a generated form of 2,400 lines and one of 2,400 push buttons in one
// run and prints the ratio of their times. A line's orientation is read from
// the form text; read per line, a form of 6,000 lines took 28 s against 0.6 s
// for the buttons. Goal: the lines' form within 2x of the buttons' form.
//
// Then loads and shows one form just within each of the form limits (a form
// within the old limits took minutes). Goal: each within two seconds of
// processor time; the goal is absolute, so its REPORT line carries the two
// seconds as the peer. The nesting limits each have lines of their own: the
// dearest nesting admitted of each container (splitters to their own limit,
// frames, group boxes and plain holders with layouts to the general one),
// and two nestings past a limit. A nesting the library refuses is timed as
// its refusal, judged against 100 ms as the hostile forms below, and its
// line's name ends in "_refused".
//
// Then loads and shows one form at the edge of each part of the form budget
// (table cells, style-sheet work, text work, large text, weighted widgets,
// and what the window paints as Qt lays it out: its widgets' area, arrows
// and scaled pictures) and of each bound on a shape (layouts nested in
// layouts, a grid's cells, rich-text tables, placed widgets with the widest
// sheet borders), and one near every budget at once. Goal: each within two seconds of the process's
// processor time, as for the limits. Each run of such a form is followed by
// Qt's own builder (QUiLoader) loading and showing the same plain form the
// same way (QtPeerForm.h); its time is printed beside the line (qt_ms), not
// judged, so that what the form check and the library add reads apart from
// what Qt itself costs. The budget use of the agent's own forms is printed.
//
// Every time judged here is processor time, not wall time: the report runs
// on a shared machine.
//
// Then loads each hostile form of the test fixtures, which the loader refuses
// or loads without what made it hostile (nested tables in rich text took
// minutes, nested splitters seconds, a button clicking itself overflowed the
// stack at the first click). Goal: each refused or loaded within 100 ms of
// the process's processor time, the peer of its REPORT line.
//
// Then windows grown after the load (FormGrowth.h): the fit, a resize, a
// splitter's drag, each beside its control in fresh processes. Goal: within
// 2 s of processor time and 500 MB beyond the control.
//
// Last, the walk of the admitted values (FormWalk.h): for each widget class
// the forms' table admits, every property of a number, a size or a
// rectangle at its dearest admitted value (its end farthest from 0; a
// widget's own geometry and minimum size as large as the rules let the
// shape be) and every enumeration the class has by Qt's reflection at its
// dearest key among those the check admits (every key measured, in rounds),
// with a text (16,000 characters, wrapped, for a label or a text edit; a
// hyperlink's as long as the check admits) and an icon, on 20 widgets side by side (5 by 4 in a dialog 4096 pixels
// square) and on 20 nested in each other by geometry; where every number at
// once is refused, each number on its own. The dialog must show at 4096 by
// 4096 pixels, so the walk runs only on a screen that holds it
// (bench/large-screen.sh; bench/auilib-report.sh runs this benchmark so),
// and each line says the size its window was shown at. Goal: each loaded,
// shown and painted within 2 s of processor time beyond an empty dialog
// shown at the same size and within 500 MB of peak memory, or refused; a
// line per class, whose ratio is the larger of the two. Beside each line,
// Qt's builder's time for the same plain form over its own empty dialog,
// from the same run (qt_ms, not judged).
// Exits with 1 when a goal is not met.
#include "AUILibConfig.h"
#include "CollectingReporter.h"
#include "DialogImplQt.h"
#include "FormBudget.h"
#include "FormLimits.h"
#include "FormPaintPrice.h"
#include "FormReading.h"
#include "FormVocabulary.h"
#include "FormGrowth.h"
#include "FormWalk.h"
#include "QtPeerForm.h"
#include "../tests/auilib_forms/FormBudgetShapes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

namespace {

// Within the form limits: rows of 40 in a column of rows.
const int kWidgets = 2400;
const int kPerRow = 40;

// A dialog whose layout holds count copies of the widget made by widget(i),
// kPerRow to a row.
std::wstring Form(const char* title, QString (*widget)(int))
{
    QString form = QStringLiteral("<ui version=\"4.0\"><widget class=\"QDialog\" name=\"%1\"><layout "
                                  "class=\"QVBoxLayout\" name=\"layout\">")
                       .arg(QLatin1String(title));
    for (int i = 0; i < kWidgets; ++i) {
        if (i % kPerRow == 0)
            form += QStringLiteral("<item><layout class=\"QHBoxLayout\">");
        form += QStringLiteral("<item>") + widget(i) + QStringLiteral("</item>");
        if (i % kPerRow == kPerRow - 1 || i == kWidgets - 1)
            form += QStringLiteral("</layout></item>");
    }
    form += QStringLiteral("</layout></widget></ui>");
    return form.toStdWString();
}

QString LineWidget(int i)
{
    return QStringLiteral("<widget class=\"Line\" name=\"line%1\"><property name=\"orientation\"><enum>%2</enum>"
                          "</property></widget>")
        .arg(i)
        .arg(i % 2 ? QStringLiteral("Qt::Vertical") : QStringLiteral("Qt::Horizontal"));
}

QString ButtonWidget(int i)
{
    return QStringLiteral("<widget class=\"QPushButton\" name=\"button%1\"><property name=\"text\"><string>%1</string>"
                          "</property></widget>")
        .arg(i);
}

// Forms just within every limit, one shape per limit. Each stays within all
// the other limits too, and within the size a built dialog may have.
const char* const kDialogHead = "<ui version=\"4.0\"><widget class=\"QDialog\" name=\"Limits\">";
const char* const kDialogTail = "</widget></ui>";

QString Repeat(const QString& piece, int count)
{
    QString text;
    text.reserve(piece.size() * count);
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

// As many short buttons as the element limit allows, in rows of 40.
QString ButtonsToTheElementLimit()
{
    const int perRow = 40;
    const int rowElements = 2 + perRow * 4;   // item and layout; per button item, widget, property, string
    const int rows = (AUILib::kMaxFormElements - 3) / rowElements;
    const QString button = QStringLiteral("<item><widget class=\"QPushButton\"><property name=\"text\"><string>b"
                                          "</string></property></widget></item>");
    const QString row = QStringLiteral("<item><layout class=\"QHBoxLayout\">") + Repeat(button, perRow) +
                        QStringLiteral("</layout></item>");
    return QString::fromLatin1(kDialogHead) + QStringLiteral("<layout class=\"QVBoxLayout\">") + Repeat(row, rows) +
           QStringLiteral("</layout>") + QString::fromLatin1(kDialogTail);
}

QString PropertiesToTheChildLimit()
{
    return QString::fromLatin1(kDialogHead) + QStringLiteral("<widget class=\"QLabel\" name=\"label\">") +
           Repeat(QStringLiteral("<property name=\"text\"><string>p</string></property>"), AUILib::kMaxFormChildren) +
           QStringLiteral("</widget>") + QString::fromLatin1(kDialogTail);
}

QString TabPagesToTheChildLimit()
{
    return QString::fromLatin1(kDialogHead) + QStringLiteral("<widget class=\"QTabWidget\" name=\"tabs\">") +
           Repeat(QStringLiteral("<widget class=\"QWidget\"><attribute name=\"title\"><string>page</string>"
                                 "</attribute></widget>"),
                  AUILib::kMaxFormChildren) +
           QStringLiteral("</widget>") + QString::fromLatin1(kDialogTail);
}

// A wrapped label whose text is as long as one text may be.
QString TextToTheTextLimit()
{
    return QString::fromLatin1(kDialogHead) + QStringLiteral("<layout class=\"QVBoxLayout\"><item><widget "
                                                             "class=\"QLabel\"><property name=\"wordWrap\"><bool>"
                                                             "true</bool></property><property name=\"text\"><string>") +
           Repeat(QStringLiteral("word "), AUILib::kMaxFormText / 5) +
           QStringLiteral("</string></property></widget></item></layout>") + QString::fromLatin1(kDialogTail);
}

// Plain text edits in a grid, each with a text as long as one text may be,
// as many as the text budget admits, and a comment up to the byte limit.
QString TextsToTheByteLimit()
{
    const QString text = Repeat(QStringLiteral("line of text\n"), AUILib::kMaxFormText / 13);
    QString form = QString::fromLatin1(kDialogHead) + QStringLiteral("<layout class=\"QGridLayout\">");
    const QString tail = QStringLiteral("</layout>") + QString::fromLatin1(kDialogTail);
    const int edits = static_cast<int>(AUILib::kBudgetTextWork / (text.size() * AUILib::kBudgetDefaultPoints *
                                                                  AUILib::kBudgetPlainTextEditWeight));
    for (int i = 0; i < edits; ++i) {
        const QString edit = QStringLiteral("<item row=\"%1\" column=\"%2\"><widget class=\"QPlainTextEdit\">"
                                            "<property name=\"plainText\"><string>")
                                 .arg(i / 8)
                                 .arg(i % 8) +
                             text + QStringLiteral("</string></property></widget></item>");
        form += edit;
    }
    const int padding = AUILib::kMaxFormBytes - (form + tail).toUtf8().size() - 7;
    return form + QStringLiteral("<!--") + QString(padding, QLatin1Char('x')) + QStringLiteral("-->") + tail;
}

// Items of a tree widget nested as deep as elements may be. No form the
// library loads holds a tree widget, so the forms' table refuses it; what is
// measured is that the refusal comes at once, before anything reads the
// nesting. (The widgets and layouts a form may nest stay far from this depth.)
QString ItemsToTheDepthLimit()
{
    const int items = AUILib::kMaxFormDepth - 3;   // ui, the dialog and the tree
    return QString::fromLatin1(kDialogHead) +
           QStringLiteral("<widget class=\"QLabel\"/><widget class=\"QTreeWidget\">") +
           Repeat(QStringLiteral("<item>"), items) + Repeat(QStringLiteral("</item>"), items) +
           QStringLiteral("</widget>") + QString::fromLatin1(kDialogTail);
}

// The nesting forms: the dialog's layout holds a nest of containers that
// fills it, each container holding a label and the next. A container is
// one nesting level (a splitter, which holds its panes itself) or two (a
// frame, a group box or a plain holder, with the layout that holds its
// children); the innermost level left is a label.
QString Label(const QString& text) { return QStringLiteral("<widget class=\"QLabel\"><property name=\"text\"><string>") + text + QStringLiteral("</string></property></widget>"); }

// containers levels of the container opened by open, each holding a label
// and the next; levels more of holders with layouts inside the innermost
// (none: a label); depth levels in all below the dialog's layout.
QString Nest(const QString& open, bool ownLayout, int containers, int depth)
{
    if (depth <= 1)
        return Label(QStringLiteral("innermost"));
    if (containers == 0)
        return Nest(QStringLiteral("<widget class=\"QWidget\">"), true, depth, depth);
    // A container with a level for its layout but room for no more than
    // one: it holds its label by geometry.
    if (ownLayout && depth == 2)
        return open + Label(QStringLiteral("innermost")) + QStringLiteral("</widget>");
    const QString inner = Nest(open, ownLayout, containers - 1, depth - (ownLayout ? 2 : 1));
    if (!ownLayout)
        return open + Label(QStringLiteral("pane")) + inner + QStringLiteral("</widget>");
    return open + QStringLiteral("<layout class=\"QVBoxLayout\"><item>") + Label(QStringLiteral("level")) +
           QStringLiteral("</item><item>") + inner + QStringLiteral("</item></layout></widget>");
}

// A dialog whose layout holds nest.
QString NestingForm(const QString& nest)
{
    return QString::fromLatin1(kDialogHead) + QStringLiteral("<layout class=\"QVBoxLayout\"><item>") + nest +
           QStringLiteral("</item></layout>") + QString::fromLatin1(kDialogTail);
}

// Levels below the dialog's layout that the general nesting limit leaves.
int NestingBelowTheDialog() { return AUILib::kMaxFormNesting - 2; }

// Containers of one class nested as deep as widgets and layouts may nest.
QString ContainersToTheNestingLimit(const QString& open)
{
    return NestingForm(Nest(open, true, NestingBelowTheDialog(), NestingBelowTheDialog()));
}

// Splitters nested splitters deep, each holding a label and the next, the
// innermost pane holding holders with layouts to the general limit: a
// splitter lays out its panes at their largest and their least, and the
// panes of a splitter within it again in each of those.
QString SplittersHoldingTheRest(int splitters)
{
    return NestingForm(Nest(QStringLiteral("<widget class=\"QSplitter\">"), false, splitters, NestingBelowTheDialog()));
}

// Splitters alone, each holding a label and the next, splitters deep.
QString Splitters(int splitters)
{
    return NestingForm(Nest(QStringLiteral("<widget class=\"QSplitter\">"), false, splitters, splitters + 1));
}

// Labels in a grid, each with tables nested as deep as a text may nest
// them, two cells to a row, until the texts hold as many elements as a
// form's texts may.
QString RichTablesToTheLimits()
{
    const int tables = AUILib::kMaxRichTextTables;
    const QString text = QStringLiteral("<html><body>") + Repeat(QStringLiteral("<table><tr><td>a</td><td>"), tables) +
                         QStringLiteral("x") + Repeat(QStringLiteral("</td></tr></table>"), tables) +
                         QStringLiteral("</body></html>");
    const int perText = 2 + 4 * tables;   // html, body; per table a row and two cells
    QString form = QString::fromLatin1(kDialogHead) + QStringLiteral("<layout class=\"QGridLayout\">");
    for (int i = 0; i < AUILib::kMaxRichTextElements / perText; ++i)
        form += QStringLiteral("<item row=\"%1\" column=\"%2\"><widget class=\"QLabel\"><property name=\"text\">"
                               "<string><![CDATA[%3]]></string></property></widget></item>")
                    .arg(i / 12)
                    .arg(i % 12)
                    .arg(text);
    return form + QStringLiteral("</layout>") + QString::fromLatin1(kDialogTail);
}

QString AttributesToTheAttributeLimit()
{
    QString form = QStringLiteral("<ui version=\"4.0\"");
    for (int i = 1; i < AUILib::kMaxFormAttributes; ++i)
        form += QStringLiteral(" xmlns:n%1=\"urn:n%1\"").arg(i);
    return form + QStringLiteral("><widget class=\"QDialog\" name=\"Limits\"/></ui>");
}

// Loads the form with the library, shows the dialog, shows each of its tool
// tips as over its widget and discards it; false when it did not load.
bool LoadAndShowOnce(const std::wstring& form)
{
    AUILib::Dialog::impl dialog(nullptr, 0, nullptr);
    if (!dialog.CreateFromUI(form, 0, nullptr))
        return false;
    QWidget* window = dialog.GetWndPtr();
    qt_peer::Show(window, true);
    window->hide();
    dialog.DiscardWindow();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

void BM_LoadAndShowForm(benchmark::State& state, const std::wstring* form)
{
    for (auto _ : state) {
        if (!LoadAndShowOnce(*form)) {
            state.SkipWithError("the form did not load");
            break;
        }
    }
}

// What Qt's own builder took to load and show each form at a budget's
// edge, in milliseconds per run, by the name its benchmark was registered
// with.
std::map<std::string, double>& QtBuildMs()
{
    static std::map<std::string, double> times;
    return times;
}

// As BM_LoadAndShowForm, each run followed by Qt's builder loading and
// showing the same plain form the same way (QtPeerForm.h), its time kept
// apart from the benchmark's: interleaved, a slow stretch of a shared
// machine falls on both.
void BM_LoadAndShowFormBesideQt(benchmark::State& state, const std::wstring* form, const std::string& name)
{
    const QByteArray plain = QString::fromStdWString(*form).toUtf8();
    double qtMs = 0;
    int qtRuns = 0;
    for (auto _ : state) {
        if (!LoadAndShowOnce(*form)) {
            state.SkipWithError("the form did not load");
            break;
        }
        state.PauseTiming();
        const qt_peer::Run qt = qt_peer::LoadAndShow(plain, true);
        state.ResumeTiming();
        if (!qt.built) {
            state.SkipWithError("Qt's builder built nothing of the form");
            break;
        }
        qtMs += qt.cpuMs;
        ++qtRuns;
    }
    if (qtRuns > 0)
        QtBuildMs()[name] = qtMs / qtRuns;
}

// A form the library may admit or refuse, and which it did: a refused form
// is timed as its refusal, and judged as one.
struct MaybeRefusedForm {
    std::wstring text;
    bool refused = false;
};

void BM_LoadAndShowOrRefuseForm(benchmark::State& state, MaybeRefusedForm* form)
{
    for (auto _ : state) {
        AUILib::Dialog::impl dialog(nullptr, 0, nullptr);
        form->refused = !dialog.CreateFromUI(form->text, 0, nullptr);
        if (!form->refused) {
            QWidget* window = dialog.GetWndPtr();
            window->show();
            QApplication::processEvents();   // laid out and painted
            window->hide();
        }
        dialog.DiscardWindow();
    }
}

// A hostile form of the fixtures, and whether the loader takes it.
struct HostileForm {
    std::wstring text;
    bool loads;
};

void BM_LoadOrRefuseForm(benchmark::State& state, const HostileForm* form)
{
    for (auto _ : state) {
        AUILib::Dialog::impl dialog(nullptr, 0, nullptr);
        const bool loaded = dialog.CreateFromUI(form->text, 0, nullptr);
        dialog.DiscardWindow();
        if (loaded != form->loads) {
            state.SkipWithError(loaded ? "the hostile form loaded" : "the form was refused");
            break;
        }
    }
}

// The loader's refusals and the form builder's warnings about the hostile
// forms, logged at every load, would flood the output.
QtMessageHandler qtHandler = nullptr;

void DropFormWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.startsWith(QLatin1String("AUILib: form refused: ")))
        form_walk::LastRefusal() = text.mid(22);
    if (text.startsWith(QLatin1String("AUILib: form ")) || text.startsWith(QLatin1String("Designer: ")) ||
        text.contains(QLatin1String("Empty widget item")))
        return;
    if (qtHandler)
        qtHandler(type, context, text);
    else
        fprintf(stderr, "%s\n", qPrintable(text));
}

void BM_LoadForm(benchmark::State& state, const std::wstring* form)
{
    for (auto _ : state) {
        AUILib::Dialog::impl dialog(nullptr, 0, nullptr);
        const bool loaded = dialog.CreateFromUI(*form, 0, nullptr);
        dialog.DiscardWindow();
        if (!loaded) {
            state.SkipWithError("the form did not load");
            break;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    AUILib::GetAUILibConfig();   // registers the controls
    // A growth case alone, in the fresh process its report started.
    if (coldrun::RunCaseIfAsked(argc, argv, form_growth::Cases()))
        return 0;

    static const std::wstring lines = Form("Lines", LineWidget);
    static const std::wstring buttons = Form("Buttons", ButtonWidget);
    printf("forms: %d lines (%.0f kB), %d buttons (%.0f kB)\n", kWidgets, lines.size() / 1024.0, kWidgets,
           buttons.size() / 1024.0);

    benchmark::RegisterBenchmark("LoadForm/Lines", BM_LoadForm, &lines)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime();
    benchmark::RegisterBenchmark("LoadForm/Buttons", BM_LoadForm, &buttons)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime();

    static const std::map<std::string, std::wstring> atLimits = {
        {"elements", ButtonsToTheElementLimit().toStdWString()},
        {"properties", PropertiesToTheChildLimit().toStdWString()},
        {"tab_pages", TabPagesToTheChildLimit().toStdWString()},
        {"text", TextToTheTextLimit().toStdWString()},
        {"bytes", TextsToTheByteLimit().toStdWString()},
        {"rich_tables", RichTablesToTheLimits().toStdWString()},
        {"attributes", AttributesToTheAttributeLimit().toStdWString()},
    };
    for (const auto& entry : atLimits) {
        printf("form at the %s limit: %.0f kB\n", entry.first.c_str(), entry.second.size() / 1024.0);
        benchmark::RegisterBenchmark(("LoadAndShowForm/" + entry.first).c_str(), BM_LoadAndShowForm, &entry.second)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3)
            ->MeasureProcessCPUTime();
    }

    // The dearest nestings: splitters to their own limit, the other
    // containers to the general one; and two nestings past a limit, which
    // are refused.
    const QString frame = QStringLiteral("<widget class=\"QFrame\">") + QString::fromUtf8(
        budget_shapes::Enum("frameShape", "QFrame::Box") + budget_shapes::Enum("frameShadow", "QFrame::Sunken") +
        budget_shapes::Number("lineWidth", AUILib::kMaxFormFrameWidth) +
        budget_shapes::Number("midLineWidth", AUILib::kMaxFormFrameWidth));
    static std::map<std::string, MaybeRefusedForm> nestings = {
        {"splitters", {Splitters(AUILib::kMaxFormSplitterNesting).toStdWString()}},
        {"splitters_holding_layouts", {SplittersHoldingTheRest(AUILib::kMaxFormSplitterNesting).toStdWString()}},
        {"frames", {ContainersToTheNestingLimit(frame).toStdWString()}},
        {"group_boxes", {ContainersToTheNestingLimit(QStringLiteral("<widget class=\"QGroupBox\"><property "
                                                                    "name=\"title\"><string>group</string></property>"))
                             .toStdWString()}},
        {"holders", {ContainersToTheNestingLimit(QStringLiteral("<widget class=\"QWidget\">")).toStdWString()}},
        {"splitters_to_the_general_limit", {Splitters(NestingBelowTheDialog() - 1).toStdWString()}},
        {"past_the_limit",
         {NestingForm(Nest(QStringLiteral("<widget class=\"QWidget\">"), true, NestingBelowTheDialog(),
                           NestingBelowTheDialog() + 1))
              .toStdWString()}},
    };
    for (auto& entry : nestings) {
        printf("form nesting %s: %.0f kB\n", entry.first.c_str(), entry.second.text.size() / 1024.0);
        benchmark::RegisterBenchmark(("LoadAndShowForm/nesting_" + entry.first).c_str(), BM_LoadAndShowOrRefuseForm,
                                     &entry.second)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3)
            ->MeasureProcessCPUTime();
    }

    // At the edge of each budget, and near all four at once.
    using namespace budget_shapes;
    const QByteArray thai = "\xe0\xb8\xaa\xe0\xb8\xa7\xe0\xb8\xb1\xe0\xb8\xaa\xe0\xb8\x94\xe0\xb8\xb5";
    const QByteArray devanagari = "\xe0\xa4\xa8\xe0\xa4\xae\xe0\xa4\xb8\xe0\xa5\x8d\xe0\xa4\xa4\xe0\xa5\x87";
    const QByteArray borders = "QWidget { border: 32px dotted #808080; border-radius: 32px; background-color: #e0e0e0; }";
    // Group boxes nested as deep as widgets may nest, each as large as the
    // area they paint together may be.
    QByteArray nestedPlaced = "<widget class=\"QLabel\"/>";
    const int nestedBoxes = AUILib::kMaxFormNesting - 2;
    const QByteArray nestedSide =
        QByteArray::number(static_cast<int>(std::sqrt(static_cast<double>(AUILib::kBudgetPaintedArea) / (nestedBoxes + 1))));
    for (int i = 0; i < nestedBoxes; ++i)
        nestedPlaced = "<widget class=\"QGroupBox\"><property name=\"geometry\"><rect><x>0</x><y>0</y><width>" +
                       nestedSide + "</width><height>" + nestedSide + "</height></rect></property>" + nestedPlaced +
                       "</widget>";
    auto wide = [](const QByteArray& form) { return QString::fromUtf8(form).toStdWString(); };
    static const std::map<std::string, std::wstring> atBudgets = {
        {"cells", wide(Tables(2, 1000, 25))},
        {"sheets", wide(NestedSheets(12, 3, 900))},
        {"texts", wide(Texts(25, 16000, 12))},
        {"texts_15pt", wide(Texts(20, 16000, 15))},
        {"large_latin", wide(Texts(1, 512, 72))},
        {"large_thai", wide(Texts(1, 512, 72, thai))},
        {"large_devanagari", wide(Texts(5, 102, 72, devanagari))},
        {"large_plain_edits", wide(PlainEdits(1, 512, 72))},
        {"rich_edits", wide(RichEdits(24, 16000, 12))},
        {"large_rich_edits", wide(RichEdits(1, 512, 72))},
        // Each held to 128 pixels square: on a large screen the dialog
        // would give them room enough to reach the painted area's budget.
        {"widgets", wide(Dialog(Grid("<widget class=\"QListWidget\">" + Extent("maximumSize", 128, 128) + "</widget>",
                                     319)))},
        {"layout_chain_grid", wide(LayoutChain(AUILib::kMaxFormLayoutChain))},
        {"layout_chain_form", wide(LayoutChain(AUILib::kMaxFormLayoutChain, "QFormLayout"))},
        {"grid_cells", wide(SparseGrids(1000, 31, 31))},
        {"rich_table_label", wide(RichLabel(RichTable(10, 100)))},
        {"rich_table_tool_tip", wide(RichLabel(RichTable(10, 100), "toolTip"))},
        {"rich_tables_one_cell", wide(Dialog(Grid("<widget class=\"QLabel\"><property name=\"text\"><string><![CDATA[" +
                                                   RichTable(1, 1).repeated(66) + "]]></string></property></widget>",
                                               10)))},
        {"placed_bordered", wide(Placed("QGroupBox", 900, 136, 136, 136, 30, borders))},
        {"placed_nested", wide(Dialog(LargestGeometry() + nestedPlaced, borders))},
        {"bordered_labels", wide(Dialog(Grid("<widget class=\"QLabel\"><property name=\"text\"><string>label</string>"
                                             "</property></widget>",
                                             900),
                                        borders))},
        {"all", wide(AllBudgetsAtOnce())},
        // The dearest shapes of the values bounded where they cost.
        // As many plain text edits as the text budget admits, each with
        // 16,000 characters in the longest runs admitted, narrowed to the
        // width that costs most (a character or two to a line).
        {"narrow_plain_runs",
         wide(NarrowPlainEdits(AUILib::kBudgetTextWork / (Runs(AUILib::kMaxTextEditRun, 16000).size() *
                                                          AUILib::kBudgetDefaultPoints *
                                                          AUILib::kBudgetPlainTextEditWeight),
                               Runs(AUILib::kMaxTextEditRun, 16000)))},
        {"column_edit_runs", wide(ColumnEdits(25, AUILib::kMinTextEditWrap, Runs(AUILib::kMaxTextEditRun, 16000)))},
        {"input_masks", wide(Many("QLineEdit", 24,
                                  Text("inputMask", QByteArray(AUILib::kMaxFormMaskLength, 'A')) +
                                      Text("text", QByteArray(16000, '1'))))},
        {"date_formats", wide(Many("QDateEdit", 1000,
                                   Extent("maximumSize", 100, 16777215) +
                                       Text("displayFormat", QByteArray(AUILib::kMaxFormFormatLength, 'd')),
                                   10))},
        {"scaled_pictures", wide(ScaledLabels(2, 1024, 1024, true))},
        // The shapes that cost over 10 s before their bounds, at the bounds.
        {"placed_push_buttons", wide(NestedPlaced("QPushButton", 2, 2896))},
        // What the window paints, at the edge of its budgets, as Qt lays
        // it out: the dearest widget per pixel at the largest extent, spin
        // boxes (each with its editor) nested by layouts, an arrow and a
        // scaled picture shown at their minimum over their maximum.
        {"painted_combo_box", wide(Dialog(LargestGeometry() + "<widget class=\"QComboBox\">" +
                                          Extent("geometry", 4096, 4096, "rect") + "</widget>"))},
        {"painted_nested_by_layouts", wide(NestedByLayouts("QSpinBox", 2, 2040))},
        {"arrow_minimum_over_maximum",
         wide(Dialog("<layout class=\"QVBoxLayout\"><item>" +
                     MaximumUnderMinimum("QToolButton", 1024, 1024, Enum("arrowType", "Qt::DownArrow")) +
                     "</item></layout>"))},
        {"scaled_minimum_over_maximum",
         wide(Dialog("<layout class=\"QVBoxLayout\"><item>" +
                     MaximumUnderMinimum("QLabel", 1024, 2048,
                                         "<property name=\"scaledContents\"><bool>true</bool></property><property "
                                         "name=\"pixmap\"><pixmap>:/qt-project.org/styles/commonstyle/images/"
                                         "file-16.png</pixmap></property>") +
                     "</item></layout>"))},
        {"placed_arrow", wide(Dialog(LargestGeometry() + ArrowButton(Extent("geometry", 1024, 1024, "rect"))))},
        {"framed_nested", wide(NestedPlaced("QFrame", 20, 900,
                                            Enum("frameShape", "QFrame::Box") + Enum("frameShadow", "QFrame::Sunken") +
                                                Number("lineWidth", AUILib::kMaxFormFrameWidth) +
                                                Number("midLineWidth", AUILib::kMaxFormFrameWidth)))},
        {"combining_labels", wide(LabelsOf(27, Marks(AUILib::kMaxFormCombiningRun, 8000)))},
        {"combining_spin_boxes", wide(SpinBoxesOf(16, Marks(AUILib::kMaxFormCombiningRun, 4000)))},
        {"form_layout_rows", wide(FormLayoutCell(30, 0, 1))},
    };
    for (const auto& entry : atBudgets) {
        const AUILib::FormCost cost =
            AUILib::CostOfForm(AUILib::ReadFormAsBuilt(QString::fromStdWString(entry.second).toUtf8(), nullptr));
        printf("form at the %s budget: widgets %lld, cells %lld, sheets %lld, texts %lld, large characters %lld%s%s\n",
               entry.first.c_str(), cost.widgets, cost.tableCells, cost.sheetWork, cost.textWork,
               cost.largeCharacters, cost.breach.isNull() ? "" : ", ", qPrintable(cost.breach));
        const std::string name = "LoadAndShowForm/budget_" + entry.first;
        const std::wstring* form = &entry.second;
        benchmark::RegisterBenchmark(name.c_str(),
                                     [form, name](benchmark::State& state) {
                                         BM_LoadAndShowFormBesideQt(state, form, name);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3)
            ->MeasureProcessCPUTime();
    }
    // The agent's own forms: the most any of them uses of each budget.
    double shippedUse[4] = {0, 0, 0, 0};
    const QDir agentForms(QStringLiteral(AUILIB_FIXTURES_PLAIN "/../../../dialogs"));
    for (const QString& name : agentForms.entryList({"*.ui"}, QDir::Files)) {
        QFile file(agentForms.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const AUILib::FormCost cost = AUILib::CostOfForm(AUILib::CheckedForm(file.readAll(), nullptr));
        const double use[4] = {100.0 * cost.widgets / AUILib::kBudgetWidgets,
                               100.0 * cost.tableCells / AUILib::kBudgetTableCells,
                               100.0 * cost.sheetWork / AUILib::kBudgetSheetWork,
                               100.0 * cost.textWork / AUILib::kBudgetTextWork};
        for (int i = 0; i < 4; ++i)
            shippedUse[i] = std::max(shippedUse[i], use[i]);
    }
    printf("budget use of the agent's forms, at most: widgets %.2f%%, cells %.2f%%, sheets %.2f%%, texts %.2f%%\n",
           shippedUse[0], shippedUse[1], shippedUse[2], shippedUse[3]);

    // Every hostile form of the fixtures; those named hostile_ are refused.
    static std::map<std::string, HostileForm> hostile;
    const QDir fixtures(QStringLiteral(AUILIB_FIXTURES_PLAIN "/auiresources/ui"));
    for (const QString& name : fixtures.entryList({"hostile*.ui", "connection_*.ui"}, QDir::Files)) {
        QFile file(fixtures.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        hostile[QFileInfo(name).completeBaseName().toStdString()] =
            HostileForm{QString::fromUtf8(file.readAll()).toStdWString(), !name.startsWith(QLatin1String("hostile_"))};
    }
    hostile["generated_items_to_the_depth_limit"] = HostileForm{ItemsToTheDepthLimit().toStdWString(), false};
    for (const auto& entry : hostile) {
        benchmark::RegisterBenchmark(("LoadOrRefuseForm/" + entry.first).c_str(), BM_LoadOrRefuseForm, &entry.second)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime();
    }
    qtHandler = qInstallMessageHandler(DropFormWarnings);

    benchmark::Initialize(&argc, argv);
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // Times in the benchmarks' unit, milliseconds.
    bool met = true;
    const double lineTime = reporter.CpuTime("LoadForm/Lines");
    const double buttonTime = reporter.CpuTime("LoadForm/Buttons");
    ReportAgainstPeer("Lines' form relative to the buttons' form", "forms/lines_vs_buttons", kWidgets, lineTime,
                      buttonTime, 2);
    if (lineTime <= 0 || buttonTime <= 0 || lineTime / buttonTime > 2)
        met = false;
    const double budgetMs = 2000;
    for (const auto& entry : atLimits) {
        const double time = reporter.CpuTime("LoadAndShowForm/" + entry.first);
        const std::string what = "Form at the " + entry.first + " limit, loaded and shown, processor time against 2 s";
        const std::string name = "forms/at_limit_" + entry.first;
        ReportAgainstPeer(what.c_str(), name.c_str(), static_cast<long>(entry.second.size()), time, budgetMs, 1);
        if (time <= 0 || time > budgetMs)
            met = false;   // over the budget, or it did not load
    }
    // A refused nesting against the refusals' goal, an admitted one against
    // the limits'.
    const double refusalBudgetMs = 100;
    for (const auto& entry : nestings) {
        const double time = reporter.CpuTime("LoadAndShowForm/nesting_" + entry.first);
        const bool refused = entry.second.refused;
        const double goalMs = refused ? refusalBudgetMs : budgetMs;
        const std::string what = "Form nesting " + entry.first +
                                 (refused ? ", refused, processor time against 100 ms"
                                          : ", loaded and shown, processor time against 2 s");
        const std::string name = "forms/at_limit_nesting_" + entry.first + (refused ? "_refused" : "");
        ReportAgainstPeer(what.c_str(), name.c_str(), static_cast<long>(entry.second.text.size()), time, goalMs, 1);
        if (time <= 0 || time > goalMs)
            met = false;
    }
    for (const auto& entry : atBudgets) {
        const double time = reporter.CpuTime("LoadAndShowForm/budget_" + entry.first);
        const auto qt = QtBuildMs().find("LoadAndShowForm/budget_" + entry.first);
        const std::string what = "Form at the " + entry.first + " budget, loaded and shown, processor time against 2 s";
        const std::string name = "forms/at_budget_" + entry.first;
        ReportAgainstPeer(what.c_str(), name.c_str(), static_cast<long>(entry.second.size()), time, budgetMs, 1,
                          qt == QtBuildMs().end() ? 0.0 : qt->second);
        if (time <= 0 || time > budgetMs)
            met = false;
    }
    const double hostileBudgetMs = 100;
    for (const auto& entry : hostile) {
        const double time = reporter.CpuTime("LoadOrRefuseForm/" + entry.first);
        const std::string what = "Hostile form " + entry.first + (entry.second.loads ? " loaded" : " refused") +
                                 ", processor time against 100 ms";
        const std::string name = "forms/" + entry.first;
        ReportAgainstPeer(what.c_str(), name.c_str(), static_cast<long>(entry.second.text.size()), time,
                          hostileBudgetMs, 1);
        if (time <= 0 || time > hostileBudgetMs)
            met = false;   // over the budget, or not taken as it should be
    }
    benchmark::Shutdown();

    // Windows grown after the load, each case in a process of its own.
    if (!form_growth::ReportGrowth())
        met = false;

    // The walk, after the benchmarks: a line per class, judged against an
    // empty dialog of the same size.
    if (!form_walk::WalkAdmittedValues())
        met = false;
    return met ? 0 : 1;
}
