// The relay's proxy roads together with its reading of bodies: a chunked
// body through the plain proxy road (where each head is read first by the
// relay's own reading of the proxy's answers) and through a CONNECT tunnel
// reaches the network layer de-chunked and whole, and one the host cuts is a
// failure; an idle host's parting "408" through the proxy ends that
// connection alone; a chunked 407 is answered like any other. The names are
// not loopback names, since Qt asks no proxy for those; the proxy sends
// every name to its test server.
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

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace nettest;
using Reply = HttpTestServer::Reply;

namespace {

const QString kTlsName = proxiedTlsName();

struct ApplicationProxy
{
    explicit ApplicationProxy(quint16 port, const QString& user = QStringLiteral("agent"),
                              const QString& password = QStringLiteral("secret"))
    {
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), port, user, password));
    }
    ~ApplicationProxy() { QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy)); }
};

Fetched fetch(const QUrl& url) { return fetchThroughRelay(url); }

Reply chunked(const QByteArray& body, qint64 chunkSize)
{
    Reply r = Reply::ok(body);
    r.chunkSize = chunkSize;
    return r;
}

std::string road(bool https)
{
    return https ? "through CONNECT" : "as a proxied request";
}

} // namespace

// Chunked bodies in small chunks and in one chunk, through the proxy on
// both roads, also where the proxy first asks for Digest credentials: the
// network layer gets them byte-identical, and the proxy was the way.
TEST(RelayCombinations, ChunkedBodiesThroughTheProxyArriveWholeOnBothRoads)
{
    IsolatedEnv env;
    const QByteArray body = patternBody(2 * 1024 * 1024 + 17);
    struct Case
    {
        const char* name;
        qint64 chunkSize;
        bool digest;
    };
    const std::vector<Case> cases = {
        {"1000-byte chunks", 1000, false},
        {"one chunk", body.size(), false},
        {"8 KiB chunks after a Digest challenge", 8192, true},
    };
    for (const Case& c : cases) {
        ProxiedOrigins origins;
        if (c.digest)
            origins.proxy.requireCredentials(TestHttpProxy::Scheme::Digest, "agent", "secret");
        ApplicationProxy applied(origins.proxy.port());
        for (bool https : origins.roads()) {
            SCOPED_TRACE(std::string(c.name) + ", " + road(https));
            origins.origin(https).setRoute("/file", chunked(body, c.chunkSize));
            origins.proxy.requestLines.clear();
            const Fetched got = fetch(origins.url(https, "/file"));
            ASSERT_TRUE(got.finished);
            EXPECT_EQ(got.error, QNetworkReply::NoError) << got.failure.toStdString();
            EXPECT_EQ(got.status, 200);
            EXPECT_EQ(got.body.size(), body.size());
            EXPECT_TRUE(got.body == body);
            EXPECT_EQ(got.cut, TransferRelay::Cut::None);
            EXPECT_TRUE(got.failure.isEmpty()) << got.failure.toStdString();
            EXPECT_EQ(got.letIn, body.size());
            ASSERT_FALSE(origins.proxy.requestLines.isEmpty());
            EXPECT_TRUE(origins.proxy.requestLines.first().startsWith(https ? "CONNECT " : "GET http://"))
                << origins.proxy.requestLines.first().toStdString();
        }
    }
}

// A host that closes inside a chunked body, behind the proxy on both roads:
// the network layer reads the flat body up to the close and cannot tell, so
// the relay's account says it: a cut body, with the bytes that came.
TEST(RelayCombinations, AChunkedBodyCutBehindTheProxyIsAFailure)
{
    IsolatedEnv env;
    const QByteArray body = patternBody(1024 * 1024);
    struct Case
    {
        const char* name;
        qint64 dropAfter;
    };
    const std::vector<Case> cases = {
        {"within a chunk", 300000 + 123},
        {"between two chunks", 300000},
        {"before the first chunk", 0},
    };
    ProxiedOrigins origins;
    ApplicationProxy applied(origins.proxy.port());
    for (bool https : origins.roads()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + road(https));
            Reply cut = chunked(body, 1000);
            cut.dropAfter = c.dropAfter;
            origins.origin(https).setRoute("/cut", cut);
            const Fetched got = fetch(origins.url(https, "/cut"));
            ASSERT_TRUE(got.finished);
            EXPECT_EQ(got.cut, TransferRelay::Cut::Truncated);
            EXPECT_TRUE(got.failure.contains(QStringLiteral("inside a chunked body"))) << got.failure.toStdString();
            EXPECT_EQ(got.letIn, c.dropAfter);
            EXPECT_EQ(got.body.size(), c.dropAfter);
        }
    }
}

// A body in another transfer coding than chunks, behind the proxy on both
// roads: refused with its reason, nothing of it let in.
TEST(RelayCombinations, ABodyInAnotherTransferCodingBehindTheProxyIsRefused)
{
    IsolatedEnv env;
    ProxiedOrigins origins;
    ApplicationProxy applied(origins.proxy.port());
    Reply coded = chunked(patternBody(100 * 1024), 1000);
    coded.codingsUnderChunks = "gzip";
    for (bool https : origins.roads()) {
        SCOPED_TRACE(road(https));
        origins.origin(https).setRoute("/coded", coded);
        const Fetched got = fetch(origins.url(https, "/coded"));
        ASSERT_TRUE(got.finished);
        EXPECT_NE(got.error, QNetworkReply::NoError);
        EXPECT_EQ(got.cut, TransferRelay::Cut::Refused);
        EXPECT_TRUE(got.failure.contains(QStringLiteral("transfer coding other than chunked: gzip, chunked")))
            << got.failure.toStdString();
        EXPECT_EQ(got.letIn, 0);
        EXPECT_TRUE(got.body.isEmpty());
    }
}

