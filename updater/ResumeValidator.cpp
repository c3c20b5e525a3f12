#include "ResumeValidator.h"

#include "LogText.h"

#include <QNetworkReply>
#include <QRegularExpression>
#include <QUrl>

namespace {

// Far beyond the tags real servers give (hashes, sizes and times, a few
// dozen bytes).
const int kMostETag = 512;

QByteArray opaque(const QByteArray& etag)
{
    return etag.startsWith("W/") ? etag.mid(2) : etag;
}

} // namespace

bool ResumeValidator::wellFormedETag(const QByteArray& value)
{
    const QByteArray tag = opaque(value);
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
    ResumeValidator v;
    const QByteArray etag = reply.rawHeader("ETag").trimmed();
    if (wellFormedETag(etag))
        v.etag = etag;
    const QByteArray date = reply.rawHeader("Last-Modified").trimmed();
    if (wellFormedHttpDate(date))
        v.lastModified = date;
    return v;
}

QByteArray ResumeValidator::ifRange() const
{
    if (!etag.isEmpty())
        return weak() ? QByteArray() : etag;
    return lastModified;
}

bool ResumeValidator::sameVersionAs(const ResumeValidator& first) const
{
    if (!etag.isEmpty() || !first.etag.isEmpty())
        return opaque(etag) == opaque(first.etag);
    return lastModified == first.lastModified;
}

QString ResumeValidator::describe() const
{
    if (!etag.isEmpty())
        return LogText::peer(etag);
    if (!lastModified.isEmpty())
        return LogText::peer(lastModified);
    return QStringLiteral("none");
}

QString originOf(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    const int port = url.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
    return scheme + QStringLiteral("://") + url.host(QUrl::FullyEncoded).toLower() + QLatin1Char(':')
         + QString::number(port);
}
