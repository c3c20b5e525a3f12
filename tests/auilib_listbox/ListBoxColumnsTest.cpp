// Columns, header labels and sorting: the cells' ordering, sort order
// toggling and pinned rows.
#include "ListBoxTestKit.h"

#include <QHeaderView>
#include <QTest>

namespace {

using AUILib::CustomQTableWidgetItem;
using AUILib::ListBox;

TEST_F(ListBoxTest, SetColumnsCountRebuildsOnlyForANewCount)
{
    Fill({L"a"});
    // Neither a count of 0 nor a count of 1 clears the row Fill added; only 3, a new count,
    // empties the list, and each new column's width then reads -1.
    list->SetColumnsCount(0);
    list->SetColumnsCount(1);
    EXPECT_EQ(list->Count(), 1);
    list->SetColumnsCount(3);
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(list->GetColumnsCount(), 3);
    EXPECT_EQ(list->GetColumnsWidth(), (std::vector<int>{-1, -1, -1}));

    // Columns 0 to 2 can be named, and 3 and -1 are refused; naming one shows the header, and the
    // other columns get "Col n" labels.
    EXPECT_TRUE(list->SetColumnName(1, L"Name"));
    EXPECT_FALSE(list->SetColumnName(3, L"x"));
    EXPECT_FALSE(list->SetColumnName(-1, L"x"));
    EXPECT_FALSE(table()->horizontalHeader()->isHidden());
    QStringList labels;
    for (int c = 0; c < 3; ++c)
        labels << table()->horizontalHeaderItem(c)->text();
    EXPECT_EQ(labels, (QStringList{"Col 0", "Name", "Col 2"}));
}

// Widths are kept as markers: a set width as its pixels, -2 for a column fitted to its contents
// and -1 for the default.
TEST_F(ListBoxTest, ColumnWidthsKeepTheirMarkers)
{
    list->SetColumnsCount(2);
    list->SetColumnWidth(0, 80);
    list->ResizeColumnToContent(1, true);
    EXPECT_EQ(list->GetColumnsWidth(), (std::vector<int>{80, -2}));
    EXPECT_EQ(table()->columnWidth(0), 80);
    EXPECT_TRUE(list->IsSetResizeColumnToContent(1));
    EXPECT_FALSE(list->IsSetResizeColumnToContent(5));
    // Word wrap puts every width back to -1, and fitting a column afterwards turns word wrap off
    // again in both the list and its table.
    list->EnableWordWrapText(true);
    EXPECT_EQ(list->GetColumnsWidth(), (std::vector<int>{-1, -1}));
    list->ResizeColumnToContent(0, true);
    EXPECT_FALSE(list->IsEnableWordWrapText());
    EXPECT_FALSE(table()->wordWrap());
}

TEST_F(ListBoxTest, CellsOrderNumbersByValueAndTextsByCaseRuleOrSortFunction)
{
    AUILib::ListBoxImpl* impl = list->GetImpl();
    // Each cell comes from MakeCell, so it compares by the list's rules; the unique_ptr frees both
    // cells at the end of each case.
    auto cell = [&](const QVariant& value, bool pinned = false) {
        auto* item = impl->MakeCell(QString());
        item->setData(Qt::DisplayRole, value);
        item->SetPinned(pinned);
        return std::unique_ptr<CustomQTableWidgetItem>(item);
    };
    struct Case {
        const char* name;
        QVariant a;
        QVariant b;
        bool caseSensitive;
        bool aPinned;
        bool less;     // a < b
        bool greater;  // b < a
    };
    // Two numbers compare by value, even an int against a double; a number against a string
    // compares as text, so "10" sorts before "2.5". With case on, "B" sorts before "a". A pinned
    // text cell is neither less nor greater than another cell, but a pinned number still compares
    // by value.
    const Case cases[] = {
        {"int/int", 9, 10, true, false, true, false},
        {"int/int equal", 3, 3, true, false, false, false},
        {"double/string", 2.5, QString("10"), true, false, false, true},  // compared as texts
        {"double/double", 2.5, 10.0, true, false, true, false},
        {"int/double", 3, 2.5, true, false, false, true},
        {"case on", QString("a"), QString("B"), true, false, false, true},
        {"case off", QString("a"), QString("B"), false, false, true, false},
        {"case off equal", QString("abc"), QString("ABC"), false, false, false, false},
        {"case on unequal", QString("abc"), QString("ABC"), true, false, false, true},
        {"pinned against text", QString("zzz"), QString("aaa"), true, true, false, false},
        {"pinned number still by value", 1, 2, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // caseSensitive lives in the impl's shared sortRules, so each case sets it before it
        // compares.
        impl->sortRules->caseSensitive = c.caseSensitive;
        const auto a = cell(c.a, c.aPinned);
        const auto b = cell(c.b);
        EXPECT_EQ(*a < *b, c.less);
        EXPECT_EQ(*b < *a, c.greater);
    }
    // Set back to true, which the case-off cases changed.
    impl->sortRules->caseSensitive = true;
}

TEST_F(ListBoxTest, SortColumnTogglesTheOrderAndKeepsPinnedRowsOnTop)
{
    Fill({L"m", L"b", L"pinned", L"z", L"a"});
    // Row 2 is pinned, so every sort leaves it on top.
    list->DisableSortingForRow(2);
    // With no column in the indicator, the first toggle sorts ascending and each later one flips
    // the order.
    table()->horizontalHeader()->setSortIndicator(-1, Qt::DescendingOrder);
    list->SortColumn(0, true);
    EXPECT_EQ(Column0(), (std::list<std::wstring>{L"pinned", L"a", L"b", L"m", L"z"}));
    list->SortColumn(0, true);
    EXPECT_EQ(Column0(), (std::list<std::wstring>{L"pinned", L"z", L"m", L"b", L"a"}));
    list->SortColumn(0, true);
    EXPECT_EQ(Column0(), (std::list<std::wstring>{L"pinned", L"a", L"b", L"m", L"z"}));
    // New rows go below the pinned one whatever their text.
    EXPECT_EQ(list->AddItem(L"0"), 1);
    // The explicit mode sorts descending; the new "0" goes last, below the pinned row.
    list->SortColumn(0, ListBox::SortDescending, true);
    EXPECT_EQ(Column0(), (std::list<std::wstring>{L"pinned", L"z", L"m", L"b", L"a", L"0"}));
}

// Qt resorts a row whose cell in the sort column changes, by a check too; its
// search of the column must not stop at the pinned rows, which order
// neither before nor after a text.
TEST_F(ListBoxTest, ACheckedRowStaysInOrderBelowThePinnedRows)
{
    const struct {
        bool descending;
        int pins;  // rows pinned (the first texts)
        std::list<std::wstring> sorted;
    } cases[] = {
        {true, 2, {L"p0", L"p1", L"z", L"m", L"b", L"a"}},
        {false, 2, {L"p0", L"p1", L"a", L"b", L"m", L"z"}},
        {true, 1, {L"p0", L"z", L"m", L"b", L"a"}},
        {false, 3, {L"p0", L"p1", L"p2", L"a", L"z"}},
    };
    for (const auto& c : cases) {
        // Every unpinned row gets its turn as the row whose check the key toggles.
        for (int toggled = c.pins; toggled < static_cast<int>(c.sorted.size()); ++toggled) {
            SCOPED_TRACE(testing::Message() << (c.descending ? "descending" : "ascending") << ", " << c.pins
                                            << " pinned, check on row " << toggled);
            // Each round starts from an empty list, so no earlier check or order carries over.
            list->Clear();
            list->SetCheckMode(ListBox::CheckUser);
            for (int pin = 0; pin < c.pins; ++pin)
                list->DisableSortingForRow(list->AddItem(L"p" + std::to_wstring(pin)));
            for (auto text = std::next(c.sorted.begin(), c.pins); text != c.sorted.end(); ++text)
                list->AddItem(*text);
            list->SortColumn(0, c.descending ? ListBox::SortDescending : ListBox::SortAscending, true);
            // ASSERT, because a toggle tells nothing if the order was already wrong.
            ASSERT_EQ(Column0(), c.sorted);
            // The user's Space on the current row (SetCheck holds the sort).
            table()->setCurrentCell(toggled, 0);
            // Space on the current row checks it, and Qt then resorts that row within the column.
            QTest::keyClick(table(), Qt::Key_Space);
            EXPECT_EQ(Column0(), c.sorted);
            EXPECT_TRUE(list->GetCheck(toggled));
        }
    }
}

TEST_F(ListBoxTest, EnablingSortingReordersNothingUntilAColumnIsSorted)
{
    // Three rows in unsorted order.
    Fill({L"b", L"a", L"c"});
    // Turning sorting on alone keeps the order, and the next AddItem goes at the end, row 3.
    list->SortingEnable(true);
    EXPECT_TRUE(list->IsSortingEnabled());
    EXPECT_EQ(Column0(), (std::list<std::wstring>{L"b", L"a", L"c"}));
    EXPECT_EQ(list->AddItem(L"0"), 3);
}

TEST_F(ListBoxTest, SortFunctionDecidesItsColumnAndAnEmptyOneKeepsIt)
{
    list->SetColumnsCount(2);
    std::list<std::wstring> r1{L"x", L"bb"}, r2{L"y", L"a"}, r3{L"z", L"ccc"};
    list->AddItemEx(r1);
    list->AddItemEx(r2);
    list->AddItemEx(r3);
    std::vector<std::pair<std::wstring, std::wstring>> calls;
    list->SetColumnSortFunc(1, [&](std::wstring a, AUILib::any, std::wstring b, AUILib::any) {
        calls.emplace_back(a, b);
        return a.size() < b.size();
    });
    // An empty function leaves the length comparer in place: the calls were recorded and the rows
    // sort by the length of column 1 (a, bb, ccc).
    list->SetColumnSortFunc(1, ListBox::SortFunction());
    list->SortColumn(1, ListBox::SortAscending, true);
    EXPECT_FALSE(calls.empty());
    EXPECT_EQ(Column0(), (std::list<std::wstring>{L"y", L"x", L"z"}));
}

TEST_F(ListBoxTest, HeaderPictureAlignKeepsOnlyTheRightAlignment)
{
    list->SetColumnsCount(2);
    list->SetHeaderPictureAlign(0, ListBox::HeaderPictureDefault);
    EXPECT_EQ(list->GetHeaderPictureAlign(0), ListBox::HeaderPictureDefault);
    list->SetHeaderPictureAlign(1, ListBox::HeaderPictureRight);
    EXPECT_EQ(list->GetHeaderPictureAlign(1), ListBox::HeaderPictureRight);
    // Header items come with the labels.
    list->SetHeaderTooltip(1, L"tip");
    EXPECT_EQ(table()->horizontalHeaderItem(1), nullptr);
    // The label makes the header item, so the tooltip set after it sticks.
    list->SetColumnName(1, L"Size");
    list->SetHeaderTooltip(1, L"tip");
    ASSERT_NE(table()->horizontalHeaderItem(1), nullptr);
    EXPECT_EQ(table()->horizontalHeaderItem(1)->toolTip(), "tip");
}

} // namespace

// Where the header's picture is drawn: after the column's name when aligned
// right, before it otherwise (the style's own placement).
TEST_F(ListBoxTest, HeaderPictureRightIsDrawnAfterTheName)
{
    list->SetColumnsCount(2);
    const QColor marker(230, 20, 200);
    for (int column = 0; column < 2; ++column) {
        list->SetColumnName(column, L"Name");
        // A solid 12-pixel picture in a colour nothing else in the header uses, so it can be found
        // by its pixels.
        const QByteArray png = PicturePng(12, marker);
        list->AddPictureToHeader(column, Bytes(png), png.size(), AUILib::ImagePNG, 12, AUILib::BitmapDefault);
    }
    list->SetHeaderPictureAlign(1, ListBox::HeaderPictureRight);
    QHeaderView* header = table()->horizontalHeader();
    // Sections of 160 pixels are wide enough for both the name and the picture.
    header->resizeSection(0, 160);
    header->resizeSection(1, 160);
    // Lets the header lay itself out before it is grabbed.
    QApplication::processEvents();
    const QImage shot = header->grab().toImage();
    const int nameWidth = header->fontMetrics().horizontalAdvance(QStringLiteral("Name"));

    // The leftmost marker pixel of a section, relative to its start.
    auto markerAt = [&](int section) {
        // Scans the section column by column from its left edge, so the first pixel found is the
        // picture's leftmost.
        const int start = header->sectionViewportPosition(section);
        for (int x = start; x < start + header->sectionSize(section); ++x)
            for (int y = 0; y < shot.height(); ++y)
                if (shot.pixelColor(x, y) == marker)
                    return x - start;
        // -1 when the picture was not drawn in this section; the ASSERTs below stop there.
        return -1;
    };
    const int plain = markerAt(0);
    const int right = markerAt(1);
    ASSERT_GE(plain, 0);
    ASSERT_GE(right, 0);
    // The default picture starts within the name's width, and the right-aligned one starts past
    // it.
    EXPECT_LT(plain, nameWidth);
    EXPECT_GT(right, nameWidth);
}
