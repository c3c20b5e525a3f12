/*
 * Runs a SOCKS5 proxy on a thread of its own. The constructor starts that thread and creates the
 * QTcpServer on it, and each accepted client gets a SocksLink whose parent is the server. A link
 * buffers input in m_in until a whole message is there, moves through the greeting, credentials,
 * request and connecting phases, and then relays bytes both ways. Links copy the proxy's settings
 * when they start and report back through record, update, tunnelOpened, addEndless and accepted.
 * Those calls run on the proxy's thread while tests call the getters and setters from theirs, so
 * every one of them takes the mutex.
 */
#include "TestSocksProxy.h"

#include <QHostAddress>
#include <QMetaObject>
#include <QMutexLocker>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// kBuffer caps each socket's read buffer and each chunk read; kHighWater is how much may wait
// unsent on a socket before the relay stops reading the other side.
const qint64 kBuffer = 256 * 1024;
const qint64 kHighWater = 1024 * 1024;

// One client connection: the handshake, then the tunnel to its origin.
class SocksLink : public QObject
{
public:
    // The settings are copied here, so a setter called later affects only connections accepted
    // after it; the client socket becomes the link's child and is deleted with it.
    SocksLink(TestSocksProxy* proxy, QTcpSocket* client, QObject* parent)
        : QObject(parent), m_proxy(proxy), m_client(client), m_settings(proxy->settings())
    {
        client->setParent(this);
        // A bounded read buffer lets unread data back up in the kernel and on to the sender when
        // the other side is slow.
        client->setReadBufferSize(kBuffer);
        connect(client, &QTcpSocket::readyRead, this, [this] { fromClient(); });
        connect(client, &QTcpSocket::bytesWritten, this, [this] { toClient(); });
        connect(client, &QTcpSocket::disconnected, this, [this] { end(); });
        // While dribbling, the timer sends one queued byte every millisecond.
        m_drip.setInterval(1);
        connect(&m_drip, &QTimer::timeout, this, [this] { drip(); });
    }

private:
    enum class Phase { Greeting, Credentials, Request, Connecting, Tunnel, Closing };

    // Bytes of the handshake for the client: at once, or a byte at a time.
    void answer(const QByteArray& bytes, bool thenClose = false)
    {
        // Without dribble the close follows the write at once, and disconnectFromHost still sends
        // what is queued; with dribble the close, or further parsing, waits until drip empties the
        // queue.
        m_closeAfterAnswer = thenClose;
        if (!m_settings.dribble) {
            m_client->write(bytes);
            if (thenClose)
                close();
            return;
        }
        m_dripping += bytes;
        m_drip.start();
    }

    void drip()
    {
        // An empty queue means the answer is complete: either the connection closes, or fromClient
        // parses input it left unread while the timer ran.
        if (m_dripping.isEmpty()) {
            m_drip.stop();
            if (m_closeAfterAnswer)
                close();
            else
                fromClient();   // what waited for the answer's end
            return;
        }
        m_client->write(m_dripping.left(1));
        m_dripping.remove(0, 1);
    }

    void close()
    {
        m_phase = Phase::Closing;
        m_client->disconnectFromHost();
    }

    bool need(int size) const { return m_in.size() >= size; }

