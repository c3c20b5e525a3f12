// Rows fit their contents: a row's height follows what its cells hold
// however often the table lays its rows out, through every kind of change.
#include "ListBoxTestKit.h"

#include <QHeaderView>

#include <sstream>
#include <string>
#include <vector>

namespace {

using AUILib::ListBox;

TEST_F(ListBoxTest, RowHeightsFollowTheCellsAcrossLayouts)
{
    for (int row = 0; row < 30; ++row)
        list->AddItem(L"row " + std::to_wstring(row));
    QApplication::processEvents();
    table()->resizeRowsToContents();
    const int plain = table()->rowHeight(0);
    ASSERT_GT(plain, 0);
    const auto relayout = [this] {
        QApplication::processEvents();
        table()->resizeRowsToContents();
    };
    QFont large = table()->font();
    large.setPointSize(large.pointSize() * 3);
    const struct {
        const char* name;
        std::function<void(ListBoxTest&)> change;
        int row;
        bool taller;
    } changes[] = {
        {"two lines", [](ListBoxTest& t) { t.list->SetItemText(3, L"two\nlines"); }, 3, true},
        {"one line again", [](ListBoxTest& t) { t.list->SetItemText(3, L"one"); }, 3, false},
        {"a large font on a cell", [large](ListBoxTest& t) { t.table()->item(6, 0)->setFont(large); }, 6, true},
        {"rows moved by a sort", [](ListBoxTest& t) { t.list->SortColumn(0, ListBox::SortDescending, true); }, 6,
         false},
        {"a two-line row added", [](ListBoxTest& t) { t.list->AddItem(L"zz\nadded"); }, 0, true},
        {"a row deleted", [](ListBoxTest& t) { t.list->DeleteItem(0); }, 0, false},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        c.change(*this);
        relayout();
        if (c.taller)
            EXPECT_GT(table()->rowHeight(c.row), plain);
        else
            EXPECT_EQ(table()->rowHeight(c.row), plain);
        int plainRows = 0;
        for (int row = 0; row < table()->rowCount(); ++row)
            plainRows += table()->rowHeight(row) == plain ? 1 : 0;
        EXPECT_GE(plainRows, table()->rowCount() - 2);
    }
}

// Each row's height as Qt's table measures it now: the taller of its cells
// (plus the grid's line) and its label, within the row header's bounds. Asked
// of a list whose rows the table measures itself.
std::vector<int> QtMeasures(AUILib::ListBoxQt* measuredByQt)
{
    QHeaderView* header = measuredByQt->verticalHeader();
    std::vector<int> heights;
    for (int row = 0; row < measuredByQt->rowCount(); ++row)
        heights.push_back(qBound(header->minimumSectionSize(),
                                 std::max(measuredByQt->sizeHintForRow(row), header->sectionSizeHint(row)),
                                 header->maximumSectionSize()));
    return heights;
}

std::vector<int> RowHeights(QTableWidget* table)
{
    std::vector<int> heights;
    for (int row = 0; row < table->rowCount(); ++row)
        heights.push_back(table->rowHeight(row));
    return heights;
}

// The rows' kept heights are Qt's measure of them after every step: the grid
// switched (its line counts in a row, at once), a tall cell's column hidden
// and shown, whether the rows were added plainly or each scrolled to.
TEST(ListBoxRowHeights, EveryRowIsAsTallAsQtMeasuresItAfterEachStep)
{
    const auto grid = [](bool on) { return [on](DifferentialSide& side) { side.list->SetShowGridlines(on); }; };
    const auto hide = [](int column, bool hidden) {
        return [column, hidden](DifferentialSide& side) { side.Table()->setColumnHidden(column, hidden); };
    };
    const struct {
        const char* name;
        std::function<void(DifferentialSide&)> step;
        bool events;
    } steps[] = {
        {"grid on", grid(true), false},
        {"grid off", grid(false), false},
        {"grid on again", grid(true), true},
        {"the tall column hidden", hide(1, true), true},
        {"grid off with the column hidden", grid(false), false},
        {"the tall column shown", hide(1, false), true},
        {"the first column hidden", hide(0, true), true},
        {"grid on with the first column hidden", grid(true), false},
        {"the first column shown", hide(0, false), true},
    };
    for (const bool followed : {false, true}) {
        SCOPED_TRACE(followed ? "each row scrolled to" : "rows added");
        DifferentialSide fast;
        DifferentialSide plain;
        plain.Table()->RowHeights().SetEnabled(false);
        for (DifferentialSide* side : {&fast, &plain}) {
            side->window->show();
            side->list->SetColumnsCount(2);
            const std::vector<std::list<std::wstring>> rows = {
                {L"plain", L"plain"}, {L"two\nlines", L"b"}, {L"plain", L"b"}, {L"font", L"b"}, {L"a", L"x\ny\nz"}};
            for (std::list<std::wstring> texts : rows) {
                const int row = side->list->AddItemEx(texts);
                if (followed)
                    side->list->EnsureVisible(row);
            }
            QFont large = side->Table()->font();
            large.setPointSize(large.pointSize() + 10);
            side->Table()->item(3, 0)->setFont(large);
            if (followed)
                side->list->EnsureVisible(3);
        }
        QApplication::processEvents();
        for (const auto& s : steps) {
            SCOPED_TRACE(s.name);
            s.step(fast);
            s.step(plain);
            if (s.events) {
                for (int pass = 0; pass < 3; ++pass)
                    QApplication::processEvents();
            }
            EXPECT_EQ(RowHeights(fast.Table()), QtMeasures(plain.Table()));
            EXPECT_EQ(RowHeights(plain.Table()), QtMeasures(plain.Table()));
        }
    }
}

} // namespace
