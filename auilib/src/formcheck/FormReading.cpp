#include "FormReading.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <vector>

namespace AUILib {

namespace {

// The reader compares names as QString::compare without case does: by
// case folding.
QString FoldedName(const QStringRef& name) { return name.toString().toCaseFolded(); }

void WriteAttributes(QXmlStreamWriter& writer, const QXmlStreamAttributes& attributes)
{
    // By local name, the last of a name counting, kept where the name first
    // stood.
    std::vector<std::pair<QString, QString>> kept;
    for (const QXmlStreamAttribute& attribute : attributes) {
        const QString name = attribute.name().toString();
        auto same = std::find_if(kept.begin(), kept.end(), [&](const auto& entry) { return entry.first == name; });
        if (same == kept.end())
            kept.emplace_back(name, attribute.value().toString());
        else
            same->second = attribute.value().toString();
    }
    for (const auto& entry : kept)
        writer.writeAttribute(entry.first, entry.second);
}

// A carriage return reaches the text only as a reference: written as it
// is, the next reader would take it for the end of a line, a line feed.
void WriteCharacters(QXmlStreamWriter& writer, const QStringRef& text)
{
    int from = 0;
    for (int at = text.indexOf(QLatin1Char('\r')); at >= 0; at = text.indexOf(QLatin1Char('\r'), from)) {
        if (at > from)
            writer.writeCharacters(text.mid(from, at - from).toString());
        writer.writeEntityReference(QStringLiteral("#13"));
        from = at + 1;
    }
    if (from < text.size())
        writer.writeCharacters(text.mid(from).toString());
}

// Writes back the tokens every rewrite of a form keeps as they are: the
// document's start and end, an element's end, text. Returns false for the
// others (an element's start among them), which are the caller's.
bool WriteKeptToken(QXmlStreamWriter& writer, const QXmlStreamReader& reader)
{
    switch (reader.tokenType()) {
    case QXmlStreamReader::StartDocument:
        writer.writeStartDocument();
        return true;
    case QXmlStreamReader::EndDocument:
        writer.writeEndDocument();
        return true;
    case QXmlStreamReader::EndElement:
        writer.writeEndElement();
        return true;
    case QXmlStreamReader::Characters:
        WriteCharacters(writer, reader.text());
        return true;
    default:
        return false;
    }
}

} // namespace

bool BlankText(const QString& text)
{
    for (const QChar c : text) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            return false;
    }
    return true;
}

QByteArray ReadFormAsBuilt(const QByteArray& form, QString* why)
{
    QString reason;
    QByteArray written;
    QXmlStreamReader reader(form);
    QXmlStreamWriter writer(&written);
    int open = 0;   // elements open inside and with <ui>
    bool done = false;
    // The text kept between two tags, written as one piece when the next
    // tag comes. Read again, one piece is one text of the reader's, and a
    // text of blanks alone, however spelt here (references, a character
    // data section), would be dropped then: it is dropped here already, so
    // that every rule reads the empty name the builder will read.
    QString run;
    auto writeRun = [&] {
        if (!BlankText(run))
            WriteCharacters(writer, QStringRef(&run));
        run.clear();
    };
    while (!done && !reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (open > 0 && (token == QXmlStreamReader::StartElement || token == QXmlStreamReader::EndElement))
            writeRun();
        switch (token) {
        case QXmlStreamReader::StartDocument: {
            const QStringRef encoding = reader.documentEncoding();
            if (!encoding.isEmpty() && encoding.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0) {
                reason = QStringLiteral("an encoding other than UTF-8");
                done = true;
            }
            break;
        }
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            reason = QStringLiteral("a document type declaration");
            done = true;
            break;
        case QXmlStreamReader::StartElement: {
            const QString name = FoldedName(reader.name());
            if (open == 0) {
                if (name != QLatin1String("ui"))
                    break;   // the reader looks on for <ui>, wherever it starts
                writer.writeStartDocument();
            }
            ++open;
            writer.writeStartElement(name);
            WriteAttributes(writer, reader.attributes());
            break;
        }
        case QXmlStreamReader::EndElement:
            if (open == 0)
                break;
            writer.writeEndElement();
            if (--open == 0) {
                writer.writeEndDocument();
                done = true;   // nothing after </ui> is read
            }
            break;
        case QXmlStreamReader::Characters:
            if (open > 0 && !reader.isWhitespace())
                run += reader.text();
            break;
        default:
            break;   // comments and processing instructions
        }
    }
    if (reason.isEmpty() && reader.hasError())
        reason = QStringLiteral("not well-formed XML: %1").arg(reader.errorString());
    else if (reason.isEmpty() && !done)
        reason = QStringLiteral("no <ui> element");
    if (!reason.isEmpty()) {
        if (why)
            *why = reason;
        return QByteArray();
    }
    return written;
}

QByteArray WithoutElements(const QByteArray& form, const std::vector<int>& starts)
{
    QByteArray written;
    QXmlStreamReader reader(form);
    QXmlStreamWriter writer(&written);
    int index = 0;      // of the next start element
    int skipping = 0;   // depth within an element left out
    auto next = starts.begin();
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
        if (token != QXmlStreamReader::StartElement) {
            WriteKeptToken(writer, reader);
            continue;
        }
        while (next != starts.end() && *next < index)
            ++next;
        if (next != starts.end() && *next == index++) {
            skipping = 1;
            continue;
        }
        writer.writeStartElement(reader.name().toString());
        writer.writeAttributes(reader.attributes());
    }
    return reader.hasError() ? form : written;
}

QByteArray WithTexts(const QByteArray& form, const std::map<int, QString>& texts)
{
    QByteArray written;
    QXmlStreamReader reader(form);
    QXmlStreamWriter writer(&written);
    int index = 0;        // of the next start element
    bool within = false;  // inside an element whose text is given
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const auto given = texts.find(index++);
            writer.writeStartElement(reader.name().toString());
            writer.writeAttributes(reader.attributes());
            within = given != texts.end();
            if (within)
                WriteCharacters(writer, QStringRef(&given->second));
            continue;
        }
        if (token == QXmlStreamReader::EndElement)
            within = false;
        else if (within && token == QXmlStreamReader::Characters)
            continue;   // the text given stands for it
        WriteKeptToken(writer, reader);
    }
    return reader.hasError() ? form : written;
}

QByteArray MarkedUntranslated(const QByteArray& form)
{
    QByteArray written;
    QXmlStreamReader reader(form);
    QXmlStreamWriter writer(&written);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement) {
            WriteKeptToken(writer, reader);
            continue;
        }
        const QString name = reader.name().toString();
        writer.writeStartElement(name);
        if (name != QLatin1String("string")) {
            writer.writeAttributes(reader.attributes());
            continue;
        }
        for (const QXmlStreamAttribute& attribute : reader.attributes()) {
            if (attribute.name() != QLatin1String("notr"))
                writer.writeAttribute(attribute);
        }
        writer.writeAttribute(QStringLiteral("notr"), QStringLiteral("true"));
    }
    return reader.hasError() ? QByteArray() : written;
}

} // namespace AUILib
