// Every failed transfer says why in one line of the agent's log: the host,
// the status, the network layer's error and the body bytes that came against
// those announced ("unknown" when none were), so that a cut body never reads
// as a complete one.
#include "AgentLogLines.h"
#include "AgentProcess.h"
#include "CUP_Log.h"
#include "HttpTestServer.h"
#include "IsolatedEnv.h"
#include "LogText.h"
#include "NetTestUtil.h"
#include "ProxiedOrigins.h"
#include "QHttpCheckExist.h"
#include "QHttpDownLoadS.h"
#include "TestSocksProxy.h"
#include "UpdaterApp.h"

#include <QFile>
#include <QNetworkProxy>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <vector>

using namespace nettest;
using Reply = HttpTestServer::Reply;

namespace {

const QByteArray kBody = patternBody(200 * 1024);

struct Case
{
    const char* name;
    Reply reply;
    QString status;   // "status 404", "status none"
    QString error;    // "Qt error ..."
    QString bytes;    // "body r of n bytes"
    bool killed = false;   // the connection is closed before any answer
};

std::vector<Case> failures()
{
    auto with = [](auto change) {
        Reply r = Reply::ok(kBody);
        change(r);
        return r;
    };
    const QString size = QString::number(kBody.size());
    return {
        {"not found", Reply::error(404, "<html>no such file</html>"), "status 404", "Qt error ContentNotFoundError",
         "body 25 of 25 bytes"},
        {"server error", Reply::error(500, "<html>broken</html>"), "status 500", "Qt error InternalServerError",
         "body 19 of 19 bytes"},
        // The network layer may take that close for an error or, on a
        // loaded machine, for the end; the relay, which counted the body
        // against its length, says why either way.
        {"cut body with a length", with([](Reply& r) { r.dropAfter = 50000; }), "status 200",
         "closed the connection before the body's end", "body 50000 of " + size + " bytes"},
        {"cut chunked body", with([](Reply& r) {
             r.chunkSize = 4096;
             r.dropAfter = 50000;
         }),
         // The network layer gets the body without its framing and sees its
         // end; the relay, which read the framing, says why it is cut.
         "status 200", "closed its connection inside a chunked body", "body 50000 of unknown bytes"},
        {"body in another transfer coding", with([](Reply& r) {
             r.chunkSize = 4096;
             r.codingsUnderChunks = "gzip";
         }),
         "status none", "transfer coding other than chunked: gzip, chunked", "body 0 of unknown bytes"},
        {"killed connection", with([](Reply& r) { r.neverAnswer = true; }), "status none",
         "Qt error RemoteHostClosedError", "body 0 of unknown bytes", true},
    };
}

// Closes every connection the moment a request of `path` arrives, for as
// long as this lives (the network layer asks once more on a fresh one).
struct Killer
{
    Killer(HttpTestServer& server, const QByteArray& path)
    {
        m_connection = QObject::connect(&server, &HttpTestServer::requestReceived, &server,
                                        [&server, path](const QByteArray& p) {
                                            if (p == path)
                                                QTimer::singleShot(0, &server, [&server] { server.closeAllConnections(); });
                                        });
    }
    ~Killer() { QObject::disconnect(m_connection); }
    QMetaObject::Connection m_connection;
};

} // namespace

