// Forms measured before Qt's recursive form reader sees them: one just
// within each limit loads, one just over fails as any bad form does, and the
// hostile shapes that overflowed the stack or ran for minutes are refused,
// each with its reason in the log; of a form's connections only those to the
// dialog's closing slots are made. Also the one-pass reader of the lines'
// orientations, name by name against the reader of one name, and the reading
// of rich text's markup.
#include "AgnosticUIException.h"
#include "FormConnections.h"
#include "FormEnumProps.h"
#include "FormFolders.h"
#include "FormLimits.h"
#include "FormTestSupport.h"
#include "KwQUiLoader.h"
#include "LanguageFileDir.h"
#include "RichTextShape.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFormLayout>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUiLoader>

#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>

namespace {

const char* const kHead = "<ui version=\"4.0\"><widget class=\"QDialog\" name=\"Limits\">";
const char* const kTail = "</widget></ui>";
const char* const kLeaf = "<widget class=\"QLabel\" name=\"leaf\"/>";

// widgets QWidget elements nested in the dialog, the leaf label innermost.
// Depth of the leaf: ui 1, dialog 2, then one per widget.
QByteArray NestedWidgets(int widgets)
{
    QByteArray form(kHead);
    for (int i = 0; i < widgets; ++i)
        form += "<widget class=\"QWidget\" name=\"w" + QByteArray::number(i) + "\">";
    form += kLeaf;
    for (int i = 0; i < widgets; ++i)
        form += "</widget>";
    return form + kTail;
}

// The leaf beside a tree widget whose items nest items items deep: elements
// nested deep with no widget or layout among them. Depth of the innermost
// item: ui 1, dialog 2, tree 3, then one per item.
QByteArray NestedItems(int items)
{
    return QByteArray(kHead) + kLeaf + "<widget class=\"QTreeWidget\" name=\"tree\">" +
           QByteArray("<item>").repeated(items) + QByteArray("</item>").repeated(items) + "</widget>" + kTail;
}

// The leaf's text and tool tip as rich text, in character data sections.
QByteArray LeafTexts(const QByteArray& text, const QByteArray& toolTip)
{
    return QByteArray(kHead) + "<widget class=\"QLabel\" name=\"leaf\"><property name=\"text\"><string><![CDATA[" +
           text + "]]></string></property><property name=\"toolTip\"><string><![CDATA[" + toolTip +
           "]]></string></property></widget>" + kTail;
}

QByteArray NestedTables(int tables)
{
    return "<html><body>" + QByteArray("<table><tr><td>").repeated(tables) + "x" +
           QByteArray("</td></tr></table>").repeated(tables) + "</body></html>";
}

// layouts nested in the dialog, each in the item of the one around it.
QByteArray NestedLayouts(int layouts)
{
    QByteArray form(kHead);
    for (int i = 0; i < layouts; ++i)
        form += QByteArray(i ? "<item>" : "") + "<layout class=\"QVBoxLayout\">";
    form += "<item>" + QByteArray(kLeaf) + "</item>";
    for (int i = 0; i < layouts; ++i)
        form += QByteArray("</layout>") + (i + 1 < layouts ? "</item>" : "");
    return form + kTail;
}

// Exactly elements elements: the form, the leaf and z-order entries (cheap
// for the reader and the builder alike), as many in one widget as it may hold.
QByteArray Elements(int elements)
{
    QByteArray form(kHead);
    form += kLeaf;
    int left = elements - 3;
    for (int group = 0; left > 0; ++group) {
        form += "<widget class=\"QWidget\" name=\"g" + QByteArray::number(group) + "\">";
        const int zorders = std::min(left - 1, AUILib::kMaxFormChildren);
        form += QByteArray("<zorder>leaf</zorder>").repeated(zorders);
        left -= zorders + 1;
        form += "</widget>";
    }
    return form + kTail;
}

// The dialog with exactly children elements directly inside it.
QByteArray Children(int children)
{
    return QByteArray(kHead) + kLeaf + QByteArray("<zorder>leaf</zorder>").repeated(children - 1) + kTail;
}

// The leaf's tool tip, a text of exactly bytes bytes.
QByteArray Text(int bytes)
{
    return QByteArray(kHead) + "<widget class=\"QLabel\" name=\"leaf\"><property name=\"toolTip\"><string>" +
           QByteArray(bytes, 'x') + "</string></property></widget>" + kTail;
}

// The leaf a hyperlink wrapping a text of exactly characters characters,
// in words of four.
QByteArray LinkText(int characters)
{
    QByteArray text = QByteArray("word ").repeated(characters / 5 + 1).left(characters);
    text[characters - 1] = 'x';
    return QByteArray(kHead) + "<widget class=\"HyperLinkElement\" name=\"leaf\"><property name=\"wordWrap\"><bool>"
                               "true</bool></property><property name=\"text\"><string>" +
           text + "</string></property></widget>" + kTail;
}

// Exactly bytes bytes, padded with a comment.
QByteArray Bytes(int bytes)
{
    QByteArray form = QByteArray(kHead) + kLeaf + "<!--";
    const QByteArray end = QByteArray("-->") + kTail;
    form += QByteArray(bytes - form.size() - end.size(), 'x');
    return form + end;
}

// The root element with attributes attributes: the version and namespace
// declarations, which Qt's form reader accepts in any number.
QByteArray Attributes(int attributes)
{
    QByteArray form("<ui version=\"4.0\"");
    for (int i = 1; i < attributes; ++i)
        form += " xmlns:n" + QByteArray::number(i) + "=\"urn:n" + QByteArray::number(i) + "\"";
    return form + "><widget class=\"QDialog\" name=\"Limits\">" + kLeaf + kTail;
}

// One element with count ordinary attributes.
QByteArray ManyAttributes(int count)
{
    QByteArray form("<ui version=\"4.0\"><widget class=\"QDialog\" name=\"Limits\"");
    form.reserve(count * 16);
    for (int i = 0; i < count; ++i)
        form += " a" + QByteArray::number(i) + "=\"" + QByteArray::number(i) + "\"";
    return form + ">" + kLeaf + kTail;
}

// The dialog holding open, count times piece, then close.
QByteArray Repeated(const char* open, const char* piece, const char* close, int count)
{
    return QByteArray(kHead) + open + QByteArray(piece).repeated(count) + close + kTail;
}

const char* const kCreateFails = "../src/Dialog.cpp: 65 \"Create from ui fails";

TEST(FormLimits, JustWithinLoadsJustOverFailsLikeAnyBadForm)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    const struct {
        const char* name;
        std::function<QByteArray(int)> make;
        int within;   // the largest value that loads
        const char* why = nullptr;   // where given, the logged reason of the refusal
    } cases[] = {
        // The dialog, the widgets between and the leaf.
        {"nesting", [](int nesting) { return NestedWidgets(nesting - 2); }, AUILib::kMaxFormNesting},
        {"rich text tables", [](int tables) { return LeafTexts(NestedTables(tables), ""); },
         AUILib::kMaxRichTextTables},
        // html, body, then the bold ones.
        {"rich text depth",
         [](int depth) {
             return LeafTexts("<html><body>" + QByteArray("<b>").repeated(depth - 2) + "x</body></html>", "");
         },
         AUILib::kMaxRichTextDepth},
        // Counted over all the texts of the form.
        {"rich text elements",
         [](int elements) {
             return LeafTexts(QByteArray("<b></b>").repeated(elements / 2),
                              QByteArray("<br/>").repeated(elements - elements / 2));
         },
         AUILib::kMaxRichTextElements},
        {"elements", Elements, AUILib::kMaxFormElements},
        {"children", Children, AUILib::kMaxFormChildren},
        {"text", Text, AUILib::kMaxFormText},
        {"bytes", Bytes, AUILib::kMaxFormBytes},
        {"attributes", Attributes, AUILib::kMaxFormAttributes},
        {"hyperlink text", LinkText, AUILib::kMaxFormLinkText, "a hyperlink's text of 2049 characters, over 2048"},
    };
    for (const auto& c : cases) {
        for (int value : {c.within, c.within + 1}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(value));
            const QString file = QString("%1-%2.ui.kw").arg(c.name).arg(value);
            ASSERT_TRUE(dir.WriteEnciphered(file, c.make(value)));
            const int before = QApplication::topLevelWidgets().size();
            WarningLog log;
            try {
                VetoDialog dialog(dir.PathOf(file));
                WindowGuard guard(dialog.GetWndPtr());
                EXPECT_EQ(value, c.within) << "loaded";
                auto leaf = dialog.GetElementByName(L"leaf");
                ASSERT_TRUE(leaf);
                EXPECT_TRUE(dialog.GetWndPtr()->isAncestorOf(leaf->GetPlatformWindow()));
            } catch (const AUILib::AgnosticUIException& e) {
                EXPECT_EQ(value, c.within + 1) << "refused";
                EXPECT_STREQ(e.what(), kCreateFails);
                EXPECT_EQ(log.Count("AUILib: form refused: "), 1) << log.Text();
                if (c.why) {
                    EXPECT_EQ(log.Count(QString::fromUtf8(c.why)), 1) << log.Text();
                }
            }
            RunDeferredDeletes();
            EXPECT_EQ(QApplication::topLevelWidgets().size(), before);   // nothing left behind
        }
    }
    // No form the table admits nests elements that deep: a tree widget's
    // items just within the depth pass the counts and meet the table, one
    // deeper are refused by the counts before any reader.
    const QByteArray deep = NestedItems(AUILib::kMaxFormDepth - 3);
    EXPECT_TRUE(AUILib::FormWithinLimits(deep));
    QString why;
    EXPECT_TRUE(AUILib::CheckedForm(deep, &why).isEmpty());
    EXPECT_EQ(why, "not in the forms' table: a widget of class \"QTreeWidget\"");
    EXPECT_EQ(AUILib::FormLimitBreached(NestedItems(AUILib::kMaxFormDepth - 2)), "elements nested more than 256 deep");
}

