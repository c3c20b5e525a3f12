/*
 * A local HTTP proxy for tests. TestHttpProxy listens on a free localhost port and gives each
 * accepted connection a ProxyLink, which owns the client socket and its own socket to the origin.
 * A ProxyLink parses request heads, records their request lines and Proxy-Authorization values on
 * the proxy, and checks credentials against the proxy's scheme. It then sends a 407 challenge,
 * forwards the request to the origin with its target cut to the path, or, for CONNECT, opens a
 * tunnel to tunnelPort. Public fields on TestHttpProxy choose behaviours such as closing after a
 * challenge, chunked or endless bodies and endless heads, and count what happened.
 */
#include "TestHttpProxy.h"

#include <QCryptographicHash>
#include <QHash>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// feedEndless refills the client socket whenever its pending output drops below this. The queue
// therefore stays near this size plus at most one piece.
const qint64 kEndlessQueue = 256 * 1024;   // kept queued toward a client of an endless head

// "name=value" and name="value" pairs of an authorization, unquoted.
QHash<QByteArray, QByteArray> digestFields(const QByteArray& text)
{
    QHash<QByteArray, QByteArray> fields;
    // Group 1 is the name, group 2 the whole value, quoted or not, and group 3 the inside of the
    // quotes, where a backslash escapes the next character. nonce="a\"b", nc=00000001 gives nonce
    // a"b and nc 00000001. Names are lowercased.
    static const QRegularExpression pair(QStringLiteral("([A-Za-z0-9_-]+)\\s*=\\s*(\"((?:[^\"\\\\]|\\\\.)*)\"|[^,\\s]*)"));
    auto it = pair.globalMatch(QString::fromUtf8(text));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        QString value = m.captured(2).startsWith(QLatin1Char('"')) ? m.captured(3) : m.captured(2);
        value.replace(QRegularExpression(QStringLiteral("\\\\(.)")), QStringLiteral("\\1"));
        fields.insert(m.captured(1).toLower().toUtf8(), value.toUtf8());
    }
    return fields;
}

QByteArray hashHex(const QByteArray& algorithm, const QByteArray& data)
{
    // Any algorithm starting with "SHA-256", the -sess form included, uses SHA-256; every other
    // one uses MD5.
    const bool sha256 = algorithm.toLower().startsWith("sha-256");
    return QCryptographicHash::hash(data, sha256 ? QCryptographicHash::Sha256 : QCryptographicHash::Md5).toHex();
}

// One client connection and its connection to the origin.
class ProxyLink : public QObject
{
public:
    // The link is a child of the proxy and takes the client socket as its own child, so deleting
    // the link deletes both sockets.
    ProxyLink(TestHttpProxy* proxy, QTcpSocket* client, quint16 originPort)
        : QObject(proxy), m_proxy(proxy), m_client(client), m_nonce(proxy->nonceFor())
    {
        client->setParent(this);
        connect(client, &QTcpSocket::readyRead, this, [this] { fromClient(); });
        connect(client, &QTcpSocket::disconnected, this, [this] { end(); });
        // bytesWritten drives feedEndless, so an endless answer is refilled as the client drains
        // it.
        connect(client, &QTcpSocket::bytesWritten, this, [this] { feedEndless(); });
        openOrigin(originPort);
    }

private:
    void openOrigin(quint16 port)
    {
        // For a CONNECT, this replaces the origin connection opened by the constructor. The old
        // connection's signals are cut first so that its disconnection does not close the client.
        if (m_origin) {
            disconnect(m_origin, nullptr, this, nullptr);
            m_origin->abort();
            m_origin->deleteLater();
        }
        m_origin = new QTcpSocket(this);
        // Origin bytes go to the client unparsed, whether forwarding or tunnelling.
        connect(m_origin, &QTcpSocket::readyRead, this, [this] { m_client->write(m_origin->readAll()); });
        connect(m_origin, &QTcpSocket::disconnected, this, [this] { m_client->disconnectFromHost(); });
        // NoProxy keeps this socket out of any application-wide proxy setting.
        m_origin->setProxy(QNetworkProxy::NoProxy);
        m_origin->connectToHost(QHostAddress::LocalHost, port);
    }

