// Through a SOCKS5 proxy the relay speaks the handshake itself and then
// carries the transfer as on a direct connection: a large body reaches a
// reader slower than the host whole and in flat memory, a pause resumes,
// credentials go only where the settings carry them and the proxy asks, and
// every refusal or answer out of shape ends the transfer once with its
// reason, without a second try. The names are not loopback names, since
// no proxy is asked for those; the proxy sends every name to 127.0.0.1.
#include "AgentLogLines.h"
#include "HttpTestServer.h"
#include "HttpTestServerThread.h"
#include "IsolatedEnv.h"
#include "NetTestUtil.h"
#include "ProxiedOrigins.h"
#include "QHttpDownLoadS.h"
#include "RefusingPort.h"
#include "TestSocksProxy.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkProxy>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace nettest;
using Reply = HttpTestServer::Reply;
using Fault = TestSocksProxy::Fault;

namespace {

const qint64 MiB = 1024 * 1024;

// The application's SOCKS5 proxy while this lives.
struct SocksInUse
{
    SocksInUse(quint16 port, const QString& user = QString(), const QString& password = QString())
    {
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::Socks5Proxy, QStringLiteral("127.0.0.1"), port, user, password));
    }
    ~SocksInUse() { QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy)); }
};

const char* roadName(bool https)
{
    return https ? "https" : "http";
}

} // namespace

// The GUI thread is busy half of the time, so that the relay's reads come
// late, as they do behind a window: the body waits in bounded buffers and
// its last bytes arrive.
TEST(RelaySocks, ALargeBodyReachesASlowReaderWholeInFlatMemory)
{
    IsolatedEnv env;
    QTemporaryDir dir;
    HttpTestServerThread server;
    TestSocksProxy socks;
    SocksInUse applied(socks.port());
#if defined(__SANITIZE_ADDRESS__)
    // Freed memory is held in quarantine: growth says nothing here.
    const qint64 size = 24 * MiB;
    const bool judgeMemory = false;
#else
    const qint64 size = 200 * 1000 * 1000;
    const bool judgeMemory = true;
#endif
    const QString source = dir.filePath("source");
    ASSERT_TRUE(writePatternFile(source, size));
    Reply reply;
    reply.bodyFile = source;
    server.call([&](HttpTestServer& s) { s.setRoute("/big", reply); });
    const quint16 port = server.call([](HttpTestServer& s) { return s.port(); });

    const QString target = dir.filePath("big");
    QHttpDownLoadS dl;
    dl.m_nMaxBytes = size;
    Recorder rec(dl);
    BusyThreadMemoryPeak memory;
    ASSERT_TRUE(dl.setUrlAndFilePath(QUrl(QStringLiteral("http://big.socks.test:%1/big").arg(port)), target));
    ASSERT_TRUE(dl.startDownLoads(false));
    ASSERT_TRUE(rec.waitOutcome(600000));
    memory.stop();
    EXPECT_EQ(rec.events, QStringList{"finish"});
    EXPECT_EQ(QFileInfo(target).size(), size);
    EXPECT_TRUE(fileDigest(target) == fileDigest(source));
    const qint64 growth = memory.growth();
    std::printf("%lld bytes through SOCKS5, grew %lld MiB\n", size, growth / MiB);
    if (judgeMemory) {
        EXPECT_LT(growth, 64 * MiB);
    }
    const QList<TestSocksProxy::Handshake> handshakes = socks.handshakes();
    ASSERT_EQ(handshakes.size(), 1);
    EXPECT_EQ(handshakes.first().methods, QByteArray(1, '\0'));
    EXPECT_EQ(handshakes.first().addressType, 3);
    EXPECT_EQ(handshakes.first().host, QByteArray("big.socks.test"));
    EXPECT_EQ(handshakes.first().port, port);
}

