// The list box filled with 100,000 random texts, each case in a fresh
// process, fill and first paint together, against what a Qt developer
// writes instead:
// - sorted: AddItem per row with sorting on, against a QTableWidget filled
//   with sorting off and then sorted once; and its own fill of half the rows
//   (a doubling must stay near linear);
// - unsorted: AddItem per row against a QTableWidget given its row count
//   first and then its cells.
// - wide: a list of 1000 columns and 1000 rows of short texts, fill and first
//   paint, against a QTableWidget filled alike whose rows are fitted to
//   their contents once (resizeRowsToContents); the list box fits them at
//   every layout.
// - scrolled: 10,000 rows added one by one to a shown list, each followed
//   by EnsureVisible on it (a log view following its last line), against a
//   QTableWidget given insertRow, setItem and scrollToItem per row; and the
//   list's own 5,000 (the cost must grow about linearly). The same at
//   20,000 rows against 10,000 for a sorted list, a list of three columns
//   and a sorted list of three columns, each against a QTableWidget of the
//   same shape.
// Beside them, for reference, the floor: a QTableView over a small model of
// a sorted vector. The cases run in nine interleaved rounds; each counts
// its best round (on a shared machine a single fill's time varies several
// times over, and only the best rounds of both sides compare their work);
// the two fills of the doubling, short ones, run in 21 rounds more.
#include "ColdRun.h"
#include "ListBox.h"
#include "ListBoxImplQt.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>

#include <algorithm>
#include <clocale>
#include <list>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

const int kRows = 100000;

std::vector<std::wstring> Texts(int count)
{
    std::mt19937 random(20261211);
    std::uniform_int_distribution<int> letter('a', 'z');
    std::uniform_int_distribution<int> length(4, 16);
    std::vector<std::wstring> result;
    result.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::wstring text(static_cast<size_t>(length(random)), L'a');
        for (wchar_t& c : text)
            c = static_cast<wchar_t>(letter(random));
        result.push_back(text);
    }
    return result;
}

std::unique_ptr<QWidget> Window()
{
    auto window = std::make_unique<QWidget>();
    window->resize(400, 600);
    return window;
}

void ListBoxFill(coldrun::Meter& meter, int rows, bool sorted)
{
    const std::vector<std::wstring> texts = Texts(rows);
    meter.Start();
    auto window = Window();
    AUILib::ListBox list;
    list.Create(window.get());
    list.GetImpl()->GetWidget()->setGeometry(0, 0, 400, 600);
    if (sorted)
        list.SortColumn(0, AUILib::ListBox::SortAscending, true);
    for (const std::wstring& text : texts)
        list.AddItem(text);
    coldrun::ShowAndPaint(window.get(), list.GetImpl()->GetWidget()->viewport());
    if (list.Count() != rows || (sorted && list.GetItem(0, 0) > list.GetItem(rows - 1, 0)))
        std::exit(1);
}

void TableWidgetFill(coldrun::Meter& meter, bool sorted)
{
    const std::vector<std::wstring> texts = Texts(kRows);
    meter.Start();
    auto window = Window();
    auto* table = new QTableWidget(0, 1, window.get());
    table->setGeometry(0, 0, 400, 600);
    table->setRowCount(kRows);
    int row = 0;
    for (const std::wstring& text : texts)
        table->setItem(row++, 0, new QTableWidgetItem(QString::fromStdWString(text)));
    if (sorted) {
        table->setSortingEnabled(true);
        table->sortByColumn(0, Qt::AscendingOrder);
    }
    coldrun::ShowAndPaint(window.get(), table->viewport());
    if (table->rowCount() != kRows || (sorted && table->item(0, 0)->text() > table->item(kRows - 1, 0)->text()))
        std::exit(1);
}

// The floor: the texts sorted once in a vector, shown through a model.
class SortedTexts : public QAbstractTableModel {
public:
    explicit SortedTexts(std::vector<QString> texts) : texts_(std::move(texts)) {}
    int rowCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(texts_.size());
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(texts_[static_cast<size_t>(index.row())]) : QVariant();
    }

private:
    std::vector<QString> texts_;
};

void ModelFill(coldrun::Meter& meter)
{
    const std::vector<std::wstring> input = Texts(kRows);
    meter.Start();
    std::vector<QString> texts;
    texts.reserve(input.size());
    for (const std::wstring& text : input)
        texts.push_back(QString::fromStdWString(text));
    std::sort(texts.begin(), texts.end());
    auto window = Window();
    auto* view = new QTableView(window.get());
    view->setGeometry(0, 0, 400, 600);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    auto* model = new SortedTexts(std::move(texts));
    model->setParent(view);
    view->setModel(model);
    coldrun::ShowAndPaint(window.get(), view->viewport());
}

const int kWide = 1000;

