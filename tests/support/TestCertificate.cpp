/*
 * Makes self-signed EC certificates by running openssl req into a temporary directory and reading
 * the two PEM files back. It can also add a certificate to the authorities of the default SSL
 * configuration. Any failure returns an empty TestCertificate, which valid() reports as invalid.
 * trustedTestCertificate makes and trusts one certificate per process.
 */
#include "TestCertificate.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>

TestCertificate makeTestCertificate()
{
    return makeTestCertificateFor(QStringLiteral("localhost"),
                                  QStringLiteral("DNS:localhost,DNS:127.0.0.1,IP:127.0.0.1"));
}

TestCertificate makeTestCertificateFor(const QString& name, const QString& alternativeNames)
{
    TestCertificate made;
    // The directory and both files are removed when dir goes out of scope, after the bytes have
    // been read.
    QTemporaryDir dir;
    if (!dir.isValid())
        return made;
    const QString cert = dir.filePath(QStringLiteral("cert.pem"));
    const QString key = dir.filePath(QStringLiteral("key.pem"));
    QProcess openssl;
    // -nodes leaves the key unencrypted. With no alternative names given, the subjectAltName is
    // "DNS:" plus the name alone.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert, QStringLiteral("-days"),
                   QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=") + name,
                   QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=") + (alternativeNames.isEmpty() ? QStringLiteral("DNS:") + name
                                                                                   : alternativeNames)});
    // A timeout, a crash or a non-zero exit returns the empty result. So does a missing openssl
    // command, because waitForFinished then returns false.
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0)
        return made;
    QFile c(cert), k(key);
    // If either file cannot be opened, both fields stay empty.
    if (c.open(QIODevice::ReadOnly) && k.open(QIODevice::ReadOnly)) {
        made.certificatePem = c.readAll();
        made.keyPem = k.readAll();
    }
    return made;
}

void trustForThisProcess(const TestCertificate& certificate)
{
    // Copies the current default, adds the certificate and installs the copy, so configurations
    // taken from the default afterwards include it.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(QSslCertificate::fromData(certificate.certificatePem, QSsl::Pem));
    QSslConfiguration::setDefaultConfiguration(configuration);
}

const TestCertificate& trustedTestCertificate()
{
    // As a function-local static, openssl runs at most once per process; an invalid result is kept
    // too, untrusted.
    static const TestCertificate certificate = [] {
        TestCertificate made = makeTestCertificate();
        if (made.valid())
            trustForThisProcess(made);
        return made;
    }();
    return certificate;
}
