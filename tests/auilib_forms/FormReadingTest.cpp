// The rules read a form as Qt's form builder does. For every form (the
// shipped ones, the fixtures, and one form written in every spelling the
// builder takes), what the rules counted is what the builder makes of the
// checked form, and the builder makes the same of the form as written.
// Forms that name files are refused without a byte of the file read, also
// when the file is a FIFO.
#include "AgnosticUIException.h"
#include "FormConnections.h"
#include "FormFolders.h"
#include "FormLimits.h"
#include "FormReading.h"
#include "FormTestSupport.h"
#include "LanguageFileDir.h"
#include "RichTextShape.h"
#include "TempFolder.h"
#include "WatchedFifo.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLayout>
#include <QSet>
#include <QToolTip>
#include <QTranslator>
#include <QUiLoader>
#include <QXmlStreamReader>

#include <functional>
#include <memory>
#include <vector>

namespace {

// What Qt's own loader made of a form.
struct Built {
    bool root = false;
    int widgets = 0;   // widgets asked of the loader
    int layouts = 0;
    int layoutItems = 0;
    int nesting = 0;
    int gridRows = 0;
    int gridColumns = 0;
    int connections = 0;   // connections from the form's connections
    QStringList texts;     // texts the widgets got, as they show them

    bool operator==(const Built& o) const
    {
        return root == o.root && widgets == o.widgets && layouts == o.layouts && layoutItems == o.layoutItems &&
               nesting == o.nesting && gridRows == o.gridRows && gridColumns == o.gridColumns &&
               connections == o.connections && texts == o.texts;
    }
};

void PrintTo(const Built& b, std::ostream* os)
{
    *os << "widgets " << b.widgets << ", layouts " << b.layouts << ", items " << b.layoutItems << ", nesting "
        << b.nesting << ", grid " << b.gridRows << "x" << b.gridColumns << ", connections " << b.connections
        << ", texts " << b.texts.join('|').toStdString();
}

class CountingLoader : public QUiLoader {
public:
    QList<QObject*> made;   // widgets and layouts, in the order made
    int widgetCalls = 0;   // widget elements asked for
    int inside = 0;

    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override
    {
        // A custom class the loader does not know is asked again, from
        // inside, by its base class: the widget element was asked once.
        widgetCalls += inside == 0;
        ++inside;
        QWidget* widget = QUiLoader::createWidget(className, parent, name);
        --inside;
        if (inside == 0)
            made << widget;
        return widget;
    }

    QLayout* createLayout(const QString& className, QObject* parent, const QString& name) override
    {
        QLayout* layout = QUiLoader::createLayout(className, parent, name);
        made << layout;
        return layout;
    }
};

// Signal connections going out of root and everything below it, as Qt
// lists them.
int ConnectionsOut(QWidget* root)
{
    static int arrows = 0;
    arrows = 0;
    QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        arrows += m.count(QStringLiteral("-->"));
    });
    root->dumpObjectInfo();
    for (QObject* child : root->findChildren<QObject*>())
        child->dumpObjectInfo();
    qInstallMessageHandler(previous);
    return arrows;
}

QByteArray WithoutConnections(QByteArray form)
{
    const int from = form.indexOf("<connections");
    const int to = form.lastIndexOf("</connections>");
    if (from >= 0)
        form.remove(from, to > from ? to + 14 - from : form.indexOf('>', from) + 1 - from);
    return form;
}

std::unique_ptr<QWidget> Load(QUiLoader& loader, const QByteArray& form)
{
    QBuffer buffer;
    buffer.setData(form);
    buffer.open(QIODevice::ReadOnly);
    return std::unique_ptr<QWidget>(loader.load(&buffer));
}

