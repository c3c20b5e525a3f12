#pragma once
// The one log line that tells why a transfer failed: where it went, what the
// host (and, when the relay heard it, the proxy) answered, what the network
// layer made of it, and how much of the body came against what was announced.
// A body without a length ("unknown") never reads as complete, however much
// of it arrived.
#include <QNetworkReply>
#include <QString>
#include <QUrl>

struct TransferFailure
{
    QUrl target;              // the real address (not the relay's)
    int status = 0;           // the host's HTTP status, 0 when none came
    int proxyStatus = -1;     // TransferRelay::proxyStatus(): >= 0 when `status` is the relay's stand-in
    // Messages of ours, each piece of peer text in them already in its
    // bounded, escaped form (LogText::peer()).
    QString relayFailure;     // TransferRelay::failure(): a proxy's refusal, a cut, a handshake
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    qint64 received = 0;      // body bytes of this answer that arrived
    qint64 expected = -1;     // the body's announced length, -1 unknown
    QString why;              // our own reason, when we ended it
};

// "<what> failed: host <host:port>, status <n|none>[ from the proxy][,
// relay: ...], Qt error <name>, body <r> of <n|unknown> bytes[, <why>]:
// <url>", one bounded line with what peers wrote escaped (LogText).
QString transferFailureLine(const QString& what, const TransferFailure& failure);

// The Content-Length an answer announced, -1 when it gave none (a chunked
// body, one that ends with the connection).
qint64 announcedBodyLength(const QNetworkReply& reply);
