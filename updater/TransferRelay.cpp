#include "TransferRelay.h"

#include "AnswerScanner.h"
#include "CUP_Log.h"
#include "LogText.h"
#include "OwnConnection.h"
#include "ProxyGate.h"
#include "ProxyTunnel.h"
#include "Socks5Tunnel.h"
#include "RelayCookieJar.h"
#include "SaturatingSum.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkProxyQuery>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QSet>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>
#include <atomic>

namespace relay {

namespace {

const qint64 kChunk = 256 * 1024;       // a socket's read buffer
// Asked of a socket at a time: more than its read buffer holds, so that the
// read always reaches the socket itself, which only then listens for more
// (a read served from a full buffer alone leaves it deaf).
const qint64 kRead = 2 * kChunk;
const qint64 kHighWater = 1024 * 1024;  // queued toward a side before the other is read no more
const qint64 kDirectWrite = 16 * 1024;  // slices this large go on as they are, smaller ones gathered
const int kRequestHead = 64 * 1024;     // the manager's own request heads are far smaller

} // namespace

struct Target
{
    QString scheme;
    QString host;
    quint16 port = 0;
    bool https() const { return scheme == QLatin1String("https"); }
};

struct Shared
{
    std::atomic<qint64> bound{0};
    std::atomic<qint64> bodies{0};   // body bytes let in this transfer
    std::atomic<qint64> held{0};     // of them, bodies of 401 and 407 answers
    std::atomic<int> cut{int(TransferRelay::Cut::None)};
    std::atomic<bool> bodyCutByHost{false};   // a host closed in the middle of a framed body
    std::atomic<int> refused{0};
    // The status of the proxy's refusal that the relay answered in its
    // stead: -1 none, 0 when the proxy gave none.
    std::atomic<int> proxyStatus{-1};
    mutable QMutex mutex;
    QHash<quint16, Target> ports;    // the relay's ports and what they stand for
    QString failure;
    QSet<QString> proxyRefusals;     // proxies (and users) that refused their credentials in this transfer

    bool proxyRefused(const QString& key) const
    {
        QMutexLocker lock(&mutex);
        return proxyRefusals.contains(key);
    }
    void rememberProxyRefusal(const QString& key)
    {
        QMutexLocker lock(&mutex);
        proxyRefusals.insert(key);
    }

    // True when `why` is the transfer's failure now (the first one).
    bool fail(const QString& why)
    {
        QMutexLocker lock(&mutex);
        if (!failure.isEmpty())
            return false;
        failure = why;
        return true;
    }
    // True for the cut that ends the transfer (the first one).
    bool setCut(TransferRelay::Cut why)
    {
        int none = int(TransferRelay::Cut::None);
        return cut.compare_exchange_strong(none, int(why));
    }
    bool isCut() const { return cut.load() != int(TransferRelay::Cut::None); }

    QUrl realUrl(const QUrl& via) const
    {
        if (via.host() != QLatin1String("127.0.0.1") || via.port() <= 0)
            return via;
        Target target;
        {
            QMutexLocker lock(&mutex);
            const auto it = ports.constFind(quint16(via.port()));
            if (it == ports.constEnd())
                return via;
            target = *it;
        }
        QUrl real(via);
        real.setScheme(target.scheme);
        real.setHost(target.host);
        real.setPort(target.port == (target.https() ? 443 : 80) ? -1 : int(target.port));
        return real;
    }
};

namespace {

// Logs on the main thread, where the log file is written.
void logFromRelay(const QString& text)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(app, [text] { CUP_Log::PrintLog(text); }, Qt::QueuedConnection);
}

QString describe(const Target& target)
{
    return target.scheme + QStringLiteral("://") + target.host + QLatin1Char(':') + QString::number(target.port);
}

// The target as a message shows it: its host is the address's, which a peer
// may have written (a redirect).
QString shown(const Target& target)
{
    return target.scheme + QStringLiteral("://") + LogText::peer(target.host) + QLatin1Char(':')
         + QString::number(target.port);
}

// The proxy the application's settings choose for this address, as the
// network manager would have asked for it. Only what a socket can go through
// is taken; a list without such a proxy leaves none to use.
bool upstreamProxy(const Target& target, QNetworkProxy* out)
{
    QUrl url;
    url.setScheme(target.scheme);
    url.setHost(target.host);
    url.setPort(target.port);
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url));
    if (proxies.isEmpty()) {
        *out = QNetworkProxy(QNetworkProxy::NoProxy);
        return true;
    }
    for (const QNetworkProxy& proxy : proxies) {
        switch (proxy.type()) {
        case QNetworkProxy::NoProxy:
        case QNetworkProxy::Socks5Proxy:
        case QNetworkProxy::HttpProxy:
            *out = proxy;
            return true;
        default:
            break;
        }
    }
    return false;
}

} // namespace

