// In-place editors: which cells get an edit, a combo box or nothing, the
// signals around an edit, and an editor closed before its queued work runs.
#include "ListBoxTestKit.h"

#include "ComboBox.h"
#include "Edit.h"
#include "SignalRecorder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QWheelEvent>
#include <utility>
#include <vector>
#include <string>
#include <functional>

namespace {

using AUILib::ListBox;

// Press, release, then the double click, as a user's double click arrives.
void DoubleClick(QTableWidget* table, QPoint at)
{
    // The real cursor is moved over the cell too, not just the synthesized events, so anything
    // that reads the global cursor position during the clicks finds it over the target.
    QCursor::setPos(table->viewport()->mapToGlobal(at));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// What a double click produced: no editor, a line edit or a combo box.
enum class Made { None, Edit, Combo };

// Comparing names rather than enum values makes a mismatch readable in gtest output, since Made
// has no stream operator.
const char* NameOf(Made made) { return made == Made::None ? "none" : made == Made::Edit ? "edit" : "combo"; }

// Fixture with two columns and one row, alpha/beta, that records every OnCellEditorCreated report
// so Open can tell what a double click made.
class ListBoxEditorTest : public ListBoxTest {
protected:
    void SetUp() override
    {
        ListBoxTest::SetUp();
        list->SetColumnsCount(2);
        std::list<std::wstring> texts{L"alpha", L"beta"};
        // Row 0 is the row that every Open call in this file double-clicks, and alpha/beta are the
        // texts the edit tests compare against.
        list->AddItemEx(texts);
        // Each SetUp connects this handler again, which is why the mode loop rebuilds the fixture
        // instead of only changing modes.
        list->OnCellEditorCreated.Connect([this](int row, int column, AUILib::BaseGUIObject* editor) {
            created.push_back({row, column, editor});
        });
    }

    // Double-clicks the cell as a user does and tells what opened.
    Made Open(int row, int column)
    {
        // Cleared so only this double click's reports are classified.
        created.clear();
        const QPoint at = CellCentre(row, column);
        DoubleClick(table(), at);
        if (created.empty())
            return Made::None;
        // A second report, or one for another cell, fails the test, but the last report is still
        // classified so the caller gets an answer.
        EXPECT_EQ(created.size(), 1u);
        EXPECT_EQ(created.back().row, row);
        EXPECT_EQ(created.back().column, column);
        // Classified by dynamic type: ComboBox gives Combo and Edit gives Edit; any other kind is
        // reported as a failure and counted as None.
        if (dynamic_cast<AUILib::ComboBox*>(created.back().editor))
            return Made::Combo;
        if (dynamic_cast<AUILib::Edit*>(created.back().editor))
            return Made::Edit;
        ADD_FAILURE() << "an editor of another kind";
        return Made::None;
    }

    // Closes whatever editor the delegate holds, then lets queued events run so the next step
    // starts with no editor open; a list without a delegate is left as it is.
    void CloseOpenEditor()
    {
        if (AUILib::ItemDelegate* delegate = list->GetImpl()->delegate)
            delegate->CloseEditors();
        QApplication::processEvents();
    }

    // One OnCellEditorCreated report; the editor pointer is used only to tell its type in Open.
    struct Created {
        int row;
        int column;
        AUILib::BaseGUIObject* editor;
    };
    std::vector<Created> created;
};

// Covers every combination: 4 editable settings × 2 columns × 4 column modes × 4 item modes, 128
// cases, each on a rebuilt fixture.
TEST_F(ListBoxEditorTest, EditableColumnAndItemModesChooseTheEditor)
{
    const ListBox::Editable editables[] = {ListBox::EditableOff, ListBox::EditableBorder, ListBox::EditableFrameless,
                                           ListBox::EditableAllColumns};
    // -1 leaves the mode unset, so the defaults are covered as well as each explicit mode.
    const int columnModes[] = {-1, ListBox::EditNone, ListBox::EditText, ListBox::EditCombo};
    const int itemModes[] = {-1, ListBox::EditNone, ListBox::EditText, ListBox::EditCombo};
    int editors = 0;
    for (ListBox::Editable editable : editables) {
        for (int column : {0, 1}) {
            for (int columnMode : columnModes) {
                for (int itemMode : itemModes) {
                    SCOPED_TRACE(testing::Message() << "editable " << editable << " column " << column
                                                    << " column mode " << columnMode << " item mode " << itemMode);
                    // Rebuilding clears the modes set by the previous case, and SetUp reconnects
                    // the recorder to the current list.
                    TearDown();
                    SetUp();
                    list->SetEditItems(editable);
                    if (columnMode >= 0)
                        list->SetColumnEditMode(column, static_cast<ListBox::EditMode>(columnMode));
                    // The item mode is set only on row 0, the row Open double-clicks.
                    if (itemMode >= 0)
                        list->SetItemEditMode(0, column, static_cast<ListBox::EditMode>(itemMode));

                    // Rule: an editor opens only if editing is on, neither mode is EditNone, and
                    // the cell is in column 0 or the setting is EditableAllColumns; if either mode
                    // is EditCombo it is a combo, else an edit. For example, EditableBorder on
                    // column 1 with both modes unset gives None, and EditableAllColumns on column
                    // 1 with column mode EditText and item mode EditCombo gives Combo.
                    Made expected = Made::None;
                    // An item whose mode is 0 is not editable: the table asks for no editor.
                    const bool asked = editable != ListBox::EditableOff && itemMode != ListBox::EditNone;
                    if (asked && columnMode != ListBox::EditNone &&
                        (column == 0 || editable == ListBox::EditableAllColumns)) {
                        if (itemMode == ListBox::EditCombo || columnMode == ListBox::EditCombo)
                            expected = Made::Combo;
                        else
                            expected = Made::Edit;
                    }
                    const Made made = Open(0, column);
                    EXPECT_EQ(NameOf(made), std::string(NameOf(expected)));
                    // An opened editor records its cell in editRow/editColumn.
                    if (made != Made::None) {
                        ++editors;
                        EXPECT_EQ(list->GetImpl()->editRow, 0);
                        EXPECT_EQ(list->GetImpl()->editColumn, column);
                    }
                    CloseOpenEditor();
                }
            }
        }
    }
    // By the rule above, 36 of the 128 cases expect an editor (4 editable/column pairs × 3 column
    // modes × 3 item modes); this checks that the double clicks really opened editors.
    EXPECT_GT(editors, 10);
}

TEST_F(ListBoxEditorTest, EditingReportsTheRowAndBothTextsOnClose)
{
    // A bordered edit on column 0: OnEditorCreated gives the row, the editor is a QLineEdit child
    // of the table showing the cell's text, and Return commits.
    list->SetEditItems(ListBox::EditableBorder);
    SignalRecorder<int, AUILib::Edit*> editorCreated(list->OnEditorCreated);
    SignalRecorder<int> finished(list->OnEditFinished);
    SignalRecorder<int, int, std::wstring, std::wstring> edited(list->OnCellEdited);
    ASSERT_EQ(Open(0, 0), Made::Edit);
    ASSERT_EQ(editorCreated.Count(), 1u);
    EXPECT_EQ(std::get<0>(editorCreated.Last()), 0);

    // The Edit's widget is reached through its base implementation and must be a QLineEdit.
    auto* line = qobject_cast<QLineEdit*>(list->GetImpl()->delegate->editEditor->GetBaseImpl()->GetWndPtr());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->parentWidget(), table());
    EXPECT_EQ(line->text(), "alpha");
    EXPECT_TRUE(line->styleSheet().contains("border: 1px solid #"));
    // The selection highlight is hidden while the editor is open.
    EXPECT_EQ(table()->palette().color(QPalette::Highlight), table()->palette().color(QPalette::Base));

    // Return ends the edit; processEvents lets the reports queued by the close be delivered.
    line->setText("omega");
    QTest::keyClick(line, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(finished.Count(), 1u);
    EXPECT_EQ(std::get<0>(finished.Last()), 0);
    ASSERT_EQ(edited.Count(), 1u);
    // OnCellEdited carries the row, the column, the text before the edit and the text after it.
    EXPECT_EQ(edited.Last(), std::make_tuple(0, 0, std::wstring(L"alpha"), std::wstring(L"omega")));
    EXPECT_EQ(list->GetItem(0, 0), L"omega");
    // After the close, the delegate no longer holds the editor or the saved text, and the
    // selection highlight differs from the base colour again.
    EXPECT_FALSE(list->GetImpl()->delegate->editEditor);
    EXPECT_TRUE(list->GetImpl()->delegate->textBeforeEdit.empty());
    EXPECT_NE(table()->palette().color(QPalette::Highlight), table()->palette().color(QPalette::Base));
}

// The reports of an edit reach the handlers once Qt is done with the
// editor: rows a handler of an earlier report adds or deletes move the
// edited cell, and each later report names the row the cell has then, with
// its new text; a report whose row went is not delivered.
TEST_F(ListBoxEditorTest, EditReportsNameTheEditedRowWhereItIsWhenDelivered)
{
    // Each case names the signal whose handler changes rows, and the reports expected in order.
    // For example, in "OnEditFinished inserts above", row 1 is edited, the finished handler
    // inserts at 0, so the cell is at row 2 and the edit reports "edited 2,0 r1 omega". When the
    // handler deletes row 1 itself, no edit report comes at all.
    const struct {
        const char* name;
        bool onCreated;  // the handler is OnEditorCreated's, else OnEditFinished's
        std::function<void(ListBox&)> handler;
        std::vector<std::string> reports;
    } cases[] = {
        {"OnEditFinished inserts above", false, [](ListBox& l) { l.InsertItem(0, L"inserted"); },
         {"created 1", "cell created 1,0", "finished 1", "edited 2,0 r1 omega"}},
        {"OnEditFinished deletes above", false, [](ListBox& l) { l.DeleteItem(0); },
         {"created 1", "cell created 1,0", "finished 1", "edited 0,0 r1 omega"}},
        {"OnEditFinished deletes the edited row", false, [](ListBox& l) { l.DeleteItem(1); },
         {"created 1", "cell created 1,0", "finished 1"}},
        {"OnEditorCreated inserts above", true, [](ListBox& l) { l.InsertItem(0, L"inserted"); },
         {"created 1", "cell created 2,0", "finished 2", "edited 2,0 r1 omega"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows r0, r1 and r2 are rebuilt for every case, so each case edits r1 at row 1.
        list->Clear();
        list->SetEditItems(ListBox::EditableBorder);
        for (const wchar_t* text : {L"r0", L"r1", L"r2"}) {
            std::list<std::wstring> texts{text, L"x"};
            list->AddItemEx(texts);
        }
        std::vector<std::string> reports;
        const auto text = [](const std::wstring& wide) { return QString::fromStdWString(wide).toStdString(); };
        bool acted = false;
        // act runs the case's handler at most once: std::exchange returns the old flag and sets it
        // to true.
        const auto act = [&] {
            if (!std::exchange(acted, true))
                c.handler(*list);
        };
        // The ids are kept so all four handlers are disconnected at the end of the case; they
        // capture reports, acted and c by reference, which do not outlive one pass of the loop.
        const size_t a = list->OnEditorCreated.Connect([&](int row, AUILib::Edit*) {
            reports.push_back("created " + std::to_string(row));
            if (c.onCreated)
                act();
        });
        const size_t b = list->OnCellEditorCreated.Connect([&](int row, int column, AUILib::BaseGUIObject*) {
            reports.push_back("cell created " + std::to_string(row) + "," + std::to_string(column));
        });
        const size_t d = list->OnEditFinished.Connect([&](int row) {
            reports.push_back("finished " + std::to_string(row));
            if (!c.onCreated)
                act();
        });
        const size_t e = list->OnCellEdited.Connect([&](int row, int column, std::wstring before, std::wstring after) {
            reports.push_back("edited " + std::to_string(row) + "," + std::to_string(column) + " " + text(before) +
                              " " + text(after));
        });
        // The edited row's text, read where the report says it is.
        DoubleClick(table(), CellCentre(1, 0));
        // Lets the double click's queued work run so editEditor exists before it is read.
        QApplication::processEvents();
        AUILib::ItemDelegate* delegate = list->GetImpl()->delegate;
        ASSERT_TRUE(delegate && delegate->editEditor);
        auto* line = qobject_cast<QLineEdit*>(delegate->editEditor->GetBaseImpl()->GetWndPtr());
        ASSERT_NE(line, nullptr);
        line->setText("omega");
        QTest::keyClick(line, Qt::Key_Return);
        QApplication::processEvents();
        list->OnEditorCreated.Disconnect(a);
        list->OnCellEditorCreated.Disconnect(b);
        list->OnEditFinished.Disconnect(d);
        list->OnCellEdited.Disconnect(e);
        EXPECT_EQ(reports, c.reports);
        // Only cases with an edit report; substr(7) skips "edited " and stoi stops at the comma,
        // so "edited 2,0 r1 omega" reads row 2.
        if (c.reports.size() == 4) {
            EXPECT_EQ(list->GetItem(std::stoi(c.reports[3].substr(7)), 0), L"omega");
        }
    }
}

TEST_F(ListBoxEditorTest, AllColumnsModeReportsNoEditFinishedButTheCellEdit)
{
    // With EditableAllColumns, column 1 opens an Edit that raises neither OnEditorCreated nor
    // OnEditFinished.
    list->SetEditItems(ListBox::EditableAllColumns);
    SignalRecorder<int, AUILib::Edit*> editorCreated(list->OnEditorCreated);
    SignalRecorder<int> finished(list->OnEditFinished);
    SignalRecorder<int, int, std::wstring, std::wstring> edited(list->OnCellEdited);
    ASSERT_EQ(Open(0, 1), Made::Edit);
    EXPECT_EQ(editorCreated.Count(), 0u);
    CloseOpenEditor();
    EXPECT_EQ(finished.Count(), 0u);
    ASSERT_EQ(edited.Count(), 1u);
    // Closing without a change still reports the cell, with the same text before and after.
    EXPECT_EQ(edited.Last(), std::make_tuple(0, 1, std::wstring(L"beta"), std::wstring(L"beta")));
}

TEST_F(ListBoxEditorTest, FramelessEditorClosedByTheWheelAtOnce)
{
    // The frameless setting gives a QLineEdit without a frame; the QPointer shows whether the
    // widget was deleted.
    list->SetEditItems(ListBox::EditableFrameless);
    ASSERT_EQ(Open(0, 0), Made::Edit);
    QPointer<QWidget> widget = list->GetImpl()->delegate->editEditor->GetBaseImpl()->GetWndPtr();
    auto* line = qobject_cast<QLineEdit*>(widget.data());
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->hasFrame());
    // Before the queued deselection runs.
    QWheelEvent wheel(QPointF(5, 5), table()->viewport()->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(table()->viewport(), &wheel);
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    // processEvents alone does not run pending deleteLater deletions, so they are delivered here
    // before the QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(widget);
    EXPECT_FALSE(list->GetImpl()->delegate->editEditor);
}

TEST_F(ListBoxEditorTest, AHandlerMayDropTheListWhenTheEditorOpens)
{
    list->SetEditItems(ListBox::EditableBorder);
    // The widget is watched through a QPointer because the handler resets list while the editor is
    // being created.
    QPointer<AUILib::ListBoxQt> widget = table();
    // The cell centre is taken while list still exists; after that the test drives only the
    // widget.
    const QPoint at = CellCentre(0, 0);
    list->OnCellEditorCreated.Connect([this](int, int, AUILib::BaseGUIObject*) { list.reset(); });
    DoubleClick(widget, at);
    QApplication::processEvents();
    EXPECT_FALSE(list);
    // The widget outlives the control, and selecting a cell, a wheel event and Escape are then
    // sent to it; the test passes if these complete.
    ASSERT_TRUE(widget);
    widget->setCurrentCell(0, 0);
    QWheelEvent wheel(QPointF(5, 5), widget->viewport()->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget->viewport(), &wheel);
    QTest::keyClick(widget, Qt::Key_Escape);
    QApplication::processEvents();
}

} // namespace
