#include "TransferFailureLine.h"

#include <QMetaEnum>

namespace {

QString errorName(QNetworkReply::NetworkError error)
{
    const char* name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
    return name ? QString::fromLatin1(name) : QString::number(int(error));
}

// A line of the log stays one line whatever a peer put in its texts.
QString oneLine(QString text)
{
    for (QChar& c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    return text;
}

} // namespace

QString transferFailureLine(const QString& what, const TransferFailure& f)
{
    QString host = f.target.host();
    if (f.target.port() >= 0)
        host += QLatin1Char(':') + QString::number(f.target.port());
    QString line = what + QStringLiteral(" failed: host ") + (host.isEmpty() ? QStringLiteral("none") : host);
    line += QStringLiteral(", status ") + (f.status > 0 ? QString::number(f.status) : QStringLiteral("none"));
    if (!f.relayFailure.isEmpty())
        line += QStringLiteral(", relay: ") + f.relayFailure;
    line += QStringLiteral(", Qt error ") + errorName(f.error);
    line += QStringLiteral(", body %1 of %2 bytes")
                .arg(f.received)
                .arg(f.expected >= 0 ? QString::number(f.expected) : QStringLiteral("unknown"));
    // A reason that only repeats the relay's (with the bytes already given)
    // is said once.
    if (!f.why.isEmpty() && (f.relayFailure.isEmpty() || !f.why.contains(f.relayFailure)))
        line += QStringLiteral(", ") + f.why;
    line += QStringLiteral(": ") + f.target.toString(QUrl::RemoveUserInfo);
    return oneLine(line);
}

qint64 announcedBodyLength(const QNetworkReply& reply)
{
    if (!reply.hasRawHeader("Content-Length"))
        return -1;
    bool ok = false;
    const qint64 length = reply.rawHeader("Content-Length").trimmed().toLongLong(&ok);
    return ok && length >= 0 ? length : -1;
}
