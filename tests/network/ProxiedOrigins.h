#pragma once
// A plain and an https origin behind one test proxy, which tunnels every
// CONNECT to the https one. The names are not loopback names, since Qt asks
// no proxy for those; the proxy sends every name to its test server.
#include "HttpTestServer.h"
#include "TestCertificate.h"
#include "TestHttpProxy.h"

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

} // namespace nettest
