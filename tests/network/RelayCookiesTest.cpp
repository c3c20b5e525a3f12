// Cookies stay with the host that set them, as without the relay, where
// every host is 127.0.0.1 to the manager: two hosts and redirects between
// them, each setting a cookie, and a secure cookie that goes to https only.
#include "HttpTestServer.h"
#include "IsolatedEnv.h"
#include "NetTestUtil.h"
#include "QHttpDownLoadS.h"
#include "TestCertificate.h"
#include "TransferRelay.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QSslSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace nettest;
using Reply = HttpTestServer::Reply;

namespace {

Reply settingCookie(Reply reply, const QByteArray& cookie)
{
    reply.headers.append(qMakePair(QByteArray("Set-Cookie"), cookie));
    return reply;
}

QByteArray cookieOf(const HttpTestServer& server, const QByteArray& path)
{
    return server.requests(path).value(0).header("Cookie");
}

} // namespace

// 127.0.0.1 (host A) and localhost (host B) on ports of their own, the
// transfer going A, B, A, B.
TEST(RelayCookies, EachHostGetsItsOwnCookiesAndNoOther)
{
    IsolatedEnv env;
    QTemporaryDir dir;
    HttpTestServer a, b;
    const QByteArray atB = "http://localhost:" + QByteArray::number(b.port());
    a.setRoute("/a1", settingCookie(Reply::redirect(atB + "/b1"), "a=1; Path=/"));
    b.setRoute("/b1", settingCookie(Reply::redirect(a.url("/a2").toEncoded()), "b=2; Path=/"));
    a.setRoute("/a2", Reply::redirect(atB + "/b2"));
    b.setRoute("/b2", "the file");
    QHttpDownLoadS dl;
    dl.m_bFollowRedirects = true;
    Recorder rec(dl);
    ASSERT_TRUE(dl.setUrlAndFilePath(a.url("/a1"), dir.filePath("file")));
    ASSERT_TRUE(dl.startDownLoads(true));
    EXPECT_EQ(rec.events, QStringList{"finish"});
    EXPECT_EQ(cookieOf(a, "/a1"), "");
    EXPECT_EQ(cookieOf(b, "/b1"), "");
    EXPECT_EQ(cookieOf(a, "/a2"), "a=1");
    EXPECT_EQ(cookieOf(b, "/b2"), "b=2");
}

// A host name's cookies ignore the port (as a cookie jar does), but a secure
// one goes only where the real address is https. One manager over the relay
// asks three addresses in turn, as a consumer of the relay does.
TEST(RelayCookies, ASecureCookieGoesToHttpsOnly)
{
    IsolatedEnv env;
    const TestCertificate& certificate = trustedTestCertificate();
    if (!QSslSocket::supportsSsl() || !certificate.valid())
        GTEST_SKIP() << "no TLS here";
    HttpTestServer tls, plain;
    tls.useTls(certificate.certificatePem, certificate.keyPem);
    Reply set = settingCookie(Reply::ok("set"), "s=1; Secure; Path=/");
    tls.setRoute("/set", settingCookie(set, "p=1; Path=/"));
    tls.setRoute("/again", "again");
    plain.setRoute("/check", "check");
    TransferRelay relay;
    QNetworkAccessManager manager;
    relay.serve(manager);
    for (const QUrl& url : {tls.url("/set"), plain.url("/check"), tls.url("/again")}) {
        SCOPED_TRACE(url.toString().toStdString());
        relay.beginTransfer(0);
        QNetworkReply* reply = manager.get(relay.requestFor(url));
        ASSERT_TRUE(spinUntil([reply] { return reply->isFinished(); }));
        EXPECT_EQ(reply->error(), QNetworkReply::NoError);
        EXPECT_EQ(reply->readAll(), url.path().mid(1).toLatin1());
        delete reply;
    }
    EXPECT_EQ(cookieOf(plain, "/check"), "p=1");
    const QByteArray again = cookieOf(tls, "/again");
    EXPECT_TRUE(again == "s=1; p=1" || again == "p=1; s=1") << again.constData();
}

// Whatever the manager keeps per host (cookies, credentials, connections)
// stays per real address: each scheme, host and port has a port of the relay
// of its own, and the relay maps it back.
TEST(RelayCookies, EachRealAddressHasARelayPortOfItsOwn)
{
    TransferRelay relay;
    const QList<QUrl> reals = {QUrl("http://127.0.0.1:8080/a"), QUrl("http://localhost:8080/a"),
                               QUrl("https://localhost:8080/a"), QUrl("https://localhost/a"),
                               QUrl("http://localhost/a?x=1")};
    QSet<int> ports;
    for (const QUrl& real : reals) {
        SCOPED_TRACE(real.toString().toStdString());
        const QUrl via = relay.requestFor(real).url();
        EXPECT_EQ(via.scheme(), "http");
        EXPECT_EQ(via.host(), "127.0.0.1");
        EXPECT_EQ(relay.requestFor(real).url().port(), via.port());   // asked again: the same port
        EXPECT_EQ(relay.realUrl(via), real);
        ports.insert(via.port());
    }
    EXPECT_EQ(ports.size(), reals.size());
    const QUrl unknown("http://127.0.0.1:1/x");
    EXPECT_EQ(relay.realUrl(unknown), unknown);
}
