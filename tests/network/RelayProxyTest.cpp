// Through an HTTP proxy. A plain-HTTP address is asked for as an ordinary
// proxied request, an https address through CONNECT, which the relay sends
// itself: the proxy's answer is read under the bounds of every answer, and
// its challenges are answered alike on both roads. The names are not
// loopback names, since Qt asks no proxy for those; the proxy sends every
// name to its test server.
#include "AnswerScanner.h"
#include "CUP_Log.h"
#include "HttpTestServer.h"
#include "IsolatedEnv.h"
#include "NetTestUtil.h"
#include "ProxiedOrigins.h"
#include "QHttpDownLoadS.h"
#include "TestCertificate.h"
#include "TestHttpProxy.h"
#include "TransferRelay.h"
#include "UpdaterApp.h"

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace nettest;

namespace {

const QString kTlsName = proxiedTlsName();

// The application's proxy for the life of the object.
struct ApplicationProxy
{
    explicit ApplicationProxy(const QNetworkProxy& proxy) { QNetworkProxy::setApplicationProxy(proxy); }
    ~ApplicationProxy() { QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy)); }
};

QNetworkProxy httpProxy(quint16 port, const QString& user, const QString& password)
{
    return QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), port, user, password);
}

Fetched fetch(const QUrl& url) { return fetchThroughRelay(url); }

} // namespace

TEST(RelayProxy, PlainHttpGoesAsAProxiedRequestAndHttpsThroughConnect)
{
    IsolatedEnv env;
    QTemporaryDir dir;
    HttpTestServer server;
    const QByteArray list = patternBody(3 * 1024 * 1024);
    server.setRoute("/eutl.xml", list);
    TestHttpProxy proxy(server.port());
    ApplicationProxy applied(httpProxy(proxy.port(), "agent", "secret"));
    const QString authority = QStringLiteral("lists.proxied.test:%1").arg(server.port());

    QHttpDownLoadS dl;
    dl.m_bFollowRedirects = true;
    dl.m_nMaxBytes = 64 * 1024 * 1024;
    Recorder rec(dl);
    ASSERT_TRUE(dl.setUrlAndFilePath(QUrl(QStringLiteral("http://") + authority + "/eutl.xml"), dir.filePath("eutl")));
    ASSERT_TRUE(dl.startDownLoads(true));
    EXPECT_EQ(rec.events, QStringList{"finish"});
    EXPECT_TRUE(readFile(dir.filePath("eutl")) == list);
    EXPECT_EQ(proxy.connectsRefused, 0);
    EXPECT_EQ(proxy.requestLines.value(0), "GET http://" + authority.toLatin1() + "/eutl.xml HTTP/1.1");
    // Credentials go only to a proxy that asks for them.
    EXPECT_EQ(proxy.authorizations, QList<QByteArray>{QByteArray()});
    EXPECT_EQ(server.requests("/eutl.xml").value(0).header("Host"), authority.toLatin1());

    // This proxy refuses CONNECT: once, answered to the network layer by the
    // relay, so that it sends no second CONNECT.
    QHttpDownLoadS secure;
    Recorder refused(secure);
    ASSERT_TRUE(secure.setUrlAndFilePath(QUrl(QStringLiteral("https://") + authority + "/eutl.xml"), dir.filePath("tls")));
    ASSERT_TRUE(secure.startDownLoads(true));
    EXPECT_EQ(refused.events, (QStringList{"network", "error"}));
    EXPECT_EQ(proxy.connectsRefused, 1);
    EXPECT_EQ(server.requestCount(), 1);
}

