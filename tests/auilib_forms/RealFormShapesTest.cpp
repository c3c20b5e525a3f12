// Shapes of real forms, written small here: what the form editor writes for
// them loads, and shows as Qt's own builder shows it. A cosmetic property
// the library's widget cannot show goes with a line in the log; a dialog
// shows at least at the size its form gives it, within the screen; an icon
// whose picture goes keeps its theme and its room; an enum key is read with
// or without its scope, as the builder reads it.
#include "AgnosticUIException.h"
#include "FormFidelity.h"
#include "FormLimits.h"
#include "FormTestSupport.h"
#include "IconThemeFixture.h"
#include "LanguageFileDir.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTableWidget>

#include <memory>

namespace {

// Builds a form with a QDialog root named "Form" and an outer layout named "outer" of the given
// class. items gives that layout's content. geometry, when not empty, is put inside a rect whose x
// and y are 0, and Size gives its width and height.
QByteArray Dialog(const QByteArray& geometry, const QByteArray& layout, const QByteArray& items)
{
    QByteArray form = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ui version=\"4.0\">\n <class>Form</class>\n"
                      " <widget class=\"QDialog\" name=\"Form\">\n";
    // An empty geometry leaves the property out entirely, so the dialog's size comes only from its
    // layout and contents.
    if (!geometry.isEmpty())
        form += "  <property name=\"geometry\">\n   <rect>\n    <x>0</x>\n    <y>0</y>\n" + geometry +
                "   </rect>\n  </property>\n";
    return form + "  <layout class=\"" + layout + "\" name=\"outer\">\n" + items +
           "  </layout>\n </widget>\n <resources/>\n <connections/>\n</ui>\n";
}

// Gives the width and height elements for Dialog's rect. For example, Size(300, 200) makes
// <width>300</width> followed by <height>200</height>.
QByteArray Size(int width, int height)
{
    return "    <width>" + QByteArray::number(width) + "</width>\n    <height>" + QByteArray::number(height) +
           "</height>\n";
}

// Wraps a widget's XML in a layout <item>. cell holds the item's attributes, each with a leading
// space, such as " row=\"0\" column=\"1\"" for a grid. It stays empty for box layouts.
QByteArray Item(const QByteArray& widget, const QByteArray& cell = QByteArray())
{
    return "   <item" + cell + ">\n" + widget + "   </item>\n";
}

// A button box of OK and Cancel. It has no <item> wrapper, so grid cases can place it in a cell of
// their own.
const QByteArray kButtonBox = "    <widget class=\"QDialogButtonBox\" name=\"buttonBox\">\n"
                              "     <property name=\"standardButtons\">\n"
                              "      <set>QDialogButtonBox::Cancel|QDialogButtonBox::Ok</set>\n"
                              "     </property>\n    </widget>\n";
// The same box wrapped for box layouts, with no cell attributes.
const QByteArray kButtons = Item(kButtonBox);

// A resizable scroll area whose contents widget is 390 by 200 with a grid layout. contents gives
// that grid's items and may be empty.
QByteArray ScrollArea(const QByteArray& contents)
{
    return QByteArray("    <widget class=\"QScrollArea\" name=\"scrollArea\">\n"
                "     <property name=\"widgetResizable\">\n      <bool>true</bool>\n     </property>\n"
                "     <widget class=\"QWidget\" name=\"contents\">\n"
                "      <property name=\"geometry\">\n       <rect>\n        <x>0</x>\n        <y>0</y>\n"
                "        <width>390</width>\n        <height>200</height>\n       </rect>\n      </property>\n"
                "      <layout class=\"QGridLayout\" name=\"contentsLayout\">\n") +
           contents + "      </layout>\n     </widget>\n    </widget>\n";
}

// Row n gives a label "label<n>" with the given text at column 0 and a combo box "combo<n>" at
// column 1. For example, row 2 makes label2 and combo2 in grid row 2.
QByteArray LabelAndCombo(int row, const QByteArray& text)
{
    const QByteArray n = QByteArray::number(row);
    return Item("    <widget class=\"QLabel\" name=\"label" + n + "\">\n     <property name=\"text\">\n      <string>" +
                    text + "</string>\n     </property>\n    </widget>\n",
                " row=\"" + n + "\" column=\"0\"") +
           Item("    <widget class=\"QComboBox\" name=\"combo" + n + "\"/>\n", " row=\"" + n + "\" column=\"1\"");
}

// Shown, with its layout settled.
void Shown(QWidget* window)
{
    window->show();
    // Layout requests and resizes arrive as posted events. A few rounds of processing let the
    // layout settle before sizes are read.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Each loading case must write exactly one "property dropped" line, naming the property, and
// nothing more. The icon-mode list case must instead be refused, with its reason naming viewMode.
TEST(RealFormShapes, CosmeticPropertiesAreDroppedWithALogLineAndTheFormLoads)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    // The palette colours only the active WindowText role red and leaves the inactive and disabled
    // groups empty.
    const QByteArray palette = "     <property name=\"palette\">\n      <palette>\n       <active>\n"
                               "        <colorrole role=\"WindowText\">\n"
                               "         <brush brushstyle=\"SolidPattern\">\n"
                               "          <color alpha=\"255\">\n           <red>255</red>\n"
                               "           <green>0</green>\n           <blue>0</blue>\n          </color>\n"
                               "         </brush>\n        </colorrole>\n       </active>\n"
                               "       <inactive/>\n       <disabled/>\n      </palette>\n     </property>\n";
    // A list with an item spacing of 2 and two items, "one" and "two". The spacing is dropped, but
    // the items must stay.
    const QByteArray list = "    <widget class=\"QListWidget\" name=\"plugins\">\n"
                            "     <property name=\"spacing\">\n      <number>2</number>\n     </property>\n"
                            "     <item>\n      <property name=\"text\">\n       <string>one</string>\n"
                            "      </property>\n     </item>\n"
                            "     <item>\n      <property name=\"text\">\n       <string>two</string>\n"
                            "      </property>\n     </item>\n    </widget>\n";
    const QByteArray label = "    <widget class=\"QLabel\" name=\"score\">\n" + palette +
                             "     <property name=\"text\">\n      <string>0</string>\n     </property>\n"
                             "    </widget>\n";
    const struct {
        const char* what;
        QByteArray form;
        // Null marks the case that is refused. Otherwise, the text is what the dropped line names.
        const char* dropped;   // the property dropped, or null: refused
    } cases[] = {
        {"a list's gap between items", Dialog(Size(300, 200), "QVBoxLayout", Item(list) + kButtons),
         "a property \"spacing\" of QListWidget"},
        {"a label's palette", Dialog(Size(300, 200), "QVBoxLayout", Item(label)), "a property \"palette\" of QLabel"},
        {"a palette of a texture naming a file",
         Dialog(Size(300, 200), "QVBoxLayout",
                Item("    <widget class=\"QLabel\" name=\"score\">\n     <property name=\"palette\">\n"
                     "      <palette>\n       <active>\n        <colorrole role=\"Window\">\n"
                     "         <brush brushstyle=\"TexturePattern\">\n"
                     "          <texture>\n           <pixmap>/etc/passwd</pixmap>\n          </texture>\n"
                     "         </brush>\n        </colorrole>\n       </active>\n      </palette>\n"
                     "     </property>\n    </widget>\n")),
         "a property \"palette\" of QLabel"},
        {"a list in icon mode",
         Dialog(Size(300, 200), "QVBoxLayout",
                Item("    <widget class=\"QListWidget\" name=\"plugins\">\n     <property name=\"viewMode\">\n"
                     "      <enum>QListView::IconMode</enum>\n     </property>\n    </widget>\n")),
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(dir.WriteEnciphered("shape.ui.kw", c.form));
        WarningLog log;
        try {
            VetoDialog dialog(dir.PathOf("shape.ui.kw"));
            WindowGuard guard(dialog.GetWndPtr());
            // Reaching here means the form loaded, which is wrong for a case that expects a
            // refusal. ASSERT stops the case before the log is counted.
            ASSERT_TRUE(c.dropped) << "loaded";
            EXPECT_EQ(log.Count("AUILib: form property dropped:"), 1) << log.Text();
            EXPECT_EQ(log.Count(QStringLiteral("AUILib: form property dropped: %1, which the library's widget "
                                               "cannot show")
                                    .arg(QLatin1String(c.dropped))),
                      1)
                << log.Text();
            // Only the list cases have an element "plugins". The list is looked up as a
            // QTableWidget, and its two items must have become two rows.
            if (auto control = dialog.GetElementByName(L"plugins")) {
                // The list keeps its items.
                auto* table = dialog.GetWndPtr()->findChild<QTableWidget*>(QStringLiteral("plugins"));
                ASSERT_TRUE(table);
                EXPECT_EQ(table->rowCount(), 2);
            }
            if (auto control = dialog.GetElementByName(L"score")) {
                auto* shown = qobject_cast<QLabel*>(control->GetBaseImpl()->GetWndPtr());
                ASSERT_TRUE(shown);
                // WA_SetPalette is false, so no palette was ever set on the label and the form's
                // red text never reached it.
                EXPECT_FALSE(shown->testAttribute(Qt::WA_SetPalette));
            }
        } catch (const AUILib::AgnosticUIException&) {
            // A refusal is only correct for the case with a null dropped value, and its reason
            // must name the viewMode property.
            ASSERT_FALSE(c.dropped) << log.Text();
            EXPECT_EQ(log.Count("AUILib: form refused: not in the forms' table: a property \"viewMode\""), 1)
                << log.Text();
        }
        RunDeferredDeletes();
    }
}

// Dialogs led by a scroll area, an empty one among them, and a plain one:
// each shows at the size Qt's builder shows it at, its labels as wide, or,
// where the form gives more than the screen, as large as the screen allows.
TEST(RealFormShapes, DialogsShowAtTheSizeTheFormGivesThemWithinTheScreen)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    // 90% of the screen's size. QSize times a real rounds each side, so 1920 by 1080 gives 1728 by
    // 972. The cases beyond the screen ask for this plus 200 by 100.
    const QSize most = screen->geometry().size() * 0.9;
    // Three rows of labels and combo boxes, used inside a scroll area in one case and directly in
    // a dialog's grid in another.
    const QByteArray settings = LabelAndCombo(0, "Audio codec:") + LabelAndCombo(1, "Sample rate:") +
                                LabelAndCombo(2, "Container format:");
    const struct {
        const char* what;
        QByteArray form;
        bool beyondScreen;
    } cases[] = {
        {"an empty scroll area", Dialog(Size(410, 270), "QVBoxLayout", Item(ScrollArea(QByteArray())) + kButtons), false},
        {"a scroll area of labels and boxes",
         Dialog(Size(561, 369), "QGridLayout", Item(ScrollArea(settings), " row=\"0\" column=\"0\"") +
                                                   Item(kButtonBox, " row=\"1\" column=\"0\"")),
         false},
        {"a scroll area larger than the screen",
         Dialog(Size(most.width() + 200, most.height() + 100), "QVBoxLayout", Item(ScrollArea(settings)) + kButtons), true},
        {"a dialog of labels and boxes", Dialog(Size(500, 300), "QGridLayout", settings), false},
        {"a dialog larger than the screen",
         Dialog(Size(most.width() + 200, most.height() + 100), "QGridLayout", settings), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(dir.WriteEnciphered("shape.ui.kw", c.form));
        WarningLog log;
        VetoDialog dialog(dir.PathOf("shape.ui.kw"));
        WindowGuard guard(dialog.GetWndPtr());
        QWidget* window = dialog.GetWndPtr();
        ASSERT_TRUE(window);
        // The dialog is shown without a modal loop, so the test can go on and read its settled
        // size.
        dialog.DoModeless();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        // The reference is built by Qt's builder from the same bytes, unenciphered, with the
        // temporary directory as its working directory.
        std::unique_ptr<QWidget> reference = FormFidelity::Reference(c.form, QDir::tempPath());
        ASSERT_TRUE(reference);
        Shown(reference.get());
        // Beyond the screen, a dialog led by a scroll area takes exactly 90% of the screen,
        // measured with its frame. A dialog without one takes the screen's available size instead,
        // measured without its frame.
        if (c.beyondScreen && window->findChild<QScrollArea*>()) {
            // The dialog's share of the screen, its frame included.
            EXPECT_EQ(window->frameGeometry().size(), most) << window->width() << " x " << window->height();
        } else if (c.beyondScreen) {
            EXPECT_EQ(window->size(), screen->availableGeometry().size())
                << window->width() << " x " << window->height();
        } else {
            // Within the screen, the size must equal the reference's exactly, and each of the
            // reference's labels must have the same width in the dialog, matched by object name.
            EXPECT_EQ(window->size(), reference->size())
                << window->width() << " x " << window->height() << ", not " << reference->width() << " x "
                << reference->height();
            for (QLabel* label : reference->findChildren<QLabel*>()) {
                auto* shown = window->findChild<QLabel*>(label->objectName());
                ASSERT_TRUE(shown);
                EXPECT_EQ(shown->width(), label->width()) << label->objectName().toStdString();
            }
        }
        // Showing a dialog at its size must write no form log line at all.
        EXPECT_EQ(log.Count("AUILib: form"), 0) << log.Text();
        RunDeferredDeletes();
    }
}

// Buttons of theme icons whose only state is empty, as the form editor
// writes them: the icon stays, the theme's where the theme has it, else an
// empty one, and each button is as large as Qt's builder makes it.
TEST(RealFormShapes, AnIconWhosePictureGoesKeepsItsThemeAndItsRoom)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    // The fixture's theme provides "go-up" only. "go-down", "view-refresh" and "list-remove" are
    // not in it, so those buttons fall back to their own pictures or to an empty icon.
    const IconThemeFixture theme("shapes", "go-up");
    ASSERT_TRUE(QIcon::hasThemeIcon(QStringLiteral("go-up")));

    // A push button with an empty text and the given iconset, so its size hint comes from the icon
    // alone.
    auto button = [](const char* name, const char* icon) {
        return Item(QByteArray("    <widget class=\"QPushButton\" name=\"") + name +
                    "\">\n     <property name=\"text\">\n      <string/>\n     </property>\n"
                    "     <property name=\"icon\">\n      " + icon + "\n     </property>\n    </widget>\n");
    };
    // A picture from Qt's own style resources, which is always present alongside the widgets
    // library.
    const QByteArray own = ":/qt-project.org/styles/commonstyle/images/file-16.png";
    // up names a theme icon that exists, with an empty off state. down names a theme icon the
    // theme lacks, with an empty off state. shuffle has only a theme. remove has an off state of a
    // single space and an on state with the real resource picture.
    const QByteArray form =
        Dialog(QByteArray(), "QVBoxLayout",
               button("up", "<iconset theme=\"go-up\">\n       <normaloff/>\n      </iconset>") +
                   button("down", "<iconset theme=\"go-down\">\n       <normaloff/>\n      </iconset>") +
                   button("shuffle", "<iconset theme=\"view-refresh\"/>") +
                   button("remove", "<iconset theme=\"list-remove\"><normaloff>&#32;</normaloff><normalon>" + own +
                                        "</normalon></iconset>"));
    ASSERT_TRUE(dir.WriteEnciphered("shape.ui.kw", form));
    WarningLog log;
    VetoDialog dialog(dir.PathOf("shape.ui.kw"));
    WindowGuard guard(dialog.GetWndPtr());
    ASSERT_TRUE(dialog.GetWndPtr());
    // Qt's builder reads empty picture names relative to its working directory, so the reference
    // is given a fresh temporary folder.
    TempFolder working;   // what Qt's builder reads for the empty names
    std::unique_ptr<QWidget> reference = FormFidelity::Reference(form, QString::fromStdString(working.Path("")));
    ASSERT_TRUE(reference);
    const struct {
        const char* name;
        const char* themeName;   // of the icon shown
        // True when the shown icon holds a picture, either the theme's or the form's own kept one.
        bool pictured;           // the theme's picture or the form's own kept; else an empty icon
    } buttons[] = {{"up", "go-up", true}, {"down", "", false}, {"shuffle", "", false}, {"remove", "", true}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        auto* shown = dialog.GetWndPtr()->findChild<QPushButton*>(QLatin1String(b.name));
        auto* wanted = reference->findChild<QPushButton*>(QLatin1String(b.name));
        ASSERT_TRUE(shown && wanted);
        EXPECT_FALSE(shown->icon().isNull());
        EXPECT_EQ(shown->icon().name(), QLatin1String(b.themeName));
        // A picture counts if either the off or the on state of the normal mode has sizes. This
        // catches remove, whose picture is only in the on state.
        const bool pictured = !shown->icon().availableSizes(QIcon::Normal, QIcon::Off).isEmpty() ||
                              !shown->icon().availableSizes(QIcon::Normal, QIcon::On).isEmpty();
        EXPECT_EQ(pictured, b.pictured);
        // The size hint must match Qt's builder even where the picture went, so the button keeps
        // its room.
        EXPECT_EQ(shown->sizeHint(), wanted->sizeHint());
    }
    // Exactly one line names the empty picture, since a name is logged once however many buttons
    // carry it.
    EXPECT_EQ(log.Count(QStringLiteral("AUILib: form picture dropped: \"\"")), 1) << log.Text();
}

// A key written without its scope, or with any, is the key the builder
// reads: counted, refused and applied as that key.
TEST(RealFormShapes, EnumKeysAreReadWithOrWithoutTheirScopeAsTheBuilderReadsThem)
{
    // A text edit set to wrap with a column or width of 1.
    auto textEdit = [](const QByteArray& mode) {
        return Dialog(QByteArray(), "QVBoxLayout",
                      Item("    <widget class=\"QTextEdit\" name=\"notes\">\n     <property name=\"lineWrapMode\">\n"
                           "      <enum>" + mode + "</enum>\n     </property>\n"
                           "     <property name=\"lineWrapColumnOrWidth\">\n      <number>1</number>\n"
                           "     </property>\n    </widget>\n"));
    };
    // The scoped key, the unscoped key, and the pixel mode are all fixed-width wrapping. Each must
    // be refused with the same reason.
    for (const QByteArray mode : {"QTextEdit::FixedColumnWidth", "FixedColumnWidth", "FixedPixelWidth"}) {
        SCOPED_TRACE(mode.constData());
        QString why;
        // An empty result means the form was refused, and why then holds the reason.
        EXPECT_TRUE(AUILib::CheckedForm(textEdit(mode), &why).isEmpty());
        EXPECT_TRUE(why.startsWith(QStringLiteral("a text edit wrapping at a fixed column or width of 1"))) << why.toStdString();
    }
    QString why;
    // WidgetWidth does not wrap at a fixed width, so the same width of 1 is accepted. why is
    // printed only if this check fails.
    EXPECT_FALSE(AUILib::CheckedForm(textEdit("WidgetWidth"), &why).isEmpty()) << why.toStdString();

    // Keys of the table's own enums, without their scope.
    const QByteArray spacer = Item("    <spacer name=\"gap\">\n     <property name=\"orientation\">\n"
                                   "      <enum>Vertical</enum>\n     </property>\n"
                                   "     <property name=\"sizeType\">\n      <enum>Fixed</enum>\n     </property>\n"
                                   "    </spacer>\n");
    const QByteArray label = Item("    <widget class=\"QLabel\" name=\"leaf\">\n     <property name=\"textFormat\">\n"
                                  "      <enum>PlainText</enum>\n     </property>\n    </widget>\n");
    EXPECT_FALSE(AUILib::CheckedForm(Dialog(QByteArray(), "QVBoxLayout", spacer + label), &why).isEmpty())
        << why.toStdString();

    // A line's orientation, which the library applies itself.
    GermanStrings strings(false);
    LanguageFileDir dir;
    // A Line widget with the given orientation key. The library sets the frame shape itself from
    // that key.
    auto line = [](const char* name, const char* orientation) {
        return Item(QByteArray("    <widget class=\"Line\" name=\"") + name +
                    "\">\n     <property name=\"orientation\">\n      <enum>" + orientation +
                    "</enum>\n     </property>\n    </widget>\n");
    };
    ASSERT_TRUE(dir.WriteEnciphered(
        "lines.ui.kw", Dialog(QByteArray(), "QHBoxLayout",
                              line("scopedV", "Qt::Vertical") + line("plainV", "Vertical") +
                                  line("scopedH", "Qt::Horizontal") + line("plainH", "Horizontal"))));
    VetoDialog dialog(dir.PathOf("lines.ui.kw"));
    WindowGuard guard(dialog.GetWndPtr());
    // With or without the Qt:: scope, Vertical must give a VLine frame and Horizontal an HLine
    // frame.
    for (const auto& expected : {std::make_pair("scopedV", QFrame::VLine), std::make_pair("plainV", QFrame::VLine),
                                 std::make_pair("scopedH", QFrame::HLine), std::make_pair("plainH", QFrame::HLine)}) {
        auto* frame = dialog.GetWndPtr()->findChild<QFrame*>(QLatin1String(expected.first));
        ASSERT_TRUE(frame) << expected.first;
        EXPECT_EQ(frame->frameShape(), expected.second) << expected.first;
    }
}

} // namespace
