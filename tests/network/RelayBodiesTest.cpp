// Bounds count bodies, never their framing: a lawful body is never cut,
// however it is framed (one chunk of the whole bound, 10-byte chunks, a
// length, up to the connection's end), however slowly it is read, and
// across a pause and a Range resume; one byte past the bound is.
#include "AgentProcess.h"
#include "HttpTestServer.h"
#include "IsolatedEnv.h"
#include "NetTestUtil.h"
#include "QHttpDownLoadS.h"
#include "TransferRelay.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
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
    qint64 offset = 0;
    QHttpDownLoadS dl(nullptr, nullptr, nullptr, &offset);
    dl.m_nMaxBytes = QHttpDownLoadS::packageBound(body.size());
    Recorder rec(dl);
    ASSERT_TRUE(dl.setUrlAndFilePath(server.url("/pkg"), target));
    ASSERT_TRUE(dl.startDownLoads(false));
    ASSERT_TRUE(spinUntil([&] { return QFileInfo(target).size() == MiB; }));
    dl.pauseDownloads();
    EXPECT_EQ(offset, MiB);
    dl.continueDownload();
    ASSERT_TRUE(rec.waitOutcome(60000));
    EXPECT_EQ(rec.events, QStringList{"finish"});
    EXPECT_EQ(server.requests("/pkg").value(1).range, "bytes=" + QByteArray::number(MiB) + "-");
    EXPECT_TRUE(readFile(target) == body);
}
