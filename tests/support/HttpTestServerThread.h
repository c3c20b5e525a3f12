#pragma once
// An HttpTestServer in a thread of its own, for tests where the server must
// not share the test's thread: one that measures the GUI thread's gaps (the
// server's own work would count in them) and one where the server has to
// send as fast as a real one, not only as fast as the test's thread reads.
// The server is reached through call(), which runs on its thread and waits.
#include "HttpTestServer.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <type_traits>

class HttpTestServerThread
{
public:
    HttpTestServerThread()
    {
        m_thread.setObjectName(QStringLiteral("test server"));
        m_anchor.moveToThread(&m_thread);
        m_thread.start();
        call([](HttpTestServer&) {});
    }
    ~HttpTestServerThread()
    {
        QMetaObject::invokeMethod(&m_anchor, [this] { delete m_server; m_server = nullptr; },
                                  Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    HttpTestServerThread(const HttpTestServerThread&) = delete;
    HttpTestServerThread& operator=(const HttpTestServerThread&) = delete;

    // Runs `f(server)` on the server's thread and returns what it returns.
    template <class F>
    auto call(F f) -> decltype(f(std::declval<HttpTestServer&>()))
    {
        using R = decltype(f(std::declval<HttpTestServer&>()));
        if constexpr (std::is_void<R>::value) {
            QMetaObject::invokeMethod(&m_anchor, [this, &f] { f(server()); }, Qt::BlockingQueuedConnection);
        } else {
            R out{};
            QMetaObject::invokeMethod(&m_anchor, [this, &f, &out] { out = f(server()); },
                                      Qt::BlockingQueuedConnection);
            return out;
        }
    }
    QUrl url(const QString& pathAndQuery)
    {
        return call([&](HttpTestServer& s) { return s.url(pathAndQuery); });
    }

private:
    // Made on first use, on the server's thread.
    HttpTestServer& server()
    {
        if (!m_server)
            m_server = new HttpTestServer;
        return *m_server;
    }

    QThread m_thread;
    QObject m_anchor;
    HttpTestServer* m_server = nullptr;
};
