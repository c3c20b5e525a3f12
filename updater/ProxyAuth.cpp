/*
 * Answers an HTTP proxy's authentication challenges. The Proxy-Authenticate values are parsed into
 * schemes with their parameters, a usable Digest challenge is chosen over Basic, and a
 * Proxy-Authorization value is built for each request. State ties the calls together: challenge()
 * picks m_scheme and m_challenge and restarts the nonce count, and authorization() marks the
 * credentials as sent. A challenge that comes after a sent answer is a refusal, except for one
 * stale Digest nonce. Proxy text shown in the log passes through LogText::peer.
 */
#include "ProxyAuth.h"

#include "LogText.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// A token stops at a blank, a comma or '=', so "realm=x" yields "realm" with pos left on the '='.
QByteArray readToken(const QByteArray& text, int& pos)
{
    const int start = pos;
    while (pos < text.size() && !isBlank(text.at(pos)) && text.at(pos) != ',' && text.at(pos) != '=')
        ++pos;
    return text.mid(start, pos - start);
}

void skipBlanks(const QByteArray& text, int& pos)
{
    while (pos < text.size() && isBlank(text.at(pos)))
        ++pos;
}

// A quoted string (backslash escapes undone) or a token.
QByteArray readValue(const QByteArray& text, int& pos)
{
    // Inside quotes a backslash makes the next byte literal: "a\"b" reads as a"b.
    if (pos < text.size() && text.at(pos) == '"') {
        QByteArray value;
        for (++pos; pos < text.size() && text.at(pos) != '"'; ++pos) {
            if (text.at(pos) == '\\' && pos + 1 < text.size())
                ++pos;
            value += text.at(pos);
        }
        ++pos;   // the closing quote
        return value;
    }
    const int start = pos;
    // An unquoted value runs to a blank or a comma and may hold '=' bytes, which is how the
    // padding of "abc==" shows up as the value "=".
    while (pos < text.size() && !isBlank(text.at(pos)) && text.at(pos) != ',')
        ++pos;
    return text.mid(start, pos - start);
}

