// A form says only what the library's own forms say: every shipped form and
// every fixture that loads passes the table, and a form that says anything
// else (another property of a class, another element, another kind of
// value, a number out of its bounds, a style sheet outside its plain
// subset) is refused with its reason before Qt sees it.
#include "AgnosticUIException.h"
#include "FormFolders.h"
#include "FormLimits.h"
#include "FormReading.h"
#include "FormStyleSheet.h"
#include "FormTestSupport.h"
#include "FormVocabulary.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QUiLoader>

#include <ctime>
#include <memory>

namespace {

// Reads the form as the library builds it and, where that reading gives no bytes, returns the
// reader's own reason. Otherwise it returns the table's reason for the built bytes. The table
// therefore judges only what reading produced, and a form the reader refuses never reaches the
// table.
QString TableRefused(const QByteArray& form)
{
    // Starts null, and is filled only with a reason the reader gives. Callers test an admitted
    // form with isNull or by comparing with QString().
    QString why;
    const QByteArray built = AUILib::ReadFormAsBuilt(form, &why);
    return built.isEmpty() ? why : AUILib::FormVocabularyRefused(built);
}

// Every folder form that is meant to load must pass twice: the table must give no reason, and the
// whole check must give bytes back.
TEST(FormVocabulary, ShippedFormsAndFixturesThatLoadPassTheTable)
{
    int passed = 0;
    for (const FolderForm& form : FolderForms()) {
        // Fixtures named hostile_ and the one that is not XML exist to be refused, so they are
        // left out here. The tests further down cover them.
        if (form.name.startsWith("hostile_") || form.name == "notxml.ui")
            continue;
        SCOPED_TRACE(form.path.toStdString());
        // In Qt, a null QString and an empty one compare equal, so this accepts either as "no
        // reason".
        EXPECT_EQ(TableRefused(form.bytes), QString());
        QString why;
        // The whole check returns empty bytes when it refuses, writing its reason into why.
        // Non-empty bytes mean the form was admitted end to end.
        EXPECT_FALSE(AUILib::CheckedForm(form.bytes, &why).isEmpty()) << why.toStdString();
        ++passed;
    }
    // Counting the forms checked means a folder that lists few or none fails instead of passing
    // with nothing checked.
    EXPECT_GT(passed, 25);
}

// A dialog holding a label, a slider and a grid of one item, with one piece
// put in by each case.
QByteArray Form(const QByteArray& dialog, const QByteArray& label = {}, const QByteArray& slider = {},
                const QByteArray& layout = {}, const QByteArray& ui = {})
{
    // Builds the form by joining strings, with each piece in a fixed place. Dialog pieces go
    // before the grid. Layout pieces go inside the grid element, ahead of its items. Label pieces
    // go after the label's text property, slider pieces inside the slider, and ui pieces after the
    // top widget. With every piece empty this is the plain form. The names d, grid, leaf and
    // slider are fixed because cases rely on them, in reasons, in tab stops and in the replace of
    // name="grid".
    return "<ui version=\"4.0\"><class>d</class><widget class=\"QDialog\" name=\"d\">" + dialog +
           "<layout class=\"QGridLayout\" name=\"grid\">" + layout +
           "<item row=\"0\" column=\"0\"><widget class=\"QLabel\" name=\"leaf\"><property name=\"text\"><string>x"
           "</string></property>" +
           label + "</widget></item><item row=\"1\" column=\"0\"><widget class=\"QSlider\" name=\"slider\">" +
           slider + "</widget></item></layout></widget>" + ui + "</ui>";
}

// Puts the value into the property element exactly as given. This lets a case hand over an empty
// value, two values, or a value of the wrong kind.
QByteArray Property(const char* name, const QByteArray& value)
{
    return QByteArray("<property name=\"") + name + "\">" + value + "</property>";
}

// Every case goes through both the table on its own and the whole check, and both must agree.
TEST(FormVocabulary, FormsSayingAnythingElseAreRefusedWithTheirReason)
{
    // The prefix that every table reason carries. The cases spell out only what follows it.
    const char* const table = "not in the forms' table: ";
    // In reason, null means the form is admitted. A leading '!' marks a reason that stands alone,
    // without the table's prefix, as with a style sheet's reason.
    const struct {
        const char* what;
        QByteArray form;
        const char* reason;   // after the table's prefix; null: admitted
    } cases[] = {
        {"the plain form", Form({}), nullptr},
        {"every admitted kind",
         Form(Property("windowTitle", "<string notr=\"true\">t</string>") +
                  Property("geometry", "<rect><x>-10</x><y>0</y><width>4096</width><height>10</height></rect>") +
                  Property("maximumSize", "<size><width>16777215</width><height>16777215</height></size>") +
                  Property("styleSheet", "<string>QPushButton{color: #8b0000; font-weight: bold;}</string>"),
              Property("alignment", "<set>Qt::AlignLeft|Qt::AlignTop</set>") +
                  Property("wordWrap", "<bool>true</bool>") + Property("toolTip", "<cstring>tip</cstring>") +
                  Property("font", "<font><pointsize>14</pointsize><weight>75</weight><bold>true</bold></font>") +
                  Property("sizePolicy", "<sizepolicy hsizetype=\"Preferred\" vsizetype=\"Fixed\"><horstretch>0"
                                         "</horstretch><verstretch>0</verstretch></sizepolicy>"),
              Property("minimum", "<number>-5000</number>") + Property("maximum", "<number>5000</number>") +
                  Property("tickInterval", "<number>0</number>") + Property("singleStep", "<number>1</number>") +
                  Property("tickPosition", "<enum>QSlider::TicksBothSides</enum>"),
              Property("leftMargin", "<number>0</number>") + Property("spacing", "<number>-1</number>"),
              "<customwidgets><customwidget><class>HyperLinkElement</class><extends>QLabel</extends><header>h.h"
              "</header></customwidget></customwidgets><resources><include location=\"r.qrc\"/></resources>"
              "<connections><connection><sender>d</sender><signal>s()</signal><receiver>d</receiver>"
              "<slot>accept()</slot></connection></connections>"),
         nullptr},
        // Whatever Qt offers for a class the library has, as the editor
        // writes it.
        {"a label's interaction flags", Form({}, Property("textInteractionFlags", "<set>Qt::TextBrowserInteraction</set>")),
         nullptr},
        {"a window's modality", Form(Property("windowModality", "<enum>Qt::NonModal</enum>")), nullptr},
        {"tab stops", Form({}, {}, {}, {}, "<tabstops><tabstop>leaf</tabstop></tabstops>"), nullptr},
        {"button groups", Form({}, {}, {}, {}, "<buttongroups><buttongroup name=\"g\"/></buttongroups>"), nullptr},
        {"a connection's hints", Form({}, {}, {}, {}, "<connections><connection><hints/></connection></connections>"),
         nullptr},
        {"a tab page's tool tip", Form("<widget class=\"QWidget\"><attribute name=\"toolTip\"><string>t</string>"
                                       "</attribute></widget>"),
         nullptr},
        {"a string's note", Form({}, Property("toolTip", "<string comment=\"c\">t</string>")), nullptr},
        {"every standard button",
         Form("<widget class=\"QDialogButtonBox\">" + Property("standardButtons", "<set>QDialogButtonBox::Ok|"
                                                                                  "QDialogButtonBox::Help</set>") +
              "</widget>"),
         nullptr},
        // Properties Qt does not offer a form, or not for the class.
        {"a property the editor does not offer", Form({}, Property("visible", "<bool>false</bool>")),
         "a property \"visible\" of <widget class=\"QLabel\">"},
        {"a read-only property", Form({}, Property("hasSelectedText", "<bool>false</bool>")),
         "a property \"hasSelectedText\" of <widget class=\"QLabel\">"},
        {"a key of no enum of the property", Form(Property("windowModality", "<enum>Qt::Modal</enum>")),
         "a property \"windowModality\" of QDialog of \"Qt::Modal\""},
        {"a label's text from a layout", Form({}, {}, {}, Property("text", "<string>x</string>")),
         "a property \"text\" of <layout class=\"QGridLayout\">"},
        {"a property of another class", Form({}, {}, Property("text", "<string>x</string>")),
         "a property \"text\" of <widget class=\"QSlider\">"},
        // Classes and elements.
        {"a text browser", Form({}, {}, {}, "<item><widget class=\"QTextBrowser\"/></item>"),
         "a widget of class \"QTextBrowser\""},
        {"a stacked layout", Form("<layout class=\"QStackedLayout\"/>"), "a layout of class \"QStackedLayout\""},
        {"an action", Form("<action name=\"a\"/>"),
         "an action in <widget class=\"QDialog\">: the library builds no actions"},
        {"an element no form has", Form({}, {}, {}, {}, "<designerdata/>"), "<designerdata> in <ui>"},
        {"a custom widget over another class",
         Form({}, {}, {}, {}, "<customwidgets><customwidget><class>HyperLinkElement</class><extends>QTextBrowser"
                              "</extends></customwidget></customwidgets>"),
         "a custom widget \"HyperLinkElement\" extending \"QTextBrowser\""},
        {"a tab page's label", Form("<widget class=\"QWidget\"><attribute name=\"label\"><string>t</string>"
                                    "</attribute></widget>"),
         "an attribute \"label\" of <widget class=\"QWidget\">"},
        {"an attribute of a string", Form({}, Property("toolTip", "<string lang=\"c\">t</string>")),
         "an attribute \"lang\" of <string>"},
        {"a form of a later version, which Qt reads alike", QByteArray(Form({})).replace("version=\"4.0\"", "version=\"5.0\""),
         nullptr},
        {"a form of an earlier version", QByteArray(Form({})).replace("version=\"4.0\"", "version=\"3.3\""),
         "a form of version \"3.3\""},
        {"text where a form has none", Form("stray"), "text in <widget>"},
        // Kinds of value.
        {"a text as a number", Form({}, Property("toolTip", "<number>1</number>")),
         "a property \"toolTip\" of QLabel given as <number>"},
        {"a number as a string", Form({}, {}, Property("maximum", "<string>10</string>")),
         "a property \"maximum\" of QSlider given as <string>"},
        {"a geometry of doubles", Form(Property("geometry", "<rectf><width>1</width></rectf>")),
         "a property \"geometry\" of QDialog given as <rectf>"},
        {"a picture where a text goes", Form({}, Property("text", "<pixmap>:/a.png</pixmap>")),
         "a property \"text\" of QLabel given as <pixmap>"},
        {"two values", Form({}, Property("wordWrap", "<bool>true</bool><bool>false</bool>")),
         "a property \"wordWrap\" of QLabel given twice over"},
        {"no value", Form({}, Property("wordWrap", "")), "a property \"wordWrap\" of QLabel without a value"},
        {"a bool in another spelling, which Qt reads as false", Form({}, Property("wordWrap", "<bool>1</bool>")),
         nullptr},
        {"a part a size does not have", Form(Property("minimumSize", "<size><x>1</x></size>")), "<x> in <size>"},
        // Bounds and keys.
        {"a slider's range past the int", Form({}, {}, Property("maximum", "<number>2147483648</number>")),
         "a property \"maximum\" of QSlider of \"2147483648\", not a number from -2147483648 to 2147483647"},
        {"a slider's step Qt cannot make positive", Form({}, {}, Property("pageStep", "<number>-2147483648</number>")),
         "a property \"pageStep\" of QSlider of \"-2147483648\", not a number from -2147483647 to 2147483647"},
        {"a tick position as a number", Form({}, {}, Property("tickPosition", "<number>3</number>")),
         "a property \"tickPosition\" of QSlider given as <number>"},
        {"a tick position of another scope, which Qt drops", Form({}, {}, Property("tickPosition", "<enum>Qt::TicksBelow</enum>")),
         nullptr},
        {"a tick position of no key", Form({}, {}, Property("tickPosition", "<enum>QSlider::TicksBelowx</enum>")),
         "a property \"tickPosition\" of QSlider of \"QSlider::TicksBelowx\""},
        {"a number with blanks, which Qt reads", Form({}, {}, Property("value", "<number> 1</number>")), nullptr},
        {"a number Qt cannot read", Form({}, {}, Property("value", "<number>1 1</number>")),
         "a property \"value\" of QSlider of \"1 1\", not a number from -2147483648 to 2147483647"},
        {"a font size past its bounds", Form({}, Property("font", "<font><pointsize>4000</pointsize></font>")),
         "a property \"font\" of QLabel of \"4000\", not a number from 1 to 72"},
        {"a width past the extent", Form(Property("minimumSize", "<size><width>4097</width></size>")),
         "a property \"minimumSize\" of QDialog of \"4097\", not a number from 0 to 4096"},
        {"a text format that reads Markdown", Form({}, Property("textFormat", "<enum>Qt::MarkdownText</enum>")),
         "a property \"textFormat\" of QLabel of \"Qt::MarkdownText\""},
        {"a button Qt does not offer",
         Form("<widget class=\"QDialogButtonBox\">" + Property("standardButtons", "<set>QDialogButtonBox::Ok|"
                                                                                  "QDialogButtonBox::Print</set>") +
              "</widget>"),
         "a property \"standardButtons\" of QDialogButtonBox of \"QDialogButtonBox::Ok|QDialogButtonBox::Print\""},
        {"a layout stretch that is no number", Form({}, {}, {}, {}).replace("name=\"grid\"", "name=\"grid\" rowstretch=\"1,x\""),
         "a layout with rowstretch=\"1,x\", not at most 128 numbers from 0 to 4096"},
        {"an item's span past the grid", Form({}, {}, {}, "<item row=\"2\" column=\"0\" rowspan=\"99999\"/>"),
         "an item with rowspan=\"99999\""},
        {"a size policy of no name", Form({}, Property("sizePolicy", "<sizepolicy hsizetype=\"Huge\"/>")),
         "a size policy hsizetype=\"Huge\""},
        // A style sheet outside the plain subset has a reason of its own.
        {"a sheet that sets a property", Form({}, Property("styleSheet", "<string>qproperty-wordWrap: 1</string>")),
         "!a style sheet that sets a property"},
    };
    // The cases run in order, and SCOPED_TRACE names the failing one by its description.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString why = TableRefused(c.form);
        // An admitted form must also come back from the whole check as non-empty bytes, with no
        // place given for a reason.
        if (!c.reason) {
            EXPECT_EQ(why, QString());
            EXPECT_FALSE(AUILib::CheckedForm(c.form, nullptr).isEmpty());
            continue;
        }
        // For example, "!a style sheet that sets a property" is expected exactly as "a style sheet
        // that sets a property". A plain reason such as "<designerdata> in <ui>" is expected as
        // "not in the forms' table: <designerdata> in <ui>".
        const QString expected =
            c.reason[0] == '!' ? QString::fromUtf8(c.reason + 1) : QString::fromUtf8(table) + QString::fromUtf8(c.reason);
        // The table's reason must be the whole text, not a prefix match or a substring.
        EXPECT_EQ(why, expected);
        QString checked;
        // The whole check must refuse the form with empty bytes and report the same reason as the
        // table, word for word.
        EXPECT_TRUE(AUILib::CheckedForm(c.form, &checked).isEmpty());
        EXPECT_EQ(checked, expected);
    }
}

