// A request with a body (a small form: the relay keeps such bodies for a
// resend) through an HTTP proxy that asks for credentials. Proxies answer
// 407 as soon as a request's head arrives, often while its body is still on
// its way; the request then goes again with credentials, and the origin
// gets it once, its body whole.
#include "HttpTestServer.h"
#include "IsolatedEnv.h"
#include "NetTestUtil.h"
#include "TestHttpProxy.h"
#include "TransferRelay.h"

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <gtest/gtest.h>

using namespace nettest;

namespace {

struct ApplicationProxy
{
    explicit ApplicationProxy(quint16 port)
    {
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), port,
                                                         QStringLiteral("agent"), QStringLiteral("secret")));
    }
    ~ApplicationProxy() { QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy)); }
};

// A body that gives only what was let out of it so far, as a form still
// being written to the socket does.
class HeldBody : public QIODevice
{
public:
    HeldBody(const QByteArray& data, qint64 letOut) : m_data(data), m_letOut(letOut) { open(QIODevice::ReadOnly); }
    void letAllOut()
    {
        m_letOut = m_data.size();
        emit readyRead();
        emit readChannelFinished();
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_letOut - m_read + QIODevice::bytesAvailable(); }
    bool atEnd() const override { return m_read == m_data.size() && QIODevice::bytesAvailable() == 0; }

protected:
    qint64 readData(char* out, qint64 most) override
    {
        const qint64 n = qMin(most, m_letOut - m_read);
        memcpy(out, m_data.constData() + m_read, size_t(n));
        m_read += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_letOut;
    qint64 m_read = 0;
};

} // namespace

// Basic and Digest; the body whole before the 407, or most of it after.
TEST(RelayProxyBodies, AFormChallengedBeforeItsBodyEndedReachesTheOriginOnceAndWhole)
{
    IsolatedEnv env;
    const QByteArray body = patternBody(60000);   // a form: within what is kept for sending again
    struct Case
    {
        const char* name;
        TestHttpProxy::Scheme scheme;
        bool bodyAfterChallenge;
    };
    const Case cases[] = {
        {"Basic, body before", TestHttpProxy::Scheme::Basic, false},
        {"Basic, body after", TestHttpProxy::Scheme::Basic, true},
        {"Digest, body before", TestHttpProxy::Scheme::Digest, false},
        {"Digest, body after", TestHttpProxy::Scheme::Digest, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpTestServer origin;
        origin.setRoute("/form", HttpTestServer::Reply::ok("taken"));
        TestHttpProxy proxy(origin.port());
        proxy.requireCredentials(c.scheme, "agent", "secret");
        ApplicationProxy applied(proxy.port());
        TransferRelay relay;
        QNetworkAccessManager manager;
        relay.serve(manager);
        relay.beginTransfer(0);

        QNetworkRequest request =
            relay.requestFor(QUrl(QStringLiteral("http://forms.proxied.test:%1/form").arg(origin.port())));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
        request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        HeldBody held(body, c.bodyAfterChallenge ? 1000 : body.size());
        QNetworkReply* reply = manager.post(request, &held);
        if (c.bodyAfterChallenge) {
            ASSERT_TRUE(spinUntil([&] { return proxy.challenges > 0 || reply->isFinished(); }));
            held.letAllOut();
        }
        ASSERT_TRUE(spinUntil([&] { return reply->isFinished(); }));
        EXPECT_EQ(reply->error(), QNetworkReply::NoError) << reply->errorString().toStdString();
        EXPECT_EQ(reply->readAll(), QByteArray("taken"));
        ASSERT_EQ(origin.requests("/form").size(), 1);
        EXPECT_TRUE(origin.requests("/form").value(0).body == body);
        EXPECT_EQ(proxy.challenges, 1);
        EXPECT_EQ(proxy.credentialsAccepted, 1);
        EXPECT_EQ(proxy.credentialsRejected, 0);
        delete reply;
    }
}
