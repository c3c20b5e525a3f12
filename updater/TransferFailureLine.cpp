#include "TransferFailureLine.h"

#include "LogText.h"

#include <QMetaEnum>

namespace {

QString errorName(QNetworkReply::NetworkError error)
{
    const char* name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
    return name ? QString::fromLatin1(name) : QString::number(int(error));
}

} // namespace

QString transferFailureLine(const QString& what, const TransferFailure& f)
{
    QString host = f.target.host();
    if (f.target.port() >= 0)
        host += QLatin1Char(':') + QString::number(f.target.port());
    QString line = what + QStringLiteral(" failed: host ") + (host.isEmpty() ? QStringLiteral("none") : LogText::peer(host));
    // The relay's stand-in for a proxy's refusal is no status of anyone's:
    // the proxy's own is the one that tells.
    const int status = f.proxyStatus >= 0 ? f.proxyStatus : f.status;
    line += QStringLiteral(", status ") + (status > 0 ? QString::number(status) : QStringLiteral("none"));
    if (f.proxyStatus >= 0)
        line += QStringLiteral(" from the proxy");
    // The relay's account and our reason are messages of ours, whose peer
    // text was escaped where it was quoted: not a second time here.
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
    line += QStringLiteral(": ") + LogText::peer(f.target.toString(QUrl::RemoveUserInfo));
    return LogText::oneLine(line);
}

qint64 announcedBodyLength(const QNetworkReply& reply)
{
    if (!reply.hasRawHeader("Content-Length"))
        return -1;
    bool ok = false;
    const qint64 length = reply.rawHeader("Content-Length").trimmed().toLongLong(&ok);
    return ok && length >= 0 ? length : -1;
}