// The sheets a form may give: the plain subset of what the library's own
// sheets say, and the reason for anything else.
TEST(FormVocabulary, StyleSheetsKeepToThePlainSubset)
{
    // In reason, null means the sheet is admitted. Otherwise it holds the exact reason expected.
    const struct {
        const char* sheet;
        const char* reason;   // null: admitted
    } cases[] = {
        {"QPushButton{color: #8b0000; font-weight: bold;}", nullptr},
        {"*{color:rgb(26,26,26);} *:disabled{color:rgb(160,160,160);}", nullptr},
        {"border-style: outset; border-width: 1px;  border-color:#ff0000", nullptr},
        {"QPushButton:hover{background-color:transparent; border:none; border-color:none;}", nullptr},
        {"QTreeView::item:!active { background-color: transparent; }", nullptr},
        {"QComboBox QAbstractItemView, QDialog > QLabel#name.QLabel { selection-color: rgba(1, 2, 3, 50%); }", nullptr},
        {"QLabel{border-radius: 4px; margin: 2px; margin-top:-1.5px; min-width: 8em}", nullptr},
        {"", nullptr},
        {"QLabel { qproperty-text: x }", "a style sheet that sets a property"},
        {"QLabel { QProperty-Html: x }", "a style sheet that sets a property"},
        {"QLabel#l{qproperty-markdown:x}", "a style sheet that sets a property"},
        {"QTableWidget { qproperty-rowCount: 100000000; }", "a style sheet that sets a property"},
        {"QLabel { image: url(:/a.png) }", "a style sheet with url()"},
        {"@import x;", "a style sheet with an @ rule"},
        {"QLabel { color: red } /* x */", "a style sheet with a comment"},
        {"<!-- QLabel { color: red }", "a style sheet with \"<!--\""},
        {"QLabel { color: red } -->", "a style sheet with \"-->\""},
        {"QLabel { color: \"red\" }", "a style sheet with a quoted string"},
        {"QLabel { color: 'red' }", "a style sheet with a quoted string"},
        {"QLabel { font: bold 12pt \"DejaVu Sans\"; font-family: 'Sans'; background: #fff; font-size: 4em }", nullptr},
        {"QLabel { font: 13pt }", nullptr},
        {"QLabel { font: bold 72pt }", nullptr},
        {"QLabel { font: 73pt }", "a style sheet font of 73 points, over 72"},
        {"QLabel { font-size: 96px }", nullptr},
        {"QLabel { font-size: 97px }", "a style sheet font of 72.75 points, over 72"},
        {"QLabel { font-family: \"Sans;\" }", "a style sheet with a quoted string"},
        {"QLabel { c\\6flor: red }", "a style sheet with a backslash"},
        {"QLabel { color: red !important }", "a style sheet with \"!important }\""},
        {"QLabel[text=x] { color: red }", "a style sheet with \"[text=x] { color: re\""},
        {"QLabel { background: red }", nullptr},
        {"QLabel { background-image: none }", "a style sheet setting \"background-image\""},
        {"QLabel { image: none }", "a style sheet setting \"image\""},
        {"QLabel { COLOR: red }", "a style sheet setting \"COLOR\""},
        {"QLabel { color: qlineargradient(x1:0, y1:0) }", "a style sheet with qlineargradient()"},
        {"QLabel { color: red", "a style sheet with \"an end too early\""},
        {"QLabel { color: red } }", "a style sheet with \"}\""},
        {"color: red }", "a style sheet with \"}\""},
        {"QLabel { color: r\u00e9d }", "a style sheet with \"\u00e9d }\""},
    };
    // Each sheet is checked alone, outside any form. These are the same sheets a form's styleSheet
    // property carries.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sheet);
        // Admitted sheets must give a null reason, not merely an empty one. This includes the
        // empty sheet, so an empty result is not enough.
        const QString why = AUILib::FormStyleSheetRefused(QString::fromUtf8(c.sheet));
        // Pixel sizes are reasoned in points at three quarters of a pixel each. So 96px gives 72
        // points, which is within the bound, while 97px gives 72.75 points and is refused as over
        // 72.
        if (c.reason)
            EXPECT_EQ(why, QString::fromUtf8(c.reason));
        else
            EXPECT_TRUE(why.isNull()) << why.toStdString();
    }
}