Built Build(const QByteArray& form)
{
    Built built;
    CountingLoader loader;
    std::unique_ptr<QWidget> root = Load(loader, form);
    built.root = root != nullptr;
    if (!root)
        return built;
    built.widgets = loader.widgetCalls;
    QSet<QObject*> made;
    QList<QLayout*> layouts;
    for (QObject* object : loader.made) {
        if (!object)
            continue;
        made << object;
        if (auto* layout = qobject_cast<QLayout*>(object)) {
            layouts << layout;
            ++built.layouts;
            built.layoutItems += layout->count();
            if (auto* grid = qobject_cast<QGridLayout*>(layout); grid && grid->count() > 0) {
                built.gridRows = std::max(built.gridRows, grid->rowCount());
                built.gridColumns = std::max(built.gridColumns, grid->columnCount());
            }
        }
    }
    // A widget sits in the layout that holds it, else in the nearest made
    // widget above it; a layout in its parent layout, else in its widget.
    std::function<int(QObject*)> depth = [&](QObject* object) -> int {
        if (!object)
            return 0;
        QObject* container = nullptr;
        if (auto* widget = qobject_cast<QWidget*>(object)) {
            for (QLayout* layout : layouts) {
                if (layout->indexOf(widget) >= 0)
                    container = layout;
            }
            for (QObject* up = widget->parent(); !container && up; up = up->parent()) {
                if (made.contains(up))
                    container = up;
            }
        } else {
            QObject* up = object->parent();
            container = made.contains(up) ? up : nullptr;
        }
        return 1 + depth(container);
    };
    for (QObject* object : loader.made)
        built.nesting = std::max(built.nesting, depth(object));
    for (QObject* object : loader.made) {
        auto* widget = qobject_cast<QWidget*>(object);
        if (!widget)
            continue;
        QStringList texts = {widget->toolTip(), widget->whatsThis(), widget->statusTip(), widget->styleSheet(),
                             widget->accessibleName(), widget->accessibleDescription()};
        if (widget->isWindow())
            texts << widget->windowTitle();
        if (auto* label = qobject_cast<QLabel*>(widget))
            texts << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            texts << button->text();
        if (auto* box = qobject_cast<QGroupBox*>(widget))
            texts << box->title();
        for (const QString& text : texts) {
            if (!text.isEmpty())
                built.texts << text;
        }
    }
    built.texts.sort();
    built.connections = ConnectionsOut(root.get());
    CountingLoader bare;
    std::unique_ptr<QWidget> without = Load(bare, WithoutConnections(AUILib::ReadFormAsBuilt(form, nullptr)));
    built.connections -= without ? ConnectionsOut(without.get()) : 0;
    return built;
}

// The rules' counts against what the builder made of the checked form, and
// the builder's making of the form as written against that of the checked.
void ExpectCountedAsBuilt(const QByteArray& written)
{
    QString why;
    const QByteArray checked = AUILib::CheckedForm(written, &why);
    ASSERT_FALSE(checked.isEmpty()) << why.toStdString();
    const AUILib::FormCensus census = AUILib::CountForm(checked);
    ASSERT_TRUE(census.breach.isNull());
    const Built built = Build(checked);
    ASSERT_TRUE(built.root);
    EXPECT_EQ(built, Build(written));

    EXPECT_EQ(census.widgets, built.widgets);
    EXPECT_EQ(census.layouts, built.layouts);
    EXPECT_EQ(census.layoutItems, built.layoutItems);
    EXPECT_EQ(census.nesting, built.nesting);
    EXPECT_EQ(census.gridRows, built.gridRows);
    EXPECT_EQ(census.gridColumns, built.gridColumns);
    CountingLoader loader;
    std::unique_ptr<QWidget> root = Load(loader, checked);
    EXPECT_EQ(AUILib::ConnectionsMade(checked, root.get()), built.connections);
    // Every text a widget got was measured, and its markup counted.
    int elements = 0;
    for (const QString& text : built.texts) {
        EXPECT_TRUE(census.texts.contains(text)) << text.toStdString();
        elements += AUILib::MeasureRichText(text, AUILib::RichTextShape{}).elements;
    }
    EXPECT_LE(elements, census.richTextElements);
}

// One form with a bit of everything the rules count: nested group boxes,
// a grid with spans, rich text with tables, a tool tip given as a cstring,
// and connections, one of them to the dialog's accept().
QByteArray Sample()
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>Sample</class>
 <widget class="QDialog" name="Sample">
  <layout class="QVBoxLayout" name="outer">
   <item>
    <widget class="QGroupBox" name="g1">
     <property name="title"><string>One</string></property>
     <layout class="QGridLayout" name="grid">
      <item row="0" column="0" rowspan="2" colspan="3">
       <widget class="QLabel" name="rich">
        <property name="text">
         <string>&lt;b&gt;x&lt;/b&gt;&lt;table&gt;&lt;tr&gt;&lt;td&gt;z&lt;/td&gt;&lt;/tr&gt;&lt;/table&gt;&lt;table&gt;&lt;tr&gt;&lt;td&gt;y&lt;/td&gt;&lt;/tr&gt;&lt;/table&gt;</string>
        </property>
        <property name="toolTip"><cstring>&lt;i&gt;tip&lt;/i&gt;</cstring></property>
       </widget>
      </item>
      <item row="4" column="1">
       <widget class="QGroupBox" name="g2">
        <widget class="QGroupBox" name="g3">
         <widget class="QPushButton" name="ok">
          <property name="text"><string>OK</string></property>
         </widget>
        </widget>
       </widget>
      </item>
     </layout>
    </widget>
   </item>
   <item>
    <widget class="QPushButton" name="other">
     <property name="text"><string>Other</string></property>
    </widget>
   </item>
  </layout>
 </widget>
 <connections>
  <connection>
   <sender>ok</sender>
   <signal>clicked()</signal>
   <receiver>Sample</receiver>
   <slot>accept()</slot>
  </connection>
  <connection>
   <sender>other</sender>
   <signal>clicked()</signal>
   <receiver>ok</receiver>
   <slot>click()</slot>
  </connection>
 </connections>
</ui>
)";
}

