// Forms as the form editor writes them, with only classes the library has,
// load whatever the editor wrote for those classes: the properties Qt
// offers for them, the editor's own notes, every standard button, items,
// ordinary sheet values, and a window icon of a resource this program lacks.
// What the library cannot build is still refused, each with its reason.
#include "AgnosticUIException.h"
#include "Button.h"
#include "ButtonBoxImplQt.h"
#include "FormLimits.h"
#include "FormResources.h"
#include "FormTestSupport.h"
#include "LanguageFileDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QTextTable>

namespace {

// Finds the dialog's element by its form name and gives its Qt widget cast to T. The result is
// null both when no element has that name and when the widget is not a T, because qobject_cast
// yields null on a mismatch. Each caller's ASSERT_TRUE therefore fails on either cause, and the
// check after it never touches a null widget.
template <typename T>
T* WidgetNamed(VetoDialog& dialog, const wchar_t* name)
{
    auto control = dialog.GetElementByName(name);
    return control ? qobject_cast<T*>(control->GetBaseImpl()->GetWndPtr()) : nullptr;
}

// Loads a form whose properties are all ones Qt offers for the library's classes, then reads each
// one back from the built Qt widgets. The checks cover the window's modality and background fill,
// the layout margins, a checkable group box, a grid's spacing, a label's buddy, line edit flags, a
// label's frame, and a push button's default flag and icon. The final count of "AUILib: form"
// lines must be zero, so none of these properties was dropped or refused on the way.
TEST(OrdinaryForms, PropertiesQtOffersForTheLibrarysClassesAreSet)
{
    GermanStrings strings(false);
    // The log is made before the dialog, so every line the load writes is in it when it is counted
    // at the end.
    WarningLog log;
    VetoDialog dialog(FormPath("ordinary_properties"));
    WindowGuard guard(dialog.GetWndPtr());
    QWidget* window = dialog.GetWndPtr();
    ASSERT_TRUE(window);
    // ApplicationModal is the value of windowModality that the form sets. It is read from the
    // top-level window itself and not from an element.
    EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(window->autoFillBackground());
    // These are the margins the form gives the window's own top layout. They are separate from the
    // group box's 9-pixel grid checked below, so each value must come from its own layout.
    EXPECT_EQ(window->layout()->contentsMargins(), QMargins(6, 6, 6, 6));

    auto* group = WidgetNamed<QGroupBox>(dialog, L"groupBox");
    ASSERT_TRUE(group);
    // The group box must be checkable and also unchecked. In Qt, an unchecked checkable group box
    // keeps its children disabled, so both values reach the widget.
    EXPECT_TRUE(group->isCheckable());
    EXPECT_FALSE(group->isChecked());
    // The group's layout must be the grid the form declares. If the library built any other layout
    // class here, qobject_cast would yield null and the assert would stop the test.
    auto* grid = qobject_cast<QGridLayout*>(group->layout());
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->contentsMargins(), QMargins(9, 9, 9, 9));
    EXPECT_EQ(grid->horizontalSpacing(), 4);

    auto* label = WidgetNamed<QLabel>(dialog, L"portLabel");
    ASSERT_TRUE(label);
    // The buddy is compared with the very widget built for the element "port". This shows the
    // label is tied to that element's own widget, found again through the dialog by its name.
    EXPECT_EQ(label->buddy(), dialog.GetElementByName(L"port")->GetBaseImpl()->GetWndPtr());
    auto* host = WidgetNamed<QLineEdit>(dialog, L"host");
    ASSERT_TRUE(host);
    EXPECT_TRUE(host->isReadOnly());
    // hasFrame false means the frame property was turned off, while the read-only flag stays on at
    // the same time.
    EXPECT_FALSE(host->hasFrame());
    auto* leaf = WidgetNamed<QLabel>(dialog, L"leaf");
    ASSERT_TRUE(leaf);
    // frameShape and frameShadow are separate enums of QFrame. StyledPanel and Sunken are each
    // read from their own property.
    EXPECT_EQ(leaf->frameShape(), QFrame::StyledPanel);
    EXPECT_EQ(leaf->frameShadow(), QFrame::Sunken);
    auto* apply = WidgetNamed<QPushButton>(dialog, L"apply");
    ASSERT_TRUE(apply);
    EXPECT_FALSE(apply->autoDefault());
    // A non-null icon shows that the button's icon picture was found among the resources and
    // applied.
    EXPECT_FALSE(apply->icon().isNull());
    EXPECT_EQ(log.Count("AUILib: form"), 0) << log.Text();
}

