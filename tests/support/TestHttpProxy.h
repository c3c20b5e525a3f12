#pragma once
// An HTTP proxy on 127.0.0.1 for tests. A request in absolute form
// ("GET http://name:port/path HTTP/1.1") goes on to the origin server given
// at construction, whatever name it carries, with its request line in origin
// form and without Proxy-Authorization; the answers come back as they are.
// CONNECT is refused with 403 (as proxies that allow it only to port 443
// refuse it elsewhere). Every request line and every Proxy-Authorization
// value is recorded.
#include <QByteArray>
#include <QList>
#include <QObject>

class QTcpServer;

class TestHttpProxy : public QObject
{
public:
    explicit TestHttpProxy(quint16 originPort, QObject* parent = nullptr);
    quint16 port() const;

    QList<QByteArray> requestLines;
    QList<QByteArray> authorizations;   // one per request, empty when none came
    int connectsRefused = 0;

private:
    void accept();
    QTcpServer* m_server;
    quint16 m_originPort;
};