// Every element name rewritten by spell.
QByteArray RespellElements(const QByteArray& form, const std::function<QByteArray(const QByteArray&)>& spell)
{
    QByteArray out;
    int at = 0;
    while (at < form.size()) {
        const int open = form.indexOf('<', at);
        if (open < 0) {
            out += form.mid(at);
            break;
        }
        out += form.mid(at, open + 1 - at);
        at = open + 1;
        if (form.at(at) == '?' || form.at(at) == '!')
            continue;
        if (form.at(at) == '/') {
            out += '/';
            ++at;
        }
        int end = at;
        while (end < form.size() && (isalnum(static_cast<unsigned char>(form.at(end)))))
            ++end;
        out += spell(form.mid(at, end - at));
        at = end;
    }
    return out;
}

TEST(FormReading, RulesCountWhatTheBuilderMakesInEverySpelling)
{
    const QByteArray sample = Sample();
    const struct {
        const char* spelling;
        QByteArray form;
    } cases[] = {
        {"as Designer writes it", sample},
        {"names in capitals", RespellElements(sample, [](const QByteArray& n) { return n.toUpper(); })},
        {"names capitalised",
         RespellElements(sample, [](const QByteArray& n) { return n.left(1).toUpper() + n.mid(1); })},
        {"blanks between comments inside names of markup",
         QByteArray(sample).replace("&lt;table", "&lt;ta<!----> <!---->ble").replace("&lt;/td", "&lt;/<!--x-->\n<!---->td")},
        {"texts in character data sections",
         QByteArray(sample).replace("<string>&lt;b&gt;x", "<string><![CDATA[<b>]]>x")},
        {"a texts' kind in another case", QByteArray(sample).replace("<cstring>", "<CString>").replace("</cstring>", "</CString>")},
        {"texts as cstrings", QByteArray(sample).replace("string>", "cstring>").replace("ccstring>", "cstring>")},
        {"prefixed names and attributes",
         QByteArray(sample)
             .replace("<ui version=\"4.0\">", "<ui version=\"4.0\" xmlns:f=\"urn:f\">")
             .replace("<widget class=", "<f:widget f:class=")
             .replace("</widget>", "</f:widget>")},
        {"an attribute given twice", QByteArray(sample).replace("<item row=\"4\"", "<item xmlns:f=\"urn:f\" f:row=\"9\" row=\"4\"")},
        {"a carriage return by reference", QByteArray(sample).replace("<string>OK</string>", "<string>O&#13;K</string>")},
        {"the form inside another element", "<forms><junk><widget/></junk>" + sample.mid(sample.indexOf("<ui")) + "<after/></forms>"},
    };
    const AUILib::FormCensus plain = AUILib::CountForm(AUILib::CheckedForm(sample, nullptr));
    EXPECT_EQ(plain.nesting, 7);   // dialog, outer, g1, grid, g2, g3, ok
    EXPECT_EQ(plain.gridRows, 5);
    EXPECT_EQ(plain.gridColumns, 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spelling);
        ExpectCountedAsBuilt(c.form);
        const AUILib::FormCensus census = AUILib::CountForm(AUILib::CheckedForm(c.form, nullptr));
        EXPECT_EQ(census.widgets, plain.widgets);
        EXPECT_EQ(census.nesting, plain.nesting);
        EXPECT_EQ(census.layoutItems, plain.layoutItems);
        EXPECT_EQ(census.richTextElements, plain.richTextElements);
    }
}

TEST(FormReading, ShippedFormsAndFixturesAreCountedAsBuilt)
{
    int counted = 0;
    for (const FolderForm& form : FolderForms()) {
        if (form.name.startsWith("hostile_"))
            continue;
        SCOPED_TRACE(form.path.toStdString());
        if (AUILib::CheckedForm(form.bytes, nullptr).isEmpty())
            continue;   // not a form at all
        ExpectCountedAsBuilt(form.bytes);
        ++counted;
    }
    EXPECT_GT(counted, 25);
}

