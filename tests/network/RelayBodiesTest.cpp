// Bounds count bodies, never their framing: a lawful body is never cut,
// however it is framed (one chunk of the whole bound, 10-byte chunks, a
// length, up to the connection's end), however slowly it is read, and
// across a pause and a Range resume; one byte past the bound is. Chunked
// bodies cost no more memory or time than bodies with a length, and one the
// host cuts short stays a failure. An idle host's parting "408" is no cut of
// a transfer at another host.
#include "AgentProcess.h"
#include "HttpTestServer.h"
#include "HttpTestServerThread.h"
#include "IsolatedEnv.h"
#include "NetTestUtil.h"
#include "QHttpDownLoadS.h"
#include "TransferRelay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <vector>

using namespace nettest;
using Reply = HttpTestServer::Reply;

namespace {

const qint64 MiB = 1024 * 1024;

Reply chunked(const QByteArray& body, qint64 chunkSize)
{
    Reply r = Reply::ok(body);
    r.chunkSize = chunkSize;
    return r;
}

Reply chunkedFile(const QString& file, qint64 chunkSize)
{
    Reply r;
    r.bodyFile = file;
    r.chunkSize = chunkSize;
    return r;
}

// Processor time of the whole process (every thread) in milliseconds.
qint64 processorMs()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return qint64(use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1000 + (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1000;
}

} // namespace

// The trust-list run end to end: a 50 MiB list in one chunk (its bound is
// 64 MiB) and a list in 10-byte chunks are both replaced.
TEST(RelayBodies, TrustListsAreReplacedHoweverFramed)
{
    IsolatedEnv env;
    QTemporaryDir dir;
    HttpTestServer server;
    const QByteArray big = patternBody(int(50 * MiB));
    const QString bigFile = dir.filePath("big.source");
    writeFile(bigFile, big);
    const QByteArray small = patternBody(int(MiB)).toBase64();
    server.setRoute("/eutl", chunkedFile(bigFile, 64 * MiB));
    server.setRoute("/fatl", chunked(small, 10));
    QDir lists(dir.filePath("lists"));
    ASSERT_TRUE(lists.mkpath("."));
    const QString eutl = lists.filePath("eutl.xml"), fatl = lists.filePath("fatl.xml");
    writeFile(eutl, "old eutl");
    writeFile(fatl, "old fatl");
    const AgentResult r = AgentProcess::run({"-downloadTrustCertfile", "-certeutlurl", server.url("/eutl").toString(),
                                             "-eutlfile", eutl, "-certfatlurl", server.url("/fatl").toString(),
                                             "-fatlfile", fatl},
                                            240000);
    ASSERT_TRUE(r.finished) << r.standardError.right(2000).toStdString();
    EXPECT_EQ(r.standardOutput, QByteArray::number(0x10000 | 0x1000000) + "\n");
    EXPECT_TRUE(readFile(eutl) == big);
    EXPECT_TRUE(readFile(fatl) == small);
    EXPECT_EQ(lists.entryList(QDir::Files | QDir::Hidden), (QStringList{"eutl.xml", "fatl.xml"}));
}

// A package bound at exactly its size arrives whole in every framing, over
// http and https; one byte more is past the bound in every framing too.
TEST(RelayBodies, APackageAtItsBoundIsWholeHoweverFramed)
{
    IsolatedEnv env;
    QTemporaryDir dir;
    BothSchemes schemes;
    const qint64 bound = MiB;
    const QByteArray body = patternBody(int(bound));
    const QByteArray over = patternBody(int(bound + 1));
    auto untilClose = [](const QByteArray& b) {
        Reply r = Reply::ok(b);
        r.noContentLength = true;
        return r;
    };
    struct Case
    {
        const char* name;
        Reply reply;
        bool whole;
    };
    const std::vector<Case> cases = {
        {"one chunk of the bound", chunked(body, bound), true},
        {"10-byte chunks", chunked(body, 10), true},
        {"1-byte chunks", chunked(body.left(20000), 1), true},
        {"a length", Reply::ok(body), true},
        {"up to the end of the connection", untilClose(body), true},
        {"one chunk a byte past the bound", chunked(over, bound + 1), false},
        {"10-byte chunks a byte past the bound", chunked(over, 10), false},
        {"up to the end, a byte past the bound", untilClose(over), false},
    };
    for (HttpTestServer* server : schemes.each()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(server->baseUrl().toStdString() + ", " + c.name);
            server->setRoute("/pkg", c.reply);
            const QString target = dir.filePath("pkg");
            QHttpDownLoadS dl;
            dl.m_nMaxBytes = bound;
            Recorder rec(dl);
            ASSERT_TRUE(dl.setUrlAndFilePath(server->url("/pkg"), target));
            ASSERT_TRUE(dl.startDownLoads(true));
            EXPECT_EQ(rec.events, QStringList{c.whole ? "finish" : "error"});
            EXPECT_EQ(dl.overLimit(), !c.whole);
            if (c.whole) {
                EXPECT_TRUE(readFile(target) == c.reply.body);
            } else {
                EXPECT_FALSE(QFileInfo::exists(target));
            }
        }
    }
}

