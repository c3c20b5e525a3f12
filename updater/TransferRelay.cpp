#include "TransferRelay.h"

#include "SaturatingSum.h"

#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QNetworkProxyFactory>
#include <QNetworkProxyQuery>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>
#include <atomic>

namespace relay {

namespace {

const qint64 kChunk = 256 * 1024;       // read from one side and written to the other at a time
const qint64 kHighWater = 512 * 1024;   // queued toward a side before the other is read no more
const qint64 kDownSendBuffer = 256 * 1024;
// The heads of an answer and of the redirects before it.
const qint64 kHeads = 1024 * 1024;
const qint64 MiB = 1024 * 1024;

// The most a socket's receive buffer may grow to on this system.
qint64 receiveBufferCeiling()
{
    QFile limits(QStringLiteral("/proc/sys/net/ipv4/tcp_rmem"));
    if (limits.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> fields = limits.readAll().simplified().split(' ');
        bool ok = false;
        const qint64 most = fields.value(2).toLongLong(&ok);
        if (ok && most > 0)
            return most;
    }
    return 16 * MiB;
}

// What may lie between the relay and a consumer that reads a body as it
// comes: the reply's read buffer and the HTTP layer's socket buffer (1 MiB
// and less), the kernel's buffers on both ends of the loopback connection,
// and what the relay has queued.
qint64 withheldWindow()
{
    static const qint64 window = 4 * MiB + receiveBufferCeiling() + kDownSendBuffer + kHighWater;
    return window;
}

} // namespace

struct Target
{
    QString scheme;
    QString host;
    quint16 port = 0;
};

namespace {

// The proxy the application's settings choose for this address, as the
// network manager would have asked for it. Only what a plain socket can
// tunnel through is taken; a list without such a proxy leaves none to use.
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

struct Shared
{
    std::atomic<qint64> arrived{0};
    std::atomic<qint64> consumed{0};
    std::atomic<qint64> bound{0};
    std::atomic<int> cut{int(TransferRelay::Cut::None)};
};

class Link;

class Worker : public QObject
{
public:
    explicit Worker(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}

    // The port whose connections go to `target`; 0 when none can listen.
    quint16 portFor(const Target& target)
    {
        const QString key =
            target.scheme + QLatin1Char(' ') + target.host + QLatin1Char(' ') + QString::number(target.port);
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
        return server->serverPort();
    }

    // Counts `n` bytes that arrived from a host; false when they end the transfer.
    bool admit(qint64 n);
    // Ends every connection of the transfer.
    void cutAll();
    bool isCut() const { return m_shared->cut.load() != int(TransferRelay::Cut::None); }
    void forget(Link* link) { m_links.removeAll(link); }

private:
    void accept(QTcpServer* server, const Target& target);

    std::shared_ptr<Shared> m_shared;
    QHash<QString, QTcpServer*> m_servers;
    QList<Link*> m_links;
};

// One connection of the manager and its connection to the host its port
// stands for.
class Link : public QObject
{
public:
    Link(Worker* worker, QTcpSocket* down, const Target& target) : QObject(worker), m_worker(worker), m_down(down)
    {
        down->setParent(this);
        down->setReadBufferSize(kChunk);
        // What the kernel keeps queued toward the manager is part of what
        // the window must allow for: keep it small.
        down->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, int(kDownSendBuffer));
        connect(down, &QTcpSocket::readyRead, this, [this] { pumpUp(); });
        connect(down, &QTcpSocket::bytesWritten, this, [this] { pumpDown(); });
        connect(down, &QTcpSocket::disconnected, this, [this] { close(); });

        QNetworkProxy proxy;
        if (!upstreamProxy(target, &proxy)) {
            QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
            return;
        }
        m_up = new QTcpSocket(this);
        m_up->setProxy(proxy);
        m_up->setReadBufferSize(kChunk);
        connect(m_up, &QTcpSocket::connected, this, [this] {
            m_relaying = true;
            pumpUp();
        });
        connect(m_up, &QTcpSocket::readyRead, this, [this] { pumpDown(); });
        connect(m_up, &QTcpSocket::bytesWritten, this, [this] { pumpUp(); });
        connect(m_up, &QTcpSocket::disconnected, this, [this] { upClosed(); });
        connect(m_up, &QTcpSocket::errorOccurred, this, [this] {
            if (m_up->state() != QAbstractSocket::ConnectedState)
                upClosed();
        });
        m_up->connectToHost(target.host, target.port);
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
    void upClosed()
    {
        if (!m_relaying) {
            // Not reached: the manager sees its connection end unanswered.
            close();
            return;
        }
        m_upClosed = true;
        pumpDown();
    }