std::wstring WideText(int row, int column)
{
    return std::to_wstring(row) + L"." + std::to_wstring(column);
}

void ListBoxWide(coldrun::Meter& meter)
{
    meter.Start();
    auto window = Window();
    AUILib::ListBox list;
    list.Create(window.get());
    list.GetImpl()->GetWidget()->setGeometry(0, 0, 400, 600);
    list.SetColumnsCount(kWide);
    for (int row = 0; row < kWide; ++row) {
        std::list<std::wstring> texts;
        for (int column = 0; column < kWide; ++column)
            texts.push_back(WideText(row, column));
        list.AddItemEx(texts);
    }
    coldrun::ShowAndPaint(window.get(), list.GetImpl()->GetWidget()->viewport());
    if (list.Count() != kWide || list.GetItem(kWide - 1, kWide - 1) != WideText(kWide - 1, kWide - 1))
        std::exit(1);
}

void TableWidgetWide(coldrun::Meter& meter)
{
    meter.Start();
    auto window = Window();
    auto* table = new QTableWidget(kWide, kWide, window.get());
    table->setGeometry(0, 0, 400, 600);
    for (int row = 0; row < kWide; ++row) {
        for (int column = 0; column < kWide; ++column)
            table->setItem(row, column, new QTableWidgetItem(QString::fromStdWString(WideText(row, column))));
    }
    table->resizeRowsToContents();
    coldrun::ShowAndPaint(window.get(), table->viewport());
    if (table->rowCount() != kWide)
        std::exit(1);
}

const int kScrolled = 10000;

void ListBoxScrolled(coldrun::Meter& meter, int rows)
{
    const std::vector<std::wstring> texts = Texts(rows);
    meter.Start();
    auto window = Window();
    AUILib::ListBox list;
    list.Create(window.get());
    list.GetImpl()->GetWidget()->setGeometry(0, 0, 400, 600);
    coldrun::ShowAndPaint(window.get(), list.GetImpl()->GetWidget()->viewport());
    for (const std::wstring& text : texts) {
        const int row = list.AddItem(text);
        if (!list.EnsureVisible(row))
            std::exit(1);
    }
    coldrun::ShowAndPaint(window.get(), list.GetImpl()->GetWidget()->viewport());
    const QScrollBar* bar = list.GetImpl()->GetWidget()->verticalScrollBar();
    if (list.Count() != rows || bar->value() != bar->maximum())
        std::exit(1);
}

void TableWidgetScrolled(coldrun::Meter& meter)
{
    const std::vector<std::wstring> texts = Texts(kScrolled);
    meter.Start();
    auto window = Window();
    auto* table = new QTableWidget(0, 1, window.get());
    table->setGeometry(0, 0, 400, 600);
    coldrun::ShowAndPaint(window.get(), table->viewport());
    for (const std::wstring& text : texts) {
        const int row = table->rowCount();
        table->insertRow(row);
        auto* cell = new QTableWidgetItem(QString::fromStdWString(text));
        table->setItem(row, 0, cell);
        table->scrollToItem(cell);
    }
    coldrun::ShowAndPaint(window.get(), table->viewport());
    if (table->rowCount() != kScrolled)
        std::exit(1);
}

// The shapes a followed list takes beside one unsorted column: sorted, more
// than one column, both. Each row's texts are the row's own text and two
// more from further on in the same list.
const int kShaped = 20000;

struct Shape {
    int columns;
    bool sorted;
};

std::wstring ShapedText(const std::vector<std::wstring>& texts, int row, int column)
{
    return texts[static_cast<size_t>((row + column * 7919) % static_cast<int>(texts.size()))];
}

void ListBoxShaped(coldrun::Meter& meter, Shape shape, int rows)
{
    const std::vector<std::wstring> texts = Texts(rows);
    meter.Start();
    auto window = Window();
    AUILib::ListBox list;
    list.Create(window.get());
    list.GetImpl()->GetWidget()->setGeometry(0, 0, 400, 600);
    list.SetColumnsCount(shape.columns);
    if (shape.sorted)
        list.SortColumn(0, AUILib::ListBox::SortAscending, true);
    coldrun::ShowAndPaint(window.get(), list.GetImpl()->GetWidget()->viewport());
    for (int row = 0; row < rows; ++row) {
        std::list<std::wstring> cells;
        for (int column = 0; column < shape.columns; ++column)
            cells.push_back(ShapedText(texts, row, column));
        const int at = list.AddItemEx(cells);
        if (!list.EnsureVisible(at))
            std::exit(1);
    }
    coldrun::ShowAndPaint(window.get(), list.GetImpl()->GetWidget()->viewport());
    if (list.Count() != rows || (shape.sorted && list.GetItem(0, 0) > list.GetItem(rows - 1, 0)))
        std::exit(1);
}

