// A handler of the list box that deletes the window holding it, called from
// inside every road of a user's click, key or focus change: Qt goes on with
// the table after emitting the signals the handlers hear of, so the list
// calls them once Qt is done with it. Each gesture is sent event by event,
// as the window system would: nothing is sent to a widget that went. The
// column header's clicks (which sort) and the roads that end an in-place
// edit (Enter, Escape, Tab, the wheel, the focus going elsewhere, a click
// on another row) are gestures too.
#include "ListBoxTestKit.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QWheelEvent>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using AUILib::ListBox;

enum class Gesture {
    Click,
    DoubleClick,
    CheckBoxClick,
    KeyDown,
    SelectAllKeys,
    FocusIn,
    FocusOut,
    HeaderClick,
    HeaderDoubleClick,
    ButtonHeaderClick,
    EditOpen,
    EditEnter,
    EditEscape,
    EditTab,
    EditWheel,
    EditFocusElsewhere,
    EditClickAnotherRow,
};

bool Edits(Gesture gesture) { return gesture >= Gesture::EditOpen; }

const char* GestureName(Gesture gesture)
{
    switch (gesture) {
    case Gesture::Click: return "click";
    case Gesture::DoubleClick: return "double click";
    case Gesture::CheckBoxClick: return "check-box click";
    case Gesture::KeyDown: return "key down";
    case Gesture::SelectAllKeys: return "Ctrl+A";
    case Gesture::FocusIn: return "focus in";
    case Gesture::FocusOut: return "focus out";
    case Gesture::HeaderClick: return "header click that sorts";
    case Gesture::HeaderDoubleClick: return "header double click";
    case Gesture::ButtonHeaderClick: return "click on the row-button column's header";
    case Gesture::EditOpen: return "double click that opens an editor";
    case Gesture::EditEnter: return "Enter in an editor";
    case Gesture::EditEscape: return "Escape in an editor";
    case Gesture::EditTab: return "Tab in an editor";
    case Gesture::EditWheel: return "wheel over the table while editing";
    case Gesture::EditFocusElsewhere: return "focus leaving an editor";
    case Gesture::EditClickAnotherRow: return "click on another row while editing";
    }
    return "?";
}

class ListBoxWindowGoneTest : public ListBoxTest {
public:
    // Three rows with check boxes in an active window, focus on a line
    // edit beside the list, row 0 current and nothing selected; a shown
    // header that sorts, a row-button column and editing where the gesture
    // needs them.
    bool Arrange(bool single, Gesture gesture)
    {
        list->SetCheckMode(ListBox::CheckUser);
        list->SetSingleSelection(single);
        Fill({L"a", L"b", L"c"});
        list->SetColumnName(0, L"name");
        list->SortingEnable(true);
        if (gesture == Gesture::ButtonHeaderClick) {
            const QByteArray picture = PicturePng(8, Qt::red);
            list->AddRowButton(Bytes(picture), picture.size(), AUILib::ImagePNG);
        }
        if (Edits(gesture))
            list->SetEditItems(ListBox::EditableBorder);
        other = new QLineEdit(window.get());
        other->setGeometry(0, 250, 100, 20);
        other->show();
        table()->setGeometry(0, 0, 360, 240);
        window->resize(360, 280);
        QApplication::setActiveWindow(window.get());
        if (!QTest::qWaitForWindowActive(window.get()))
            return false;
        other->setFocus();
        QApplication::processEvents();
        table()->selectionModel()->setCurrentIndex(table()->model()->index(0, 0), QItemSelectionModel::NoUpdate);
        return QApplication::focusWidget() == other && list->SelectedItemsIndexes().empty();
    }

