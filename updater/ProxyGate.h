#pragma once
// Plain HTTP through an HTTP proxy, on one connection to it. Each request
// goes with the answer to the proxy's last challenge (none before the first
// one: credentials go only where they are asked for), and each answer's head
// is read here before the answer reader sees it, so that a 407 is answered
// by sending the request once more with credentials (ProxyAuth), as on the
// tunnel's road, and never reaches the manager. The connection persists as
// HTTP/1.1 says; a proxy that closes after its 407 all the same, before a
// byte of the next answer, gets the request once more on a new connection.
// One request at a time.
#include "ProxyAnswer.h"
#include "ProxyAuth.h"

#include <QByteArray>
#include <QString>

class ProxyGate
{
public:
    enum class Step {
        More,          // nothing for the answer reader yet
        Pass,          // the answer is not the proxy's: its bytes go on
        Resend,        // the request goes again (resend()) on this connection
        Reconnect,     // ... on a new connection to the proxy (resend(false))
        Refused,       // no answer to the challenge (why): the manager gets a 407
        Unanswered,    // the proxy closed before answering credentials: the manager gets a 502
        HeadRefused,   // the answer's head past its bound or unreadable (why)
        Unreadable     // the 407's body past its allowance (why)
    };

    ProxyGate(const QString& user, const QString& password, ProxyAnswer::Allowance allowance);

    // The head of a request on its way to the proxy, in absolute form and
    // without credentials; returns it as it goes.
    QByteArray request(const QByteArray& head, const QByteArray& method, const QByteArray& uri);
    // Body bytes of that request (kept for a resend within a bound).
    void requestBody(const char* data, int size);
    // The request once more, with the answer to the challenge, on the
    // connection of the 407 or on a new one.
    QByteArray resend(bool sameConnection);

    // Whether answer bytes go through read() now.
    bool reading() const { return m_state != State::Off; }
    // Bytes of the proxy; on Pass, `pass` holds what goes on to the reader.
    Step read(const QByteArray& data, QByteArray* pass, QString* why);
    // The proxy closed the connection while reading(): More when nothing
    // is owed to the proxy's side of things.
    Step closed(QString* why);
    // Whether the last refusal was of the credentials themselves.
    bool credentialsRefused() const { return m_credentialsRefused; }

private:
    enum class State { Off, Head, Body };

    ProxyAuth m_auth;
    ProxyAnswer m_answer;
    State m_state = State::Off;
    QByteArray m_head;          // the raw head read so far
    QByteArray m_request;       // the request as sent, without credentials
    QByteArray m_method;
    QByteArray m_uri;
    QByteArray m_body;
    bool m_bodyLost = false;    // too large to keep for a resend
    int m_rounds = 0;
    bool m_againOnClose = false;   // a close now sends the request once more
    bool m_wentAgain = false;
    bool m_credentialsRefused = false;
};
