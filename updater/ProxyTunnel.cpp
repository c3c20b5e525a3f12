/*
 * Drives one CONNECT tunnel as a state machine over Phase: connectToProxy opens a socket,
 * sendConnect writes CONNECT, readAnswer feeds the proxy's bytes to ProxyAnswer (head, then a
 * 407's body), bodyDone picks the connection for the next round, and proxyClosed handles a close.
 * A 2xx hands the socket to the established hook; every failure goes through fail. Both paths set
 * Done first, so at most one hook fires. m_rounds counts CONNECTs up to kMostRounds, and
 * m_sameRound keeps a repeat after a close from counting as a new round.
 */
#include "ProxyTunnel.h"

#include "LogText.h"
#include "ProxySocket.h"

#include <QSslSocket>
#include <QUrl>

namespace {

// Three rounds at most: without credentials, with them, and once more for a
// Digest nonce the proxy calls stale.
const int kMostRounds = 3;

} // namespace

ProxyTunnel::ProxyTunnel(const QNetworkProxy& proxy, const QString& host, quint16 port, qint64 readBufferSize,
                         Hooks hooks, QObject* parent)
    : QObject(parent), m_proxy(proxy), m_host(host), m_port(port), m_readBufferSize(readBufferSize),
      m_hooks(std::move(hooks)), m_auth(proxy.user(), proxy.password()), m_answer(m_hooks.allowance)
{
}

void ProxyTunnel::start()
{
    connectToProxy();
}

void ProxyTunnel::connectToProxy()
{
    m_phase = Phase::Connecting;
    // Each connection gets a fresh socket; any earlier one was already dropped by bodyDone or
    // proxyClosed.
    m_socket = openProxySocket(this, m_readBufferSize);
    connect(m_socket, &QSslSocket::connected, this, [this] { sendConnect(); });
    connect(m_socket, &QSslSocket::readyRead, this, [this] { readAnswer(); });
    connect(m_socket, &QSslSocket::disconnected, this, [this] { proxyClosed(); });
    // Before the connection is up, an error means the proxy was not reached; later, it counts as a
    // close only once the socket has left the connected state.
    connect(m_socket, &QSslSocket::errorOccurred, this, [this] {
        if (m_phase == Phase::Connecting)
            fail(Failure::NotReached, QStringLiteral("proxy %1:%2 not reached: %3")
                                          .arg(m_proxy.hostName())
                                          .arg(m_proxy.port())
                                          .arg(LogText::peer(m_socket->errorString())));
        else if (m_socket->state() != QAbstractSocket::ConnectedState)
            proxyClosed();
    });
    m_socket->connectToHost(m_proxy.hostName(), m_proxy.port());
}

void ProxyTunnel::sendConnect()
{
    // Only proxyClosed sets m_sameRound, so resending the same CONNECT on a new connection does
    // not use up one of the three rounds.
    if (!m_sameRound)
        ++m_rounds;
    m_sameRound = false;
    m_answerStarted = false;
    QUrl authority;
    authority.setHost(m_host);
    authority.setPort(m_port);
    // QUrl brackets an IPv6 host, so host "::1" and port 443 give "[::1]:443" for both the request
    // target and Host.
    const QByteArray target = authority.authority(QUrl::FullyEncoded).toLatin1();
    QByteArray request = "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n";
    // Before any 407 nothing is answered, so the first CONNECT carries no credentials.
    if (m_auth.answering())
        request += "Proxy-Authorization: " + m_auth.authorization("CONNECT", target) + "\r\n";
    request += "\r\n";
    m_answer.expect(false);
    m_phase = Phase::Head;
    m_socket->write(request);
}