// What a Qt developer writes for the same: a row inserted at the end, its
// cells set (a sorted table moves the row to its place as its sort column's
// cell is set) and the row scrolled to.
void TableWidgetShaped(coldrun::Meter& meter, Shape shape)
{
    const std::vector<std::wstring> texts = Texts(kShaped);
    meter.Start();
    auto window = Window();
    auto* table = new QTableWidget(0, shape.columns, window.get());
    table->setGeometry(0, 0, 400, 600);
    if (shape.sorted) {
        table->setSortingEnabled(true);
        table->sortByColumn(0, Qt::AscendingOrder);
    }
    coldrun::ShowAndPaint(window.get(), table->viewport());
    for (int row = 0; row < kShaped; ++row) {
        const int at = table->rowCount();
        table->insertRow(at);
        QTableWidgetItem* first = nullptr;
        for (int column = 0; column < shape.columns; ++column) {
            auto* cell = new QTableWidgetItem(QString::fromStdWString(ShapedText(texts, row, column)));
            // The row keeps its place until its sort column's cell is set.
            table->setItem(first ? first->row() : at, column, cell);
            if (!first)
                first = cell;
        }
        table->scrollToItem(first);
    }
    coldrun::ShowAndPaint(window.get(), table->viewport());
    if (table->rowCount() != kShaped ||
        (shape.sorted && table->item(0, 0)->text() > table->item(kShaped - 1, 0)->text()))
        std::exit(1);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const coldrun::Cases cases = {
        {"listbox_sorted", [](coldrun::Meter& m) { ListBoxFill(m, kRows, true); }},
        {"listbox_sorted_half", [](coldrun::Meter& m) { ListBoxFill(m, kRows / 2, true); }},
        {"listbox_unsorted", [](coldrun::Meter& m) { ListBoxFill(m, kRows, false); }},
        {"tablewidget_sorted_once", [](coldrun::Meter& m) { TableWidgetFill(m, true); }},
        {"tablewidget_row_count", [](coldrun::Meter& m) { TableWidgetFill(m, false); }},
        {"model_floor", [](coldrun::Meter& m) { ModelFill(m); }},
        {"listbox_wide", [](coldrun::Meter& m) { ListBoxWide(m); }},
        {"tablewidget_wide_fitted_once", [](coldrun::Meter& m) { TableWidgetWide(m); }},
        {"listbox_scrolled", [](coldrun::Meter& m) { ListBoxScrolled(m, kScrolled); }},
        {"listbox_scrolled_half", [](coldrun::Meter& m) { ListBoxScrolled(m, kScrolled / 2); }},
        {"tablewidget_scrolled", [](coldrun::Meter& m) { TableWidgetScrolled(m); }},
        {"listbox_scrolled_sorted", [](coldrun::Meter& m) { ListBoxShaped(m, {1, true}, kShaped); }},
        {"listbox_scrolled_sorted_half", [](coldrun::Meter& m) { ListBoxShaped(m, {1, true}, kShaped / 2); }},
        {"tablewidget_scrolled_sorted", [](coldrun::Meter& m) { TableWidgetShaped(m, {1, true}); }},
        {"listbox_scrolled_columns", [](coldrun::Meter& m) { ListBoxShaped(m, {3, false}, kShaped); }},
        {"listbox_scrolled_columns_half", [](coldrun::Meter& m) { ListBoxShaped(m, {3, false}, kShaped / 2); }},
        {"tablewidget_scrolled_columns", [](coldrun::Meter& m) { TableWidgetShaped(m, {3, false}); }},
        {"listbox_scrolled_columns_sorted", [](coldrun::Meter& m) { ListBoxShaped(m, {3, true}, kShaped); }},
        {"listbox_scrolled_columns_sorted_half",
         [](coldrun::Meter& m) { ListBoxShaped(m, {3, true}, kShaped / 2); }},
        {"tablewidget_scrolled_columns_sorted", [](coldrun::Meter& m) { TableWidgetShaped(m, {3, true}); }},
    };
    if (coldrun::RunCaseIfAsked(argc, argv, cases))
        return 0;

    // A fill takes a few hundred milliseconds: nine rounds, each case's best.
    std::map<std::string, coldrun::Result> results = coldrun::ColdRunsInterleaved(
        {"tablewidget_sorted_once", "listbox_sorted", "listbox_sorted_half", "tablewidget_row_count",
         "listbox_unsorted", "model_floor"},
        9);
    const coldrun::Result sortedPeer = results["tablewidget_sorted_once"];
    const coldrun::Result sorted = results["listbox_sorted"];
    const coldrun::Result unsortedPeer = results["tablewidget_row_count"];
    const coldrun::Result unsorted = results["listbox_unsorted"];
    const coldrun::Result floor = results["model_floor"];

    coldrun::Report("Sorted list box against QTableWidget sorted once", "listbox/sorted_fill_vs_sorted_once", kRows,
                    sorted, sortedPeer, 2.0);
    // The doubling sets two fills of the list box alone against each other,
    // each a fraction of a second, which a loaded machine stretches by a
    // third and more in many rounds: the pair runs in more rounds of its
    // own, and each side counts its best of all its rounds.
    const std::map<std::string, coldrun::Result> pair =
        coldrun::ColdRunsInterleaved({"listbox_sorted_half", "listbox_sorted"}, 21);
    coldrun::Report("Sorted list box, 100,000 rows against 50,000", "listbox/sorted_fill_doubling", kRows,
                    coldrun::BestOfBoth(results, pair, "listbox_sorted"),
                    coldrun::BestOfBoth(results, pair, "listbox_sorted_half"), 2.3);
    coldrun::Report("Unsorted list box against QTableWidget with setRowCount", "listbox/unsorted_fill_vs_row_count",
                    kRows, unsorted, unsortedPeer, 2.0);
    coldrun::Report("Sorted list box against a model over a sorted vector (floor)", "listbox/sorted_fill_vs_floor",
                    kRows, sorted, floor, 0);

    // Seconds per fill: three rounds.
    std::map<std::string, coldrun::Result> wide =
        coldrun::ColdRunsInterleaved({"tablewidget_wide_fitted_once", "listbox_wide"}, 3);
    coldrun::Report("1000 x 1000 list box against QTableWidget fitted once", "listbox/wide_fill_vs_fitted_once",
                    static_cast<long>(kWide) * kWide, wide["listbox_wide"], wide["tablewidget_wide_fitted_once"], 1.0);

    // Seconds per run at the sizes a quadratic cost shows: three rounds.
    std::map<std::string, coldrun::Result> scrolled =
        coldrun::ColdRunsInterleaved({"tablewidget_scrolled", "listbox_scrolled", "listbox_scrolled_half"}, 3);
    coldrun::Report("EnsureVisible after each AddItem against QTableWidget's scrollToItem",
                    "listbox/ensure_visible_per_add_vs_scroll_to_item", kScrolled, scrolled["listbox_scrolled"],
                    scrolled["tablewidget_scrolled"], 0.5);
    {
        // The doubling's two fills, short ones, in nine rounds more, each
        // side its best of all (as the sorted fill's doubling above).
        const std::map<std::string, coldrun::Result> pair =
            coldrun::ColdRunsInterleaved({"listbox_scrolled_half", "listbox_scrolled"}, 9);
        coldrun::Report("EnsureVisible after each AddItem, 10,000 rows against 5,000",
                        "listbox/ensure_visible_per_add_doubling", kScrolled,
                        coldrun::BestOfBoth(scrolled, pair, "listbox_scrolled"),
                        coldrun::BestOfBoth(scrolled, pair, "listbox_scrolled_half"), 2.5);
    }

    // The same per shape at 20,000 rows, against QTableWidget's insertRow,
    // setItem and scrollToItem of the same shape, and against the list's
    // own 10,000: three rounds.
    const struct {
        const char* suffix;
        const char* title;
    } shapes[] = {
        {"sorted", "one column, sorted"},
        {"columns", "three columns"},
        {"columns_sorted", "three columns, sorted"},
    };
    for (const auto& shape : shapes) {
        const std::string list = std::string("listbox_scrolled_") + shape.suffix;
        const std::string peer = std::string("tablewidget_scrolled_") + shape.suffix;
        std::map<std::string, coldrun::Result> shaped = coldrun::ColdRunsInterleaved({peer, list, list + "_half"}, 3);
        // The doubling's two fills, short ones, in nine rounds more, each
        // side its best of all (as the sorted fill's doubling above).
        const std::map<std::string, coldrun::Result> pair =
            coldrun::ColdRunsInterleaved({list + "_half", list}, 9);
        coldrun::Report((std::string("EnsureVisible after each AddItemEx, ") + shape.title +
                         ", against QTableWidget's scrollToItem")
                            .c_str(),
                        (std::string("listbox/ensure_visible_per_add_") + shape.suffix + "_vs_scroll_to_item").c_str(),
                        kShaped, shaped[list], shaped[peer], 0.5);
        coldrun::Report((std::string("EnsureVisible after each AddItemEx, ") + shape.title +
                         ", 20,000 rows against 10,000")
                            .c_str(),
                        (std::string("listbox/ensure_visible_per_add_") + shape.suffix + "_doubling").c_str(), kShaped,
                        coldrun::BestOfBoth(shaped, pair, list), coldrun::BestOfBoth(shaped, pair, list + "_half"), 2.5);
    }
    return 0;
}