class Link;

class Worker : public QObject
{
public:
    explicit Worker(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}

    // The port whose connections go to `target`; 0 when none can listen.
    quint16 portFor(const Target& target)
    {
        const QString key = describe(target);
        if (QTcpServer* known = m_servers.value(key))
            return known->serverPort();
        QTcpServer* server = new QTcpServer(this);
        server->setProxy(QNetworkProxy::NoProxy);
        if (!server->listen(QHostAddress::LocalHost, 0)) {
            delete server;
            return 0;
        }
        connect(server, &QTcpServer::newConnection, this, [this, server, target] { accept(server, target); });
        m_servers.insert(key, server);
        QMutexLocker lock(&m_shared->mutex);
        m_shared->ports.insert(server->serverPort(), target);
        return server->serverPort();
    }

    // How many of `size` body bytes of an answer with `status` may go on.
    qint64 admitBody(int status, qint64 size);
    // An answer was refused: the transfer ends.
    void refuseAnswer(const Target& target, const QString& why)
    {
        if (m_shared->setCut(TransferRelay::Cut::Refused)) {
            m_shared->fail(QStringLiteral("answer of %1 refused: %2").arg(shown(target), why));
            logFromRelay(QStringLiteral("relay: answer of %1 refused: %2").arg(shown(target), why));
        }
        cutAll();
    }
    // The host closed its connection inside an answer whose body goes on
    // flat to the manager, which takes that close for the body's end: the
    // transfer ends, reported as a cut body.
    void truncate(const Target& target, const QString& how)
    {
        if (m_shared->setCut(TransferRelay::Cut::Truncated)) {
            const QString why = shown(target) + QLatin1Char(' ') + how;
            m_shared->fail(why);
            logFromRelay(QStringLiteral("relay: %1 (%2 body bytes let in)").arg(why, QString::number(m_shared->bodies.load())));
        }
    }
    // Ends every connection of the transfer.
    void cutAll();
    bool isCut() const { return m_shared->isCut(); }
    void forget(Link* link) { m_links.removeAll(link); }
    QString unansweredHandshake() const;
    Shared& shared() { return *m_shared; }

private:
    void accept(QTcpServer* server, const Target& target);
    void refuse(QTcpSocket* socket, const QString& why);
    // Closes the link that has waited longest for a request; false when
    // every link carries one.
    bool closeIdleLink();

    std::shared_ptr<Shared> m_shared;
    QHash<QString, QTcpServer*> m_servers;
    QList<Link*> m_links;   // oldest first
    QElapsedTimer m_lastRefusalLog;
    int m_unloggedRefusals = 0;
};

// One connection of the manager and its connection to the host its port
// stands for.
class Link : public QObject, private AnswerSink
{
public:
    Link(Worker* worker, QTcpSocket* down, const Target& target, QTcpServer* port)
        : QObject(worker), m_worker(worker), m_down(down), m_target(target), m_port(port)
    {
        down->setParent(this);
        down->setReadBufferSize(kChunk);
        connect(down, &QTcpSocket::readyRead, this, [this] { pumpUp(); });
        connect(down, &QTcpSocket::bytesWritten, this, [this] { pumpDown(); });
        connect(down, &QTcpSocket::disconnected, this, [this] { close(); });

        QNetworkProxy proxy;
        if (!upstreamProxy(target, &proxy)) {
            m_worker->shared().fail(QStringLiteral("no usable proxy for ") + shown(target));
            QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
            return;
        }
        if (proxy.type() != QNetworkProxy::NoProxy) {
            m_proxyKey = proxy.hostName() + QLatin1Char(':') + QString::number(proxy.port()) + QLatin1Char(' ')
                       + proxy.user();
            // Credentials the proxy refused in this transfer are not shown to
            // it again (the network layer's second try on a fresh connection
            // included): the answer is ours.
            if (m_worker->shared().proxyRefused(m_proxyKey)) {
                answerItself(407, false);
                return;
            }
        }
        if (proxy.type() == QNetworkProxy::Socks5Proxy) {
            openSocksTunnel(proxy);
            return;
        }
        if (proxy.type() == QNetworkProxy::HttpProxy) {
            if (target.https()) {
                openTunnel(proxy);
                return;
            }
            // Asked of the proxy as an ordinary proxied request: proxies often
            // allow CONNECT only to 443.
            m_viaProxy = true;
            m_proxy = proxy;
            m_gate.reset(new ProxyGate(proxy.user(), proxy.password(),
                                       [this](int, qint64 size) { return proxyBodyAllowed(size); }));
            m_up = new QTcpSocket(this);
            connect(m_up, &QTcpSocket::connected, this, [this] { ready(); });
            wireUp();
            m_up->setProxy(QNetworkProxy::NoProxy);
            m_up->connectToHost(proxy.hostName(), proxy.port());
            return;
        }
        if (target.https()) {
            QSslSocket* tls = new QSslSocket(this);
            useTls(tls);
            m_up = tls;
        } else {
            m_up = new QTcpSocket(this);
            connect(m_up, &QTcpSocket::connected, this, [this] { ready(); });
        }
        wireUp();
        m_up->setProxy(QNetworkProxy::NoProxy);
        if (target.https())
            static_cast<QSslSocket*>(m_up)->connectToHostEncrypted(target.host, target.port);
        else
            m_up->connectToHost(target.host, target.port);
    }