    void fromClient()
    {
        m_in += m_client->readAll();
        // Once tunnelling, client bytes go straight to the origin; during an endless answer they
        // are read and dropped.
        if (m_tunnelling || m_endless) {
            if (m_tunnelling)
                m_origin->write(m_in);
            m_in.clear();
            return;
        }
        // Each pass first finishes the previous request's body, then takes the next complete head,
        // so pipelined requests in one read are all handled.
        for (;;) {
            if (m_bodyLeft > 0) {
                // A request's body: on to the origin, or dropped after a 407.
                const int n = int(qMin<qint64>(m_bodyLeft, m_in.size()));
                if (m_bodyToOrigin)
                    m_origin->write(m_in.constData(), n);
                m_in.remove(0, n);
                m_bodyLeft -= n;
                if (m_bodyLeft > 0)
                    return;
            }
            const int end = m_in.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            QByteArray head = m_in.left(end + 4);
            m_in.remove(0, end + 4);
            const int lineEnd = head.indexOf("\r\n");
            const QByteArray line = head.left(lineEnd);
            m_proxy->requestLines << line;
            const QList<QByteArray> parts = line.split(' ');
            QByteArray authorization;
            QByteArray fields;
            qint64 bodySize = 0;
            // Splitting on '\n' and trimming drops the '\r'. Proxy-Authorization is held back and
            // every other field is forwarded; Content-Length also sets the body size, with a
            // negative value counting as 0.
            for (const QByteArray& field : head.mid(lineEnd + 2).split('\n')) {
                const QByteArray trimmed = field.trimmed();
                if (trimmed.isEmpty())
                    continue;
                if (trimmed.toLower().startsWith("proxy-authorization:")) {
                    authorization = trimmed.mid(20).trimmed();
                    continue;
                }
                if (trimmed.toLower().startsWith("content-length:"))
                    bodySize = qMax<qint64>(0, trimmed.mid(15).trimmed().toLongLong());
                fields += trimmed + "\r\n";
            }
            // An empty entry is recorded for a request with no credentials; credentialsShown
            // counts the rest.
            m_proxy->authorizations << authorization;
            if (m_proxy->scheme() != TestHttpProxy::Scheme::None) {
                if (!authorization.isEmpty()) {
                    // The method and the request-target as sent serve as Digest's method and uri.
                    if (m_proxy->authorized(parts.value(0), parts.value(1), authorization, m_nonce)) {
                        ++m_proxy->credentialsAccepted;
                    } else {
                        ++m_proxy->credentialsRejected;
                        // Rejected credentials count as none, so the request is challenged again,
                        // unless closeOnRejected drops the connection.
                        authorization.clear();
                        if (m_proxy->closeOnRejected) {
                            m_in.clear();
                            m_client->disconnectFromHost();
                            return;
                        }
                    }
                }
                if (authorization.isEmpty()) {
                    // Answered at once, as real proxies do, whether the
                    // body came yet or not; the body is then dropped.
                    challenge();
                    // These options have already closed the connection and cleared m_in, so
                    // parsing stops.
                    if (m_proxy->closeAfterChallenge || m_proxy->closeSilentlyAfterChallenge
                        || m_proxy->http10Challenge)
                        return;
                    // Otherwise the challenged request's body is read and dropped, and the next
                    // request on the connection is parsed.
                    m_bodyLeft = bodySize;
                    m_bodyToOrigin = false;
                    continue;
                }
            }
            // A CONNECT ends parsing: any bytes after its head stay in m_in for connectAnswer to
            // pass into the tunnel.
            if (parts.value(0) == "CONNECT") {
                connectAnswer();
                return;
            }
            // "http://name:port/path" to "/path".
            QByteArray target = parts.value(1);
            const int scheme = target.indexOf("://");
            const int slash = scheme < 0 ? -1 : target.indexOf('/', scheme + 3);
            target = scheme < 0 ? target : slash < 0 ? QByteArray("/") : target.mid(slash);
            m_origin->write(parts.value(0) + ' ' + target + ' ' + parts.value(2) + "\r\n" + fields + "\r\n");
            m_bodyLeft = bodySize;
            m_bodyToOrigin = true;
        }
    }