TEST(FormLimits, HostileShapesAreRefusedBeforeTheReader)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    const struct {
        const char* name;
        QByteArray form;
    } cases[] = {
        {"40,000 nested widgets", NestedWidgets(40000)},
        {"10,000 nested layouts", NestedLayouts(10000)},
        {"200,000 attributes on one element", ManyAttributes(200000)},
        {"49,000 properties on one widget", Repeated("<widget class=\"QLabel\" name=\"leaf\">",
                                                     "<property name=\"text\"><string>p</string></property>",
                                                     "</widget>", 49000)},
        {"30,000 tab pages", Repeated("<widget class=\"QTabWidget\" name=\"leaf\">",
                                      "<widget class=\"QWidget\"><attribute name=\"title\"><string>t</string>"
                                      "</attribute></widget>",
                                      "</widget>", 30000)},
        {"24,000 buttons", Repeated("<layout class=\"QVBoxLayout\">",
                                    "<item><widget class=\"QPushButton\"><property name=\"text\"><string>b"
                                    "</string></property></widget></item>",
                                    "</layout>", 24000)},
        {"a label text of 4 MB", Repeated("<widget class=\"QLabel\" name=\"leaf\"><property name=\"text\">"
                                          "<string>", "x", "</string></property></widget>", 4 * 1024 * 1024)},
        {"document type declaration",
         "<!DOCTYPE ui [<!ENTITY leaf \"<widget class='QLabel' name='leaf'/>\">]>" + QByteArray(kHead) + "&leaf;" +
             kTail},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = QString(c.name).remove(QRegularExpression("[^a-z0-9]")) + ".ui.kw";
        ASSERT_TRUE(dir.WriteEnciphered(file, c.form));
        try {
            VetoDialog dialog(dir.PathOf(file));
            ADD_FAILURE() << "built";
        } catch (const AUILib::AgnosticUIException& e) {
            EXPECT_STREQ(e.what(), kCreateFails);
        }
        RunDeferredDeletes();
    }
    // The same shapes, shallow enough, still load: the nesting itself is fine.
    for (const QByteArray& form :
         {NestedWidgets(AUILib::kMaxFormNesting - 2), NestedLayouts(AUILib::kMaxFormLayoutChain)}) {
        ASSERT_TRUE(dir.WriteEnciphered("shallow.ui.kw", form));
        VetoDialog dialog(dir.PathOf("shallow.ui.kw"));
        WindowGuard guard(dialog.GetWndPtr());
        EXPECT_TRUE(dialog.GetElementByName(L"leaf"));
    }
}

