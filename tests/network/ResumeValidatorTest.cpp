// A resume never splices two versions of a file: the package is replaced on
// the server during a pause by another one of the same size, and whatever
// the server makes of the resume (honours If-Range, ignores it, ignores the
// Range), the file ends as the new version whole. Two parts are joined only
// under one strong validator, every validator field unchanged byte for byte;
// anything else starts the file again from zero with one log line that says
// why. If-Range carries only a well-formed strong validator, and only to the
// origin that gave it; a pause that held the whole file ends it complete.
#include "AgentLogLines.h"
#include "HttpTestServer.h"
#include "IsolatedEnv.h"
#include "NetTestUtil.h"
#include "ProxiedOrigins.h"
#include "QHttpDownLoadS.h"
#include "ResumeValidator.h"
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

// The direct road to a test origin, the plain proxy's, and the CONNECT
// tunnel's (where this machine has TLS).
enum class Road { Direct, PlainProxy, Tunnel };

std::vector<Road> roadsOf(const ProxiedOrigins& origins)
{
    std::vector<Road> roads{Road::Direct, Road::PlainProxy};
    if (origins.haveTls)
        roads.push_back(Road::Tunnel);
    return roads;
}

const char* nameOf(Road road)
{
    return road == Road::Direct ? "direct" : road == Road::Tunnel ? "through CONNECT" : "through the proxy";
}

// The application's proxy for one road, none again when it goes (however
// the rows on it ended).
struct OnRoad
{
    OnRoad(Road road, ProxiedOrigins& origins) : road(road), origins(origins)
    {
        if (road != Road::Direct)
            QNetworkProxy::setApplicationProxy(
                QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), origins.proxy.port()));
    }
    ~OnRoad() { QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy)); }
    HttpTestServer& server() const { return origins.origin(road == Road::Tunnel); }
    QUrl url(const QString& path) const
    {
        return road == Road::Direct ? server().url(path) : origins.url(road == Road::Tunnel, path);
    }
    const Road road;
    ProxiedOrigins& origins;
};

const QString kRestartLine = QStringLiteral("resumed answer refused as the rest of the file");

bool hasControlCharacter(const QString& line)
{
    for (const QChar c : line)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

} // namespace

// The rule itself, field by field: the body of a resumed answer continues
// the first answer's only under one strong validator that both carry with
// every validator field the same bytes, or when neither has any.
TEST(ResumeValidator, JoinsOnlyUnderOneStrongValidator)
{
    const QByteArray lm1 = "Sun, 06 Dec 2026 10:00:00 GMT", lm2 = "Sun, 13 Dec 2026 01:00:00 GMT";
    struct Fields
    {
        const char* etag;   // nullptr: no such field
        const char* date;
    };
    struct Case
    {
        const char* name;
        Fields first;
        Fields now;
        const char* why;   // nullptr: joined; else a part of the reason
    };
    const Case cases[] = {
        {"same strong tag", {"\"v1\"", nullptr}, {"\"v1\"", nullptr}, nullptr},
        {"same strong tag and date", {"\"v1\"", lm1}, {"\"v1\"", lm1}, nullptr},
        {"same date, no tag", {nullptr, lm1}, {nullptr, lm1}, nullptr},
        {"ill-formed tag unchanged beside the same date", {"v1", lm1}, {"v1", lm1}, nullptr},
        {"no field either time", {nullptr, nullptr}, {nullptr, nullptr}, nullptr},
        {"strong, then weak", {"\"v1\"", nullptr}, {"W/\"v1\"", nullptr}, "ETag was [\"v1\"], now [W/\"v1\"]"},
        {"weak, then strong", {"W/\"v1\"", nullptr}, {"\"v1\"", nullptr}, "ETag was"},
        {"weak, then another weak", {"W/\"v1\"", nullptr}, {"W/\"v2\"", nullptr}, "ETag was"},
        {"same weak tag", {"W/\"v1\"", nullptr}, {"W/\"v1\"", nullptr}, "is weak"},
        {"same weak tag and date", {"W/\"v1\"", lm1}, {"W/\"v1\"", lm1}, "is weak"},
        {"strong tag changed", {"\"v1\"", lm1}, {"\"v2\"", lm1}, "ETag was"},
        {"same strong tag, date changed", {"\"v1\"", lm1}, {"\"v1\"", lm2}, "Last-Modified was"},
        {"unquoted tag changed", {"v1", nullptr}, {"v2", nullptr}, "ETag was [v1], now [v2]"},
        {"control byte in a changed tag", {"\"v1\x01\"", nullptr}, {"\"v2\x01\"", nullptr}, "\\x01"},
        {"ill-formed tag changed beside the same date", {"\"v1\x1b\"", lm1}, {"\"v2\x1b\"", lm1}, "ETag was"},
        {"ill-formed tag unchanged, no date", {"v1", nullptr}, {"v1", nullptr}, "not well formed"},
        {"ill-formed date unchanged, no tag", {nullptr, "yesterday"}, {nullptr, "yesterday"}, "not well formed"},
        {"a tag gone", {"\"v1\"", nullptr}, {nullptr, nullptr}, "now none"},
        {"a tag named now", {nullptr, nullptr}, {"\"v1\"", nullptr}, "ETag was none"},
        {"a date named now", {nullptr, nullptr}, {nullptr, lm1}, "Last-Modified was none"},
        {"an empty tag named now", {nullptr, nullptr}, {"", nullptr}, "ETag was none, now []"},
    };
    const auto make = [](const Fields& f) {
        const QByteArray etag(f.etag), date(f.date);
        return ResumeValidator::fromFields(f.etag ? &etag : nullptr, f.date ? &date : nullptr);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString why = make(c.now).refusalToJoin(make(c.first));
        if (!c.why) {
            EXPECT_TRUE(why.isEmpty()) << why.toStdString();
            continue;
        }
        EXPECT_TRUE(why.contains(QLatin1String(c.why))) << why.toStdString();
        for (const QChar ch : why)
            EXPECT_GE(ch.unicode(), 0x20) << why.toStdString();
    }
}

