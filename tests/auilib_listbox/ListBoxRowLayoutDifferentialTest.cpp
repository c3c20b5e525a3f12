// The rows' heights against a plain table's: one random sequence of changes
// played on two lists in two like windows, one measuring its rows the list
// box's way (each shape of plain row measured once, the rows measured again
// only when something they follow changed), one made to measure them as
// Qt's table does (every row, at every layout). After each step, events run
// or not as the sequence says; then every row must be as tall in both, the
// scroll ranges the same, and both must hold the same rows.
//
// More seeds by hand: LISTBOX_LAYOUT_SEEDS=count, from
// LISTBOX_LAYOUT_FIRST_SEED on.
#include "ListBoxTestKit.h"

#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <vector>

namespace {

using AUILib::ListBox;

struct Random : SeededRandom {
    explicit Random(std::uint64_t seed) : SeededRandom(seed, 1) {}
};

// Plain lines, empty cells, lines of more than one line and text another
// font draws: what measures differently.
const wchar_t* const kTexts[] = {L"a", L"plain row", L"", L"two\nlines", L"x\ny\nz", L"\u65e5\u672c",
                                 L"a rather longer line of plain text", L"tab\there"};

using Side = DifferentialSide;

Side MakeSide(bool shortcuts)
{
    Side side;
    side.list->GetImpl()->Table()->RowHeights().SetEnabled(shortcuts);
    side.window->show();
    return side;
}

// Runs events until neither table measures a row any more. A table's
// layouts come one after another on timers of their own, a paint may start
// another, and one window's wait on the other's: a single run of the event
// loop can leave one table a layout behind the other, and a row measured
// again later than the other's (after, say, the grid was turned on, which
// re-measures nothing by itself) would differ for that alone.
void Settle(const Side& one, const Side& other)
{
    const auto asked = [&] { return one.Table()->RowHeights().Asked() + other.Table()->RowHeights().Asked(); };
    int quiet = 0;
    for (int pass = 0; pass < 50 && quiet < 3; ++pass) {
        const unsigned before = asked();
        QApplication::processEvents();
        quiet = asked() == before ? quiet + 1 : 0;
    }
}

// One step, the same on either side; what it did goes into the log. True
// when the event loop is to run after it (once for both sides: one side's
// run would run the other's waiting layouts as well).
// The mix of steps: Plain; ColumnsHeavy: columns hidden and shown, the grid
// switched and cells given fonts of their own far more often; Following:
// rows added and scrolled to, rows scrolled to, the user's scroll to the
// end and resizes of the window far more often.
enum Mix { Plain, ColumnsHeavy, Following };

// A row added and scrolled to, in whatever shape the list has.
void AddAndFollow(Side& side, Random& random, std::ostringstream& log)
{
    ListBox& list = *side.list;
    std::list<std::wstring> texts;
    for (int column = 0; column < list.GetColumnsCount(); ++column)
        texts.push_back(kTexts[random.Below(8)]);
    const int row = list.AddItemEx(texts);
    log << "add and follow " << row << "; ";
    EXPECT_TRUE(list.EnsureVisible(row));
}

bool Step(Side& side, Random& random, std::ostringstream& log, Mix mix = Plain)
{
    ListBox& list = *side.list;
    const int rows = list.Count();
    const int columns = list.GetColumnsCount();
    const auto text = [&random] { return std::wstring(kTexts[random.Below(8)]); };
    int kind = random.Below(mix == Plain ? 24 : 34);
    if (kind >= 24 && mix == ColumnsHeavy)
        kind = kind < 28 ? 8 : kind < 31 ? 9 : 24;
    else if (kind >= 24)
        kind = kind < 29 ? 25 : kind < 31 ? 26 : kind == 31 ? 27 : kind == 32 ? 28 : 19;
    switch (kind) {
    case 25:
        for (int count = 1 + random.Below(3); count > 0; --count)
            AddAndFollow(side, random, log);
        break;
    case 26:
        if (rows > 0) {
            const int row = random.Below(rows);
            log << "follow " << row << "; ";
            list.EnsureVisible(row);
        }
        break;
    case 27: {
        QScrollBar* bar = side.Table()->verticalScrollBar();
        log << "user scroll to the end; ";
        bar->setValue(bar->maximum());
        break;
    }
    case 28: {
        // The window and the list in it, as a user resizes a dialog.
        const int width = 120 + random.Below(300);
        const int height = 60 + random.Below(400);
        log << "window " << width << "x" << height << "; ";
        side.window->resize(width, height);
        side.Table()->resize(width, height);
        break;
    }
    case 0:
    case 1:
    case 2: {
        const int count = 1 + random.Below(4);
        log << "add " << count << "; ";
        for (int i = 0; i < count; ++i)
            list.AddItem(text());
        break;
    }
    case 3: {
        std::list<std::wstring> texts;
        for (int column = 0; column < columns; ++column)
            texts.push_back(text());
        log << "add a full row; ";
        list.AddItemEx(texts);
        break;
    }
    case 4:
        if (rows > 0) {
            const int row = random.Below(rows);
            const int column = random.Below(columns);
            log << "text of " << row << "," << column << "; ";
            list.SetItemText(row, column, text());
        }
        break;
    case 5:
        if (rows > 0) {
            const int row = random.Below(rows);
            log << "delete " << row << "; ";
            list.DeleteItem(row);
        }
        break;
    case 6: {
        const int count = 1 + random.Below(4);
        log << "columns " << count << "; ";
        list.SetColumnsCount(count);
        break;
    }
    case 7: {
        const int column = random.Below(columns);
        const int width = 10 + random.Below(300);
        log << "width of " << column << " " << width << "; ";
        list.SetColumnWidth(column, width);
        break;
    }
    case 8: {
        const int column = random.Below(columns);
        const bool hide = random.Below(2) == 0;
        log << (hide ? "hide column " : "show column ") << column << "; ";
        side.Table()->setColumnHidden(column, hide);
        break;
    }
    case 9: {
        const bool on = random.Below(2) == 0;
        log << "grid " << on << "; ";
        list.SetShowGridlines(on);
        break;
    }
    case 10: {
        const bool on = random.Below(2) == 0;
        log << "checks " << on << "; ";
        list.SetCheckMode(on ? ListBox::CheckProgram : ListBox::CheckNone);
        break;
    }
    case 11: {
        QFont font = side.Table()->font();
        font.setPointSize(6 + random.Below(14));
        log << "font " << font.pointSize() << "; ";
        side.Table()->setFont(font);
        break;
    }
    case 12: {
        const bool on = random.Below(3) == 0;
        log << "wrap " << on << "; ";
        list.EnableWordWrapText(on);
        break;
    }
    case 13: {
        const int width = 60 + random.Below(400);
        const int height = 60 + random.Below(300);
        log << "size " << width << "x" << height << "; ";
        side.Table()->resize(width, height);
        break;
    }
    case 14: {
        QScrollBar* bar = side.Table()->horizontalScrollBar();
        const int value = bar->maximum() > 0 ? random.Below(bar->maximum() + 1) : 0;
        log << "scroll " << value << "; ";
        bar->setValue(value);
        break;
    }
    case 15:
        if (rows > 0) {
            const int row = random.Below(rows);
            const int height = 5 + random.Below(60);
            log << "row " << row << " resized to " << height << "; ";
            side.Table()->verticalHeader()->resizeSection(row, height);
        }
        break;
    case 16:
        if (rows > 0) {
            const int row = random.Below(rows);
            const bool hide = random.Below(2) == 0;
            log << (hide ? "hide row " : "show row ") << row << "; ";
            side.Table()->setRowHidden(row, hide);
        }
        break;
    case 17: {
        const int row = random.Below(rows + 1);
        log << "insert at " << row << "; ";
        list.InsertItem(row, text());
        break;
    }
    case 18:
        // A picture sets the list's icon size as well: every row follows.
        if (rows > 0) {
            const int row = random.Below(rows);
            const int column = random.Below(columns);
            const int size = random.Below(3) == 0 ? 0 : 8 + random.Below(40);
            log << "picture " << size << " at " << row << "," << column << "; ";
            static const QByteArray png = PicturePng(24, QColor(200, 40, 40));
            list.AddPictureEx(row, column, size ? Bytes(png) : nullptr, size ? png.size() : 0, AUILib::ImagePNG,
                              size, AUILib::BitmapDefault);
        }
        break;
    case 19: {
        const int column = random.Below(columns);
        const int how = random.Below(3);
        log << "sort " << column << " " << how << "; ";
        if (how == 2)
            list.SortingEnable(false);
        else
            list.SortColumn(column, how == 0 ? ListBox::SortAscending : ListBox::SortDescending, true);
        break;
    }
    case 20: {
        const bool on = random.Below(2) == 0;
        log << "column names " << on << "; ";
        list.EnableColumnNames(on);
        break;
    }
    case 21:
        if (rows > 0 && random.Below(4) == 0) {
            log << "clear; ";
            list.Clear();
        } else if (rows > 0) {
            const int row = random.Below(rows);
            const int count = 1 + random.Below(3);
            log << "delete " << count << " from " << row << "; ";
            list.DeleteItems(row, count);
        }
        break;
    case 22:
        if (rows > 0) {
            const int row = random.Below(rows);
            log << "colour of " << row << "; ";
            list.SetItemTextColor(row, static_cast<AUILib::RGBColor>(random.Below(0x1000000)));
        }
        break;
    case 24:
        if (rows > 0) {
            const int row = random.Below(rows);
            const int column = random.Below(columns);
            const int points = random.Below(3) == 0 ? 0 : 6 + random.Below(20);
            QTableWidgetItem* cell = side.Table()->item(row, column);
            log << "font " << points << " of cell " << row << "," << column << "; ";
            if (cell) {
                QFont font = side.Table()->font();
                if (points)
                    font.setPointSize(points);
                cell->setFont(font);
            }
        }
        break;
    default:
        if (rows > 0) {
            std::list<std::wstring> texts;
            for (int column = 0; column < columns; ++column)
                texts.push_back(text());
            const int row = random.Below(rows);
            log << "texts of " << row << "; ";
            list.SetItemTextEx(row, texts);
        }
        break;
    }
    // Events run after some steps only: the table's layouts wait for them.
    const bool events = random.Below(3) != 0;
    if (events)
        log << "events; ";
    return events;
}

std::vector<int> Heights(const Side& side)
{
    std::vector<int> heights;
    QTableWidget* table = side.Table();
    for (int row = 0; row < table->rowCount(); ++row)
        heights.push_back(table->rowHeight(row));
    return heights;
}

// What the rows' heights decide beside them: the scroll ranges and the
// viewport (a vertical scroll bar takes width from it).
std::vector<int> Extent(const Side& side)
{
    QTableWidget* table = side.Table();
    return {table->verticalScrollBar()->maximum(), table->horizontalScrollBar()->maximum(),
            table->viewport()->width(), table->viewport()->height()};
}

// Each row's height as the table's measuring of it answers when asked.
std::vector<int> Measured(const Side& side)
{
    std::vector<int> heights;
    AUILib::ListBoxQt* table = side.Table();
    for (int row = 0; row < table->rowCount(); ++row)
        heights.push_back(table->sizeHintForRow(row));
    return heights;
}

std::vector<std::wstring> Texts(const Side& side)
{
    std::vector<std::wstring> texts;
    for (int row = 0; row < side.list->Count(); ++row) {
        for (int column = 0; column < side.list->GetColumnsCount(); ++column)
            texts.push_back(side.list->GetItem(row, column));
    }
    return texts;
}

// What the rows' heights decide for the user: the vertical scroll and the
// row a point down the viewport lands on.
std::vector<int> Shown(const Side& side)
{
    QTableWidget* table = side.Table();
    std::vector<int> shown{table->verticalScrollBar()->value()};
    for (int y = 0; y < table->viewport()->height(); y += 7)
        shown.push_back(table->indexAt(QPoint(5, y)).row());
    return shown;
}

void PlaySeeds(Mix mix, std::vector<int> regressions, int seedCount = 40)
{
    const char* more = std::getenv("LISTBOX_LAYOUT_SEEDS");
    const int count = more ? std::atoi(more) : seedCount;
    // One sequence again: LISTBOX_LAYOUT_FIRST_SEED=seed.
    const char* first = std::getenv("LISTBOX_LAYOUT_FIRST_SEED");
    const int from = first ? std::atoi(first) : 1;
    std::vector<int> seeds;
    for (int seed = from; seed < from + count; ++seed)
        seeds.push_back(seed);
    if (!first && !more)
        seeds.insert(seeds.end(), regressions.begin(), regressions.end());
    for (const int seed : seeds) {
        Side fast = MakeSide(true);
        Side plain = MakeSide(false);
        Settle(fast, plain);
        Random fastRandom(static_cast<std::uint64_t>(seed));
        Random plainRandom(static_cast<std::uint64_t>(seed));
        std::ostringstream log;
        for (int step = 0; step < 50; ++step) {
            std::ostringstream unused;
            const bool events = Step(fast, fastRandom, log, mix);
            Step(plain, plainRandom, unused, mix);
            if (events)
                Settle(fast, plain);
            ASSERT_EQ(Texts(fast), Texts(plain)) << "seed " << seed << ": " << log.str();
            ASSERT_EQ(Heights(fast), Heights(plain)) << "seed " << seed << ": " << log.str();
            ASSERT_EQ(Extent(fast), Extent(plain)) << "seed " << seed << ": " << log.str();
            ASSERT_EQ(Measured(fast), Measured(plain)) << "seed " << seed << ": " << log.str();
            if (mix == Following) {
                ASSERT_EQ(Shown(fast), Shown(plain)) << "seed " << seed << ": " << log.str();
            }
        }
        // And once every layout has run.
        Settle(fast, plain);
        ASSERT_EQ(Heights(fast), Heights(plain)) << "seed " << seed << ": " << log.str();
        ASSERT_EQ(Extent(fast), Extent(plain)) << "seed " << seed << ": " << log.str();
    }
}

TEST(ListBoxRowLayoutDifferential, RowHeightsAreAPlainTablesAfterEveryStep)
{
    // Sequences that found faults: a new font the headers lay the rows out
    // by before the table hears of it (the scroll range kept the old rows').
    PlaySeeds(Plain, {88, 620});
}

// The same with columns hidden and shown, the grid switched and cells with
// fonts of their own at every few steps.
TEST(ListBoxRowLayoutDifferential, RowHeightsWithHiddenColumnsGridAndCellFonts)
{
    PlaySeeds(ColumnsHeavy, {});
}

// The same with rows added and scrolled to, rows scrolled to, the user's
// scroll to the end, sorts and resizes of the window at every few steps, in
// every shape the steps give the list (sorted or not, one column or more).
TEST(ListBoxRowLayoutDifferential, RowHeightsAndViewWithFollowedRowsAndResizes)
{
    // Each seed costs about thirty times as much under the sanitizers:
    // their build runs the first twelve, well inside the time-out on a
    // loaded machine.
#if defined(__SANITIZE_ADDRESS__)
    PlaySeeds(Following, {}, 12);
#else
    PlaySeeds(Following, {});
#endif
}

// A row given a size by other means than a measuring of all rows is
// measured again at the next layout, however the size came: the shortcut
// leaves that to the measuring Qt schedules with every such resize.
TEST(ListBoxRowLayoutDifferential, ARowSizedByOtherMeansIsMeasuredAgain)
{
    const struct {
        const char* name;
        std::function<void(QTableWidget*)> resize;
    } ways[] = {
        {"by hand", [](QTableWidget* table) { table->verticalHeader()->resizeSection(1, 50); }},
        {"row height", [](QTableWidget* table) { table->setRowHeight(1, 3); }},
        {"updates off",
         [](QTableWidget* table) {
             table->setUpdatesEnabled(false);
             table->verticalHeader()->resizeSection(1, 50);
             table->setUpdatesEnabled(true);
         }},
        {"shown again",
         [](QTableWidget* table) {
             table->setRowHidden(1, true);
             table->verticalHeader()->resizeSection(1, 50);
             table->setRowHidden(1, false);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        Side fast = MakeSide(true);
        Side plain = MakeSide(false);
        for (Side* side : {&fast, &plain}) {
            for (const wchar_t* text : {L"a", L"plain row", L"b", L"two\nlines"})
                side->list->AddItem(text);
        }
        Settle(fast, plain);
        for (Side* side : {&fast, &plain})
            way.resize(side->Table());
        EXPECT_EQ(Heights(fast), Heights(plain));
        // A layout at once, and the events after it.
        for (Side* side : {&fast, &plain})
            side->Table()->doItemsLayout();
        EXPECT_EQ(Heights(fast), Heights(plain));
        Settle(fast, plain);
        EXPECT_EQ(Heights(fast), Heights(plain));
        EXPECT_EQ(fast.Table()->rowHeight(1), fast.Table()->rowHeight(0));
    }
}

// The table measures every column of a row, also those out of view: a row
// whose second line is in a column scrolled away is taller all the same.
TEST(ListBoxRowLayoutDifferential, ACellOutOfViewCountsInItsRow)
{
    for (const bool shortcuts : {true, false}) {
        SCOPED_TRACE(shortcuts ? "measured by shape" : "measured by the table");
        Side side = MakeSide(shortcuts);
        side.list->SetColumnsCount(3);
        for (int column = 0; column < 3; ++column)
            side.list->SetColumnWidth(column, 400);
        std::list<std::wstring> tall = {L"a", L"b", L"two\nlines"};
        std::list<std::wstring> flat = {L"a", L"b", L"c"};
        side.list->AddItemEx(flat);
        side.list->AddItemEx(tall);
        QApplication::processEvents();
        EXPECT_GT(side.Table()->rowHeight(1), side.Table()->rowHeight(0));
    }
}

} // namespace

// Rows measured by shape against the plain measuring after a column is
// hidden or shown, the grid switched, and in tables wider than the shortcut
// once handled: every row as tall in both, after every step.
TEST(ListBoxRowLayoutDifferential, HiddenColumnsGridAndWideTables)
{
    using Change = std::function<void(Side&)>;
    const auto hide = [](int column, bool hidden) {
        return Change([column, hidden](Side& side) { side.Table()->setColumnHidden(column, hidden); });
    };
    const auto grid = [](bool on) { return Change([on](Side& side) { side.list->SetShowGridlines(on); }); };
    const auto cellFont = [](int row, int column) {
        return Change([row, column](Side& side) {
            QFont font = side.Table()->font();
            font.setPointSize(font.pointSize() + 8);
            side.Table()->item(row, column)->setFont(font);
        });
    };
    const auto text = [](int row, int column, const wchar_t* value) {
        return Change([row, column, value](Side& side) { side.list->SetItemText(row, column, value); });
    };
    // The table measures this many columns of a row, those in view first.
    const auto precision = [](int columns) {
        return Change([columns](Side& side) { side.Table()->verticalHeader()->setResizeContentsPrecision(columns); });
    };
    const auto height = [](int pixels) {
        return Change([pixels](Side& side) { side.Table()->resize(side.Table()->width(), pixels); });
    };
    const auto scroll = [](int value) {
        return Change([value](Side& side) { side.Table()->horizontalScrollBar()->setValue(value); });
    };
    // Someone asks every row's height of the table and of the row header
    // (as a layout would) before the table lays the rows out again.
    const auto asked = [](const Change& change) {
        return Change([change](Side& side) {
            change(side);
            for (int row = 0; row < side.Table()->rowCount(); ++row) {
                side.Table()->sizeHintForRow(row);
                side.Table()->verticalHeader()->sectionSizeHint(row);
            }
        });
    };
    const struct {
        const char* name;
        int columns;
        std::vector<Change> steps;
    } cases[] = {
        {"a tall cell's column hidden, shown again", 2, {hide(1, true), hide(1, false), hide(1, true)}},
        {"a tall cell's column hidden, every row asked for before the layout", 2,
         {asked(hide(1, true)), asked(hide(1, false)), asked(grid(true)), asked(cellFont(1, 1)),
          asked(hide(1, true))}},
        {"the grid switched, every row asked for, then a layout", 2,
         {asked(grid(true)), height(190), asked(grid(false)), height(200)}},
        {"a cell with its own font, its column hidden", 2, {cellFont(1, 1), hide(1, true), hide(1, false)}},
        {"the grid switched on and off", 2, {grid(true), grid(false), grid(true)}},
        {"the grid switched with a column hidden", 3, {hide(1, true), grid(true), hide(1, false), grid(false)}},
        {"a tall text set in a hidden column", 3, {hide(2, true), text(0, 2, L"x\ny"), hide(2, false)}},
        {"70 columns, a tall cell's column hidden", 70, {hide(1, true), grid(true), hide(1, false)}},
        {"200 columns, tall text far right", 200, {text(0, 190, L"x\ny\nz"), hide(190, true), grid(true),
                                                    hide(190, false), text(0, 190, L"flat")}},
        {"40 columns, a few measured, tall text beyond and within them", 40,
         {precision(4), text(2, 30, L"x\ny"), text(3, 3, L"x\ny"), hide(1, true), scroll(3000), precision(0),
          scroll(0), precision(1000)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Side fast = MakeSide(true);
        Side plain = MakeSide(false);
        for (Side* side : {&fast, &plain}) {
            side->list->SetColumnsCount(c.columns);
            for (int row = 0; row < 4; ++row) {
                std::list<std::wstring> texts;
                for (int column = 0; column < std::min(c.columns, 3); ++column)
                    texts.push_back(row == 1 && column == 1 ? L"two\nlines" : L"plain");
                side->list->AddItemEx(texts);
            }
        }
        Settle(fast, plain);
        ASSERT_EQ(Heights(fast), Heights(plain));
        for (size_t step = 0; step < c.steps.size(); ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            c.steps[step](fast);
            c.steps[step](plain);
            Settle(fast, plain);
            EXPECT_EQ(Heights(fast), Heights(plain));
            EXPECT_EQ(Extent(fast), Extent(plain));
            // And as the rows' measuring answers when asked directly.
            for (int row = 0; row < fast.list->Count(); ++row)
                EXPECT_EQ(fast.Table()->sizeHintForRow(row), plain.Table()->sizeHintForRow(row)) << "row " << row;
        }
    }
}
