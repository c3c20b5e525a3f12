// The dialog's event filter: Qt events to library events, the key rules and
// the guard after deactivation, drops, tool tips, input methods and queued
// signal calls. Events are handed to the filter itself to read its answer.
#include "AUILibLogger.h"
#include "DropEvent.h"
#include "Edit.h"
#include "FocusWatcher.h"
#include "FormTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QToolTip>
#include <QUrl>

#include <functional>
#include <sstream>

namespace {

using AUILib::Event;

// One delivered library event flattened into plain fields, so a check can still read it after the
// event object is gone; fields that an event's type does not carry keep their defaults.
struct Record {
    int type = 0;
    AUILib::Point position{};
    unsigned buttons = 0;
    unsigned modifiers = 0;
    int extra = 0;                // timer id, wheel delta, key
    AUILib::Size oldSize{}, newSize{};
    std::wstring text;
    std::vector<std::wstring> files;
};

// Installs itself as a control's event procedure and logs every event the filter hands that
// control, answering each one with whatever answer holds at delivery time.
class Recorder {
public:
    explicit Recorder(AUILib::BaseGUIObject* control)
    {
        // The lambda captures this, so the recorder must stay alive as long as the control can
        // still deliver events to it. The returned answer decides the filter's result for most
        // events, but not for all of them: the routing table below has cases answered true that
        // still pass.
        control->SetEventProcedure([this](AUILib::BaseGUIObject*, Event* e) {
            Record r;
            r.type = e->type;
            // The record's kind follows from its type; events carry no RTTI.
            switch (static_cast<int>(e->type)) {
            // Types 2 to 5 and 127 are read with the mouse layout. The tests below only check type
            // 2, which they get from a Qt button press.
            case 2: case 3: case 4: case 5: case 127: {
                auto* m = static_cast<AUILib::MouseEvent*>(e);
                r.position = m->position;
                r.buttons = m->buttons;
                r.modifiers = m->modifiers;
                break;
            }
            case 31: {
                auto* w = static_cast<AUILib::MouseWheelEvent*>(e);
                r.position = w->position;
                r.extra = w->delta;
                r.modifiers = w->modifiers;
                break;
            }
            // The tests expect these numbers for Qt timer, resize and drop events. The
            // static_casts are only sound because the type alone picks the layout.
            case 1:
                r.extra = static_cast<AUILib::TimerEvent*>(e)->id;
                break;
            case 14:
                r.oldSize = static_cast<AUILib::ResizeEvent*>(e)->oldSize;
                r.newSize = static_cast<AUILib::ResizeEvent*>(e)->newSize;
                break;
            // Key types use Qt's own numbering, since KeyTable compares them with QEvent::Type
            // values. The native key is kept in buttons so that a check can read it.
            case 6: case 7: case 51: {
                auto* k = static_cast<AUILib::KeyEvent*>(e);
                r.extra = k->key;
                r.modifiers = k->modifiers;
                r.text = k->text;
                r.buttons = static_cast<unsigned>(k->nativeKey);
                break;
            }
            case 63:
                r.position = static_cast<AUILib::DropEvent*>(e)->position;
                r.files = static_cast<AUILib::DropEvent*>(e)->files;
                break;
            // Any other type keeps only its number, which is all the tests compare for focus,
            // move, palette and activation events.
            default:
                break;
            }
            // Every delivery appends a record, so each test clears records before a case and then
            // counts them to tell one delivery apart from none or two.
            records.push_back(r);
            return answer;
        });
    }
    std::vector<Record> records;
    // Starts false, so any event the test has not set up an answer for is reported as not handled.
    bool answer = false;
};

// Builds the main form for each test and calls the dialog's event filter directly rather than
// through Qt dispatch, so each test can read the filter's boolean answer.
class FilterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialog = std::make_unique<VetoDialog>(FormPath("main"));
        window = dialog->GetWndPtr();
        // The helper belongs to the dialog's implementation and is only valid until TearDown
        // resets the dialog.
        helper = dialog->Impl()->GetEventHelper();
    }
    void TearDown() override
    {
        // The dialog goes first. If that already destroyed the window, the QPointer is null and
        // the delete that follows does nothing. Pending deferred deletions are then run so that
        // nothing outlives the test.
        dialog.reset();
        delete window.data();
        RunDeferredDeletes();
    }
    // Takes the Qt widget behind a named form element. It assumes the name exists in the form.
    QWidget* Widget(const wchar_t* name) { return dialog->GetElementByName(name)->GetPlatformWindow(); }
    bool Filter(QWidget* widget, QEvent& event) { return helper->eventFilter(widget, &event); }

    // Declared before the dialog, so it is constructed before it and destroyed after it.
    GermanStrings strings{false};
    std::unique_ptr<VetoDialog> dialog;
    // A QPointer nulls itself once the widget is destroyed, which is what keeps the delete in
    // TearDown from acting twice.
    QPointer<QWidget> window;
    AUILib::EventHelper* helper = nullptr;
};

