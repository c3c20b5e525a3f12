#pragma once
// A tunnel through an HTTP proxy to host:port, asked for with CONNECT over a
// socket of our own, so that the proxy's answer is read like any answer
// (ProxyAnswer: the head within its bounds, a 407's body within the held
// allowance) and its challenges are answered by ProxyAuth. Once the proxy
// answers 2xx, the socket goes to the caller, who starts TLS on it.
//
// A 407 is answered on the same connection, which persists as HTTP/1.1 says,
// or on a new one when the proxy says it closes it. A proxy that closes after
// its 407 all the same, before a byte of the next answer, gets the answer
// once more on a new connection. Past a bound, or when the proxy refuses,
// the tunnel fails once with its reason; refused credentials are never sent
// again.
#include "ProxyAnswer.h"
#include "ProxyAuth.h"

#include <QNetworkProxy>
#include <QObject>
#include <QString>
#include <functional>

class QSslSocket;

class ProxyTunnel : public QObject
{
public:
    enum class Failure {
        NotReached,   // no connection to the proxy
        Unreadable,   // its answer past a bound or unreadable: the transfer ends
        Refused       // it answered, but no tunnel (status() says how)
    };

    struct Hooks
    {
        // How many of `size` body bytes of a refusal may be read.
        ProxyAnswer::Allowance allowance;
        std::function<void(QSslSocket* socket)> established;   // the socket is the caller's now
        std::function<void(Failure failure, const QString& why)> failed;
    };

    ProxyTunnel(const QNetworkProxy& proxy, const QString& host, quint16 port, qint64 readBufferSize, Hooks hooks,
                QObject* parent);
    void start();

    // The proxy's status for a Refused failure (407: credentials).
    int status() const { return m_answer.status(); }
    // Whether the credentials themselves were refused.
    bool credentialsRefused() const { return m_credentialsRefused; }
    // What the proxy has left unanswered, while the tunnel is not open yet
    // ("the proxy h:p has not answered CONNECT to ..."); empty otherwise.
    QString waitingFor() const;

private:
    void connectToProxy();
    void sendConnect();
    void readAnswer();
    void bodyDone();
    void proxyClosed();
    void fail(Failure failure, const QString& why);

    QNetworkProxy m_proxy;
    QString m_host;
    quint16 m_port;
    qint64 m_readBufferSize;
    Hooks m_hooks;
    ProxyAuth m_auth;
    ProxyAnswer m_answer;
    QSslSocket* m_socket = nullptr;
    enum class Phase { Connecting, Head, Body, Done } m_phase = Phase::Connecting;
    int m_rounds = 0;
    bool m_sameRound = false;       // the next CONNECT repeats the last one on a new connection
    bool m_answerStarted = false;   // a byte of the answer to the last CONNECT came
    bool m_againOnClose = false;    // a close now sends the last CONNECT once more
    bool m_wentAgain = false;
    bool m_credentialsRefused = false;
};