    void fromClient()
    {
        if (m_phase == Phase::Tunnel) {
            toOrigin();
            return;
        }
        // Nothing is read in these states, so the bytes stay in the socket until the phase or the
        // dribbled answer ends.
        if (m_phase == Phase::Closing || m_phase == Phase::Connecting || m_drip.isActive())
            return;
        m_in += m_client->readAll();
        if (m_phase == Phase::Greeting) {
            // The greeting is a version byte, a method count, then that many methods; "05 02 00
            // 02" needs 2 + 2 = 4 bytes. The version byte is not checked.
            if (!need(2) || !need(2 + quint8(m_in.at(1))))
                return;
            m_handshake.methods = m_in.mid(2, quint8(m_in.at(1)));
            // The returned index is the entry that later update calls overwrite as the handshake
            // fills in.
            m_index = m_proxy->record(m_handshake);
            m_in.remove(0, 2 + m_handshake.methods.size());
            const bool credentials = !m_settings.user.isEmpty();
            // Only one method is acceptable: 2 when a user is set, else 0; a greeting that does
            // not offer it is refused and the connection closes.
            const char wanted = credentials ? 2 : 0;
            switch (m_settings.fault) {
            case TestSocksProxy::Fault::RefuseMethods: answer(QByteArray("\x05\xff", 2), true); return;
            case TestSocksProxy::Fault::WrongVersion: answer(QByteArray("\x04\x00", 2), true); return;
            case TestSocksProxy::Fault::UnofferedMethod: answer(QByteArray("\x05\x01", 2), true); return;
            // The greeting is accepted, then toClient floods the client because it checks
            // m_endless first; Closing leaves any further input unread.
            case TestSocksProxy::Fault::EndlessAnswer:
                m_client->write(QByteArray("\x05\x00", 2));
                m_phase = Phase::Closing;
                m_endless = true;
                toClient();
                return;
            case TestSocksProxy::Fault::Silent: return;
            default: break;
            }
            if (!m_handshake.methods.contains(wanted)) {
                answer(QByteArray("\x05\xff", 2), true);
                return;
            }
            answer(QByteArray("\x05", 1) + wanted);
            // The phase changes after answer, so without dribble any bytes already in m_in fall
            // through to the next block in this same call.
            m_phase = credentials ? Phase::Credentials : Phase::Request;
        }
        if (m_phase == Phase::Credentials) {
            // The first check makes sure the password length byte at 2 + userSize is present. User
            // "ab" and password "xyz" need 2+2+1 = 5 bytes to get that far, then 3+2+3 = 8 in all.
            if (!need(2) || !need(2 + quint8(m_in.at(1)) + 1))
                return;
            const int userSize = quint8(m_in.at(1));
            const int passwordSize = quint8(m_in.at(2 + userSize));
            if (!need(3 + userSize + passwordSize))
                return;
            m_handshake.credentialsSent = true;
            m_handshake.user = m_in.mid(2, userSize);
            m_handshake.password = m_in.mid(3 + userSize, passwordSize);
            m_proxy->update(m_index, m_handshake);
            m_in.remove(0, 3 + userSize + passwordSize);
            // With WrongCredentialsVersion, 5 replaces 1 in the version byte whether or not the
            // credentials match.
            const char version = m_settings.fault == TestSocksProxy::Fault::WrongCredentialsVersion ? 5 : 1;
            if (m_handshake.user != m_settings.user || m_handshake.password != m_settings.password) {
                answer(QByteArray(1, version) + char(1), true);
                return;
            }
            answer(QByteArray(1, version) + char(0));
            m_phase = Phase::Request;
        }
        if (m_phase == Phase::Request) {
            // Five bytes give the address type at index 3 and, for a name, its length at index 4.
            // Size is 4 header bytes, the address, then 2 port bytes: a 9-character name gives
            // 4+1+9+2 = 16.
            if (!need(5))
                return;
            const quint8 type = quint8(m_in.at(3));
            int size = 0;
            if (type == 1)
                size = 4 + 4 + 2;
            else if (type == 3)
                size = 4 + 1 + quint8(m_in.at(4)) + 2;
            else if (type == 4)
                size = 4 + 16 + 2;
            else {
                // Any other address type gets a fixed failure reply and the connection closes.
                answer(QByteArray("\x05\x08\x00\x01\x00\x00\x00\x00\x00\x00", 10), true);
                return;
            }
            if (!need(size))
                return;
            m_handshake.addressType = type;
            if (type == 1)
                m_handshake.host = QHostAddress(quint32(quint8(m_in.at(4))) << 24 | quint8(m_in.at(5)) << 16
                                                | quint8(m_in.at(6)) << 8 | quint8(m_in.at(7)))
                                       .toString()
                                       .toLatin1();
            else if (type == 3)
                m_handshake.host = m_in.mid(5, quint8(m_in.at(4)));
            else
                m_handshake.host = QHostAddress(reinterpret_cast<const quint8*>(m_in.constData() + 4)).toString().toLatin1();
            // The port is the last two bytes, high byte first: 0x1f then 0x90 give 8080.
            m_handshake.port = quint16(quint8(m_in.at(size - 2)) << 8 | quint8(m_in.at(size - 1)));
            m_proxy->update(m_index, m_handshake);
            m_in.remove(0, size);
            // A nonzero refuseConnect code is sent as the reply, with a zeroed IPv4 address, and
            // the connection closes without any origin being tried.
            if (m_settings.connectReply != 0) {
                answer(QByteArray("\x05", 1) + char(m_settings.connectReply)
                           + QByteArray("\x00\x01\x00\x00\x00\x00\x00\x00", 8),
                       true);
                return;
            }
            openOrigin(type == 3 ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(QString::fromLatin1(m_handshake.host)),
                       m_handshake.port);
        }
    }

