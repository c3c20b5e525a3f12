#pragma once
// A plain and an https origin behind one test proxy, which tunnels every
// CONNECT to the https one. The names are not loopback names, since Qt asks
// no proxy for those; the proxy sends every name to its test server.
#include "HttpTestServer.h"
#include "TestCertificate.h"
#include "NetTestUtil.h"
#include "TestHttpProxy.h"
#include "TransferRelay.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <QSslSocket>
#include <QString>
#include <QUrl>
#include <vector>

namespace nettest {

inline const QString& proxiedTlsName()
{
    static const QString name = QStringLiteral("tls.proxied.test");
    return name;
}

// A certificate for the name the https rows ask the proxy for, trusted here.
inline const TestCertificate& proxiedCertificate()
{
    static const TestCertificate certificate = [] {
        TestCertificate made = makeTestCertificateFor(proxiedTlsName());
        if (made.valid())
            trustForThisProcess(made);
        return made;
    }();
    return certificate;
}

struct ProxiedOrigins
{
    HttpTestServer plain;
    HttpTestServer tls;
    TestHttpProxy proxy{plain.port()};
    bool haveTls = false;
    ProxiedOrigins()
    {
        haveTls = QSslSocket::supportsSsl() && proxiedCertificate().valid();
        if (haveTls)
            tls.useTls(proxiedCertificate().certificatePem, proxiedCertificate().keyPem);
        proxy.tunnelTo(tls.port());
    }
    HttpTestServer& origin(bool https) { return https ? tls : plain; }
    QUrl url(bool https, const QString& path, const QString& plainName = QStringLiteral("lists.proxied.test")) const
    {
        return https ? QUrl(QStringLiteral("https://%1:%2%3").arg(proxiedTlsName()).arg(tls.port()).arg(path))
                     : QUrl(QStringLiteral("http://%1:%2%3").arg(plainName).arg(plain.port()).arg(path));
    }
    // The plain road, and the https road where this machine has TLS.
    std::vector<bool> roads() const { return haveTls ? std::vector<bool>{false, true} : std::vector<bool>{false}; }
};

// What one transfer through a relay of its own brought.
struct Fetched
{
    bool finished = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
    TransferRelay::Cut cut = TransferRelay::Cut::None;
    QString failure;
    qint64 letIn = 0;
};

inline Fetched fetchThroughRelay(const QUrl& url)
{
    TransferRelay relay;
    QNetworkAccessManager manager;
    relay.serve(manager);
    relay.beginTransfer(64 * 1024 * 1024);
    QNetworkReply* reply = manager.get(relay.requestFor(url));
    Fetched out;
    QByteArray body;
    out.finished = spinUntil([&] {
        body += reply->readAll();
        return reply->isFinished();
    }, 30000);
    out.body = body + reply->readAll();
    out.error = reply->error();
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.cut = relay.cut();
    out.failure = relay.failure();
    out.letIn = relay.bodyLetIn();
    delete reply;
    return out;
}

} // namespace nettest
