// A resume never splices two versions of a file: the package is replaced on
// the server during a pause by another one of the same size, and whatever
// the server makes of the resume (honours If-Range, ignores it, ignores the
// Range), the file ends as the new version whole. If-Range carries only a
// well-formed strong validator, and only to the origin that gave it; a
// pause that held the whole file ends it complete.
#include "HttpTestServer.h"
#include "IsolatedEnv.h"
#include "NetTestUtil.h"
#include "ProxiedOrigins.h"
#include "QHttpDownLoadS.h"
#include "TestHttpProxy.h"

#include <QNetworkProxy>

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace nettest;
using Reply = HttpTestServer::Reply;

namespace {

const int kSize = 400 * 1024;
const qint64 kPause = 150000;

// The same size, another content at every byte: a splice shows anywhere.
QByteArray otherVersion(const QByteArray& body)
{
    QByteArray out = body;
    for (char& c : out)
        c = char(c ^ 0x5a);
    return out;
}

struct Version
{
    QByteArray body;
    HttpTestServer::HeaderList validators;
    // What an If-Range must carry for this version to be continued.
    QByteArray matches;
};

enum class Server {
    HonoursIfRange,   // a validator that differs gets 200 and the whole file
    IgnoresIfRange,   // the range of whatever it holds now, with its validators
    IgnoresRange,     // always 200 and the whole file
};

} // namespace