    void openOrigin(const QHostAddress& address, quint16 port)
    {
        m_phase = Phase::Connecting;
        m_origin = new QTcpSocket(this);
        // The origin socket bypasses any application proxy; its signals drive the relay just as
        // the client's do.
        m_origin->setProxy(QNetworkProxy::NoProxy);
        m_origin->setReadBufferSize(kBuffer);
        connect(m_origin, &QTcpSocket::connected, this, [this] { originReached(); });
        connect(m_origin, &QTcpSocket::readyRead, this, [this] { toClient(); });
        connect(m_origin, &QTcpSocket::bytesWritten, this, [this] { toOrigin(); });
        connect(m_origin, &QTcpSocket::disconnected, this, [this] {
            m_originGone = true;
            toClient();
        });
        connect(m_origin, &QTcpSocket::errorOccurred, this, [this] {
            // An error while connecting is answered with a failure reply and a close. Later, only
            // an error that leaves the socket unconnected counts as the origin gone, and toClient
            // still flushes what was read.
            if (m_phase == Phase::Connecting)
                answer(QByteArray("\x05\x05\x00\x01\x00\x00\x00\x00\x00\x00", 10), true);
            else if (m_origin->state() != QAbstractSocket::ConnectedState) {
                m_originGone = true;
                toClient();
            }
        });
        m_origin->connectToHost(address, port);
    }

    void originReached()
    {
        const quint16 port = m_origin->localPort();
        const QByteArray bound = QByteArray("\x7f\x00\x00\x01", 4) + char(port >> 8) + char(port & 0xff);
        switch (m_settings.fault) {
        case TestSocksProxy::Fault::BadAddressType:
            answer(QByteArray("\x05\x00\x00\x09", 4) + bound, true);
            return;
        case TestSocksProxy::Fault::CloseInReply:
            answer(QByteArray("\x05\x00\x00\x01\x7f", 5), true);
            return;
        case TestSocksProxy::Fault::BytesAfterReply:
            answer(QByteArray("\x05\x00\x00\x01", 4) + bound + "proxy's own words");
            break;
        default:
            answer(QByteArray("\x05\x00\x00\x01", 4) + bound);
            break;
        }
        // The tunnel is counted once here and uncounted in end through m_tunnelCounted, so
        // tunnelsOpen covers links from the reply to the client's disconnect.
        m_phase = Phase::Tunnel;
        m_proxy->tunnelOpened(1);
        m_tunnelCounted = true;
        // Both directions run at once so that bytes which arrived during the handshake move
        // without waiting for another signal.
        toOrigin();
        toClient();
    }

    void toOrigin()
    {
        if (m_phase != Phase::Tunnel || !m_origin)
            return;
        // Bytes left in m_in after the request came with the handshake, so they go ahead of what
        // is still in the socket.
        if (!m_in.isEmpty()) {
            m_origin->write(m_in);
            m_in.clear();
        }
        // Reading from the client stops once kHighWater waits for the origin; the origin's
        // bytesWritten calls this again as the queue drains.
        while (m_origin->bytesToWrite() < kHighWater && m_client->bytesAvailable() > 0)
            m_origin->write(m_client->read(kBuffer));
    }

    void toClient()
    {
        if (m_endless) {
            // Each bytesWritten tops the queue back up to kHighWater in 64 KiB blocks, so the
            // flood lasts until the client goes away.
            while (m_client->bytesToWrite() < kHighWater) {
                m_client->write(QByteArray(64 * 1024, 'A'));
                m_proxy->addEndless(64 * 1024);
            }
            return;
        }
        if (m_phase != Phase::Tunnel || !m_origin)
            return;
        while (m_client->bytesToWrite() < kHighWater && m_origin->bytesAvailable() > 0)
            m_client->write(m_origin->read(kBuffer));
        // The client is closed only once the origin has gone and all of its bytes have been passed
        // on; m_clientClosing keeps the disconnect from being asked for twice.
        if (m_originGone && m_origin->bytesAvailable() == 0 && !m_clientClosing) {
            m_clientClosing = true;
            m_client->disconnectFromHost();   // after what is queued
        }
    }

