// Every report names its subject when Qt itself moves or drops rows: a
// user's edit or check resorted by Qt, rows deleted from a selection, the
// row Qt selects in place of a deleted one. Each handler reads the row it is
// told; the text it finds there is what the tests compare.
#include "ListBoxTestKit.h"

#include <QLineEdit>

#include <algorithm>
#include <functional>
#include <list>
#include <string>
#include <vector>

namespace {

using AUILib::ListBox;

class ListBoxReportSubjectTest : public ListBoxTest {
protected:
    // r00, r01, ... (two digits, so that the text order is the number order).
    void FillNumbered(int count)
    {
        for (int row = 0; row < count; ++row)
            list->AddItem((row < 10 ? L"r0" : L"r") + std::to_wstring(row));
    }

    std::string TextAt(int row) const { return QString::fromStdWString(list->GetItem(row)).toStdString(); }

    // Records "signal text" for each report, text being what the handler
    // finds in the row it is told.
    void RecordChangeReports()
    {
        list->OnItemChanged.Connect([this](int row) { reports.push_back("OnItemChanged " + TextAt(row)); });
        list->OnEditFinished.Connect([this](int row) { reports.push_back("OnEditFinished " + TextAt(row)); });
        list->OnCellEdited.Connect([this](int row, int, std::wstring, std::wstring) {
            reports.push_back("OnCellEdited " + TextAt(row));
        });
    }

    // The user's double click on the row's first cell, Ctrl+A and the text
    // typed into the editor that opens, the edit ended by Return or by a
    // click on another row.
    void UserEdits(int row, const QString& typed, bool byReturn, int otherRow)
    {
        const QPoint at = CellCentre(row, 0);
        QCursor::setPos(table()->viewport()->mapToGlobal(at));
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
        QLineEdit* line = nullptr;
        for (QLineEdit* found : table()->findChildren<QLineEdit*>()) {
            if (found->isVisible())
                line = found;
        }
        ASSERT_NE(line, nullptr) << "no editor opened";
        QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(line, typed);
        if (byReturn)
            QTest::keyClick(line, Qt::Key_Return);
        else
            ClickRow(otherRow);
        QApplication::processEvents();
    }

    void UserChecks(int row)
    {
        const QPoint at = CheckBoxCentreOf(table(), row);
        QCursor::setPos(table()->viewport()->mapToGlobal(at));
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
    }