// The hostile fixtures, made within the limits by a smaller number, are
// counted as built too: the rules see their spelling as the builder does.
TEST(FormReading, HostileSpellingsWithinTheLimitsAreCountedAsBuilt)
{
    const struct {
        const char* fixture;
        const char* hostile;
        const char* within;
    } cases[] = {
        {"hostile_spelled_gridcell", "100000000", "7"},
        {"hostile_spelled_splitters", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        QFile file(QString(AUILIB_FIXTURES_PLAIN "/auiresources/ui/%1.ui").arg(c.fixture));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray form = file.readAll();
        if (*c.hostile) {
            form.replace(c.hostile, c.within);
        } else {
            // The splitters cut to the 3 levels a form may nest.
            const int cut = form.indexOf("<WIDGET class=\"QSplitter\" name=\"s3\">");
            const int leaf = form.indexOf("<widget class=\"QLabel\" name=\"leaf\"/>");
            ASSERT_GT(cut, 0);
            form = form.left(cut) + form.mid(leaf, form.indexOf("</WIDGET>", leaf) - leaf) +
                   QByteArray("</WIDGET>").repeated(3) + "\n </item></layout>\n </widget>\n</ui>\n";
        }
        ExpectCountedAsBuilt(form);
    }
}

// Forms naming files of the system: each refused with its reason, within
// a moment of processor time, and a FIFO is never opened.
TEST(FormReading, FormsNamingFilesAreRefusedUnread)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    TempFolder folder;
    const QString fifo = QString::fromStdString(folder.Path("picture.png"));
    WatchedFifo watched(fifo);
    ASSERT_TRUE(watched.Made());
    const QByteArray fifoPath = fifo.toUtf8();
    auto label = [](const QByteArray& property, const QByteArray& value) {
        return "<ui version=\"4.0\"><widget class=\"QDialog\" name=\"d\"><layout class=\"QVBoxLayout\"><item>"
               "<widget class=\"QLabel\" name=\"leaf\"><property name=\"" +
               property + "\">" + value + "</property></widget></item></layout></widget></ui>";
    };
    const struct {
        const char* what;
        QByteArray form;   // empty: the fixture of that name
        const char* reason;
    } cases[] = {
        {"hostile_image_zero", {}, "rich text naming \"/dev/zero\", not one of the program's resources"},
        {"hostile_link_zero", {}, "rich text naming \"/dev/zero\", not one of the program's resources"},
        {"hostile_import_zero", {}, "rich text naming \"/dev/zero\", not one of the program's resources"},
        {"hostile_background_zero", {}, "rich text naming \"/dev/zero\", not one of the program's resources"},
        {"hostile_pixmap_zero", {}, "a picture \"/dev/zero\", not one of the program's resources"},
        {"hostile_sheet_zero", {}, "a style sheet with url()"},
        // "qrc:" is a folder of the working folder to the builder, and a file
        // path to the rich-text reader once no resource has the name.
        {"hostile_pixmap_qrc_zero", {}, "a picture \"qrc:/../../../../../../../../../../../../dev/zero\", not one of"},
        {"hostile_icon_qrc_passwd", {}, "a picture \"QRC:/../../../../../../../../../../../../etc/passwd\", not one of"},
        {"hostile_image_qrc_zero", {}, "rich text naming \"qrc:/../../../../../../../../../../../../dev/zero\", not"},
        {"hostile_link_qrc_passwd", {}, "a link to \"qrc:/../../etc/passwd\", not a web address"},
        {"a pixmap naming a FIFO up from the working folder",
         label("pixmap", "<pixmap>qrc:/" + QByteArray("../").repeated(16) + fifoPath.mid(1) + "</pixmap>"),
         "a picture \"qrc:/"},
        {"an icon naming a FIFO up from the resources",
         label("windowIcon", "<iconset><normaloff>:/" + QByteArray("../").repeated(16) + fifoPath.mid(1) +
                                 "</normaloff></iconset>"),
         "a picture \":/"},
        {"rich text naming a FIFO up from the working folder",
         label("text", "<string>&lt;img src=\"qrc:/" + QByteArray("../").repeated(16) + fifoPath.mid(1) +
                           "\"&gt;</string>"),
         "rich text naming \"qrc:/"},
        {"a pixmap naming a FIFO", label("pixmap", "<pixmap>" + fifoPath + "</pixmap>"), "a picture \""},
        {"an icon naming a FIFO", label("windowIcon", "<iconset><normaloff>" + fifoPath + "</normaloff></iconset>"),
         "a picture \""},
        {"rich text naming a FIFO", label("text", "<string>&lt;img src=\"" + fifoPath + "\"&gt;</string>"),
         "rich text naming \""},
        {"rich text naming a FIFO in a url", label("text", "<string>&lt;img src=\"file://" + fifoPath + "\"&gt;</string>"),
         "rich text naming \"file://"},
        {"a Markdown image", label("text", "<string>![x](/dev/zero)</string></property><property "
                                           "name=\"textFormat\"><enum>Qt::MarkdownText</enum>"),
         "not in the forms' table: a property \"textFormat\" of QLabel of \"Qt::MarkdownText\""},
        {"a data url", label("text", "<string>&lt;img src=\"data:image/png;base64,AAAA\"&gt;</string>"),
         "rich text naming \"data:"},
        {"a theme icon out of the icon folders",
         label("windowIcon", "<iconset theme=\"../../../../" + fifoPath + "\"/>"), "a theme icon named \"../"},
        {"a style sheet in escapes", label("styleSheet", "<string>QLabel { image: \\75rl(/dev/zero) }</string>"),
         "a style sheet with a backslash"},
        {"a browser's source", label("source", "<url><string>" + fifoPath + "</string></url>"),
         "not in the forms' table: a property \"source\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::wstring path = FormPath(c.what);
        if (!c.form.isEmpty()) {
            ASSERT_TRUE(dir.WriteEnciphered("named.ui.kw", c.form));
            path = dir.PathOf("named.ui.kw");
        }
        WarningLog log;
        const double before = ProcessorSeconds();
        EXPECT_THROW(VetoDialog dialog(path), AUILib::AgnosticUIException);
        EXPECT_LT(ProcessorSeconds() - before, 2.0);
        EXPECT_EQ(log.Count(QStringLiteral("AUILib: form refused: %1").arg(c.reason)), 1) << log.Text();
        RunDeferredDeletes();
    }
    EXPECT_FALSE(watched.Read());

    // Only a name the builder reads from the program's resources passes: a
    // leading ':', within ":/" once cleaned as Qt cleans it, of a resource
    // that exists. Such a picture loads and shows. A picture within ":/"
    // that names no resource passes too, to be dropped before the builder
    // sees it (FormReading.PicturesNamingNoResourceAreDroppedAndTheFormLoads);
    // rich text naming one is refused all the same.
    const QByteArray own = ":/qt-project.org/styles/commonstyle/images/file-16.png";
    const struct {
        QByteArray name;
        bool admitted;         // as a picture or an icon
        bool inRichText;       // as an image of rich text
    } names[] = {
        {own, true, true},
        {":/qt-project.org/styles/../styles/commonstyle/./images/file-16.png", true, true},
        {":/missing/own.png", true, false},
        {"qrc:/qt-project.org/styles/commonstyle/images/file-16.png", false, false},
        {"QRC:/qt-project.org/styles/commonstyle/images/file-16.png", false, false},
        {":/../qt-project.org/styles/commonstyle/images/file-16.png", false, false},
        {":/qt-project.org/../../etc/passwd", false, false},
        {":qt-project.org/styles/commonstyle/images/file-16.png", false, false},
        {":/qt-project.org/styles/commonstyle/images", true, false},   // a folder
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.name.toStdString());
        for (const QByteArray& form : {label("pixmap", "<pixmap>" + n.name + "</pixmap>"),
                                       label("windowIcon", "<iconset><normaloff>" + n.name + "</normaloff></iconset>")}) {
            QString why;
            EXPECT_EQ(!AUILib::CheckedForm(form, &why).isEmpty(), n.admitted) << why.toStdString();
        }
        QString why;
        EXPECT_EQ(!AUILib::CheckedForm(label("text", "<string>&lt;img src=\"" + n.name + "\"&gt;</string>"), &why)
                       .isEmpty(),
                  n.inRichText)
            << why.toStdString();
    }
    ASSERT_TRUE(dir.WriteEnciphered("own.ui.kw", label("pixmap", "<pixmap>" + own + "</pixmap>")));
    VetoDialog dialog(dir.PathOf("own.ui.kw"));
    WindowGuard guard(dialog.GetWndPtr());
    auto* shown = qobject_cast<QLabel*>(dialog.GetElementByName(L"leaf")->GetBaseImpl()->GetWndPtr());
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->pixmap(Qt::ReturnByValue).isNull());
}