// The hostile sheets of the fixtures, enciphered by the project's tool: each
// refused with its reason before anything is built or read.
TEST(FormVocabulary, FormsWhoseSheetsSetPropertiesAreRefused)
{
    // Each fixture is a separate enciphered file and is loaded the way the application loads one,
    // through the dialog's constructor.
    GermanStrings strings(false);
    for (const char* fixture : {"hostile_sheet_text", "hostile_sheet_html_capitals", "hostile_sheet_dialog_selector",
                                "hostile_sheet_label_selector", "hostile_sheet_in_comment", "hostile_sheet_rowcount"}) {
        SCOPED_TRACE(fixture);
        // The widget count is taken before loading, so the refusal can be shown to leave no widget
        // behind.
        const int before = QApplication::allWidgets().size();
        WarningLog log;
        // std::clock measures processor time, so the bound limits work done rather than time spent
        // waiting. A refusal must cost well under two seconds.
        const std::clock_t start = std::clock();
        // The constructor must throw, so the dialog object never exists for the test to use.
        EXPECT_THROW(VetoDialog dialog(FormPath(fixture)), AUILib::AgnosticUIException);
        EXPECT_LT(static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC, 2.0);
        // Exactly one log line with this reason must appear for each fixture. All six fixtures,
        // including the one named for a comment, are expected to give the same reason.
        EXPECT_EQ(log.Count("AUILib: form refused: a style sheet that sets a property"), 1) << log.Text();
        // Deletions that were only scheduled are run first. Otherwise widgets still waiting for
        // deletion would be counted as left behind.
        RunDeferredDeletes();
        // After the refusal and the deletions, the count must match the count taken before
        // loading.
        EXPECT_EQ(QApplication::allWidgets().size(), before);
    }
}