    // Host to manager: every byte counted as it arrives.
    void pumpDown()
    {
        if (m_closed || !m_relaying)
            return;
        while (m_down->bytesToWrite() < kHighWater && m_up->bytesAvailable() > 0) {
            const QByteArray chunk = m_up->read(kChunk);
            if (chunk.isEmpty())
                break;
            if (!m_worker->admit(chunk.size())) {
                m_worker->cutAll();
                return;
            }
            m_down->write(chunk);
        }
        if (m_upClosed && m_up->bytesAvailable() == 0)
            m_down->disconnectFromHost();   // after what is queued
    }

    // Manager to host.
    void pumpUp()
    {
        if (m_closed || !m_relaying)
            return;
        while (m_up->bytesToWrite() < kHighWater && m_down->bytesAvailable() > 0) {
            const QByteArray chunk = m_down->read(kChunk);
            if (chunk.isEmpty())
                break;
            m_up->write(chunk);
        }
    }

    Worker* m_worker;
    QTcpSocket* m_down;
    QTcpSocket* m_up = nullptr;
    bool m_relaying = false;
    bool m_upClosed = false;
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
        m_links.append(new Link(this, socket, target));
    }
}

bool Worker::admit(qint64 n)
{
    if (isCut())
        return false;
    const qint64 arrived = m_shared->arrived.fetch_add(n) + n;
    const qint64 bound = m_shared->bound.load();
    TransferRelay::Cut cut = TransferRelay::Cut::None;
    if (bound > 0 && arrived > TransferRelay::ceilingFor(bound)) {
        cut = TransferRelay::Cut::PastBound;
    } else {
        // Framing (TLS records, chunk sizes) is in what arrives, not in what
        // the consumer reads.
        const qint64 consumed = m_shared->consumed.load();
        if (arrived - consumed - consumed / 32 > withheldWindow())
            cut = TransferRelay::Cut::Withheld;
    }
    if (cut == TransferRelay::Cut::None)
        return true;
    int none = int(TransferRelay::Cut::None);
    m_shared->cut.compare_exchange_strong(none, int(cut));
    return false;
}

void Worker::cutAll()
{
    const QList<Link*> links = m_links;
    for (Link* link : links)
        link->close();
}

} // namespace relay

qint64 TransferRelay::ceilingFor(qint64 bound)
{
    return saturatingAdd(saturatingAdd(bound, bound / 32), relay::kHeads);
}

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

void TransferRelay::beginTransfer(qint64 bound)
{
    m_shared->bound.store(bound);
    m_shared->arrived.store(0);
    m_shared->consumed.store(0);
    m_shared->cut.store(int(Cut::None));
}

QNetworkRequest TransferRelay::requestFor(const QUrl& target)
{
    const bool web = target.scheme() == QLatin1String("http") || target.scheme() == QLatin1String("https");
    if (!web || target.host().isEmpty())
        return QNetworkRequest(target);   // nothing of it crosses a network
    relay::Target to;
    to.scheme = target.scheme();
    to.host = target.host();
    to.port = quint16(target.port(to.scheme == QLatin1String("https") ? 443 : 80));
    quint16 port = 0;
    relay::Worker* worker = m_worker;
    QMetaObject::invokeMethod(
        worker, [worker, &to, &port] { port = worker->portFor(to); }, Qt::BlockingQueuedConnection);

    QUrl via(target);
    via.setHost(QStringLiteral("127.0.0.1"));
    via.setPort(port);   // 0 when the relay cannot listen: the transfer fails
    QNetworkRequest request(via);
    // The host sees what it would have seen asked directly.
    QUrl authority;
    authority.setHost(target.host());
    authority.setPort(target.port());
    request.setRawHeader("Host", authority.authority(QUrl::FullyEncoded).toLatin1());
    request.setPeerVerifyName(target.host());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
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

void TransferRelay::consumed(qint64 bytes)
{
    m_shared->consumed.fetch_add(bytes);
}

TransferRelay::Cut TransferRelay::cut() const
{
    return Cut(m_shared->cut.load());
}

qint64 TransferRelay::arrived() const
{
    return m_shared->arrived.load();
}