// Host A redirects to host B, both behind the proxy on the plain road, and
// A's idle connection then says "408 Request Timeout" unasked and closes
// (the proxy passes it on and closes too). B's answer is held until A has
// said it: the transfer at B ends whole all the same.
TEST(RelayCombinations, AnIdleHostsParting408ThroughThePlainProxyRoadDoesNotCutTheTransfer)
{
    IsolatedEnv env;
    QSettings(QStringLiteral("Velto Software"), QStringLiteral("Velto.PDF.Reader"))
        .setValue(QStringLiteral("Preferences/General/bDebugMode"), 1);
    CUP_Log::CreateLog();
    QTemporaryDir dir;
    ProxiedOrigins origins;
    ApplicationProxy applied(origins.proxy.port());
    const QByteArray body = patternBody(3 * 1024 * 1024);
    Reply file = Reply::ok(body);
    file.held = true;
    origins.plain.setRoute("/file", file);
    Reply hop = Reply::redirect(origins.url(false, "/file", QStringLiteral("b.proxied.test")).toEncoded());
    hop.idleCloseAfterMs = 50;
    origins.plain.setRoute("/hop", hop);

    QHttpDownLoadS dl;
    dl.m_bFollowRedirects = true;
    Recorder rec(dl);
    const QString target = dir.filePath("file");
    ASSERT_TRUE(dl.setUrlAndFilePath(origins.url(false, "/hop", QStringLiteral("a.proxied.test")), target));
    ASSERT_TRUE(dl.startDownLoads(false));
    ASSERT_TRUE(spinUntil([&] { return origins.plain.idleFarewellsSent() == 1; }));
    // The proxy's connection that carried A's farewell is gone, B's stays.
    ASSERT_TRUE(origins.plain.waitForRequests(2));
    ASSERT_TRUE(spinUntil([&] { return origins.plain.connectionCount() == 1; }));
    spinFor(200);   // the relay reads the farewell on its own thread
    EXPECT_EQ(origins.plain.releaseHeld(), 1);
    ASSERT_TRUE(rec.waitOutcome(60000));
    EXPECT_EQ(rec.events, QStringList{"finish"});
    EXPECT_TRUE(readFile(target) == body);
    EXPECT_EQ(origins.plain.requestCount("/hop"), 1);
    EXPECT_EQ(origins.plain.requestCount("/file"), 1);
    EXPECT_EQ(origins.proxy.requestLines.size(), 2);
    // The farewell reached the relay and closed A's connection alone.
    spinFor(200);   // the relay's log lines are written on this thread
    const QString log = QString::fromUtf8(
        readFile(UpdaterApp::GetAppDatePath() + QStringLiteral("Log/UpdaterApp/Update.log")));
    EXPECT_EQ(log.count(QStringLiteral("sent bytes on a connection that owed no answer")), 1) << log.toStdString();
}

// A proxy asking for Digest with a 407 whose body comes chunked (small
// chunks, an extension, a trailer): the challenge is answered on both roads
// and the file arrives. A proxy that keeps its connection after the 407 gets
// the credentials on that same connection; one that closes it, on a new one.
TEST(RelayCombinations, DigestIsAnsweredAfterAChunkedChallengeBody)
{
    IsolatedEnv env;
    const QByteArray body = patternBody(300 * 1024);
    for (const bool closes : {false, true}) {
        ProxiedOrigins origins;
        TestHttpProxy& proxy = origins.proxy;
        proxy.requireCredentials(TestHttpProxy::Scheme::Digest, "agent", "secret");
        proxy.chunkedChallengeBody = true;
        proxy.closeAfterChallenge = closes;
        ApplicationProxy applied(proxy.port());
        for (bool https : origins.roads()) {
            SCOPED_TRACE(std::string(closes ? "closing" : "keeping") + " its connection, " + road(https));
            origins.origin(https).setRoute("/file", https ? Reply::ok(body) : chunked(body, 4096));
            proxy.challenges = proxy.credentialsAccepted = proxy.credentialsRejected = 0;
            proxy.connectionsAccepted = 0;
            const Fetched got = fetch(origins.url(https, "/file"));
            ASSERT_TRUE(got.finished);
            EXPECT_EQ(got.error, QNetworkReply::NoError) << got.failure.toStdString();
            EXPECT_TRUE(got.body == body);
            EXPECT_TRUE(got.failure.isEmpty()) << got.failure.toStdString();
            EXPECT_EQ(proxy.challenges, 1);
            EXPECT_EQ(proxy.credentialsAccepted, 1);
            EXPECT_EQ(proxy.credentialsRejected, 0);
            EXPECT_EQ(proxy.connectionsAccepted, closes ? 2 : 1);
        }
    }
}