TEST(FormLimits, MarkupThatIsNotAnElementIsNotCounted)
{
    const QByteArray deep = QByteArray("<a>").repeated(AUILib::kMaxFormDepth + 1);
    const QByteArray many = QByteArray("<a/>").repeated(AUILib::kMaxFormElements + 1);
    const QByteArray quotes = QByteArray(" b=\"'\"").repeated(AUILib::kMaxFormAttributes);
    const QByteArray text(AUILib::kMaxFormText, 't');
    // Character data in pieces within the text limit, each in an element.
    auto cdata = [](const QByteArray& text) {
        QByteArray pieces;
        for (int at = 0; at < text.size(); at += AUILib::kMaxFormText)
            pieces += "<t><![CDATA[" + text.mid(at, AUILib::kMaxFormText) + "]]></t>";
        return pieces;
    };
    const struct {
        const char* name;
        QByteArray form;
        bool within;
    } cases[] = {
        {"elements in a comment", "<ui><!--" + deep + many + "--></ui>", true},
        {"elements in character data", "<ui>" + cdata(deep + many) + "</ui>", true},
        {"elements in a processing instruction", "<?x " + deep + "?><ui/>", true},
        {"markup and quotes inside attribute values", "<ui a=\"<a><a>\" b='\">'>" + deep.mid(6) + "</ui>", true},
        {"quotes of the other kind inside values", "<ui" + quotes + "/>", true},
        {"closed elements are not nested", "<ui>" + QByteArray("<a></a>").repeated(1000) + "</ui>", true},
        {"a leaf one deeper than the limit", "<ui>" + deep.mid(6) + "<a/></ui>", false},
        {"an empty text", "", true},
        {"an unterminated tag", "<ui><a b=\"", true},   // the reader refuses it
        {"a declaration in another letter case", "<!doctype ui><ui/>", false},
        {"texts apart from each other", "<ui>" + text + "<a/>" + text + "</ui>", true},
        {"one text split by a comment", "<ui>" + text + "<!-- -->x</ui>", false},
        {"one text split by character data", "<ui>" + text + "<![CDATA[x]]></ui>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AUILib::FormTextBreached(c.form).isNull(), c.within);
    }
}

QWidget* WidgetOf(VetoDialog& dialog, const wchar_t* name)
{
    auto control = dialog.GetElementByName(name);
    return control ? control->GetBaseImpl()->GetWndPtr() : nullptr;
}

// The connections of a form that loads: only a widget's signal to the
// dialog's closing slot is made. A button clicking itself or its twin
// clicking it back overflowed the stack at the first click; the dialog
// showing itself again when rejected kept Escape from closing it; its
// finished() clicking the button that accepts it recursed as well, and its
// layout's end would close it while it is taken apart.
void CheckConnectionLoops(VetoDialog& dialog, const WarningLog& log)
{
    EXPECT_EQ(log.Count("AUILib: form connection refused: "), 6) << log.Text();
    EXPECT_EQ(log.Count("selfClick clicked() -> selfClick click(): sender and receiver are one object"), 1);
    EXPECT_EQ(log.Count("ping clicked() -> pong click(): only the dialog's"), 1);
    EXPECT_EQ(log.Count("pong clicked() -> ping click(): only the dialog's"), 1);
    EXPECT_EQ(log.Count("LoopsDialog rejected() -> LoopsDialog show(): sender and receiver are one object"), 1);
    EXPECT_EQ(log.Count("LoopsDialog finished(int) -> closeButton click(): the dialog's own signals"), 1);
    EXPECT_EQ(log.Count("layout destroyed() -> LoopsDialog close(): a widget's end comes while"), 1);

    QPointer<QWidget> window = dialog.GetWndPtr();
    dialog.DoModeless();
    int pongClicks = 0;
    QObject::connect(qobject_cast<QAbstractButton*>(WidgetOf(dialog, L"pong")), &QAbstractButton::clicked,
                     [&] { ++pongClicks; });
    for (const wchar_t* name : {L"selfClick", L"ping"}) {
        auto* button = qobject_cast<QAbstractButton*>(WidgetOf(dialog, name));
        ASSERT_TRUE(button);
        button->click();
    }
    EXPECT_EQ(pongClicks, 0);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());

    // Escape closes, and the kept connection still accepts.
    dialog.veto = true;
    qobject_cast<QAbstractButton*>(WidgetOf(dialog, L"closeButton"))->click();
    QTest::keyClick(window.data(), Qt::Key_Escape);
    EXPECT_EQ(dialog.seen, (std::vector<int>{1, 0}));
    dialog.veto = false;
    QTest::keyClick(window.data(), Qt::Key_Escape);
    RunDeferredDeletes();
    EXPECT_FALSE(window);
}

