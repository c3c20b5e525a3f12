/*
 * Opens a connection to a SOCKS5 proxy and walks it through its handshake: a greeting offering
 * methods, an optional user-and-password exchange, then CONNECT to m_host:m_port. m_phase records
 * which answer is awaited. readAnswer parses the bytes gathered in m_in for that phase and sends
 * the next request. On success the socket is detached from this object and handed to
 * hooks.established. Every failure goes through fail, which drops the socket and reports through
 * hooks.failed. Since both paths set Done, a tunnel reports at most one outcome. waitingFor names
 * the step still pending.
 */
#include "Socks5Tunnel.h"

#include "LogText.h"
#include "ProxySocket.h"

#include <QHostAddress>
#include <QSslSocket>
#include <QUrl>

namespace {

// Version bytes of the SOCKS5 exchange and of its user-and-password sub-negotiation, checked
// against the first byte of each answer.
const char kVersion = 5;
const char kCredentialsVersion = 1;
const quint8 kNoAuthentication = 0;
const quint8 kUserPassword = 2;
const quint8 kNoAcceptableMethod = 0xff;
const quint8 kIPv4 = 1;
const quint8 kDomainName = 3;
const quint8 kIPv6 = 4;

// Text for a nonzero reply code to CONNECT, used only in the refusal log line; any code outside 1
// to 8 reads as unassigned.
QString replyText(quint8 code)
{
    switch (code) {
    case 1: return QStringLiteral("general SOCKS server failure");
    case 2: return QStringLiteral("connection not allowed by ruleset");
    case 3: return QStringLiteral("network unreachable");
    case 4: return QStringLiteral("host unreachable");
    case 5: return QStringLiteral("connection refused");
    case 6: return QStringLiteral("TTL expired");
    case 7: return QStringLiteral("command not supported");
    case 8: return QStringLiteral("address type not supported");
    default: return QStringLiteral("unassigned reply");
    }
}

} // namespace

// Only stores its arguments; nothing touches the network until start().
Socks5Tunnel::Socks5Tunnel(const QNetworkProxy& proxy, const QString& host, quint16 port, qint64 readBufferSize,
                           Hooks hooks, QObject* parent)
    : QObject(parent), m_proxy(proxy), m_host(host), m_port(port), m_readBufferSize(readBufferSize),
      m_hooks(std::move(hooks))
{
}

QString Socks5Tunnel::proxyName() const
{
    return QStringLiteral("SOCKS5 proxy %1:%2").arg(m_proxy.hostName()).arg(m_proxy.port());
}

void Socks5Tunnel::start()
{
    m_socket = openProxySocket(this, m_readBufferSize);
    connect(m_socket, &QSslSocket::connected, this, [this] { greet(); });
    connect(m_socket, &QSslSocket::readyRead, this, [this] { readAnswer(); });
    connect(m_socket, &QSslSocket::disconnected, this, [this] { proxyClosed(); });
    // An error while still Connecting means the proxy was never reached. A later error that leaves
    // the socket unconnected is handled as a close, so the bytes that already arrived are read
    // first.
    connect(m_socket, &QSslSocket::errorOccurred, this, [this] {
        if (m_phase == Phase::Connecting)
            fail(Failure::NotReached,
                 QStringLiteral("%1 not reached: %2").arg(proxyName(), LogText::peer(m_socket->errorString())));
        else if (m_socket->state() != QAbstractSocket::ConnectedState)
            proxyClosed();
    });
    m_socket->connectToHost(m_proxy.hostName(), m_proxy.port());
}

void Socks5Tunnel::greet()
{
    // Offers no authentication alone, or also user and password when the proxy has a user set. The
    // phase becomes Method before the write, so the next answer is read as the method choice.
    QByteArray greeting(1, kVersion);
    if (m_proxy.user().isEmpty())
        greeting += QByteArray("\x01\x00", 2);
    else
        greeting += QByteArray("\x02\x00\x02", 3);
    m_phase = Phase::Method;
    m_socket->write(greeting);
}

// Tops m_in up to exactly `size` bytes and never reads past them, so anything beyond this answer
// stays in the socket for the check after CONNECT. Returns false while the answer is incomplete,
// keeping what arrived for the next readyRead.
bool Socks5Tunnel::take(int size)
{
    if (m_in.size() < size)
        m_in += m_socket->read(size - m_in.size());
    return m_in.size() >= size;
}