    QTcpServer* port() const { return m_port; }
    QString unansweredHandshake() const
    {
        if (m_closed)
            return QString();
        if (m_tunnel)
            return m_tunnel->waitingFor();
        if (m_socks)
            return m_socks->waitingFor();
        return QString();
    }
    // Waiting for a request: between answers, with no request on the way and
    // every byte of the last answer handed to the manager's side (closing it
    // earlier would lose the tail of a complete answer), or still reaching
    // its host with nothing of the manager's taken (a request sent meanwhile
    // waits unread in m_down).
    bool idle() const
    {
        return (m_ready || reaching()) && !m_ending && m_scanner.idle() && m_requestIn.isEmpty()
            && m_requestBodyLeft == 0 && m_down->bytesAvailable() == 0 && m_out.isEmpty()
            && m_down->bytesToWrite() == 0;
    }

    void close()
    {
        if (m_closed)
            return;
        m_closed = true;
        m_worker->forget(this);
        m_down->abort();
        if (m_up)
            m_up->abort();
        deleteLater();
    }

private:
    // The host's name is checked on the certificate; errors are never ignored.
    void useTls(QSslSocket* tls)
    {
        tls->setPeerVerifyName(m_target.host);
        tls->setPeerVerifyMode(QSslSocket::VerifyPeer);
        connect(tls, &QSslSocket::encrypted, this, [this] { ready(); });
        connect(tls, QOverload<const QList<QSslError>&>::of(&QSslSocket::sslErrors), this,
                [this](const QList<QSslError>& errors) {
                    // Never ignored: the handshake fails on them.
                    QStringList texts;
                    for (const QSslError& e : errors)
                        texts << e.errorString();
                    m_tlsErrors = texts.join(QStringLiteral("; "));
                });
    }