// A pause half-way and a resume: a second tunnel, which asks for the rest.
TEST(RelaySocks, APauseResumesThroughANewTunnel)
{
    IsolatedEnv env;
    QTemporaryDir dir;
    ProxiedOrigins origins;
    TestSocksProxy socks;
    SocksInUse applied(socks.port());
    const QByteArray body = patternBody(int(3 * MiB));
    for (const bool https : origins.roads()) {
        SCOPED_TRACE(roadName(https));
        HttpTestServer& server = origins.origin(https);
        Reply first = Reply::ok(body);
        first.stallAfter = MiB;
        server.setHandler("/pkg", [&](const HttpTestServer::Request& r) { return r.seq == 0 ? first : Reply::ok(body); });
        server.clearRequests();
        const QString target = dir.filePath(QString::fromLatin1(roadName(https)));
        pauseAtFirstMiBAndResume(server, origins.url(https, "/pkg"), target, body);
    }
    EXPECT_EQ(socks.handshakes().size(), 2 * int(origins.roads().size()));
}

// User and password are offered only where the settings carry them, and
// sent (as UTF-8) only when the proxy chooses that method; the proxy's
// answers may come a byte at a time.
TEST(RelaySocks, CredentialsGoOnlyWhereTheSettingsCarryThemAndTheProxyAsks)
{
    IsolatedEnv env;
    QTemporaryDir dir;
    ProxiedOrigins origins;
    const QByteArray body = patternBody(300 * 1024);
    const QString password = QStringLiteral("s\u00e9cr\u00e8t \u4e2d");
    struct Case
    {
        const char* name;
        bool proxyAsks;
        bool settingsCarry;
        QByteArray offered;
    };
    const std::vector<Case> cases = {
        {"no credentials anywhere", false, false, QByteArray(1, '\0')},
        {"credentials the proxy does not ask for", false, true, QByteArray("\x00\x02", 2)},
        {"credentials the proxy asks for", true, true, QByteArray("\x00\x02", 2)},
    };
    for (const bool https : origins.roads()) {
        origins.origin(https).setRoute("/file", body);
        for (const Case& c : cases) {
            for (const bool dribble : {false, true}) {
                SCOPED_TRACE(std::string(roadName(https)) + ", " + c.name + (dribble ? ", a byte at a time" : ""));
                TestSocksProxy socks;
                socks.setDribble(dribble);
                if (c.proxyAsks)
                    socks.requireCredentials("agent", password.toUtf8());
                SocksInUse applied(socks.port(), c.settingsCarry ? QStringLiteral("agent") : QString(),
                                   c.settingsCarry ? password : QString());
                const QString target = dir.filePath("file");
                QHttpDownLoadS dl;
                Recorder rec(dl);
                ASSERT_TRUE(dl.setUrlAndFilePath(origins.url(https, "/file"), target));
                ASSERT_TRUE(dl.startDownLoads(false));
                ASSERT_TRUE(rec.waitOutcome(60000));
                EXPECT_EQ(rec.events, QStringList{"finish"});
                EXPECT_TRUE(readFile(target) == body);
                const QList<TestSocksProxy::Handshake> handshakes = socks.handshakes();
                ASSERT_EQ(handshakes.size(), 1);
                EXPECT_EQ(handshakes.first().methods, c.offered);
                EXPECT_EQ(handshakes.first().credentialsSent, c.proxyAsks);
                if (c.proxyAsks) {
                    EXPECT_EQ(handshakes.first().user, QByteArray("agent"));
                    EXPECT_EQ(handshakes.first().password, password.toUtf8());
                }
                EXPECT_EQ(handshakes.first().host, (https ? proxiedTlsName() : QStringLiteral("lists.proxied.test")).toLatin1());
            }
        }
    }
}

