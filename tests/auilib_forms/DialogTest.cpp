// The public dialog: closing through FilterDone, lifetime of the window
// beyond the dialog, fit-to-screen, tool-tip texts and cursors.
#include "AgnosticUIException.h"
#include "PngBytes.h"
#include "Button.h"
#include "ButtonBoxImplQt.h"
#include "DialogQt.h"
#include "FormTestSupport.h"
#include "Label.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QBuffer>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QTest>
#include <QToolTip>

namespace {

TEST(Dialogs, FilterDoneVetoKeepsWindowOpen)
{
    GermanStrings strings(false);
    VetoDialog dialog(FormPath("main"));
    QPointer<QWidget> window = dialog.GetWndPtr();
    WindowGuard guard(window);
    dialog.veto = true;
    dialog.DoModeless();
    auto* qdialog = static_cast<QDialog*>(window.data());

    // Four close attempts are made while the veto is set: Done(DoneOK), accept, Escape and close.
    dialog.Done(AUILib::Dialog::DoneOK);
    qdialog->accept();
    QTest::keyClick(qdialog, Qt::Key_Escape);
    // close returns false because the veto refused it.
    EXPECT_FALSE(qdialog->close());
    RunDeferredDeletes();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    // The expected order is 1, 1, 0, 0: the two accepting attempts record 1 and the two rejecting
    // ones record 0.
    EXPECT_EQ(dialog.seen, (std::vector<int>{1, 1, 0, 0}));

    // The Dialog's own result codes pass through unchanged.
    dialog.veto = false;
    // Result 7 has no name here, yet it reaches QDialog::result unchanged.
    dialog.Done(static_cast<AUILib::Dialog::DoneState>(7));
    EXPECT_EQ(qdialog->result(), 7);
    RunDeferredDeletes();
    // Once the veto is lifted the window is deleted through a deferred delete, and the dialog's
    // own pointer becomes null as well.
    EXPECT_FALSE(window);
    EXPECT_FALSE(dialog.GetWndPtr());
    EXPECT_THROW(dialog.Done(AUILib::Dialog::DoneOK), AUILib::AgnosticUIException);
    try {
        dialog.Done(AUILib::Dialog::DoneOK);
    } catch (const AUILib::AgnosticUIException& e) {
        // Pins the exact text that the invalid-control exception carries.
        EXPECT_STREQ(e.what(), "../include/Qt/DialogImplQt.h: 649 \"Invalid Control!");
    }
    // Without a window the dialog's operations do nothing.
    dialog.Show(true, true);
    dialog.Update();
    // DoModal without a window returns 0, and GetBackgroundColor returns 0.
    EXPECT_EQ(dialog.DoModal(), 0);
    EXPECT_EQ(dialog.GetBackgroundColor(), 0);
}

TEST(Dialogs, RejectClosesDespiteVetoAndEscapeNeedsCloseHint)
{
    GermanStrings strings(false);
    {
        VetoDialog dialog(FormPath("main"));
        QPointer<QWidget> window = dialog.GetWndPtr();
        dialog.veto = true;
        dialog.DoModeless();
        // reject bypasses FilterDone even while the veto is set: the window is deleted and seen
        // stays empty.
        static_cast<QDialog*>(window.data())->reject();
        RunDeferredDeletes();
        EXPECT_FALSE(window);
        EXPECT_TRUE(dialog.seen.empty());
    }
    {
        // These flags carry no close-button hint, so Escape neither closes the window nor reaches
        // FilterDone.
        VetoDialog dialog(FormPath("main"), nullptr, 0x80u | Qt::Dialog | Qt::WindowTitleHint);
        QPointer<QWidget> window = dialog.GetWndPtr();
        WindowGuard guard(window);
        dialog.DoModeless();
        QTest::keyClick(window.data(), Qt::Key_Escape);
        RunDeferredDeletes();
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(dialog.seen.empty());
    }
}

TEST(Dialogs, ModalResultAndValuesReadInFilterDone)
{
    GermanStrings strings(false);
    struct Modal : VetoDialog {
        using VetoDialog::VetoDialog;
        bool InitializeControls() override
        {
            initialized = true;
            // The singleShot posts Done on the window, so it runs only once the modal event loop
            // is running.
            QTimer::singleShot(0, GetWndPtr(), [this]() { Done(DoneOK); });
            return true;
        }
        int FilterDone(int result) override
        {
            // The text is read inside FilterDone while the widgets still exist. After DoModal
            // returns, the element's platform window is gone.
            text = static_cast<QPushButton*>(GetElementByName(L"pushButton")->GetPlatformWindow())->text();
            return VetoDialog::FilterDone(result);
        }
        bool initialized = false;
        QString text;
    };
    Modal dialog(FormPath("main"));
    QPointer<QWidget> window = dialog.GetWndPtr();
    // DoModal returns 1, the result that Done(DoneOK) produced.
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_TRUE(dialog.initialized);
    EXPECT_TRUE(dialog.IsModal());
    EXPECT_EQ(dialog.text, "Press me");
    EXPECT_FALSE(window);   // deleted on return
    EXPECT_FALSE(dialog.GetElementByName(L"pushButton")->GetPlatformWindow());
}

TEST(Dialogs, WindowOutlivesDialog)
{
    GermanStrings strings(false);
    // A unique_ptr is used so the dialog can be destroyed partway through the test while its
    // window lives on.
    auto dialog = std::make_unique<VetoDialog>(FormPath("main"));
    QPointer<QWidget> window = dialog->GetWndPtr();
    dialog->veto = true;
    int resizes = 0;
    dialog->OnResize.Connect([&resizes]() { ++resizes; });
    QWidget parent;
    dialog->DoModeless(&parent);
    // DoModeless with a parent reparents the window, yet it remains a top-level window.
    EXPECT_EQ(window->parentWidget(), &parent);
    EXPECT_TRUE(window->isWindow());
    auto* box = window->findChild<QDialogButtonBox*>("buttonBox");
    ASSERT_TRUE(box);
    QPointer<QPushButton> ok = box->button(QDialogButtonBox::Ok);
    QPointer<QPushButton> cancel = box->button(QDialogButtonBox::Cancel);
    // The implementation may be held longer than the dialog: its filter
    // then acts without an owner.
    std::shared_ptr<AUILib::BaseImpl> held = dialog->GetBaseImpl();
    bool destroyedReported = false;
    dialog->OnDestroyed.Connect([&destroyedReported](AUILib::BaseGUIObject*) { destroyedReported = true; });
    // Showing caused at least one resize. The count is compared again after the owner is gone.
    EXPECT_GE(resizes, 1);
    const int resizesBefore = resizes;
    dialog.reset();
    // Destroying the dialog clears the window's owner even though the implementation is still
    // held.
    EXPECT_FALSE(static_cast<AUILib::DialogQt*>(window.data())->GetOwner());

    // The resize, the two clicks and the Tab key all happen without an owner, and the window stays
    // open.
    window->resize(400, 300);
    QTest::mouseClick(ok, Qt::LeftButton);
    QTest::mouseClick(cancel, Qt::LeftButton);
    QTest::keyClick(window.data(), Qt::Key_Tab);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    // Without its Dialog the window is a plain QDialog: Escape rejects.
    QTest::keyClick(window.data(), Qt::Key_Escape);
    RunDeferredDeletes();
    EXPECT_FALSE(window);
    EXPECT_FALSE(ok);
    // OnDestroyed was connected before the reset and still never fired, and no resize reached the
    // destroyed dialog's signal.
    EXPECT_FALSE(destroyedReported);
    EXPECT_EQ(resizes, resizesBefore);
    held.reset();
}

TEST(Dialogs, FitToScreenSmallAndLargeContent)
{
    GermanStrings strings(false);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    for (bool large : {false, true}) {
        SCOPED_TRACE(large ? "large" : "small");
        // The large-case bounds below are half the screen, in line with the 0.5 passed here.
        VetoDialog dialog(FormPath("scroll"), nullptr, 0, 0.5);
        QWidget* window = dialog.GetWndPtr();
        WindowGuard guard(window);
        auto* area = window->findChild<QScrollArea*>("scrollArea");
        ASSERT_TRUE(area);
        if (large)
            window->findChild<QLabel*>("contentLabel")->setMinimumSize(screen.width() * 2, screen.height() * 2);
        // The label is not the scroll area's child, so the call leaves the window hidden.
        dialog.ResizeDialogAccordingScreen(dialog.GetElementByName(L"contentLabel").get());   // not the area's child
        EXPECT_FALSE(window->isVisible());
        dialog.ResizeDialogAccordingScreen(&dialog);
        EXPECT_TRUE(window->isVisible());
        const QMargins m = window->layout()->contentsMargins();
        const QSize hint = area->widget()->sizeHint();
        // dw is the frame width minus the client width. The small case adds it to both the width
        // and the height.
        const int dw = window->frameGeometry().width() - window->geometry().width();
        // The button box below the area takes its room too: the window is
        // as large as its layout needs, never drawn over.
        const QSize need = window->layout()->totalMinimumSize();
        EXPECT_GE(window->minimumSize().width(), need.width());
        EXPECT_GE(window->minimumSize().height(), need.height());
        auto* box = window->findChild<QWidget*>("buttonBox");
        ASSERT_TRUE(box);
        window->layout()->activate();
        EXPECT_GE(box->geometry().top(), area->geometry().bottom());
        EXPECT_LE(box->geometry().bottom(), window->height());
        // Small content: both scroll bars are off, the area is the hint plus twice its frame
        // width, and the window takes the larger of that plus margins or the layout's need.
        if (!large) {
            EXPECT_EQ(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
            EXPECT_EQ(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
            EXPECT_EQ(area->minimumSize(), QSize(hint.width() + 2 * area->frameWidth(),
                                                 hint.height() + 2 * area->frameWidth()));
            EXPECT_EQ(window->minimumSize(), QSize(std::max(hint.width() + dw + m.left() + m.right(), need.width()),
                                                   std::max(hint.height() + dw + m.top() + m.bottom(), need.height())));
        } else {
            EXPECT_EQ(area->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
            EXPECT_EQ(area->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
            EXPECT_LE(window->minimumSize().width(), screen.width() / 2 + area->verticalScrollBar()->sizeHint().width());
            EXPECT_LE(window->minimumSize().height(), screen.height() / 2 + area->horizontalScrollBar()->sizeHint().height());
        }
        // Minimum and maximum are equal, so the window and the area are fixed in size.
        EXPECT_EQ(window->minimumSize(), window->maximumSize());
        EXPECT_EQ(area->minimumSize(), area->maximumSize());
        window->move(40, 50);
        const QPoint before = window->pos();
        // Resizing again must keep a position the user moved the window to.
        dialog.ResizeDialogAccordingScreen(&dialog);
        EXPECT_EQ(window->pos(), before);
    }
    // A form whose first item is no scroll area is left alone, not shown.
    VetoDialog plain(FormPath("main"));
    WindowGuard guard(plain.GetWndPtr());
    plain.ResizeDialogAccordingScreen(&plain);
    EXPECT_FALSE(plain.GetWndPtr()->isVisible());
}

TEST(Dialogs, ToolTipTextTable)
{
    // Every expected text is wrapped in this pre-formatted div.
    const QString div = "<div style = 'white-space:pre'>";
    const QString wide(400, QLatin1Char('x'));
    const struct {
        const char* name;
        QString text;
        QString title;
        int maxWidth;
        QString expected;
    } cases[] = {
        {"one-letter title, no width", "short", "T", 0, div + "<b>T</b><br>short</div>"},
        {"no title", "short", "", 0, div + "short</div>"},
        {"line feed without excess stays", "a\nb", "", 100000, div + "a\nb</div>"},
        {"wrapped at blanks", "ab cd", "", 1, div + "a<br>b <br>c<br>d</div>"},
        {"line feed in a wrapped text", "ab\ncd", "", 1, div + "a<br>b<br><br>c<br>d</div>"},
        {"long title raises the limit", "short", wide, 1, div + "<b>" + wide + "</b><br>short</div>"},
        {"one character is never wrapped", "W", "", 1, div + "W</div>"},
        {"markup inserted as given", "<i>x</i>", "<u>", 0, div + "<b><u></b><br><i>x</i></div>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AUILib::BuildToolTipText(c.text, c.title, c.maxWidth), c.expected);
    }

    GermanStrings strings(false);
    VetoDialog dialog(FormPath("main"));
    WindowGuard guard(dialog.GetWndPtr());
    auto edit = dialog.GetElementByName(L"lineEdit");
    QRect area(1, 2, 3, 4);
    // The first call gives an explicit area and the second gives a null area. The third has a null
    // element and attaches to the dialog itself.
    dialog.SetToolTip(edit, L"Name", L"T", 0, &area);
    dialog.SetToolTip(edit, L"Name again", L"", 0, nullptr);
    dialog.SetToolTip(nullptr, L"Whole dialog", L"", 0, nullptr);
    auto editImpl = std::dynamic_pointer_cast<AUILib::BaseImplQt>(edit->GetBaseImpl());
    // The second call adds an entry rather than replacing the first, which gives two entries.
    ASSERT_EQ(editImpl->ToolTips().size(), 2u);
    EXPECT_EQ(editImpl->ToolTips()[0].area, area);
    EXPECT_EQ(editImpl->ToolTips()[1].text, div + "Name again</div>");
    const AUILib::Rect client = edit->GetClientRect();
    // A null area takes the element's client rectangle, copied corner to corner.
    EXPECT_EQ(editImpl->ToolTips()[1].area, QRect(QPoint(client.left, client.top), QPoint(client.right, client.bottom)));
    // The accessible name is the last text, without the div markup.
    EXPECT_EQ(edit->GetPlatformWindow()->accessibleName(), "Name again");
    EXPECT_EQ(dialog.Impl()->ToolTips().size(), 1u);
}

// The shape on top of the override stack, -1 when the stack is empty.
int OverrideShape()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? static_cast<int>(cursor->shape()) : -1;
}

TEST(Dialogs, CursorTable)
{
    GermanStrings strings(false);
    VetoDialog dialog(FormPath("main"));
    QWidget* window = dialog.GetWndPtr();
    WindowGuard guard(window);
    // The override stack is emptied first, so the shape read after each call comes only from that
    // call.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    const int none = -1;

    dialog.SetCursorType(AUILib::CursorIBeam);
    EXPECT_EQ(OverrideShape(), static_cast<int>(Qt::IBeamCursor));
    // The window's own cursor is the arrow, so Normal pops the override.
    dialog.SetCursorType(AUILib::CursorNormal);   // window's own cursor is the arrow
    EXPECT_EQ(OverrideShape(), none);

    window->setCursor(Qt::CrossCursor);
    dialog.SetCursorType(AUILib::CursorIBeam);
    // With a different own cursor, Normal leaves the IBeam override on the stack.
    dialog.SetCursorType(AUILib::CursorNormal);   // another own cursor: the stack stays
    EXPECT_EQ(OverrideShape(), static_cast<int>(Qt::IBeamCursor));
    QGuiApplication::restoreOverrideCursor();
    window->unsetCursor();

    // Custom without a loaded cursor pushes an arrow. Each such push is popped by hand.
    dialog.SetCursorType(AUILib::CursorCustom);   // none loaded: the arrow
    EXPECT_EQ(OverrideShape(), static_cast<int>(Qt::ArrowCursor));
    QGuiApplication::restoreOverrideCursor();
    // An out-of-range type also falls back to the arrow.
    dialog.SetCursorType(static_cast<AUILib::CursorTypes>(99));
    EXPECT_EQ(OverrideShape(), static_cast<int>(Qt::ArrowCursor));
    QGuiApplication::restoreOverrideCursor();

    const QByteArray png = PngBytes();
    const auto* data = reinterpret_cast<const unsigned char*>(png.constData());
    // Four failing loads: PNG bytes declared as BMP, zero length, bytes that are not an image, and
    // a missing file.
    EXPECT_FALSE(dialog.LoadCustomCursor(data, png.size(), 1, 1, AUILib::ImageBMP));
    EXPECT_FALSE(dialog.LoadCustomCursor(data, 0, 1, 1, AUILib::ImagePNG));
    EXPECT_FALSE(dialog.LoadCustomCursor(reinterpret_cast<const unsigned char*>("junk"), 4, 1, 1, AUILib::ImagePNG));
    EXPECT_FALSE(dialog.LoadCustomCursor(L"/nonexistent/cursor.png", 1, 1));
    // The hotspot given here, (2, 3), is checked on the override cursor below.
    ASSERT_TRUE(dialog.LoadCustomCursor(data, png.size(), 2, 3, AUILib::ImagePNG));
    dialog.SetCursorType(AUILib::CursorCustom);
    ASSERT_TRUE(QGuiApplication::overrideCursor());
    EXPECT_EQ(OverrideShape(), static_cast<int>(Qt::BitmapCursor));
    EXPECT_EQ(QGuiApplication::overrideCursor()->hotSpot(), QPoint(2, 3));
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(OverrideShape(), none);
}

TEST(Dialogs, WindowOperations)
{
    GermanStrings strings(false);
    VetoDialog dialog(FormPath("main"));
    QWidget* window = dialog.GetWndPtr();
    WindowGuard guard(window);
    dialog.SetWindowTitle(L"Grüße");
    EXPECT_EQ(window->windowTitle(), "Grüße");
    // Alpha 0x7F is read back as 0xFF, so the background is stored opaque.
    dialog.SetBackgroundColor(0x7F123456);
    EXPECT_EQ(static_cast<unsigned>(dialog.GetBackgroundColor()), 0xFF123456u);
    dialog.SetUIPath(L"other");
    EXPECT_EQ(dialog.GetUIPath(), L"other");
    EXPECT_EQ(dialog.GetHandle(), window);
    EXPECT_EQ(dialog.GetControlType(), AUILib::ControlTypeDialog);

    auto button = dialog.GetControlPtr<AUILib::Button*>(L"pushButton");
    auto* push = static_cast<QPushButton*>(button->GetPlatformWindow());
    dialog.SetDefaultButton(button);
    EXPECT_TRUE(push->isDefault());
    dialog.SetDefaultButton(nullptr);
    EXPECT_FALSE(push->isDefault());
    push->setAutoDefault(true);
    // DoModeless clears autoDefault on every show.
    dialog.DoModeless();   // each show clears the defaults again
    EXPECT_FALSE(push->autoDefault());

    // Focus is set before activation and read after it, so the chosen control keeps focus once the
    // window becomes active.
    dialog.SetFocusToCtrl(dialog.GetElementByName(L"lineEdit").get());
    QApplication::setActiveWindow(window);
    EXPECT_EQ(dialog.GetFocusedCtrlPtr(), dialog.GetElementByName(L"lineEdit"));
}

} // namespace
