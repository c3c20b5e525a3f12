// Every text of a form is read as its widget may read it, as markup and, for
// the texts a widget may read as Markdown, as Markdown: the images it names
// in any spelling are the program's own, and its links name web addresses
// or the program's resources, so that a click hands the desktop's opener
// nothing else. Refused forms are refused unread (a FIFO is never opened)
// within a moment of processor time. A hyperlink that opens links itself
// opens no other URL the program gives it.
#include "AgnosticUIException.h"
#include "FormFolders.h"
#include "FormLimits.h"
#include "FormReading.h"
#include "FormResources.h"
#include "FormTestSupport.h"
#include "HyperLinkElement.h"
#include "LanguageFileDir.h"
#include "TempFolder.h"
#include "WatchedFifo.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QUrl>

namespace {

QByteArray OneWidget(const QByteArray& widgetClass, const QByteArray& properties)
{
    return "<ui version=\"4.0\"><widget class=\"QDialog\" name=\"d\"><layout class=\"QVBoxLayout\"><item>"
           "<widget class=\"" +
           widgetClass + "\" name=\"leaf\">" + properties + "</widget></item></layout></widget></ui>";
}

QByteArray Property(const QByteArray& name, const QByteArray& value)
{
    return "<property name=\"" + name + "\">" + value + "</property>";
}

QByteArray String(const QByteArray& text) { return "<string>" + text + "</string>"; }

// A label that opens its links, in the given text format.
QByteArray LinkLabel(const QByteArray& text, const QByteArray& format = "<enum>Qt::RichText</enum>")
{
    return OneWidget("QLabel", Property("text", String(text)) + Property("textFormat", format) +
                                   Property("openExternalLinks", "<bool>true</bool>"));
}

// Why the resource check alone refuses form, as the builder would get it.
QString ResourceCheck(const QByteArray& form)
{
    QString why;
    const QByteArray built = AUILib::ReadFormAsBuilt(form, &why);
    return built.isEmpty() ? QStringLiteral("unreadable: ") + why : AUILib::FormResourceRefused(built);
}

QByteArray FixtureText(const char* name)
{
    QFile file(QString(AUILIB_FIXTURES_PLAIN "/auiresources/ui/%1.ui").arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Catches the URLs the desktop would open, of every scheme a test link has.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    UrlCatcher()
    {
        for (const char* scheme : kSchemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Open");
    }
    ~UrlCatcher() override
    {
        for (const char* scheme : kSchemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    QList<QUrl> opened;

public slots:
    void Open(const QUrl& url) { opened.append(url); }

private:
    static constexpr const char* kSchemes[] = {"https", "http", "file", "qrc"};
};

// Images and links of the system, in every format a widget may read a text
// in: each form refused, by the dialog with its reason logged and by the
// resource check with the reason here, within a moment of processor time,
// and the FIFO never opened.
TEST(FormTextLinks, ImagesAndLinksOfTheSystemAreRefusedUnread)
{
    GermanStrings strings(false);
    LanguageFileDir dir;
    TempFolder folder;
    const QString fifo = QString::fromStdString(folder.Path("picture.png"));
    WatchedFifo watched(fifo);
    ASSERT_TRUE(watched.Made());
    const QByteArray path = fifo.toUtf8();
    const QByteArray markdown = "<enum>Qt::MarkdownText</enum>";
    const char* const kZero = "rich text naming \"/dev/zero\", not one of the program's resources";
    const char* const kPasswd = "a link to \"file:///etc/passwd\", not a web address";
    const QString kFifo = QStringLiteral("rich text naming \"%1\", not one of the program's resources").arg(fifo);
    const struct {
        const char* what;
        QByteArray form;   // empty: the fixture of that name
        QString reason;
    } cases[] = {
        {"hostile_markdown_reference", {}, kZero},
        {"hostile_markdown_shortcut", {}, kZero},
        {"hostile_link_file", {}, kPasswd},
        {"hostile_markdown_link_file", {}, kPasswd},
        // Markdown images by reference, of a FIFO, in other spellings.
        {"a reference image, the format given as a number",
         LinkLabel("See ![x][r] here.\n\n[r]: " + path, "<number>3</number>"), kFifo},
        {"a shortcut reference image in a text edit's markdown",
         OneWidget("QTextEdit", Property("markdown", String("![r]\n\n[r]: &lt;" + path + "&gt; \"t\""))), kFifo},
        {"a reference image in a label's tool tip, the label reading Markdown",
         OneWidget("QLabel", Property("textFormat", markdown) +
                                 Property("toolTip", String("![r][]\n\n[R]: " + path))),
         kFifo},
        // Links of the system, as markup, Markdown and autolinks.
        {"a link spelled with a reference", LinkLabel("&lt;a href=\"&amp;#102;ile:///etc/passwd\"&gt;Go&lt;/a&gt;"),
         kPasswd},
        {"a Markdown link", LinkLabel("[Go](file:///etc/passwd)", markdown), kPasswd},
        {"a Markdown autolink", LinkLabel("&lt;file:///etc/passwd&gt;", markdown), kPasswd},
        {"a path", LinkLabel("&lt;a href=\"/etc/passwd\"&gt;Go&lt;/a&gt;"),
         "a link to \"/etc/passwd\", not a web address"},
        {"a web scheme with no host", LinkLabel("&lt;a href=\"HTTP:/etc/passwd\"&gt;Go&lt;/a&gt;"),
         "a link to \"HTTP:/etc/passwd\", not a web address"},
        // Only web addresses reach the desktop's opener: no resource, in
        // either spelling, and no name climbing out of the resources.
        {"a resource link", LinkLabel("&lt;a href=\":/help/b.html\"&gt;b&lt;/a&gt;"),
         "a link to \":/help/b.html\", not a web address"},
        {"a resource link climbing out", LinkLabel("&lt;a href=\"qrc:/../../etc/passwd\"&gt;Go&lt;/a&gt;"),
         "a link to \"qrc:/../../etc/passwd\", not a web address"},
        {"a link in a tool tip",
         OneWidget("QPushButton", Property("toolTip", String("&lt;a href=\"file:///etc/passwd\"&gt;Go&lt;/a&gt;"))),
         kPasswd},
        // Qt takes seconds to read this as Markdown, and a label more to lay
        // it out: it is refused before it is read.
        {"Markdown too long to read", LinkLabel(QByteArray("`a` ").repeated(4000), markdown),
         "more than 1024 characters of Markdown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::wstring formPath = FormPath(c.what);
        QByteArray form = c.form;
        if (form.isEmpty()) {
            form = FixtureText(c.what);
            ASSERT_FALSE(form.isEmpty());
        } else {
            ASSERT_TRUE(dir.WriteEnciphered("named.ui.kw", form));
            formPath = dir.PathOf("named.ui.kw");
        }
        WarningLog log;
        const double before = ProcessorSeconds();
        EXPECT_THROW(VetoDialog dialog(formPath), AUILib::AgnosticUIException);
        EXPECT_EQ(log.Count(QStringLiteral("AUILib: form refused: ")), 1) << log.Text();
        EXPECT_EQ(ResourceCheck(form).toStdString(), c.reason.toStdString());
        EXPECT_LT(ProcessorSeconds() - before, 2.0);
        RunDeferredDeletes();
    }
    EXPECT_FALSE(watched.Read());
}

// Web addresses stay links: in every shipped
// form and fixture, in the shape of the component prompt's link, and in
// Markdown; and a click on a loaded label's web link reaches the opener.
TEST(FormTextLinks, WebAndResourceLinksPassAndOpen)
{
    int shipped = 0;
    for (const FolderForm& form : FolderForms()) {
        const QByteArray built = AUILib::ReadFormAsBuilt(form.bytes, nullptr);
        if (form.name.startsWith("hostile_") || built.isEmpty())
            continue;
        EXPECT_TRUE(AUILib::FormResourceRefused(built).isNull()) << form.path.toStdString();
        ++shipped;
    }
    EXPECT_GT(shipped, 25);

    const QByteArray prompt = "&lt;a style='color: #2189F7;' href='http://127.0.0.1:9/go.php?do=redirect&amp;amp;"
                              "title=addons'&gt;http://127.0.0.1:9/products/addons.php&lt;/a&gt;";
    const QByteArray markdown = "<enum>Qt::MarkdownText</enum>";
    // Markdown passes the resource check; the forms' table may still refuse
    // it.
    const struct {
        QByteArray form;
        bool whole;   // passes every check
    } passing[] = {
        {LinkLabel(prompt), true},
        {LinkLabel("&lt;a href=\"HTTPS://example.test/help\"&gt;Help&lt;/a&gt; &lt;a href=\"http://example.test/\"&gt;"
                   "a&lt;/a&gt;"),
         true},
        {LinkLabel("[Help](https://example.test/help) &lt;https://example.test/&gt; ![logo][l] www.example.test\n\n"
                   "[l]: :/qt-project.org/styles/commonstyle/images/file-16.png",
                   markdown),
         false},
        {OneWidget("QTextEdit",
                   Property("markdown", String("![r]\n\n[r]: :/qt-project.org/styles/commonstyle/images/file-16.png"))),
         false},
    };
    for (const auto& c : passing) {
        SCOPED_TRACE(c.form.toStdString());
        EXPECT_EQ(ResourceCheck(c.form).toStdString(), "");
        QString why;
        if (c.whole) {
            EXPECT_FALSE(AUILib::CheckedForm(c.form, &why).isEmpty()) << why.toStdString();
        }
    }

    LanguageFileDir dir;
    ASSERT_TRUE(dir.WriteEnciphered("link.ui.kw", LinkLabel("&lt;a href=\"https://example.test/help\"&gt;"
                                                            "Help Help Help&lt;/a&gt;")));
    UrlCatcher urls;
    VetoDialog dialog(dir.PathOf("link.ui.kw"));
    WindowGuard guard(dialog.GetWndPtr());
    dialog.DoModeless();
    auto* label = qobject_cast<QLabel*>(dialog.GetElementByName(L"leaf")->GetBaseImpl()->GetWndPtr());
    ASSERT_TRUE(label);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(label->window()));
    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(8, label->height() / 2));
    ASSERT_EQ(urls.opened.size(), 1);
    EXPECT_EQ(urls.opened[0], QUrl("https://example.test/help"));
}

// A hyperlink that opens its links itself, given a URL of the system by the
// program: neither a click nor its mnemonic opens it; given a web address
// again, both do.
TEST(FormTextLinks, HyperLinkOpensOnlyWebAndResourceUrls)
{
    LanguageFileDir dir;
    ASSERT_TRUE(dir.WriteEnciphered("hyperlink.ui.kw", OneWidget("HyperLinkElement", {})));
    UrlCatcher urls;
    VetoDialog dialog(dir.PathOf("hyperlink.ui.kw"));
    WindowGuard guard(dialog.GetWndPtr());
    auto link = std::dynamic_pointer_cast<AUILib::HyperLinkElement>(dialog.GetElementByName(L"leaf"));
    ASSERT_TRUE(link);
    auto* widget = qobject_cast<QLabel*>(link->GetBaseImpl()->GetWndPtr());
    ASSERT_TRUE(widget);
    link->SetText(L"&Go there");
    link->SetbDefaultClickProcess(false);
    link->SetURL(L"file:///etc/passwd");
    dialog.DoModeless();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget->window()));
    auto activate = [&] {
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(6, widget->height() / 2));
        QTest::keyClick(widget->window(), Qt::Key_G, Qt::AltModifier);
    };
    activate();
    EXPECT_FALSE(widget->text().contains(QLatin1String("<a "))) << widget->text().toStdString();
    EXPECT_TRUE(urls.opened.isEmpty());

    link->SetURL(L"https://example.test/");
    widget->hide();
    widget->show();   // the markup is made again on show
    activate();
    EXPECT_EQ(urls.opened, QList<QUrl>({QUrl("https://example.test/"), QUrl("https://example.test/")}));
}

} // namespace

#include "FormTextLinksTest.moc"