// A proxy that answers CONNECT "200" and then a head without end: the
// relay reads it under the head's bounds, ends the transfer with the reason
// and closes the proxy's connection, having read little past the bound. The
// same head through the plain road, where the relay reads each head first.
TEST(RelayProxy, AnEndlessHeadFromTheProxyEndsTheTransferAtTheHeadBound)
{
    IsolatedEnv env;
    struct Case
    {
        const char* name;
        TestHttpProxy::EndlessHead head;
        HttpTestServer::Reply::EndlessHead plainHead;
        QString reason;
    };
    const std::vector<Case> cases = {
        {"a header line without end", TestHttpProxy::EndlessHead::Line, HttpTestServer::Reply::EndlessHead::Line,
         QStringLiteral("head longer than %1 bytes").arg(AnswerScanner::kHeadBytes)},
        {"header fields without end", TestHttpProxy::EndlessHead::Fields, HttpTestServer::Reply::EndlessHead::Fields,
         QStringLiteral("head of more than %1 lines").arg(AnswerScanner::kHeadLines)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProxiedOrigins origins;
        origins.proxy.answerConnectEndlessly(c.head);
        ApplicationProxy applied(httpProxy(origins.proxy.port(), "agent", "secret"));
        const Fetched got = fetch(origins.url(true, "/file"));
        ASSERT_TRUE(got.finished);
        EXPECT_NE(got.error, QNetworkReply::NoError);
        EXPECT_EQ(got.cut, TransferRelay::Cut::Refused);
        EXPECT_TRUE(got.failure.contains(c.reason)) << got.failure.toStdString();
        EXPECT_TRUE(got.failure.contains(QStringLiteral("CONNECT"))) << got.failure.toStdString();
        // The connection is closed, and no second CONNECT follows.
        EXPECT_TRUE(spinUntil([&] { return origins.proxy.endlessOpen == 0; }, 10000));
        EXPECT_EQ(origins.proxy.requestLines.size(), 1);
        // What the proxy got out: the bound, what its queue and the socket
        // buffers held, and one read of the relay's.
        EXPECT_LT(origins.proxy.endlessBytes, socketBufferCeilings() + 2 * 1024 * 1024);
        EXPECT_EQ(origins.tls.requestCount(), 0);

        HttpTestServer::Reply endless = HttpTestServer::Reply::ok("never");
        endless.endlessHead = c.plainHead;
        origins.plain.setRoute("/file", endless);
        const Fetched plain = fetch(origins.url(false, "/file"));
        ASSERT_TRUE(plain.finished);
        EXPECT_NE(plain.error, QNetworkReply::NoError);
        EXPECT_EQ(plain.cut, TransferRelay::Cut::Refused);
        EXPECT_TRUE(plain.failure.contains(c.reason)) << plain.failure.toStdString();
        EXPECT_EQ(origins.plain.requestCount("/file"), 1);
    }
}

// An answer to CONNECT at the head's bounds opens the tunnel; a byte or a
// line past them ends the transfer. Without a challenge no credentials go
// out, and the tunnel's TLS is checked against the real name, not the
// proxy's.
TEST(RelayProxy, TheTunnelOpensWithinTheHeadBoundsAndChecksTheRealName)
{
    IsolatedEnv env;
    ProxiedOrigins origins;
    if (!origins.haveTls)
        GTEST_SKIP() << "no TLS here";
    const QByteArray file = patternBody(200 * 1024);
    origins.tls.setRoute("/file", file);
    TestHttpProxy& proxy = origins.proxy;
    ApplicationProxy applied(httpProxy(proxy.port(), "agent", "secret"));

    const QByteArray statusLine = "HTTP/1.1 200 Connection established\r\n";
    const int bytes = AnswerScanner::kHeadBytes;
    const int lines = AnswerScanner::kHeadLines;
    // A field that makes the head `size` bytes long, its blank line included.
    auto fieldFor = [&](int size) {
        const QByteArray name = "X-Big: ";
        return name + QByteArray(size - statusLine.size() - name.size() - 4, 'a') + "\r\n";
    };
    struct Case
    {
        const char* name;
        QByteArray fields;
        bool opens;
    };
    const std::vector<Case> cases = {
        {"a head of the most bytes", fieldFor(bytes), true},
        {"a byte more", fieldFor(bytes + 1), false},
        {"a head of the most lines", QByteArray("X-F: v\r\n").repeated(lines - 2), true},
        {"a line more", QByteArray("X-F: v\r\n").repeated(lines - 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        proxy.connectFields = c.fields;
        const Fetched got = fetch(origins.url(true, "/file"));
        ASSERT_TRUE(got.finished);
        if (c.opens) {
            EXPECT_EQ(got.error, QNetworkReply::NoError) << got.failure.toStdString();
            EXPECT_TRUE(got.body == file);
        } else {
            EXPECT_EQ(got.cut, TransferRelay::Cut::Refused);
            EXPECT_TRUE(got.failure.contains(QStringLiteral("CONNECT"))) << got.failure.toStdString();
        }
    }
    EXPECT_EQ(origins.tls.requestCount("/file"), 2);
    EXPECT_EQ(proxy.authorizations.size(), 4);
    EXPECT_EQ(proxy.authorizations.count(QByteArray()), 4);

    proxy.connectFields.clear();
    QUrl other = origins.url(true, "/file");
    other.setHost(QStringLiteral("other.proxied.test"));
    const Fetched wrongName = fetch(other);
    ASSERT_TRUE(wrongName.finished);
    EXPECT_NE(wrongName.error, QNetworkReply::NoError);
    EXPECT_TRUE(wrongName.failure.contains(QStringLiteral("TLS handshake failed"))) << wrongName.failure.toStdString();
    EXPECT_EQ(origins.tls.requestCount("/file"), 2);
}

// A 407 whose body never ends is read on both roads only up to the allowance
// of a held body: the transfer ends with the reason, no credentials go out.
TEST(RelayProxy, AnEndlessChallengeBodyEndsTheTransferAtTheAllowance)
{
    IsolatedEnv env;
    ProxiedOrigins origins;
    TestHttpProxy& proxy = origins.proxy;
    proxy.requireCredentials(TestHttpProxy::Scheme::Digest, "agent", "secret");
    proxy.endlessChallengeBody = true;
    ApplicationProxy applied(httpProxy(proxy.port(), "agent", "secret"));
    for (bool https : origins.roads()) {
        SCOPED_TRACE(https ? "https" : "http");
        proxy.endlessBytes = 0;
        proxy.authorizations.clear();
        const Fetched got = fetch(origins.url(https, "/file"));
        ASSERT_TRUE(got.finished);
        EXPECT_NE(got.error, QNetworkReply::NoError);
        EXPECT_EQ(got.cut, TransferRelay::Cut::Refused);
        EXPECT_TRUE(got.failure.contains(QStringLiteral("407"))) << got.failure.toStdString();
        EXPECT_TRUE(got.failure.contains(QStringLiteral("past its allowance"))) << got.failure.toStdString();
        EXPECT_TRUE(spinUntil([&] { return proxy.endlessOpen == 0; }, 10000));
        EXPECT_EQ(proxy.authorizations, QList<QByteArray>{QByteArray()});
        EXPECT_LT(proxy.endlessBytes, TransferRelay::kHeldBodyAllowance + socketBufferCeilings() + 2 * 1024 * 1024);
    }
    EXPECT_EQ(origins.plain.requestCount() + origins.tls.requestCount(), 0);
}

// Basic and Digest on both roads: the right credentials (also a password
// that is not ASCII, sent as UTF-8) get the file, after a challenge, however
// the proxy leaves its connection after a 407: kept as it says or without a
// word, as HTTP/1.1 has it, closed as it says, or closed without a word, when
// the credentials go on a new connection; wrong ones reach the proxy once and
// end the transfer with one reason, as a 407 to the network layer.
TEST(RelayProxy, ChallengesAreAnsweredAlikeOnBothRoads)
{
    IsolatedEnv env;
    const QString nonAscii = QStringLiteral("p\u00e4ss w\u00f6rd \u2713");
    enum class After { Keeps, Closes, ClosesSilently, KeepsSilently };
    struct Case
    {
        const char* name;
        TestHttpProxy::Scheme scheme;
        QString password;      // the agent's; the proxy's is the right one
        After after;
        bool right;
    };
    const std::vector<Case> cases = {
        {"Basic", TestHttpProxy::Scheme::Basic, "secret", After::Keeps, true},
        {"Basic, not ASCII", TestHttpProxy::Scheme::Basic, nonAscii, After::Keeps, true},
        {"Basic, wrong", TestHttpProxy::Scheme::Basic, "wrong", After::Keeps, false},
        {"Basic, closing after its 407 without saying so", TestHttpProxy::Scheme::Basic, "secret",
         After::ClosesSilently, true},
        {"Digest", TestHttpProxy::Scheme::Digest, "secret", After::Keeps, true},
        {"Digest, not ASCII", TestHttpProxy::Scheme::Digest, nonAscii, After::Keeps, true},
        {"Digest, closing after its 407", TestHttpProxy::Scheme::Digest, "secret", After::Closes, true},
        {"Digest, closing after its 407 without saying so", TestHttpProxy::Scheme::Digest, "secret",
         After::ClosesSilently, true},
        {"Digest, keeping its connection without saying so", TestHttpProxy::Scheme::Digest, "secret",
         After::KeepsSilently, true},
        {"Digest, wrong", TestHttpProxy::Scheme::Digest, "wrong", After::Keeps, false},
        {"Digest, wrong, closing after its 407 without saying so", TestHttpProxy::Scheme::Digest, "wrong",
         After::ClosesSilently, false},
    };
    const QByteArray file = patternBody(300 * 1024);
    for (const Case& c : cases) {
        ProxiedOrigins origins;
        for (bool https : origins.roads()) {
            SCOPED_TRACE(std::string(c.name) + (https ? ", https" : ", http"));
            (https ? origins.tls : origins.plain).setRoute("/file", file);
            TestHttpProxy& proxy = origins.proxy;
            proxy.requireCredentials(c.scheme, QStringLiteral("agent \u00fcser"), c.right ? c.password : "secret");
            proxy.closeAfterChallenge = c.after == After::Closes;
            proxy.closeSilentlyAfterChallenge = c.after == After::ClosesSilently;
            proxy.keepAliveSaid = c.after == After::Keeps;
            proxy.credentialsAccepted = proxy.credentialsRejected = proxy.challenges = 0;
            proxy.connectionsAccepted = 0;
            ApplicationProxy applied(httpProxy(proxy.port(), QStringLiteral("agent \u00fcser"), c.password));

            const Fetched got = fetch(origins.url(https, "/file"));
            ASSERT_TRUE(got.finished);
            if (c.right) {
                EXPECT_EQ(got.error, QNetworkReply::NoError) << got.failure.toStdString();
                EXPECT_TRUE(got.body == file);
                EXPECT_EQ(proxy.challenges, 1);
                EXPECT_EQ(proxy.credentialsAccepted, 1);
                EXPECT_EQ(proxy.credentialsRejected, 0);
                EXPECT_TRUE(got.failure.isEmpty()) << got.failure.toStdString();
                // The credentials stay on the 407's connection unless the
                // proxy closes it.
                EXPECT_EQ(proxy.connectionsAccepted,
                          c.after == After::Keeps || c.after == After::KeepsSilently ? 1 : 2);
            } else {
                EXPECT_EQ(got.error, QNetworkReply::ProxyAuthenticationRequiredError);
                EXPECT_EQ(got.status, 407);
                EXPECT_EQ(proxy.credentialsRejected, 1);
                EXPECT_EQ(proxy.credentialsAccepted, 0);
                EXPECT_TRUE(got.failure.contains(QStringLiteral("refused the credentials"))) << got.failure.toStdString();
                EXPECT_TRUE(got.body.isEmpty());
            }
        }
    }
}

// A proxy's connection persists as HTTP/1.1 says: a proxy that binds its
// Digest nonce to its connection and keeps it after a 407 without saying so
// gets the credentials on that connection, in every Digest form and in
// Basic. One that closes after its 407 without a word, or speaks HTTP/1.0
// without keep-alive, gets them on a new one. Each row counts the
// connections and the credentials shown: wrong ones are shown once.
TEST(RelayProxy, AProxysConnectionPersistsAsHttp11Says)
{
    IsolatedEnv env;
    enum class Proxy { PersistsByDefault, ClosesSilently, Http10 };
    struct Case
    {
        const char* name;
        TestHttpProxy::Scheme scheme;
        QByteArray algorithm;
        bool qop;
        Proxy proxy;
        bool right;
        int connections;
    };
    using S = TestHttpProxy::Scheme;
    const std::vector<Case> cases = {
        {"Basic", S::Basic, "MD5", true, Proxy::PersistsByDefault, true, 1},
        {"Digest MD5", S::Digest, "MD5", true, Proxy::PersistsByDefault, true, 1},
        {"Digest MD5 without qop", S::Digest, "MD5", false, Proxy::PersistsByDefault, true, 1},
        {"Digest MD5-sess", S::Digest, "MD5-sess", true, Proxy::PersistsByDefault, true, 1},
        {"Digest SHA-256", S::Digest, "SHA-256", true, Proxy::PersistsByDefault, true, 1},
        {"Digest SHA-256 without qop", S::Digest, "SHA-256", false, Proxy::PersistsByDefault, true, 1},
        {"Digest SHA-256-sess", S::Digest, "SHA-256-sess", true, Proxy::PersistsByDefault, true, 1},
        {"Digest, wrong", S::Digest, "MD5", true, Proxy::PersistsByDefault, false, 1},
        {"Basic, closing silently", S::Basic, "MD5", true, Proxy::ClosesSilently, true, 2},
        {"Digest, closing silently", S::Digest, "MD5", true, Proxy::ClosesSilently, true, 2},
        {"Digest SHA-256-sess, closing silently", S::Digest, "SHA-256-sess", true, Proxy::ClosesSilently, true, 2},
        {"Digest, wrong, closing silently", S::Digest, "MD5", true, Proxy::ClosesSilently, false, 2},
        {"Digest, HTTP/1.0 without keep-alive", S::Digest, "MD5", true, Proxy::Http10, true, 2},
    };
    const QByteArray file = patternBody(100 * 1024);
    for (const Case& c : cases) {
        ProxiedOrigins origins;
        for (bool https : origins.roads()) {
            SCOPED_TRACE(std::string(c.name) + (https ? ", https" : ", http"));
            (https ? origins.tls : origins.plain).setRoute("/file", file);
            TestHttpProxy& proxy = origins.proxy;
            proxy.requireCredentials(c.scheme, QStringLiteral("agent"), QStringLiteral("secret"));
            proxy.digestAlgorithm = c.algorithm;
            proxy.digestQop = c.qop;
            // The silent closer's nonce is good anywhere (else nothing could
            // answer it); the others' only on their connection.
            proxy.noncePerConnection = c.proxy == Proxy::PersistsByDefault;
            proxy.keepAliveSaid = false;
            proxy.closeSilentlyAfterChallenge = c.proxy == Proxy::ClosesSilently;
            proxy.http10Challenge = c.proxy == Proxy::Http10;
            proxy.credentialsAccepted = proxy.credentialsRejected = proxy.challenges = 0;
            proxy.connectionsAccepted = 0;
            proxy.authorizations.clear();
            ApplicationProxy applied(
                httpProxy(proxy.port(), QStringLiteral("agent"), c.right ? QStringLiteral("secret") : QStringLiteral("wrong")));

            const Fetched got = fetch(origins.url(https, "/file"));
            ASSERT_TRUE(got.finished);
            EXPECT_EQ(proxy.connectionsAccepted, c.connections);
            EXPECT_EQ(proxy.credentialsShown(), 1);
            if (c.right) {
                EXPECT_EQ(got.error, QNetworkReply::NoError) << got.failure.toStdString();
                EXPECT_TRUE(got.body == file);
                EXPECT_EQ(proxy.challenges, 1);
                EXPECT_EQ(proxy.credentialsAccepted, 1);
                EXPECT_TRUE(got.failure.isEmpty()) << got.failure.toStdString();
            } else {
                EXPECT_EQ(got.error, QNetworkReply::ProxyAuthenticationRequiredError);
                EXPECT_EQ(proxy.credentialsRejected, 1);
                EXPECT_TRUE(got.failure.contains(QStringLiteral("refused the credentials"))) << got.failure.toStdString();
            }
        }
    }
}

// A proxy that closes the connection on wrong credentials instead of
// answering: the relay answers the network layer itself, so that its second
// try on a fresh connection never shows the proxy the credentials again.
TEST(RelayProxy, CredentialsLeftUnansweredAreNotSentAgain)
{
    IsolatedEnv env;
    ProxiedOrigins origins;
    TestHttpProxy& proxy = origins.proxy;
    proxy.requireCredentials(TestHttpProxy::Scheme::Digest, "agent", "secret");
    proxy.closeOnRejected = true;
    ApplicationProxy applied(httpProxy(proxy.port(), "agent", "wrong"));
    for (bool https : origins.roads()) {
        SCOPED_TRACE(https ? "https" : "http");
        proxy.credentialsRejected = 0;
        const Fetched got = fetch(origins.url(https, "/file"));
        ASSERT_TRUE(got.finished);
        EXPECT_NE(got.error, QNetworkReply::NoError);
        EXPECT_EQ(proxy.credentialsRejected, 1);
        EXPECT_TRUE(got.failure.contains(QStringLiteral("closed the connection"))) << got.failure.toStdString();
    }
}

// A proxy that asks only for NTLM or Negotiate: refused on both roads with
// the schemes named in the agent's log, no credentials sent, and no second
// try by the network layer.
TEST(RelayProxy, ASchemeNotSpokenIsRefusedWithItsName)
{
    IsolatedEnv env;
    QSettings(QStringLiteral("Velto Software"), QStringLiteral("Velto.PDF.Reader"))
        .setValue(QStringLiteral("Preferences/General/bDebugMode"), 1);
    CUP_Log::CreateLog();
    ProxiedOrigins origins;
    origins.proxy.requireCredentials(TestHttpProxy::Scheme::NtlmAndNegotiate, "agent", "secret");
    ApplicationProxy applied(httpProxy(origins.proxy.port(), "agent", "secret"));
    for (bool https : origins.roads()) {
        SCOPED_TRACE(https ? "https" : "http");
        origins.proxy.requestLines.clear();
        origins.proxy.authorizations.clear();
        const Fetched got = fetch(origins.url(https, "/file"));
        ASSERT_TRUE(got.finished);
        EXPECT_EQ(got.error, QNetworkReply::ProxyAuthenticationRequiredError);
        EXPECT_TRUE(got.failure.contains(QStringLiteral("Negotiate, NTLM"))) << got.failure.toStdString();
        EXPECT_EQ(origins.proxy.requestLines.size(), 1);
        EXPECT_EQ(origins.proxy.authorizations, QList<QByteArray>{QByteArray()});
    }
    spinFor(200);   // the relay's log lines are written on this thread
    const QString log = QString::fromUtf8(
        readFile(UpdaterApp::GetAppDatePath() + QStringLiteral("Log/UpdaterApp/Update.log")));
    EXPECT_EQ(log.count(QStringLiteral("the proxy asks for Negotiate, NTLM, which the agent does not speak")),
              int(origins.roads().size()))
        << log.toStdString();
}