    void wireUp()
    {
        m_up->setReadBufferSize(kChunk);
        connect(m_up, &QTcpSocket::readyRead, this, [this] { pumpDown(); });
        connect(m_up, &QTcpSocket::bytesWritten, this, [this] { pumpUp(); });
        connect(m_up, &QTcpSocket::disconnected, this, [this] { upClosed(); });
        connect(m_up, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            if (!m_ready) {
                unreached();
            } else if (error == QAbstractSocket::RemoteHostClosedError && tlsClosedByHost()) {
                // The host's side ends here, though its TCP connection may
                // stay open while it waits for our close_notify.
                m_closeNotify = true;
                upClosed();
            } else if (m_up->state() != QAbstractSocket::ConnectedState) {
                upClosed();
            }
        });
    }

    // The first way to the host (its connect, a proxy's handshake, TLS) is
    // still being made. Not ready for other reasons: an answer of our own
    // owed to the manager, or a request to send again once connected. A
    // connect's completion is seen only when this thread gets to it, which on
    // a busy machine comes well after the host took the connection.
    bool reaching() const { return !m_ready && m_ownAnswer.isEmpty() && !m_resendPending; }

    // Whether the error just reported is the host's TLS close_notify. Qt
    // tells it from a bare close of the TCP connection (which comes as the
    // same error, with "disconnected" behind it) only by its own text, made
    // by the same translation call as here; the socket stays connected.
    bool tlsClosedByHost() const
    {
        return m_target.https() && qobject_cast<QSslSocket*>(m_up)
            && m_up->errorString() == QSslSocket::tr("The TLS/SSL connection has been closed");
    }

    // https through an HTTP proxy: our own CONNECT, then TLS on that socket.
    void openTunnel(const QNetworkProxy& proxy)
    {
        ProxyTunnel::Hooks hooks;
        hooks.allowance = [this](int, qint64 size) { return proxyBodyAllowed(size); };
        hooks.established = [this](QSslSocket* socket) {
            socket->setParent(this);
            m_up = socket;
            useTls(socket);
            wireUp();
            socket->startClientEncryption();
        };
        hooks.failed = [this](ProxyTunnel::Failure failure, const QString& why) {
            tunnelFailed(failure, why, m_tunnel->credentialsRefused(), m_tunnel->status() == 407);
        };
        m_tunnel = new ProxyTunnel(proxy, m_target.host, m_target.port, kChunk, std::move(hooks), this);
        m_tunnel->start();
    }

    // Through a SOCKS5 proxy, by our own handshake: then as on a direct
    // connection, TLS included.
    void openSocksTunnel(const QNetworkProxy& proxy)
    {
        Socks5Tunnel::Hooks hooks;
        hooks.established = [this](QSslSocket* socket) {
            socket->setParent(this);
            m_up = socket;
            if (m_target.https()) {
                useTls(socket);
                wireUp();
                socket->startClientEncryption();
            } else {
                wireUp();
                ready();
            }
        };
        hooks.failed = [this](ProxyTunnel::Failure failure, const QString& why) {
            tunnelFailed(failure, why, m_socks->credentialsRefused(), m_socks->credentialsRefused());
        };
        m_socks = new Socks5Tunnel(proxy, m_target.host, m_target.port, kChunk, std::move(hooks), this);
        m_socks->start();
    }

    // No tunnel: the transfer ends when the proxy's answer cannot be read;
    // otherwise the manager gets a 407 for refused credentials and a 502 for
    // any other refusal.
    void tunnelFailed(ProxyTunnel::Failure failure, const QString& why, bool credentialsRefused, bool asked407)
    {
        switch (failure) {
        case ProxyTunnel::Failure::NotReached:
            // As any host not reached.
            m_worker->shared().fail(shown(m_target) + QStringLiteral(" not reached: ") + why);
            logFromRelay(QStringLiteral("relay: ") + shown(m_target) + QStringLiteral(" not reached: ") + why);
            close();
            break;
        case ProxyTunnel::Failure::Unreadable:
            proxyUnreadable(why);
            break;
        case ProxyTunnel::Failure::Refused:
            proxyRefused(why, credentialsRefused, asked407 ? 407 : 502, false);
            break;
        }
    }

    // The proxy's own answers (not passed on) get the allowance of a held body.
    qint64 proxyBodyAllowed(qint64 size)
    {
        const qint64 allowed = qBound<qint64>(0, TransferRelay::kHeldBodyAllowance - m_proxyBody, size);
        m_proxyBody += allowed;
        return allowed;
    }

    // A proxy's answer past a bound or unreadable: the transfer ends.
    void proxyUnreadable(const QString& why)
    {
        const QString text = shown(m_target) + QStringLiteral(" through its proxy: ") + why;
        m_worker->shared().setCut(TransferRelay::Cut::Refused);
        m_worker->shared().fail(text);
        logFromRelay(QStringLiteral("relay: ") + text);
        m_worker->cutAll();
    }

    // The proxy refused: logged once, remembered for the transfer when the
    // credentials were refused, and the manager is answered by us.
    void proxyRefused(const QString& why, bool credentials, int status, bool requestTaken)
    {
        const QString text = shown(m_target) + QStringLiteral(" through its proxy: ") + why;
        m_worker->shared().fail(text);
        int none = -1;
        m_worker->shared().proxyStatus.compare_exchange_strong(none, m_tunnel ? m_tunnel->status()
                                                                               : status == 407 ? 407 : 0);
        logFromRelay(QStringLiteral("relay: ") + text);
        if (credentials)
            m_worker->shared().rememberProxyRefusal(m_proxyKey);
        answerItself(status, requestTaken);
    }

    // Answers the manager's request with `status` and an empty body, so that
    // the network layer neither waits nor sends the request once more. When
    // the request is not taken yet, the answer goes once its head is in.
    void answerItself(int status, bool requestTaken)
    {
        m_ready = false;
        if (m_up) {
            disconnect(m_up, nullptr, this, nullptr);
            m_up->abort();
        }
        m_ownAnswer = (status == 407 ? QByteArray("HTTP/1.1 407 Proxy Authentication Required\r\n")
                                     : QByteArray("HTTP/1.1 502 Bad Gateway\r\n"))
                    + "Content-Length: 0\r\nConnection: close\r\n\r\n";
        if (requestTaken) {
            m_requestIn.clear();
            m_requestIn = "\r\n\r\n";   // stands for the head already taken
        }
        pumpUp();
    }

    void writeOwnAnswer()
    {
        if (m_ownAnswerSent) {
            m_down->readAll();
            return;
        }
        while (m_requestIn.indexOf("\r\n\r\n") < 0) {
            if (m_requestIn.size() > kRequestHead) {
                requestHeadTooLong();
                return;
            }
            if (m_down->bytesAvailable() == 0)
                return;
            m_requestIn += m_down->read(kRead);
        }
        m_ownAnswerSent = true;
        m_requestIn.clear();
        m_down->write(m_ownAnswer);
        m_down->disconnectFromHost();   // after the answer
    }

    void ready()
    {
        m_ready = true;
        if (m_resendPending) {
            m_resendPending = false;
            m_up->write(m_gate->resend(false));
        }
        pumpUp();
    }

    void unreached()
    {
        if (m_closed)
            return;
        // The manager sees its connection end unanswered; the reason is kept
        // for the consumer to log.
        QString why = LogText::peer(m_up->errorString());
        if (!m_tlsErrors.isEmpty())
            why = QStringLiteral("TLS handshake failed: ") + LogText::peer(m_tlsErrors);
        m_worker->shared().fail(shown(m_target) + QStringLiteral(" not reached: ") + why);
        logFromRelay(QStringLiteral("relay: ") + shown(m_target) + QStringLiteral(" not reached: ") + why);
        close();
    }

    void upClosed()
    {
        if (m_closed)
            return;
        if (!m_ready) {
            unreached();
            return;
        }
        if (m_gate && m_gate->reading()) {
            QString why;
            const ProxyGate::Step step = m_gate->closed(&why);
            if (step == ProxyGate::Step::Reconnect) {
                resendOnNewConnection();
                return;
            }
            if (step == ProxyGate::Step::Unanswered) {
                // Credentials not taken yet are never left for a second try
                // that would show them to the proxy again.
                proxyRefused(why, false, 502, true);
                return;
            }
        }
        m_upClosed = true;
        pumpDown();
    }

    // AnswerSink
    void forward(const char* data, qint64 size) override
    {
        if (data == m_chunk.constData() && size == m_chunk.size() && size >= kRead / 8) {
            // A large read that is body alone goes on as it is, shared, not
            // copied. A small one is copied: the queue toward the manager
            // would otherwise keep each read's whole allocation.
            flushOut();
            m_down->write(m_chunk);
        } else if (size >= kDirectWrite) {
            flushOut();
            m_down->write(data, size);
        } else {
            m_out.append(data, int(size));
        }
    }
    qint64 admitBody(int status, qint64 size) override { return m_worker->admitBody(status, size); }

    void flushOut()
    {
        if (!m_out.isEmpty()) {
            m_down->write(m_out);
            m_out.clear();
        }
    }

    // Host to manager: every answer read as the HTTP layer will read it.
    void pumpDown()
    {
        if (m_closed || !m_ready || m_ending)
            return;
        while (m_down->bytesToWrite() < kHighWater && m_up->bytesAvailable() > 0) {
            m_chunk = m_up->read(kRead);
            if (m_chunk.isEmpty())
                break;
            if (m_gate && m_gate->reading()) {
                m_chunk = throughGate(m_chunk);
                if (m_closed || !m_ready)
                    return;
                if (m_chunk.isEmpty())
                    continue;
            }
            const AnswerScanner::Result result = m_scanner.feed(m_chunk.constData(), m_chunk.size(), *this);
            m_chunk.clear();
            flushOut();
            if (result == AnswerScanner::Result::Refused) {
                m_worker->refuseAnswer(m_target, m_scanner.fault());
                return;
            }
            if (result == AnswerScanner::Result::Cut) {
                m_worker->cutAll();
                return;
            }
            if (result == AnswerScanner::Result::Ended) {
                endAfterQueued();
                return;
            }
            if (result == AnswerScanner::Result::Unowed) {
                // An idle host's parting words (a "408" before it closes,
                // say): this connection ends, as the HTTP layer would end
                // it, and nothing else does.
                logFromRelay(QStringLiteral("relay: %1 sent bytes on a connection that owed no answer; closed it")
                                 .arg(shown(m_target)));
                endAfterQueued();
                return;
            }
        }
        if (m_upClosed && m_up->bytesAvailable() == 0) {
            if (!m_hostEnded)
                hostEnded();
            m_down->disconnectFromHost();   // after what is queued
        } else if (m_gate && !m_requestIn.isEmpty() && !m_gate->reading() && m_scanner.idle())
            pumpUp();   // a request that waited for the answer before it
    }

    // Everything the host sent has been read: whether its answer ended whole
    // is decided here, before the manager sees its connection close.
    void hostEnded()
    {
        m_hostEnded = true;
        if (m_scanner.flatBodyOpen()) {
            // The manager reads a flat body to the close of its
            // connection and cannot tell this end from the real one.
            m_worker->truncate(m_target, QStringLiteral("closed its connection inside a chunked body"));
        } else if (m_scanner.bodyEndsWithClose() && m_target.https() && !m_closeNotify) {
            // Anyone on the path can close a TCP connection; only the host
            // can end its TLS stream.
            m_worker->truncate(m_target, QStringLiteral("closed its connection without a TLS close_notify, "
                                                        "inside a body that ends with the connection"));
        }
        // The HTTP layer may take a close in the middle of a framed body
        // (a length, chunks) for its end; what the host sent says otherwise.
        if (m_scanner.inFramedBody() && !m_worker->shared().bodyCutByHost.exchange(true))
            m_worker->shared().fail(shown(m_target) + QStringLiteral(" closed the connection before the body's end"));
        // After its close_notify a host may wait for ours with its connection
        // open: nothing more comes from it.
        disconnect(m_up, nullptr, this, nullptr);
        m_up->abort();
    }

    // Plain HTTP through a proxy: the gate reads each answer's head first.
    // Returns what goes on to the answer reader.
    QByteArray throughGate(const QByteArray& data)
    {
        QByteArray pass;
        QString why;
        switch (m_gate->read(data, &pass, &why)) {
        case ProxyGate::Step::Pass:
            return pass;
        case ProxyGate::Step::Resend:
            // A proxy may challenge a request as soon as its head arrives,
            // while the body is still on its way: the rest of that body
            // would follow the request sent again. The whole request goes
            // again on a new connection instead, the rest of the body after
            // what was kept of it.
            if (m_up->bytesAvailable() == 0 && m_requestBodyLeft == 0 && !m_upClosed
                && m_up->state() == QAbstractSocket::ConnectedState) {
                m_up->write(m_gate->resend(true));
                break;
            }
            Q_FALLTHROUGH();   // more than the answer came, or a body still going: not a connection to go on with
        case ProxyGate::Step::Reconnect:
            resendOnNewConnection();
            break;
        case ProxyGate::Step::Refused:
            proxyRefused(why, m_gate->credentialsRefused(), 407, true);
            break;
        case ProxyGate::Step::Unanswered:
            proxyRefused(why, false, 502, true);
            break;
        case ProxyGate::Step::HeadRefused:
            m_worker->refuseAnswer(m_target, why);
            break;
        case ProxyGate::Step::Unreadable:
            proxyUnreadable(why);
            break;
        case ProxyGate::Step::More:
            break;
        }
        return QByteArray();
    }

    void resendOnNewConnection()
    {
        disconnect(m_up, nullptr, this, nullptr);
        m_up->abort();
        m_up->deleteLater();
        m_ready = false;
        m_upClosed = false;
        m_resendPending = true;
        m_up = new QTcpSocket(this);
        connect(m_up, &QTcpSocket::connected, this, [this] { ready(); });
        wireUp();
        m_up->setProxy(QNetworkProxy::NoProxy);
        m_up->connectToHost(m_proxy.hostName(), m_proxy.port());
    }

    // The host's side ends now; the manager's once what is queued toward it
    // went out (its close is what ends a flat body there).
    void endAfterQueued()
    {
        m_ending = true;
        flushOut();
        m_up->disconnect(this);
        m_up->abort();
        m_down->disconnectFromHost();
    }

    // Manager to host, one request head at a time (its body as it is).
    void pumpUp()
    {
        if (m_closed || m_ending)
            return;
        if (!m_ownAnswer.isEmpty()) {
            writeOwnAnswer();
            return;
        }
        if (!m_ready)
            return;
        while (m_up->bytesToWrite() < kHighWater) {
            if (m_requestBodyLeft > 0 && !m_requestIn.isEmpty()) {
                const int n = int(qMin<qint64>(m_requestBodyLeft, m_requestIn.size()));
                if (m_gate)
                    m_gate->requestBody(m_requestIn.constData(), n);   // kept for a resend with credentials
                m_up->write(m_requestIn.constData(), n);
                m_requestIn.remove(0, n);
                m_requestBodyLeft -= n;
                continue;
            }
            if (m_requestBodyLeft == 0 && !m_requestIn.isEmpty()) {
                const int end = m_requestIn.indexOf("\r\n\r\n");
                // Through a proxy, one request at a time: its answer may be a 407.
                if (end >= 0 && m_gate && (m_gate->reading() || !m_scanner.idle()))
                    break;
                if (end >= 0) {
                    if (!sendRequestHead(m_requestIn.left(end + 4))) {
                        close();
                        return;
                    }
                    m_requestIn.remove(0, end + 4);
                    continue;
                }
                if (m_requestIn.size() > kRequestHead) {
                    requestHeadTooLong();
                    return;
                }
            }
            if (m_down->bytesAvailable() == 0)
                break;
            m_requestIn += m_down->read(kRead);
        }
    }

    // The manager's head goes on only whole and within its bound; the
    // network layer would send one this long again on a new connection.
    void requestHeadTooLong()
    {
        const QString why = QStringLiteral("the request for %1 has a head of more than %2 bytes (a very long address?); "
                                           "not sent")
                                .arg(shown(m_target))
                                .arg(kRequestHead);
        if (m_worker->shared().fail(why))
            logFromRelay(QStringLiteral("relay: ") + why);
        close();
    }

    bool sendRequestHead(QByteArray head)
    {
        const int lineEnd = head.indexOf("\r\n");
        const QList<QByteArray> requestLine = head.left(lineEnd).split(' ');
        if (requestLine.size() != 3)
            return false;
        const QByteArray method = requestLine.at(0);
        m_requestBodyLeft = 0;
        for (const QByteArray& line : head.mid(lineEnd + 2).split('\n')) {
            const int colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
                m_requestBodyLeft = qMax<qint64>(0, line.mid(colon + 1).trimmed().toLongLong());
        }
        if (m_viaProxy) {
            QUrl absolute;
            absolute.setScheme(m_target.scheme);
            absolute.setHost(m_target.host);
            absolute.setPort(m_target.port == 80 ? -1 : int(m_target.port));
            const QByteArray uri = absolute.toEncoded() + requestLine.at(1);
            head.replace(0, lineEnd, method + ' ' + uri + ' ' + requestLine.at(2));
            head = m_gate->request(head, method, uri);
        }
        m_scanner.requestSent(method == "HEAD");
        m_up->write(head);
        return true;
    }

    Worker* m_worker;
    QTcpSocket* m_down;
    QTcpSocket* m_up = nullptr;
    Target m_target;
    QTcpServer* m_port;
    AnswerScanner m_scanner;
    QByteArray m_chunk;             // the read from the host being scanned
    QByteArray m_out;               // small forwarded pieces, written together
    QByteArray m_requestIn;         // the manager's bytes not yet sent on
    qint64 m_requestBodyLeft = 0;
    bool m_viaProxy = false;        // plain HTTP through an HTTP proxy
    QNetworkProxy m_proxy;
    QString m_proxyKey;             // the HTTP proxy and user, for refusals remembered
    ProxyTunnel* m_tunnel = nullptr;
    Socks5Tunnel* m_socks = nullptr;
    qint64 m_proxyBody = 0;         // body bytes of the proxy's own answers read here
    QByteArray m_ownAnswer;         // our answer to the manager, when the proxy gave none to pass on
    bool m_ownAnswerSent = false;
    std::unique_ptr<ProxyGate> m_gate;   // the plain road's reading of the proxy's answers
    bool m_resendPending = false;        // the request goes again once connected
    QString m_tlsErrors;
    bool m_ready = false;
    bool m_upClosed = false;
    bool m_closeNotify = false;     // the host ended its TLS stream
    bool m_hostEnded = false;       // all it sent is read, and judged
    bool m_ending = false;          // the host's side is gone; the manager's closes when drained
    bool m_closed = false;
};

