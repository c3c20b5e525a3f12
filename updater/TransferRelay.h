#pragma once
// The loopback relay under one network manager, in a thread of its own: the
// manager sends each request in plain HTTP to a port of the relay on
// 127.0.0.1 that stands for the request's scheme, host and port (naming the
// host in its Host header), and the relay carries it to that host, over TLS
// for an https address (the default SSL configuration, the certificate
// checked against the host's name, no error ever ignored). It reads every
// answer as the HTTP layer will (AnswerScanner): a head goes on only whole
// and within its bound, and the body is counted exactly where it arrives.
//
// Why here: Qt 5's HTTP layer reads a head byte by byte until it ends and
// copies it on the GUI thread at a cost that grows with the square of its
// fields, and it keeps a 401 or 407 answer to itself (for a resend with
// credentials) until its body has ended, however long it goes on; nothing
// counted on the reply's signals ever sees those.
//
// The connections of a transfer are cut (and later ones refused until the
// next transfer begins) when
// - the bodies that went on pass the transfer's bound and a margin for the
//   pages of redirects and errors (Cut::PastBound), or
// - the body of a 401 or 407 passes kHeldBodyAllowance (Cut::HeldBack), or
// - an answer is refused: a head past its bound, a framing that cannot be
//   read as the HTTP layer reads it (Cut::Refused), or
// - a host closes its connection inside a chunked body, or closes an https
//   connection without its TLS close_notify inside a body that ends with the
//   connection (Cut::Truncated). Either body goes on to the manager ending
//   with the relay's connection to it (see UnchunkedHead), so the manager
//   itself takes a cut one for whole: cut() is the only account of it. The
//   host's close_notify ends its side at once, whether or not its TCP
//   connection closes with it.
//
// Bytes a host sends on a connection that owes no answer (an idle host's
// "408" before it closes) end that connection alone and count for nothing.
//
// A request head of more than 64 KiB (a huge address) is not sent on: the
// transfer fails with that reason.
//
// A relay port takes only connections made by this process (the others are
// closed unread, before any host is reached), at most kLinksPerPort at once
// per port, which is what the manager opens per host, and kLinks in all.
//
// The relay's connection to a host goes through the proxy that the
// application's settings choose for that address: none, a SOCKS5 proxy, or
// an HTTP proxy. Through a SOCKS5 proxy the relay makes the connection by
// its own handshake (Socks5Tunnel) and goes on as on a direct one; Qt's SOCKS
// engine, which keeps a buffer of its own beyond the socket's bound and can
// leave the last bytes of a body unreported, carries nothing. Through an
// HTTP proxy, https goes through a CONNECT the
// relay sends itself (ProxyTunnel) and a plain-HTTP address is asked for as
// an ordinary proxied request (ProxyGate); on both roads the proxy's own
// answers are read under the bounds of every answer, its challenges are
// answered alike (ProxyAuth: Basic and Digest, credentials as UTF-8, never
// before a challenge), and a refusal is answered to the manager by the relay
// (a 407, or a 502 for any other), so that the network layer does not try
// again; credentials the proxy refused are not sent again in the transfer.
// The manager itself must use no proxy (serve() sees to that). Redirects are the consumer's to follow (redirectFrom()), so
// that each hop goes through the relay too.
#include <QString>
#include <QtGlobal>
#include <memory>

class QNetworkAccessManager;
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
    enum class Cut { None, PastBound, HeldBack, Refused, Truncated };

    // The body of a 401 or 407 is held by the HTTP layer until it ends: an
    // error page of this size is far larger than any server's, and ends
    // within milliseconds over any link, so an endless one is cut at once.
    static constexpr qint64 kHeldBodyAllowance = 1024 * 1024;
    // Room past the bound for the bodies of redirects and error pages.
    static constexpr qint64 kBoundMargin = 1024 * 1024;
    static constexpr int kLinksPerPort = 6;
    static constexpr int kLinks = 16;

    TransferRelay();
    ~TransferRelay();
    TransferRelay(const TransferRelay&) = delete;
    TransferRelay& operator=(const TransferRelay&) = delete;

    // Makes `manager` send through this relay: no proxy of its own, and a
    // cookie jar that files cookies under the real addresses. The relay must
    // outlive the manager's requests; the jar may outlive the relay.
    void serve(QNetworkAccessManager& manager);
    // A new transfer: the counts start over and connections are admitted
    // again. `bound` <= 0: no bound on the bodies (the 401/407 allowance
    // still holds).
    void beginTransfer(qint64 bound);
    // The request for `target` through the relay (redirects not followed).
    // An address that is not http or https is asked for as it is.
    QNetworkRequest requestFor(const QUrl& target);
    // The real address behind an address of this relay (the same address
    // when it is none of the relay's).
    QUrl realUrl(const QUrl& via) const;
    // Whether (and why) the current transfer was cut.
    Cut cut() const;
    // Body bytes the relay let through to the manager in this transfer.
    qint64 bodyLetIn() const;
    // A host closed its connection in this transfer before the end of a body
    // that its framing (a length, chunks) marks: that answer is cut, even
    // where the network layer reports it whole.
    bool bodyCutByHost() const;
    // What went wrong on the way in this transfer (an answer refused, a TLS
    // handshake that failed, a host not reached); empty when nothing did.
    QString failure() const;
    // When the relay answered the manager in a proxy's stead (its 407, or a
    // 502 for any other refusal) in this transfer: the proxy's own status,
    // 0 when it gave none; -1 otherwise.
    int proxyStatus() const;
    // Connections refused since the relay began (not this process's, or
    // past the caps).
    int refusedConnections() const;
    // What a proxy has left unanswered of the handshake of a connection of
    // this relay's now ("the SOCKS5 proxy h:p has not answered its
    // greeting"), empty when no handshake waits: said when a transfer that
    // had no answer is ended.
    QString unansweredHandshake() const;

    // True when `reply`, an answer for `from`, redirects (301, 302, 303,
    // 307, 308 with a Location); `next` is where to, `allowed` false for an
    // address that is not http or https or that leaves https for http.
    static bool redirectFrom(const QUrl& from, const QNetworkReply& reply, QUrl* next, bool* allowed);

private:
    std::shared_ptr<relay::Shared> m_shared;
    QThread* m_thread = nullptr;
    relay::Worker* m_worker = nullptr;
};