TEST(DownloadResume, AFileReplacedDuringAPauseIsNeverSpliced)
{
    IsolatedEnv env;
    // No row waits for a watchdog, and at a tenth of its time the stall
    // tick could end a restart (three requests, each through TLS on the
    // CONNECT road) on a loaded machine: the watchdogs keep their full time.
    env.set("UPDATER_TIME_SCALE", "1");
    AgentLogLines log;
    QTemporaryDir dir;
    ProxiedOrigins origins;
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
    const Version strongOnly1{oldBody, {{"ETag", "\"v1\""}}, "\"v1\""};
    // Another version under the weak form of the first one's strong tag: a
    // weak comparison would take it for the same.
    const Version weakOfStrong2{newBody, {{"ETag", "W/\"v1\""}}, ""};
    // Validators as a hostile or careless host writes them: never sent
    // back, never trusted, but a change of them is a change.
    const Version bad1{oldBody, {{"ETag", "\"v1\x1b[2J\x7f\""}, {"Last-Modified", lm1}}, lm1};
    const Version bad2{newBody, {{"ETag", "\"v2\x1b[2J\x7f\""}, {"Last-Modified", lm2}}, lm2};
    const Version badTagSameDate2{newBody, {{"ETag", "\"v2\x1b[2J\x7f\""}, {"Last-Modified", lm1}}, lm1};
    const Version badDate1{oldBody, {{"ETag", "\"v1\x1b\""}, {"Last-Modified", lm1 + "\x1b[0m"}}, ""};
    const Version unquoted1{oldBody, {{"ETag", "v1"}}, ""};
    const Version unquoted2{newBody, {{"ETag", "v2"}}, ""};
    const Version control1{oldBody, {{"ETag", "\"v1\x01\""}}, ""};
    const Version control2{newBody, {{"ETag", "\"v2\x01\""}}, ""};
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
        const char* why;      // what the one restart line names (nullptr: no such line)
    };
    const Case cases[] = {
        {"ETag, If-Range honoured", etag1, etag2, Server::HonoursIfRange, true, "\"v1\"", 2, "ETag was"},
        {"ETag, If-Range ignored", etag1, etag2, Server::IgnoresIfRange, true, "\"v1\"", 3, "ETag was"},
        {"ETag, Range ignored", etag1, etag2, Server::IgnoresRange, false, "\"v1\"", 2, "ETag was"},
        {"Last-Modified only, If-Range honoured", lm1Only, lm2Only, Server::HonoursIfRange, true, lm1, 2, "Last-Modified was"},
        {"Last-Modified only, If-Range ignored", lm1Only, lm2Only, Server::IgnoresIfRange, false, lm1, 3, "Last-Modified was"},
        {"weak ETag, If-Range ignored", weak1, weak2, Server::IgnoresIfRange, true, "", 3, "ETag was"},
        {"weak ETag only, If-Range ignored", weakOnly1, weakOnly2, Server::IgnoresIfRange, true, "", 3, "ETag was"},
        {"strong ETag, then another version under its weak form", strongOnly1, weakOfStrong2, Server::IgnoresIfRange, true, "\"v1\"", 3, "ETag was"},
        {"ETag gone", etag1, bare2, Server::IgnoresIfRange, true, "\"v1\"", 3, "ETag was"},
        {"ETag with control bytes, If-Range honoured", bad1, bad2, Server::HonoursIfRange, true, lm1, 2, "ETag was"},
        {"ETag with control bytes, If-Range ignored", bad1, bad2, Server::IgnoresIfRange, true, lm1, 3, "ETag was"},
        {"ETag with control bytes changed, same date", bad1, badTagSameDate2, Server::IgnoresIfRange, true, lm1, 3, "ETag was"},
        {"unquoted ETag changed", unquoted1, unquoted2, Server::IgnoresIfRange, true, "", 3, "ETag was"},
        {"ETag with a control byte changed", control1, control2, Server::IgnoresIfRange, true, "", 3, "ETag was"},
        {"no validator at first, one named now", bare1, etag2, Server::IgnoresIfRange, true, "", 3, "ETag was"},
        {"no validator, Range ignored", bare1, bare2, Server::IgnoresRange, true, "", 2, nullptr},
        // Not replaced, but no strong validator says so: started again too.
        {"weak ETag only, same file", weakOnly1, weakOnly1, Server::IgnoresIfRange, true, "", 3, "is weak"},
        {"weak ETag and a date, same file", weak1, weak1, Server::IgnoresIfRange, true, "", 3, "is weak"},
        {"weak ETag, now strong, same tag", weakOnly1, strongOnly1, Server::IgnoresIfRange, true, "", 3, "ETag was"},
        {"validators with control bytes, same file", badDate1, badDate1, Server::IgnoresIfRange, true, "", 3, "not well formed"},
        {"unquoted ETag, same file", unquoted1, unquoted1, Server::IgnoresIfRange, true, "", 3, "not well formed"},
        // Not replaced, and a strong validator (or none at all) says so: the
        // resume continues the file it began.
        {"ETag, same file", etag1, etag1, Server::IgnoresIfRange, true, "\"v1\"", 2, nullptr},
        {"Last-Modified only, same file", lm1Only, lm1Only, Server::HonoursIfRange, false, lm1, 2, nullptr},
        {"ETag with control bytes beside a date, same file", bad1, bad1, Server::IgnoresIfRange, true, lm1, 2, nullptr},
        {"no validator at all, same file", bare1, bare1, Server::IgnoresIfRange, true, "", 2, nullptr},
    };
    for (const Road road : roadsOf(origins)) {
        const OnRoad on(road, origins);
        HttpTestServer& server = on.server();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + nameOf(road));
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
            const int restartLinesBefore = AgentLogLines::with(kRestartLine).size();
            qint64 offset = 0;
            QHttpDownLoadS dl(nullptr, nullptr, nullptr, c.offsetPointer ? &offset : nullptr);
            dl.m_nMaxBytes = QHttpDownLoadS::packageBound(kSize);
            Recorder rec(dl);
            ASSERT_TRUE(dl.setUrlAndFilePath(on.url("/pkg"), target));
            ASSERT_TRUE(dl.startDownLoads(false));
            ASSERT_TRUE(spinUntil([&] { return QFileInfo(target).size() == kPause; })) << QFileInfo(target).size();
            dl.pauseDownloads();
            replaced = true;
            dl.continueDownload();
            ASSERT_TRUE(rec.waitOutcome(60000));
            if (road == Road::Direct)
                spinFor(200);   // nothing more may follow
            EXPECT_EQ(rec.events, QStringList{"finish"}) << AgentLogLines::with(QStringLiteral(" failed")).join('\n').toStdString();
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

            // One line says why the file started again, peer bytes escaped.
            const QStringList restarts = AgentLogLines::with(kRestartLine).mid(restartLinesBefore);
            if (c.why) {
                ASSERT_EQ(restarts.size(), 1) << restarts.join(QLatin1Char('\n')).toStdString();
                EXPECT_TRUE(restarts.at(0).contains(QLatin1String(c.why))) << restarts.at(0).toStdString();
                EXPECT_FALSE(hasControlCharacter(restarts.at(0))) << restarts.at(0).toStdString();
            } else {
                EXPECT_TRUE(restarts.isEmpty()) << restarts.join(QLatin1Char('\n')).toStdString();
            }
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
    for (const Road road : roadsOf(origins)) {
        const OnRoad on(road, origins);
        HttpTestServer& server = on.server();
        const QUrl url = on.url("/pkg");
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + nameOf(road));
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
            // What the row holds to is a state: after the first request the
            // origin was asked only for the rest from the held length, never
            // for the file again, and the transfer ended as the case says.
            // How many times the rest was asked for is not the agent's
            // choice: the 416 comes chunked, the relay hands it on as an
            // answer that ends with its connection, and the network layer
            // may send a GET once more on a fresh connection when its
            // connection ends around the answer's head (on a loaded machine
            // it does, now and then); the repeat gets the same 416.
            const QList<HttpTestServer::Request> requests = server.requests("/pkg");
            ASSERT_GE(requests.size(), 2) << server.describeTraffic().toStdString() << rec.events.join(QLatin1Char(' ')).toStdString();
            EXPECT_EQ(requests.at(0).range, "bytes=0-");
            EXPECT_LE(requests.size(), 3) << server.describeTraffic().toStdString();
            for (int i = 1; i < requests.size(); ++i)
                EXPECT_EQ(requests.at(i).range, "bytes=" + QByteArray::number(kSize) + "-") << server.describeTraffic().toStdString();
            if (c.complete) {
                EXPECT_EQ(rec.events, QStringList{"finish"});
                EXPECT_EQ(offset, kSize);
                EXPECT_EQ(rec.lastTotal, kSize);
                EXPECT_TRUE(readFile(target) == body);
            } else {
                EXPECT_EQ(rec.events.count(QStringLiteral("finish")), 0) << rec.events.join(' ').toStdString();
            }
        }
    }
}