void Worker::accept(QTcpServer* server, const Target& target)
{
    while (QTcpSocket* socket = server->nextPendingConnection()) {
        // A cut transfer takes nothing more, also not the network layer's
        // second try on a fresh connection.
        if (isCut()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        if (!Platform::connectionFromThisProcess(int(socket->socketDescriptor()))) {
            refuse(socket, QStringLiteral("a connection from another process"));
            continue;
        }
        int onPort = 0;
        for (const Link* link : qAsConst(m_links))
            onPort += link->port() == server ? 1 : 0;
        if (onPort >= TransferRelay::kLinksPerPort) {
            refuse(socket, QStringLiteral("a connection past %1 for one host").arg(TransferRelay::kLinksPerPort));
            continue;
        }
        if (m_links.size() >= TransferRelay::kLinks && !closeIdleLink()) {
            refuse(socket, QStringLiteral("a connection past %1 in all").arg(TransferRelay::kLinks));
            continue;
        }
        m_links.append(new Link(this, socket, target, server));
    }
}

void Worker::refuse(QTcpSocket* socket, const QString& why)
{
    // Counted before the close, so that whoever sees the close sees the count.
    m_shared->refused.fetch_add(1);
    socket->abort();
    socket->deleteLater();
    // One line a second at most, however many come.
    ++m_unloggedRefusals;
    if (m_lastRefusalLog.isValid() && m_lastRefusalLog.elapsed() < 1000)
        return;
    m_lastRefusalLog.start();
    logFromRelay(QStringLiteral("relay: refused %1 (%2 refused since the last report)").arg(why).arg(m_unloggedRefusals));
    m_unloggedRefusals = 0;
}

bool Worker::closeIdleLink()
{
    for (Link* link : qAsConst(m_links)) {
        if (link->idle()) {
            link->close();
            return true;
        }
    }
    return false;
}

qint64 Worker::admitBody(int status, qint64 size)
{
    if (isCut())
        return 0;
    qint64 allowed = size;
    TransferRelay::Cut cut = TransferRelay::Cut::None;
    if (status == 401 || status == 407) {
        const qint64 held = m_shared->held.load();
        if (saturatingAdd(held, size) > TransferRelay::kHeldBodyAllowance) {
            allowed = qMax<qint64>(0, TransferRelay::kHeldBodyAllowance - held);
            cut = TransferRelay::Cut::HeldBack;
        }
        m_shared->held.store(held + allowed);
    }
    const qint64 bound = m_shared->bound.load();
    const qint64 bodies = m_shared->bodies.load();
    if (bound > 0) {
        const qint64 ceiling = saturatingAdd(bound, TransferRelay::kBoundMargin);
        if (saturatingAdd(bodies, allowed) > ceiling) {
            allowed = qMax<qint64>(0, ceiling - bodies);
            if (cut == TransferRelay::Cut::None)
                cut = TransferRelay::Cut::PastBound;
        }
    }
    m_shared->bodies.store(bodies + allowed);
    if (cut != TransferRelay::Cut::None)
        m_shared->setCut(cut);
    return allowed;
}

QString Worker::unansweredHandshake() const
{
    for (const Link* link : m_links) {
        const QString waiting = link->unansweredHandshake();
        if (!waiting.isEmpty())
            return waiting;
    }
    return QString();
}

void Worker::cutAll()
{
    const QList<Link*> links = m_links;
    for (Link* link : links)
        link->close();
}

} // namespace relay

