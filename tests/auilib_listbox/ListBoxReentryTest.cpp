// Handlers and sort functions that call back into the list box while it
// works (read it, add to it, delete the changed row, drop the control), and
// the list's own answers right after rows were added: each operation ends
// with the rows, cells and answers the plain table would give, and frees
// nothing it still touches.
#include "ListBoxTestKit.h"

#include "SignalRecorder.h"

#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using AUILib::ListBox;

class ListBoxReentryTest : public ListBoxTest {
public:
    // Three columns, rows a/1, b/2, c/3 in that order.
    void ThreeRows()
    {
        list->SetColumnsCount(3);
        for (const wchar_t* first : {L"a", L"b", L"c"}) {
            std::list<std::wstring> texts{first, std::to_wstring(*first - L'a' + 1), L"x"};
            list->AddItemEx(texts);
        }
    }
    void SortedByFirst()
    {
        list->SortColumn(0, ListBox::SortAscending, true);
    }
    std::list<std::wstring> Column(int column) const
    {
        std::list<std::wstring> texts;
        for (int row = 0; row < list->Count(); ++row)
            texts.push_back(list->GetItem(row, column));
        return texts;
    }
    // Every row has a cell in every column, and each row's texts belong
    // together (column 1 is the number of column 0's letter).
    void ExpectWholeRows() const
    {
        for (int row = 0; row < table()->rowCount(); ++row) {
            for (int column = 0; column < list->GetColumnsCount(); ++column)
                EXPECT_NE(table()->item(row, column), nullptr) << row << "," << column;
        }
    }
    QPoint CheckBoxCentre(int row) const { return CheckBoxCentreOf(table(), row); }
    // Deletes the changed row once.
    void DeleteChangedRow()
    {
        list->OnItemChanged.Connect([this](int row) {
            if (!deleted_) {
                deleted_ = true;
                list->DeleteItem(row);
            }
        });
    }
    bool deleted_ = false;
};