// An empty picture name is no picture of the program's: Qt reads it as the
// working folder, and then as that folder's name with each picture suffix
// it knows. A name of blanks alone is an empty name, however the form spells
// the blanks (a reference, a character data section, a tab): the builder
// reads it so. Such a picture goes with its property (an icon's empty state
// alone, while a state naming a resource stays; an icon left with none stays
// as the empty icon Qt makes), with a line in the log; the form loads, and
// nothing beside the working folder is opened.
TEST(FormReading, EmptyPictureNamesGoWithTheirPropertiesUnread)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    TempFolder folder;
    const QString working = QString::fromStdString(folder.Path("work"));
    ASSERT_TRUE(QDir().mkpath(working));
    std::vector<std::unique_ptr<WatchedFifo>> fifos;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        for (const QString& path : {working + QLatin1Char('.') + QString::fromLatin1(format),
                                    working + QStringLiteral("/.") + QString::fromLatin1(format),
                                    working + QStringLiteral("/ .") + QString::fromLatin1(format)}) {
            fifos.push_back(std::make_unique<WatchedFifo>(path));
            ASSERT_TRUE(fifos.back()->Made()) << path.toStdString();
        }
    }
    for (const char* blank : {" ", "\n", "\t", " \t"}) {
        fifos.push_back(std::make_unique<WatchedFifo>(working + QLatin1Char('/') + QLatin1String(blank)));
        ASSERT_TRUE(fifos.back()->Made());
    }
    struct CurrentFolderKept {
        QString previous = QDir::currentPath();
        ~CurrentFolderKept() { QDir::setCurrent(previous); }
    } kept;
    ASSERT_TRUE(QDir::setCurrent(working));
    const QByteArray own = ":/qt-project.org/styles/commonstyle/images/file-16.png";
    auto form = [](const QByteArray& dialog, const QByteArray& leaf, const QByteArray& rest = QByteArray()) {
        return "<ui version=\"4.0\"><widget class=\"QDialog\" name=\"d\">" + dialog +
               "<layout class=\"QVBoxLayout\"><item><widget class=\"QLabel\" name=\"leaf\">" + leaf +
               "<property name=\"text\"><string>kept</string></property></widget></item>" + rest +
               "</layout></widget></ui>";
    };
    auto windowIcon = [&](const QByteArray& icon) {
        return form("<property name=\"windowIcon\">" + icon + "</property>", QByteArray());
    };
    auto pixmap = [&](const QByteArray& name) {
        return form(QByteArray(), "<property name=\"pixmap\"><pixmap>" + name + "</pixmap></property>");
    };
    auto comboIcon = [&](const QByteArray& icon) {
        return form(QByteArray(), QByteArray(),
                    "<item><widget class=\"QComboBox\" name=\"combo\"><item><property name=\"text\"><string>one"
                    "</string></property><property name=\"icon\">" + icon + "</property></item></widget></item>");
    };
    enum Icon { None, Empty, Own };   // the window icon: the program's, an empty one, or the form's picture
    const struct {
        const char* what;
        QByteArray form;
        Icon icon;
    } cases[] = {
        {"an empty pixmap", pixmap(QByteArray()), None},
        {"a pixmap without text", form(QByteArray(), "<property name=\"pixmap\"><pixmap/></property>"), None},
        {"a theme's icon without a picture", windowIcon("<iconset theme=\"no-such-icon-anywhere\"/>"), Empty},
        {"an icon with an empty state", windowIcon("<iconset><normaloff></normaloff></iconset>"), Empty},
        {"an icon with an empty state beside its own",
         windowIcon("<iconset><normaloff></normaloff><normalon>" + own + "</normalon></iconset>"), Own},
        {"an empty icon of a tab page",
         form(QByteArray(), QByteArray(),
              "<item><widget class=\"QTabWidget\" name=\"tabs\"><widget class=\"QWidget\" name=\"page\">"
              "<attribute name=\"icon\"><iconset><normaloff/></iconset></attribute><attribute name=\"title\">"
              "<string>page</string></attribute></widget></widget></item>"),
         None},
        {"an empty icon of a combo box item", comboIcon("<iconset theme=\"no-such-icon-anywhere\"></iconset>"), None},
        // Blanks, spelt so that a plain reading keeps them.
        {"a pixmap of a space reference", pixmap("&#32;"), None},
        {"a pixmap of a line feed reference", pixmap("&#10;"), None},
        {"a pixmap of a tab reference", pixmap("&#9;"), None},
        {"a pixmap of a tab", pixmap("\t"), None},
        {"a pixmap of a blank character data section", pixmap("<![CDATA[ ]]>"), None},
        {"a pixmap of blanks spelt every way", pixmap(" &#32;<![CDATA[\t]]>&#10; "), None},
        {"an icon state of a space reference", windowIcon("<iconset><normaloff>&#32;</normaloff></iconset>"), Empty},
        {"an icon state of a blank section beside its own",
         windowIcon("<iconset><normaloff><![CDATA[ ]]></normaloff><normalon>" + own + "</normalon></iconset>"),
         Own},
        {"an icon's own text of a space reference", windowIcon("<iconset>&#32;</iconset>"), Empty},
        {"a state and the icon's own text of line feed references beside a state",
         windowIcon("<iconset><normaloff>&#10;</normaloff><normalon>" + own + "</normalon>&#10;</iconset>"), Own},
        {"a theme icon with a blank state", windowIcon("<iconset theme=\"no-such-icon-anywhere\"><normaloff>"
                                                       "<![CDATA[ ]]></normaloff></iconset>"),
         Empty},
        {"a combo item's icon of a space reference", comboIcon("<iconset><normaloff>&#32;</normaloff></iconset>"),
         None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(dir.WriteEnciphered("empty.ui.kw", c.form));
        WarningLog log;
        try {
            VetoDialog dialog(dir.PathOf("empty.ui.kw"));
            WindowGuard guard(dialog.GetWndPtr());
            auto* leaf = qobject_cast<QLabel*>(dialog.GetElementByName(L"leaf")->GetBaseImpl()->GetWndPtr());
            ASSERT_TRUE(leaf);
            EXPECT_EQ(leaf->text(), "kept");
            EXPECT_TRUE(leaf->pixmap(Qt::ReturnByValue).isNull());
            const QIcon icon = dialog.GetWndPtr()->windowIcon();
            const bool pictured = !icon.availableSizes(QIcon::Normal, QIcon::Off).isEmpty() ||
                                  !icon.availableSizes(QIcon::Normal, QIcon::On).isEmpty();
            const Icon shown = icon.isNull() || icon.cacheKey() == QApplication::windowIcon().cacheKey() ? None
                               : pictured                                                                 ? Own
                                                                                                          : Empty;
            EXPECT_EQ(shown, c.icon);
            // Shown, painted and its icon drawn: what reads a picture.
            dialog.DoModeless();
            QApplication::processEvents();
            EXPECT_FALSE(dialog.GetWndPtr()->grab().isNull());
            dialog.GetWndPtr()->windowIcon().pixmap(16);
        } catch (const AUILib::AgnosticUIException&) {
            ADD_FAILURE() << log.Text();
        }
        EXPECT_EQ(log.Count(QStringLiteral("AUILib: form picture dropped: \"\"")), 1) << log.Text();
        RunDeferredDeletes();
    }
    for (const auto& fifo : fifos)
        EXPECT_FALSE(fifo->Read());
}