TEST(FailureLog, EveryFailedDownloadLogsOneLineWithHostStatusErrorAndBytes)
{
    IsolatedEnv env;
    env.set("UPDATER_TIME_SCALE", "0.1");
    AgentLogLines log;
    HttpTestServer server;
    QTemporaryDir dir;
    const QString host = QStringLiteral("host 127.0.0.1:%1, ").arg(server.port());
    for (const Case& c : failures()) {
        SCOPED_TRACE(c.name);
        const QByteArray path = "/dl/" + QByteArray(c.name).replace(' ', '_');
        server.setRoute(path, c.reply);
        std::unique_ptr<Killer> killer(c.killed ? new Killer(server, path) : nullptr);
        QHttpDownLoadS dl(nullptr, nullptr, nullptr, nullptr);
        dl.m_bFollowRedirects = true;
        Recorder rec(dl);
        ASSERT_TRUE(dl.setUrlAndFilePath(server.url(QString::fromLatin1(path)), dir.filePath(QString::fromLatin1(c.name))));
        ASSERT_TRUE(dl.startDownLoads(false));
        ASSERT_TRUE(rec.waitOutcome());
        EXPECT_EQ(rec.events.last(), QStringLiteral("error"));
        const QStringList lines = AgentLogLines::with(QStringLiteral(" failed: ") + host);
        const QStringList ours = lines.filter(QString::fromLatin1(path));
        ASSERT_EQ(ours.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
        const QString line = ours.first();
        EXPECT_TRUE(line.contains(QStringLiteral("download failed: ") + host + c.status + QStringLiteral(", ")))
            << line.toStdString();
        EXPECT_TRUE(line.contains(c.error)) << line.toStdString();
        if (c.error.startsWith(QStringLiteral("Qt error "))) {
            EXPECT_FALSE(line.contains(QStringLiteral("Qt error NoError"))) << line.toStdString();
        }
        EXPECT_TRUE(line.contains(c.bytes)) << line.toStdString();
        EXPECT_EQ(line.count(QStringLiteral("closed its connection")),
                  c.error.startsWith(QStringLiteral("closed its connection")) ? 1 : 0)
            << line.toStdString();
    }
}

TEST(FailureLog, EveryFailedProbeLogsOneLineWithHostStatusErrorAndBytes)
{
    IsolatedEnv env;
    env.set("UPDATER_TIME_SCALE", "0.1");
    AgentLogLines log;
    HttpTestServer server;
    const QString host = QStringLiteral("host 127.0.0.1:%1, ").arg(server.port());
    // The probe reads no further than a short answer: a long body is the
    // file's, so a cut one is not a failure of the probe's.
    std::vector<Case> cases;
    for (const Case& c : failures()) {
        if (c.reply.status != 200 || c.killed)
            cases.push_back(c);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray path = "/probe/" + QByteArray(c.name).replace(' ', '_');
        server.setRoute(path, c.reply);
        std::unique_ptr<Killer> killer(c.killed ? new Killer(server, path) : nullptr);
        QHttpCheckExist probe(nullptr, server.url(QString::fromLatin1(path)).toString());
        probe.checkExit();
        const QStringList lines = AgentLogLines::with(QStringLiteral(" failed: ") + host);
        const QStringList ours = lines.filter(QString::fromLatin1(path));
        ASSERT_EQ(ours.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
        const QString line = ours.first();
        EXPECT_TRUE(line.contains(QStringLiteral("probe failed: ") + host + c.status + QStringLiteral(", ")))
            << line.toStdString();
        EXPECT_TRUE(line.contains(c.error)) << line.toStdString();
        EXPECT_TRUE(line.contains(c.bytes)) << line.toStdString();
    }
    // An answer that is no failure logs none.
    server.setRoute("/probe/there", kBody);
    QHttpCheckExist probe(nullptr, server.url(QStringLiteral("/probe/there")).toString());
    probe.checkExit();
    EXPECT_TRUE(AgentLogLines::with(QStringLiteral("/probe/there")).isEmpty());
}

// The trust-list refresh of the agent's own run: a list that fails says why
// in the run's log (its probe and its download both meet the error).
TEST(FailureLog, AFailedTrustListLogsItsLines)
{
    IsolatedEnv env;
    env.set("UPDATER_TIME_SCALE", "0.05");
    AgentLogLines log;
    HttpTestServer server;
    QTemporaryDir dir;
    const QByteArray page = "<html>internal error</html>";
    server.setRoute("/broken", Reply::error(500, page));
    Reply cut = Reply::ok(kBody);
    cut.chunkSize = 4096;
    cut.dropAfter = 1000;
    server.setRoute("/cut", cut);
    const AgentResult result = AgentProcess::run(
        {"-downloadTrustCertfile", "-certeutlurl", server.url(QStringLiteral("/broken")).toString(), "-eutlfile",
         dir.filePath("eutl.xml"), "-certfatlurl", server.url(QStringLiteral("/cut")).toString(), "-fatlfile",
         dir.filePath("fatl.xml"), "-downtype", "manual"},
        60000);
    ASSERT_TRUE(result.finished);
    const std::string run = "exit " + std::to_string(result.exitCode) + ", output " + result.standardOutput.toStdString()
                          + ", errors " + result.standardError.right(4000).toStdString();
    EXPECT_EQ(result.exitCode, 0) << run;
    const QString host = QStringLiteral("host 127.0.0.1:%1, ").arg(server.port());
    EXPECT_EQ(AgentLogLines::with(QStringLiteral("probe failed: ") + host + QStringLiteral("status 500, Qt error InternalServerError, body %1 of %1 bytes").arg(page.size())).size(), 1);
    EXPECT_EQ(AgentLogLines::with(QStringLiteral("download failed: ") + host + QStringLiteral("status 500, Qt error InternalServerError, body %1 of %1 bytes").arg(page.size())).size(), 1);
    const QStringList cutLines = AgentLogLines::with(QStringLiteral("download failed: ") + host + QStringLiteral("status 200, "));
    ASSERT_EQ(cutLines.size(), 1) << AgentLogLines::with(QStringLiteral("]")).join(QLatin1Char('\n')).toStdString() << run;
    EXPECT_TRUE(cutLines.first().contains(QStringLiteral("body 1000 of unknown bytes"))) << cutLines.first().toStdString();
}

// A proxy's refusal, which the relay answers to the network layer with a
// stand-in (a 407, or a 502 for anything else): the failure line gives the
// proxy's own status. Whatever the proxy put in its reason phrase (a bare
// CR, escape sequences, 30 KB) reaches the log as one escaped, bounded line.
TEST(FailureLog, AProxysRefusalLogsItsOwnStatusInOneEscapedLine)
{
    IsolatedEnv env;
    env.set("UPDATER_TIME_SCALE", "0.1");
    AgentLogLines log;
    QTemporaryDir dir;
    const QByteArray hostile = "Forb\rid\x1b[2J\x1b]0;title\x07 " + QByteArray(30000, 'x');
    struct Case
    {
        const char* name;
        bool https;
        std::function<void(TestHttpProxy&)> setUp;
        QString status;
    };
    const std::vector<Case> cases = {
        {"CONNECT refused", true, [](TestHttpProxy& p) { p.tunnelTo(0); }, "status 403 from the proxy"},
        {"CONNECT refused, hostile reason", true,
         [&](TestHttpProxy& p) {
             p.tunnelTo(0);
             p.reason = hostile;
         },
         "status 403 from the proxy"},
        {"no scheme spoken, hostile reason", false,
         [&](TestHttpProxy& p) {
             p.requireCredentials(TestHttpProxy::Scheme::NtlmAndNegotiate, "agent", "secret");
             p.reason = hostile;
         },
         "status 407 from the proxy"},
        {"no scheme spoken through CONNECT, hostile reason", true,
         [&](TestHttpProxy& p) {
             p.requireCredentials(TestHttpProxy::Scheme::NtlmAndNegotiate, "agent", "secret");
             p.reason = hostile;
         },
         "status 407 from the proxy"},
        {"wrong credentials left unanswered", false,
         [](TestHttpProxy& p) {
             p.requireCredentials(TestHttpProxy::Scheme::Digest, "agent", "right");
             p.closeOnRejected = true;
         },
         "status none from the proxy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProxiedOrigins origins;
        if (c.https && !origins.haveTls)
            continue;
        c.setUp(origins.proxy);
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"),
                                                         origins.proxy.port(), QStringLiteral("agent"),
                                                         QStringLiteral("secret")));
        const QString path = QStringLiteral("/refused/") + QString::fromLatin1(c.name).replace(' ', '_');
        QHttpDownLoadS dl;
        Recorder rec(dl);
        ASSERT_TRUE(dl.setUrlAndFilePath(origins.url(c.https, path), dir.filePath("refused")));
        ASSERT_TRUE(dl.startDownLoads(true));
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        EXPECT_EQ(rec.events.last(), QStringLiteral("error"));
        const QStringList ours = AgentLogLines::with(QStringLiteral("download failed: ")).filter(path);
        ASSERT_EQ(ours.size(), 1) << AgentLogLines::with(QStringLiteral("]")).join('\n').toStdString();
        EXPECT_TRUE(ours.first().contains(QStringLiteral(", ") + c.status + QStringLiteral(", relay: ")))
            << ours.first().left(400).toStdString();
        EXPECT_FALSE(ours.first().contains(QStringLiteral("status 502"))) << ours.first().left(400).toStdString();
    }
    spinFor(200);   // the relay's lines are written on this thread
    // Every line of the log is one line, escaped and bounded.
    const QStringList lines = AgentLogLines::with(QStringLiteral("["));
    ASSERT_FALSE(lines.isEmpty());
    int hostileLines = 0;
    for (const QString& line : lines) {
        EXPECT_TRUE(line.startsWith(QStringLiteral("[CUP_Log]["))) << line.left(200).toStdString();
        EXPECT_LT(line.size(), LogText::kLineMost + 100);
        for (const QChar ch : line)
            ASSERT_GE(ch.unicode(), 0x20) << line.left(200).toStdString();
        if (line.contains(QStringLiteral("Forb\\x0did\\x1b[2J\\x1b]0;title\\x07 xxx")))
            ++hostileLines;
    }
    EXPECT_GE(hostileLines, 3);   // the failure lines at least; the relay's own lines too
}

// Each piece of peer text in a failure line comes once in its bounded,
// escaped form: a proxy's status line and the scheme names of its
// challenge (a backslash doubled once, a CR as "\x0d", cut after
// LogText::kPeerMost characters), an address of 1 MB (whose request head
// the relay does not send on, saying why). A transfer ended while a SOCKS5
// proxy leaves its greeting unanswered names the proxy.
TEST(FailureLog, EveryPieceOfPeerTextComesOnceBoundedAndEscaped)
{
    IsolatedEnv env;
    env.set("UPDATER_TIME_SCALE", "0.1");
    AgentLogLines log;
    QTemporaryDir dir;
    ProxiedOrigins origins;
    TestSocksProxy socks;
    socks.setFault(TestSocksProxy::Fault::Silent);
    HttpTestServer direct;
    const QByteArray hostile = "Forb\\id\rden " + QByteArray(30000, 'x');
    const QString hostileShown = QStringLiteral("Forb\\\\id\\x0dden xxx");
    const QByteArray scheme = "Neg\\otiate" + QByteArray(5000, 'N');
    const QString schemeShown = QStringLiteral("the proxy asks for Neg\\\\otiateNNN");
    const QString more = QStringLiteral(" more characters)");
    const QString longMarker = QStringLiteral("/long-address-");
    const QNetworkProxy httpProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), origins.proxy.port(),
                                  QStringLiteral("agent"), QStringLiteral("secret"));
    struct Case
    {
        const char* name;
        bool https;
        QNetworkProxy proxy;
        std::function<void()> setUp;
        QStringList shown;   // each in the line
    };
    const std::vector<Case> cases = {
        {"the proxy's status line to CONNECT", true, httpProxy,
         [&] {
             origins.proxy.tunnelTo(0);
             origins.proxy.reason = hostile;
         },
         {QStringLiteral("with \"HTTP/1.1 403 ") + hostileShown, more}},
        {"the proxy's status line to a proxied request", false, httpProxy,
         [&] {
             origins.proxy.requireCredentials(TestHttpProxy::Scheme::NtlmAndNegotiate, "agent", "secret");
             origins.proxy.reason = hostile;
         },
         {QStringLiteral("the proxy answered with \"HTTP/1.1 407 ") + hostileShown, more}},
        {"the scheme names of a challenge to a proxied request", false, httpProxy,
         [&] {
             origins.proxy.requireCredentials(TestHttpProxy::Scheme::NtlmAndNegotiate, "agent", "secret");
             origins.proxy.challengeFields = "Proxy-Authenticate: " + scheme + "\r\n";
         },
         {schemeShown, more + QStringLiteral(", which the agent does not speak")}},
        {"the scheme names of a challenge to CONNECT", true, httpProxy,
         [&] {
             origins.proxy.requireCredentials(TestHttpProxy::Scheme::NtlmAndNegotiate, "agent", "secret");
             origins.proxy.challengeFields = "Proxy-Authenticate: " + scheme + "\r\n";
         },
         {schemeShown, more + QStringLiteral(", which the agent does not speak")}},
        {"a silent SOCKS5 proxy", false,
         QNetworkProxy(QNetworkProxy::Socks5Proxy, QStringLiteral("127.0.0.1"), socks.port()), [] {},
         {QStringLiteral("no answer in time: the SOCKS5 proxy 127.0.0.1:%1 has not answered its greeting")
              .arg(socks.port())}},
        {"an address of 1 MB", false, QNetworkProxy(QNetworkProxy::NoProxy), [] {},
         {QStringLiteral("has a head of more than 65536 bytes"), more}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.https && !origins.haveTls)
            continue;
        origins.proxy.tunnelTo(origins.tls.port());
        origins.proxy.requireCredentials(TestHttpProxy::Scheme::None, QString(), QString());
        origins.proxy.reason.clear();
        origins.proxy.challengeFields.clear();
        c.setUp();
        const bool huge = c.proxy.type() == QNetworkProxy::NoProxy;
        const QString path = huge ? longMarker + QString(1024 * 1024, QLatin1Char('a'))
                                  : QStringLiteral("/peer/") + QString::fromLatin1(c.name).replace(' ', '_');
        const QUrl url = huge ? direct.url(path) : origins.url(c.https, path);
        QNetworkProxy::setApplicationProxy(c.proxy);
        QHttpDownLoadS dl;
        Recorder rec(dl);
        ASSERT_TRUE(dl.setUrlAndFilePath(url, dir.filePath("peer")));
        ASSERT_TRUE(dl.startDownLoads(false));
        const bool ended = rec.waitOutcome(60000);
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        ASSERT_TRUE(ended);
        EXPECT_EQ(rec.events.last(), QStringLiteral("error"));
        const QStringList ours =
            AgentLogLines::with(QStringLiteral("download failed: ")).filter(huge ? longMarker : path);
        ASSERT_EQ(ours.size(), 1) << AgentLogLines::with(QStringLiteral("]")).join('\n').left(8000).toStdString();
        const QString& line = ours.first();
        for (const QString& text : c.shown)
            EXPECT_TRUE(line.contains(text)) << text.toStdString() << "\n" << line.left(3000).toStdString();
        // Escaped once: no backslash doubled twice.
        EXPECT_FALSE(line.contains(QStringLiteral("\\\\\\\\"))) << line.left(3000).toStdString();
        EXPECT_LT(line.size(), LogText::kLineMost + 100);
        // No run of the proxy's or the address's letters longer than a piece.
        for (const QChar letter : {QLatin1Char('x'), QLatin1Char('N'), QLatin1Char('a')})
            EXPECT_FALSE(line.contains(QString(LogText::kPeerMost + 1, letter))) << line.left(3000).toStdString();
    }
    EXPECT_EQ(direct.requestCount(), 0);
    EXPECT_EQ(socks.handshakes().size(), 1);
    spinFor(200);   // the relay's lines are written on this thread
    for (const QString& line : AgentLogLines::with(QStringLiteral("["))) {
        EXPECT_LT(line.size(), LogText::kLineMost + 100);
        EXPECT_FALSE(line.contains(QStringLiteral("\\\\\\\\"))) << line.left(3000).toStdString();
        for (const QChar ch : line)
            ASSERT_GE(ch.unicode(), 0x20) << line.left(200).toStdString();
    }
}
