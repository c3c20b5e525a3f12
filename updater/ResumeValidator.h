#pragma once
// What an answer says about the version of the file it carries, for a
// resume: its entity tag (weak or strong) and its Last-Modified date, each
// kept only when well formed (an entity tag in quotes of visible bytes, an
// HTTP date in one of its three forms), so that nothing a host wrote beyond
// that goes back out in a request or into the log.
#include <QByteArray>
#include <QString>

class QNetworkReply;
class QUrl;

struct ResumeValidator
{
    QByteArray etag;          // as sent, "W/" included; empty when none
    QByteArray lastModified;  // as sent; empty when none

    static ResumeValidator of(const QNetworkReply& reply);
    static bool wellFormedETag(const QByteArray& value);
    static bool wellFormedHttpDate(const QByteArray& value);

    bool weak() const { return etag.startsWith("W/"); }
    // What If-Range may carry: a strong tag, or the date when there is no tag
    // at all; empty when only a weak tag names the version (If-Range may not
    // carry one, nor a date beside it), and the resumed answer's tag is
    // compared instead.
    QByteArray ifRange() const;
    // Whether an answer with these validators carries the version `first`
    // named: tags compared weakly (without "W/"), a tag that appears or
    // disappears is another version, and without tags the dates must agree.
    bool sameVersionAs(const ResumeValidator& first) const;
    // For the log: the tag, else the date, else "none".
    QString describe() const;
};

// Scheme, host and port: the origin a validator came from, the only one it
// is sent back to.
QString originOf(const QUrl& url);