// Each ends the transfer with its reason in the failure line, on a single
// connection to the proxy (the network layer gets an answer and does not
// try again), and reaches no host.
TEST(RelaySocks, RefusalsAndAnswersOutOfShapeEndTheTransferWithTheirReason)
{
    IsolatedEnv env;
    env.set("UPDATER_TIME_SCALE", "0.1");
    AgentLogLines log;
    QTemporaryDir dir;
    ProxiedOrigins origins;
    struct Case
    {
        const char* name;
        std::function<void(TestSocksProxy&)> setUp;
        QString user, password;   // in the settings
        QString reason;
    };
    const std::vector<Case> cases = {
        {"every method refused", [](TestSocksProxy& s) { s.setFault(Fault::RefuseMethods); }, {}, {},
         "accepted none of the methods offered (no authentication)"},
        {"credentials asked for, none in the settings", [](TestSocksProxy& s) { s.requireCredentials("agent", "secret"); },
         {}, {}, "accepted none of the methods offered"},
        {"a wrong password", [](TestSocksProxy& s) { s.requireCredentials("agent", "secret"); }, "agent", "guess",
         "refused the user name and password (status 1)"},
        {"CONNECT not allowed", [](TestSocksProxy& s) { s.refuseConnect(2); }, {}, {},
         "connection not allowed by ruleset (2)"},
        {"CONNECT refused by the host", [](TestSocksProxy& s) { s.refuseConnect(5); }, {}, {}, "connection refused (5)"},
        {"CONNECT to an unreachable host", [](TestSocksProxy& s) { s.refuseConnect(4); }, {}, {}, "host unreachable (4)"},
        {"a SOCKS4 answer", [](TestSocksProxy& s) { s.setFault(Fault::WrongVersion); }, {}, {},
         "answered its greeting with version 4, not 5"},
        {"a method not offered", [](TestSocksProxy& s) { s.setFault(Fault::UnofferedMethod); }, {}, {},
         "chose method 1, which was not offered"},
        {"a credentials answer of another version",
         [](TestSocksProxy& s) {
             s.requireCredentials("agent", "secret");
             s.setFault(Fault::WrongCredentialsVersion);
         },
         "agent", "secret", "answered the user name and password with version 5, not 1"},
        {"an unknown address type", [](TestSocksProxy& s) { s.setFault(Fault::BadAddressType); }, {}, {},
         "answered CONNECT with address type 9"},
        {"bytes after the answer", [](TestSocksProxy& s) { s.setFault(Fault::BytesAfterReply); }, {}, {},
         "sent bytes after its answer to CONNECT"},
        {"half an answer, then the close", [](TestSocksProxy& s) { s.setFault(Fault::CloseInReply); }, {}, {},
         "closed the connection before its answer ended"},
        {"an answer without end", [](TestSocksProxy& s) { s.setFault(Fault::EndlessAnswer); }, {}, {},
         "answered CONNECT with version 65, not 5"},
    };
    int n = 0;
    for (const bool https : origins.roads()) {
        HttpTestServer& server = origins.origin(https);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(roadName(https)) + ", " + c.name);
            TestSocksProxy socks;
            c.setUp(socks);
            SocksInUse applied(socks.port(), c.user, c.password);
            const QString path = QStringLiteral("/refused%1").arg(++n);
            server.setRoute(path.toLatin1(), "never sent");
            QHttpDownLoadS dl;
            Recorder rec(dl);
            ASSERT_TRUE(dl.setUrlAndFilePath(origins.url(https, path), dir.filePath("file")));
            ASSERT_TRUE(dl.startDownLoads(false));
            ASSERT_TRUE(rec.waitOutcome(60000));
            EXPECT_EQ(rec.events.last(), QStringLiteral("error"));
            const QStringList lines = AgentLogLines::with(QStringLiteral("download failed: ")).filter(path);
            ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
            EXPECT_TRUE(lines.first().contains(c.reason)) << lines.first().toStdString();
            EXPECT_EQ(server.requestCount(path.toLatin1()), 0);
            EXPECT_EQ(socks.connectionsAccepted(), 1);
            EXPECT_TRUE(spinUntil([&] { return socks.tunnelsOpen() == 0; }));
            // An endless answer is read no further than its first bytes: the
            // proxy got out what the socket buffers and its queue hold.
            EXPECT_LT(socks.endlessBytes(), socketBufferCeilings() + 2 * MiB);
        }
    }

    // A proxy that cannot be reached.
    RefusingPort closed;
    SocksInUse applied(closed.port());
    const QString path = QStringLiteral("/unreached");
    QHttpDownLoadS dl;
    Recorder rec(dl);
    ASSERT_TRUE(dl.setUrlAndFilePath(origins.url(false, path), dir.filePath("file")));
    ASSERT_TRUE(dl.startDownLoads(false));
    ASSERT_TRUE(rec.waitOutcome(60000));
    EXPECT_EQ(rec.events.last(), QStringLiteral("error"));
    const QStringList lines = AgentLogLines::with(QStringLiteral("download failed: ")).filter(path);
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.first().contains(QStringLiteral("SOCKS5 proxy 127.0.0.1:%1 not reached").arg(closed.port())))
        << lines.first().toStdString();
}