// A quoted string. Control bytes (a line end in a proxy's nonce, say) are
// dropped: nothing here may end the field or the head.
QByteArray quoted(const QByteArray& value)
{
    QByteArray out = "\"";
    for (const char c : value) {
        // Where char is signed, bytes from 0x80 up are negative and so kept; only C0 controls and
        // DEL are dropped.
        if ((c >= 0 && c < 0x20) || c == 0x7f)
            continue;
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

QCryptographicHash::Algorithm digestHash(const QByteArray& algorithm)
{
    const QByteArray name = algorithm.toLower();
    // Any name starting with "sha-256", its "-sess" form included, selects SHA-256, and everything
    // else selects MD5; digestUsable has already limited the names.
    return name.startsWith("sha-256") ? QCryptographicHash::Sha256 : QCryptographicHash::Md5;
}

QByteArray hexHash(QCryptographicHash::Algorithm algorithm, const QByteArray& data)
{
    return QCryptographicHash::hash(data, algorithm).toHex();
}

bool offersAuthQop(const QByteArray& qop)
{
    // qop is a comma list such as "auth, auth-int", and only "auth" is answered.
    for (const QByteArray& option : qop.split(','))
        if (option.trimmed().toLower() == "auth")
            return true;
    return false;
}

} // namespace

ProxyAuth::ProxyAuth(const QString& user, const QString& password)
    : m_user(user.toUtf8()), m_password(password.toUtf8())
{
}

QList<ProxyAuth::Challenge> ProxyAuth::parse(const QList<QByteArray>& proxyAuthenticate)
{
    QList<Challenge> challenges;
    // One field value may carry several challenges: `Digest realm="x", nonce="n", Basic realm="y"`
    // gives a Digest challenge with realm and nonce, then a Basic challenge with realm y.
    for (const QByteArray& text : proxyAuthenticate) {
        int pos = 0;
        bool afterScheme = false;   // no comma yet since the scheme: a token68 may follow
        while (pos < text.size()) {
            skipBlanks(text, pos);
            if (pos < text.size() && text.at(pos) == ',') {
                ++pos;
                afterScheme = false;
                continue;
            }
            const QByteArray token = readToken(text, pos);
            skipBlanks(text, pos);
            if (token.isEmpty()) {
                ++pos;   // a stray '='
                continue;
            }
            // A name followed by '=' is a parameter of the latest challenge, and its name is
            // stored in lower case.
            if (pos < text.size() && text.at(pos) == '=' && !challenges.isEmpty()) {
                ++pos;
                skipBlanks(text, pos);
                const bool wasQuoted = pos < text.size() && text.at(pos) == '"';
                const QByteArray value = readValue(text, pos);
                // "abc=" or "abc==" right after the scheme is a token68 with its padding.
                const bool token68 = afterScheme && !wasQuoted && (value.isEmpty() || value.startsWith('='));
                // For `NTLM abc==` the token is "abc" and the value "=", so nothing is stored as a
                // parameter.
                if (!token68)
                    challenges.last().params.insert(token.toLower(), value);
                continue;
            }
            // A second bare token before any comma belongs to a token68 and opens no new
            // challenge.
            if (afterScheme)
                continue;   // a token68 (NTLM, Negotiate): nothing to read in it
            challenges.append(Challenge{token, {}});
            afterScheme = true;
        }
    }
    return challenges;
}

bool ProxyAuth::digestUsable(const Challenge& challenge)
{
    // A missing algorithm means MD5, and an unknown one makes the challenge unusable.
    const QByteArray algorithm = challenge.params.value("algorithm", "MD5").toLower();
    const bool known = algorithm == "md5" || algorithm == "md5-sess" || algorithm == "sha-256"
                    || algorithm == "sha-256-sess";
    const bool qopUsable = !challenge.params.contains("qop") || offersAuthQop(challenge.params.value("qop"));
    // Without a nonce no Digest response can be computed.
    return known && qopUsable && challenge.params.contains("nonce");
}

ProxyAuth::Verdict ProxyAuth::challenge(const QList<QByteArray>& proxyAuthenticate, QString* why)
{
    const QList<Challenge> challenges = parse(proxyAuthenticate);
    const Challenge* digest = nullptr;
    const Challenge* basic = nullptr;
    QByteArray offered;   // the names as the proxy sent them
    for (const Challenge& c : challenges) {
        offered += (offered.isEmpty() ? "" : ", ") + c.scheme;
        const QByteArray scheme = c.scheme.toLower();
        // Only the first usable Digest and the first Basic are kept, and Digest wins whatever
        // order the proxy sent them in.
        if (scheme == "digest" && !digest && digestUsable(c))
            digest = &c;
        else if (scheme == "basic" && !basic)
            basic = &c;
    }
    // The names together are one piece of the proxy's text.
    const QString schemes = challenges.isEmpty() ? QStringLiteral("no scheme") : LogText::peer(offered);

    // m_sent is cleared on every challenge, so a refusal is judged only by credentials sent since
    // the previous challenge.
    const bool wasSent = m_sent;
    m_sent = false;
    if (wasSent) {
        // The same user and password once more only for a Digest nonce that
        // ran out, and only once.
        const bool stale = digest && m_scheme == "Digest" && digest->params.value("stale").toLower() == "true";
        // After credentials were sent, a new challenge refuses them unless it is a stale Digest
        // nonce answering an earlier Digest and no stale nonce was answered before.
        if (!stale || m_staleAnswered) {
            *why = QStringLiteral("the proxy refused the credentials of user \"%1\" (%2)")
                       .arg(QString::fromUtf8(m_user), QString::fromLatin1(m_scheme));
            m_scheme.clear();
            return Verdict::Refused;
        }
        m_staleAnswered = true;
    }
    if (!digest && !basic) {
        *why = QStringLiteral("the proxy asks for %1, which the agent does not speak").arg(schemes);
        m_scheme.clear();
        return Verdict::Unsupported;
    }
    // An empty user name counts as no credentials even when a password is set.
    if (m_user.isEmpty()) {
        *why = QStringLiteral("the proxy asks for credentials (%1) and none are set").arg(schemes);
        m_scheme.clear();
        return Verdict::NoCredentials;
    }
    m_challenge = digest ? *digest : *basic;
    m_scheme = digest ? QByteArray("Digest") : QByteArray("Basic");
    // The nonce count restarts with each new challenge, so its first request sends nc=00000001.
    m_nonceCount = 0;
    return Verdict::Answer;
}

QByteArray ProxyAuth::authorization(const QByteArray& method, const QByteArray& uri)
{
    // Before any challenge, and after any verdict but Answer, no header is produced.
    if (m_scheme.isEmpty())
        return QByteArray();
    m_sent = true;
    if (m_scheme == "Basic")
        return "Basic " + (m_user + ':' + m_password).toBase64();

    const auto& p = m_challenge.params;
    const QByteArray algorithm = p.value("algorithm", "MD5");
    const QCryptographicHash::Algorithm hash = digestHash(algorithm);
    const QByteArray realm = p.value("realm");
    const QByteArray nonce = p.value("nonce");
    const bool qop = p.contains("qop");
    // nc is the request count in hexadecimal, padded to 8 digits: the 26th request since the
    // challenge sends "0000001a".
    const QByteArray nc = QByteArray::number(++m_nonceCount, 16).rightJustified(8, '0');
    // A fresh 64-bit random client nonce goes into each request.
    const QByteArray cnonce = QByteArray::number(QRandomGenerator::global()->generate64(), 16);

    QByteArray ha1 = hexHash(hash, m_user + ':' + realm + ':' + m_password);
    // The "-sess" forms hash HA1 again together with the nonce and this request's client nonce.
    if (algorithm.toLower().endsWith("-sess"))
        ha1 = hexHash(hash, ha1 + ':' + nonce + ':' + cnonce);
    const QByteArray ha2 = hexHash(hash, method + ':' + uri);
    // With qop the response also covers nc, the client nonce and "auth"; without qop it covers
    // only HA1, the nonce and HA2.
    const QByteArray response = qop ? hexHash(hash, ha1 + ':' + nonce + ':' + nc + ':' + cnonce + ":auth:" + ha2)
                                    : hexHash(hash, ha1 + ':' + nonce + ':' + ha2);

    QByteArray out = "Digest username=" + quoted(m_user) + ", realm=" + quoted(realm) + ", nonce=" + quoted(nonce)
                   + ", uri=" + quoted(uri) + ", algorithm=" + algorithm + ", response=" + quoted(response);
    if (p.contains("opaque"))
        out += ", opaque=" + quoted(p.value("opaque"));
    if (qop)
        out += ", qop=auth, nc=" + nc + ", cnonce=" + quoted(cnonce);
    return out;
}
