// Through an HTTP proxy that allows CONNECT to no port here (as proxies that
// allow it only to 443): a plain-HTTP trust list is asked for as an ordinary
// proxied request and arrives whole; an https address still goes through
// CONNECT, which this proxy refuses. The names are not loopback names, since
// Qt asks no proxy for those; the proxy sends every name to the test server.
#include "HttpTestServer.h"
#include "IsolatedEnv.h"
#include "NetTestUtil.h"
#include "QHttpDownLoadS.h"
#include "TestHttpProxy.h"

#include <QFileInfo>
#include <QNetworkProxy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace nettest;

namespace {

// The application's proxy for the life of the object.
struct ApplicationProxy
{
    explicit ApplicationProxy(const QNetworkProxy& proxy) { QNetworkProxy::setApplicationProxy(proxy); }
    ~ApplicationProxy() { QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy)); }
};

} // namespace

TEST(RelayProxy, PlainHttpGoesAsAProxiedRequestAndHttpsThroughConnect)
{
    IsolatedEnv env;
    QTemporaryDir dir;
    HttpTestServer server;
    const QByteArray list = patternBody(3 * 1024 * 1024);
    server.setRoute("/eutl.xml", list);
    TestHttpProxy proxy(server.port());
    ApplicationProxy applied(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.port(), "agent", "secret"));
    const QString authority = QStringLiteral("lists.proxied.test:%1").arg(server.port());

    QHttpDownLoadS dl;
    dl.m_bFollowRedirects = true;
    dl.m_nMaxBytes = 64 * 1024 * 1024;
    Recorder rec(dl);
    ASSERT_TRUE(dl.setUrlAndFilePath(QUrl(QStringLiteral("http://") + authority + "/eutl.xml"), dir.filePath("eutl")));
    ASSERT_TRUE(dl.startDownLoads(true));
    EXPECT_EQ(rec.events, QStringList{"finish"});
    EXPECT_TRUE(readFile(dir.filePath("eutl")) == list);
    EXPECT_EQ(proxy.connectsRefused, 0);
    EXPECT_EQ(proxy.requestLines.value(0), "GET http://" + authority.toLatin1() + "/eutl.xml HTTP/1.1");
    EXPECT_EQ(proxy.authorizations.value(0), "Basic " + QByteArray("agent:secret").toBase64());
    EXPECT_EQ(server.requests("/eutl.xml").value(0).header("Host"), authority.toLatin1());

    QHttpDownLoadS secure;
    Recorder refused(secure);
    ASSERT_TRUE(secure.setUrlAndFilePath(QUrl(QStringLiteral("https://") + authority + "/eutl.xml"), dir.filePath("tls")));
    ASSERT_TRUE(secure.startDownLoads(true));
    EXPECT_EQ(refused.events, (QStringList{"network", "error"}));
    EXPECT_GE(proxy.connectsRefused, 1);
    EXPECT_EQ(server.requestCount(), 1);
}
