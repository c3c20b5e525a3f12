// The notifications for double clicks, changed items and header clicks,
// raised by the user's own input, and handlers of them that drop the control
// they belong to.
#include "ListBoxTestKit.h"
#include "UserDoubleClick.h"

#include "SignalRecorder.h"

#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using AUILib::ListBox;

// Every test here starts with three columns and rows a, b and c; row a holds "a", "a1" and "a2".
class ListBoxSignalsTest : public ListBoxTest {
public:
    void SetUp() override
    {
        ListBoxTest::SetUp();
        list->SetColumnsCount(3);
        for (const wchar_t* first : {L"a", L"b", L"c"}) {
            std::list<std::wstring> texts{first, std::wstring(first) + L"1", std::wstring(first) + L"2"};
            list->AddItemEx(texts);
        }
        // Lets the new rows be laid out before tests compute cell positions from their geometry.
        QApplication::processEvents();
    }

    // The point is in viewport coordinates, the same ones CellCentre returns.
    void DoubleClick(QPoint viewportPoint) { UserDoubleClick(table()->viewport(), viewportPoint); }

    // A click on the middle of a header section, headers shown first.
    void ClickHeader(int column)
    {
        list->EnableColumnNames(true);
        // The header gets its size only after events run, and ClickHeaderOf reads its geometry.
        QApplication::processEvents();
        ClickHeaderOf(table(), column);
    }
    static void ClickHeaderOf(QTableWidget* table, int column)
    {
        QHeaderView* header = table->horizontalHeader();
        // The centre of the section: its viewport start plus half its width, at half the header's
        // height.
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    QPoint CheckBoxCentre(int row) const { return CheckBoxCentreOf(table(), row); }

    // A click whose press may delete the window: the release goes to the
    // table only while it lives.
    void PressAndRelease(QPoint at)
    {
        // A press handler may delete the window, and the QPointer becomes null if the viewport
        // goes with it.
        const QPointer<QWidget> viewport = table()->viewport();
        QCursor::setPos(viewport->mapToGlobal(at));
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at);
        if (viewport)
            QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
    }

    // The row a report is about; the "deletes the subject" handler reads it.
    int subject = -1;
};

TEST_F(ListBoxSignalsTest, DoubleClickingACellReportsItsRowOnceAndEmptySpaceNothing)
{
    SignalRecorder<int> doubled(list->OnItemDoubleClicked);
    const struct {
        int row;
        int column;
    } cells[] = {{0, 0}, {2, 1}, {1, 2}};
    for (const auto& cell : cells) {
        SCOPED_TRACE(std::to_string(cell.row) + "," + std::to_string(cell.column));
        const size_t before = doubled.Count();
        DoubleClick(CellCentre(cell.row, cell.column));
        ASSERT_EQ(doubled.Count(), before + 1);
        EXPECT_EQ(std::get<0>(doubled.Last()), cell.row);
    }
    const size_t before = doubled.Count();
    // A point past the three rows, where a double click must report nothing.
    DoubleClick(QPoint(20, 200));
    EXPECT_EQ(doubled.Count(), before);
}