// The consumer leaves a 40 MiB body unread for a while and then reads it
// in small steps: the relay waits with it, whatever lies in between.
TEST(RelayBodies, ASlowReaderIsNotCut)
{
    IsolatedEnv env;
    HttpTestServer server;
    const QByteArray body = patternBody(int(40 * MiB));
    server.setRoute("/slow", chunked(body, 8 * MiB));
    TransferRelay relay;
    QNetworkAccessManager manager;
    relay.serve(manager);
    relay.beginTransfer(64 * MiB);
    QNetworkReply* reply = manager.get(relay.requestFor(server.url("/slow")));
    reply->setReadBufferSize(256 * 1024);
    spinFor(1500);
    QByteArray read;
    ASSERT_TRUE(spinUntil([&] {
        read += reply->read(64 * 1024);
        return reply->isFinished() && reply->bytesAvailable() == 0;
    }, 120000)) << read.size() << " " << reply->isFinished() << " " << reply->bytesAvailable() << " " << server.describeTraffic().toStdString();
    EXPECT_EQ(reply->error(), QNetworkReply::NoError);
    EXPECT_TRUE(read == body);
    EXPECT_EQ(relay.cut(), TransferRelay::Cut::None);
    EXPECT_EQ(relay.bodyLetIn(), body.size());
    delete reply;
}

// The body of a 401 (which the network layer keeps to itself until it ends)
// goes on whole at exactly the allowance, with a length and in chunks; one
// byte more is cut at the allowance.
TEST(RelayBodies, AHeldBackBodyAtTheAllowanceIsWholeAndOneByteMoreIsCut)
{
    IsolatedEnv env;
    HttpTestServer server;
    const qint64 allowance = TransferRelay::kHeldBodyAllowance;
    struct Case
    {
        const char* name;
        qint64 size;
        qint64 chunkSize;   // 0: a length
        bool whole;
    };
    const std::vector<Case> cases = {
        {"a length at the allowance", allowance, 0, true},
        {"chunks at the allowance", allowance, 1000, true},
        {"a length a byte past it", allowance + 1, 0, false},
        {"chunks a byte past it", allowance + 1, 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reply reply = Reply::error(401, patternBody(int(c.size)));
        reply.chunkSize = c.chunkSize;
        reply.headers.append(qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Basic realm=\"updates\"")));
        server.setRoute("/held", reply);
        server.clearRequests();
        TransferRelay relay;
        QNetworkAccessManager manager;
        relay.serve(manager);
        relay.beginTransfer(0);
        QNetworkReply* answer = manager.get(relay.requestFor(server.url("/held")));
        ASSERT_TRUE(spinUntil([answer] { return answer->isFinished(); }));
        EXPECT_EQ(relay.cut(), c.whole ? TransferRelay::Cut::None : TransferRelay::Cut::HeldBack);
        EXPECT_EQ(relay.bodyLetIn(), c.whole ? c.size : allowance);
        EXPECT_NE(answer->error(), QNetworkReply::NoError);
        EXPECT_EQ(server.requestCount("/held"), 1);
        delete answer;
    }
}

// A pause in an answer with a length (which gives the transfer its total)
// and a resume answered in 10-byte chunks: the resumed request asks for the
// rest with a Range and the file ends whole.
TEST(RelayBodies, PauseAndARangeResumeWorkWithChunks)
{
    IsolatedEnv env;
    QTemporaryDir dir;
    HttpTestServer server;
    const QByteArray body = patternBody(int(3 * MiB));
    Reply first = Reply::ok(body);
    first.stallAfter = MiB;
    server.setHandler("/pkg", [&](const HttpTestServer::Request& r) { return r.seq == 0 ? first : chunked(body, 10); });
    const QString target = dir.filePath("pkg");
    pauseAtFirstMiBAndResume(server, server.url("/pkg"), target, body);
}