    std::vector<std::string> reports;
};

// The user's edit moves the row in a sorted list (Qt resorts it before the
// list box hears of the change): every report names the row the edited
// text is in.
TEST_F(ListBoxReportSubjectTest, AUsersEditInASortedListIsReportedWhereTheRowWent)
{
    for (const bool single : {true, false}) {
        for (const bool byReturn : {true, false}) {
            SCOPED_TRACE(std::string(single ? "single" : "multiple") + " selection, ended by " +
                         (byReturn ? "Return" : "a click on another row"));
            TearDown();
            SetUp();
            reports.clear();
            list->SetSingleSelection(single);
            list->SetEditItems(ListBox::EditableBorder);
            list->SortColumn(0, ListBox::SortAscending, true);
            FillNumbered(20);
            RecordChangeReports();
            UserEdits(2, QStringLiteral("zz"), byReturn, 0);
            EXPECT_EQ(list->GetItem(19), L"zz");
            EXPECT_EQ(list->GetItem(2), L"r03");
            ASSERT_FALSE(reports.empty());
            EXPECT_NE(std::find(reports.begin(), reports.end(), "OnItemChanged zz"), reports.end());
            for (const std::string& report : reports)
                EXPECT_EQ(report.substr(report.find(' ') + 1), "zz") << report;
        }
    }
}

// A user's click on a check box of a list sorted by the checked column,
// with pinned rows on top: Qt's resort of the row meets the pinned cells.
// The report names the clicked row, which stays in its sorted place.
TEST_F(ListBoxReportSubjectTest, AUsersCheckInASortedListWithPinnedRowsNamesTheCheckedRow)
{
    for (const ListBox::SortMode mode : {ListBox::SortAscending, ListBox::SortDescending}) {
        for (const bool single : {true, false}) {
            SCOPED_TRACE(std::string(mode == ListBox::SortAscending ? "ascending" : "descending") + ", " +
                         (single ? "single" : "multiple") + " selection");
            TearDown();
            SetUp();
            reports.clear();
            list->SetSingleSelection(single);
            list->SetCheckMode(ListBox::CheckUser);
            list->SortColumn(0, mode, true);
            FillNumbered(8);
            list->DisableSortingForRow(list->GetItemIndex(L"r05"));
            list->DisableSortingForRow(list->GetItemIndex(L"r02"));
            const std::list<std::wstring> order = Column0();
            ASSERT_EQ(order.front(), L"r05");
            RecordChangeReports();
            for (int row = 2; row < 8; ++row) {
                const std::string text = TextAt(row);
                SCOPED_TRACE("a click on the check box of " + text);
                reports.clear();
                UserChecks(row);
                EXPECT_EQ(reports, std::vector<std::string>{"OnItemChanged " + text});
                EXPECT_EQ(Column0(), order);
                EXPECT_TRUE(list->GetCheck(list->GetItemIndex(QString::fromStdString(text).toStdWString())));
            }
        }
    }
}

// An edit of the first row below two pinned ones goes to its sorted place
// below them at once; a later click on a check box names the checked row.
TEST_F(ListBoxReportSubjectTest, AnEditBelowPinnedRowsGoesToItsSortedPlace)
{
    list->SetCheckMode(ListBox::CheckUser);
    list->SetEditItems(ListBox::EditableBorder);
    list->SortColumn(0, ListBox::SortAscending, true);
    FillNumbered(8);
    list->DisableSortingForRow(6);
    list->DisableSortingForRow(7);
    ASSERT_EQ(Column0(),
              (std::list<std::wstring>{L"r06", L"r07", L"r00", L"r01", L"r02", L"r03", L"r04", L"r05"}));
    RecordChangeReports();

    UserEdits(2, QStringLiteral("r01x"), true, 0);
    EXPECT_EQ(Column0(),
              (std::list<std::wstring>{L"r06", L"r07", L"r01", L"r01x", L"r02", L"r03", L"r04", L"r05"}));
    for (const std::string& report : reports)
        EXPECT_EQ(report.substr(report.find(' ') + 1), "r01x") << report;

    reports.clear();
    UserChecks(2);
    EXPECT_EQ(reports, std::vector<std::string>{"OnItemChanged r01"});
    EXPECT_EQ(Column0(),
              (std::list<std::wstring>{L"r06", L"r07", L"r01", L"r01x", L"r02", L"r03", L"r04", L"r05"}));
    EXPECT_TRUE(list->GetCheck(2));
}

// Deletes in every selection mode: a row keeps its selection whatever its
// number becomes, a deleted row is told of by OnSelectionChanged alone (its
// number names another row now), and the row Qt selects in place of a
// deleted one is reported.
TEST_F(ListBoxReportSubjectTest, SelectionReportsAfterDeletesNameRowsWhoseSelectionChanged)
{
    const struct {
        const char* name;
        bool single;
        std::vector<int> clicked;  // rows the user clicks, Ctrl held after the first
        std::function<bool(ListBox&)> remove;
        std::vector<std::string> reports;  // "row text selected|not selected"
        int gone;                          // selected rows deleted
        std::list<std::wstring> selectedAfter;
    } cases[] = {
        {"multiple, r05 and r07 selected, DeleteSelItems", false, {5, 7},
         [](ListBox& l) { return l.DeleteSelItems(); }, {}, 2, {}},
        {"multiple, r05 and r07 selected, DeleteItem(5)", false, {5, 7},
         [](ListBox& l) { return l.DeleteItem(5); }, {}, 1, {L"r07"}},
        {"multiple, r05 and r07 selected, DeleteItem(6)", false, {5, 7},
         [](ListBox& l) { return l.DeleteItem(6); }, {}, 0, {L"r05", L"r07"}},
        {"multiple, r05 and r07 selected, DeleteItems(0, 3)", false, {5, 7},
         [](ListBox& l) { return l.DeleteItems(0, 3); }, {}, 0, {L"r05", L"r07"}},
        {"single, r05 selected, DeleteItem(5): Qt selects r06", true, {5},
         [](ListBox& l) { return l.DeleteItem(5); }, {"5 r06 selected"}, 1, {L"r06"}},
        {"single, r05 selected, DeleteSelItems: Qt selects r06", true, {5},
         [](ListBox& l) { return l.DeleteSelItems(); }, {"5 r06 selected"}, 1, {L"r06"}},
        {"single, the last row selected, DeleteItem(9): Qt selects r08", true, {9},
         [](ListBox& l) { return l.DeleteItem(9); }, {"8 r08 selected"}, 1, {L"r08"}},
        {"single, r05 selected, DeleteItem(2)", true, {5}, [](ListBox& l) { return l.DeleteItem(2); }, {}, 0,
         {L"r05"}},
    };
    for (const bool sorted : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (sorted ? ", sorted" : ""));
            TearDown();
            SetUp();
            list->SetSingleSelection(c.single);
            if (sorted)
                list->SortColumn(0, ListBox::SortAscending, true);
            FillNumbered(10);
            for (size_t i = 0; i < c.clicked.size(); ++i)
                ClickRow(c.clicked[i], i == 0 ? Qt::NoModifier : Qt::ControlModifier);
            std::list<std::wstring> chosen;
            for (int row : c.clicked)
                chosen.push_back(list->GetItem(row));
            ASSERT_EQ(list->SelectedItems(), chosen);

            std::vector<std::string> rowReports;
            int changes = 0;
            list->OnRowSelectionChanged.Connect([&](int row) {
                const std::list<int> selected = list->SelectedItemsIndexes();
                const bool in = std::find(selected.begin(), selected.end(), row) != selected.end();
                rowReports.push_back(std::to_string(row) + " " + TextAt(row) + (in ? " selected" : " not selected"));
            });
            list->OnSelectionChanged.Connect([&] { ++changes; });
            EXPECT_TRUE(c.remove(*list));
            QApplication::processEvents();
            EXPECT_EQ(rowReports, c.reports);
            EXPECT_EQ(changes, static_cast<int>(c.reports.size()) + c.gone);
            EXPECT_EQ(list->SelectedItems(), c.selectedAfter);

            // Later changes are measured from the rows as they are now: a
            // click on another row reports the rows that left the selection
            // and the clicked one, each by its own row.
            rowReports.clear();
            ClickRow(0);
            std::vector<std::string> expected;
            for (const std::wstring& text : c.selectedAfter) {
                if (text != list->GetItem(0))
                    expected.push_back(std::to_string(list->GetItemIndex(text)) + " " +
                                       QString::fromStdWString(text).toStdString() + " not selected");
            }
            expected.push_back("0 " + TextAt(0) + " selected");
            EXPECT_EQ(rowReports, expected);
        }
    }
}

} // namespace