TEST(DownloadResume, AFileReplacedDuringAPauseIsNeverSpliced)
{
    IsolatedEnv env;
    env.set("UPDATER_TIME_SCALE", "0.1");
    QTemporaryDir dir;
    HttpTestServer server;
    const QByteArray oldBody = patternBody(kSize);
    const QByteArray newBody = otherVersion(oldBody);
    const QByteArray lm1 = "Sun, 06 Dec 2026 10:00:00 GMT", lm2 = "Sun, 13 Dec 2026 01:00:00 GMT";

    const Version etag1{oldBody, {{"ETag", "\"v1\""}, {"Last-Modified", lm1}}, "\"v1\""};
    const Version etag2{newBody, {{"ETag", "\"v2\""}, {"Last-Modified", lm2}}, "\"v2\""};
    const Version lm1Only{oldBody, {{"Last-Modified", lm1}}, lm1};
    const Version lm2Only{newBody, {{"Last-Modified", lm2}}, lm2};
    // A weak ETag may not go in If-Range, nor a date beside it: the
    // resumed answer's tag is compared instead.
    const Version weak1{oldBody, {{"ETag", "W/\"w1\""}, {"Last-Modified", lm1}}, lm1};
    const Version weak2{newBody, {{"ETag", "W/\"w2\""}, {"Last-Modified", lm2}}, lm2};
    const Version weakOnly1{oldBody, {{"ETag", "W/\"v1\""}}, ""};
    const Version weakOnly2{newBody, {{"ETag", "W/\"v2\""}}, ""};
    const Version strongSame1{oldBody, {{"ETag", "\"v1\""}}, "\"v1\""};
    // Validators as a hostile host writes them: never sent back, never kept.
    const Version bad1{oldBody, {{"ETag", "\"v1\x1b[2J\x7f\""}, {"Last-Modified", lm1}}, lm1};
    const Version bad2{newBody, {{"ETag", "\"v2\x1b[2J\x7f\""}, {"Last-Modified", lm2}}, lm2};
    const Version badDate1{oldBody, {{"ETag", "\"v1\x1b\""}, {"Last-Modified", lm1 + "\x1b[0m"}}, ""};
    const Version bare1{oldBody, {}, ""};
    const Version bare2{newBody, {}, ""};

    struct Case
    {
        const char* name;
        Version before;
        Version after;
        Server server;
        bool offsetPointer;
        QByteArray ifRange;   // what the resume must carry ("" none)
        int requests;         // 3: the resume was dropped and the file asked for again
    };
    const Case cases[] = {
        {"ETag, If-Range honoured", etag1, etag2, Server::HonoursIfRange, true, "\"v1\"", 2},
        {"ETag, If-Range ignored", etag1, etag2, Server::IgnoresIfRange, true, "\"v1\"", 3},
        {"ETag, Range ignored", etag1, etag2, Server::IgnoresRange, false, "\"v1\"", 2},
        {"Last-Modified only, If-Range honoured", lm1Only, lm2Only, Server::HonoursIfRange, true, lm1, 2},
        {"Last-Modified only, If-Range ignored", lm1Only, lm2Only, Server::IgnoresIfRange, false, lm1, 3},
        {"weak ETag, If-Range ignored", weak1, weak2, Server::IgnoresIfRange, true, "", 3},
        {"weak ETag only, If-Range ignored", weakOnly1, weakOnly2, Server::IgnoresIfRange, true, "", 3},
        {"ETag gone", etag1, bare2, Server::IgnoresIfRange, true, "\"v1\"", 3},
        {"ETag with control bytes, If-Range honoured", bad1, bad2, Server::HonoursIfRange, true, lm1, 2},
        {"ETag with control bytes, If-Range ignored", bad1, bad2, Server::IgnoresIfRange, true, lm1, 3},
        {"no validator at first, one named now", bare1, etag2, Server::IgnoresIfRange, true, "", 3},
        {"no validator, Range ignored", bare1, bare2, Server::IgnoresRange, true, "", 2},
        // Not replaced: the resume continues the file it began.
        {"ETag, same file", etag1, etag1, Server::IgnoresIfRange, true, "\"v1\"", 2},
        {"Last-Modified only, same file", lm1Only, lm1Only, Server::HonoursIfRange, false, lm1, 2},
        {"weak ETag only, same file", weakOnly1, weakOnly1, Server::IgnoresIfRange, true, "", 2},
        {"weak ETag, now strong, same tag", weakOnly1, strongSame1, Server::IgnoresIfRange, true, "", 2},
        {"validators with control bytes, same file", badDate1, badDate1, Server::IgnoresIfRange, true, "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        bool replaced = false;
        server.setHandler("/pkg", [&](const HttpTestServer::Request& r) {
            const Version& now = replaced ? c.after : c.before;
            Reply reply = Reply::ok(now.body);
            reply.headers = now.validators;
            if (r.seq == 0)
                reply.stallAfter = kPause;
            const QByteArray ifRange = r.header("If-Range");
            if (c.server == Server::IgnoresRange
                || (c.server == Server::HonoursIfRange && !ifRange.isEmpty() && ifRange != now.matches))
                reply.ignoreRange = true;
            return reply;
        });
        const QString target = dir.filePath(QString::fromLatin1(c.name));
        qint64 offset = 0;
        QHttpDownLoadS dl(nullptr, nullptr, nullptr, c.offsetPointer ? &offset : nullptr);
        dl.m_nMaxBytes = QHttpDownLoadS::packageBound(kSize);
        Recorder rec(dl);
        ASSERT_TRUE(dl.setUrlAndFilePath(server.url("/pkg"), target));
        ASSERT_TRUE(dl.startDownLoads(false));
        ASSERT_TRUE(spinUntil([&] { return QFileInfo(target).size() == kPause; })) << QFileInfo(target).size();
        dl.pauseDownloads();
        replaced = true;
        dl.continueDownload();
        ASSERT_TRUE(rec.waitOutcome());
        spinFor(200);   // nothing more may follow
        EXPECT_EQ(rec.events, QStringList{"finish"});
        const QByteArray& expected = c.after.body;
        const QByteArray file = readFile(target);
        EXPECT_TRUE(file == expected) << "size " << file.size() << ", old prefix "
                                       << (file.left(int(kPause)) == oldBody.left(int(kPause)));
        EXPECT_EQ(rec.lastTotal, kSize);
        if (c.offsetPointer) {
            EXPECT_EQ(offset, kSize);
        }

        const QList<HttpTestServer::Request> requests = server.requests("/pkg");
        ASSERT_EQ(requests.size(), c.requests) << server.describeTraffic().toStdString();
        EXPECT_FALSE(requests.at(0).hasHeader("If-Range"));
        EXPECT_EQ(requests.at(1).range, "bytes=" + QByteArray::number(kPause) + "-");
        EXPECT_EQ(requests.at(1).header("If-Range"), c.ifRange);
        EXPECT_EQ(requests.at(1).hasHeader("If-Range"), !c.ifRange.isEmpty());
        if (c.requests == 3) {
            // Asked for again from the start, with nothing to be conditional on.
            EXPECT_EQ(requests.at(2).range, "bytes=0-");
            EXPECT_FALSE(requests.at(2).hasHeader("If-Range"));
        }
    }
}

// A second pause after a restart resumes the new version: the validator the
// resume is conditional on is the one of the answer the file now holds.
TEST(DownloadResume, APauseAfterARestartIsConditionalOnTheNewVersion)
{
    IsolatedEnv env;
    env.set("UPDATER_TIME_SCALE", "0.1");
    QTemporaryDir dir;
    HttpTestServer server;
    const QByteArray oldBody = patternBody(kSize);
    const QByteArray newBody = otherVersion(oldBody);
    bool replaced = false;
    server.setHandler("/pkg", [&](const HttpTestServer::Request& r) {
        Reply reply = Reply::ok(replaced ? newBody : oldBody);
        reply.headers = {{"ETag", replaced ? "\"v2\"" : "\"v1\""}};
        // The first answer and the restarted one both stop at the pause mark.
        if (r.seq == 0 || r.seq == 2)
            reply.stallAfter = kPause;
        return reply;   // If-Range ignored: the range of what it holds now
    });
    const QString target = dir.filePath("pkg");
    qint64 offset = 0;
    QHttpDownLoadS dl(nullptr, nullptr, nullptr, &offset);
    Recorder rec(dl);
    ASSERT_TRUE(dl.setUrlAndFilePath(server.url("/pkg"), target));
    ASSERT_TRUE(dl.startDownLoads(false));
    ASSERT_TRUE(spinUntil([&] { return QFileInfo(target).size() == kPause; }));
    dl.pauseDownloads();
    replaced = true;
    dl.continueDownload();
    ASSERT_TRUE(server.waitForRequests(3));
    // The restart emptied the file before it asked again.
    ASSERT_TRUE(spinUntil([&] { return QFileInfo(target).size() == kPause; }));
    dl.pauseDownloads();
    dl.continueDownload();
    ASSERT_TRUE(rec.waitOutcome());
    EXPECT_EQ(rec.events, QStringList{"finish"});
    EXPECT_TRUE(readFile(target) == newBody);
    const QList<HttpTestServer::Request> requests = server.requests("/pkg");
    ASSERT_EQ(requests.size(), 4) << server.describeTraffic().toStdString();
    EXPECT_EQ(requests.at(3).range, "bytes=" + QByteArray::number(kPause) + "-");
    EXPECT_EQ(requests.at(3).header("If-Range"), "\"v2\"");
}

// A resume that goes through a redirect chain asks If-Range only of the
// origin that named the version: the hop before it (another port of the
// same host) gets the Range alone, and the file continues whole.
TEST(DownloadResume, IfRangeGoesOnlyToTheOriginThatGaveTheValidator)
{
    IsolatedEnv env;
    env.set("UPDATER_TIME_SCALE", "0.1");
    QTemporaryDir dir;
    HttpTestServer hop, origin;
    const QByteArray body = patternBody(kSize);
    hop.setRoute("/pkg", Reply::redirect(origin.url("/file").toEncoded()));
    origin.setHandler("/file", [&](const HttpTestServer::Request& r) {
        Reply reply = Reply::ok(body);
        reply.headers = {{"ETag", "\"v1\""}};
        if (r.seq == 0)
            reply.stallAfter = kPause;
        return reply;
    });
    const QString target = dir.filePath("pkg");
    qint64 offset = 0;
    QHttpDownLoadS dl(nullptr, nullptr, nullptr, &offset);
    dl.m_bFollowRedirects = true;
    Recorder rec(dl);
    ASSERT_TRUE(dl.setUrlAndFilePath(hop.url("/pkg"), target));
    ASSERT_TRUE(dl.startDownLoads(false));
    ASSERT_TRUE(spinUntil([&] { return QFileInfo(target).size() == kPause; }));
    dl.pauseDownloads();
    dl.continueDownload();
    ASSERT_TRUE(rec.waitOutcome());
    EXPECT_EQ(rec.events, QStringList{"finish"});
    EXPECT_TRUE(readFile(target) == body);
    const QList<HttpTestServer::Request> hops = hop.requests("/pkg"), files = origin.requests("/file");
    ASSERT_EQ(hops.size(), 2);
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(hops.at(1).range, "bytes=" + QByteArray::number(kPause) + "-");
    EXPECT_FALSE(hops.at(1).hasHeader("If-Range"));
    EXPECT_EQ(files.at(1).header("If-Range"), "\"v1\"");
}

// A pause that lands when every byte is in (the body's end not yet seen):
// the resume from the file's length gets "416, bytes */N", which completes
// the file, with a strong or a weak tag, on the direct road and through the
// proxy on both of its roads. A 416 that names another length, or another
// tag, is no such answer.
TEST(DownloadResume, A416AtTheEndCompletesTheFile)
{
    IsolatedEnv env;
    env.set("UPDATER_TIME_SCALE", "0.1");
    QTemporaryDir dir;
    ProxiedOrigins origins;
    const QByteArray body = patternBody(kSize);
    struct Case
    {
        const char* name;
        QByteArray etag;
        QByteArray etagAtResume;
        int sizeAtResume;   // the file's size on the server at the resume
        bool complete;
    };
    const std::vector<Case> cases = {
        {"strong tag", "\"v1\"", "\"v1\"", kSize, true},
        {"weak tag", "W/\"v1\"", "W/\"v1\"", kSize, true},
        {"no tag", "", "", kSize, true},
        {"a shorter file now", "", "", kSize - 1000, false},
        {"another tag", "W/\"v1\"", "W/\"v2\"", kSize, false},
    };
    enum class Road { Direct, PlainProxy, Tunnel };
    for (const Road road : {Road::Direct, Road::PlainProxy, Road::Tunnel}) {
        if (road == Road::Tunnel && !origins.haveTls)
            continue;
        const bool proxied = road != Road::Direct;
        if (proxied)
            QNetworkProxy::setApplicationProxy(
                QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), origins.proxy.port()));
        HttpTestServer& server = origins.origin(road == Road::Tunnel);
        const QUrl url = proxied ? origins.url(road == Road::Tunnel, "/pkg") : server.url("/pkg");
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (road == Road::Direct ? ", direct" : road == Road::Tunnel ? ", through CONNECT" : ", through the proxy"));
            server.clearRequests();
            bool paused = false;
            server.setHandler("/pkg", [&](const HttpTestServer::Request&) {
                Reply reply = Reply::ok(paused ? body.left(c.sizeAtResume) : body);
                const QByteArray etag = paused ? c.etagAtResume : c.etag;
                if (!etag.isEmpty())
                    reply.headers = {{"ETag", etag}};
                // Chunked, every byte sent, the last chunk held back.
                reply.chunkSize = 64 * 1024;
                reply.stallAfter = kSize;
                return reply;
            });
            const QString target = dir.filePath("pkg");
            qint64 offset = 0;
            QHttpDownLoadS dl(nullptr, nullptr, nullptr, &offset);
            Recorder rec(dl);
            ASSERT_TRUE(dl.setUrlAndFilePath(url, target));
            ASSERT_TRUE(dl.startDownLoads(false));
            ASSERT_TRUE(spinUntil([&] { return QFileInfo(target).size() == kSize; }));
            dl.pauseDownloads();
            paused = true;
            dl.continueDownload();
            ASSERT_TRUE(rec.waitOutcome());
            const QList<HttpTestServer::Request> requests = server.requests("/pkg");
            ASSERT_GE(requests.size(), 2) << server.describeTraffic().toStdString() << rec.events.join(QLatin1Char(' ')).toStdString();
            EXPECT_EQ(requests.at(1).range, "bytes=" + QByteArray::number(kSize) + "-");
            if (c.complete) {
                EXPECT_EQ(rec.events, QStringList{"finish"});
                EXPECT_EQ(requests.size(), 2);
                EXPECT_EQ(offset, kSize);
                EXPECT_EQ(rec.lastTotal, kSize);
                EXPECT_TRUE(readFile(target) == body);
            } else {
                EXPECT_EQ(rec.events.count(QStringLiteral("finish")), 0) << rec.events.join(' ').toStdString();
            }
        }
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    }
}
