#include "TestHttpProxy.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// One client connection and its connection to the origin.
class ProxyLink : public QObject
{
public:
    ProxyLink(TestHttpProxy* proxy, QTcpSocket* client, quint16 originPort)
        : QObject(proxy), m_proxy(proxy), m_client(client), m_origin(new QTcpSocket(this))
    {
        client->setParent(this);
        connect(client, &QTcpSocket::readyRead, this, [this] { fromClient(); });
        connect(client, &QTcpSocket::disconnected, this, [this] { end(); });
        connect(m_origin, &QTcpSocket::readyRead, this, [this] { m_client->write(m_origin->readAll()); });
        connect(m_origin, &QTcpSocket::disconnected, this, [this] { m_client->disconnectFromHost(); });
        m_origin->setProxy(QNetworkProxy::NoProxy);
        m_origin->connectToHost(QHostAddress::LocalHost, originPort);
    }

private:
    void fromClient()
    {
        m_in += m_client->readAll();
        for (;;) {
            const int end = m_in.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            QByteArray head = m_in.left(end + 4);
            m_in.remove(0, end + 4);
            const int lineEnd = head.indexOf("\r\n");
            const QByteArray line = head.left(lineEnd);
            m_proxy->requestLines << line;
            const QList<QByteArray> parts = line.split(' ');
            if (parts.value(0) == "CONNECT") {
                ++m_proxy->connectsRefused;
                m_client->write("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                m_client->disconnectFromHost();
                return;
            }
            // "http://name:port/path" to "/path".
            QByteArray target = parts.value(1);
            const int scheme = target.indexOf("://");
            const int slash = scheme < 0 ? -1 : target.indexOf('/', scheme + 3);
            target = scheme < 0 ? target : slash < 0 ? QByteArray("/") : target.mid(slash);
            QByteArray out = parts.value(0) + ' ' + target + ' ' + parts.value(2) + "\r\n";
            QByteArray authorization;
            for (const QByteArray& field : head.mid(lineEnd + 2).split('\n')) {
                const QByteArray trimmed = field.trimmed();
                if (trimmed.isEmpty())
                    continue;
                if (trimmed.toLower().startsWith("proxy-authorization:")) {
                    authorization = trimmed.mid(20).trimmed();
                    continue;
                }
                out += trimmed + "\r\n";
            }
            m_proxy->authorizations << authorization;
            m_origin->write(out + "\r\n");
        }
    }

    void end()
    {
        m_origin->abort();
        deleteLater();
    }

    TestHttpProxy* m_proxy;
    QTcpSocket* m_client;
    QTcpSocket* m_origin;
    QByteArray m_in;
};

} // namespace

TestHttpProxy::TestHttpProxy(quint16 originPort, QObject* parent)
    : QObject(parent), m_server(new QTcpServer(this)), m_originPort(originPort)
{
    connect(m_server, &QTcpServer::newConnection, this, [this] { accept(); });
    m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 TestHttpProxy::port() const
{
    return m_server->serverPort();
}

void TestHttpProxy::accept()
{
    while (QTcpSocket* client = m_server->nextPendingConnection())
        new ProxyLink(this, client, m_originPort);
}
