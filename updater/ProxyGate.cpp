#include "ProxyGate.h"

#include "LogText.h"

namespace {

const int kKeptBody = 64 * 1024;   // request bodies here are small forms, if any
// Three rounds at most: without credentials, with them, and once more for a
// Digest nonce the proxy calls stale.
const int kMostRounds = 3;

QByteArray withAuthorization(QByteArray head, const QByteArray& authorization)
{
    if (!authorization.isEmpty())
        head.insert(head.size() - 2, "Proxy-Authorization: " + authorization + "\r\n");
    return head;
}

} // namespace

ProxyGate::ProxyGate(const QString& user, const QString& password, ProxyAnswer::Allowance allowance)
    : m_auth(user, password), m_answer(std::move(allowance))
{
}

QByteArray ProxyGate::request(const QByteArray& head, const QByteArray& method, const QByteArray& uri)
{
    m_request = head;
    m_method = method;
    m_uri = uri;
    m_body.clear();
    m_bodyLost = false;
    m_rounds = 0;
    m_againOnClose = false;
    m_wentAgain = false;
    m_answer.expect(method == "HEAD");
    m_head.clear();
    m_state = State::Head;
    return withAuthorization(head, m_auth.authorization(method, uri));
}

void ProxyGate::requestBody(const char* data, int size)
{
    if (m_body.size() + size <= kKeptBody)
        m_body.append(data, size);
    else
        m_bodyLost = true;
}

QByteArray ProxyGate::resend(bool sameConnection)
{
    // A proxy that closes after its 407 without a word may not have read
    // this: it goes once more on a new connection then. Not where the proxy
    // promised to keep the connection: its close is its answer.
    m_againOnClose = sameConnection && !m_wentAgain && !m_answer.keepAliveSaid();
    m_answer.expect(m_method == "HEAD");
    m_head.clear();
    m_state = State::Head;
    return withAuthorization(m_request, m_auth.authorization(m_method, m_uri)) + m_body;
}

ProxyGate::Step ProxyGate::read(const QByteArray& data, QByteArray* pass, QString* why)
{
    qint64 used = 0;
    if (m_state == State::Head) {
        const ProxyAnswer::Step step = m_answer.readHead(data.constData(), data.size(), &used);
        m_head.append(data.constData(), int(used));
        if (step == ProxyAnswer::Step::Refused) {
            *why = m_answer.fault();
            return Step::HeadRefused;
        }
        if (step == ProxyAnswer::Step::More)
            return Step::More;
        if (m_answer.status() != 407) {
            // Read again, whole, by the answer reader.
            m_state = State::Off;
            m_auth.accepted();
            pass->swap(m_head);
            m_head.clear();
            pass->append(data.constData() + used, int(data.size() - used));
            return Step::Pass;
        }
        m_head.clear();
        QString reason;
        const ProxyAuth::Verdict verdict = m_auth.challenge(m_answer.values("proxy-authenticate"), &reason);
        const QString answered =
            QStringLiteral("the proxy answered with \"%1\"").arg(LogText::peer(m_answer.statusLine()));
        m_credentialsRefused = verdict == ProxyAuth::Verdict::Refused;
        if (verdict == ProxyAuth::Verdict::Answer && m_bodyLost)
            reason = QStringLiteral("the request's body is too large to send again");
        if (verdict != ProxyAuth::Verdict::Answer || m_bodyLost || ++m_rounds >= kMostRounds) {
            m_state = State::Off;
            *why = answered + QStringLiteral(": ") + reason;
            return Step::Refused;
        }
        m_state = State::Body;
    }
    // The body of a 407, read to its end within the allowance.
    const ProxyAnswer::Step step = m_answer.readBody(data.constData() + used, data.size() - used);
    if (step == ProxyAnswer::Step::Refused) {
        *why = QStringLiteral("its 407: ") + m_answer.fault();
        return Step::Unreadable;
    }
    if (step != ProxyAnswer::Step::Ended)
        return Step::More;
    return m_answer.closes() ? Step::Reconnect : Step::Resend;
}

ProxyGate::Step ProxyGate::closed(QString* why)
{
    if (m_state == State::Body && m_answer.bodyUntilClose())
        return Step::Reconnect;
    if (m_state == State::Head && m_head.isEmpty() && m_againOnClose) {
        // Closed after its 407, before a byte of the next answer.
        m_againOnClose = false;
        m_wentAgain = true;
        return Step::Reconnect;
    }
    if (m_state != State::Off && m_auth.unproven()) {
        *why = QStringLiteral("the proxy closed the connection before its answer ended");
        return Step::Unanswered;
    }
    return Step::More;
}