void ProxyTunnel::readAnswer()
{
    // The socket and phase are checked again on each pass because fail, bodyDone or the
    // established hook may drop the socket or change the phase. Each read takes at most one
    // buffer's worth.
    while (m_socket && (m_phase == Phase::Head || m_phase == Phase::Body) && m_socket->bytesAvailable() > 0) {
        const QByteArray data = m_socket->read(m_readBufferSize);
        m_answerStarted = m_answerStarted || !data.isEmpty();
        qint64 used = 0;
        if (m_phase == Phase::Head) {
            const ProxyAnswer::Step step = m_answer.readHead(data.constData(), data.size(), &used);
            if (step == ProxyAnswer::Step::Refused) {
                fail(Failure::Unreadable, QStringLiteral("the proxy's answer to CONNECT: ") + m_answer.fault());
                return;
            }
            // The head is not complete yet: read what is still buffered, or wait for the next
            // readyRead.
            if (step == ProxyAnswer::Step::More)
                continue;
            const int status = m_answer.status();
            if (status >= 200 && status < 300) {
                // Bytes after the 2xx head, whether in this read or still buffered, would come
                // before the caller's TLS on the socket, so the tunnel fails instead.
                if (used < data.size() || m_socket->bytesAvailable() > 0) {
                    fail(Failure::Unreadable, QStringLiteral("the proxy sent bytes after its answer to CONNECT"));
                    return;
                }
                m_phase = Phase::Done;
                QSslSocket* socket = m_socket;
                m_socket = nullptr;
                // From here the caller owns the socket. Our signals are cut, and clearing its
                // parent keeps the tunnel's deletion from taking the socket with it.
                disconnect(socket, nullptr, this, nullptr);
                socket->setParent(nullptr);
                m_hooks.established(socket);
                return;
            }
            const QString answered = QStringLiteral("the proxy answered CONNECT to %1:%2 with \"%3\"")
                                         .arg(LogText::peer(m_host))
                                         .arg(m_port)
                                         .arg(LogText::peer(m_answer.statusLine()));
            if (status != 407) {
                fail(Failure::Refused, answered);
                return;
            }
            QString why;
            const ProxyAuth::Verdict verdict = m_auth.challenge(m_answer.values("proxy-authenticate"), &why);
            // An answerable challenge still fails at the cap. For example, a third 407 after the
            // stale-nonce retry finds m_rounds at 3.
            if (verdict != ProxyAuth::Verdict::Answer || m_rounds >= kMostRounds) {
                m_credentialsRefused = verdict == ProxyAuth::Verdict::Refused;
                fail(Failure::Refused, answered + QStringLiteral(": ") + why);
                return;
            }
            m_phase = Phase::Body;
        }
        // The body of a 407, read to its end within the allowance.
        const ProxyAnswer::Step step = m_answer.readBody(data.constData() + used, data.size() - used);
        if (step == ProxyAnswer::Step::Refused) {
            fail(Failure::Unreadable, QStringLiteral("the proxy's 407 to CONNECT: ") + m_answer.fault());
            return;
        }
        if (step == ProxyAnswer::Step::Ended) {
            bodyDone();
            return;
        }
    }
}

void ProxyTunnel::bodyDone()
{
    // The next round stays on this connection only if the proxy did not say it closes, the socket
    // is still connected and no more bytes are waiting.
    if (!m_answer.closes() && m_socket->state() == QAbstractSocket::ConnectedState && m_socket->bytesAvailable() == 0) {
        // A proxy that closes after its 407 without a word may not have read
        // the answer: it goes once on a new connection then. Not where the
        // proxy promised to keep this one: its close is its answer.
        m_againOnClose = !m_wentAgain && !m_answer.keepAliveSaid();
        sendConnect();
        return;
    }
    // The answer with credentials goes on a new connection.
    m_againOnClose = false;
    dropProxySocket(this, m_socket);
    connectToProxy();
}

void ProxyTunnel::proxyClosed()
{
    if (!m_socket || m_phase == Phase::Done)
        return;
    if (m_socket->bytesAvailable() > 0) {
        // readAnswer may end the tunnel or, through bodyDone, switch to a new socket in
        // Connecting; then this close is no longer the current one.
        readAnswer();   // what came before the close
        if (!m_socket || m_phase == Phase::Done || m_phase == Phase::Connecting)
            return;
    }
    // A body that runs until the close ends with it, so the round goes on.
    if (m_phase == Phase::Body && m_answer.bodyUntilClose()) {
        bodyDone();
        return;
    }
    if (m_phase == Phase::Head && m_againOnClose && !m_answerStarted) {
        // Closed after its 407, before a byte of the next answer: the same
        // round once more on a new connection, the challenge answered afresh.
        m_againOnClose = false;
        m_wentAgain = true;
        m_sameRound = true;
        dropProxySocket(this, m_socket);
        connectToProxy();
        return;
    }
    // Never left for a second try that would show the proxy the same
    // credentials again.
    fail(Failure::Refused, QStringLiteral("the proxy closed the connection before its answer to CONNECT ended"));
}

QString ProxyTunnel::waitingFor() const
{
    const QString proxy = QStringLiteral("the proxy %1:%2").arg(m_proxy.hostName()).arg(m_proxy.port());
    switch (m_phase) {
    case Phase::Connecting:
        return proxy + QStringLiteral(" has not taken the connection");
    case Phase::Head:
        return proxy + QStringLiteral(" has not answered CONNECT to %1:%2").arg(LogText::peer(m_host)).arg(m_port);
    case Phase::Body:
        return proxy + QStringLiteral(" has not ended its 407 to CONNECT");
    case Phase::Done:
        break;
    }
    return QString();
}

void ProxyTunnel::fail(Failure failure, const QString& why)
{
    // A second failure, or one after the socket went to the caller, is ignored.
    if (m_phase == Phase::Done)
        return;
    m_phase = Phase::Done;
    if (m_socket) {
        dropProxySocket(this, m_socket);
        m_socket = nullptr;
    }
    m_hooks.failed(failure, why);
}
