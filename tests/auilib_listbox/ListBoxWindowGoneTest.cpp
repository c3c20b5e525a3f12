// A handler of the list box that deletes the window holding it, called from
// inside every road of a user's click, key or focus change: Qt goes on with
// the table after emitting the signals the handlers hear of, so the list
// calls them once Qt is done with it. Each gesture is sent event by event,
// as the window system would: nothing is sent to a widget that went.
#include "ListBoxTestKit.h"

#include <QLineEdit>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using AUILib::ListBox;

enum class Gesture { Click, DoubleClick, CheckBoxClick, KeyDown, SelectAllKeys, FocusIn, FocusOut };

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
    }
    return "?";
}

class ListBoxWindowGoneTest : public ListBoxTest {
public:
    // Three rows with check boxes in an active window, focus on a line
    // edit beside the list, row 0 current and nothing selected.
    bool Arrange(bool single)
    {
        list->SetCheckMode(ListBox::CheckUser);
        list->SetSingleSelection(single);
        Fill({L"a", L"b", L"c"});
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

    // One mouse event to the viewport while it lives, as the window system
    // sends it (a press gives the table the focus first).
    void Mouse(QTest::MouseAction action, QPoint at)
    {
        if (!viewport)
            return;
        QCursor::setPos(viewport->mapToGlobal(at));
        QTest::mouseEvent(action, viewport, Qt::LeftButton, Qt::NoModifier, at);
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
        }
        // Handlers called after a focus change run from the event loop.
        QApplication::processEvents();
    }

    QPointer<QLineEdit> other;
    QPointer<QWidget> widget;
    QPointer<QWidget> viewport;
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
    };
    const Gesture gestures[] = {Gesture::Click,   Gesture::DoubleClick,   Gesture::CheckBoxClick, Gesture::KeyDown,
                                Gesture::SelectAllKeys, Gesture::FocusIn, Gesture::FocusOut};
    for (const auto& handler : handlers) {
        for (const Gesture gesture : gestures) {
            SCOPED_TRACE(std::string(handler.name) + " during a " + GestureName(gesture));
            TearDown();
            SetUp();
            if (!Arrange(handler.single))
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
