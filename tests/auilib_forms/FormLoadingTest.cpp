// Form loading from the build's enciphered fixtures: controls, widgets,
// lines, flags, the wrapped button box and hostile forms.
#include "AgnosticUIException.h"
#include "Button.h"
#include "ButtonBox.h"
#include "ButtonBoxImplQt.h"
#include "Edit.h"
#include "FormTestSupport.h"
#include "KwQUiLoader.h"
#include "Label.h"
#include "LanguageFileDir.h"
#include "Line.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTest>

namespace {

using AUILib::ControlType;

// Returns the Qt widget behind the named control, or null when the dialog has no control of that
// name, so the tests below can cast it straight to the Qt class they expect.
QWidget* WidgetOf(const AUILib::Dialog& dialog, const wchar_t* name)
{
    auto control = dialog.GetElementByName(name);
    return control ? control->GetPlatformWindow() : nullptr;
}

// Loads the main fixture without translations and checks that every control the form names comes
// back wrapped, under its own name, inside the dialog's window. It also checks the line shapes,
// the window flags and the title as the form writes them.
TEST(Forms, MainFixtureControlsWidgetsAndLines)
{
    // With false no strings are loaded, so the form's own English texts stay in place for the
    // label and title checks below.
    GermanStrings strings(false);
    VetoDialog dialog(FormPath("main"));
    WindowGuard guard(dialog.GetWndPtr());

    // One row per control: the name the form gives it, the control type the library must report,
    // and the class name its Qt widget must carry.
    const struct {
        const wchar_t* name;
        ControlType type;
        const char* widgetClass;
    } expected[] = {
        {L"pushButton", AUILib::ControlTypeButton, "AUILib::ButtonQt"},
        {L"lineEdit", AUILib::ControlTypeEdit, "AUILib::EditQt"},
        {L"lineVertical", AUILib::ControlTypeLine, "AUILib::LineQt"},
        {L"lineHorizontal", AUILib::ControlTypeLine, "AUILib::LineQt"},
        {L"lineOddCase", AUILib::ControlTypeLine, "AUILib::LineQt"},
        {L"label", AUILib::ControlTypeLabel, "AUILib::LabelQt"},
        {L"sizeLabel", AUILib::ControlTypeLabel, "AUILib::LabelQt"},
        {L"noteLabel", AUILib::ControlTypeLabel, "AUILib::LabelQt"},
        {L"buttonBox", AUILib::ControlTypeButtonBox, "AUILib::ButtonBoxQt"},
    };
    // The count must equal the table's nine rows, so the form yields no control beyond those
    // listed.
    EXPECT_EQ(dialog.Impl()->GetControls().size(), std::size(expected));
    for (const auto& e : expected) {
        // Naming the row in the trace tells a failure's control apart, because every check in the
        // loop is shared.
        SCOPED_TRACE(QString::fromWCharArray(e.name).toStdString());
        auto control = dialog.GetElementByName(e.name);
        // An ASSERT here returns from the whole test, not just this row, since a missing control
        // leaves nothing to check.
        ASSERT_TRUE(control);
        EXPECT_EQ(control->GetControlType(), e.type);
        EXPECT_EQ(control->GetName(), e.name);
        QWidget* widget = control->GetPlatformWindow();
        ASSERT_TRUE(widget);
        // The meta-object's class name shows that the library's own widget class was built in
        // place of the plain Qt class the form names.
        EXPECT_STREQ(widget->metaObject()->className(), e.widgetClass);
        EXPECT_EQ(widget->objectName(), QString::fromWCharArray(e.name));
        EXPECT_TRUE(dialog.GetWndPtr()->isAncestorOf(widget));
        // Every wrapped widget must have mouse tracking switched on.
        EXPECT_TRUE(widget->testAttribute(Qt::WA_MouseTracking));
    }
    EXPECT_TRUE(dialog.GetControlPtr<AUILib::Button*>(L"pushButton"));
    EXPECT_TRUE(dialog.GetControlPtr<AUILib::Edit*>(L"lineEdit"));
    // A typed lookup gives null when the named control is of another type, here an edit asked for
    // as a button.
    EXPECT_FALSE(dialog.GetControlPtr<AUILib::Button*>(L"lineEdit"));
    // The form's root widget is the dialog itself and is not listed as one of its controls.
    EXPECT_FALSE(dialog.GetElementByName(L"MainDialog"));
    EXPECT_FALSE(dialog.GetElementByName(L"nothing"));

    EXPECT_STREQ(dialog.GetWndPtr()->metaObject()->className(), "AUILib::DialogQt");
    // The dialog's user value is the same pointer as its window.
    EXPECT_EQ(dialog.GetUserValue(), dialog.GetWndPtr());
    EXPECT_EQ(static_cast<QFrame*>(WidgetOf(dialog, L"lineVertical"))->frameShape(), QFrame::VLine);
    EXPECT_EQ(static_cast<QFrame*>(WidgetOf(dialog, L"lineHorizontal"))->frameShape(), QFrame::HLine);
    // As Qt's builder makes a line: vertical for any key but Horizontal.
    EXPECT_EQ(static_cast<QFrame*>(WidgetOf(dialog, L"lineOddCase"))->frameShape(), QFrame::VLine);

    // The same value appears in the window-flags table below as the result for a given value of 0,
    // which is what this dialog is built with.
    EXPECT_EQ(static_cast<unsigned>(dialog.GetWndPtr()->windowFlags()), 0x0A003103u);
    EXPECT_EQ(dialog.Impl()->GetWindowFlags(), 0x0A003103u);
    // Closing deletes the window, which the repeated-names test relies on when it closes the
    // window and expects its pointers to clear.
    EXPECT_TRUE(dialog.GetWndPtr()->testAttribute(Qt::WA_DeleteOnClose));
    // Untranslated, the multi-line label is read as written.
    EXPECT_EQ(static_cast<QLabel*>(WidgetOf(dialog, L"label"))->text(), "First line\nSecond line");
    EXPECT_EQ(dialog.GetWndPtr()->windowTitle(), "Main form");
}

// Runs once without strings and once with German strings, so the wrapped buttons' order and texts
// are checked both ways.
TEST(Forms, ButtonBoxWrappedInTableOrderAndFormConnectionsGone)
{
    for (bool german : {false, true}) {
        SCOPED_TRACE(german ? "German strings" : "no strings");
        GermanStrings strings(german);
        VetoDialog dialog(FormPath("main"));
        WindowGuard guard(dialog.GetWndPtr());
        auto box = dialog.GetControlPtr<AUILib::ButtonBox*>(L"buttonBox");
        ASSERT_TRUE(box);
        // The dynamic_cast reaches the Qt-side implementation, which holds both the
        // QDialogButtonBox and the wrapped buttons in table order.
        auto* boxImpl = dynamic_cast<AUILib::ButtonBox::impl*>(box->GetBaseImpl().get());
        ASSERT_TRUE(boxImpl);
        QDialogButtonBox* widget = boxImpl->GetWidget();
        const auto& buttons = boxImpl->GetButtons();
        // Exactly two buttons: Ok at index 0 and Cancel at index 1, each wrapping the box's own
        // standard button.
        ASSERT_EQ(buttons.size(), 2u);
        EXPECT_EQ(buttons[0]->GetPlatformWindow(), widget->button(QDialogButtonBox::Ok));
        EXPECT_EQ(buttons[1]->GetPlatformWindow(), widget->button(QDialogButtonBox::Cancel));
        EXPECT_EQ(box->GetButton(AUILib::Ok), buttons[0]);
        EXPECT_EQ(widget->button(QDialogButtonBox::Ok)->text(), german ? "Übernehmen" : "OK");
        EXPECT_EQ(widget->button(QDialogButtonBox::Cancel)->text(), german ? "Abbrechen" : "Cancel");

        // The dialog must be shown before the clicks, or QTest's clicks would reach hidden
        // buttons.
        dialog.DoModeless();
        bool accepted = false;
        QObject::connect(widget, &QDialogButtonBox::accepted, [&accepted]() { accepted = true; });
        // Ok then Cancel: the dialog must still be visible after both, so neither click closed it.
        QTest::mouseClick(widget->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QTest::mouseClick(widget->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        EXPECT_TRUE(accepted);   // the buttons still reach the box
        EXPECT_TRUE(dialog.GetWndPtr()->isVisible());
        EXPECT_TRUE(dialog.seen.empty());
    }
}

// Default GermanStrings loads German, so the form's texts come back translated, line breaks
// included.
TEST(Forms, GermanFormTextsAndMultiLineLabels)
{
    GermanStrings strings;
    VetoDialog dialog(FormPath("main"));
    WindowGuard guard(dialog.GetWndPtr());
    EXPECT_EQ(dialog.GetWndPtr()->windowTitle(), "Hauptformular");
    EXPECT_EQ(static_cast<QPushButton*>(WidgetOf(dialog, L"pushButton"))->text(), "Drück mich");
    EXPECT_EQ(static_cast<QLineEdit*>(WidgetOf(dialog, L"lineEdit"))->placeholderText(), "Ihr Name");
    EXPECT_EQ(static_cast<QLabel*>(WidgetOf(dialog, L"label"))->text(), "Erste Zeile\nZweite Zeile");
    EXPECT_EQ(static_cast<QLabel*>(WidgetOf(dialog, L"sizeLabel"))->text(), "Größe & Gewicht");
    // This label's text stays English even with German loaded.
    EXPECT_EQ(static_cast<QLabel*>(WidgetOf(dialog, L"noteLabel"))->text(), "Kept as written,\non two lines");
}

// Each row passes a window-flags value to the dialog and compares it with the flags the
// implementation reports having applied.
TEST(Forms, WindowFlagsTable)
{
    GermanStrings strings(false);
    const struct {
        unsigned long given;
        unsigned applied;
    } cases[] = {
        {0, 0x0A003103u},
        {0x08003003u, 0x0A003103u},
        {0x80u | Qt::Dialog, Qt::Dialog | Qt::FramelessWindowHint},
        {Qt::Dialog | Qt::WindowSystemMenuHint, 0x02002903u},   // no title: frameless
        {0x80u | Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint,
         Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        VetoDialog dialog(FormPath("main"), nullptr, c.given);
        WindowGuard guard(dialog.GetWndPtr());
        EXPECT_EQ(dialog.Impl()->GetWindowFlags(), c.applied);
    }
}

// Builds a dialog that must throw with exactly the given message, and checks that no extra
// top-level window survives the attempt.
void ExpectCreateFails(const std::wstring& path, const char* what)
{
    const int before = QApplication::topLevelWidgets().size();
    try {
        VetoDialog dialog(path);
        // Reached only if the constructor returned, which counts as a failure.
        ADD_FAILURE() << "built";
    } catch (const AUILib::AgnosticUIException& e) {
        EXPECT_STREQ(e.what(), what);
    }
    // Pending deletions are run first so that a window queued for deletion is not counted as left
    // behind.
    RunDeferredDeletes();
    EXPECT_EQ(QApplication::topLevelWidgets().size(), before);   // nothing left behind
}

// Missing, non-XML, wrong-root, corrupted and blank forms, plus a translation that breaks the
// build, must each throw and leave no window.
TEST(Forms, HostileFormsThrowAndLeaveNoWindow)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    QFile source(QString::fromStdWString(FormPath("main")));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray corrupt = source.readAll();
    // Flips the lowest bit of the middle byte; for a 1,000-byte file, byte 500 changes. The bytes
    // are written back as they are, so the file no longer deciphers.
    corrupt[corrupt.size() / 2] = static_cast<char>(corrupt[corrupt.size() / 2] ^ 0x01);
    ASSERT_TRUE(dir.WritePlain("corrupt.ui.kw", corrupt));
    // Enciphered, but its text is only blanks.
    ASSERT_TRUE(dir.WriteEnciphered("empty.ui.kw", "   "));

    // All five refusals below share this message.
    const char* fromPath = "../src/Dialog.cpp: 65 \"Create from ui fails";
    {
        // Each refusal logs its reason in one line.
        WarningLog log;
        ExpectCreateFails(FormPath("missing"), fromPath);
        ExpectCreateFails(FormPath("notxml"), fromPath);
        ExpectCreateFails(FormPath("rootwidget"), fromPath);
        ExpectCreateFails(dir.PathOf("corrupt.ui.kw"), fromPath);
        ExpectCreateFails(dir.PathOf("empty.ui.kw"), fromPath);
        // Five refusals, five log lines with the prefix; the missing and the corrupted file each
        // name themselves with the same reason.
        EXPECT_EQ(log.Count("AUILib: form refused: "), 5) << log.Text();
        EXPECT_EQ(log.Count("missing.ui.kw\" is missing, unreadable, or not an enciphered form"), 1) << log.Text();
        EXPECT_EQ(log.Count("corrupt.ui.kw\" is missing, unreadable, or not an enciphered form"), 1) << log.Text();
    }

    // A translated text that does not build reports the other line.
    AUILib::SetWorkingDirPath(dir.Path());
    // The title's string sits on the form's fourth line, which the translation below is located
    // against.
    ASSERT_TRUE(dir.WriteEnciphered("forms/broken.ui.kw",
                                    "<ui version=\"4.0\">\n<widget class=\"QWidget\" name=\"w\">\n"
                                    "<property name=\"windowTitle\">\n<string>x</string>\n</property>\n"
                                    "</widget>\n</ui>\n"));
    ASSERT_TRUE(dir.WriteEnciphered("lang/de-DE/broken_de-DE.ts.kw",
                                    "<TS language=\"de-DE\"><context><message><location filename=\"broken.ui\" "
                                    "line=\"4\"/><translation>y</translation></message></context></TS>"));
    // After the working dir is set to dir, this picks up the file written under lang/de-DE.
    AUILib::Translator::GetInstance().LoadStrings(L"broken");
    // This failure comes with its own message, distinct from the one shared by the refusals above.
    ExpectCreateFails(dir.PathOf("forms/broken.ui.kw"), "../src/Dialog.cpp: 69 \"Create from ui fails");

    // The implementation refuses an empty text without loading anything.
    AUILib::Dialog::impl impl(nullptr, 0, nullptr);
    WarningLog log;
    EXPECT_FALSE(impl.CreateFromUI(std::wstring(), 0, nullptr));
    EXPECT_EQ(log.Count("AUILib: form refused: the form has no text"), 1) << log.Text();
    impl.DiscardWindow();
}

// The hostile fixture repeats a name across three widget kinds, nests a dialog, and uses classes
// the library does not wrap; QPointers watch the window outlive the dialog object.
TEST(Forms, RepeatedNamesNestedDialogAndUnknownClasses)
{
    GermanStrings strings(false);
    QPointer<QWidget> window;
    QPointer<QLineEdit> secondTwin;
    {
        VetoDialog dialog(FormPath("hostile"));
        window = dialog.GetWndPtr();
        ASSERT_TRUE(window);
        // The loaded window is top-level, with no parent.
        EXPECT_FALSE(window->parent());
        // Of the three widgets named "twin", only the first, a button, becomes a control.
        EXPECT_TRUE(dialog.GetControlPtr<AUILib::Button*>(L"twin"));   // the first of the name
        // A frame and a tool button, which the library has no control for,
        // are Qt's own widgets holding what the form puts in them.
        EXPECT_EQ(dialog.Impl()->GetControls().size(), 2u);
        // A button inside a plain frame is still wrapped, making it the second of the two
        // controls.
        EXPECT_TRUE(dialog.GetControlPtr<AUILib::Button*>(L"insideFrame"));
        // The nested dialog and its child are absent from the window.
        for (const char* gone : {"nestedDialog", "insideNested"})
            EXPECT_FALSE(window->findChild<QWidget*>(gone)) << gone;
        auto* frame = window->findChild<QFrame*>("plainFrame");
        ASSERT_TRUE(frame);
        // The frame's meta-object is exactly QFrame's, so it was not replaced by a wrapper class.
        EXPECT_EQ(frame->metaObject(), &QFrame::staticMetaObject);
        EXPECT_TRUE(frame->isAncestorOf(window->findChild<QPushButton*>("insideFrame")));
        EXPECT_TRUE(window->findChild<QToolButton*>("toolButton"));
        EXPECT_FALSE(dialog.GetElementByName(L"plainFrame"));
        // The second "twin" is a line edit that stays a plain Qt widget yet still takes typing, as
        // the key clicks below show.
        secondTwin = window->findChild<QLineEdit*>("twin");
        ASSERT_TRUE(secondTwin);
        // The third "twin" is a box whose name maps to a button: not wrapped.
        auto* box = window->findChild<QDialogButtonBox*>("twin");
        ASSERT_TRUE(box);
        // Unwrapped and untranslated, the box keeps Qt's own "OK".
        EXPECT_EQ(box->button(QDialogButtonBox::Ok)->text(), "OK");
        dialog.DoModeless();
        QTest::keyClicks(secondTwin, "abc");
        EXPECT_EQ(secondTwin->text(), "abc");
    }
    // The window outlives the dialog object's scope; only closing it, with delete-on-close set,
    // and running deferred deletes destroys it and its children.
    ASSERT_TRUE(window);
    window->close();
    RunDeferredDeletes();
    EXPECT_FALSE(window);
    EXPECT_FALSE(secondTwin);
}

// Reads an enum property's text from raw form XML for the named widget, taking only properties
// placed directly under that widget's element.
TEST(Forms, GetControlEnumPropTable)
{
    const struct {
        const char* name;
        QByteArray xml;
        QString expected;   // null: none
    } cases[] = {
        {"direct property",
         "<ui><widget class=\"Line\" name=\"w\"><property name=\"orientation\"><enum>Qt::Vertical</enum></property>"
         "</widget></ui>",
         "Qt::Vertical"},
        {"nested widget not read",
         "<ui><widget class=\"A\" name=\"w\"><widget class=\"B\" name=\"x\"><property name=\"orientation\">"
         "<enum>Qt::Vertical</enum></property></widget></widget></ui>",
         QString()},
        {"first match decides",
         "<ui><widget class=\"A\" name=\"w\"><property name=\"orientation\"><enum>one</enum></property></widget>"
         "<widget class=\"A\" name=\"w\"><property name=\"orientation\"><enum>two</enum></property></widget></ui>",
         "one"},
        {"element without class skipped",
         "<ui><widget name=\"w\"><property name=\"orientation\"><enum>one</enum></property></widget>"
         "<widget class=\"A\" name=\"w\"><property name=\"orientation\"><enum>two</enum></property></widget></ui>",
         "two"},
        {"property that is not an enum",
         "<ui><widget class=\"A\" name=\"w\"><property name=\"orientation\"><string>s</string></property></widget>"
         "</ui>",
         QString()},
        {"other name", "<ui><widget class=\"A\" name=\"v\"><property name=\"orientation\"><enum>e</enum></property>"
                       "</widget></ui>",
         QString()},
        {"malformed", "<ui><widget class=\"A\" name=\"w\"><property name=\"orientation\"></ui>", QString()},
        {"not XML", "plain text", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case asks for the "orientation" property of the widget named "w".
        const QString value = AUILib::GetControlEnumProp(c.xml, "w", "orientation");
        // Nullness is checked separately because an empty string and a null QString compare equal,
        // so the next line alone would pass an empty result where none is wanted.
        EXPECT_EQ(value.isNull(), c.expected.isNull());
        EXPECT_EQ(value, c.expected);
    }
}

} // namespace