    // One mouse event to target while it lives, as the window system sends
    // it (a press gives the table the focus first).
    static void Mouse(const QPointer<QWidget>& target, QTest::MouseAction action, QPoint at)
    {
        if (!target)
            return;
        QCursor::setPos(target->mapToGlobal(at));
        QTest::mouseEvent(action, target, Qt::LeftButton, Qt::NoModifier, at);
    }
    void Mouse(QTest::MouseAction action, QPoint at) { Mouse(viewport, action, at); }
    static void MouseClick(const QPointer<QWidget>& target, QPoint at)
    {
        Mouse(target, QTest::MousePress, at);
        Mouse(target, QTest::MouseRelease, at);
    }
    static void MouseDoubleClick(const QPointer<QWidget>& target, QPoint at)
    {
        MouseClick(target, at);
        Mouse(target, QTest::MouseDClick, at);
        Mouse(target, QTest::MouseRelease, at);
    }
    // The centre of a column's header section, in the header's viewport.
    QPoint SectionCentre(int column) const
    {
        QHeaderView* header = table()->horizontalHeader();
        return QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                      header->height() / 2);
    }
    // Opens an editor on row 1 with a double click and changes its text;
    // the editor, or null when none opened (or it went).
    QPointer<QWidget> OpenEditor()
    {
        MouseDoubleClick(viewport, CellCentre(1, 0));
        QApplication::processEvents();
        QPointer<QWidget> editor = viewport ? QApplication::focusWidget() : nullptr;
        if (auto* line = qobject_cast<QLineEdit*>(editor.data()))
            line->setText("edited");
        return editor;
    }
    // One key press and its release to target while it lives.
    static void KeyTo(const QPointer<QWidget>& target, int key)
    {
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, key, Qt::NoModifier);
            if (target)
                QApplication::sendEvent(target, &event);
        }
    }

    // One key event to the table while it lives (QTest's key clicks send
    // several events to the widget they were given).
    void Key(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers)
    {
        if (!widget)
            return;
        QKeyEvent event(type, key, modifiers);
        QApplication::sendEvent(widget, &event);
    }

    void Play(Gesture gesture)
    {
        widget = table();
        viewport = table()->viewport();
        headerViewport = table()->horizontalHeader()->viewport();
        const QPoint row1 = CellCentre(1, 0);
        switch (gesture) {
        case Gesture::Click:
            Mouse(QTest::MousePress, row1);
            Mouse(QTest::MouseRelease, row1);
            break;
        case Gesture::DoubleClick:
            Mouse(QTest::MousePress, row1);
            Mouse(QTest::MouseRelease, row1);
            Mouse(QTest::MouseDClick, row1);
            Mouse(QTest::MouseRelease, row1);
            break;
        case Gesture::CheckBoxClick: {
            const QPoint box = CheckBoxCentreOf(table(), 1);
            Mouse(QTest::MousePress, box);
            Mouse(QTest::MouseRelease, box);
            break;
        }
        case Gesture::KeyDown:
            if (widget)
                widget->setFocus(Qt::TabFocusReason);
            Key(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            Key(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
            break;
        case Gesture::SelectAllKeys:
            if (widget)
                widget->setFocus(Qt::TabFocusReason);
            Key(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
            Key(QEvent::KeyRelease, Qt::Key_A, Qt::ControlModifier);
            break;
        case Gesture::FocusIn:
            if (widget)
                widget->setFocus(Qt::TabFocusReason);
            break;
        case Gesture::FocusOut:
            if (widget)
                widget->setFocus(Qt::TabFocusReason);
            if (widget && other)
                other->setFocus(Qt::TabFocusReason);
            break;
        case Gesture::HeaderClick:
            MouseClick(headerViewport, SectionCentre(0));
            break;
        case Gesture::HeaderDoubleClick:
            MouseDoubleClick(headerViewport, SectionCentre(0));
            break;
        case Gesture::ButtonHeaderClick:
            MouseClick(headerViewport, SectionCentre(1));
            break;
        case Gesture::EditOpen:
            OpenEditor();
            break;
        case Gesture::EditEnter:
            KeyTo(OpenEditor(), Qt::Key_Return);
            break;
        case Gesture::EditEscape:
            KeyTo(OpenEditor(), Qt::Key_Escape);
            break;
        case Gesture::EditTab:
            KeyTo(OpenEditor(), Qt::Key_Tab);
            break;
        case Gesture::EditWheel:
            if (OpenEditor() && viewport) {
                const QPoint at = CellCentre(2, 0);
                QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(viewport, &wheel);
            }
            break;
        case Gesture::EditFocusElsewhere:
            if (OpenEditor() && other)
                other->setFocus(Qt::MouseFocusReason);
            break;
        case Gesture::EditClickAnotherRow:
            if (OpenEditor())
                MouseClick(viewport, CellCentre(2, 0));
            break;
        }
        // Handlers called after a focus change run from the event loop.
        QApplication::processEvents();
    }

    QPointer<QLineEdit> other;
    QPointer<QWidget> widget;
    QPointer<QWidget> viewport;
    QPointer<QWidget> headerViewport;
};

// Every handler kind deletes the window at its first call, for every
// gesture; the ones the audit found crashing must be called at all.
TEST_F(ListBoxWindowGoneTest, AHandlerMayDeleteTheWindowDuringAnyGesture)
{
    const struct {
        const char* name;
        bool single;
        std::function<void(ListBox&, std::function<void()>)> connect;
        // Gestures that must reach the handler.
        std::vector<Gesture> reaching;
    } handlers[] = {
        {"OnRowSelectionChanged", true,
         [](ListBox& l, std::function<void()> go) { l.OnRowSelectionChanged.Connect([go](int) { go(); }); },
         {Gesture::Click, Gesture::DoubleClick, Gesture::CheckBoxClick, Gesture::KeyDown, Gesture::FocusIn}},
        {"OnSelectionChanged", false,
         [](ListBox& l, std::function<void()> go) { l.OnSelectionChanged.Connect(go); },
         {Gesture::Click, Gesture::DoubleClick, Gesture::KeyDown, Gesture::SelectAllKeys, Gesture::FocusIn}},
        {"OnItemClicked", true,
         [](ListBox& l, std::function<void()> go) { l.OnItemClicked.Connect([go](int) { go(); }); },
         {Gesture::Click, Gesture::DoubleClick, Gesture::CheckBoxClick}},
        {"OnItemDoubleClicked", true,
         [](ListBox& l, std::function<void()> go) { l.OnItemDoubleClicked.Connect([go](int) { go(); }); },
         {Gesture::DoubleClick}},
        {"OnItemChanged", true,
         [](ListBox& l, std::function<void()> go) { l.OnItemChanged.Connect([go](int) { go(); }); },
         {Gesture::CheckBoxClick}},
        {"OnSelectionBegin", false, [](ListBox& l, std::function<void()> go) { l.OnSelectionBegin.Connect(go); },
         {Gesture::Click, Gesture::DoubleClick, Gesture::SelectAllKeys}},
        {"OnSelectionEnd", false, [](ListBox& l, std::function<void()> go) { l.OnSelectionEnd.Connect(go); },
         {Gesture::Click, Gesture::DoubleClick, Gesture::SelectAllKeys}},
        {"OnHeaderClicked", true,
         [](ListBox& l, std::function<void()> go) { l.OnHeaderClicked.Connect([go](int) { go(); }); },
         {Gesture::HeaderClick, Gesture::HeaderDoubleClick, Gesture::ButtonHeaderClick}},
        {"OnEditorCreated", true,
         [](ListBox& l, std::function<void()> go) {
             l.OnEditorCreated.Connect([go](int, AUILib::Edit*) { go(); });
         },
         {Gesture::EditOpen, Gesture::EditEnter, Gesture::EditEscape, Gesture::EditTab, Gesture::EditWheel,
          Gesture::EditFocusElsewhere, Gesture::EditClickAnotherRow}},
        {"OnCellEditorCreated", true,
         [](ListBox& l, std::function<void()> go) {
             l.OnCellEditorCreated.Connect([go](int, int, AUILib::BaseGUIObject*) { go(); });
         },
         {Gesture::EditOpen, Gesture::EditEnter, Gesture::EditEscape, Gesture::EditTab, Gesture::EditWheel,
          Gesture::EditFocusElsewhere, Gesture::EditClickAnotherRow}},
        {"OnEditFinished", true,
         [](ListBox& l, std::function<void()> go) { l.OnEditFinished.Connect([go](int) { go(); }); },
         {Gesture::EditEnter, Gesture::EditEscape, Gesture::EditTab, Gesture::EditWheel, Gesture::EditFocusElsewhere,
          Gesture::EditClickAnotherRow}},
        {"OnCellEdited", false,
         [](ListBox& l, std::function<void()> go) {
             l.OnCellEdited.Connect([go](int, int, std::wstring, std::wstring) { go(); });
         },
         {Gesture::EditEnter, Gesture::EditEscape, Gesture::EditTab, Gesture::EditWheel, Gesture::EditFocusElsewhere,
          Gesture::EditClickAnotherRow}},
        {"OnItemChanged while editing", false,
         [](ListBox& l, std::function<void()> go) { l.OnItemChanged.Connect([go](int) { go(); }); },
         {Gesture::EditEnter, Gesture::EditTab, Gesture::EditFocusElsewhere, Gesture::EditClickAnotherRow}},
    };
    const Gesture gestures[] = {Gesture::Click,          Gesture::DoubleClick,     Gesture::CheckBoxClick,
                                Gesture::KeyDown,        Gesture::SelectAllKeys,   Gesture::FocusIn,
                                Gesture::FocusOut,       Gesture::HeaderClick,     Gesture::HeaderDoubleClick,
                                Gesture::ButtonHeaderClick, Gesture::EditOpen,     Gesture::EditEnter,
                                Gesture::EditEscape,     Gesture::EditTab,         Gesture::EditWheel,
                                Gesture::EditFocusElsewhere, Gesture::EditClickAnotherRow};
    for (const auto& handler : handlers) {
        for (const Gesture gesture : gestures) {
            SCOPED_TRACE(std::string(handler.name) + " during a " + GestureName(gesture));
            TearDown();
            SetUp();
            if (!Arrange(handler.single, gesture))
                GTEST_SKIP() << "the platform does not activate windows";
            int calls = 0;
            handler.connect(*list, [this, &calls] {
                if (calls++ == 0)
                    window.reset();
            });
            QPointer<QWidget> shown = table();
            Play(gesture);
            QApplication::processEvents();
            EXPECT_EQ(!shown, calls > 0);
            if (std::find(handler.reaching.begin(), handler.reaching.end(), gesture) != handler.reaching.end()) {
                EXPECT_GT(calls, 0);
            }
            // The control is left without its widget: neutral answers.
            EXPECT_EQ(list->Count(), shown ? 3 : -1);
        }
    }
}

} // namespace