void Socks5Tunnel::readAnswer()
{
    // Loops so that answers arriving together in one read are each handled. It returns when a
    // phase needs more bytes, and stops once fail or success has set Done.
    while (m_socket && m_phase != Phase::Done && m_phase != Phase::Connecting) {
        const Phase phase = m_phase;
        if (phase == Phase::Method) {
            if (!take(2))
                return;
            const quint8 method = quint8(m_in.at(1));
            if (m_in.at(0) != kVersion) {
                fail(Failure::Unreadable, QStringLiteral("the %1 answered its greeting with version %2, not 5")
                                              .arg(proxyName())
                                              .arg(quint8(m_in.at(0))));
                return;
            }
            // Cleared before the next request, so the following answer is parsed from the start of
            // m_in.
            m_in.clear();
            if (method == kNoAcceptableMethod) {
                fail(Failure::Refused, QStringLiteral("the %1 accepted none of the methods offered (%2)")
                                           .arg(proxyName(), m_proxy.user().isEmpty()
                                                                 ? QStringLiteral("no authentication")
                                                                 : QStringLiteral("no authentication, user and password")));
                return;
            }
            // User and password is taken only when it was offered, that is, when the proxy has a
            // user. Any choice not offered counts as an unreadable answer, not a refusal.
            if (method == kUserPassword && !m_proxy.user().isEmpty()) {
                sendCredentials();
            } else if (method == kNoAuthentication) {
                sendConnect();
            } else {
                fail(Failure::Unreadable,
                     QStringLiteral("the %1 chose method %2, which was not offered").arg(proxyName()).arg(method));
                return;
            }
        } else if (phase == Phase::Credentials) {
            if (!take(2))
                return;
            if (m_in.at(0) != kCredentialsVersion) {
                fail(Failure::Unreadable, QStringLiteral("the %1 answered the user name and password with version %2, not 1")
                                              .arg(proxyName())
                                              .arg(quint8(m_in.at(0))));
                return;
            }
            if (m_in.at(1) != 0) {
                // Marks that the proxy rejected the credentials themselves; it is set before fail
                // reports the refusal.
                m_credentialsRefused = true;
                fail(Failure::Refused, QStringLiteral("the %1 refused the user name and password (status %2)")
                                           .arg(proxyName())
                                           .arg(quint8(m_in.at(1))));
                return;
            }
            m_in.clear();
            sendConnect();
        } else {
            // VER REP RSV ATYP, the bound address (by its type) and port.
            if (!take(2))
                return;
            if (m_in.at(0) != kVersion) {
                fail(Failure::Unreadable, QStringLiteral("the %1 answered CONNECT with version %2, not 5")
                                              .arg(proxyName())
                                              .arg(quint8(m_in.at(0))));
                return;
            }
            // A nonzero code is a refusal whatever follows, so it is judged from the first two
            // bytes, before the bound address arrives.
            const quint8 code = quint8(m_in.at(1));
            if (code != 0) {
                fail(Failure::Refused, QStringLiteral("the %1 refused CONNECT to %2:%3: %4 (%5)")
                                           .arg(proxyName(), LogText::peer(m_host))
                                           .arg(m_port)
                                           .arg(replyText(code))
                                           .arg(code));
                return;
            }
            // Five bytes reach the address type at index 3 and, for a domain name, its length byte
            // at index 4.
            if (!take(5))
                return;
            // Full answer length is four header bytes, the address and two port bytes. For
            // example, a 10-byte name gives 4 + 1 + 10 + 2 = 17.
            int size = 0;
            switch (quint8(m_in.at(3))) {
            case kIPv4: size = 4 + 4 + 2; break;
            case kDomainName: size = 4 + 1 + quint8(m_in.at(4)) + 2; break;
            case kIPv6: size = 4 + 16 + 2; break;
            default:
                fail(Failure::Unreadable, QStringLiteral("the %1 answered CONNECT with address type %2")
                                              .arg(proxyName())
                                              .arg(quint8(m_in.at(3))));
                return;
            }
            if (!take(size))
                return;
            // A proxy that closed right after answering leaves no tunnel to hand over.
            if (m_socket->state() != QAbstractSocket::ConnectedState) {
                fail(Failure::Refused, QStringLiteral("the %1 closed the connection after its answer to CONNECT").arg(proxyName()));
                return;
            }
            // A host speaks only when asked: anything here is the proxy's.
            if (m_socket->bytesAvailable() > 0) {
                fail(Failure::Unreadable, QStringLiteral("the %1 sent bytes after its answer to CONNECT").arg(proxyName()));
                return;
            }
            // Done is set before the hand-over, so a later close or fail on this object does
            // nothing. The socket is cut from this object's handlers and unparented, so it
            // outlives this object.
            m_phase = Phase::Done;
            QSslSocket* socket = m_socket;
            m_socket = nullptr;
            disconnect(socket, nullptr, this, nullptr);
            socket->setParent(nullptr);
            m_hooks.established(socket);
            return;
        }
    }
}

