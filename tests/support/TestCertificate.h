#pragma once
// Certificates for TLS tests, made at run time with the openssl command: a
// self-signed certificate for the names "localhost" and "127.0.0.1" and its
// key. The relay checks hosts against the default SSL configuration, so a
// test trusts one by adding it there.
#include <QByteArray>
#include <QString>

struct TestCertificate
{
    QByteArray certificatePem;
    QByteArray keyPem;
    bool valid() const { return !certificatePem.isEmpty() && !keyPem.isEmpty(); }
};

// A new certificate (invalid when the openssl command is missing or fails).
TestCertificate makeTestCertificate();
// The same for another name (and, when given, these subjectAltName entries).
TestCertificate makeTestCertificateFor(const QString& name, const QString& alternativeNames = QString());
// Adds `certificate` to the authorities of the default SSL configuration.
void trustForThisProcess(const TestCertificate& certificate);
// One certificate made for the whole process and trusted in it.
const TestCertificate& trustedTestCertificate();