TransferRelay::TransferRelay() : m_shared(std::make_shared<relay::Shared>())
{
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("transfer relay"));
    m_worker = new relay::Worker(m_shared);
    m_worker->moveToThread(m_thread);
    m_thread->start();
}

TransferRelay::~TransferRelay()
{
    relay::Worker* worker = m_worker;
    QMetaObject::invokeMethod(worker, [worker] { delete worker; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

void TransferRelay::serve(QNetworkAccessManager& manager)
{
    manager.setProxy(QNetworkProxy::NoProxy);   // the relay takes the one the settings choose
    std::shared_ptr<relay::Shared> shared = m_shared;
    manager.setCookieJar(new RelayCookieJar([shared](const QUrl& via) { return shared->realUrl(via); }, &manager));
}

void TransferRelay::beginTransfer(qint64 bound)
{
    m_shared->bound.store(bound);
    m_shared->bodies.store(0);
    m_shared->held.store(0);
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->failure.clear();
        m_shared->proxyRefusals.clear();
    }
    m_shared->cut.store(int(Cut::None));
    m_shared->bodyCutByHost.store(false);
    m_shared->proxyStatus.store(-1);
}

int TransferRelay::proxyStatus() const
{
    return m_shared->proxyStatus.load();
}

QNetworkRequest TransferRelay::requestFor(const QUrl& target)
{
    const bool web = target.scheme() == QLatin1String("http") || target.scheme() == QLatin1String("https");
    if (!web || target.host().isEmpty())
        return QNetworkRequest(target);   // nothing of it crosses a network
    relay::Target to;
    to.scheme = target.scheme();
    to.host = target.host();
    to.port = quint16(target.port(to.https() ? 443 : 80));
    quint16 port = 0;
    relay::Worker* worker = m_worker;
    QMetaObject::invokeMethod(
        worker, [worker, &to, &port] { port = worker->portFor(to); }, Qt::BlockingQueuedConnection);

    // Plain HTTP to the relay, which speaks TLS to an https host itself.
    QUrl via(target);
    via.setScheme(QStringLiteral("http"));
    via.setHost(QStringLiteral("127.0.0.1"));
    via.setPort(port);   // 0 when the relay cannot listen: the transfer fails
    QNetworkRequest request(via);
    // The host sees what it would have seen asked directly.
    QUrl authority;
    authority.setHost(target.host());
    authority.setPort(target.port());
    request.setRawHeader("Host", authority.authority(QUrl::FullyEncoded).toLatin1());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

QUrl TransferRelay::realUrl(const QUrl& via) const
{
    return m_shared->realUrl(via);
}

bool TransferRelay::redirectFrom(const QUrl& from, const QNetworkReply& reply, QUrl* next, bool* allowed)
{
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray location = reply.rawHeader("Location").trimmed();
    if ((status < 301 || status > 303) && status != 307 && status != 308)
        return false;
    if (location.isEmpty())
        return false;
    *next = from.resolved(QUrl::fromEncoded(location));
    const QString https = QStringLiteral("https");
    const QString http = QStringLiteral("http");
    // Never from an encrypted address to a plain one.
    *allowed = next->isValid() && !next->host().isEmpty()
            && (next->scheme() == https || (next->scheme() == http && from.scheme() == http));
    return true;
}

TransferRelay::Cut TransferRelay::cut() const
{
    return Cut(m_shared->cut.load());
}

qint64 TransferRelay::bodyLetIn() const
{
    return m_shared->bodies.load();
}

bool TransferRelay::bodyCutByHost() const
{
    return m_shared->bodyCutByHost.load();
}

QString TransferRelay::failure() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->failure;
}

QString TransferRelay::unansweredHandshake() const
{
    QString waiting;
    relay::Worker* worker = m_worker;
    QMetaObject::invokeMethod(
        worker, [worker, &waiting] { waiting = worker->unansweredHandshake(); }, Qt::BlockingQueuedConnection);
    return waiting;
}

int TransferRelay::refusedConnections() const
{
    return m_shared->refused.load();
}