// Builds the form with Qt's own loader from bytes held in memory. With no parent given, the
// returned widget is owned by the pointer. A null result means Qt could not build the form.
std::unique_ptr<QWidget> Built(const QByteArray& form)
{
    QBuffer buffer;
    buffer.setData(form);
    buffer.open(QIODevice::ReadOnly);
    QUiLoader loader;
    return std::unique_ptr<QWidget>(loader.load(&buffer));
}

// A carriage return given by reference stays one in the written-back form:
// the label Qt builds from either has the same text.
TEST(FormVocabulary, CarriageReturnsReachTheBuilderAsWritten)
{
    // The label's name and text carry carriage returns as character references. XML turns a
    // literal carriage return into a line feed when it reads one, but it keeps a referenced one as
    // a carriage return.
    const QByteArray form = "<ui version=\"4.0\"><widget class=\"QDialog\" name=\"d\"><widget class=\"QLabel\" "
                            "name=\"a&#13;b\"><property name=\"text\"><string>one&#13;two&#13;&#10;three&#13;"
                            "</string></property></widget></widget></ui>";
    // The check writes the form back out. If that written form held the carriage returns
    // literally, Qt would read them as line feeds, and the texts compared below would differ.
    const QByteArray checked = AUILib::CheckedForm(form, nullptr);
    ASSERT_FALSE(checked.isEmpty());
    // The same widget is built twice: once from the form as written, and once from the form as
    // checked.
    std::unique_ptr<QWidget> asWritten = Built(form);
    std::unique_ptr<QWidget> asChecked = Built(checked);
    ASSERT_TRUE(asWritten && asChecked);
    auto* written = asWritten->findChild<QLabel*>();
    auto* built = asChecked->findChild<QLabel*>();
    ASSERT_TRUE(written && built);
    // The referenced returns survive Qt's reading, including the lone one at the end and the one
    // ahead of a line feed.
    EXPECT_EQ(written->text(), QStringLiteral("one\rtwo\r\nthree\r"));
    EXPECT_EQ(built->text(), written->text());
    // The object name holds a carriage return too, so it must also come through the check
    // unchanged.
    EXPECT_EQ(built->objectName(), written->objectName());
}

} // namespace