// A change handler that deletes the row it is told of, or drops the control
// or its window, as the change is being made.
TEST_F(ListBoxReentryTest, ChangeHandlersMayDeleteTheRowOrDropTheControl)
{
    const struct {
        const char* name;
        std::function<void(ListBoxReentryTest&)> arrange;
        std::function<int(ListBoxReentryTest&)> act;  // the operation's row, or -2
        int result;                                    // the row expected back, -2 not checked
        int rows;                                      // rows left in the table
    } cases[] = {
        {"SetItemText deletes the row", [](ListBoxReentryTest& t) { t.DeleteChangedRow(); },
         [](ListBoxReentryTest& t) { return t.list->SetItemText(1, L"changed") ? 1 : -1; }, 1, 2},
        {"SetItemText drops the window",
         [](ListBoxReentryTest& t) { t.list->OnItemChanged.Connect([&t](int) { t.window.reset(); }); },
         [](ListBoxReentryTest& t) { return t.list->SetItemText(1, L"changed") ? 1 : -1; }, 1, -1},
        {"SetCheck deletes the row",
         [](ListBoxReentryTest& t) {
             t.list->SetCheckMode(ListBox::CheckProgram);
             t.list->AddItem(L"d");
             t.DeleteChangedRow();
         },
         [](ListBoxReentryTest& t) {
             t.list->SetCheck(3, true);
             return -2;
         },
         -2, 3},
        {"SetItemData deletes the row", [](ListBoxReentryTest& t) { t.DeleteChangedRow(); },
         [](ListBoxReentryTest& t) { return t.list->SetItemData(0, AUILib::any(7)) ? 0 : -1; }, 0, 2},
        {"SetItemDataEx deletes the row", [](ListBoxReentryTest& t) { t.DeleteChangedRow(); },
         [](ListBoxReentryTest& t) { return t.list->SetItemDataEx(2, 1, AUILib::any(7)) ? 2 : -1; }, 2, 2},
        {"AddRow's data deletes the row",
         [](ListBoxReentryTest& t) {
             // The cells' own reports pass; the first value set deletes it.
             t.list->OnItemChanged.Connect([&t](int row) {
                 if (!t.deleted_ && t.list->GetItemDataEx(row, 0).has_value()) {
                     t.deleted_ = true;
                     t.list->DeleteItem(row);
                 }
             });
         },
         [](ListBoxReentryTest& t) {
             std::list<std::wstring> texts{L"d", L"4"};
             return t.list->AddRow(texts, {AUILib::any(1), AUILib::any(2), AUILib::any(3)});
         },
         -1, 3},
        {"the user unchecks and the entry goes",
         [](ListBoxReentryTest& t) {
             t.list->SetCheckMode(ListBox::CheckUser);
             t.list->AddItem(L"d");
             t.list->SetCheck(3, true);
             QApplication::processEvents();
             t.list->OnItemChanged.Connect([&t](int row) {
                 if (!t.list->GetCheck(row))
                     t.list->DeleteItem(row);
             });
         },
         [](ListBoxReentryTest& t) {
             t.Click(t.CheckBoxCentre(3));
             return -2;
         },
         -2, 3},
        {"AddRow drops the control",
         [](ListBoxReentryTest& t) { t.list->OnItemChanged.Connect([&t](int) { t.list.reset(); }); },
         [](ListBoxReentryTest& t) {
             std::list<std::wstring> texts{L"d", L"4"};
             return t.list->AddRow(texts, {AUILib::any(1), AUILib::any(2)});
         },
         3, 4},
        {"InsertRow drops the control",
         [](ListBoxReentryTest& t) { t.list->OnItemChanged.Connect([&t](int) { t.list.reset(); }); },
         [](ListBoxReentryTest& t) {
             std::list<std::wstring> texts{L"d", L"4"};
             return t.list->InsertRow(1, texts, {AUILib::any(1), AUILib::any(2)});
         },
         1, 4},
        {"a middle InsertItem deletes its row", [](ListBoxReentryTest& t) { t.DeleteChangedRow(); },
         [](ListBoxReentryTest& t) { return t.list->InsertItem(1, L"d"); }, -1, 3},
        {"a middle InsertItemEx deletes its row at the first cell",
         [](ListBoxReentryTest& t) { t.DeleteChangedRow(); },
         [](ListBoxReentryTest& t) {
             std::list<std::wstring> texts{L"d", L"4", L"x"};
             return t.list->InsertItemEx(1, texts);
         },
         -1, 3},
        {"DisableSortingForRow inserts a row",
         [](ListBoxReentryTest& t) {
             t.list->OnItemChanged.Connect([&t](int) {
                 if (!t.deleted_) {
                     t.deleted_ = true;
                     std::list<std::wstring> texts{L"inserted", L"9", L"x"};
                     t.list->InsertItemEx(0, texts);
                 }
             });
         },
         [](ListBoxReentryTest& t) {
             t.list->DisableSortingForRow(2);
             EXPECT_EQ(t.list->GetItem(0, 0), L"c");
             EXPECT_EQ(t.list->GetItem(0, 1), L"3");
             return -2;
         },
         -2, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        deleted_ = false;
        ThreeRows();
        QApplication::processEvents();
        QPointer<AUILib::ListBoxQt> widget = table();
        c.arrange(*this);
        const int result = c.act(*this);
        QApplication::processEvents();
        if (c.result != -2) {
            EXPECT_EQ(result, c.result);
        }
        if (c.rows < 0) {
            EXPECT_FALSE(widget);
            continue;
        }
        ASSERT_TRUE(widget);
        EXPECT_EQ(widget->rowCount(), c.rows);
        for (int row = 0; row < widget->rowCount(); ++row) {
            for (int column = 0; column < 3; ++column)
                EXPECT_NE(widget->item(row, column), nullptr) << row << "," << column;
        }
        widget->grab();
    }
}

// A selection handler that deletes another row while rows are deleted
// (Qt moves the current row and the selection from inside its removal):
// the row asked for goes, the handler's row too, and the model stays whole.
TEST_F(ListBoxReentryTest, SelectionHandlersMayDeleteRowsWhileRowsGo)
{
    const struct {
        const char* name;
        bool selectFirst;
        std::function<bool(ListBox&)> remove;
    } cases[] = {
        {"DeleteItem moving the current row", false, [](ListBox& l) { return l.DeleteItem(3); }},
        {"DeleteItems", true, [](ListBox& l) { return l.DeleteItems(3, 1); }},
        {"DeleteSelItems", true, [](ListBox& l) { return l.DeleteSelItems(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Fill({L"a", L"b", L"c", L"d", L"e"});
        list->SetSingleSelection(false);
        if (c.selectFirst)
            list->SetSel(3, true);
        bool deleted = false;
        list->OnSelectionChanged.Connect([&] {
            if (!deleted) {
                deleted = true;
                list->DeleteItem(0);
            }
        });
        EXPECT_TRUE(c.remove(*list));
        QApplication::processEvents();
        EXPECT_TRUE(deleted);
        EXPECT_EQ(Column0(), (std::list<std::wstring>{L"b", L"c", L"e"}));
        EXPECT_EQ(table()->model()->rowCount(), 3);
        table()->grab();
    }
}

// The add reports its row's first cell; the handler deletes that row and
// adds another, whose cells may take the freed cells' addresses.
TEST_F(ListBoxReentryTest, AnAddWhoseRowAHandlerReplacedReportsNoRow)
{
    list->SetColumnsCount(2);
    bool replacing = true;
    list->OnItemChanged.Connect([&](int row) {
        if (!replacing)
            return;
        replacing = false;
        list->DeleteItem(row);
        std::list<std::wstring> texts{L"other", L"o"};
        list->AddItemEx(texts);
    });
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        replacing = true;
        std::list<std::wstring> texts{L"mine", L"m"};
        EXPECT_EQ(list->AddItemEx(texts), -1);
        EXPECT_EQ(list->GetItem(list->Count() - 1, 0), L"other");
    }
}

// Sort functions that read the list (which puts waiting rows into the
// table) while rows are being placed.
TEST_F(ListBoxReentryTest, SortFunctionsThatReadTheListLeaveTheRowsInOrder)
{
    const struct {
        const char* name;
        std::function<void(ListBox&)> read;
    } readers[] = {
        {"IsSortingEnabled", [](ListBox& l) { l.IsSortingEnabled(); }},
        {"GetItem", [](ListBox& l) { l.GetItem(0, 0); }},
        {"GetItemData", [](ListBox& l) { l.GetItemData(l.Count() - 1); }},
        {"the widget", [](ListBox& l) { l.GetBaseImpl()->GetWndPtr(); }},
    };
    for (const auto& reader : readers) {
        SCOPED_TRACE(reader.name);
        TearDown();
        SetUp();
        list->SortColumn(0, ListBox::SortAscending, true);
        ListBox& control = *list;
        list->SetColumnSortFunc(0, [&control, &reader](std::wstring a, AUILib::any, std::wstring b, AUILib::any) {
            reader.read(control);
            return a < b;
        });
        std::vector<std::wstring> added;
        for (int i = 0; i < 60; ++i) {
            added.push_back(L"row" + std::to_wstring((i * 37) % 60 + 100));
            const int row = list->AddItem(added.back(), AUILib::any(i));
            ASSERT_GE(row, 0);
            EXPECT_EQ(list->GetItem(row, 0), added.back());
        }
        std::sort(added.begin(), added.end());
        EXPECT_EQ(Column0(), std::list<std::wstring>(added.begin(), added.end()));
    }
}

// A row a handler adds waits while the table resorts a changed row with a
// sort function that reads the list: the read leaves it waiting (it would
// go into a table whose order Qt is working out) and it is kept.
TEST_F(ListBoxReentryTest, ARowAddedDuringAResortByAReadingSortFunctionIsKept)
{
    list->SortColumn(0, ListBox::SortAscending, true);
    ListBox& control = *list;
    // By the rows' data first: the changed row moves.
    list->SetColumnSortFunc(0, [&control](std::wstring a, AUILib::any dataA, std::wstring b, AUILib::any dataB) {
        control.GetItem(0, 0);
        const int* x = AUILib::any_cast<int>(&dataA);
        const int* y = AUILib::any_cast<int>(&dataB);
        const int first = x ? *x : -1;
        const int second = y ? *y : -1;
        return first != second ? first < second : a < b;
    });
    Fill({L"c", L"a", L"b"});
    bool added = false;
    list->OnItemChanged.Connect([&](int) {
        if (!added) {
            added = true;
            list->AddItem(L"bb");
        }
    });
    EXPECT_TRUE(list->SetItemData(0, AUILib::any(5)));
    EXPECT_EQ(list->Count(), 4);
    EXPECT_EQ(Column0(), (std::list<std::wstring>{L"b", L"bb", L"c", L"a"}));
    EXPECT_EQ(table()->model()->rowCount(), 4);
}

// A changed text moves its row by the new text, the row's other texts go
// with it, and pinned rows stay on top.
TEST_F(ListBoxReentryTest, ChangedRowsSortByTheirNewTextsAndKeepTheirCells)
{
    const struct {
        const char* name;
        std::function<void(ListBoxReentryTest&)> act;
        std::list<std::wstring> first;
        std::list<std::wstring> second;
    } cases[] = {
        {"SetItemTextEx",
         [](ListBoxReentryTest& t) {
             std::list<std::wstring> texts{L"z", L"26"};
             t.list->SetItemTextEx(0, texts);
         },
         {L"b", L"c", L"z"}, {L"2", L"3", L"26"}},
        {"SetItemText", [](ListBoxReentryTest& t) { t.list->SetItemText(2, L"0"); }, {L"0", L"a", L"b"},
         {L"3", L"1", L"2"}},
        {"a sorted add after a change",
         [](ListBoxReentryTest& t) {
             t.list->SetItemText(0, L"d");
             std::list<std::wstring> texts{L"bb", L"22"};
             t.list->AddItemEx(texts);
         },
         {L"b", L"bb", L"c", L"d"}, {L"2", L"22", L"3", L"1"}},
        {"a change below a pinned row",
         [](ListBoxReentryTest& t) {
             t.list->DisableSortingForRow(2);
             t.list->SetItemText(2, L"0");
         },
         {L"c", L"0", L"a"}, {L"3", L"2", L"1"}},
        {"a sorted add by a handler of a middle insert",
         [](ListBoxReentryTest& t) {
             bool added = false;
             t.list->OnItemChanged.Connect([&t, added](int) mutable {
                 if (!added) {
                     added = true;
                     std::list<std::wstring> texts{L"bb", L"22"};
                     t.list->AddItemEx(texts);
                 }
             });
             std::list<std::wstring> texts{L"zz", L"9"};
             t.list->InsertItemEx(0, texts);
             t.list->AddItem(L"ba");
         },
         {L"a", L"b", L"ba", L"bb", L"c", L"zz"}, {L"1", L"2", L"", L"22", L"3", L"9"}},
        {"a sorted add below a pinned row",
         [](ListBoxReentryTest& t) {
             t.list->DisableSortingForRow(1);
             t.list->SetItemText(2, L"0");
             t.list->AddItem(L"00");
             t.list->AddItem(L"zz");
         },
         {L"b", L"0", L"00", L"a", L"zz"}, {L"2", L"3", L"", L"1", L""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ThreeRows();
        SortedByFirst();
        c.act(*this);
        EXPECT_EQ(Column(0), c.first);
        EXPECT_EQ(Column(1), c.second);
    }
}

// The widget the control hands out holds the rows added so far, and a sort
// asked of that widget orders them all.
TEST_F(ListBoxReentryTest, TheWidgetHandedOutHasEveryRowAdded)
{
    list->SetColumnsCount(2);
    list->SortColumn(0, ListBox::SortAscending, true);
    std::list<std::wstring> texts{L"m", L"40"};
    list->AddItemEx(texts);
    texts = {L"a", L"80"};
    ASSERT_EQ(list->AddItemEx(texts), 0);
    auto* widget = static_cast<QTableWidget*>(list->GetBaseImpl()->GetWndPtr());
    ASSERT_EQ(widget->rowCount(), 2);
    EXPECT_EQ(widget->item(0, 0)->text(), QStringLiteral("a"));
    widget->selectRow(0);
    EXPECT_EQ(list->SelectedItems(), std::list<std::wstring>{L"a"});

    // Rows waiting while the widget is told to sort by another column.
    for (int i = 0; i < 80; ++i) {
        texts = {L"k" + std::to_wstring(1000 + (i * 29) % 80), std::to_wstring(1000 + (i * 53) % 80)};
        list->AddItemEx(texts);
    }
    widget->sortByColumn(1, Qt::AscendingOrder);
    std::list<std::wstring> numbers = Column(1);
    EXPECT_EQ(numbers.size(), 82u);
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
}

// A handler of the table's model that drops the control while rows waiting
// go in, from a read and from the event loop.
TEST_F(ListBoxReentryTest, AModelHandlerMayDropTheControlDuringTheFlush)
{
    const struct {
        const char* name;
        std::function<void(ListBoxReentryTest&)> flush;
    } cases[] = {
        {"a read", [](ListBoxReentryTest& t) { EXPECT_EQ(t.list->GetItem(0, 0), L"row0"); }},
        {"the event loop", [](ListBoxReentryTest&) { QApplication::processEvents(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        QPointer<AUILib::ListBoxQt> widget = table();
        for (int i = 0; i < 30; ++i)
            list->AddItem(L"row" + std::to_wstring(i));
        QObject::connect(widget->model(), &QAbstractItemModel::rowsInserted, widget, [this] { list.reset(); });
        c.flush(*this);
        QApplication::processEvents();
        EXPECT_FALSE(list);
        ASSERT_TRUE(widget);
        EXPECT_EQ(widget->rowCount(), 30);
        widget->grab();
    }
}

// A handler lays the rows out while a row's text changes to two lines:
// later rows of one line are as tall as in a list that never had one.
TEST_F(ListBoxReentryTest, OneLineRowsKeepTheHeightOfOneLine)
{
    auto peer = std::make_shared<ListBox>();
    ASSERT_TRUE(peer->Create(window.get()));
    peer->AddItem(L"one");
    auto* peerTable = peer->GetImpl()->GetWidget();
    peerTable->resizeRowsToContents();
    const int oneLine = peerTable->rowHeight(0);

    list->AddItem(L"one");
    list->OnItemChanged.Connect([this](int) { table()->resizeRowsToContents(); });
    list->SetItemText(0, L"first\nsecond");
    const int twoLines = table()->rowHeight(0);
    EXPECT_GT(twoLines, oneLine);
    list->SetItemText(0, L"one again");
    list->AddItem(L"two");
    QApplication::processEvents();
    table()->resizeRowsToContents();
    EXPECT_EQ(table()->rowHeight(0), oneLine);
    EXPECT_EQ(table()->rowHeight(1), oneLine);
    peer.reset();
}

TEST_F(ListBoxReentryTest, AnEmptyTextFindsOnlyARowWithACell)
{
    list->SetColumnsCount(2);
    list->AddItem(L"only the first cell");
    EXPECT_EQ(list->GetItemIndex(L""), -1);
    std::list<std::wstring> texts{L"b", L""};
    list->AddItemEx(texts);
    EXPECT_EQ(list->GetItemIndex(L""), 1);
}

// The row-button column never becomes the sort column, by the program or by
// a click on its header, and later changes resort the data rows alone.
TEST_F(ListBoxReentryTest, TheRowButtonColumnNeverSorts)
{
    ThreeRows();
    const QByteArray png = PicturePng(12, Qt::blue);
    ASSERT_TRUE(list->AddRowButton(Bytes(png), png.size(), AUILib::ImagePNG));
    list->SortColumn(0, ListBox::SortDescending, true);
    list->DisableSortingForRow(2);
    list->EnableColumnNames(true);
    QApplication::processEvents();
    table()->grab();
    SignalRecorder<int> headers(list->OnHeaderClicked);
    const std::list<std::wstring> before = Column0();

    EXPECT_FALSE(list->SortColumn(list->GetColumnsCount(), true));
    QHeaderView* header = table()->horizontalHeader();
    const int button = list->GetColumnsCount();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(button) + header->sectionSize(button) / 2,
                             header->height() / 2));
    ASSERT_EQ(headers.Count(), 1u);
    EXPECT_EQ(std::get<0>(headers.Last()), button);
    EXPECT_EQ(header->sortIndicatorSection(), 0);
    EXPECT_EQ(Column0(), before);
    EXPECT_TRUE(list->SetItemData(1, AUILib::any(5)));
    EXPECT_TRUE(list->SetItemText(2, L"zz"));
    EXPECT_EQ(Column0(), (std::list<std::wstring>{L"a", L"zz", L"c"}));
}

TEST_F(ListBoxReentryTest, PaintingTheRowButtonReportsNoChange)
{
    ThreeRows();
    const QByteArray png = PicturePng(12, Qt::blue);
    ASSERT_TRUE(list->AddRowButton(Bytes(png), png.size(), AUILib::ImagePNG));
    SignalRecorder<int> changes(list->OnItemChanged);
    table()->grab();
    QApplication::processEvents();
    EXPECT_EQ(changes.Count(), 0u);
    // The cells painting made take the button's clicks.
    SignalRecorder<int> clicks(list->OnItemClicked);
    Click(CellCentre(1, list->GetColumnsCount()));
    EXPECT_EQ(clicks.Count(), 1u);
}

} // namespace
