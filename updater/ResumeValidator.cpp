#include "ResumeValidator.h"

#include "LogText.h"

#include <QNetworkReply>
#include <QRegularExpression>
#include <QUrl>

namespace {

// Far beyond the tags real servers give (hashes, sizes and times, a few
// dozen bytes).
const int kMostETag = 512;

} // namespace

bool ResumeValidator::wellFormedETag(const QByteArray& value)
{
    const QByteArray tag = value.startsWith("W/") ? value.mid(2) : value;
    if (tag.size() < 2 || value.size() > kMostETag || !tag.startsWith('"') || !tag.endsWith('"'))
        return false;
    for (int i = 1; i + 1 < tag.size(); ++i) {
        const uchar c = uchar(tag.at(i));
        if (c <= 0x20 || c == '"' || c == 0x7f)
            return false;
    }
    return true;
}

bool ResumeValidator::wellFormedHttpDate(const QByteArray& value)
{
    static const QRegularExpression forms(QStringLiteral(
        "^(?:"
        "(?:Mon|Tue|Wed|Thu|Fri|Sat|Sun), [0-3][0-9] (?:Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-9]{4} "
        "[0-2][0-9]:[0-5][0-9]:[0-6][0-9] GMT"
        "|(?:Monday|Tuesday|Wednesday|Thursday|Friday|Saturday|Sunday), [0-3][0-9]-"
        "(?:Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)-[0-9]{2} [0-2][0-9]:[0-5][0-9]:[0-6][0-9] GMT"
        "|(?:Mon|Tue|Wed|Thu|Fri|Sat|Sun) (?:Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 1-3][0-9] "
        "[0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}"
        ")$"));
    return value.size() <= 40 && forms.match(QString::fromLatin1(value)).hasMatch();
}

ResumeValidator ResumeValidator::of(const QNetworkReply& reply)
{
    const QByteArray etag = reply.rawHeader("ETag");
    const QByteArray date = reply.rawHeader("Last-Modified");
    return fromFields(reply.hasRawHeader("ETag") ? &etag : nullptr,
                      reply.hasRawHeader("Last-Modified") ? &date : nullptr);
}

ResumeValidator ResumeValidator::fromFields(const QByteArray* etagField, const QByteArray* dateField)
{
    ResumeValidator v;
    if (etagField) {
        v.hasEtagField = true;
        v.etagField = *etagField;
        if (wellFormedETag(etagField->trimmed()))
            v.etag = etagField->trimmed();
    }
    if (dateField) {
        v.hasDateField = true;
        v.dateField = *dateField;
        if (wellFormedHttpDate(dateField->trimmed()))
            v.lastModified = dateField->trimmed();
    }
    return v;
}

QByteArray ResumeValidator::ifRange() const
{
    if (!etag.isEmpty())
        return weak() ? QByteArray() : etag;
    return lastModified;
}

namespace {

QString fieldText(bool present, const QByteArray& value)
{
    return present ? QStringLiteral("[") + LogText::peer(value) + QStringLiteral("]") : QStringLiteral("none");
}

} // namespace

QString ResumeValidator::refusalToJoin(const ResumeValidator& first) const
{
    // Nothing named the version either time: the rest is joined by its byte
    // count, as a resume always was.
    if (!first.anyField() && !anyField())
        return QString();
    // Any change of a field, well formed or not, strong or weak: another
    // version, or a host that cannot say which one it sends.
    if (hasEtagField != first.hasEtagField || etagField != first.etagField)
        return QStringLiteral("ETag was ") + fieldText(first.hasEtagField, first.etagField)
             + QStringLiteral(", now ") + fieldText(hasEtagField, etagField);
    if (hasDateField != first.hasDateField || dateField != first.dateField)
        return QStringLiteral("Last-Modified was ") + fieldText(first.hasDateField, first.dateField)
             + QStringLiteral(", now ") + fieldText(hasDateField, dateField);
    // Unchanged, but only a strong validator says that the bytes are the
    // same: a weak tag allows another body, an ill-formed field says nothing.
    if (ifRange().isEmpty()) {
        if (!etag.isEmpty())
            return QStringLiteral("ETag ") + fieldText(true, etagField) + QStringLiteral(" is weak");
        if (hasEtagField)
            return QStringLiteral("ETag ") + fieldText(true, etagField) + QStringLiteral(" is not well formed");
        return QStringLiteral("Last-Modified ") + fieldText(true, dateField) + QStringLiteral(" is not well formed");
    }
    return QString();
}

QString originOf(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    const int port = url.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
    return scheme + QStringLiteral("://") + url.host(QUrl::FullyEncoded).toLower() + QLatin1Char(':')
         + QString::number(port);
}
