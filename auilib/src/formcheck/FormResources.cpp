#include "FormResources.h"

#include "FormEnumProps.h"
#include "FormReading.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QRegularExpression>
#include <QTextDocument>
#include <QtGui/qtguiglobal.h>
#include <QTextFormat>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <iterator>
#include <vector>

namespace AUILib {

namespace {

// Within the resources, naming none: an icon of it is empty, not null.
const char* const kNoPicture = ":/auilib/forms/no-picture";

// An icon, whose own text names a picture, or one of its states.
bool IconElement(const QStringRef& name)
{
    static const char* const kIcons[] = {"iconset",   "normaloff", "normalon",    "disabledoff", "disabledon",
                                         "activeoff", "activeon",  "selectedoff", "selectedon"};
    for (const char* icon : kIcons) {
        if (name == QLatin1String(icon))
            return true;
    }
    return false;
}

bool PictureElement(const QStringRef& name) { return name == QLatin1String("pixmap") || IconElement(name); }

// An icon's states in the order Qt's builder adds their pictures: the first
// picture added picks the engine that reads them all.
const struct {
    const char* name;
    QIcon::Mode mode;
    QIcon::State state;
} kIconStates[] = {
    {"normaloff", QIcon::Normal, QIcon::Off},     {"normalon", QIcon::Normal, QIcon::On},
    {"disabledoff", QIcon::Disabled, QIcon::Off}, {"disabledon", QIcon::Disabled, QIcon::On},
    {"activeoff", QIcon::Active, QIcon::Off},     {"activeon", QIcon::Active, QIcon::On},
    {"selectedoff", QIcon::Selected, QIcon::Off}, {"selectedon", QIcon::Selected, QIcon::On},
};

// An icon as the form gives it, none of its pictures found.
struct MissingIcon {
    QString theme;
    QString ownText;
    std::vector<std::pair<QString, QString>> states;   // each state given: its element and its name
};

// Whether Qt's builder makes a null icon of one whose pictures are all
// missing. A theme Qt has gives the theme's icon; else the pictures are added
// as the builder adds them (the states, or without any the icon's own text),
// and the engine the first one picks says: Qt's SVG engine holds nothing of
// an SVG picture it cannot read and is null, the picture engine is never
// null. Only names within the resources are added, none of which exists; a
// name the builder would look up outside them (an empty one, the editor's
// ".") stands as a name within them that has no picture suffix either, so
// nothing outside the resources is read here.
bool NullAsBuilt(const MissingIcon& icon)
{
    if (!icon.theme.isEmpty() && QIcon::hasThemeIcon(icon.theme))
        return false;
    QIcon built;
    auto add = [&](const QString& name, QIcon::Mode mode, QIcon::State state) {
        built.addFile(WithinResources(name) ? QDir::cleanPath(name) : QLatin1String(kNoPicture), QSize(), mode,
                      state);
    };
    if (icon.states.empty())
        add(icon.ownText, QIcon::Normal, QIcon::Off);
    for (const auto& state : kIconStates) {
        for (const auto& given : icon.states) {
            if (given.first == QLatin1String(state.name))
                add(given.second, state.mode, state.state);
        }
    }
    return built.isNull();
}

// The form editor writes "." for each state of a theme icon and for the
// icon's own text. The builder takes it, as every name that cleans to it
// ("./", "a/.."), as the working folder itself, and then looks for that
// folder's name with each picture suffix it knows beside it, or inside it
// for "./": the road of an empty name, leading to nothing of the program's.
// Blanks around it are the editor's "." padded by hand; Qt would read a file
// of that padded name in the working folder, no more the program's.
bool WorkingFolderName(const QString& name)
{
    return QDir::cleanPath(name.trimmed()) == QLatin1String(".");
}

// A theme icon name is looked up as a file name below the icon folders.
bool PlainIconName(const QStringRef& name)
{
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
    if (sheet.contains(QLatin1Char('\\')))
        return QStringLiteral("a style sheet with a backslash");
    if (sheet.contains(QLatin1String("@import"), Qt::CaseInsensitive))
        return QStringLiteral("a style sheet that imports another");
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
    QVariant loadResource(int, const QUrl& name) override
    {
        asked << name.toString();
        return QVariant();
    }
};

// The values of the format properties of doc named.
QStringList FormatValues(const QTextDocument& doc, std::initializer_list<int> properties)
{
    QStringList values;
    for (const QTextFormat& format : doc.allFormats()) {
        for (const int property : properties) {
            if (format.hasProperty(property))
                values << format.stringProperty(property);
        }
    }
    return values;
}

QString Refused(const ResourceNotes& doc)
{
    // Images are read when the text is laid out, style sheets while it is
    // read.
    for (const QString& name :
         doc.asked + FormatValues(doc, {QTextFormat::ImageName, QTextFormat::BackgroundImageUrl})) {
        if (!ProgramResource(name))
            return QStringLiteral("rich text naming \"%1\", not one of the program's resources").arg(name);
    }
    for (const QString& link : FormatValues(doc, {QTextFormat::AnchorHref})) {
        if (!OpenableLink(link))
            return QStringLiteral("a link to \"%1\", not a web address").arg(link);
    }
    return QString();
}

// A text is read as each widget may read it: as markup when it holds a tag,
// and as Markdown where the widget reads Markdown. The markup of every text
// has been measured by then (FormLimits.h); Markdown is bounded here, by the
// length of all of it in the form, before it is read: Qt's Markdown reader
// and a label laying it out slow down with the square of the spans in a
// text (a thousand code spans in 4 KB took a label five seconds).
QString RichTextRefused(const QString& text, bool markdown, int* markdownLength)
{
    if (text.contains(QLatin1Char('<'))) {
        ResourceNotes doc;
        doc.setHtml(text);
        const QString why = Refused(doc);
        if (!why.isNull())
            return why;
    }
    if (!markdown)
        return QString();
    *markdownLength += text.size();
    if (*markdownLength > kMaxMarkdownText)
        return QStringLiteral("more than %1 characters of Markdown").arg(kMaxMarkdownText);
#if QT_CONFIG(textmarkdownreader)
    ResourceNotes doc;
    doc.setMarkdown(text);
    return Refused(doc);
#else
    return QString();
#endif
}

bool Named(const QStringRef& name, const char* expected)
{
    return name.compare(QLatin1String(expected), Qt::CaseInsensitive) == 0;
}

// Whether a text format, as the form gives it, is one that is not Markdown.
// Qt's builder looks the key up with case, without its scope, whatever it
// was (EnumKeyAsBuilt): "Qt::MarkdownText", "MarkdownText" and any other
// scope of it are Markdown, and any other key, in whatever letter case, is
// no key and sets a format no widget reads as Markdown (blanks around a key
// are taken off here, which at worst reads a text as Markdown that is not). A joined set is taken as Markdown whatever it holds. A number
// (the format given as a number of any kind) is the format of that value:
// only those of plain text, rich text and automatic are not Markdown.
bool NotMarkdown(const QString& format)
{
    const QString given = format.trimmed();
    bool number = false;
    const double value = given.toDouble(&number);
    if (number)
        return value == 0 || value == 1 || value == 2;
    return !given.contains(QLatin1Char('|')) && EnumKeyAsBuilt(given) != QLatin1String("MarkdownText");
}

// For each widget element of form, in the order they start: whether it may
// read its texts as Markdown, that is, whether it is given the Markdown
// format. A label reads its text
// again when its format changes, so where the format stands does not count.
std::vector<bool> MarkdownWidgets(const QByteArray& form)
{
    std::vector<bool> markdown;
    std::vector<int> open;   // per open element: its widget's index, or -1
    int formatOf = -1;       // the widget whose text format is open
    std::size_t formatDepth = 0;
    QString format;
    QXmlStreamReader reader(form);
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::Characters && formatOf >= 0) {
            format += reader.text();
        } else if (token == QXmlStreamReader::EndElement && !open.empty()) {
            open.pop_back();
            if (formatOf >= 0 && open.size() < formatDepth) {
                if (!NotMarkdown(format))
                    markdown[static_cast<std::size_t>(formatOf)] = true;
                formatOf = -1;
            }
        } else if (token == QXmlStreamReader::StartElement) {
            const QStringRef name = reader.name();
            if (formatOf < 0 && name == QLatin1String("property") && !open.empty() && open.back() >= 0 &&
                Named(reader.attributes().value(QLatin1String("name")), "textFormat")) {
                formatOf = open.back();
                format.clear();
                formatDepth = open.size() + 1;
            }
            const bool widget = name == QLatin1String("widget");
            open.push_back(widget ? static_cast<int>(markdown.size()) : -1);
            if (widget)
                markdown.push_back(false);
        }
    }
    return markdown;
}

} // namespace