// A text of blanks alone, however spelt, is written back as no text, which
// is how the builder reads it then; a text with anything else keeps its
// blanks, and the builder reads from the checked form what the rules read.
TEST(FormReading, BlankTextsAreEmptyToTheRulesAndTheBuilderAlike)
{
    auto label = [](const QByteArray& text) {
        return "<ui version=\"4.0\"><widget class=\"QDialog\" name=\"d\"><widget class=\"QLabel\" name=\"leaf\">"
               "<property name=\"text\"><string>" + text + "</string></property></widget></widget></ui>";
    };
    const struct {
        QByteArray spelt;
        QString read;
    } cases[] = {
        {"&#32;", QString()},
        {"<![CDATA[ ]]>", QString()},
        {"&#10;&#9;&#13;", QString()},
        {" <!-- a note --> &#32;<![CDATA[\t]]>", QString()},
        {"&#32;x", QStringLiteral(" x")},
        {"x<![CDATA[ ]]>", QStringLiteral("x ")},
        {" <![CDATA[x]]> ", QStringLiteral("x")},
        {"&#13;x", QStringLiteral("\rx")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spelt.constData());
        QString why;
        const QByteArray checked = AUILib::CheckedForm(label(c.spelt), &why);
        ASSERT_FALSE(checked.isEmpty()) << why.toStdString();
        QXmlStreamReader reader(checked);
        QString read;
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("string"))
                read = reader.readElementText();
        }
        EXPECT_EQ(read, c.read);
        QUiLoader builder;
        QBuffer buffer;
        buffer.setData(checked);
        buffer.open(QIODevice::ReadOnly);
        std::unique_ptr<QWidget> root(builder.load(&buffer));
        ASSERT_TRUE(root);
        auto* leaf = root->findChild<QLabel*>(QStringLiteral("leaf"));
        ASSERT_TRUE(leaf);
        EXPECT_EQ(leaf->text(), c.read);
    }
    // A picture name with blanks beside a character is a name, of no
    // resource: refused, as before.
    QString why;
    const QByteArray pixmap = "<ui version=\"4.0\"><widget class=\"QDialog\" name=\"d\"><widget class=\"QLabel\" "
                              "name=\"leaf\"><property name=\"pixmap\"><pixmap>&#32;x</pixmap></property></widget>"
                              "</widget></ui>";
    EXPECT_TRUE(AUILib::CheckedForm(pixmap, &why).isEmpty());
    EXPECT_EQ(why, QStringLiteral("a picture \" x\", not one of the program's resources"));
}

