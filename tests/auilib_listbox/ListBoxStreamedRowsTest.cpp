// Rows added one by one, each scrolled to (a log following its last line),
// keep the heights of the rows before them and measure the new ones alone.
// Played against the same list given a read after every step, which hands
// the rows back to Qt's measuring of them all: random runs of adds and scrolls, broken now and
// then by whatever else may change a row's height or the view (texts,
// deletions, fonts, widths, rows resized or hidden by hand, the grid, check
// boxes, wrapping, a second column, events run or not). After every step
// both lists must give every row the same height and the same scroll
// positions, and a click at the same points must land on the same rows.
//
// More seeds by hand: LISTBOX_STREAM_SEEDS=first:count.
#include "ListBoxTestKit.h"

#include <QHeaderView>
#include <QScrollBar>

#include <cstdint>
#include <cstdlib>
#include <list>
#include <sstream>
#include <string>

namespace {

using AUILib::ListBox;

struct Random : SeededRandom {
    explicit Random(std::uint64_t seed) : SeededRandom(seed, 7) {}
};

const wchar_t* const kTexts[] = {L"a", L"plain row", L"", L"two\nlines", L"x\ny\nz", L"\u65e5\u672c",
                                 L"a line of plain text wider than the view, so that a scroll bar shows"};

using Side = DifferentialSide;

Side MakeSide()
{
    Side side;
    side.window->show();
    return side;
}

// The list's shape at the start: its columns, sorted or not.
struct Shape {
    int columns;
    bool sorted;
};

// A row as the list's shape adds it: one text, or one per column.
int AddRow(ListBox& list, Random& random)
{
    const auto text = [&random] { return std::wstring(kTexts[random.Below(7)]); };
    if (list.GetColumnsCount() == 1)
        return list.AddItem(text());
    std::list<std::wstring> texts;
    for (int column = 0; column < list.GetColumnsCount(); ++column)
        texts.push_back(text());
    return list.AddItemEx(texts);
}

// One step, the same on either side. True when the event loop is to run.
bool Step(Side& side, Random& random, std::ostringstream& log)
{
    ListBox& list = *side.list;
    const int rows = list.Count();
    const auto text = [&random] { return std::wstring(kTexts[random.Below(7)]); };
    const int kind = random.Below(40);
    if (kind < 24) {
        // The case the shortcut is for: most steps add and follow.
        const int count = 1 + random.Below(3);
        log << "add " << count << " and follow; ";
        for (int i = 0; i < count; ++i) {
            const int row = AddRow(list, random);
            EXPECT_TRUE(list.EnsureVisible(row));
        }
        return false;
    }
    switch (kind) {
    case 24:
        if (rows > 0) {
            const int row = random.Below(rows);
            log << "follow " << row << "; ";
            list.EnsureVisible(row);
        }
        break;
    case 25:
        log << "add without following; ";
        list.AddItem(text());
        break;
    case 26:
        if (rows > 0) {
            const int row = random.Below(rows);
            log << "text of " << row << "; ";
            list.SetItemText(row, 0, text());
        }
        break;
    case 27:
        if (rows > 0) {
            const int row = random.Below(rows);
            log << "delete " << row << "; ";
            list.DeleteItem(row);
        }
        break;
    case 28: {
        QFont font = side.Table()->font();
        font.setPointSize(6 + random.Below(14));
        log << "font " << font.pointSize() << "; ";
        side.Table()->setFont(font);
        break;
    }
    case 29: {
        // Resized through the control's window: where the rows' offset
        // lands after the table is resized directly depends, in this pair
        // of windows, on which window was made first, whichever path the
        // rows took; the list's own width change is played instead.
        const int width = 60 + random.Below(400);
        log << "window width " << width << "; ";
        list.SetColumnWidth(0, width);
        break;
    }
    case 30:
        if (rows > 0) {
            const int row = random.Below(rows);
            const int height = 5 + random.Below(60);
            log << "row " << row << " resized to " << height << "; ";
            side.Table()->verticalHeader()->resizeSection(row, height);
        }
        break;
    case 31:
        if (rows > 0) {
            const int row = random.Below(rows);
            const bool hide = random.Below(2) == 0;
            log << (hide ? "hide row " : "show row ") << row << "; ";
            side.Table()->setRowHidden(row, hide);
        }
        break;
    case 32: {
        const bool on = random.Below(2) == 0;
        log << "grid " << on << "; ";
        list.SetShowGridlines(on);
        break;
    }
    case 33: {
        const bool on = random.Below(2) == 0;
        log << "checks " << on << "; ";
        list.SetCheckMode(on ? ListBox::CheckProgram : ListBox::CheckNone);
        break;
    }
    case 34: {
        const bool on = random.Below(4) == 0;
        log << "wrap " << on << "; ";
        list.EnableWordWrapText(on);
        break;
    }
    case 35: {
        const int count = 1 + random.Below(4) / 3;
        log << "columns " << count << "; ";
        list.SetColumnsCount(count);
        break;
    }
    case 38: {
        // A sorted list sorted again, by another column or order, or not
        // at all.
        if (!side.Table()->isSortingEnabled()) {
            log << "events; ";
            return true;
        }
        const int column = random.Below(list.GetColumnsCount());
        const int how = random.Below(3);
        log << "sort " << column << " " << how << "; ";
        if (how == 2)
            list.SortingEnable(false);
        else
            list.SortColumn(column, how == 0 ? ListBox::SortAscending : ListBox::SortDescending, true);
        break;
    }
    case 36: {
        QScrollBar* bar = side.Table()->horizontalScrollBar();
        const int value = bar->maximum() > 0 ? random.Below(bar->maximum() + 1) : 0;
        log << "scroll " << value << "; ";
        bar->setValue(value);
        break;
    }
    case 37: {
        const int width = 10 + random.Below(500);
        log << "width " << width << "; ";
        list.SetColumnWidth(0, width);
        break;
    }
    default:
        log << "events; ";
        return true;
    }
    return random.Below(3) == 0;
}

// What a person sees and where a click lands: the rows' heights, both
// scroll bars, and the row under points down the viewport.
std::string View(const Side& side)
{
    AUILib::ListBoxQt* table = side.Table();
    // As the control's own reads find it: laid out as it is now.
    table->SettleGeometry();
    QHeaderView* rows = table->verticalHeader();
    std::ostringstream out;
    out << "rows " << table->rowCount() << " length " << rows->length() << " v "
        << table->verticalScrollBar()->value() << "/" << table->verticalScrollBar()->maximum() << " h "
        << table->horizontalScrollBar()->value() << "/" << table->horizontalScrollBar()->maximum()
        << " offset " << rows->offset() << " heights";
    for (int row = 0; row < table->rowCount(); ++row)
        out << " " << table->rowHeight(row);
    out << " at";
    for (int y = 0; y < table->viewport()->height(); y += 7)
        out << " " << table->indexAt(QPoint(5, y)).row();
    out << " first column";
    for (int row = 0; row < table->rowCount(); ++row)
        out << " " << (table->item(row, 0) ? table->item(row, 0)->text().toStdString() : std::string("-"));
    return out.str();
}

void PlaySeed(std::uint64_t seed, Shape shape = {1, false})
{
    Side streamed = MakeSide();
    Side plain = MakeSide();
    for (Side* side : {&streamed, &plain}) {
        side->list->SetColumnsCount(shape.columns);
        if (shape.sorted)
            side->list->SortColumn(0, ListBox::SortAscending, true);
    }
    QApplication::processEvents();
    std::ostringstream log;
    for (int step = 0; step < 50; ++step) {
        Random forStreamed(seed * 1000 + static_cast<std::uint64_t>(step));
        Random forPlain(seed * 1000 + static_cast<std::uint64_t>(step));
        std::ostringstream ignored;
        const bool events = Step(streamed, forStreamed, log);
        Step(plain, forPlain, ignored);
        // The plain path: a read after every step hands the rows back to
        // Qt's measuring of them all.
        (void)plain.list->IsSortingEnabled();
        if (events) {
            // Once for both sides (one side's run runs the other's waiting
            // layouts as well), until neither has any left.
            for (int pass = 0; pass < 3; ++pass)
                QApplication::processEvents();
        }
        const std::string a = View(streamed);
        const std::string b = View(plain);
        if (a != b) {
            ADD_FAILURE() << "seed " << seed << " (" << shape.columns << " columns" << (shape.sorted ? ", sorted" : "")
                          << ") step " << step << " after: " << log.str() << "\n  streamed " << a
                          << "\n  plain    " << b;
            return;
        }
    }
}

TEST(ListBoxStreamedRows, FollowingEachAddedRowLooksAsWithEveryRowMeasured)
{
    // Each seed costs about thirty times as much under the sanitizers; their
    // build runs the first ten, so that the row stays well inside its
    // time-out on a loaded machine (more by hand, below).
#if defined(__SANITIZE_ADDRESS__)
    const std::uint64_t seeds = 10;
#else
    const std::uint64_t seeds = 30;
#endif
    for (std::uint64_t seed = 1; seed <= seeds; ++seed)
        PlaySeed(seed);
}

// The same in the other shapes a followed list takes: sorted (each row
// goes where the sort puts it), more than one column, both.
TEST(ListBoxStreamedRows, FollowingEachAddedRowInEveryShapeLooksAsWithEveryRowMeasured)
{
#if defined(__SANITIZE_ADDRESS__)
    const std::uint64_t seeds = 3;
#else
    const std::uint64_t seeds = 20;
#endif
    for (const Shape shape : {Shape{1, true}, Shape{3, false}, Shape{3, true}}) {
        for (std::uint64_t seed = 1; seed <= seeds && !::testing::Test::HasFailure(); ++seed)
            PlaySeed(seed, shape);
    }
}

// Once the rows are followed, a row added and scrolled to is the only row
// measured, in every shape: the cost of following a list grows with the
// rows added, not with the rows there are.
TEST(ListBoxStreamedRows, FollowingMeasuresTheNewRowsAloneInEveryShape)
{
    for (const Shape shape : {Shape{1, false}, Shape{1, true}, Shape{3, false}, Shape{3, true}}) {
        SCOPED_TRACE(std::to_string(shape.columns) + (shape.sorted ? " columns, sorted" : " columns"));
        Side side = MakeSide();
        ListBox& list = *side.list;
        list.SetColumnsCount(shape.columns);
        if (shape.sorted)
            list.SortColumn(0, ListBox::SortAscending, true);
        QApplication::processEvents();
        Random random(99);
        for (int row = 0; row < 300; ++row)
            list.EnsureVisible(AddRow(list, random));
        AUILib::PlainRowHeights& heights = side.Table()->RowHeights();
        for (int added = 0; added < 20; ++added) {
            const unsigned before = heights.Asked();
            ASSERT_TRUE(list.EnsureVisible(AddRow(list, random)));
            EXPECT_LE(heights.Asked() - before, 2u) << "row " << added;
        }
        // And the rows are where a measuring of them all puts them.
        const std::string followed = View(side);
        side.list->IsSortingEnabled();
        side.Table()->doItemsLayout();
        EXPECT_EQ(followed, View(side));
    }
}

TEST(ListBoxStreamedRows, SeedsFromEnvironment)
{
    const char* seeds = std::getenv("LISTBOX_STREAM_SEEDS");
    if (!seeds)
        GTEST_SKIP() << "LISTBOX_STREAM_SEEDS=first:count not set";
    unsigned long long first = 0;
    unsigned long long count = 0;
    if (std::sscanf(seeds, "%llu:%llu", &first, &count) != 2)
        GTEST_FAIL() << "LISTBOX_STREAM_SEEDS is first:count";
    for (std::uint64_t seed = first; seed < first + count && !HasFailure(); ++seed) {
        for (const Shape shape : {Shape{1, false}, Shape{1, true}, Shape{3, false}, Shape{3, true}})
            PlaySeed(seed, shape);
    }
}

} // namespace
