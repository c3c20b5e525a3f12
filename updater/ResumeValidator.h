#pragma once
// What an answer says about the version of the file it carries, for a
// resume. Its ETag and Last-Modified fields are kept twice: exactly as they
// came (compared byte for byte, so that a change shows however ill-formed
// the field), and each again only when well formed (an entity tag in quotes
// of visible bytes, an HTTP date in one of its three forms), the only form
// that ever goes back out in a request.
#include <QByteArray>
#include <QString>

class QNetworkReply;
class QUrl;

struct ResumeValidator
{
    QByteArray etag;          // well formed, as sent, "W/" included; empty when not
    QByteArray lastModified;  // well formed, as sent; empty when not
    // The fields as received, whatever they hold.
    bool hasEtagField = false;
    bool hasDateField = false;
    QByteArray etagField;
    QByteArray dateField;

    static ResumeValidator of(const QNetworkReply& reply);
    static ResumeValidator fromFields(const QByteArray* etagField, const QByteArray* dateField);
    static bool wellFormedETag(const QByteArray& value);
    static bool wellFormedHttpDate(const QByteArray& value);

    bool weak() const { return etag.startsWith("W/"); }
    bool anyField() const { return hasEtagField || hasDateField; }
    // The strong validator of the answer, the one thing If-Range may carry:
    // a strong tag, or the date when there is no well-formed tag at all;
    // empty when only a weak tag names the version (If-Range may not carry
    // one, nor a date beside it) or nothing well formed does.
    QByteArray ifRange() const;
    // Why the body of this answer (a 206 to a resume) may not continue the
    // part that the answer `first` began; empty when it may. Two parts join
    // only under one strong validator, identical in both answers with every
    // validator field as it came; an answer without any validator field
    // continues one that had none either, by byte count alone. The text
    // quotes peer bytes only through the log's bounded, escaped form.
    QString refusalToJoin(const ResumeValidator& first) const;
};

// Scheme, host and port: the origin a validator came from, the only one it
// is sent back to.
QString originOf(const QUrl& url);