bool OpenableLink(const QString& link)
{
    const QUrl url(link);   // as the desktop's opener is given it
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool ProgramResource(const QString& name)
{
    // Only a leading ':' keeps the builder and the rich-text reader inside
    // the resources: "qrc:" is a folder of the working folder to the
    // builder, and a file path to the rich-text reader once the resource is
    // not found. Qt cleans the name before it looks it up, and a cleaned
    // ":/../x" is "../x", a file again.
    if (!name.startsWith(QLatin1Char(':')))
        return false;
    const QString cleaned = QDir::cleanPath(name);
    return cleaned.startsWith(QLatin1String(":/")) && QFileInfo(cleaned).isFile();
}

bool WithinResources(const QString& name)
{
    return name.startsWith(QLatin1Char(':')) && QDir::cleanPath(name).startsWith(QLatin1String(":/"));
}

QByteArray DropMissingPictures(const QByteArray& form, QStringList* dropped)
{
    // First the plan, by the index of each start element: which elements go
    // with all inside them (a property or attribute whose picture goes, a
    // state of an icon naming nothing), and which icons lose their own text
    // while their states stay. The plan needs the whole of a property read,
    // the writing its start: two passes.
    std::vector<bool> skipped;
    std::vector<bool> textless;
    std::vector<bool> emptied;   // icons left with no picture of their own
    {
        QXmlStreamReader reader(form);
        std::vector<int> owners;   // open properties and attributes: their indices
        struct Icon {
            int index;
            int states = 0;       // states kept
            MissingIcon missing;  // its theme and every state given
        };
        std::vector<Icon> icons;   // open icons
        struct Open {
            int index;
            QString text;
        };
        std::vector<Open> open;
        // The editor's "." is no missing picture: it stands beside every
        // theme icon it writes, and is left out of the log.
        auto drop = [&](const QString& name, bool editorsDot) {
            if (dropped && !editorsDot)
                dropped->append(name);
        };
        auto dropOwner = [&] {
            if (!owners.empty())
                skipped[static_cast<std::size_t>(owners.back())] = true;
        };
        while (!reader.atEnd()) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            if (token == QXmlStreamReader::StartElement) {
                const int index = static_cast<int>(skipped.size());
                skipped.push_back(false);
                textless.push_back(false);
                emptied.push_back(false);
                open.push_back(Open{index, QString()});
                const QStringRef name = reader.name();
                if (name == QLatin1String("property") || name == QLatin1String("attribute"))
                    owners.push_back(index);
                else if (name == QLatin1String("iconset"))
                    icons.push_back(Icon{index, 0, {reader.attributes().value(QLatin1String("theme")).toString(),
                                                    QString(), {}}});
            } else if (token == QXmlStreamReader::Characters) {
                if (!open.empty())
                    open.back().text += reader.text();
            } else if (token == QXmlStreamReader::EndElement && !open.empty()) {
                const int index = open.back().index;
                const QString text = open.back().text;
                open.pop_back();
                const QStringRef name = reader.name();
                // Qt looks an empty name up as the working folder, and then
                // that name with every picture suffix it knows: nothing of
                // the program's. A name of blanks alone is empty to it, and
                // so is the form editor's "." in an icon. A name within the
                // resources naming none of them shows nothing.
                const bool editorsDot = IconElement(name) && WorkingFolderName(text);
                const bool missing =
                    editorsDot || BlankText(text) || (!ProgramResource(text) && WithinResources(text));
                if (name == QLatin1String("property") || name == QLatin1String("attribute")) {
                    owners.pop_back();
                } else if (name == QLatin1String("pixmap")) {
                    if (missing) {
                        dropOwner();
                        drop(text, editorsDot);
                    }
                } else if (name == QLatin1String("iconset")) {
                    const Icon icon = icons.back();
                    icons.pop_back();
                    // With states Qt reads only them; without, the icon's
                    // own text. With none of either left, Qt's icon is the
                    // theme's, when the theme has it, or one with no
                    // picture: null where the pictures went to Qt's SVG
                    // engine, so that a button shows its text in its place,
                    // else empty, taking an icon's room in its widget. A
                    // null one goes with its property, as a widget's icon is
                    // null without one; an empty one stays, its theme's name
                    // with it, given a state that names nothing within the
                    // resources in place of what went (Qt would read the
                    // empty name).
                    if (icon.states > 0) {
                        if (!BlankText(text) && missing) {
                            textless[static_cast<std::size_t>(index)] = true;
                            drop(text, editorsDot);
                        }
                    } else if (missing) {
                        drop(text, editorsDot);
                        MissingIcon given = icon.missing;
                        given.ownText = text;
                        if (NullAsBuilt(given)) {
                            dropOwner();
                        } else {
                            textless[static_cast<std::size_t>(index)] = true;
                            emptied[static_cast<std::size_t>(index)] = true;
                        }
                    }
                } else if (PictureElement(name)) {
                    if (!icons.empty() && name != QLatin1String("pixmap"))
                        icons.back().missing.states.emplace_back(name.toString(), text);
                    if (missing) {
                        skipped[static_cast<std::size_t>(index)] = true;
                        drop(text, editorsDot);
                    } else if (!icons.empty()) {
                        ++icons.back().states;
                    }
                }
            }
        }
        if (reader.hasError())
            return form;
    }
    // A form that names no missing picture goes on exactly as it was checked.
    if (std::find(skipped.begin(), skipped.end(), true) == skipped.end() &&
        std::find(textless.begin(), textless.end(), true) == textless.end())
        return form;

    QByteArray written;
    QXmlStreamReader reader(form);
    QXmlStreamWriter writer(&written);
    QString text;            // of the innermost open element, written at its end
    int index = 0;           // of the next start element
    int skipping = 0;        // depth within an element skipped
    std::vector<int> open;   // indices of the open elements written
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (skipping > 0) {
            if (token == QXmlStreamReader::StartElement) {
                ++index;
                ++skipping;
            } else if (token == QXmlStreamReader::EndElement) {
                --skipping;
            }
            continue;
        }
        switch (token) {
        case QXmlStreamReader::StartDocument:
            writer.writeStartDocument();
            break;
        case QXmlStreamReader::EndDocument:
            writer.writeEndDocument();
            break;
        case QXmlStreamReader::StartElement:
            if (skipped[static_cast<std::size_t>(index++)]) {
                skipping = 1;
                break;
            }
            if (!text.isEmpty() && (open.empty() || !textless[static_cast<std::size_t>(open.back())]))
                writer.writeCharacters(text);
            text.clear();
            open.push_back(index - 1);
            writer.writeStartElement(reader.name().toString());
            writer.writeAttributes(reader.attributes());
            break;
        case QXmlStreamReader::Characters:
            text += reader.text();
            break;
        case QXmlStreamReader::EndElement:
            if (textless[static_cast<std::size_t>(open.back())])
                text.clear();
            if (emptied[static_cast<std::size_t>(open.back())])
                writer.writeTextElement(QStringLiteral("normaloff"), QLatin1String(kNoPicture));
            open.pop_back();
            // A carriage return reaches the text only as a reference, as
            // the form was written back (FormReading.h).
            for (int from = 0; from < text.size();) {
                int at = text.indexOf(QLatin1Char('\r'), from);
                if (at < 0)
                    at = text.size();
                if (at > from)
                    writer.writeCharacters(text.mid(from, at - from));
                if (at < text.size())
                    writer.writeEntityReference(QStringLiteral("#13"));
                from = at + 1;
            }
            text.clear();
            writer.writeEndElement();
            break;
        default:
            break;
        }
    }
    return reader.hasError() ? form : written;
}

