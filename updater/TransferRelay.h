#pragma once
// The loopback relay under one network manager, in a thread of its own: the
// manager sends each request to a port of the relay on 127.0.0.1 that stands
// for the request's host (naming the host in its Host header and, for https,
// as the name the certificate must carry), and the relay carries the
// connection to that host, counting every byte of the answer where it
// arrives. Qt's HTTP layer holds back every signal of a 401 or 407 answer
// (it keeps the body for a resend with credentials) until that body has
// ended, however long it goes on; no bound counted on the reply's signals
// ever sees such a body. Here the bytes are counted before the HTTP layer
// reads them, plain or encrypted alike.
//
// The connections of a transfer are cut (and later ones refused until the
// next transfer begins) when
// - the bytes that arrived pass the transfer's bound, with room for the heads
//   of the answer and its redirects and for TLS framing (Cut::PastBound), or
// - they run ahead of what the consumer has read by more than the layers in
//   between can hold: the HTTP layer keeps the answer to itself
//   (Cut::Withheld).
//
// The relay's own connection to a host goes through the proxy that the
// application's settings (the system's, when it follows those) choose for
// that address: none, a SOCKS5 proxy, or an HTTP proxy through CONNECT, which
// a plain-HTTP address then needs as well. The manager itself must use no
// proxy. Redirects are the consumer's to follow (redirectFrom()), so that
// each hop goes through the relay too.
#include <QString>
#include <QtGlobal>
#include <memory>

class QNetworkReply;
class QNetworkRequest;
class QThread;
class QUrl;

namespace relay {
struct Shared;
class Worker;
} // namespace relay

class TransferRelay
{
public:
    enum class Cut { None, PastBound, Withheld };

    TransferRelay();
    ~TransferRelay();
    TransferRelay(const TransferRelay&) = delete;
    TransferRelay& operator=(const TransferRelay&) = delete;

    // A new transfer: the counts start over and connections are admitted
    // again. `bound` <= 0: no bound on the answer (the window still holds).
    void beginTransfer(qint64 bound);
    // The request for `target` through the relay (redirects not followed).
    // An address that is not http or https is asked for as it is.
    QNetworkRequest requestFor(const QUrl& target);
    // The consumer has read `bytes` more of the answer from the reply.
    void consumed(qint64 bytes);
    // Whether (and why) the current transfer was cut.
    Cut cut() const;
    // Answer bytes that arrived for the current transfer.
    qint64 arrived() const;

    // The most the relay lets arrive for a transfer with this bound (> 0).
    static qint64 ceilingFor(qint64 bound);
    // True when `reply`, an answer for `from`, redirects (301, 302, 303,
    // 307, 308 with a Location); `next` is where to, `allowed` false for an
    // address that is not http or https or that leaves https for http.
    static bool redirectFrom(const QUrl& from, const QNetworkReply& reply, QUrl* next, bool* allowed);

private:
    std::shared_ptr<relay::Shared> m_shared;
    QThread* m_thread = nullptr;
    relay::Worker* m_worker = nullptr;
};