    void end()
    {
        // end runs on the client's disconnect; m_ended keeps a second call from uncounting the
        // tunnel again.
        if (m_ended)
            return;
        m_ended = true;
        m_drip.stop();
        if (m_tunnelCounted)
            m_proxy->tunnelOpened(-1);
        if (m_origin)
            m_origin->abort();
        // deleteLater, because this runs inside a signal of the link's own child socket.
        deleteLater();
    }

    TestSocksProxy* m_proxy;
    QTcpSocket* m_client;
    QTcpSocket* m_origin = nullptr;
    TestSocksProxy::Settings m_settings;
    TestSocksProxy::Handshake m_handshake;
    int m_index = -1;
    Phase m_phase = Phase::Greeting;
    QByteArray m_in;
    QByteArray m_dripping;
    QTimer m_drip;
    bool m_closeAfterAnswer = false;
    bool m_endless = false;
    bool m_originGone = false;
    bool m_clientClosing = false;
    bool m_tunnelCounted = false;
    bool m_ended = false;
};

} // namespace

TestSocksProxy::TestSocksProxy()
{
    m_thread.setObjectName(QStringLiteral("test SOCKS5 proxy"));
    m_anchor.moveToThread(&m_thread);
    m_thread.start();
    // The blocking queued call returns only after the lambda has run on the proxy thread, so
    // m_port is set when the constructor returns. Port 0 lets the system pick a free one.
    QMetaObject::invokeMethod(
        &m_anchor,
        [this] {
            QTcpServer* server = new QTcpServer;
            server->setProxy(QNetworkProxy::NoProxy);
            server->listen(QHostAddress::LocalHost, 0);
            // The slot's context is the server, so new links are made on the proxy thread.
            QObject::connect(server, &QTcpServer::newConnection, server, [this, server] {
                while (QTcpSocket* client = server->nextPendingConnection()) {
                    accepted();
                    new SocksLink(this, client, server);
                }
            });
            m_server = server;
            m_port = server->serverPort();
        },
        Qt::BlockingQueuedConnection);
}

TestSocksProxy::~TestSocksProxy()
{
    // Deleting the server on its own thread deletes its links and their sockets there, before the
    // thread quits.
    QMetaObject::invokeMethod(&m_anchor, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void TestSocksProxy::requireCredentials(const QByteArray& user, const QByteArray& password)
{
    QMutexLocker lock(&m_mutex);
    m_settings.user = user;
    m_settings.password = password;
}

void TestSocksProxy::refuseConnect(quint8 replyCode)
{
    QMutexLocker lock(&m_mutex);
    m_settings.connectReply = replyCode;
}

void TestSocksProxy::setFault(Fault fault)
{
    QMutexLocker lock(&m_mutex);
    m_settings.fault = fault;
}

void TestSocksProxy::setDribble(bool byteByByte)
{
    QMutexLocker lock(&m_mutex);
    m_settings.dribble = byteByByte;
}

QList<TestSocksProxy::Handshake> TestSocksProxy::handshakes() const
{
    QMutexLocker lock(&m_mutex);
    return m_handshakes;
}

int TestSocksProxy::connectionsAccepted() const
{
    QMutexLocker lock(&m_mutex);
    return m_accepted;
}

int TestSocksProxy::tunnelsOpen() const
{
    QMutexLocker lock(&m_mutex);
    return m_tunnels;
}

qint64 TestSocksProxy::endlessBytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_endless;
}

TestSocksProxy::Settings TestSocksProxy::settings() const
{
    QMutexLocker lock(&m_mutex);
    return m_settings;
}

int TestSocksProxy::record(const Handshake& handshake)
{
    QMutexLocker lock(&m_mutex);
    m_handshakes.append(handshake);
    return m_handshakes.size() - 1;
}

// Indices out of range are ignored, so a link whose record failed to land changes nothing.
void TestSocksProxy::update(int index, const Handshake& handshake)
{
    QMutexLocker lock(&m_mutex);
    if (index >= 0 && index < m_handshakes.size())
        m_handshakes[index] = handshake;
}

void TestSocksProxy::tunnelOpened(int delta)
{
    QMutexLocker lock(&m_mutex);
    m_tunnels += delta;
}

void TestSocksProxy::addEndless(qint64 n)
{
    QMutexLocker lock(&m_mutex);
    m_endless += n;
}

void TestSocksProxy::accepted()
{
    QMutexLocker lock(&m_mutex);
    ++m_accepted;
}
