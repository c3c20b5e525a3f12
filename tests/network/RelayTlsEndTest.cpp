// An https body without a length or chunks ends where the host ends its TLS
// stream (close_notify), never at a bare close of the TCP connection, which
// anyone on the path can forge: directly and through CONNECT. The
// close_notify ends the host's side at once, also when the host leaves its
// connection open to wait for ours.
#include "AgentLogLines.h"
#include "CUpdateCertFile.h"
#include "HttpTestServer.h"
#include "IsolatedEnv.h"
#include "NetTestUtil.h"
#include "ProxiedOrigins.h"
#include "QHttpDownLoadS.h"

#include <QNetworkProxy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

using namespace nettest;
using Reply = HttpTestServer::Reply;
using TlsEnd = HttpTestServer::Reply::TlsEnd;

namespace {

const int kSize = 3000000;

struct Ending
{
    const char* name;
    TlsEnd end;
    qint64 sent;   // body bytes before the end
    bool whole;
};

const std::vector<Ending>& endings()
{
    static const std::vector<Ending> all = {
        {"close_notify with the TCP close", TlsEnd::Notify, kSize, true},
        {"close_notify, the connection left open", TlsEnd::NotifyThenWait, kSize, true},
        {"a bare TCP close half-way", TlsEnd::BareClose, kSize / 2, false},
        {"a bare TCP close after the last byte", TlsEnd::BareClose, kSize, false},
        {"a TCP reset half-way", TlsEnd::BareReset, kSize / 2, false},
    };
    return all;
}

Reply untilClose(const QByteArray& body, const Ending& e)
{
    Reply r = Reply::ok(body);
    r.noContentLength = true;
    r.tlsEnd = e.end;
    if (e.sent < body.size())
        r.dropAfter = e.sent;
    return r;
}

// The application's proxy while this lives.
struct ProxyInUse
{
    explicit ProxyInUse(quint16 port)
    {
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), port));
    }
    ~ProxyInUse() { QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy)); }
};

} // namespace

TEST(RelayTlsEnd, ABodyToTheCloseIsWholeOnlyAfterTheHostsCloseNotify)
{
    IsolatedEnv env;
    AgentLogLines log;
    QTemporaryDir dir;
    const QByteArray body = patternBody(kSize);
    int n = 0;
    for (const bool tunnelled : {false, true}) {
        SCOPED_TRACE(tunnelled ? "through CONNECT" : "direct");
        BothSchemes direct;
        ProxiedOrigins origins;
        if (!direct.haveTls || !origins.haveTls)
            GTEST_SKIP() << "no TLS here";
        HttpTestServer& server = tunnelled ? origins.tls : direct.tls;
        std::unique_ptr<ProxyInUse> proxy(tunnelled ? new ProxyInUse(origins.proxy.port()) : nullptr);
        for (const Ending& e : endings()) {
            SCOPED_TRACE(e.name);
            const QString path = QStringLiteral("/list%1").arg(++n);
            server.setRoute(path.toLatin1(), untilClose(body, e));
            const QUrl url = tunnelled ? origins.url(true, path) : server.url(path);
            const QString target = dir.filePath(QStringLiteral("list%1-%2").arg(n).arg(tunnelled));
            QHttpDownLoadS dl;
            dl.m_nMaxBytes = 64 * 1024 * 1024;
            Recorder rec(dl);
            ASSERT_TRUE(dl.setUrlAndFilePath(url, target));
            ASSERT_TRUE(dl.startDownLoads(false));
            // Far less than the stall watchdog, which would end a transfer
            // the host holds open.
            ASSERT_TRUE(rec.waitOutcome(60000)) << server.describeTraffic().toStdString();
            EXPECT_EQ(server.bodyBytesSent(path.toLatin1()), e.sent);
            const QStringList lines = AgentLogLines::with(QStringLiteral("download failed: ")).filter(path);
            if (e.whole) {
                EXPECT_EQ(rec.events, QStringList{"finish"});
                EXPECT_TRUE(readFile(target) == body);
                EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
                // Nothing holds the host's connection once its stream ended.
                EXPECT_TRUE(spinUntil([&] { return server.connectionsLeftOpen() == 0; }));
            } else {
                EXPECT_EQ(rec.events.last(), QStringLiteral("error"));
                ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
                EXPECT_TRUE(lines.first().contains(QStringLiteral("without a TLS close_notify")))
                    << lines.first().toStdString();
            }
        }
    }
}

// The trust-list refresh replaces a list that its host ended with its
// close_notify, and keeps the old one where the connection was cut.
TEST(RelayTlsEnd, ATrustListCutWithoutCloseNotifyKeepsTheOldList)
{
    IsolatedEnv env;
    QTemporaryDir dir;
    BothSchemes servers;
    if (!servers.haveTls)
        GTEST_SKIP() << "no TLS here";
    const QByteArray list = patternBody(kSize);
    struct Case
    {
        Ending ending;
        int result;
    };
    const std::vector<Case> cases = {{endings().at(0), 0}, {endings().at(2), 2}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ending.name);
        const QString path = QStringLiteral("/eutl%1").arg(++n);
        servers.tls.setRoute(path.toLatin1(), untilClose(list, c.ending));
        QString url = servers.tls.url(path).toString();
        QString file = dir.filePath(QStringLiteral("eutl%1.xml").arg(n));
        writeFile(file, "old list");
        CUpdateCertFile lists;
        EXPECT_EQ(lists.UpdateFileEx(url, file), c.result);
        EXPECT_TRUE(readFile(file) == (c.result == 0 ? list : QByteArray("old list")));
    }
}
