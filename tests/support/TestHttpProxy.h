#pragma once
// An HTTP proxy on 127.0.0.1 for tests. A request in absolute form
// ("GET http://name:port/path HTTP/1.1") goes on to the origin server given
// at construction, whatever name it carries, with its request line in origin
// form and without Proxy-Authorization; the answers come back as they are.
// CONNECT is refused with 403 (as proxies that allow it only to port 443
// refuse it elsewhere), unless tunnelTo() names a port: then it is answered
// 200 and the connection is carried to that port, whatever name it asked for.
// A request's body (by its Content-Length) goes on with it. Every request
// line and every Proxy-Authorization value is recorded.
//
// With requireCredentials(), every request and CONNECT without the right
// Proxy-Authorization gets a 407 with the scheme's challenge (Digest: MD5,
// qop "auth" unless set otherwise, the user name and password compared as
// UTF-8), sent as soon as its head arrives; its body is read and dropped.
// A Digest nonce is good on every connection, or with noncePerConnection
// only on the connection it was given on. NTLM and Negotiate are only
// offered: nothing answers them.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QTcpServer;

class TestHttpProxy : public QObject
{
public:
    enum class Scheme { None, Basic, Digest, NtlmAndNegotiate };
    // How CONNECT is answered: "200" and then a head that never ends.
    enum class EndlessHead { None, Line, Fields };

    explicit TestHttpProxy(quint16 originPort, QObject* parent = nullptr);
    quint16 port() const;

    void tunnelTo(quint16 port) { m_tunnelPort = port; }
    void requireCredentials(Scheme scheme, const QString& user, const QString& password);
    void answerConnectEndlessly(EndlessHead kind) { m_endless = kind; }

    QList<QByteArray> requestLines;
    QList<QByteArray> authorizations;   // one per request, empty when none came
    int connectsRefused = 0;
    bool closeAfterChallenge = false;   // a 407 ends its connection
    // A 407 ends its connection without saying so (no Connection field).
    bool closeSilentlyAfterChallenge = false;
    // A 407 that keeps its connection says "Connection: keep-alive".
    bool keepAliveSaid = true;
    // A 407 comes as HTTP/1.0 without a Connection field, and its
    // connection ends.
    bool http10Challenge = false;
    bool noncePerConnection = false;    // a Digest nonce is good on its own connection only
    QByteArray digestAlgorithm = "MD5"; // MD5, MD5-sess, SHA-256 or SHA-256-sess
    bool digestQop = true;              // qop "auth"; false: no qop at all
    bool endlessChallengeBody = false;  // a 407's body never ends
    bool chunkedChallengeBody = false;  // a 407's body comes chunked, in small chunks
    bool closeOnRejected = false;       // wrong credentials get no answer: the connection closes
    QByteArray connectFields;           // header lines of the 200 to CONNECT
    QByteArray reason;                  // set: the reason phrase of its 403s and 407s
    QByteArray challengeFields;         // set: the Proxy-Authenticate lines of its 407s, as they are
    int challenges = 0;                 // 407s sent
    int credentialsAccepted = 0;
    int credentialsRejected = 0;        // requests that came with wrong credentials
    qint64 endlessBytes = 0;            // sent of endless heads and bodies
    int endlessOpen = 0;                // connections they still go to
    int connectionsAccepted = 0;        // client connections since the proxy began

    // Internal to the proxy's connections.
    QByteArray statusLine(int status, const char* text) const;
    // A Digest challenge carries `nonce` (a new one per connection with
    // noncePerConnection, else the proxy's own).
    QByteArray nonceFor() const;
    QByteArray challenge(const QByteArray& nonce) const;
    bool authorized(const QByteArray& method, const QByteArray& target, const QByteArray& authorization,
                    const QByteArray& nonce) const;
    // Proxy-Authorization values that came, wrong ones included.
    int credentialsShown() const;
    quint16 tunnelPort() const { return m_tunnelPort; }
    EndlessHead endless() const { return m_endless; }
    Scheme scheme() const { return m_scheme; }

private:
    void accept();
    QTcpServer* m_server;
    quint16 m_originPort;
    quint16 m_tunnelPort = 0;
    Scheme m_scheme = Scheme::None;
    QByteArray m_user;       // UTF-8
    QByteArray m_password;   // UTF-8
    QByteArray m_nonce;
    EndlessHead m_endless = EndlessHead::None;
};