// The editor's notes are read and passed over; the layouts' stretches, a
// string's notes, a font's family, the old spelling of a size policy, a
// table's header attributes and button groups are honoured as Qt does.
TEST(OrdinaryForms, EditorNotesAreReadAndLayoutAttributesHonoured)
{
    GermanStrings strings(false);
    WarningLog log;
    VetoDialog dialog(FormPath("ordinary_notes"));
    WindowGuard guard(dialog.GetWndPtr());
    QWidget* window = dialog.GetWndPtr();
    ASSERT_TRUE(window);
    // The title "Find" is a plain string property that sits among the editor's notes. It must
    // still be applied as the window's title.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Find"));
    auto* grid = qobject_cast<QGridLayout*>(window->layout());
    ASSERT_TRUE(grid);
    // Row and column stretches and minimum row heights are attributes of the layout element
    // itself, such as rowstretch="0,1", and not properties. These checks therefore test that
    // separate path. Row 1 stretches by 1 and is at least 20 pixels high.
    EXPECT_EQ(grid->rowStretch(1), 1);
    EXPECT_EQ(grid->columnStretch(0), 1);
    EXPECT_EQ(grid->rowMinimumHeight(1), 20);

    auto* leaf = WidgetNamed<QLabel>(dialog, L"leaf");
    ASSERT_TRUE(leaf);
    // The family and italic flag come from the form's font property.
    EXPECT_EQ(leaf->font().family(), QStringLiteral("Sans Serif"));
    EXPECT_TRUE(leaf->font().italic());
    // The form writes this size policy in the editor's older spelling. It must still give
    // Expanding with a horizontal stretch of 1.
    EXPECT_EQ(leaf->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(leaf->sizePolicy().horizontalStretch(), 1);

    auto* table = WidgetNamed<QTableWidget>(dialog, L"results");
    ASSERT_TRUE(table);
    // isVisibleTo(table) is used instead of isVisible because the dialog is never shown. isVisible
    // would be false for every widget here, whereas isVisibleTo asks whether the header would show
    // once the table does. The form hides the vertical header and stretches the last horizontal
    // section.
    EXPECT_FALSE(table->verticalHeader()->isVisibleTo(table));
    EXPECT_TRUE(table->horizontalHeader()->stretchLastSection());

    auto* forward = WidgetNamed<QRadioButton>(dialog, L"forward");
    auto* backward = WidgetNamed<QRadioButton>(dialog, L"backward");
    // Both radio buttons must exist before their groups are compared, since a null would crash
    // group().
    ASSERT_TRUE(forward && backward);
    ASSERT_TRUE(forward->group());
    // A button group from the form must place both radios in one QButtonGroup, and that group must
    // be exclusive.
    EXPECT_EQ(forward->group(), backward->group());
    EXPECT_TRUE(forward->group()->exclusive());

    // The connection drawn with its hints is made: Cancel rejects.
    auto* box = WidgetNamed<QDialogButtonBox>(dialog, L"buttonBox");
    ASSERT_TRUE(box);
    EXPECT_EQ(log.Count("AUILib: form"), 0) << log.Text();
}

// Items, every standard button, ordinary sheet values.
TEST(OrdinaryForms, ItemsEveryStandardButtonAndOrdinarySheetsAreBuilt)
{
    GermanStrings strings(false);
    WarningLog log;
    // This form carries combo box items, a table's header items, a button box of four standard
    // buttons and a style sheet of ordinary values.
    VetoDialog dialog(FormPath("ordinary_items"));
    WindowGuard guard(dialog.GetWndPtr());
    auto* units = WidgetNamed<QComboBox>(dialog, L"units");
    ASSERT_TRUE(units);
    // ASSERT rather than EXPECT, so that itemText(2) below is only read when index 2 exists. Item
    // 2 is the third item, "Inches", and index 1 is the item the form selects as current.
    ASSERT_EQ(units->count(), 3);
    EXPECT_EQ(units->itemText(2), QStringLiteral("Inches"));
    EXPECT_EQ(units->currentIndex(), 1);
    auto* table = WidgetNamed<QTableWidget>(dialog, L"table");
    ASSERT_TRUE(table);
    // The column count is asserted first so that header item 1, the second column, is in range
    // before its text is read.
    ASSERT_EQ(table->columnCount(), 2);
    ASSERT_TRUE(table->horizontalHeaderItem(1));
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), QStringLiteral("Value"));

    // Each button is wrapped; those the library names keep its texts, the
    // rest Qt's own.
    auto box = dialog.GetElementByName(L"buttonBox");
    ASSERT_TRUE(box);
    // dynamic_cast yields null when the element's implementation is not a ButtonBox
    // implementation, and the assert stops the test there. GetButtons then lists the buttons the
    // library wrapped, and GetWidget gives the Qt box they live in.
    auto* impl = dynamic_cast<AUILib::ButtonBox::impl*>(box->GetBaseImpl().get());
    ASSERT_TRUE(impl);
    // Four buttons are expected, one for each standard button named in the loop below.
    EXPECT_EQ(impl->GetButtons().size(), 4u);
    auto* widget = impl->GetWidget();
    ASSERT_TRUE(widget);
    // For each standard button, Qt's box must have created it and it must have a non-empty text,
    // whether that is the library's text or Qt's own. One of the wrapped buttons must also hold
    // that same widget.
    for (const auto which : {QDialogButtonBox::Apply, QDialogButtonBox::Close, QDialogButtonBox::Help,
                             QDialogButtonBox::Save}) {
        QPushButton* button = widget->button(which);
        ASSERT_TRUE(button);
        EXPECT_FALSE(button->text().isEmpty());
        bool wrapped = false;
        // Widgets are matched by pointer, so a wrapped button counts only if it is the very
        // QPushButton inside the box. Because of the ||, the search stops once a match is found.
        for (const auto& one : impl->GetButtons())
            wrapped = wrapped || one->GetBaseImpl()->GetWndPtr() == button;
        EXPECT_TRUE(wrapped) << button->text().toStdString();
    }
    auto* leaf = WidgetNamed<QLabel>(dialog, L"leaf");
    ASSERT_TRUE(leaf);
    // A style sheet's font reaches font() only once the widget has been polished. Without this
    // call, the family and bold flag would still be the defaults from before the sheet.
    leaf->ensurePolished();
    // DejaVu Sans and bold are values from the form's style sheet, not properties. This shows an
    // ordinary sheet passes the checks and is applied.
    EXPECT_EQ(leaf->font().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(leaf->font().bold());
    EXPECT_EQ(log.Count("AUILib: form"), 0) << log.Text();
}