// A host closing its connection inside a chunked body (within a chunk, or
// between two) fails the transfer, over http and https: the manager hears
// such a body end only by the close, so the relay's account is what tells.
TEST(RelayBodies, AChunkedBodyTheHostCutsIsAFailure)
{
    IsolatedEnv env;
    QTemporaryDir dir;
    BothSchemes schemes;
    const QByteArray body = patternBody(int(MiB));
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
    for (HttpTestServer* server : schemes.each()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(server->baseUrl().toStdString() + ", " + c.name);
            Reply cut = chunked(body, 1000);
            cut.dropAfter = c.dropAfter;
            server->setRoute("/cut", cut);
            const QString target = dir.filePath("cut");
            QHttpDownLoadS dl;
            Recorder rec(dl);
            ASSERT_TRUE(dl.setUrlAndFilePath(server->url("/cut"), target));
            ASSERT_TRUE(dl.startDownLoads(true));
            EXPECT_EQ(rec.events, (QStringList{"network", "error"}));
            EXPECT_EQ(dl.relayedBodyBytes(), c.dropAfter);
            EXPECT_TRUE(readFile(target) != body);
        }
    }
}

// A body in a transfer coding other than chunks ("gzip, chunked") would
// reach the file still coded once its chunks are undone: over http and
// https it ends the transfer as a refused answer, before a byte of it is
// written, and the trust-list run keeps the old list.
TEST(RelayBodies, ABodyInAnotherTransferCodingIsNoFile)
{
    IsolatedEnv env;
    QTemporaryDir dir;
    BothSchemes schemes;
    const QByteArray body = patternBody(300 * 1024);
    Reply coded = chunked(body, 4096);
    coded.codingsUnderChunks = "gzip";
    for (HttpTestServer* server : schemes.each()) {
        SCOPED_TRACE(server->baseUrl().toStdString());
        server->setRoute("/coded", coded);
        const QString target = dir.filePath("coded");
        QHttpDownLoadS dl;
        Recorder rec(dl);
        ASSERT_TRUE(dl.setUrlAndFilePath(server->url("/coded"), target));
        ASSERT_TRUE(dl.startDownLoads(true));
        EXPECT_EQ(rec.events, (QStringList{"network", "error"}));
        EXPECT_EQ(QFileInfo(target).size(), 0);
        EXPECT_EQ(dl.relayedBodyBytes(), 0);
    }
    QDir lists(dir.filePath("lists"));
    ASSERT_TRUE(lists.mkpath("."));
    const QString eutl = lists.filePath("eutl.xml");
    writeFile(eutl, "old eutl");
    const AgentResult r = AgentProcess::run(
        {"-downloadTrustCertfile", "-certeutlurl", schemes.plain.url("/coded").toString(), "-eutlfile", eutl}, 60000);
    ASSERT_TRUE(r.finished) << r.standardError.right(2000).toStdString();
    EXPECT_EQ(r.standardOutput, QByteArray::number(0x10000 | 2) + "\n");   // that list failed
    EXPECT_EQ(readFile(eutl), QByteArray("old eutl"));
    EXPECT_EQ(lists.entryList(QDir::Files | QDir::Hidden), QStringList{"eutl.xml"});
}