// Each field goes with a one-byte length, so either one longer than 255 UTF-8 bytes fails as a
// refusal before anything is written.
void Socks5Tunnel::sendCredentials()
{
    const QByteArray user = m_proxy.user().toUtf8();
    const QByteArray password = m_proxy.password().toUtf8();
    if (user.size() > 255 || password.size() > 255) {
        fail(Failure::Refused, QStringLiteral("the user name or password for the %1 is longer than 255 bytes").arg(proxyName()));
        return;
    }
    QByteArray request(1, kCredentialsVersion);
    request += char(user.size());
    request += user;
    request += char(password.size());
    request += password;
    m_phase = Phase::Credentials;
    m_socket->write(request);
}

void Socks5Tunnel::sendConnect()
{
    // CONNECT to m_host. An IPv4 or IPv6 literal goes as its raw address bytes, high byte first.
    // Any other name goes in its ASCII-compatible form with a one-byte length, so an empty or
    // over-long form fails.
    QByteArray request("\x05\x01\x00", 3);
    const QHostAddress address(m_host);
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        request += char(kIPv4);
        const quint32 v4 = address.toIPv4Address();
        for (int shift = 24; shift >= 0; shift -= 8)
            request += char((v4 >> shift) & 0xff);
    } else if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        request += char(kIPv6);
        const Q_IPV6ADDR v6 = address.toIPv6Address();
        request.append(reinterpret_cast<const char*>(v6.c), 16);
    } else {
        const QByteArray name = QUrl::toAce(m_host);
        if (name.isEmpty() || name.size() > 255) {
            fail(Failure::Refused, QStringLiteral("the host name %1 cannot be sent to the %2").arg(LogText::peer(m_host), proxyName()));
            return;
        }
        request += char(kDomainName);
        request += char(name.size());
        request += name;
    }
    // Port high byte first: 443 gives 0x01 then 0xBB.
    request += char(m_port >> 8);
    request += char(m_port & 0xff);
    m_phase = Phase::Reply;
    m_socket->write(request);
}

// A close is answered only while the handshake is unfinished. An answer that completed just before
// the close still leads to success.
void Socks5Tunnel::proxyClosed()
{
    if (!m_socket || m_phase == Phase::Done)
        return;
    readAnswer();   // what came before the close
    if (!m_socket || m_phase == Phase::Done)
        return;
    // Never left for a second try that would show the proxy the same
    // credentials again.
    fail(Failure::Refused, QStringLiteral("the %1 closed the connection before its answer ended").arg(proxyName()));
}

// Names the answer the proxy still owes, for a log line about an unfinished handshake; it is empty
// once Done.
QString Socks5Tunnel::waitingFor() const
{
    switch (m_phase) {
    case Phase::Connecting:
        return QStringLiteral("the %1 has not taken the connection").arg(proxyName());
    case Phase::Method:
        return QStringLiteral("the %1 has not answered its greeting").arg(proxyName());
    case Phase::Credentials:
        return QStringLiteral("the %1 has not answered the user name and password").arg(proxyName());
    case Phase::Reply:
        return QStringLiteral("the %1 has not answered CONNECT to %2:%3")
            .arg(proxyName(), LogText::peer(m_host), QString::number(m_port));
    case Phase::Done:
        break;
    }
    return QString();
}

// The first outcome wins, and calls after Done are ignored. The socket is handed to
// dropProxySocket and forgotten before failed is called, so the hook sees this tunnel already
// finished.
void Socks5Tunnel::fail(Failure failure, const QString& why)
{
    if (m_phase == Phase::Done)
        return;
    m_phase = Phase::Done;
    if (m_socket) {
        dropProxySocket(this, m_socket);
        m_socket = nullptr;
    }
    m_hooks.failed(failure, why);
}