QString FormResourceRefused(const QByteArray& form)
{
    const std::vector<bool> markdownWidgets = MarkdownWidgets(form);
    int markdownLength = 0;   // of the Markdown read so far
    int widgets = 0;          // widget elements begun
    QXmlStreamReader reader(form);
    struct Open {
        QString name;
        QString text;
        int widget;   // a widget's index, or -1
    };
    std::vector<Open> open;
    QString property;        // innermost open property
    bool markdown = false;   // whether its texts may be read as Markdown
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringRef name = reader.name();
            const QXmlStreamAttributes attributes = reader.attributes();
            if (name == QLatin1String("property")) {
                property = attributes.value(QLatin1String("name")).toString();
                // A text edit's markdown, or any text of a widget that reads
                // Markdown.
                const bool ofWidget = !open.empty() && open.back().widget >= 0;
                markdown = ofWidget && (Named(QStringRef(&property), "markdown") ||
                                        markdownWidgets[static_cast<std::size_t>(open.back().widget)]);
            }
            if (name == QLatin1String("iconset") && !attributes.value(QLatin1String("theme")).isEmpty() &&
                !PlainIconName(attributes.value(QLatin1String("theme"))))
                return QStringLiteral("a theme icon named \"%1\"").arg(attributes.value(QLatin1String("theme")));
            const bool widget = name == QLatin1String("widget") &&
                                static_cast<std::size_t>(widgets) < markdownWidgets.size();
            open.push_back(Open{name.toString(), QString(), widget ? widgets++ : -1});
            continue;
        }
        if (token == QXmlStreamReader::Characters) {
            if (!open.empty() && !reader.isWhitespace())
                open.back().text += reader.text();
            continue;
        }
        if (token != QXmlStreamReader::EndElement || open.empty())
            continue;
        const QString text = open.back().text;
        open.pop_back();
        const QStringRef name = reader.name();
        const bool inMarkdown = markdown;
        if (name == QLatin1String("property")) {
            property.clear();
            markdown = false;
        }
        if (BlankText(text))
            continue;   // an empty name, as the builder reads it
        // The form editor's "." in an icon goes with the empty names before
        // the builder sees it (DropMissingPictures).
        if (IconElement(name) && WorkingFolderName(text))
            continue;
        // A picture within the resources that names none is dropped before
        // the builder sees it (DropMissingPictures).
        if (PictureElement(name) && !ProgramResource(text) && !WithinResources(text))
            return QStringLiteral("a picture \"%1\", not one of the program's resources").arg(text);
        // A url value is loaded where it is a browser's source.
        if (name == QLatin1String("string") && !open.empty() && open.back().name == QLatin1String("url") &&
            !WebAddress(text))
            return QStringLiteral("a url \"%1\", not one of the program's resources").arg(text);
        if (property == QLatin1String("styleSheet")) {
            const QString why = StyleSheetRefused(text);
            if (!why.isNull())
                return why;
        }
        const QString why = RichTextRefused(text, inMarkdown, &markdownLength);
        if (!why.isNull())
            return why;
    }
    return QString();
}

} // namespace AUILib
