// Selection notifications, check boxes and check mode 3, focus, and handlers
// that drop the control they belong to.
#include "ListBoxTestKit.h"

#include "SignalRecorder.h"

#include <QFocusEvent>
#include <QItemSelectionModel>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using AUILib::ListBox;

// Each click reports every row that enters or leaves the selection, and each row report is
// followed by its own "changed". The second click therefore gives "row 1" for row 1 leaving, then
// "row 2" for row 2 entering, and a "changed" after each.
TEST_F(ListBoxTest, SelectingRowOneThenTwoReportsEachRowThenTheChange)
{
    Fill({L"a", L"b", L"c"});
    std::vector<std::string> order;
    list->OnRowSelectionChanged.Connect([&](int row) { order.push_back("row " + std::to_string(row)); });
    list->OnSelectionChanged.Connect([&] { order.push_back("changed"); });
    ClickRow(1);
    ClickRow(2);
    EXPECT_EQ(order, (std::vector<std::string>{"row 1", "changed", "row 1", "changed", "row 2", "changed"}));
    EXPECT_EQ(list->SelectedItemsIndexes(), std::list<int>{2});
    EXPECT_EQ(list->SelectedItems(), std::list<std::wstring>{L"c"});
}

// The reports of one click or key reach the handlers after Qt is done with
// the event: a handler of the first may move or delete rows before the next
// is delivered, which then names the row its subject has by then, or is not
// delivered when that row went.
TEST_F(ListBoxTest, EachDeferredSelectionReportNamesItsRowWhereItIsWhenDelivered)
{
    // Row 2 is selected first, so selecting row 5 yields two reports: row 2 leaving, then row 5
    // entering. Deleting row 0 in the first handler means row 5's report arrives as "4 r5".
    // Inserting at row 0 means it arrives as "6 r5". Deleting row 5 drops its report altogether.
    const struct {
        const char* name;
        bool key;  // Down from row 4 instead of a click on row 5
        std::function<void(ListBox&)> firstHandler;
        std::vector<std::string> reports;  // row and the text found there
    } cases[] = {
        {"a click, the first handler deletes row 0", false, [](ListBox& l) { l.DeleteItem(0); },
         {"2 r2", "4 r5"}},
        {"Down, the first handler deletes row 0", true, [](ListBox& l) { l.DeleteItem(0); }, {"2 r2", "4 r5"}},
        {"a click, the first handler inserts at row 0", false, [](ListBox& l) { l.InsertItem(0, L"new"); },
         {"2 r2", "6 r5"}},
        {"Down, the first handler inserts at row 0", true, [](ListBox& l) { l.InsertItem(0, L"new"); },
         {"2 r2", "6 r5"}},
        {"the first handler deletes the row being selected", false, [](ListBox& l) { l.DeleteItem(5); }, {"2 r2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from eight fresh rows r0..r7. That way an earlier case's delete or
        // insert cannot shift the rows this case expects.
        list->Clear();
        for (int row = 0; row < 8; ++row)
            list->AddItem(L"r" + std::to_wstring(row));
        // This gives the row that is left when row 5 is chosen, and so the first of the two
        // reports.
        list->SetSel(2, true);
        if (c.key)
            table()->selectionModel()->setCurrentIndex(table()->model()->index(4, 0), QItemSelectionModel::NoUpdate);
        std::vector<std::string> reports;
        int calls = 0;
        // The handler reads the text at the row it is told at delivery, which shows whether the
        // row number followed its subject. The calls counter runs the case's action on the first
        // report only.
        const size_t id = list->OnRowSelectionChanged.Connect([&](int row) {
            reports.push_back(std::to_string(row) + " " + QString::fromStdWString(list->GetItem(row)).toStdString());
            if (calls++ == 0)
                c.firstHandler(*list);
        });
        if (c.key) {
            // The current row is 4 and row 2 is selected: Down selects row 5.
            QTest::keyClick(table(), Qt::Key_Down);
        } else {
            ClickRow(5);
        }
        // The reports are delivered here, after Qt has finished with the click or key.
        QApplication::processEvents();
        // The handler captures this iteration's locals by reference, so it must go before they do.
        // Disconnecting also keeps it from reporting into the next case.
        list->OnRowSelectionChanged.Disconnect(id);
        EXPECT_EQ(reports, c.reports);
    }
}

// A pinned row moves to the top as it is: selected rows stay selected and
// no other row becomes so, the current cell and Qt's indexes go with it, no
// selection report is made (nothing entered or left the selection), and a
// later DeleteSelItems deletes the rows the user chose.
TEST_F(ListBoxTest, PinningMovesARowWithItsSelectionCurrentCellAndIndexes)
{
    // Pinning row 5 puts r5 at row 0 and moves r0..r4 down by one, while later rows keep their
    // places. So with row 3 selected, r3 ends at row 4. With rows 5 and 7 selected and row 7
    // pinned, r5 ends at row 6.
    const struct {
        const char* name;
        bool single;
        bool sorted;
        std::vector<int> selected;  // rows of r0..r9; the last one is current
        int pinned;
        std::list<int> selectedAfter;
        std::list<std::wstring> left;  // after DeleteSelItems
        bool foreignRow = false;       // a last row "x" made through the widget
    } cases[] = {
        {"the selected row", true, false, {5}, 5, {0}, {L"r0", L"r1", L"r2", L"r3", L"r4", L"r6", L"r7", L"r8", L"r9"}},
        {"the selected row, sorted", true, true, {5}, 5, {0},
         {L"r0", L"r1", L"r2", L"r3", L"r4", L"r6", L"r7", L"r8", L"r9"}},
        {"another row than the selected one", true, false, {3}, 5, {4},
         {L"r5", L"r0", L"r1", L"r2", L"r4", L"r6", L"r7", L"r8", L"r9"}},
        {"one of two selected rows", false, false, {5, 7}, 5, {0, 7},
         {L"r0", L"r1", L"r2", L"r3", L"r4", L"r6", L"r8", L"r9"}},
        {"the second of two selected rows", false, true, {5, 7}, 7, {0, 6},
         {L"r0", L"r1", L"r2", L"r3", L"r4", L"r6", L"r8", L"r9"}},
        // The rows cannot be ranked: the row's cells go to a new row.
        {"the selected row beside a row made elsewhere", false, false, {5, 7}, 5, {0, 7},
         {L"r0", L"r1", L"r2", L"r3", L"r4", L"r6", L"r8", L"r9", L"x"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        list->Clear();
        // Each case sets the selection mode and sorting again, because the previous case may have
        // left them otherwise.
        list->SetSingleSelection(c.single);
        if (c.sorted)
            list->SortColumn(0, ListBox::SortAscending, true);
        else
            list->SortingEnable(false);
        for (int row = 0; row < 10; ++row)
            list->AddItem(L"r" + std::to_wstring(row));
        if (c.foreignRow) {
            // This row is made on the QTableWidget directly, not through AddItem, so the control
            // holds nothing of its own for it.
            table()->insertRow(10);
            table()->setItem(10, 0, new QTableWidgetItem(QStringLiteral("x")));
        }
        for (int row : c.selected)
            list->SetSel(row, true);
        // The last selected row becomes current without changing the selection; the test later
        // checks that the current cell keeps its text.
        table()->selectionModel()->setCurrentIndex(table()->model()->index(c.selected.back(), 0),
                                                   QItemSelectionModel::NoUpdate);
        // The texts are kept so the selection can be compared by content after rows have moved.
        // The texts are unique, so equal size plus membership means the same set.
        const std::list<std::wstring> selectedTexts = list->SelectedItems();
        const std::wstring current = list->GetItem(c.selected.back());
        // A persistent index follows its row when the model moves it. It is checked to be at row 0
        // only when no foreign row exists, since then the row is moved rather than rebuilt.
        const QPersistentModelIndex index(table()->model()->index(c.pinned, 0));
        // The recorders are attached only now, so the selections made while setting up are not
        // counted.
        SignalRecorder<int> rowReports(list->OnRowSelectionChanged);
        SignalRecorder<> reports(list->OnSelectionChanged);

        list->DisableSortingForRow(c.pinned);
        EXPECT_EQ(list->GetItem(0), L"r" + std::to_wstring(c.pinned));
        EXPECT_EQ(list->SelectedItemsIndexes(), c.selectedAfter);
        EXPECT_EQ(list->SelectedItems().size(), selectedTexts.size());
        for (const std::wstring& text : list->SelectedItems())
            EXPECT_NE(std::find(selectedTexts.begin(), selectedTexts.end(), text), selectedTexts.end());
        EXPECT_EQ(list->GetItem(table()->currentIndex().row()), current);
        if (!c.foreignRow) {
            EXPECT_EQ(index.row(), 0);
        }
        EXPECT_EQ(rowReports.Count(), 0u);
        EXPECT_EQ(reports.Count(), 0u);

        // DeleteSelItems must remove exactly the rows chosen before the pin, wherever they now
        // are.
        EXPECT_TRUE(list->DeleteSelItems());
        EXPECT_EQ(Column0(), c.left);
    }
}

// A click's reports wait until Qt is done with the click. When the first
// selection handler pins the clicked row, the row's own reports still come,
// naming the row where it is now; each handler is told the row its subject
// has when it runs.
TEST_F(ListBoxTest, AClickWhoseFirstSelectionHandlerPinsTheRowStillReportsIt)
{
    // The eight rows stay in insertion order here, so r5 is at row 5 until it is pinned.
    for (int row = 0; row < 8; ++row)
        list->AddItem(L"r" + std::to_wstring(row));
    list->SetSel(2, true);
    std::vector<std::string> reports;
    const auto said = [&](const char* who, int row) {
        reports.push_back(std::string(who) + " " + std::to_string(row) + " " +
                          QString::fromStdWString(list->GetItem(row)).toStdString());
    };
    bool pinned = false;
    list->OnRowSelectionChanged.Connect([&](int row) {
        said("first", row);
        // std::exchange returns false only on the first call, so only the first report pins row 5;
        // row 5's own later reports do not pin again.
        if (!std::exchange(pinned, true))
            list->DisableSortingForRow(5);
    });
    list->OnRowSelectionChanged.Connect([&](int row) { said("second", row); });
    list->OnItemClicked.Connect([&](int row) { said("clicked", row); });

    ClickRow(5);
    QApplication::processEvents();
    // The first report is about r2 leaving. Its first handler pins row 5, which moves r2 from row
    // 2 to row 3, so the second handler is told 3. Row 5's reports then name row 0, and the click
    // report comes last, also naming row 0.
    EXPECT_EQ(reports, (std::vector<std::string>{"first 2 r2", "second 3 r2", "first 0 r5", "second 0 r5",
                                                 "clicked 0 r5"}));
    EXPECT_EQ(list->SelectedItems(), std::list<std::wstring>{L"r5"});
    EXPECT_EQ(list->SelectedItemsIndexes(), std::list<int>{0});
}

TEST_F(ListBoxTest, ClickingACellReportsItsRowAndEmptySpaceNothing)
{
    Fill({L"a", L"b"});
    SignalRecorder<int> clicked(list->OnItemClicked);
    // The fixture's two rows do not reach this point, so nothing is clicked and nothing is
    // reported.
    Click(QPoint(20, 200));
    EXPECT_EQ(clicked.Count(), 0u);
    ClickRow(1);
    ASSERT_EQ(clicked.Count(), 1u);
    EXPECT_EQ(std::get<0>(clicked.Last()), 1);
}

TEST_F(ListBoxTest, SetSelKeepsOneRowInSingleModeAndAddsRowsInMultiMode)
{
    Fill({L"a", L"b", L"c"});
    // Row 5 does not exist among three rows, so nothing is selected.
    list->SetSel(5, true);
    EXPECT_TRUE(list->SelectedItemsIndexes().empty());
    list->SetSel(0, true);
    list->SetSel(1, true);
    // By default the list selects one row at a time, so selecting row 1 drops row 0.
    EXPECT_EQ(list->SelectedItemsIndexes(), std::list<int>{1});
    list->SetSingleSelection(false);
    list->SetSel(0, true);
    EXPECT_EQ(list->SelectedItemsIndexes(), (std::list<int>{0, 1}));
    list->SetSel(1, false);
    EXPECT_EQ(list->SelectedItemsIndexes(), std::list<int>{0});
}

TEST_F(ListBoxTest, ClearSelIsFramedByBeginAndEndInMultiModeOnly)
{
    Fill({L"a", L"b"});
    SignalRecorder<> begin(list->OnSelectionBegin);
    SignalRecorder<> end(list->OnSelectionEnd);
    list->SetSel(0, true);
    list->ClearSel();
    EXPECT_TRUE(list->SelectedItemsIndexes().empty());
    // In single mode ClearSel raises neither OnSelectionBegin nor OnSelectionEnd; in multi mode it
    // raises one of each.
    EXPECT_EQ(begin.Count(), 0u);
    EXPECT_EQ(end.Count(), 0u);
    list->SetSingleSelection(false);
    list->SetSel(0, true);
    list->ClearSel();
    EXPECT_EQ(begin.Count(), 1u);
    EXPECT_EQ(end.Count(), 1u);
}

TEST_F(ListBoxTest, CtrlAInMultiModeIsFramedOnce)
{
    Fill({L"a", L"b", L"c"});
    list->SetSingleSelection(false);
    // The key click reaches the table's key handling only while it has focus.
    table()->setFocus();
    SignalRecorder<> begin(list->OnSelectionBegin);
    SignalRecorder<> end(list->OnSelectionEnd);
    QTest::keyClick(table(), Qt::Key_A, Qt::ControlModifier);
    // Selecting all three rows is framed by a single begin/end pair, not one pair per row.
    EXPECT_EQ(begin.Count(), 1u);
    EXPECT_EQ(end.Count(), 1u);
    EXPECT_EQ(list->SelectedItemsIndexes(), (std::list<int>{0, 1, 2}));
}

TEST_F(ListBoxTest, CheckBoxesComeOnlyToRowsAddedAfterTheModeIsSet)
{
    Fill({L"before"});
    // Before a check mode is set, SetCheck is ignored and the cell gets no check state at all.
    list->SetCheck(0, true);
    EXPECT_FALSE(list->GetCheck(0));
    EXPECT_FALSE(table()->item(0, 0)->data(Qt::CheckStateRole).isValid());

    struct {
        ListBox::CheckMode mode;
        bool userCheckable;
    } modes[] = {{ListBox::CheckUser, true}, {ListBox::CheckProgram, false}, {ListBox::CheckSelection, false}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        list->SetCheckMode(m.mode);
        const int row = list->AddItem(L"after");
        QTableWidgetItem* cell = table()->item(row, 0);
        EXPECT_EQ(cell->checkState(), Qt::Unchecked);
        EXPECT_EQ(bool(cell->flags() & Qt::ItemIsUserCheckable), m.userCheckable);
        // The row added before any mode was set never gains a check box, whatever mode follows.
        EXPECT_FALSE(table()->item(0, 0)->data(Qt::CheckStateRole).isValid());
    }
}

TEST_F(ListBoxTest, PartlyCheckedRowsCountForGetCheckButNotForCheckedItems)
{
    list->SetCheckMode(ListBox::CheckUser);
    Fill({L"a", L"b", L"c"});
    list->SetCheck(0, true);
    // Set on the table directly, bypassing SetCheck, to give a partly checked state.
    table()->item(1, 0)->setCheckState(Qt::PartiallyChecked);
    EXPECT_TRUE(list->GetCheck(0));
    EXPECT_TRUE(list->GetCheck(1));
    EXPECT_FALSE(list->GetCheck(2));
    // GetCheck treats partly checked as checked, but the checked lists count only fully checked
    // rows.
    EXPECT_EQ(list->CheckedItemsIndexes(), std::list<int>{0});
    EXPECT_EQ(list->CheckedItems(), std::list<std::wstring>{L"a"});
    list->SetCheck(0, false);
    EXPECT_TRUE(list->CheckedItems().empty());
}

TEST_F(ListBoxTest, CheckModeThreeFollowsTheSelectionAfterRowsMoved)
{
    list->SetSingleSelection(false);
    list->SetCheckMode(ListBox::CheckSelection);
    Fill({L"r0", L"r1", L"r2", L"r3", L"r4", L"r5", L"r6"});
    list->SetSel(3, true);
    list->SetSel(4, true);
    // In CheckSelection mode the checked rows mirror the selected ones.
    EXPECT_EQ(list->CheckedItemsIndexes(), (std::list<int>{3, 4}));
    // Deleting row 0 renumbers the selected rows 3 and 4 as 2 and 3.
    EXPECT_TRUE(list->DeleteItem(0));
    EXPECT_EQ(list->SelectedItemsIndexes(), (std::list<int>{2, 3}));

    // Rows reported afterwards are today's rows, not the ones before the
    // delete.
    SignalRecorder<int> rows(list->OnRowSelectionChanged);
    table()->setFocus();
    // Shift+Down adds one row to the selection; the single report names it by today's numbering,
    // 4.
    QTest::keyClick(table(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyRelease(table(), Qt::Key_Shift);
    const std::list<int> selected = list->SelectedItemsIndexes();
    EXPECT_EQ(selected, (std::list<int>{2, 3, 4}));
    EXPECT_EQ(list->CheckedItemsIndexes(), selected);
    ASSERT_EQ(rows.Count(), 1u);
    EXPECT_EQ(std::get<0>(rows.Last()), 4);

    // Deselecting a row in this mode also clears its check.
    list->SetSel(2, false);
    EXPECT_FALSE(list->GetCheck(2));
}

TEST_F(ListBoxTest, FocusInSelectsTheCurrentRowWhenNothingIsSelected)
{
    Fill({L"a", L"b", L"c"});
    // Row 2 becomes current without being selected, and clearSelection makes sure nothing is
    // selected.
    table()->setCurrentCell(2, 0, QItemSelectionModel::NoUpdate);
    table()->clearSelection();
    QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
    // The focus event is sent straight to the table, so the test does not rely on the window
    // manager granting focus.
    QApplication::sendEvent(table(), &focus);
    EXPECT_EQ(list->SelectedItemsIndexes(), std::list<int>{2});
}

TEST_F(ListBoxTest, AHandlerMaySelectAgainWithoutDeadlock)
{
    Fill({L"a", L"b", L"c"});
    int calls = 0;
    list->OnRowSelectionChanged.Connect([&](int) {
        ++calls;
        // Selecting from inside a selection report makes further reports, so calls may exceed one.
        // The end state must be row 2 alone.
        list->SetSel(2, true);
    });
    ClickRow(0);
    EXPECT_EQ(list->SelectedItemsIndexes(), std::list<int>{2});
    EXPECT_GE(calls, 1);
}

TEST_F(ListBoxTest, HandlersMayDropTheirOwnControl)
{
    const struct {
        const char* name;
        std::function<void(ListBoxTest&)> connect;
    } cases[] = {
        {"clicked", [](ListBoxTest& t) { t.list->OnItemClicked.Connect([&t](int) { t.list.reset(); }); }},
        {"row selection", [](ListBoxTest& t) { t.list->OnRowSelectionChanged.Connect([&t](int) { t.list.reset(); }); }},
        {"row selection, the selected row pressed again",
         [](ListBoxTest& t) {
             // Pressed once before: a press on the selection clears it first.
             t.list->SetSel(1, true);
             // Marks the table as having had focus, so the click counts as a repeat press on the
             // selected row, per the comment above.
             t.table()->hadFocus = true;
             t.list->OnRowSelectionChanged.Connect([&t](int) { t.list.reset(); });
         }},
        {"selection begin",
         [](ListBoxTest& t) {
             t.list->SetSingleSelection(false);
             t.list->OnSelectionBegin.Connect([&t] { t.list.reset(); });
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture for each case, since the previous case dropped the control.
        TearDown();
        SetUp();
        Fill({L"a", L"b"});
        // The QPointer becomes null if the table is deleted, which lets the test tell a dropped
        // control from a destroyed table.
        QPointer<AUILib::ListBoxQt> widget = table();
        const QPoint at = CellCentre(1, 0);
        c.connect(*this);
        // The cursor is placed over the cell before the click, as a real click would have it.
        QCursor::setPos(widget->viewport()->mapToGlobal(at));
        QTest::mouseClick(widget->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
        EXPECT_FALSE(list);
        ASSERT_TRUE(widget);
        // The table lives on in its window and still takes the user's input.
        QTest::mouseClick(widget->viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre0(widget, 0));
        // Selecting on a table whose control is gone must still work.
        widget->selectRow(0);
    }
}

TEST(ListBoxUnplaced, AClickHandlerMayDropAListWhoseTableHasNoParent)
{
    // Never placed: the table goes with the control, but only once the
    // table's own click handling has returned.
    auto list = std::make_shared<ListBox>();
    list->AddItem(L"a");
    // A QPointer here, so the check at the end sees whether the table was deleted.
    QPointer<AUILib::ListBoxQt> table = list->GetImpl()->GetWidget();
    table->resize(200, 100);
    table->show();
    QApplication::processEvents();
    bool dropped = false;
    list->OnItemClicked.Connect([&](int) {
        list.reset();
        dropped = true;
    });
    const QPoint at = CellCentre0(table, 0);
    QCursor::setPos(table->viewport()->mapToGlobal(at));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // The handler has run and dropped the last reference while the click was still being handled.
    EXPECT_TRUE(dropped);
    QApplication::processEvents();
    // The table is expected to go through deferred deletion, so pending DeferredDelete events are
    // flushed before checking it is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(table);
}

TEST_F(ListBoxTest, TypingSearchesOnlyWhenAutomaticSearchIsOn)
{
    Fill({L"apple", L"banana", L"cherry"});
    table()->setFocus();
    table()->setCurrentCell(0, 0);
    list->SetAutomaticSearch(false);
    QTest::keyClicks(table(), "ch");
    // With automatic search off, typing leaves the current row where it was.
    EXPECT_EQ(table()->currentRow(), 0);
    list->SetAutomaticSearch(true);
    QTest::keyClicks(table(), "ch");
    // With search on, "ch" moves the current row to "cherry" at row 2.
    EXPECT_EQ(table()->currentRow(), 2);
}

TEST_F(ListBoxTest, TheTableOutlivingItsControlStillTakesClicksAndSelection)
{
    Fill({L"a", L"b", L"c"});
    list->SetCheckMode(ListBox::CheckSelection);
    list->SetSingleSelection(false);
    list->AddRowButton(Bytes(PicturePng(10, Qt::blue)), PicturePng(10, Qt::blue).size(), AUILib::ImagePNG);
    QPointer<AUILib::ListBoxQt> widget = table();
    // The control is dropped after enabling CheckSelection, multi selection and a row button, so
    // the table's handlers for each of these run without it.
    list.reset();
    ASSERT_TRUE(widget);
    for (int row : {0, 2}) {
        const QPoint at = CellCentre0(widget, row);
        QCursor::setPos(widget->viewport()->mapToGlobal(at));
        // Shift-clicks on rows 0 and 2 make a range selection on the table alone.
        QTest::mouseClick(widget->viewport(), Qt::LeftButton, Qt::ShiftModifier, at);
    }
    widget->selectAll();
    QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
    QWheelEvent wheel(QPointF(5, 5), widget->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget->viewport(), &wheel);
    // Rendering the table runs its painting with no control behind it.
    widget->grab();
    // Three rows remain: neither the input above nor the row button changed the row count.
    EXPECT_EQ(widget->rowCount(), 3);
}

} // namespace
