/*
 * Checks a form's XML for every name of something it would load and returns a sentence naming the
 * first one refused, or a null string when none is. FormResourceRefused reads the form once,
 * keeping a stack of open elements with each one's own non-whitespace text, plus the innermost
 * property's name. At each end tag it checks the text by where it stands: a picture must be a
 * program resource, a url string a web address, and a styleSheet a sheet naming only resources.
 * Every text must also name only resources when read as rich text. ProgramResource is the test all
 * these checks share.
 */
#include "FormResources.h"

#include <QRegularExpression>
#include <QTextDocument>
#include <QtGui/qtguiglobal.h>
#include <QTextFormat>
#include <QUrl>
#include <QXmlStreamReader>

#include <vector>

namespace AUILib {

namespace {

bool PictureElement(const QStringRef& name)
{
    static const char* const kPictures[] = {"pixmap",     "iconset",    "normaloff",   "normalon",
                                            "disabledoff", "disabledon", "activeoff",   "activeon",
                                            "selectedoff", "selectedon"};
    for (const char* picture : kPictures) {
        if (name == QLatin1String(picture))
            return true;
    }
    return false;
}

// A theme icon name is looked up as a file name below the icon folders.
bool PlainIconName(const QStringRef& name)
{
    // The first character is a letter, digit, '_' or '-', so there is no leading dot, and no slash
    // appears anywhere: "edit-copy" passes, ".x" and "a/b" fail, and "a..b" fits the pattern but
    // fails the '..' test.
    static const QRegularExpression kPlain(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9_.-]*$"));
    return kPlain.match(name.toString()).hasMatch() && !name.contains(QLatin1String(".."));
}

bool WebAddress(const QString& text)
{
    if (ProgramResource(text))
        return true;
    const QUrl url(text);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                             scheme == QLatin1String("mailto"));
}

QString StyleSheetRefused(const QString& sheet)
{
    // In CSS a backslash starts an escape, which could write @import or url in a form the plain
    // searches below would miss.
    if (sheet.contains(QLatin1Char('\\')))
        return QStringLiteral("a style sheet with a backslash");
    if (sheet.contains(QLatin1String("@import"), Qt::CaseInsensitive))
        return QStringLiteral("a style sheet that imports another");
    // Capture 2 is the name after url( and an optional quote, up to the next quote or ')': url(
    // ":/a.png" ) gives :/a.png, and url(a.png) gives a.png, which is refused.
    static const QRegularExpression kUrl(QStringLiteral("url\\s*\\(\\s*(['\"]?)([^'\")]*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatchIterator urls = kUrl.globalMatch(sheet);
    while (urls.hasNext()) {
        const QString name = urls.next().captured(2).trimmed();
        if (!ProgramResource(name))
            return QStringLiteral("a style sheet naming \"%1\", not one of the program's resources").arg(name);
    }
    return QString();
}

// A document that reads no resource, only notes the names asked for: the
// style sheets that markup links or imports are asked for while it is read.
class ResourceNotes : public QTextDocument {
public:
    QStringList asked;

protected:
    // Called while setHtml or setMarkdown reads the text, for each resource the markup asks for.
    QVariant loadResource(int, const QUrl& name) override
    {
        asked << name.toString();
        return QVariant();
    }
};

// The images and background images the formats of doc name.
QStringList PicturesNamed(const QTextDocument& doc)
{
    QStringList names;
    for (const QTextFormat& format : doc.allFormats()) {
        // Both are file names the document would load when drawn.
        for (const int property : {int(QTextFormat::ImageName), int(QTextFormat::BackgroundImageUrl)}) {
            if (format.hasProperty(property))
                names << format.stringProperty(property);
        }
    }
    return names;
}

QString Refused(const ResourceNotes& doc)
{
    // Names asked for while reading come first, then the pictures the formats name.
    for (const QString& name : doc.asked + PicturesNamed(doc)) {
        if (!ProgramResource(name))
            return QStringLiteral("rich text naming \"%1\", not one of the program's resources").arg(name);
    }
    return QString();
}

// A text is read as a widget may read it: as markup, and as Markdown where
// the widget's text format says so (an image there is "![](name)").
QString RichTextRefused(const QString& text)
{
    // Read as HTML only when a '<' could start markup.
    if (text.contains(QLatin1Char('<'))) {
        ResourceNotes doc;
        doc.setHtml(text);
        const QString why = Refused(doc);
        if (!why.isNull())
            return why;
    }
#if QT_CONFIG(textmarkdownreader)
    // Only when Qt is built with its Markdown reader, and only when "](" could start a link or
    // image.
    if (text.contains(QLatin1String("]("))) {
        ResourceNotes doc;
        doc.setMarkdown(text);
        return Refused(doc);
    }
#endif
    return QString();
}

} // namespace

bool ProgramResource(const QString& name)
{
    // A leading ':' or "qrc:" in any case: ":/icons/a.png" and "QRC:/a.png" both count.
    return name.startsWith(QLatin1Char(':')) || name.startsWith(QLatin1String("qrc:"), Qt::CaseInsensitive);
}

QString FormResourceRefused(const QByteArray& form)
{
    QXmlStreamReader reader(form);
    struct Open {
        QString name;
        QString text;
    };
    // Each entry holds only the text directly inside its element; a child's text goes to the
    // child's own entry.
    std::vector<Open> open;
    QString property;   // innermost open property
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringRef name = reader.name();
            const QXmlStreamAttributes attributes = reader.attributes();
            if (name == QLatin1String("property"))
                property = attributes.value(QLatin1String("name")).toString();
            if (name == QLatin1String("iconset") && !attributes.value(QLatin1String("theme")).isEmpty() &&
                !PlainIconName(attributes.value(QLatin1String("theme"))))
                return QStringLiteral("a theme icon named \"%1\"").arg(attributes.value(QLatin1String("theme")));
            open.push_back(Open{name.toString(), QString()});
            continue;
        }
        if (token == QXmlStreamReader::Characters) {
            // Whitespace-only pieces, such as indentation between tags, are dropped; character
            // data sections arrive as Characters too.
            if (!open.empty() && !reader.isWhitespace())
                open.back().text += reader.text();
            continue;
        }
        if (token != QXmlStreamReader::EndElement || open.empty())
            continue;
        // Taken before the pop, so that open.back() below is the parent, such as the url element
        // around a string.
        const QString text = open.back().text;
        open.pop_back();
        const QStringRef name = reader.name();
        if (name == QLatin1String("property"))
            property.clear();
        if (text.isEmpty())
            continue;
        if (PictureElement(name) && !ProgramResource(text))
            return QStringLiteral("a picture \"%1\", not one of the program's resources").arg(text);
        // A url value is loaded where it is a browser's source.
        if (name == QLatin1String("string") && !open.empty() && open.back().name == QLatin1String("url") &&
            !WebAddress(text))
            return QStringLiteral("a url \"%1\", not one of the program's resources").arg(text);
        // Still the enclosing property's name here, since only a property's own end tag clears it.
        if (property == QLatin1String("styleSheet")) {
            const QString why = StyleSheetRefused(text);
            if (!why.isNull())
                return why;
        }
        // Every non-empty text, under any property, is also checked as rich text.
        const QString why = RichTextRefused(text);
        if (!why.isNull())
            return why;
    }
    return QString();
}

} // namespace AUILib