TEST_F(ListBoxSignalsTest, AChangedItemReportsItsRowOnce)
{
    const struct {
        const char* name;
        int row;
        std::function<void(ListBoxSignalsTest&)> change;
    } changes[] = {
        {"text of column 0", 1, [](ListBoxSignalsTest& t) { t.list->SetItemText(1, L"renamed"); }},
        {"text of column 2", 2, [](ListBoxSignalsTest& t) { t.list->SetItemText(2, 2, L"renamed"); }},
        {"row colour", 0, [](ListBoxSignalsTest& t) { t.list->SetItemTextColor(0, 0x0000FF); }},
        {"picture in column 1", 2,
         [](ListBoxSignalsTest& t) {
             const QByteArray png = PicturePng(8, Qt::red);
             t.list->AddPictureEx(2, 1, Bytes(png), png.size(), AUILib::ImagePNG, 8, AUILib::BitmapDefault);
         }},
        {"cell text set on the table", 1, [](ListBoxSignalsTest& t) { t.table()->item(1, 1)->setText("x"); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        // A new recorder for each change, so each one is counted on its own.
        SignalRecorder<int> changed(list->OnItemChanged);
        c.change(*this);
        ASSERT_EQ(changed.Count(), 1u);
        EXPECT_EQ(std::get<0>(changed.Last()), c.row);
    }
    // Setting what a cell already holds changes nothing.
    SignalRecorder<int> changed(list->OnItemChanged);
    // Row 1 already reads "renamed" from the first change, so this sets the same text and must
    // report nothing.
    list->SetItemText(1, L"renamed");
    EXPECT_EQ(changed.Count(), 0u);
}

TEST_F(ListBoxSignalsTest, TheUserTogglingACheckBoxReportsTheRow)
{
    list->SetCheckMode(ListBox::CheckUser);
    const int row = list->AddItem(L"checked by the user");
    QApplication::processEvents();
    SignalRecorder<int> changed(list->OnItemChanged);
    // A click on the check box toggles it, and the toggle is reported once for its row.
    Click(CheckBoxCentre(row));
    EXPECT_TRUE(list->GetCheck(row));
    ASSERT_EQ(changed.Count(), 1u);
    EXPECT_EQ(std::get<0>(changed.Last()), row);
}

TEST_F(ListBoxSignalsTest, ClickingAHeaderSectionReportsItsColumnOnce)
{
    SignalRecorder<int> headers(list->OnHeaderClicked);
    // The columns are clicked out of order, so each report must name the column actually clicked.
    for (int column : {1, 0, 2}) {
        SCOPED_TRACE(column);
        const size_t before = headers.Count();
        ClickHeader(column);
        ASSERT_EQ(headers.Count(), before + 1);
        EXPECT_EQ(std::get<0>(headers.Last()), column);
    }
}

TEST_F(ListBoxSignalsTest, HandlersOfTheseSignalsMayDropTheirOwnControl)
{
    const struct {
        const char* name;
        std::function<void(ListBoxSignalsTest&)> connect;
        std::function<void(ListBoxSignalsTest&, AUILib::ListBoxQt*)> act;
    } cases[] = {
        {"double click", [](ListBoxSignalsTest& t) { t.list->OnItemDoubleClicked.Connect([&t](int) { t.list.reset(); }); },
         [](ListBoxSignalsTest& t, AUILib::ListBoxQt*) { t.DoubleClick(t.CellCentre(1, 1)); }},
        {"user check",
         [](ListBoxSignalsTest& t) {
             t.list->SetCheckMode(ListBox::CheckUser);
             t.list->AddItem(L"d");
             t.list->OnItemChanged.Connect([&t](int) { t.list.reset(); });
         },
         [](ListBoxSignalsTest& t, AUILib::ListBoxQt*) { t.Click(t.CheckBoxCentre(3)); }},
        {"program text change",
         [](ListBoxSignalsTest& t) { t.list->OnItemChanged.Connect([&t](int) { t.list.reset(); }); },
         // The last reference goes while the control's own operation runs.
         [](ListBoxSignalsTest& t, AUILib::ListBoxQt*) { EXPECT_TRUE(t.list->SetItemText(0, 1, L"changed")); }},
        {"program colour change",
         [](ListBoxSignalsTest& t) { t.list->OnItemChanged.Connect([&t](int) { t.list.reset(); }); },
         [](ListBoxSignalsTest& t, AUILib::ListBoxQt*) { t.list->SetItemTextColor(1, 0x00FF00); }},
        {"program picture",
         [](ListBoxSignalsTest& t) { t.list->OnItemChanged.Connect([&t](int) { t.list.reset(); }); },
         [](ListBoxSignalsTest& t, AUILib::ListBoxQt*) {
             const QByteArray png = PicturePng(8, Qt::red);
             t.list->AddPictureEx(2, 1, Bytes(png), png.size(), AUILib::ImagePNG, 8, AUILib::BitmapDefault);
         }},
        {"program check",
         [](ListBoxSignalsTest& t) {
             t.list->SetCheckMode(ListBox::CheckProgram);
             t.list->AddItem(L"d");
             t.list->OnItemChanged.Connect([&t](int) { t.list.reset(); });
         },
         [](ListBoxSignalsTest& t, AUILib::ListBoxQt*) { t.list->SetCheck(3, true); }},
        {"header click", [](ListBoxSignalsTest& t) { t.list->OnHeaderClicked.Connect([&t](int) { t.list.reset(); }); },
         [](ListBoxSignalsTest& t, AUILib::ListBoxQt*) { t.ClickHeader(1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is rebuilt for each case, because the previous case dropped its control.
        TearDown();
        SetUp();
        QPointer<AUILib::ListBoxQt> widget = table();
        c.connect(*this);
        c.act(*this, widget);
        QApplication::processEvents();
        EXPECT_FALSE(list);
        ASSERT_TRUE(widget);
        // The table lives on in its window and still takes the user's input.
        const QPoint at = CellCentre0(widget, 0);
        UserDoubleClick(widget->viewport(), at);
        widget->item(0, 0)->setText(QStringLiteral("later"));
        QHeaderView* header = widget->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
        widget->grab();
    }
}

// Each handler of one report is told the row its subject has when that
// handler runs: the handler before it may have deleted or inserted rows
// above it. Once the subject, the window or the control is gone, the
// handlers after are not called.
TEST_F(ListBoxSignalsTest, EachHandlerOfAReportIsToldTheRowItsSubjectHasThen)
{
    using Act = std::function<void(ListBoxSignalsTest&)>;
    const struct {
        const char* name;
        // A pointer to member lets one loop connect either handler to whichever signal a case
        // names.
        AUILib::Signal<int> ListBox::*signal;
        Act report;
        int row;
        const char* text;  // the subject's
    } reports[] = {
        {"a selection by the program", &ListBox::OnRowSelectionChanged,
         [](ListBoxSignalsTest& t) { t.list->SetSel(2, true); }, 2, "c"},
        {"a selection by a click", &ListBox::OnRowSelectionChanged,
         [](ListBoxSignalsTest& t) { t.PressAndRelease(t.CellCentre(2, 1)); }, 2, "c"},
        {"a click", &ListBox::OnItemClicked, [](ListBoxSignalsTest& t) { t.PressAndRelease(t.CellCentre(2, 1)); }, 2,
         "c"},
        {"a double click", &ListBox::OnItemDoubleClicked,
         [](ListBoxSignalsTest& t) { t.DoubleClick(t.CellCentre(2, 1)); }, 2, "c"},
        {"a changed text", &ListBox::OnItemChanged, [](ListBoxSignalsTest& t) { t.list->SetItemText(2, L"cc"); }, 2,
         "cc"},
        {"an appended row", &ListBox::OnItemChanged, [](ListBoxSignalsTest& t) { t.list->AddItem(L"d"); }, 3, "d"},
    };
    const struct {
        const char* name;
        Act firstHandler;
        // For example, report row 2 "c" with the first handler deleting row 0 expects "1 c".
        // Inserting at row 0 expects "3 c". For "an appended row", deleting row 0 expects "2 d".
        int moved;  // rows the subject moved by; INT_MIN: it, or the table, went
    } handlers[] = {
        {"deletes row 0", [](ListBoxSignalsTest& t) { t.list->DeleteItem(0); }, -1},
        {"inserts at row 0", [](ListBoxSignalsTest& t) { t.list->InsertItem(0, L"new"); }, 1},
        {"deletes the subject", [](ListBoxSignalsTest& t) { t.list->DeleteItem(t.subject); }, INT_MIN},
        {"deletes the window", [](ListBoxSignalsTest& t) { t.window.reset(); }, INT_MIN},
        {"drops the control", [](ListBoxSignalsTest& t) { t.list.reset(); }, INT_MIN},
    };
    for (const auto& report : reports) {
        for (const auto& handler : handlers) {
            SCOPED_TRACE(std::string(report.name) + ", the first handler " + handler.name);
            TearDown();
            SetUp();
            // The subject is set before the first handler can run, since "deletes the subject"
            // reads it.
            subject = report.row;
            // What the second handler is told of the first report (a
            // handler's change may make reports of its own afterwards).
            std::vector<std::string> told;
            bool first = true;
            bool open = false;
            ((*list).*report.signal).Connect([&](int) {
                // open is true only for the first report this handler sees. The second handler is
                // connected after it, so it runs after it for the same report.
                open = std::exchange(first, false);
                if (open)
                    handler.firstHandler(*this);
            });
            ((*list).*report.signal).Connect([&](int row) {
                // Clearing open limits recording to the first report; reports raised by the first
                // handler's own change are ignored.
                if (std::exchange(open, false))
                    told.push_back(std::to_string(row) + " " +
                                   QString::fromStdWString(list->GetItem(row)).toStdString());
            });
            report.report(*this);
            QApplication::processEvents();
            std::vector<std::string> expected;
            // When the subject, the window or the control has gone, the second handler must not be
            // called at all.
            if (handler.moved != INT_MIN)
                expected.push_back(std::to_string(report.row + handler.moved) + " " + report.text);
            EXPECT_EQ(told, expected);
        }
    }
}

} // namespace

// The table and its cells stay with the window when the control goes: a
// click on the header then sorts by plain text, as the case rule last said,
// and reads nothing of the control.
TEST_F(ListBoxSignalsTest, HeaderClickAfterTheControlWentSortsByText)
{
    // Reversed, and by the rows' values where they have one.
    const AUILib::ListBox::SortFunction byValue = [](std::wstring left, AUILib::any leftValue, std::wstring right,
                                                     AUILib::any rightValue) {
        // Row values are compared only when both rows have one; otherwise the texts are compared.
        // Both orders are reversed with >.
        if (leftValue.has_value() && rightValue.has_value())
            return AUILib::any_cast<int>(leftValue) > AUILib::any_cast<int>(rightValue);
        return left > right;
    };
    const struct {
        const char* name;
        bool caseSensitive;
        bool sortFunction;
        bool values;
    } cases[] = {
        {"case rule only", false, false, false},
        {"sort function", true, true, false},
        {"sort function over values", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        list->Clear();
        // With values on, the rows get 1 to 4 in insertion order.
        int value = 0;
        for (const wchar_t* text : {L"b", L"C", L"a", L"D"}) {
            std::list<std::wstring> texts{text, L"x", L"y"};
            list->AddItemEx(texts, c.values ? AUILib::any(++value) : AUILib::any());
        }
        if (c.sortFunction)
            list->SetColumnSortFunc(0, byValue);
        list->EnableColumnNames(true);
        // Sets the case rule the orphaned table must follow after the control is gone.
        list->SortColumn(0, AUILib::ListBox::SortAscending, c.caseSensitive);
        QPointer<AUILib::ListBoxQt> widget = table();
        // Dropping the control leaves the sort function and the row values behind, so the table
        // can sort only by text.
        list.reset();
        QApplication::processEvents();
        ASSERT_TRUE(widget);
        ClickHeaderOf(widget, 0);
        QApplication::processEvents();
        QStringList shown;
        for (int row = 0; row < widget->rowCount(); ++row)
            shown << widget->item(row, 0)->text();
        // Expected is the shown text sorted by the case rule, in the order the header indicator
        // now shows. Case-sensitive ascending puts C and D before a and b; case-insensitive gives
        // a, b, C, D.
        QStringList expected = shown;
        const Qt::CaseSensitivity cs = c.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
        // The click may flip the sort order, so the expected order is read from the header.
        const bool descending = widget->horizontalHeader()->sortIndicatorOrder() == Qt::DescendingOrder;
        std::sort(expected.begin(), expected.end(), [cs, descending](const QString& a, const QString& b) {
            return descending ? QString::compare(b, a, cs) < 0 : QString::compare(a, b, cs) < 0;
        });
        EXPECT_EQ(shown, expected);
    }
}