// Host A redirects to host B and then, its kept-alive connection idle, says
// "408 Request Timeout" unasked and closes. B's answer is held until A has
// said it: the transfer at B ends whole all the same, over http and https.
TEST(RelayBodies, AnIdleHostsParting408DoesNotCutATransferAtAnotherHost)
{
    IsolatedEnv env;
    QTemporaryDir dir;
    const TestCertificate& certificate = trustedTestCertificate();
    const bool haveTls = QSslSocket::supportsSsl() && certificate.valid();
    const QByteArray body = patternBody(int(3 * MiB));
    for (const bool tls : {false, true}) {
        if (tls && !haveTls)
            continue;
        SCOPED_TRACE(tls ? "https" : "http");
        HttpTestServer a, b;
        if (tls) {
            a.useTls(certificate.certificatePem, certificate.keyPem);
            b.useTls(certificate.certificatePem, certificate.keyPem);
        }
        Reply file = Reply::ok(body);
        file.held = true;
        b.setRoute("/file", file);
        Reply hop = Reply::redirect(b.url("/file").toEncoded());
        hop.idleCloseAfterMs = 50;
        a.setRoute("/hop", hop);
        const QString target = dir.filePath(tls ? "tls" : "plain");
        QHttpDownLoadS dl;
        dl.m_bFollowRedirects = true;
        Recorder rec(dl);
        ASSERT_TRUE(dl.setUrlAndFilePath(a.url("/hop"), target));
        ASSERT_TRUE(dl.startDownLoads(false));
        ASSERT_TRUE(spinUntil([&] { return a.idleFarewellsSent() == 1 && a.connectionCount() == 0; }));
        // The relay has read the farewell once A's side of it is closed.
        ASSERT_TRUE(b.waitForRequests(1));
        spinFor(100);
        EXPECT_EQ(b.releaseHeld(), 1);
        ASSERT_TRUE(rec.waitOutcome(60000));
        EXPECT_EQ(rec.events, QStringList{"finish"});
        EXPECT_TRUE(readFile(target) == body);
        EXPECT_EQ(a.requestCount("/hop"), 1);
    }
}

// Bodies of many MiB in 8 KiB chunks, in one chunk and in 1 MiB chunks
// arrive byte-identical at a consumer slower than the host, and the process
// grows by a few MiB as for a body with a length; processor time stays within a small multiple of that
// body's. The bounds lie far above what flat reading costs and far below
// what the network layer's own reading of chunks cost (memory on the order
// of the body, several times the time).
TEST(RelayBodies, ChunkedBodiesPassInFlatMemoryAndGoodTime)
{
    IsolatedEnv env;
    QTemporaryDir dir;
    // In a thread of its own, the server sends as fast as a real one: on the
    // test's thread it could send no faster than the download is written.
    HttpTestServerThread server;
#if defined(__SANITIZE_ADDRESS__)
    // Freed memory is held in quarantine: growth says nothing here. What
    // the sanitizer's chunks cost swings with the load beside them (1 MiB
    // chunks took 1.5 s alone, 6.2 s beside the heaviest tests); a body
    // read over and over would still cost many times this bound.
    const qint64 size = 24 * MiB;
    const bool judgeMemory = false;
    const qint64 timesTheLength = 8;
#else
    const qint64 size = 96 * MiB;
    const bool judgeMemory = true;
    const qint64 timesTheLength = 3;
#endif
    const QString source = dir.filePath("source");
    ASSERT_TRUE(writePatternFile(source, size));
    const QByteArray digest = fileDigest(source);
    struct Case
    {
        const char* name;
        qint64 chunkSize;   // 0: a length
    };
    const std::vector<Case> cases = {
        {"a length", 0}, {"8 KiB chunks", 8 * 1024}, {"one chunk", size}, {"1 MiB chunks", MiB},
    };
    qint64 lengthMs = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reply reply;
        reply.bodyFile = source;
        reply.chunkSize = c.chunkSize;
        server.call([&](HttpTestServer& s) { s.setRoute("/big", reply); });
        const QString target = dir.filePath("big");
        QHttpDownLoadS dl;
        dl.m_nMaxBytes = size;
        Recorder rec(dl);
        BusyThreadMemoryPeak memory;
        const qint64 cpuBefore = processorMs();
        ASSERT_TRUE(dl.setUrlAndFilePath(server.url("/big"), target));
        ASSERT_TRUE(dl.startDownLoads(false));
        ASSERT_TRUE(rec.waitOutcome(240000));
        const qint64 cpuMs = processorMs() - cpuBefore;
        memory.stop();
        EXPECT_EQ(rec.events, QStringList{"finish"});
        EXPECT_TRUE(fileDigest(target) == digest);
        const qint64 growth = memory.growth();
        std::printf("%s: %lld MiB body, grew %lld MiB, %lld ms processor\n", c.name, size / MiB, growth / MiB, cpuMs);
        if (judgeMemory) {
            EXPECT_LT(growth, 48 * MiB);
        }
        if (c.chunkSize == 0) {
            lengthMs = cpuMs;
        } else {
            EXPECT_LT(cpuMs, timesTheLength * lengthMs + 1000);
        }
        QFile::remove(target);
    }
}