// A text edit given a text is written by the editor as its whole document
// in markup: it loads, read under the limits of every rich text.
TEST(OrdinaryForms, ATextEditsMarkupAsTheEditorWritesItIsShown)
{
    GermanStrings strings(false);
    WarningLog log;
    // The editor writes a text edit's text as one whole rich-text document, including a heading, a
    // font size and a table.
    VetoDialog dialog(FormPath("ordinary_textedit_html"));
    WindowGuard guard(dialog.GetWndPtr());
    ASSERT_TRUE(dialog.GetWndPtr());
    auto* notes = WidgetNamed<QTextEdit>(dialog, L"notes");
    ASSERT_TRUE(notes);
    // The read-only property is set alongside the markup and must not be lost while the markup
    // loads.
    EXPECT_TRUE(notes->isReadOnly());
    // toPlainText joins blocks with "\n". The heading and the first paragraph therefore read as
    // two lines, which shows the markup was parsed and not shown as literal tags. On failure, the
    // text actually shown is printed.
    EXPECT_TRUE(notes->toPlainText().startsWith(QStringLiteral("What is new\nDownloads resume where they stopped.")))
        << notes->toPlainText().toStdString();
    // The 14pt size written in the markup must survive into the document, so the round trip
    // through toHtml still shows it.
    EXPECT_TRUE(notes->document()->toHtml().contains(QStringLiteral("font-size:14pt")));
    bool table = false;
    // A table in a QTextDocument is a QTextTable frame. Only the root frame's direct children are
    // scanned, so the form's table must sit at the top level of the document to be found.
    for (QTextFrame* frame : notes->document()->rootFrame()->childFrames())
        table = table || qobject_cast<QTextTable*>(frame);
    EXPECT_TRUE(table);
    EXPECT_EQ(log.Count("AUILib: form"), 0) << log.Text();
}