TEST_F(FilterTest, RoutingTable)
{
    auto edit = dialog->GetElementByName(L"lineEdit");
    auto button = dialog->GetElementByName(L"pushButton");
    Recorder onEdit(edit.get());
    Recorder onButton(button.get());
    Recorder onDialog(dialog.get());
    QWidget* editWidget = Widget(L"lineEdit");
    QWidget* buttonWidget = Widget(L"pushButton");

    // One routing case. answer is what the recorder returns, filtered is the filter's expected
    // result, and a null check means no event may reach the recorder at all.
    struct Case {
        const char* name;
        std::function<QEvent*()> make;
        QWidget* target;
        Recorder* recorder;
        bool answer;
        bool filtered;
        std::function<void(const Record&)> check;   // null: nothing delivered
    };
    // Returns a factory so that each case builds a fresh event. Local, window and screen positions
    // are all set to the same point.
    const auto press = [](QPointF at, Qt::KeyboardModifiers mods) {
        return [=]() { return new QMouseEvent(QEvent::MouseButtonPress, at, at, at, Qt::LeftButton, Qt::LeftButton, mods); };
    };
    // Positions round half up. For example, 10.5 and 3.4 give 11 and 3, and the wheel's 100.5 and
    // 20.4 give 101 and 20. QResizeEvent takes the new size first, so old is 10 by 20 and new is
    // 30 by 40.
    const std::vector<Case> cases = {
        {"press rounds half up", press({10.5, 3.4}, Qt::ShiftModifier), editWidget, &onEdit, true, true,
         [](const Record& r) {
             EXPECT_EQ(r.type, 2);
             EXPECT_EQ(r.position.x, 11);
             EXPECT_EQ(r.position.y, 3);
             EXPECT_EQ(r.buttons, 1u);
             EXPECT_EQ(r.modifiers, static_cast<unsigned>(Qt::ShiftModifier));
         }},
        {"press answered false", press({1, 1}, Qt::NoModifier), editWidget, &onEdit, false, false,
         [](const Record& r) { EXPECT_EQ(r.type, 2); }},
        {"timer", [] { return new QTimerEvent(77); }, editWidget, &onEdit, false, false,
         [](const Record& r) {
             EXPECT_EQ(r.type, 1);
             EXPECT_EQ(r.extra, 77);
         }},
        {"resize gives old then new", [] { return new QResizeEvent(QSize(30, 40), QSize(10, 20)); }, editWidget,
         &onEdit, false, false,
         [](const Record& r) {
             EXPECT_EQ(r.type, 14);
             EXPECT_EQ(r.oldSize.width, 10);
             EXPECT_EQ(r.oldSize.height, 20);
             EXPECT_EQ(r.newSize.width, 30);
             EXPECT_EQ(r.newSize.height, 40);
         }},
        {"wheel backwards", [] {
             return new QWheelEvent(QPointF(1, 1), QPointF(100.5, 20.4), QPoint(), QPoint(0, -120), Qt::NoButton,
                                    Qt::ControlModifier, Qt::NoScrollPhase, false);
         }, editWidget, &onEdit, true, true,
         [](const Record& r) {
             EXPECT_EQ(r.type, 31);
             EXPECT_EQ(r.extra, -120);
             EXPECT_EQ(r.position.x, 101);
             EXPECT_EQ(r.position.y, 20);
         }},
        {"leave without tracking", [] { return new QEvent(QEvent::Leave); }, editWidget, &onEdit, true, false, nullptr},
        {"focus in", [] { return new QFocusEvent(QEvent::FocusIn); }, editWidget, &onEdit, true, true,
         [](const Record& r) { EXPECT_EQ(r.type, 8); }},
        {"move as moving", [] { return new QMoveEvent(QPoint(1, 1), QPoint(0, 0)); }, editWidget, &onEdit, false,
         false, [](const Record& r) { EXPECT_EQ(r.type, 1002); }},
        {"palette change never filters", [] { return new QEvent(QEvent::ApplicationPaletteChange); }, editWidget,
         &onEdit, true, false, [](const Record& r) { EXPECT_EQ(r.type, 38); }},
        {"enter is not delivered", [] { return new QEvent(QEvent::Enter); }, editWidget, &onEdit, true, false, nullptr},
        {"window activation on the dialog", [] { return new QEvent(QEvent::WindowActivate); }, window.data(),
         &onDialog, false, false, [](const Record& r) { EXPECT_EQ(r.type, 24); }},
        {"enabled button pressed", press({2, 2}, Qt::NoModifier), buttonWidget, &onButton, false, false,
         [](const Record& r) { EXPECT_EQ(r.type, 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.recorder->records.clear();
        c.recorder->answer = c.answer;
        // The unique_ptr owns each case's event for that iteration only; the filter never keeps
        // it.
        std::unique_ptr<QEvent> event(c.make());
        EXPECT_EQ(Filter(c.target, *event), c.filtered);
        if (!c.check) {
            EXPECT_TRUE(c.recorder->records.empty());
            continue;
        }
        // ASSERT stops this test here, so check never reads a record that is not there.
        ASSERT_EQ(c.recorder->records.size(), 1u);
        c.check(c.recorder->records[0]);
    }

    // A disabled button gets no mouse, hover or wheel events; a disabled
    // edit does.
    buttonWidget->setEnabled(false);
    // Disabling happens only after the table has run, because the table's cases need both widgets
    // enabled.
    editWidget->setEnabled(false);
    onButton.records.clear();
    onEdit.records.clear();
    QMouseEvent mouse(QEvent::MouseButtonPress, QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QHoverEvent hover(QEvent::HoverEnter, QPointF(1, 1), QPointF(0, 0));
    QWheelEvent wheel(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // The disabled button neither filters nor delivers any of the three events. The disabled edit
    // receives the press and the hover, which makes two records.
    EXPECT_FALSE(Filter(buttonWidget, mouse));
    EXPECT_FALSE(Filter(buttonWidget, hover));
    EXPECT_FALSE(Filter(buttonWidget, wheel));
    EXPECT_TRUE(onButton.records.empty());
    Filter(editWidget, mouse);
    Filter(editWidget, hover);
    EXPECT_EQ(onEdit.records.size(), 2u);

    // Leave with tracking.
    edit->SetTrackMouseEvent();
    onEdit.records.clear();
    QEvent leave(QEvent::Leave);
    Filter(editWidget, leave);
    ASSERT_EQ(onEdit.records.size(), 1u);
    EXPECT_EQ(onEdit.records[0].type, 11);

    // Close: vetoed only on the dialog window.
    dialog->veto = true;
    QCloseEvent close;
    // When vetoed, the filter swallows the close and leaves the event ignored, so the window stays
    // open.
    EXPECT_TRUE(Filter(window, close));
    EXPECT_FALSE(close.isAccepted());
    QCloseEvent childClose;
    // A close sent to a child widget is not vetoed, even while veto is set.
    EXPECT_FALSE(Filter(editWidget, childClose));
    dialog->veto = false;
    QCloseEvent allowed;
    EXPECT_FALSE(Filter(window, allowed));
    // seen ends up with two zero entries after the three closes sent above.
    EXPECT_EQ(dialog->seen, (std::vector<int>{0, 0}));

    // Widgets the form did not name have no control.
    QWidget stranger(window);
    QMouseEvent strangerPress(QEvent::MouseButtonPress, QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    EXPECT_FALSE(Filter(&stranger, strangerPress));
}

TEST_F(FilterTest, KeyTable)
{
    auto edit = dialog->GetElementByName(L"lineEdit");
    Recorder onEdit(edit.get());
    QWidget* widget = Widget(L"lineEdit");
    // A delivered case records the type it was sent as. Tab, Escape, Pause, ShortcutOverride and a
    // letter's release are never delivered, and Tab is the only one of those left accepted. A
    // letter press the procedure claims is filtered and ends up ignored; an unclaimed one passes
    // on accepted.
    const struct {
        const char* name;
        QEvent::Type type;
        int key;
        const char* text;
        bool answer;
        bool delivered;
        bool filtered;
        bool acceptedAfter;
    } cases[] = {
        {"tab", QEvent::KeyPress, Qt::Key_Tab, "\t", true, false, false, true},
        {"escape", QEvent::KeyPress, Qt::Key_Escape, "\x1b", true, false, false, false},
        {"pause", QEvent::KeyPress, Qt::Key_Pause, "", true, false, false, false},
        {"shortcut override", QEvent::ShortcutOverride, Qt::Key_A, "a", true, false, false, false},
        {"letter release", QEvent::KeyRelease, Qt::Key_A, "a", true, false, false, false},
        {"special release", QEvent::KeyRelease, Qt::Key_Delete, "", false, true, false, true},
        {"letter, procedure true", QEvent::KeyPress, Qt::Key_A, "a", true, true, true, false},
        {"letter, procedure false", QEvent::KeyPress, Qt::Key_A, "a", false, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        onEdit.records.clear();
        onEdit.answer = c.answer;
        // Keypad is sent together with Shift, but the record expects Shift alone, so the keypad
        // modifier never reaches the control.
        QKeyEvent event(c.type, c.key, Qt::ShiftModifier | Qt::KeypadModifier, QString::fromLatin1(c.text));
        EXPECT_EQ(Filter(widget, event), c.filtered);
        EXPECT_EQ(event.isAccepted(), c.acceptedAfter);
        EXPECT_EQ(onEdit.records.size(), c.delivered ? 1u : 0u);
        if (c.delivered && !onEdit.records.empty()) {
            EXPECT_EQ(onEdit.records[0].type, static_cast<int>(c.type));
            EXPECT_EQ(onEdit.records[0].modifiers, static_cast<unsigned>(Qt::ShiftModifier));
            EXPECT_EQ(onEdit.records[0].buttons, static_cast<unsigned>(c.key));
        }
    }
}

// Key handling traces nothing to standard error (it did on every key press);
// at the logger's debug level it keeps its last trace there.
TEST_F(FilterTest, KeyTracesGoToTheLoggerAtItsDebugLevelOnly)
{
    // Static, because only a lambda without captures converts to QtMessageHandler.
    static int messages = 0;
    messages = 0;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) { ++messages; });
    // Returns the first log line starting at "Debug: ", or an empty string if there is none.
    auto debugEntry = [] {
        std::wostringstream out;
        AUILibLogger::GetInstance().WriteLog(out);
        const std::wstring text = out.str();
        const std::size_t at = text.find(L"Debug: ");
        return at == std::wstring::npos ? std::wstring() : text.substr(at, text.find(L'\n', at) - at);
    };
    Recorder onEdit(dialog->GetElementByName(L"lineEdit").get());
    QWidget* widget = Widget(L"lineEdit");
    // Each call sends a shortcut override and then a press. KeyTable shows that only the press is
    // delivered, so two calls give two records.
    auto press = [&] {
        QKeyEvent shortcut(QEvent::ShortcutOverride, Qt::Key_A, Qt::NoModifier, "a");
        Filter(widget, shortcut);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        Filter(widget, key);
    };
    ASSERT_FALSE(AUILibLogger::GetInstance().IsDebugLevel());
    press();
    EXPECT_EQ(debugEntry(), L"");

    AUILibLogger::GetInstance().SetDebugLevel(true);
    press();
    AUILibLogger::GetInstance().SetDebugLevel(false);
    // The previous handler is put back before anything is checked, so a failing expectation still
    // leaves Qt's messages routed as before.
    qInstallMessageHandler(previous);
    EXPECT_EQ(messages, 0);
    EXPECT_EQ(debugEntry(), L"Debug: Event processed and NOT propagated to parent");
    EXPECT_EQ(onEdit.records.size(), 2u);   // each key press reached the edit
}

TEST_F(FilterTest, GuardAfterDeactivation)
{
    auto edit = dialog->GetElementByName(L"lineEdit");
    Recorder onEdit(edit.get());
    QWidget* widget = Widget(L"lineEdit");
    // The interval is changed below and restored at the end, since it is shared by the whole
    // application.
    const int interval = QApplication::keyboardInputInterval();
    const auto key = [&](int code, bool repeat, QEvent::Type type = QEvent::KeyPress) {
        QKeyEvent event(type, code, Qt::NoModifier, QString(), repeat);
        return Filter(widget, event);
    };
    QEvent deactivate(QEvent::WindowDeactivate);

    Filter(window, deactivate);
    // Right after a deactivation, a fresh Return is swallowed and delivered nowhere.
    EXPECT_TRUE(key(Qt::Key_Return, false));   // soon after: swallowed
    EXPECT_TRUE(onEdit.records.empty());

    // Later, once the guard's timer has run, a fresh press is delivered. A
    // press the guard swallows changes nothing, so the row presses until
    // one gets through (a loaded machine may run the timer late).
    const auto returnOnceGuardLapses = [&] {
        // Caps the wait at 60 seconds, so a guard that never lapses ends the loop instead of
        // hanging the test.
        QDeadlineTimer hang(60000);
        while (key(Qt::Key_Return, false) && !hang.hasExpired())
            QTest::qWait(1);
    };
    // With a 5 ms interval, the guard lapses quickly enough for the loop to finish. The single
    // record after it is the press that got through.
    QApplication::setKeyboardInputInterval(5);
    Filter(window, deactivate);
    returnOnceGuardLapses();
    EXPECT_EQ(onEdit.records.size(), 1u);

    // Auto-repeated Space is swallowed from a deactivation until a release,
    // whether or not the guard still runs.
    Filter(window, deactivate);
    returnOnceGuardLapses();
    onEdit.records.clear();
    EXPECT_TRUE(key(Qt::Key_Space, true));
    EXPECT_TRUE(key(Qt::Key_Space, true));
    // Releasing any key, here Shift, ends the swallowing of auto-repeated Space, so the next
    // repeated Space passes.
    key(Qt::Key_Shift, false, QEvent::KeyRelease);
    EXPECT_FALSE(key(Qt::Key_Space, true));
    // A deactivation during auto-repeat starts no guard, however long.
    QApplication::setKeyboardInputInterval(60000);
    // This deactivation comes right after a delivered repeat. Even with a 60-second interval, a
    // fresh Enter is then not swallowed.
    Filter(window, deactivate);
    key(Qt::Key_Shift, false, QEvent::KeyRelease);
    EXPECT_FALSE(key(Qt::Key_Enter, false));
    QApplication::setKeyboardInputInterval(interval);
}

TEST_F(FilterTest, InputMethodToolTipsAndQueuedCalls)
{
    auto edit = dialog->GetElementByName(L"lineEdit");
    Recorder onEdit(edit.get());
    QWidget* widget = Widget(L"lineEdit");

    QInputMethodEvent commit;
    // A commit of two characters becomes two key events, one per character. Each carries its
    // character as text, key 0 and 0x01FFFFFF as native key.
    commit.setCommitString("éz");
    onEdit.answer = false;
    EXPECT_FALSE(Filter(widget, commit));
    ASSERT_EQ(onEdit.records.size(), 2u);
    EXPECT_EQ(onEdit.records[0].text, L"é");
    EXPECT_EQ(onEdit.records[1].text, L"z");
    EXPECT_EQ(onEdit.records[0].buttons, 0x01FFFFFFu);
    EXPECT_EQ(onEdit.records[0].extra, 0);
    auto editImpl = std::dynamic_pointer_cast<AUILib::BaseImplQt>(edit->GetBaseImpl());
    // While a change is in progress, commits are neither delivered nor filtered, whatever the
    // answer.
    editImpl->SetChangeInProgress(true);
    onEdit.records.clear();
    onEdit.answer = true;
    EXPECT_FALSE(Filter(widget, commit));
    EXPECT_TRUE(onEdit.records.empty());
    editImpl->SetChangeInProgress(false);
    // After the flag is cleared, the same commit with an answer of true is filtered. An empty
    // commit is not filtered.
    EXPECT_TRUE(Filter(widget, commit));
    QInputMethodEvent empty;
    EXPECT_FALSE(Filter(widget, empty));

    // Shows the dialog, so the tool tips below can become visible.
    dialog->DoModeless();
    QRect first(0, 0, 10, 10);
    QRect second(5, 5, 10, 10);
    // The two areas overlap from 5 to 9. A point inside both, such as 7,7 or 9,9, shows the first
    // tip set; 12,12 lies only in the second; 50,50 lies in neither.
    dialog->SetToolTip(edit, L"first", L"", 0, &first);
    dialog->SetToolTip(edit, L"second", L"", 0, &second);
    const struct {
        QPoint at;
        const char* shown;
    } tips[] = {{{7, 7}, "first"}, {{9, 9}, "first"}, {{12, 12}, "second"}, {{50, 50}, ""}};
    for (const auto& t : tips) {
        SCOPED_TRACE(t.shown);
        QHelpEvent help(QEvent::ToolTip, t.at, widget->mapToGlobal(t.at));
        // Every tool tip event is filtered, including the one that only hides the tip.
        EXPECT_TRUE(Filter(widget, help));
        if (*t.shown) {
            ASSERT_TRUE(QToolTip::isVisible());
            EXPECT_TRUE(QToolTip::text().contains(t.shown)) << QToolTip::text().toStdString();
        } else {
            // Outside every area the tip is hidden (after Qt's short delay).
            for (int i = 0; i < 100 && QToolTip::isVisible(); ++i)
                QTest::qWait(20);
            EXPECT_FALSE(QToolTip::isVisible());
        }
    }
    QToolTip::hideText();

    // Queued signal calls run through the filter of the receiver's widget.
    AUILib::Signal<int> signal;
    std::vector<int> seen;
    signal.ConnectQueued([&seen](int v) { seen.push_back(v); }, edit);
    // A queued connection runs nothing at emit time. Both calls wait as posted events for the
    // edit's widget and run in emission order once those events are sent.
    signal.Emit(5);
    signal.Emit(6);
    EXPECT_TRUE(seen.empty());
    QCoreApplication::sendPostedEvents(widget);
    EXPECT_EQ(seen, (std::vector<int>{5, 6}));
}

TEST(Filter, DropsTableViewportAndFocusWatcher)
{
    GermanStrings strings(false);
    VetoDialog dialog(FormPath("drop"));
    // The table's viewport, not the table's own widget, is where drops arrive. The filter still
    // delivers them to the table's control.
    WindowGuard guard(dialog.GetWndPtr());
    auto table = dialog.GetElementByName(L"table");
    ASSERT_TRUE(table);
    Recorder onTable(table.get());
    auto* tableWidget = static_cast<QTableWidget*>(table->GetPlatformWindow());
    QWidget* viewport = tableWidget->viewport();
    AUILib::EventHelper* helper = dialog.Impl()->GetEventHelper();

    QMimeData data;
    data.setUrls({QUrl("file:///tmp/a%20b.txt"), QUrl("file:///tmp/c.pdf"), QUrl("file:///tmp/%C3%A9.txt")});
    const auto drop = [&](QWidget* at) {
        QDropEvent event(QPointF(2.5, 3.5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        return helper->eventFilter(at, &event);
    };
    // Until drops are enabled, a drop is neither filtered nor delivered, and drag enter is
    // refused.
    EXPECT_FALSE(drop(viewport));   // drops not accepted
    EXPECT_TRUE(onTable.records.empty());
    QDragEnterEvent refused(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    EXPECT_FALSE(helper->eventFilter(viewport, &refused));

    table->SetAcceptDrops(true);
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Once enabled, drag enter is filtered and accepted with its proposed action.
    EXPECT_TRUE(helper->eventFilter(viewport, &enter));
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), enter.proposedAction());
    onTable.answer = true;
    EXPECT_TRUE(drop(viewport));
    ASSERT_EQ(onTable.records.size(), 1u);
    EXPECT_EQ(onTable.records[0].type, 63);
    // The drop point 2.5,3.5 rounds to 3,4. The file URLs arrive as local paths with percent
    // escapes undone, so a%20b becomes a b and the UTF-8 escape becomes é.
    EXPECT_EQ(onTable.records[0].position.x, 3);
    EXPECT_EQ(onTable.records[0].position.y, 4);
    EXPECT_EQ(onTable.records[0].files, (std::vector<std::wstring>{L"/tmp/a b.txt", L"/tmp/c.pdf", L"/tmp/é.txt"}));
    QMimeData noUrls;
    noUrls.setText("plain");
    QDropEvent textDrop(QPointF(1, 1), Qt::CopyAction, &noUrls, Qt::LeftButton, Qt::NoModifier);
    // Data without URLs still delivers a drop event, with an empty file list.
    helper->eventFilter(viewport, &textDrop);
    ASSERT_EQ(onTable.records.size(), 2u);
    EXPECT_TRUE(onTable.records[1].files.empty());

    // The focus watcher reports and passes every event on.
    QLineEdit line;
    // The line edit is the watcher's parent, so it deletes the watcher when the line edit goes.
    auto* watcher = new AUILib::FocusWatcher(&line);
    line.installEventFilter(watcher);
    QSignalSpy spy(watcher, &AUILib::FocusWatcher::focusChanged);
    QFocusEvent in(QEvent::FocusIn);
    QFocusEvent out(QEvent::FocusOut);
    // The watcher never swallows an event. It emits true for focus in and false for focus out.
    EXPECT_FALSE(watcher->eventFilter(&line, &in));
    EXPECT_FALSE(watcher->eventFilter(&line, &out));
    ASSERT_EQ(spy.count(), 2);
    EXPECT_TRUE(spy[0][0].toBool());
    EXPECT_FALSE(spy[1][0].toBool());
}

} // namespace
