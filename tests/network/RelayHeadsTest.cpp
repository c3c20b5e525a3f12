// No head reaches the network layer past its bound: an answer with 200,000
// fields, a head line or fields without end, interim heads without end, over
// http and over https, end a transfer (downloader and probe) as a network
// error within seconds, while the GUI thread keeps running; heads within the
// bound pass. The relay speaks TLS to https hosts: the host is named as
// itself, and a certificate nobody trusts gets no request.
#include "HttpTestServer.h"
#include "HttpTestServerThread.h"
#include "IsolatedEnv.h"
#include "NetTestUtil.h"
#include "QHttpCheckExist.h"
#include "QHttpDownLoadS.h"
#include "TestCertificate.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace nettest;
using Reply = HttpTestServer::Reply;

namespace {

#if defined(__SANITIZE_ADDRESS__)
const qint64 kLargestGapMs = 3000;   // the sanitizer slows every step
#else
const qint64 kLargestGapMs = 1000;
#endif

Reply withEndlessHead(Reply::EndlessHead kind)
{
    Reply r = Reply::ok("never reached");
    r.endlessHead = kind;
    return r;
}

// Servers of both schemes in threads of their own, for the rows that judge
// the GUI thread's gaps: those must be the agent's alone. (Building a head
// of 200,000 fields takes the server itself seconds in a sanitizer build on
// a loaded machine.)
struct ServersApart
{
    HttpTestServerThread plain;
    HttpTestServerThread tls;
    bool haveTls = false;
    ServersApart()
    {
        const TestCertificate& certificate = trustedTestCertificate();
        haveTls = QSslSocket::supportsSsl() && certificate.valid();
        if (haveTls)
            tls.call([&](HttpTestServer& s) { s.useTls(certificate.certificatePem, certificate.keyPem); });
    }
    std::vector<HttpTestServerThread*> each()
    {
        std::vector<HttpTestServerThread*> out{&plain};
        if (haveTls)
            out.push_back(&tls);
        return out;
    }
};

} // namespace

TEST(RelayHeads, HeadsPastTheBoundEndTheTransferAtOnceAndHoldNoThread)
{
    IsolatedEnv env;
    QTemporaryDir dir;
    ServersApart servers;
    Reply manyFields = Reply::ok("body");
    manyFields.fillerFields = 200000;
    struct Fault
    {
        const char* name;
        Reply reply;
    };
    const std::vector<Fault> faults = {
        {"200,000 fields", manyFields},
        {"a head line without end", withEndlessHead(Reply::EndlessHead::Line)},
        {"fields without end", withEndlessHead(Reply::EndlessHead::Fields)},
        {"interim heads without end", withEndlessHead(Reply::EndlessHead::Interim)},
    };
    for (HttpTestServerThread* server : servers.each()) {
        const QUrl url = server->url("/head");
        for (const Fault& f : faults) {
            server->call([&](HttpTestServer& s) { s.setRoute("/head", f.reply); });
            for (const bool probe : {false, true}) {
                SCOPED_TRACE(url.toString().toStdString() + ", " + f.name + (probe ? ", probe" : ", downloader"));
                server->call([](HttpTestServer& s) { s.clearRequests(); });
                QElapsedTimer clock;
                clock.start();
                Heartbeat heartbeat;
                if (probe) {
                    QHttpCheckExist check(nullptr, url.toString());
                    check.checkExit();
                    EXPECT_FALSE(check.m_bNotFound);
                } else {
                    const QString target = dir.filePath("head");
                    QHttpDownLoadS dl;
                    Recorder rec(dl);
                    ASSERT_TRUE(dl.setUrlAndFilePath(url, target));
                    ASSERT_TRUE(dl.startDownLoads(false));
                    ASSERT_TRUE(rec.waitOutcome(60000));
                    EXPECT_EQ(rec.events, (QStringList{"network", "error"}));
                    EXPECT_EQ(QFileInfo(target).size(), 0);
                }
                // Ended by the bound, not by the 90 s no-answer wait: reading
                // 200,000 fields takes 12 s alone in the sanitizer build and
                // over 20 s beside busy loops, so the line is drawn at half
                // the wait.
                EXPECT_LT(clock.elapsed(), 45000);
                EXPECT_LT(heartbeat.largestGapMs(), kLargestGapMs);
                EXPECT_EQ(server->call([](HttpTestServer& s) { return s.requestCount("/head"); }), 1)
                    << server->call([](HttpTestServer& s) { return s.describeTraffic(); }).toStdString();
            }
        }
    }
}