    void challenge()
    {
        ++m_proxy->challenges;
        // Announces a huge Content-Length, then streams letters that never reach it.
        if (m_proxy->endlessChallengeBody) {
            m_client->write(m_proxy->statusLine(407, "Proxy Authentication Required") + m_proxy->challenge(m_nonce)
                            + "Content-Length: 1000000000000\r\n\r\n");
            startEndless(false);
            return;
        }
        const QByteArray body = "proxy credentials needed\n";
        QByteArray framed = "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        QByteArray payload = body;
        if (m_proxy->chunkedChallengeBody) {
            // Three-byte chunks with an extension, then a trailer.
            framed = "Transfer-Encoding: chunked\r\n";
            payload.clear();
            // The 25-byte body becomes eight 3-byte chunks and one 1-byte chunk, each with a
            // ";x=y" extension.
            for (int at = 0; at < body.size(); at += 3)
                payload += QByteArray::number(qMin(3, body.size() - at), 16) + ";x=y\r\n" + body.mid(at, 3) + "\r\n";
            payload += "0\r\nX-Trailer: t\r\n\r\n";
        }
        // All three options close after writing. Only closeAfterChallenge says "Connection:
        // close"; the other two send no Connection field.
        const bool closes =
            m_proxy->closeAfterChallenge || m_proxy->closeSilentlyAfterChallenge || m_proxy->http10Challenge;
        QByteArray connection;
        if (m_proxy->closeAfterChallenge)
            connection = "Connection: close\r\n";
        else if (!closes && m_proxy->keepAliveSaid)
            connection = "Connection: keep-alive\r\n";
        QByteArray statusLine = m_proxy->statusLine(407, "Proxy Authentication Required");
        // statusLine always begins with the eight bytes "HTTP/1.1", which this overwrites.
        if (m_proxy->http10Challenge)
            statusLine.replace(0, 8, "HTTP/1.0");
        m_client->write(statusLine + m_proxy->challenge(m_nonce) + framed + connection + "\r\n" + payload);
        if (closes) {
            m_in.clear();
            m_client->disconnectFromHost();
        }
    }

    void connectAnswer()
    {
        // With an endless head, the CONNECT gets a 200 that never ends, and no tunnel is opened.
        // For Line, one X-Long field runs on with letters; otherwise header fields repeat.
        if (m_proxy->endless() != TestHttpProxy::EndlessHead::None) {
            const bool line = m_proxy->endless() == TestHttpProxy::EndlessHead::Line;
            m_client->write(line ? QByteArray("HTTP/1.1 200 Connection established\r\nX-Long: ")
                                 : QByteArray("HTTP/1.1 200 Connection established\r\n"));
            startEndless(!line);
            return;
        }
        // A tunnelPort of 0 means there is no tunnel target, so the CONNECT is refused with a 403
        // and counted.
        if (m_proxy->tunnelPort() == 0) {
            ++m_proxy->connectsRefused;
            m_client->write(m_proxy->statusLine(403, "Forbidden") + "Content-Length: 0\r\nConnection: close\r\n\r\n");
            m_client->disconnectFromHost();
            return;
        }
        openOrigin(m_proxy->tunnelPort());
        m_tunnelling = true;
        m_client->write("HTTP/1.1 200 Connection established\r\n" + m_proxy->connectFields + "\r\n");
        // Bytes the client sent after the CONNECT head in the same read are passed to the origin
        // here rather than lost.
        if (!m_in.isEmpty()) {
            m_origin->write(m_in);
            m_in.clear();
        }
    }

    // Bytes without end: fields, or else one run of letters (a line or a body).
    void startEndless(bool fields)
    {
        // m_endless also makes fromClient drop everything the client sends from now on.
        m_endless = true;
        m_endlessFields = fields;
        // end() takes this back down, once per link.
        ++m_proxy->endlessOpen;
        feedEndless();
    }

    void feedEndless()
    {
        if (!m_endless || m_ended)
            return;
        static const QByteArray letters(64 * 1024, 'a');
        static const QByteArray fields = QByteArray("X-Field: value\r\n").repeated(4096);
        const QByteArray& piece = m_endlessFields ? fields : letters;
        // Both pieces are 64 KiB (16 bytes * 4096 for fields). endlessBytes counts bytes queued,
        // not bytes the client read.
        while (m_client->state() == QAbstractSocket::ConnectedState && m_client->bytesToWrite() < kEndlessQueue) {
            m_client->write(piece);
            m_proxy->endlessBytes += piece.size();
        }
    }

    void end()
    {
        // end() can run only once, so endlessOpen is decremented at most once per link.
        if (m_ended)
            return;
        m_ended = true;
        if (m_endless)
            --m_proxy->endlessOpen;
        // deleteLater, because end() runs from a signal of the client socket, which this link
        // owns.
        m_origin->abort();
        deleteLater();
    }

    TestHttpProxy* m_proxy;
    QTcpSocket* m_client;
    // Taken from nonceFor at construction: either the proxy's shared nonce or a fresh one.
    QByteArray m_nonce;             // of this connection's challenges
    QTcpSocket* m_origin = nullptr;
    QByteArray m_in;
    qint64 m_bodyLeft = 0;          // of the request being read
    bool m_bodyToOrigin = false;    // false: its request was challenged
    bool m_tunnelling = false;
    bool m_endless = false;
    bool m_endlessFields = false;
    bool m_ended = false;
};

} // namespace

