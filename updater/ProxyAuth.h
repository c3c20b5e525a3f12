#pragma once
// Answers an HTTP proxy's challenges (the Proxy-Authenticate fields of a
// 407) for one connection to it, in the scheme the proxy asks for: Digest
// (MD5, SHA-256 and their "-sess" forms, qop "auth" or none) before Basic.
// NTLM and Negotiate are not spoken: a proxy that offers only those is
// refused with the names of its schemes.
//
// The user name and password are always sent as UTF-8, whatever the scheme.
// Credentials are sent only in answer to a challenge, and a second 407 after
// they went out means the proxy refused them: they are not sent again (only a
// Digest nonce that the proxy calls stale is answered once more).
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

class ProxyAuth
{
public:
    enum class Verdict {
        Answer,          // authorization() now answers the challenge
        NoCredentials,   // the proxy wants credentials and none are set
        Unsupported,     // no scheme the proxy offers is spoken here
        Refused          // the credentials already sent were refused
    };

    ProxyAuth(const QString& user, const QString& password);

    // Reads the challenges of a 407 (every Proxy-Authenticate value). `why`
    // says in one line why the verdict is not Answer.
    Verdict challenge(const QList<QByteArray>& proxyAuthenticate, QString* why);
    // Whether a challenge was taken that authorization() can answer.
    bool answering() const { return !m_scheme.isEmpty(); }
    // The Proxy-Authorization value for a request with `method` and the
    // request target `uri` as it goes on the request line.
    QByteArray authorization(const QByteArray& method, const QByteArray& uri);
    // The proxy took the last answer: a later stale nonce is answered again.
    void accepted()
    {
        m_staleAnswered = false;
        m_proven = m_proven || m_sent;
    }
    // Credentials went out that the proxy has not taken yet.
    bool unproven() const { return m_sent && !m_proven; }
    // The scheme being answered ("Basic", "Digest"), empty before a challenge.
    QByteArray scheme() const { return m_scheme; }

    struct Challenge
    {
        QByteArray scheme;                     // as sent
        QHash<QByteArray, QByteArray> params;  // names in lower case, values unquoted
    };
    // Every challenge in the values, in order.
    static QList<Challenge> parse(const QList<QByteArray>& proxyAuthenticate);

private:
    static bool digestUsable(const Challenge& challenge);

    QByteArray m_user;       // UTF-8
    QByteArray m_password;   // UTF-8
    QByteArray m_scheme;
    Challenge m_challenge;
    quint32 m_nonceCount = 0;
    bool m_sent = false;         // credentials went out since the last challenge
    bool m_staleAnswered = false;
    bool m_proven = false;       // the proxy took these credentials on this connection
};