// A redirect's next hop is read through the relay too: its head is bound
// alike.
TEST(RelayHeads, AHeadPastTheBoundAfterARedirectEndsTheTransfer)
{
    IsolatedEnv env;
    QTemporaryDir dir;
    HttpTestServerThread server;   // apart, as above
    Reply manyFields = Reply::ok("body");
    manyFields.fillerFields = 200000;
    server.call([&](HttpTestServer& s) {
        s.setRoute("/head", manyFields);
        s.setRoute("/hop", Reply::redirect("/head"));
    });
    QHttpDownLoadS dl;
    dl.m_bFollowRedirects = true;
    Recorder rec(dl);
    Heartbeat heartbeat;
    ASSERT_TRUE(dl.setUrlAndFilePath(server.url("/hop"), dir.filePath("hop")));
    ASSERT_TRUE(dl.startDownLoads(true));
    EXPECT_EQ(rec.events, (QStringList{"network", "error"}));
    EXPECT_EQ(server.call([](HttpTestServer& s) { return s.requestCount("/head"); }), 1);
    EXPECT_LT(heartbeat.largestGapMs(), kLargestGapMs);
}

// Near the bound on the good side: 200 fields of 200 bytes (about 45 KiB)
// after three interim heads, and a field of 60,000 bytes.
TEST(RelayHeads, HeadsWithinTheBoundPass)
{
    IsolatedEnv env;
    QTemporaryDir dir;
    BothSchemes servers;
    const QByteArray body = patternBody(100000);
    Reply manyFields = Reply::ok(body);
    manyFields.fillerFields = 200;
    manyFields.fillerValue = QByteArray(200, 'f');
    manyFields.interimHeads = 3;
    Reply longField = Reply::ok(body);
    longField.fillerFields = 1;
    longField.fillerValue = QByteArray(60000, 'l');
    for (HttpTestServer* server : servers.each()) {
        for (const Reply& reply : {manyFields, longField}) {
            SCOPED_TRACE(server->baseUrl().toStdString() + (reply.interimHeads ? ", many fields" : ", a long field"));
            server->setRoute("/near", reply);
            const QString target = dir.filePath("near");
            QHttpDownLoadS dl;
            Recorder rec(dl);
            ASSERT_TRUE(dl.setUrlAndFilePath(server->url("/near"), target));
            ASSERT_TRUE(dl.startDownLoads(true));
            EXPECT_EQ(rec.events, QStringList{"finish"});
            EXPECT_TRUE(readFile(target) == body);
        }
    }
}

// The host hears its own name; a redirect from http to https goes on through
// the relay's TLS; a certificate that is not trusted ends the transfer as a
// network error before any request is sent.
TEST(RelayHeads, HttpsNamesTheHostAndRefusesAnUntrustedCertificate)
{
    IsolatedEnv env;
    QTemporaryDir dir;
    BothSchemes servers;
    if (!servers.haveTls)
        GTEST_SKIP() << "no TLS here";
    const QByteArray body = patternBody(300000);
    servers.tls.setRoute("/file", body);
    servers.plain.setRoute("/up", Reply::redirect(servers.tls.url("/file").toEncoded()));
    {
        QHttpDownLoadS dl;
        dl.m_bFollowRedirects = true;
        Recorder rec(dl);
        QUrl start = servers.plain.url("/up");
        start.setHost(QStringLiteral("localhost"));
        ASSERT_TRUE(dl.setUrlAndFilePath(start, dir.filePath("file")));
        ASSERT_TRUE(dl.startDownLoads(true));
        EXPECT_EQ(rec.events, QStringList{"finish"});
        EXPECT_TRUE(readFile(dir.filePath("file")) == body);
        EXPECT_EQ(servers.plain.requests("/up").value(0).header("Host"),
                  "localhost:" + QByteArray::number(servers.plain.port()));
        EXPECT_EQ(servers.tls.requests("/file").value(0).header("Host"),
                  "127.0.0.1:" + QByteArray::number(servers.tls.port()));
    }
    const TestCertificate stranger = makeTestCertificate();
    ASSERT_TRUE(stranger.valid());
    HttpTestServer untrusted;
    untrusted.useTls(stranger.certificatePem, stranger.keyPem);
    untrusted.setRoute("/file", body);
    QHttpDownLoadS dl;
    Recorder rec(dl);
    ASSERT_TRUE(dl.setUrlAndFilePath(untrusted.url("/file"), dir.filePath("untrusted")));
    ASSERT_TRUE(dl.startDownLoads(true));
    EXPECT_EQ(rec.events, (QStringList{"network", "error"}));
    EXPECT_EQ(QFileInfo(dir.filePath("untrusted")).size(), 0);
    EXPECT_EQ(untrusted.requestCount(), 0);
}