namespace {

// Qt's builder looks an enum key up as written, with case: a key in another
// letter case is no key (a label's format becomes -1, read as plain text).
// The table, the resource check and the limits read every key the same way:
// the table admits a key only as Qt reads it, and only where Qt reads
// Markdown is a text measured as Markdown.
TEST(FormVocabulary, EnumKeysAreReadWithCaseAsTheBuilderReadsThem)
{
    // Every case below builds one label whose text is the same in each case. Only its textFormat
    // property changes.
    GermanStrings strings(false);
    // Each repeat is four characters, so 500 repeats come to 2,000 characters. That is well over
    // the 1,024 that the Markdown limit allows.
    const QByteArray text = QByteArray("`a` ").repeated(500);   // 2,000 characters, 500 code spans
    // Returns the full form with the format element placed raw inside the textFormat property.
    auto label = [&](const QByteArray& format) {
        return "<ui version=\"4.0\"><widget class=\"QDialog\" name=\"d\"><layout class=\"QVBoxLayout\"><item>"
               "<widget class=\"QLabel\" name=\"leaf\"><property name=\"text\"><string>" +
               text + "</string></property><property name=\"textFormat\">" + format +
               "</property></widget></item></layout></widget></ui>";
    };
    // The limits give this reason only when they measure the text as Markdown.
    const char* const kMarkdown = "more than 1024 characters of Markdown";
    // qtFormat is what Qt's own loader actually sets, and the other two columns must follow it. A
    // key Qt reads as no key, giving -1, is plain text to the limits. A key Qt reads as Markdown,
    // even without the Qt:: scope or as the number 3 (the value of Qt::MarkdownText), is measured
    // as Markdown.
    const struct {
        QByteArray format;
        int qtFormat;          // what Qt's own loader sets
        const char* table;     // the table's reason, after its prefix; null: admitted
        const char* limits;    // the limits' reason without the table; null: within
    } cases[] = {
        {"<enum>Qt::RichText</enum>", Qt::RichText, nullptr, nullptr},
        {"<enum>qt::richtext</enum>", -1, "a property \"textFormat\" of QLabel of \"qt::richtext\"", nullptr},
        {"<enum>Qt::richText</enum>", -1, "a property \"textFormat\" of QLabel of \"Qt::richText\"", nullptr},
        {"<enum>qt::markdowntext</enum>", -1, "a property \"textFormat\" of QLabel of \"qt::markdowntext\"", nullptr},
        {"<enum>Qt::MarkdownText</enum>", Qt::MarkdownText, "a property \"textFormat\" of QLabel of \"Qt::MarkdownText\"",
         kMarkdown},
        {"<enum>MarkdownText</enum>", Qt::MarkdownText, "a property \"textFormat\" of QLabel of \"MarkdownText\"",
         kMarkdown},
        {"<number>3</number>", Qt::MarkdownText, "a property \"textFormat\" of QLabel given as <number>", kMarkdown},
    };
    // Each case is built by Qt first, so the expected format is checked against Qt's actual
    // reading, not assumed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format.toStdString());
        const QByteArray form = label(c.format);
        QBuffer buffer;
        buffer.setData(form);
        buffer.open(QIODevice::ReadOnly);
        QUiLoader loader;
        std::unique_ptr<QWidget> root(loader.load(&buffer));
        ASSERT_TRUE(root);
        auto* built = root->findChild<QLabel*>("leaf");
        ASSERT_TRUE(built);
        // The format is compared as an int, so -1, which is no Qt::TextFormat key, can be checked.
        EXPECT_EQ(static_cast<int>(built->textFormat()), c.qtFormat);

        // The table must refuse every spelling except the one key it admits. This covers the
        // unscoped and numeric Markdown forms as well.
        const QString table = TableRefused(form);
        if (c.table)
            EXPECT_EQ(table.toStdString(), std::string("not in the forms' table: ") + c.table);
        else
            EXPECT_TRUE(table.isNull()) << table.toStdString();
        // The limits are run on the raw form without the table. This shows their reading of each
        // key on its own, and matches Qt's: the 2,000 characters breach the limit only in the
        // three cases Qt reads as Markdown.
        const QString limits = AUILib::FormLimitBreached(form);
        if (c.limits)
            EXPECT_EQ(limits.toStdString(), c.limits);
        else
            EXPECT_TRUE(limits.isNull()) << limits.toStdString();
    }
    // Every other enum and set of the table, and an item's alignment, with
    // case; a line's orientation, which no Qt class has, in any: Qt's
    // builder makes a line vertical for any key but Horizontal.
    auto widget = [](const QByteArray& widgetClass, const QByteArray& property) {
        // Puts one widget of the given class, carrying the given property, into a one-cell grid of
        // a dialog.
        return "<ui version=\"4.0\"><widget class=\"QDialog\" name=\"d\"><layout class=\"QGridLayout\"><item row=\"0\" "
               "column=\"0\"><widget class=\"" +
               widgetClass + "\" name=\"w\">" + property + "</widget></item></layout></widget></ui>";
    };
    // A tick position whose key differs from Qt's only in letter case is refused.
    EXPECT_FALSE(TableRefused(widget("QSlider", "<property name=\"tickPosition\"><enum>QSlider::ticksBothSides</enum>"
                                                "</property>"))
                     .isNull());
    // One miscased key inside a set is enough to refuse the whole set.
    EXPECT_FALSE(TableRefused(widget("QLabel", "<property name=\"alignment\"><set>Qt::AlignLeft|qt::AlignTop</set>"
                                               "</property>"))
                     .isNull());
    // A size policy's type is read with case as well, so "preferred" is no name.
    EXPECT_FALSE(TableRefused(widget("QLabel", "<property name=\"sizePolicy\"><sizepolicy hsizetype=\"preferred\" "
                                               "vsizetype=\"Fixed\"/></property>"))
                     .isNull());
    // A Line's orientation is admitted in any case, because Qt's builder treats every key except
    // Horizontal the same way.
    EXPECT_TRUE(TableRefused(widget("Line", "<property name=\"orientation\"><enum>qt::vertical</enum></property>"))
                    .isNull());

    // The enciphered fixture: refused by the table, its reason logged.
    WarningLog log;
    // The enciphered fixture's textFormat is the lowercase key, which the table refuses. The
    // dialog's constructor must throw rather than build it.
    EXPECT_THROW(VetoDialog dialog(FormPath("hostile_textformat_case")), AUILib::AgnosticUIException);
    // The refusal must be logged exactly once, with the table's full reason after the library's
    // prefix, including the key as written.
    EXPECT_EQ(log.Count("AUILib: form refused: not in the forms' table: a property \"textFormat\" of QLabel of "
                        "\"qt::richtext\""),
              1)
        << log.Text();
    // Deletions scheduled by the refused load are run before the test ends, as in the sheet
    // fixtures above.
    RunDeferredDeletes();
}

} // namespace