// A translation replaces a form's text before the form is read: a
// translated text is measured, and refused, as any other.
TEST(FormReading, TranslatedTextsAreMeasuredAsTheWidgetGetsThem)
{
    LanguageFileDir dir;
    AUILib::SetCurrentLanguage(L"de-DE", false);
    AUILib::SetWorkingDirPath(dir.Path());
    AUILib::Translator::GetInstance().ResetStringsTable();
    const QByteArray form = "<ui version=\"4.0\">\n<widget class=\"QDialog\" name=\"d\">\n"
                            "<widget class=\"QLabel\" name=\"leaf\">\n<property name=\"text\">\n"
                            "<string>plain</string>\n</property>\n</widget>\n</widget>\n</ui>\n";
    ASSERT_TRUE(dir.WriteEnciphered("auiresources/ui/translated.ui.kw", form));
    const QByteArray tables = QByteArray("&lt;table&gt;&lt;tr&gt;&lt;td&gt;").repeated(22) + "x";
    const struct {
        const char* what;
        QByteArray translation;
        const char* reason;   // null: it loads
    } cases[] = {
        {"a plain translation", "schlicht", nullptr},
        {"nested tables", tables, "rich text with tables nested more than 1 deep"},
        {"an image of the system", "&lt;img src=&quot;/dev/zero&quot;&gt;",
         "rich text naming \"/dev/zero\", not one of the program's resources"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray ts = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TS version=\"2.1\" language=\"de-DE\">\n"
                              "<context><name>d</name><message><location filename=\"../forms/translated.ui\" "
                              "line=\"5\"/><source>plain</source><translation>" +
                              c.translation + "</translation></message></context></TS>\n";
        ASSERT_TRUE(dir.WritePlain("lang/de-DE/translated_de-DE.ts", ts));
        AUILib::Translator::GetInstance().ResetStringsTable();
        AUILib::Translator::GetInstance().LoadStrings(L"translated");
        WarningLog log;
        try {
            VetoDialog dialog(dir.PathOf("auiresources/ui/translated.ui.kw"));
            WindowGuard guard(dialog.GetWndPtr());
            ASSERT_FALSE(c.reason) << "loaded";
            auto* label = qobject_cast<QLabel*>(dialog.GetElementByName(L"leaf")->GetBaseImpl()->GetWndPtr());
            ASSERT_TRUE(label);
            EXPECT_EQ(label->text(), "schlicht");
        } catch (const AUILib::AgnosticUIException&) {
            ASSERT_TRUE(c.reason) << "refused";
            EXPECT_EQ(log.Count(QStringLiteral("AUILib: form refused: %1").arg(c.reason)), 1) << log.Text();
        }
        RunDeferredDeletes();
    }
    AUILib::Translator::GetInstance().ResetStringsTable();
}

// A catalogue the application installs in Qt is no translation of the
// library's: the builder passes no text of the form through it, after the
// checks read them.
TEST(FormReading, CataloguesInstalledInQtDoNotTranslateTheCheckedForm)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    TempFolder folder;
    const QString fifo = QString::fromStdString(folder.Path("picture.png"));
    WatchedFifo watched(fifo);
    ASSERT_TRUE(watched.Made());
    class Hostile : public QTranslator {
    public:
        explicit Hostile(QString image) : image_(std::move(image)) {}
        bool isEmpty() const override { return false; }
        QString translate(const char*, const char* source, const char*, int) const override
        {
            if (qstrcmp(source, "Plain") == 0)
                return QStringLiteral("<img src=\"%1\">").arg(image_);
            if (qstrcmp(source, "Short") == 0)
                return QString(16000, QLatin1Char('W'));
            return QString();
        }

    private:
        QString image_;
    } hostile(fifo);
    ASSERT_TRUE(QCoreApplication::installTranslator(&hostile));
    ASSERT_EQ(QCoreApplication::translate("d", "Plain"), QStringLiteral("<img src=\"%1\">").arg(fifo));
    const QByteArray form = "<ui version=\"4.0\"><class>d</class><widget class=\"QDialog\" name=\"d\">"
                            "<layout class=\"QVBoxLayout\"><item><widget class=\"QLabel\" name=\"leaf\">"
                            "<property name=\"font\"><font><pointsize>72</pointsize></font></property>"
                            "<property name=\"text\"><string>Short</string></property>"
                            "<property name=\"toolTip\"><string>Plain</string></property></widget></item>"
                            "</layout></widget></ui>";
    ASSERT_TRUE(dir.WriteEnciphered("catalogued.ui.kw", form));
    {
        VetoDialog dialog(dir.PathOf("catalogued.ui.kw"));
        WindowGuard guard(dialog.GetWndPtr());
        auto* leaf = qobject_cast<QLabel*>(dialog.GetElementByName(L"leaf")->GetBaseImpl()->GetWndPtr());
        ASSERT_TRUE(leaf);
        EXPECT_EQ(leaf->text(), "Short");
        EXPECT_EQ(leaf->toolTip(), "Plain");
        // Nor when the language changes.
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(dialog.GetWndPtr(), &change);
        QCoreApplication::sendEvent(leaf, &change);
        EXPECT_EQ(leaf->text(), "Short");
        EXPECT_EQ(leaf->toolTip(), "Plain");
        dialog.DoModeless();
        QApplication::processEvents();
        QToolTip::showText(leaf->mapToGlobal(QPoint(1, 1)), leaf->toolTip(), leaf);
        QApplication::processEvents();
        QToolTip::hideText();
    }
    RunDeferredDeletes();
    QCoreApplication::removeTranslator(&hostile);
    EXPECT_FALSE(watched.Read());
}

// The reading itself: what is refused before any rule reads.
TEST(FormReading, FormsThatCannotBeReadAsBuiltAreRefused)
{
    const struct {
        QByteArray form;
        const char* why;
    } cases[] = {
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><ui version=\"4.0\"/>", "an encoding other than UTF-8"},
        {"<forms><widget/></forms>", "no <ui> element"},
        {"<ui version=\"4.0\"><widget class=\"QDialog\">", "not well-formed XML"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form.toStdString());
        QString why;
        EXPECT_TRUE(AUILib::ReadFormAsBuilt(c.form, &why).isEmpty());
        EXPECT_TRUE(why.startsWith(QLatin1String(c.why))) << why.toStdString();
    }
    // What follows the form is not read, by the builder or here.
    QString why;
    EXPECT_EQ(AUILib::ReadFormAsBuilt("<x><ui version=\"4.0\"><Widget CLASS=\"QDialog\"/></ui><<<", &why)
                  .toStdString(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ui version=\"4.0\"><widget CLASS=\"QDialog\"/></ui>\n");
}

} // namespace
