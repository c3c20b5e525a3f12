// The socket a tunnel speaks to its proxy on, shared by the CONNECT and the
// SOCKS5 tunnel.
#pragma once

#include <QNetworkProxy>
#include <QSslSocket>

// A socket straight to the proxy (never through another proxy), its read
// buffer bounded so that a proxy that sends too much waits in the kernel.
inline QSslSocket* openProxySocket(QObject* owner, qint64 readBufferSize)
{
    auto* socket = new QSslSocket(owner);
    socket->setProxy(QNetworkProxy::NoProxy);
    socket->setReadBufferSize(readBufferSize);
    return socket;
}

// Ends a proxy connection at once: its owner hears nothing more of it, and
// the object goes when control is back in the event loop (a signal of its
// own may be what called us).
inline void dropProxySocket(QObject* owner, QSslSocket* socket)
{
    QObject::disconnect(socket, nullptr, owner, nullptr);
    socket->abort();
    socket->deleteLater();
}
