// How a proxy's challenges are read and answered: the scheme chosen among
// several (in one field or many, with a token68 beside them), what cannot be
// answered, and when credentials count as refused.
#include "ProxyAuth.h"

#include <gtest/gtest.h>

namespace {

// Always passes a local reason to challenge, so callers that don't want the reason can leave `why`
// null. The reason is copied out only when `why` is given.
ProxyAuth::Verdict verdictFor(ProxyAuth& auth, const QList<QByteArray>& fields, QString* why = nullptr)
{
    QString reason;
    const ProxyAuth::Verdict verdict = auth.challenge(fields, &reason);
    if (why)
        *why = reason;
    return verdict;
}

} // namespace

TEST(ProxyAuth, TheSchemeAnsweredIsTheBestOneSpoken)
{
    struct Case
    {
        const char* name;
        QList<QByteArray> fields;
        ProxyAuth::Verdict verdict;
        QByteArray scheme;   // answered, or the text the reason must hold
    };
    // The rows cover one comma-separated field holding several challenges. A quoted nonce holding
    // a comma must not split the field. The rows also cover Digest challenges the code cannot meet
    // (no nonce, an unspoken algorithm, only auth-int), which must fall back to Basic. A Negotiate
    // token68 must not count as a scheme of its own.
    const std::vector<Case> cases = {
        {"Basic", {"Basic realm=\"p\""}, ProxyAuth::Verdict::Answer, "Basic"},
        {"Digest after Basic in one field", {"Basic realm=\"p\", Digest realm=\"p\", nonce=\"n, with comma\""},
         ProxyAuth::Verdict::Answer, "Digest"},
        {"Digest in a field of its own", {"Basic realm=\"p\"", "Digest nonce=abc, realm=p, qop=\"auth-int, auth\""},
         ProxyAuth::Verdict::Answer, "Digest"},
        {"a Digest without nonce falls back", {"Digest realm=\"p\"", "Basic realm=\"p\""},
         ProxyAuth::Verdict::Answer, "Basic"},
        {"an algorithm not spoken falls back", {"Digest realm=\"p\", nonce=\"n\", algorithm=SHA-512-256, Basic realm=p"},
         ProxyAuth::Verdict::Answer, "Basic"},
        {"qop auth-int alone falls back", {"Digest realm=\"p\", nonce=\"n\", qop=\"auth-int\"", "Basic realm=p"},
         ProxyAuth::Verdict::Answer, "Basic"},
        {"SHA-256 sessions", {"Digest realm=\"p\", nonce=\"n\", algorithm=SHA-256-sess, qop=auth"},
         ProxyAuth::Verdict::Answer, "Digest"},
        {"NTLM and Negotiate only", {"NTLM", "Negotiate TlRMTVNTUAACAAAADAAMADgAAAAF=="},
         ProxyAuth::Verdict::Unsupported, "NTLM, Negotiate"},
        {"no challenge at all", {}, ProxyAuth::Verdict::Unsupported, "no scheme"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh ProxyAuth per row, so no scheme, nonce or answered state carries over from the
        // row before.
        ProxyAuth auth(QStringLiteral("user"), QStringLiteral("secret"));
        QString why;
        EXPECT_EQ(verdictFor(auth, c.fields, &why), c.verdict);
        if (c.verdict == ProxyAuth::Verdict::Answer) {
            EXPECT_EQ(auth.scheme(), c.scheme);
            // An accepted challenge must produce a header that begins with the chosen scheme name
            // and a space.
            EXPECT_TRUE(auth.authorization("GET", "http://h/").startsWith(c.scheme + ' '));
        } else {
            EXPECT_TRUE(why.contains(QString::fromLatin1(c.scheme))) << why.toStdString();
            // After an Unsupported verdict nothing is answered, and the reason names the schemes
            // seen, or "no scheme" when no field came.
            EXPECT_FALSE(auth.answering());
        }
    }
}

TEST(ProxyAuth, CredentialsAreSentAgainOnlyForAStaleNonce)
{
    const QList<QByteArray> digest = {"Digest realm=\"p\", nonce=\"one\", qop=auth"};
    const QList<QByteArray> stale = {"Digest realm=\"p\", nonce=\"two\", qop=auth, stale=TRUE"};

    ProxyAuth refused(QStringLiteral("user"), QStringLiteral("wrong"));
    ASSERT_EQ(verdictFor(refused, digest), ProxyAuth::Verdict::Answer);
    // The credentials are sent before the same challenge comes back. That repeat, with the same
    // nonce and no stale flag, is what the next line expects to be Refused.
    refused.authorization("CONNECT", "h:443");
    QString why;
    EXPECT_EQ(verdictFor(refused, digest, &why), ProxyAuth::Verdict::Refused);
    EXPECT_TRUE(why.contains(QStringLiteral("refused the credentials"))) << why.toStdString();
    EXPECT_FALSE(refused.answering());

    ProxyAuth renewed(QStringLiteral("user"), QStringLiteral("secret"));
    ASSERT_EQ(verdictFor(renewed, digest), ProxyAuth::Verdict::Answer);
    renewed.authorization("CONNECT", "h:443");
    // A stale=TRUE challenge with a new nonce is answered once more, and the next header carries
    // that new nonce.
    EXPECT_EQ(verdictFor(renewed, stale), ProxyAuth::Verdict::Answer);
    EXPECT_TRUE(renewed.authorization("CONNECT", "h:443").contains("nonce=\"two\""));
    // A second stale nonce in a row is a refusal.
    EXPECT_EQ(verdictFor(renewed, stale), ProxyAuth::Verdict::Refused);

    // With an empty user and password, a challenge that could be answered gives NoCredentials
    // rather than an answer.
    ProxyAuth nobody{QString(), QString()};
    EXPECT_EQ(verdictFor(nobody, digest, &why), ProxyAuth::Verdict::NoCredentials);
    EXPECT_TRUE(why.contains(QStringLiteral("none are set"))) << why.toStdString();
}

// What the proxy sends back in its challenge cannot end our field.
TEST(ProxyAuth, AChallengesLineEndsAreNotEchoed)
{
    // The user name holds a quote. The challenge's realm holds a CR, its nonce an escaped quote
    // and its opaque a control byte.
    ProxyAuth auth(QStringLiteral("us\"er"), QStringLiteral("secret"));
    ASSERT_EQ(verdictFor(auth, {"Digest realm=\"a\rb\", nonce=\"n\\\"x\", opaque=\"o\x01p\""}),
              ProxyAuth::Verdict::Answer);
    const QByteArray answer = auth.authorization("GET", "http://h/");
    EXPECT_FALSE(answer.contains('\r'));
    EXPECT_FALSE(answer.contains('\x01'));
    // The quote in the user name is escaped with a backslash, the escaped quote in the nonce stays
    // escaped, and the CR is dropped from the realm, leaving "ab".
    EXPECT_TRUE(answer.contains("username=\"us\\\"er\"")) << answer.constData();
    EXPECT_TRUE(answer.contains("nonce=\"n\\\"x\"")) << answer.constData();
    EXPECT_TRUE(answer.contains("realm=\"ab\"")) << answer.constData();
}