// Port 0 lets the system pick a free port, which port() reports.
TestHttpProxy::TestHttpProxy(quint16 originPort, QObject* parent)
    : QObject(parent), m_server(new QTcpServer(this)), m_originPort(originPort)
{
    connect(m_server, &QTcpServer::newConnection, this, [this] { accept(); });
    m_server->listen(QHostAddress::LocalHost, 0);
}

QByteArray TestHttpProxy::statusLine(int status, const char* text) const
{
    // reason, when set, replaces the text of every status line this proxy writes.
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + (reason.isEmpty() ? QByteArray(text) : reason) + "\r\n";
}

quint16 TestHttpProxy::port() const
{
    return m_server->serverPort();
}

void TestHttpProxy::requireCredentials(Scheme scheme, const QString& user, const QString& password)
{
    m_scheme = scheme;
    m_user = user.toUtf8();
    m_password = password.toUtf8();
    // A new random hex nonce on each call. Links that already exist keep the nonce they copied.
    m_nonce = QByteArray::number(QRandomGenerator::global()->generate64(), 16);
}

QByteArray TestHttpProxy::nonceFor() const
{
    return noncePerConnection ? QByteArray::number(QRandomGenerator::global()->generate64(), 16) : m_nonce;
}

QByteArray TestHttpProxy::challenge(const QByteArray& nonce) const
{
    // challengeFields, when set, are sent verbatim in place of any scheme's header lines.
    if (!challengeFields.isEmpty())
        return challengeFields;
    switch (m_scheme) {
    case Scheme::Basic:
        return "Proxy-Authenticate: Basic realm=\"proxy.test\"\r\n";
    case Scheme::Digest:
        return "Proxy-Authenticate: Digest realm=\"proxy.test\", nonce=\"" + nonce + "\""
             + (digestQop ? ", qop=\"auth\"" : "") + ", algorithm=" + digestAlgorithm + "\r\n";
    case Scheme::NtlmAndNegotiate:
        // Only offers these schemes: authorized() accepts no credentials for them, so every
        // attempt is rejected.
        return "Proxy-Authenticate: Negotiate\r\nProxy-Authenticate: NTLM\r\n";
    case Scheme::None:
        break;
    }
    return QByteArray();
}

bool TestHttpProxy::authorized(const QByteArray& method, const QByteArray& target, const QByteArray& authorization,
                               const QByteArray& nonce) const
{
    if (m_scheme == Scheme::Basic)
        return authorization == "Basic " + (m_user + ':' + m_password).toBase64();
    if (m_scheme != Scheme::Digest || !authorization.startsWith("Digest "))
        return false;
    const QHash<QByteArray, QByteArray> f = digestFields(authorization.mid(7));
    // The nonce must be this connection's and the uri exactly the request-target sent; qop must be
    // empty when digestQop is off.
    if (f.value("username") != m_user || f.value("nonce") != nonce || f.value("uri") != target
        || f.value("realm") != "proxy.test" || f.value("qop") != (digestQop ? "auth" : "")
        || f.value("algorithm").toLower() != digestAlgorithm.toLower())
        return false;
    const QByteArray& a = digestAlgorithm;
    // HA1 is the hash of user:realm:password, hashed again with nonce and cnonce for -sess
    // algorithms. HA2 is the hash of method:uri. The response hashes HA1, the nonce, nc, cnonce
    // and "auth" with HA2 when qop is in use, and otherwise only HA1, the nonce and HA2.
    QByteArray ha1 = hashHex(a, m_user + ':' + f.value("realm") + ':' + m_password);
    if (a.toLower().endsWith("-sess"))
        ha1 = hashHex(a, ha1 + ':' + nonce + ':' + f.value("cnonce"));
    const QByteArray ha2 = hashHex(a, method + ':' + target);
    const QByteArray expected =
        digestQop ? hashHex(a, ha1 + ':' + nonce + ':' + f.value("nc") + ':' + f.value("cnonce") + ":auth:" + ha2)
                  : hashHex(a, ha1 + ':' + nonce + ':' + ha2);
    return f.value("response") == expected;
}

int TestHttpProxy::credentialsShown() const
{
    // Requests without credentials are recorded as empty arrays: 5 requests, 2 of them without,
    // give 3.
    return int(authorizations.size()) - int(authorizations.count(QByteArray()));
}

void TestHttpProxy::accept()
{
    // Loops because several connections can be pending at one newConnection. Each link parents
    // itself to the proxy.
    while (QTcpSocket* client = m_server->nextPendingConnection()) {
        ++connectionsAccepted;
        new ProxyLink(this, client, m_originPort);
    }
}