// The hostile forms among the fixtures: each refused with its reason in the
// log before anything is built, or loaded without what made it hostile.
TEST(FormLimits, HostileFormFixturesAreRefusedOrDefused)
{
    GermanStrings strings(false);
    const struct {
        const char* fixture;
        const char* reason;   // logged when refused; null: it loads
        void (*check)(VetoDialog&, const WarningLog&);
    } cases[] = {
        {"connection_loops", nullptr, CheckConnectionLoops},
        {"connection_loops_capitals", nullptr, CheckConnectionLoops},
        {"connection_loops_mixed", nullptr, CheckConnectionLoops},
        {"hostile_richlabel", "AUILib: form refused: rich text with tables nested more than 1 deep", nullptr},
        // A text edit's html is read as every other rich text.
        {"hostile_richedit", "AUILib: form refused: rich text with tables nested more than 1 deep", nullptr},
        {"hostile_spelled_richlabel", "AUILib: form refused: rich text with tables nested more than 1 deep", nullptr},
        {"hostile_cstring_richlabel", "AUILib: form refused: rich text with tables nested more than 1 deep", nullptr},
        {"hostile_cstring_richedit", "AUILib: form refused: rich text with tables nested more than 1 deep", nullptr},
        {"hostile_comment_richlabel", "AUILib: form refused: rich text with tables nested more than 1 deep", nullptr},
        {"hostile_colspan_rows", "AUILib: form refused: rich text with a cell spanning more than 100 rows or columns",
         nullptr},
        {"hostile_colspan_cell", "AUILib: form refused: rich text with a cell spanning more than 100 rows or columns",
         nullptr},
        {"hostile_span_cells", "AUILib: form refused: more than 1000 rich text table cells", nullptr},
        {"hostile_splitters", "AUILib: form refused: splitters nested in splitters more than 3 deep", nullptr},
        {"hostile_spelled_splitters", "AUILib: form refused: splitters nested in splitters more than 3 deep", nullptr},
        {"hostile_groupboxes", "AUILib: form refused: widgets and layouts nested more than 32 deep", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const int before = QApplication::topLevelWidgets().size();
        WarningLog log;
        const std::clock_t start = std::clock();
        try {
            VetoDialog dialog(FormPath(c.fixture));
            WindowGuard guard(dialog.GetWndPtr());
            ASSERT_FALSE(c.reason) << "loaded";
            c.check(dialog, log);
        } catch (const AUILib::AgnosticUIException& e) {
            EXPECT_TRUE(c.reason) << "refused";
            EXPECT_STREQ(e.what(), kCreateFails);
            EXPECT_EQ(log.Count(c.reason), 1) << log.Text();
            // Refused before anything costly: these took from seconds to
            // minutes to build.
            EXPECT_LT(static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC, 2.0);
        }
        RunDeferredDeletes();
        EXPECT_EQ(QApplication::topLevelWidgets().size(), before);
    }
}

QByteArray PlainFixture(const char* name)
{
    QFile file(QString(AUILIB_FIXTURES_PLAIN "/auiresources/ui/%1.ui").arg(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Small forms whose numbers made Qt crash or allocate gigabytes are refused
// as any bad form; the same form with the number at its limit loads.
TEST(FormLimits, NumbersThatSizeStorageAreBoundedInFormFixtures)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    // The cell or span numbers are given for rows and columns alike: the
    // largest square grid within the grid's cells.
    const int side = 32;
    static_assert(side * side == AUILib::kMaxFormGridCells, "a square grid at the cells' limit");
    const struct {
        const char* fixture;
        const char* hostile;
        int within;
    } cases[] = {
        {"hostile_gridcell", "100000000", side - 1},
        {"hostile_negativespan", "-2000000000", side},
        {"hostile_hugespan", "2000000000", side},
        {"hostile_splitter", "100000", AUILib::kMaxFormHandleWidth},
        {"hostile_geometry", "60000", AUILib::kMaxFormExtent},
        {"hostile_rowcount", "100000000", AUILib::kMaxFormTableLines},
        {"hostile_spelled_gridcell", "100000000", side - 1},
        {"hostile_spelled_geometry", "60000", AUILib::kMaxFormExtent},
        {"hostile_spelled_rowcount", "100000000", AUILib::kMaxFormTableLines},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        try {
            VetoDialog dialog(FormPath(c.fixture));
            ADD_FAILURE() << "built";
        } catch (const AUILib::AgnosticUIException& e) {
            EXPECT_STREQ(e.what(), kCreateFails);
        }
        RunDeferredDeletes();

        QByteArray form = PlainFixture(c.fixture);
        ASSERT_TRUE(form.contains(c.hostile));
        form.replace(c.hostile, QByteArray::number(c.within));
        ASSERT_TRUE(dir.WriteEnciphered("within.ui.kw", form));
        VetoDialog dialog(dir.PathOf("within.ui.kw"));
        WindowGuard guard(dialog.GetWndPtr());
        EXPECT_TRUE(dialog.GetElementByName(L"leaf"));
    }
}

// Texts each within the limit, side by side, would make a window wider than
// any screen: refused once built. Wrapped, the same texts load.
TEST(FormLimits, DialogWiderThanAnyScreenIsRefused)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    for (const bool wrap : {false, true}) {
        SCOPED_TRACE(wrap ? "wrapped" : "one line each");
        QByteArray label = "<item><widget class=\"QLabel\"><property name=\"text\"><string>" +
                           QByteArray("word ").repeated(AUILib::kMaxFormText / 10) + "</string></property>";
        if (wrap)
            label += "<property name=\"wordWrap\"><bool>true</bool></property>";
        label += "</widget></item>";
        const QByteArray form = Repeated("<layout class=\"QHBoxLayout\">", label, "</layout>", 3);
        ASSERT_TRUE(AUILib::FormWithinLimits(form));
        ASSERT_TRUE(dir.WriteEnciphered("wide.ui.kw", form));
        const int before = QApplication::topLevelWidgets().size();
        try {
            VetoDialog dialog(dir.PathOf("wide.ui.kw"));
            WindowGuard guard(dialog.GetWndPtr());
            EXPECT_TRUE(wrap) << "loaded";
            EXPECT_LE(dialog.GetWndPtr()->minimumSizeHint().width(), AUILib::kMaxFormExtent);
        } catch (const AUILib::AgnosticUIException& e) {
            EXPECT_FALSE(wrap) << "refused";
            EXPECT_STREQ(e.what(), kCreateFails);
        }
        RunDeferredDeletes();
        EXPECT_EQ(QApplication::topLevelWidgets().size(), before);
    }
}

// Every form the agent and these tests use is well within every limit, and
// keeps every connection it makes (a button box's accepted() and rejected()
// to the dialog's accept() and reject()), built here by Qt's own loader.
TEST(FormLimits, RealFormsAreWithinEveryLimitAndKeepTheirConnections)
{
    int forms = 0;
    int built = 0;
    for (const FolderForm& folderForm : FolderForms()) {
        SCOPED_TRACE(folderForm.path.toStdString());
        const QByteArray& form = folderForm.bytes;
        // The hostile fixtures are made to fail, and so is one that is no
        // XML at all; every other one passes the whole check.
        EXPECT_EQ(!AUILib::CheckedForm(form, nullptr).isEmpty(),
                  !folderForm.name.startsWith("hostile_") && folderForm.name != "notxml.ui");
        ++forms;
        if (folderForm.name.startsWith("hostile") || folderForm.name.startsWith("connection_"))
            continue;
        QBuffer buffer;
        buffer.setData(form);
        buffer.open(QIODevice::ReadOnly);
        QUiLoader loader;
        std::unique_ptr<QWidget> root(loader.load(&buffer));
        if (root) {
            EXPECT_EQ(AUILib::DropRefusedConnections(form, root.get()), QStringList());
            ++built;
        }
    }
    EXPECT_GT(forms, 20);
    EXPECT_GT(built, 20);
}

TEST(FormLimits, NumbersThatSizeStorageAtAndOverTheirLimits)
{
    auto form = [](const QByteArray& body) {
        return "<ui version=\"4.0\"><widget class=\"QDialog\" name=\"d\">" + body + "</widget></ui>";
    };
    auto cell = [&](const QByteArray& attributes) {
        return form("<layout class=\"QGridLayout\"><item " + attributes + "><widget class=\"QLabel\"/></item>"
                    "</layout>");
    };
    auto number = [&](const char* property, int value) {
        return form(QByteArray("<property name=\"") + property + "\"><number>" + QByteArray::number(value) +
                    "</number></property>");
    };
    auto size = [&](const char* property, const char* kind, int width, int height) {
        return form(QByteArray("<property name=\"") + property + "\"><" + kind + "><width>" +
                    QByteArray::number(width) + "</width><height>" + QByteArray::number(height) + "</height></" +
                    kind + "></property>");
    };
    auto at = [](int row, int column) {
        return "row=\"" + QByteArray::number(row) + "\" column=\"" + QByteArray::number(column) + "\"";
    };
    auto spans = [](int rows, int columns) {
        return " rowspan=\"" + QByteArray::number(rows) + "\" colspan=\"" + QByteArray::number(columns) + "\"";
    };
    const int lines = AUILib::kMaxFormGridLines;
    const int extent = AUILib::kMaxFormExtent;
    // A label's rich text of a letter and marks acute accents, each a
    // character reference.
    auto referred = [&](int count) {
        return form("<widget class=\"QLabel\"><property name=\"text\"><string><![CDATA[<b>a" +
                    QByteArray("&#x301;").repeated(count) + "</b>]]></string></property></widget>");
    };
    // A label's text of a letter and marks acute accents.
    auto marks = [&](int count) {
        return form("<widget class=\"QLabel\"><property name=\"text\"><string>a" +
                    QByteArray("\xcc\x81").repeated(count) + "</string></property></widget>");
    };
    const struct {
        const char* name;
        QByteArray form;
        bool within;
    } cases[] = {
        {"last grid row", cell(at(lines - 1, 0)), true},
        {"last grid column", cell(at(0, lines - 1)), true},
        {"row past the grid", cell(at(lines, 0)), false},
        {"negative column", cell(at(0, -1)), false},
        {"span to the grid's end", cell(at(10, 0) + spans(lines - 10, 1)), true},
        {"span past the grid's end", cell(at(10, 0) + spans(lines - 9, 1)), false},
        // Rows times columns, empty cells counted: a grid of 32 by 32 cells
        // is within, one of 32 by 33 is not, however the cells reach.
        {"last cell of the largest square grid", cell(at(31, 31)), true},
        {"a cell past the grid's cells", cell(at(31, 32)), false},
        {"a span past the grid's cells", cell(at(0, 0) + spans(33, 32)), false},
        {"cells of a form layout", form("<layout class=\"QFormLayout\"><item " + at(127, 1) +
                                        "><widget class=\"QLabel\"/></item></layout>"), true},
        // Qt's builder puts a form layout's item at any column but 0 in the
        // field's, and one spanning columns across both: the form layout
        // has two columns, wherever its items say they stand.
        {"a form layout's columns past the field's, which are the field's",
         form("<layout class=\"QFormLayout\"><item " + at(127, 1) + "><widget class=\"QLabel\"/></item><item " +
              at(0, 8) + "><widget class=\"QLabel\"/></item><item row=\"5\" column=\"40\" colspan=\"80\">"
              "<widget class=\"QLabel\"/></item></layout>"),
         true},
        {"a grid's columns at the same places",
         form("<layout class=\"QGridLayout\"><item " + at(127, 1) + "><widget class=\"QLabel\"/></item><item " +
              at(0, 8) + "><widget class=\"QLabel\"/></item></layout>"),
         false},
        {"empty span", cell(at(0, 0) + spans(1, 0)), false},
        {"span to the edge", cell(at(0, 0) + spans(-1, 1)), false},
        {"item without a cell (combo box, list)", form("<item><property name=\"text\"/></item>"), true},
        {"frame line width at the limit", number("lineWidth", AUILib::kMaxFormFrameWidth), true},
        {"frame middle line width over", number("midLineWidth", AUILib::kMaxFormFrameWidth + 1), false},
        {"icon size at the limit", size("iconSize", "size", AUILib::kMaxFormIconSize, AUILib::kMaxFormIconSize),
         true},
        {"icon size over", size("iconSize", "size", 1, AUILib::kMaxFormIconSize + 1), false},
        {"combining marks at the limit", marks(AUILib::kMaxFormCombiningRun), true},
        {"combining marks over", marks(AUILib::kMaxFormCombiningRun + 1), false},
        {"combining marks as hexadecimal references at the limit", referred(AUILib::kMaxFormCombiningRun), true},
        {"combining marks as hexadecimal references over", referred(AUILib::kMaxFormCombiningRun + 1), false},
        {"combining marks of other classes over, in a tool tip",
         form("<property name=\"toolTip\"><string>\xe0\xb8\x81" +
              QByteArray("\xe0\xb8\xb1\xe0\xb9\x88\xcc\xa3").repeated(11) + "</string></property>"),
         false},
        {"row count at the limit", number("rowCount", AUILib::kMaxFormTableLines), true},
        {"column count over", number("columnCount", AUILib::kMaxFormTableLines + 1), false},
        {"handle width over", number("handleWidth", AUILib::kMaxFormHandleWidth + 1), false},
        {"margin over", number("leftMargin", extent + 1), false},
        {"spacing over", number("spacing", extent + 1), false},
        {"number beyond int", form("<property name=\"rowCount\"><number>99999999999</number></property>"), false},
        {"other numbers are free", number("maximum", 2000000000), true},
        // Qt converts a string, a cstring or a number of another kind into
        // the property's int, so each counts as the number it is.
        {"row count as a string over", form("<property name=\"rowCount\"><string>1001</string></property>"), false},
        {"row count as a cstring over", form("<property name=\"rowCount\"><cstring> 1e8</cstring></property>"),
         false},
        {"row count as a double over", form("<property name=\"rowCount\"><double>1000.5</double></property>"), false},
        {"handle width as a long long over",
         form("<property name=\"handleWidth\"><longlong>65</longlong></property>"), false},
        {"margin as an unsigned over", form("<property name=\"margin\"><uint>4097</uint></property>"), false},
        {"row count as a string at the limit", form("<property name=\"rowCount\"><string>1000</string></property>"),
         true},
        {"row count as no number", form("<property name=\"rowCount\"><string>many</string></property>"), true},
        {"geometry of doubles over", size("geometry", "rectf", extent + 1, 1), false},
        {"minimum size of doubles over", size("minimumSize", "sizef", 1, extent + 1), false},
        {"geometry of doubles at the limit", size("geometry", "rectf", extent, extent), true},
        {"geometry at the limit", form("<property name=\"geometry\"><rect><x>-9999999</x><y>9999999</y><width>" +
                                       QByteArray::number(extent) + "</width><height>" + QByteArray::number(extent) +
                                       "</height></rect></property>"),
         true},
        {"geometry over", form("<property name=\"geometry\"><rect><width>1</width><height>" +
                               QByteArray::number(extent + 1) + "</height></rect></property>"),
         false},
        {"minimum size over", size("minimumSize", "size", extent + 1, 1), false},
        {"spacer size hint over", size("sizeHint", "size", 1, extent + 1), false},
        {"no maximum size", size("maximumSize", "size", 16777215, 16777215), true},
        {"a size after the maximum size", form("<property name=\"maximumSize\"><size><width>16777215</width>"
                                               "</size></property><property name=\"baseSize\"><size><width>" +
                                               QByteArray::number(extent + 1) + "</width></size></property>"),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AUILib::FormWithinLimits(c.form), c.within);
    }
}

// While it lives, what is allocated is not reported as leaked (in the
// sanitizer build): for Qt's own builder, given a shape it leaks on.
struct QtsBuilderLeaks {
#if defined(__SANITIZE_ADDRESS__)
    QtsBuilderLeaks() { __lsan_disable(); }
    ~QtsBuilderLeaks() { __lsan_enable(); }
#else
    QtsBuilderLeaks() {}
    ~QtsBuilderLeaks() {}
#endif
    QtsBuilderLeaks(const QtsBuilderLeaks&) = delete;
    QtsBuilderLeaks& operator=(const QtsBuilderLeaks&) = delete;
};

// Two items in one row of a form layout, checked and built by Qt's own
// loader: the check refuses a row exactly where the loader leaves a widget
// or a layout standing outside the layout, with the place it could not take
// named. A row has a label's place and a field's, and an item spanning the
// row takes the field's, so a label and a spanning item are both placed; a
// spacer left out shows nothing.
TEST(FormLimits, FormLayoutRowsRefusedExactlyWhereQtsLoaderLeavesAnItemOut)
{
    enum class Place { Label, Field, Spanning, Out };
    const QByteArray label = "<widget class=\"QLabel\" name=\"second\"/>";
    const QByteArray spacer = "<spacer><property name=\"orientation\"><enum>Qt::Vertical</enum></property></spacer>";
    const QByteArray layout = "<layout class=\"QHBoxLayout\" name=\"second\"/>";
    const struct {
        const char* shape;
        const char* first;   // attributes of the first item, a label widget or a spacer
        bool firstSpacer;
        const char* second;  // attributes of the second item
        const QByteArray& secondItem;
        Place firstPlace;    // as Qt's loader builds the row
        Place secondPlace;
        const char* refused; // the place the check names, or null: within
    } cases[] = {
        {"label and field", "row=\"2\" column=\"0\"", false, "row=\"2\" column=\"5\"", label, Place::Label,
         Place::Field, nullptr},
        {"label and spanning item", "row=\"2\" column=\"0\"", false, "row=\"2\" column=\"0\" colspan=\"2\"", label,
         Place::Label, Place::Spanning, nullptr},
        {"spanning item and label", "row=\"2\" column=\"3\" rowspan=\"1\" colspan=\"2\"", false,
         "row=\"2\" column=\"0\"", label, Place::Spanning, Place::Label, nullptr},
        {"label and an item spanning from the field's column", "row=\"2\" column=\"0\"", false,
         "row=\"2\" column=\"1\" colspan=\"2\"", label, Place::Label, Place::Spanning, nullptr},
        {"a column span of 1 at column 0 is a label's", "row=\"2\" column=\"0\" colspan=\"1\"", false,
         "row=\"2\" column=\"1\"", label, Place::Label, Place::Field, nullptr},
        {"field and spanning item", "row=\"2\" column=\"1\"", false, "row=\"2\" column=\"0\" colspan=\"2\"", label,
         Place::Field, Place::Out, "field's"},
        {"spanning item and field", "row=\"2\" column=\"0\" colspan=\"2\"", false, "row=\"2\" column=\"1\"", label,
         Place::Spanning, Place::Out, "field's"},
        {"two labels", "row=\"2\" column=\"0\"", false, "row=\"2\" column=\"0\"", label, Place::Label, Place::Out,
         "label's"},
        {"two fields", "row=\"2\" column=\"1\"", false, "row=\"2\" column=\"5\"", label, Place::Field, Place::Out,
         "field's"},
        {"two spanning items", "row=\"2\" column=\"0\" colspan=\"2\"", false, "row=\"2\" column=\"3\" colspan=\"2\"",
         label, Place::Spanning, Place::Out, "field's"},
        {"field and a spanning layout", "row=\"2\" column=\"1\"", false, "row=\"2\" column=\"0\" colspan=\"2\"",
         layout, Place::Field, Place::Out, "field's"},
        {"a spacer in a widget's place", "row=\"3\" column=\"1\"", false, "row=\"3\" column=\"1\"", spacer,
         Place::Field, Place::Out, nullptr},
        {"a spanning spacer in a field's place", "row=\"3\" column=\"1\"", false,
         "row=\"3\" column=\"0\" colspan=\"2\"", spacer, Place::Field, Place::Out, nullptr},
        {"label and a spanning spacer", "row=\"3\" column=\"0\"", false, "row=\"3\" column=\"0\" colspan=\"2\"",
         spacer, Place::Label, Place::Spanning, nullptr},
        {"a widget in a spacer's place", "row=\"3\" column=\"1\"", true, "row=\"3\" column=\"1\"", label,
         Place::Field, Place::Out, "field's"},
    };
    auto placeOf = [](QFormLayout::ItemRole role) {
        return role == QFormLayout::LabelRole ? Place::Label
                                              : role == QFormLayout::FieldRole ? Place::Field : Place::Spanning;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        const QByteArray form =
            QByteArray(kHead) + "<layout class=\"QFormLayout\" name=\"form\"><item " + c.first + ">" +
            (c.firstSpacer ? spacer : QByteArray("<widget class=\"QLabel\" name=\"first\"/>")) + "</item><item " +
            c.second + ">" + c.secondItem + "</item></layout>" + kTail;
        const QString breach = AUILib::FormLimitBreached(form);
        if (c.refused) {
            EXPECT_TRUE(breach.startsWith(QStringLiteral("a second item in the %1 place").arg(c.refused)))
                << qPrintable(breach);
        } else {
            EXPECT_TRUE(breach.isNull()) << qPrintable(breach);
        }

        QBuffer buffer;
        buffer.setData(form);
        buffer.open(QIODevice::ReadOnly);
        QUiLoader loader;
        std::unique_ptr<QWidget> root;
        {
            // Qt's builder keeps the item it cannot place, unreachable: a
            // leak of its own, which the check spares the library's loads.
            const QtsBuilderLeaks leaks;
            root.reset(loader.load(&buffer));
        }
        ASSERT_TRUE(root);
        const QFormLayout* built = root->findChild<QFormLayout*>(QStringLiteral("form"));
        ASSERT_TRUE(built);
        // The first item goes into an empty row, so it is always placed and
        // is the layout's first; the second is its second if placed at all.
        ASSERT_GE(built->count(), 1);
        int firstRow = -1;
        QFormLayout::ItemRole role = QFormLayout::LabelRole;
        built->getItemPosition(0, &firstRow, &role);
        EXPECT_EQ(placeOf(role), c.firstPlace);
        const bool secondPlaced = built->count() == 2;
        if (secondPlaced) {
            int secondRow = -1;
            built->getItemPosition(1, &secondRow, &role);
            EXPECT_EQ(secondRow, firstRow);
        }
        EXPECT_EQ(secondPlaced ? placeOf(role) : Place::Out, c.secondPlace);
        // A widget or layout left out still stands in the dialog: what the
        // check refuses.
        const bool secondHolds = c.secondItem != spacer;
        EXPECT_EQ(secondHolds && !secondPlaced, c.refused != nullptr);
        if (secondHolds) {
            EXPECT_TRUE(root->findChild<QObject*>(QStringLiteral("second")));
        }
    }
}

// How deep Qt's own reader nests the tables of text: what layout costs.
int QtTableNesting(const QTextFrame* frame)
{
    int deepest = 0;
    for (const QTextFrame* child : frame->childFrames())
        deepest = std::max(deepest, QtTableNesting(child) + (qobject_cast<const QTextTable*>(child) ? 1 : 0));
    return deepest;
}

// The markup's tables counted as Qt's reader makes them, never fewer, also
// where the markup is broken, spelt oddly or hides a tag from a plain search.
TEST(FormLimits, RichTextTablesCountedAsQtNestsThem)
{
    const struct {
        const char* markup;
        int tables;   // as counted; never fewer than Qt makes
        int depth;
        int elements;
    } cases[] = {
        {"plain text, a < b", 0, 1, 1},   // Qt reads "< b" as an element too
        {"<table><tr><td><table><tr><td>x</td></tr></table></td></tr></table>", 2, 6, 6},
        {"<table><tr><td><table><tr><td>x</td></tr></table></td></tr></table><table><tr><td>y", 2, 6, 9},
        {"<TABLE><Tr><td>< table><tr><td>x", 2, 6, 6},
        {"<t&#97;ble><tr><td><t&#x61;ble><tr><td>x", 2, 6, 6},
        {"<\"table\"><tr><td><'table'><tr><td>x", 2, 6, 6},
        {"<table/><tr><td><table /><tr><td>x", 2, 6, 6},
        // In single quotes Qt undoes no character reference: one table.
        {"<\"t&#97;ble\"><tr><td><'t&#x61;ble'><tr><td>x", 1, 4, 6},
        {"<tbody><tr><td>x", 1, 4, 3},   // a section outside a table spares none
        {"<td>a<td>b<td><td>", 1, 3, 4},                          // cells made a table of
        {"<tr><td><tr><td>x", 1, 3, 4},                           // one made-up table, two rows
        {"<table><tr><td>a<td><table><tr><td>b<td>c", 2, 6, 8},   // cells closed by cells
        {"<table><tr><td><table></td><td><table><tr><td>x", 2, 6, 8},
        {"<table a=\"><td>\"><tr><td><table b='</table>'><tr><td>x", 2, 6, 6},
        {"<table><tr><td><b a=x\"><table><tr><td>\"x", 2, 7, 7},
        {"<table><tr><td><style></table></style><table><tr><td>x", 1, 4, 7},
        {"<table><tr><td><!-- <table> --><table><tr><td>x", 2, 6, 6},
        {"<p>a<p>b<p><b>c<p>d", 0, 2, 5},                         // paragraphs side by side
        {"<ul><li>a<li>b<li><ul><li>c</ul></ul>", 0, 4, 6},
        {"<br><img src=x><hr><meta>", 0, 1, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markup);
        const QString markup = QString::fromUtf8(c.markup);
        const AUILib::RichTextShape shape = AUILib::MeasureRichText(markup, AUILib::RichTextShape{99, 99, 99});
        EXPECT_EQ(shape.tables, c.tables);
        EXPECT_EQ(shape.depth, c.depth);
        EXPECT_EQ(shape.elements, c.elements);
        QTextDocument document;
        document.setHtml(markup);
        EXPECT_GE(shape.tables, QtTableNesting(document.rootFrame()));
    }
    // Reading stops as soon as a count is over its limit.
    const AUILib::RichTextShape deep = AUILib::MeasureRichText(QString("<b>").repeated(1000), {5, 5, 900});
    EXPECT_EQ(deep.depth, 6);
    EXPECT_EQ(deep.elements, 6);
    const AUILib::RichTextShape many = AUILib::MeasureRichText(QString("<br>").repeated(1000), {5, 5, 900});
    EXPECT_EQ(many.elements, 901);
}

// Every name of a widget element in the text, the empty name and one absent.
QSet<QString> NamesIn(const QByteArray& xml)
{
    QSet<QString> names{QString(), "absent"};
    QRegularExpression name("name=\"([^\"]*)\"");
    for (auto it = name.globalMatch(QString::fromUtf8(xml)); it.hasNext();)
        names.insert(it.next().captured(1));
    return names;
}

TEST(FormLimits, OnePassOrientationsMatchTheOneNameReader)
{
    const QByteArray cases[] = {
        // Plain lines, one of each value, among other widgets.
        "<ui><widget class=\"QDialog\" name=\"d\"><layout class=\"QVBoxLayout\"><item>"
        "<widget class=\"Line\" name=\"v\"><property name=\"orientation\"><enum>Qt::Vertical</enum></property>"
        "</widget></item><item><widget class=\"Line\" name=\"h\"><property name=\"geometry\"><rect><x>1</x></rect>"
        "</property><property name=\"orientation\"><enum>Qt::Horizontal</enum></property></widget></item>"
        "<item><widget class=\"Line\" name=\"odd\"><property name=\"orientation\"><enum>qt::vertical</enum>"
        "</property></widget></item></layout></widget></ui>",
        // A property of a nested widget is not its parent's.
        "<ui><widget class=\"A\" name=\"w\"><widget class=\"B\" name=\"x\"><property name=\"orientation\">"
        "<enum>in</enum></property></widget></widget></ui>",
        // Repeated names: the first match decides; a nested one of the same
        // name is skipped with its parent's children.
        "<ui><widget class=\"A\" name=\"w\"><property name=\"orientation\"><enum>one</enum></property></widget>"
        "<widget class=\"A\" name=\"w\"><property name=\"orientation\"><enum>two</enum></property></widget></ui>",
        "<ui><widget class=\"A\" name=\"w\"><widget class=\"A\" name=\"w\"><property name=\"orientation\">"
        "<enum>inner</enum></property></widget></widget><widget class=\"A\" name=\"w\">"
        "<property name=\"orientation\"><enum>later</enum></property></widget></ui>",
        // A property that is not an enum ends that widget's scan inside it:
        // a nested widget of the same name then counts, the element right
        // after the property does not.
        "<ui><widget class=\"A\" name=\"w\"><property name=\"orientation\"><string>s</string></property>"
        "<widget class=\"A\" name=\"w\"><property name=\"orientation\"><enum>nested</enum></property></widget>"
        "</widget></ui>",
        "<ui><widget class=\"A\" name=\"w\"><property name=\"orientation\"><widget class=\"A\" name=\"w\">"
        "<property name=\"orientation\"><enum>skipped</enum></property></widget></property>"
        "<widget class=\"A\" name=\"y\"><property name=\"orientation\"><enum>y</enum></property></widget>"
        "</widget><widget class=\"A\" name=\"w\"><property name=\"orientation\"><enum>after</enum></property>"
        "</widget></ui>",
        "<ui><widget class=\"A\" name=\"w\"><property name=\"orientation\"></property><widget class=\"A\" "
        "name=\"w\"><property name=\"orientation\"><enum>empty property</enum></property></widget></widget></ui>",
        // Elements without a class, without a name, and empty enums.
        "<ui><widget name=\"w\"><property name=\"orientation\"><enum>one</enum></property></widget>"
        "<widget class=\"A\"><property name=\"orientation\"><enum>nameless</enum></property></widget>"
        "<widget class=\"A\" name=\"w\"><property name=\"orientation\"><enum/></property></widget>"
        "<widget class=\"A\" name=\"w\"><property name=\"orientation\"><enum>late</enum></property></widget></ui>",
        // Text pieces, comments and entities in an enum; an element inside one.
        "<ui><widget class=\"A\" name=\"w\"><property name=\"orientation\"><enum>Qt::<!--c-->Vert&amp;"
        "<![CDATA[ical]]></enum></property></widget><widget class=\"A\" name=\"x\"><property "
        "name=\"orientation\"><enum>part<b/>rest</enum></property></widget></ui>",
        // Reader errors: names decided before stay, an enum cut short keeps
        // its text, every other name is null.
        "<ui><widget class=\"A\" name=\"w\"><property name=\"orientation\"><enum>ok</enum></property></widget>"
        "<widget class=\"A\" name=\"x\"><property name=\"orientation\"><enum>cut</wrong></ui>",
        "<ui><widget class=\"A\" name=\"w\"><property name=\"orientation\"></ui>",
        "plain text",
        "",
    };
    for (const QByteArray& xml : cases) {
        SCOPED_TRACE(xml.toStdString());
        const QHash<QString, QString> all = AUILib::CollectControlEnumProps(xml, "orientation");
        for (const QString& name : NamesIn(xml)) {
            SCOPED_TRACE(name.toStdString());
            const QString one = AUILib::GetControlEnumProp(xml, name, "orientation");
            const QString collected = all.value(name);
            EXPECT_EQ(collected.isNull(), one.isNull());
            EXPECT_EQ(collected, one);
        }
    }
}

} // namespace
