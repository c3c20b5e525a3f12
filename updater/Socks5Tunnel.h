#pragma once
// A connection to host:port through a SOCKS5 proxy, asked for over a socket
// of our own: the greeting offers "no authentication" and, where the settings
// carry a user name, user and password (sent as UTF-8, only when the proxy
// chooses that method); then CONNECT names the host as the address gave it
// (the proxy resolves a name). Every answer of the proxy has a fixed shape
// and is read to exactly its length, so nothing of the host's bytes is taken
// for the proxy's; an answer that is not of that shape, a refusal or a close
// fails the tunnel once with its reason. Once the proxy reports the
// connection made, the socket goes to the caller: as it is for plain HTTP,
// to start TLS on for https. Nothing is retried.
#include "ProxyTunnel.h"

#include <QByteArray>
#include <QNetworkProxy>
#include <QObject>
#include <QString>
#include <functional>

class QSslSocket;

class Socks5Tunnel : public QObject
{
public:
    using Failure = ProxyTunnel::Failure;

    struct Hooks
    {
        std::function<void(QSslSocket* socket)> established;   // the socket is the caller's now
        std::function<void(Failure failure, const QString& why)> failed;
    };

    Socks5Tunnel(const QNetworkProxy& proxy, const QString& host, quint16 port, qint64 readBufferSize, Hooks hooks,
                 QObject* parent);
    void start();

    // Whether the proxy refused the user name and password.
    bool credentialsRefused() const { return m_credentialsRefused; }
    // What the proxy has left unanswered, while the tunnel is not open yet
    // ("the SOCKS5 proxy h:p has not answered its greeting"); empty otherwise.
    QString waitingFor() const;

private:
    enum class Phase { Connecting, Method, Credentials, Reply, Done };

    void greet();
    void readAnswer();
    // Moves bytes of the socket into m_in until it holds `size`; false while
    // fewer have come.
    bool take(int size);
    void sendCredentials();
    void sendConnect();
    void proxyClosed();
    void fail(Failure failure, const QString& why);
    QString proxyName() const;

    QNetworkProxy m_proxy;
    QString m_host;
    quint16 m_port;
    qint64 m_readBufferSize;
    Hooks m_hooks;
    QSslSocket* m_socket = nullptr;
    Phase m_phase = Phase::Connecting;
    QByteArray m_in;   // the answer read so far
    bool m_credentialsRefused = false;
};