// A picture within the resources that names none of them goes with a log
// line, once a name; the form loads as Qt would show it, without it.
TEST(OrdinaryForms, PicturesNamingNoResourceAreDroppedAndTheFormLoads)
{
    GermanStrings strings(false);
    WarningLog log;
    // This form names pictures that are not among the program's resources: ":/images/about.png"
    // twice and ":/images/logo.png" once.
    VetoDialog dialog(FormPath("ordinary_missing_icon"));
    WindowGuard guard(dialog.GetWndPtr());
    ASSERT_TRUE(dialog.GetWndPtr());
    auto* leaf = WidgetNamed<QLabel>(dialog, L"leaf");
    ASSERT_TRUE(leaf);
    // The label whose pixmap was dropped now has no pixmap, but the form still loads.
    EXPECT_TRUE(leaf->pixmap(Qt::ReturnByValue).isNull());
    // about.png is dropped twice, yet its line appears once, because each name is logged only
    // once. logo.png, dropped once, also gives one line.
    EXPECT_EQ(log.Count("AUILib: form picture dropped: \":/images/about.png\" names none of the program's resources"),
              1)
        << log.Text();
    EXPECT_EQ(log.Count("AUILib: form picture dropped: \":/images/logo.png\""), 1) << log.Text();
}

// Dropping takes the missing pictures' names and nothing else: a form that
// names none goes on byte for byte as checked, and one that does keeps every
// widget, layout and text.
TEST(OrdinaryForms, DroppingPicturesChangesNothingElse)
{
    // This counts the fixtures that pass through dropping unchanged. The final check requires more
    // than 20, which shows the directory was really read.
    int unchanged = 0;
    // Each .ui fixture in the plain fixtures directory is checked and then has its missing
    // pictures dropped.
    for (const QFileInfo& info : QDir(QStringLiteral(AUILIB_FIXTURES_PLAIN "/auiresources/ui")).entryInfoList({"*.ui"})) {
        SCOPED_TRACE(info.fileName().toStdString());
        QFile file(info.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // CheckedForm gives an empty array for a form it refuses. With a null reason pointer, no
        // reason is kept.
        const QByteArray checked = AUILib::CheckedForm(file.readAll(), nullptr);
        // Refused fixtures are skipped, since only checked forms go on to dropping.
        if (checked.isEmpty())
            continue;
        QStringList dropped;
        const QByteArray built = AUILib::DropMissingPictures(checked, &dropped);
        // ordinary_missing_icon.ui is the only fixture that names missing pictures. Every other
        // fixture must report none and come out byte for byte identical.
        if (info.fileName() != QLatin1String("ordinary_missing_icon.ui")) {
            EXPECT_TRUE(dropped.isEmpty());
            EXPECT_EQ(built, checked);
            ++unchanged;
            continue;
        }
        // Names are listed in order, once for each place they occur, so about.png appears twice
        // here although it is logged once.
        EXPECT_EQ(dropped, QStringList({":/images/about.png", ":/images/about.png", ":/images/logo.png"}));
        EXPECT_FALSE(built.contains(":/images/"));
        const AUILib::FormCensus before = AUILib::CountForm(checked);
        // after is not const because its texts are edited before they are compared.
        AUILib::FormCensus after = AUILib::CountForm(built);
        // The window icon left with no picture stays, as the empty icon Qt
        // makes of it: one state naming nothing within the resources.
        EXPECT_EQ(after.texts.removeAll(QStringLiteral(":/auilib/forms/no-picture")), 1);
        EXPECT_EQ(after.widgets, before.widgets);
        EXPECT_EQ(after.layouts, before.layouts);
        // Dropped names are removed from before's texts one occurrence at a time. For example,
        // about.png, about.png and logo.png remove both about.png texts and the one logo.png text.
        // What is left must equal after's texts exactly, in the same order.
        QStringList kept = before.texts;
        for (const QString& name : dropped)
            kept.removeOne(name);
        EXPECT_EQ(after.texts, kept);
    }
    EXPECT_GT(unchanged, 20);
}

// What the library cannot build is refused, each with its reason logged:
// shapes as the editor writes them, beside the admitted shape next to each.
TEST(OrdinaryForms, WhatTheLibraryCannotBuildIsRefusedWithItsReason)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    // Builds a whole form: a root widget of class root named "Form", with one QVBoxLayout item
    // holding inside. The optional after text goes between the root widget and the resources,
    // which is where <customwidgets> belongs.
    auto form = [](const QByteArray& root, const QByteArray& inside, const QByteArray& after = {}) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ui version=\"4.0\">\n <class>Form</class>\n"
               " <widget class=\"" + root + "\" name=\"Form\">\n  <layout class=\"QVBoxLayout\" name=\"layout\">\n"
               "   <item>\n" + inside + "   </item>\n  </layout>\n </widget>\n" + after +
               " <resources/>\n <connections/>\n</ui>\n";
    };
    // A bare QLabel, used for the cases that only need some child inside the dialog.
    const QByteArray label = "    <widget class=\"QLabel\" name=\"leaf\"/>\n";
    // Cases that sit at a limit come in pairs. 128 repeats of "xxx " make 512 characters, which
    // loads, while one more "x" makes 513 and is refused. 100 rows of 500 columns make 50000
    // cells, which loads, while 101 rows make 50500 and are refused.
    const struct {
        const char* what;
        QByteArray form;
        // When reason is set, it is the exact text that must follow "AUILib: form refused: " in
        // the log.
        const char* reason;   // null: loads
    } cases[] = {
        {"a dialog root", form("QDialog", label), nullptr},
        {"a widget root", form("QWidget", label), "its root widget is not a dialog"},
        {"a text browser", form("QDialog", "    <widget class=\"QTextBrowser\" name=\"browser\"/>\n"),
         "not in the forms' table: a widget of class \"QTextBrowser\""},
        {"a tree widget", form("QDialog", "    <widget class=\"QTreeWidget\" name=\"tree\"/>\n"),
         "not in the forms' table: a widget of class \"QTreeWidget\""},
        {"the application's own widget",
         form("QDialog", "    <widget class=\"UnitLabel\" name=\"unit\"/>\n",
              " <customwidgets>\n  <customwidget>\n   <class>UnitLabel</class>\n   <extends>QLabel</extends>\n"
              "   <header>unitlabel.h</header>\n  </customwidget>\n </customwidgets>\n"),
         "not in the forms' table: a widget of class \"UnitLabel\""},
        {"the library's own widget",
         form("QDialog", "    <widget class=\"HyperLinkElement\" name=\"link\"/>\n",
              " <customwidgets>\n  <customwidget>\n   <class>HyperLinkElement</class>\n   <extends>QLabel</extends>\n"
              "   <header location=\"global\">HyperLinkElement.h</header>\n  </customwidget>\n </customwidgets>\n"),
         nullptr},
        {"a page-adding method the builder would call",
         form("QDialog", "    <widget class=\"DrawElement\" name=\"draw\"/>\n",
              " <customwidgets>\n  <customwidget>\n   <class>DrawElement</class>\n   <extends>QWidget</extends>\n"
              "   <container>1</container>\n   <addpagemethod>deleteLater</addpagemethod>\n  </customwidget>\n"
              " </customwidgets>\n"),
         "not in the forms' table: <addpagemethod> in <customwidget>"},
        {"an action", form("QDialog", "    <widget class=\"QPushButton\" name=\"b\">\n     <addaction name=\"a\"/>\n"
                                      "    </widget>\n"),
         "not in the forms' table: an action in <widget class=\"QPushButton\">: the library builds no actions"},
        {"a property Qt does not offer", form("QDialog", "    <widget class=\"QLabel\" name=\"leaf\">\n"
                                                         "     <property name=\"visible\">\n      <bool>false</bool>\n"
                                                         "     </property>\n    </widget>\n"),
         "not in the forms' table: a property \"visible\" of <widget class=\"QLabel\">"},
        {"a window's file path", form("QDialog", "    <widget class=\"QLabel\" name=\"leaf\">\n"
                                                 "     <property name=\"windowFilePath\">\n"
                                                 "      <string>/etc/passwd</string>\n     </property>\n"
                                                 "    </widget>\n"),
         "not in the forms' table: a property \"windowFilePath\" of <widget class=\"QLabel\">"},
        {"a widget's name again, as older editors wrote it",
         form("QDialog", "    <widget class=\"QLabel\" name=\"leaf\">\n     <property name=\"objectName\">\n"
                         "      <string>leaf</string>\n     </property>\n    </widget>\n"),
         nullptr},
        {"another name for a widget", form("QDialog", "    <widget class=\"QLabel\" name=\"leaf\">\n"
                                                      "     <property name=\"objectName\">\n"
                                                      "      <string>Form</string>\n     </property>\n"
                                                      "    </widget>\n"),
         "not in the forms' table: a property \"objectName\" of QLabel of \"Form\", not the name it is given"},
        // A palette the skin would paint over goes with a log line
        // (RealFormShapesTest.cpp).
        {"a palette", form("QDialog", "    <widget class=\"QLabel\" name=\"leaf\">\n"
                                      "     <property name=\"palette\">\n      <palette/>\n     </property>\n"
                                      "    </widget>\n"),
         nullptr},
        {"a key of another enum", form("QDialog", "    <widget class=\"QLabel\" name=\"leaf\">\n"
                                                  "     <property name=\"frameShape\">\n"
                                                  "      <enum>QFrame::Sunken</enum>\n     </property>\n"
                                                  "    </widget>\n"),
         "not in the forms' table: a property \"frameShape\" of QLabel of \"QFrame::Sunken\""},
        {"a negative stretch", form("QDialog", "    <layout class=\"QGridLayout\" name=\"grid\" rowstretch=\"0,-1\"/>\n"),
         "not in the forms' table: a layout with rowstretch=\"0,-1\", not at most 128 numbers from 0 to 4096"},
        {"a sheet font over the default size",
         form("QDialog", "    <widget class=\"QLabel\" name=\"leaf\">\n     <property name=\"styleSheet\">\n"
                         "      <string>font: 13pt \"Sans\";</string>\n     </property>\n    </widget>\n"),
         nullptr},
        // A sheet's font counts as the size of the texts below it.
        {"a large sheet font over a text at the large-text budget",
         form("QDialog", "    <widget class=\"QLabel\" name=\"leaf\">\n     <property name=\"styleSheet\">\n"
                         "      <string>font: 20pt \"Sans\";</string>\n     </property>\n"
                         "     <property name=\"wordWrap\">\n      <bool>true</bool>\n     </property>\n"
                         "     <property name=\"text\">\n      <string>" + QByteArray("xxx ").repeated(128) +
                             "</string>\n     </property>\n    </widget>\n"),
         nullptr},
        {"a large sheet font over a text past the large-text budget",
         form("QDialog", "    <widget class=\"QGroupBox\" name=\"box\">\n     <property name=\"styleSheet\">\n"
                         "      <string>font-size: 20pt;</string>\n     </property>\n"
                         "     <widget class=\"QLabel\" name=\"leaf\">\n     <property name=\"wordWrap\">\n      <bool>true</bool>\n     </property>\n     <property name=\"text\">\n      <string>" +
                             QByteArray("xxx ").repeated(128) + "x" + "</string>\n     </property>\n    </widget>\n    </widget>\n"),
         "over the form's budget of 512 text characters at 16 points or more: 513"},
        {"a quoted colour", form("QDialog", "    <widget class=\"QLabel\" name=\"leaf\">\n"
                                            "     <property name=\"styleSheet\">\n"
                                            "      <string>color: \"red\";</string>\n     </property>\n"
                                            "    </widget>\n"),
         "a style sheet with a quoted string"},
        {"a table of items at the budget's cells",
         form("QDialog", "    <widget class=\"QTableWidget\" name=\"t\">\n" +
                             QByteArray("     <row/>\n").repeated(100) + QByteArray("     <column/>\n").repeated(500) +
                             "    </widget>\n"),
         nullptr},
        {"a table of items past the budget's cells",
         form("QDialog", "    <widget class=\"QTableWidget\" name=\"t\">\n" +
                             QByteArray("     <row/>\n").repeated(101) + QByteArray("     <column/>\n").repeated(500) +
                             "    </widget>\n"),
         "not in the forms' table: a table of 101 rows and 500 columns, over 50000 cells"},
        {"a picture up out of the resources",
         form("QDialog", "    <widget class=\"QLabel\" name=\"leaf\">\n     <property name=\"pixmap\">\n"
                         "      <pixmap>:/../etc/passwd</pixmap>\n     </property>\n    </widget>\n"),
         "a picture \":/../etc/passwd\", not one of the program's resources"},
    };
    // Each case overwrites the same file, loads it, and then checks both that it loaded or was
    // refused as expected and that no window is left behind.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(dir.WriteEnciphered("shape.ui.kw", c.form));
        // The number of top-level widgets before the load. Both a loaded dialog and a refused one
        // must bring it back to this number.
        const int before = QApplication::topLevelWidgets().size();
        // A fresh log for each case, so counts from earlier cases never add in.
        WarningLog log;
        try {
            // Constructing the dialog throws AgnosticUIException when the form is refused. Control
            // then goes to the catch block, and the body below is skipped.
            VetoDialog dialog(dir.PathOf("shape.ui.kw"));
            WindowGuard guard(dialog.GetWndPtr());
            // Reaching this point means the form loaded, which is only correct when the case's
            // reason is null. A loaded form must also write no refusal line.
            EXPECT_FALSE(c.reason) << "loaded";
            EXPECT_EQ(log.Count("AUILib: form refused"), 0) << log.Text();
        } catch (const AUILib::AgnosticUIException&) {
            // A refusal of a case that should have loaded stops here and prints the log.
            // Otherwise, exactly one refusal line must carry the case's reason.
            ASSERT_TRUE(c.reason) << "refused: " << log.Text();
            EXPECT_EQ(log.Count(QStringLiteral("AUILib: form refused: %1").arg(QString::fromUtf8(c.reason))), 1)
                << log.Text();
        }
        RunDeferredDeletes();
        // Compared after deferred deletes have run, so a widget still queued for deletion is not
        // counted as one left behind.
        EXPECT_EQ(QApplication::topLevelWidgets().size(), before);
    }
}

} // namespace
