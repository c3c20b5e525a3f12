// A resume never splices two versions of a file: the package is replaced on
// the server during a pause by another one of the same size, and whatever
// the server makes of the resume (honours If-Range, ignores it, ignores the
// Range), the file ends as the new version whole.
#include "HttpTestServer.h"
#include "IsolatedEnv.h"
#include "NetTestUtil.h"
#include "QHttpDownLoadS.h"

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
    // A weak ETag may not be used in If-Range: Last-Modified stands in.
    const Version weak1{oldBody, {{"ETag", "W/\"w1\""}, {"Last-Modified", lm1}}, lm1};
    const Version weak2{newBody, {{"ETag", "W/\"w2\""}, {"Last-Modified", lm2}}, lm2};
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
        {"weak ETag, If-Range ignored", weak1, weak2, Server::IgnoresIfRange, true, lm1, 3},
        {"no validator at first, one named now", bare1, etag2, Server::IgnoresIfRange, true, "", 3},
        {"no validator, Range ignored", bare1, bare2, Server::IgnoresRange, true, "", 2},
        // Not replaced: the resume continues the file it began.
        {"ETag, same file", etag1, etag1, Server::IgnoresIfRange, true, "\"v1\"", 2},
        {"Last-Modified only, same file", lm1Only, lm1Only, Server::HonoursIfRange, false, lm1, 2},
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
